#include "engine/audio/SoundManager.h"
#include "engine/content/AtlasTexture.h"
#include "engine/content/ContentManager.h"
#include "engine/content/Dictionary.h"
#include "engine/core/Logger.h"
#include "engine/core/RefPtr.h"
#include "engine/device/KetraDevice.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/SpriteNode.h"
#include "engine/scene/TextNode.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/CastlePeopleNode.h"
#include "game/level/ObjectCastleNode.h"
#include "game/level/SoundCues.h"
#include "game/shell/Campaign.h"
#include "game/shell/GameController.h"
#include "game/shell/LevelResultsScene.h"
#include "game/units/EnemyController.h"
#include "game/units/PeopleNode.h"
#include "game/units/WarriorController.h"
#include "game/units/WarriorNode.h"

using namespace ketra;

// The end of a won level: fireworks, the units stand, and after four
// seconds the level's figures go to the results scene.  A level script may
// hold the fireworks back for its own ending for a few seconds at most.  After the last level
// a closing panel waits for one more press first.

namespace game
{
namespace
{
constexpr u32 kEndDelayMs = 4000;

// Sets the picture of a file on a sprite; a missing file leaves the sprite
// as it was.
void setPicture(scene::CBaseNode* node, const char16_t* file)
{
    GGameController* game = GGameController::getInstance();
    content::CContentManager* contents = game ? game->getContentManager() : nullptr;
    auto* sprite = scene::nodeCast<scene::CSpriteNode>(node);
    if (!contents || !sprite)
        return;
    if (const auto texture = contents->loadContent<scene::SAtlasTexture>(core::stringw(file), true))
        sprite->setAtlasTexture(texture.get());
    else
        CLogger::getInstance()->log(core::stringw(u"Closing panel picture not found: ") + core::stringw(file),
                                    LOG_WARNING);
}

void setDictionaryText(scene::CBaseNode* node, const char* key)
{
    auto* text = scene::nodeCast<scene::CTextNode>(node);
    IDictionary* dictionary = getEngineRegistry()->getDictionary();
    if (text && dictionary)
        text->setText(dictionary->getText(core::stringc(key)));
}

void moveBy(scene::CBaseNode* node, f32 dx, f32 dy, f32 depth)
{
    if (!node)
        return;
    const core::vector3df at = node->getPosition();
    node->setPosition(core::vector3df(at.x + dx, at.y + dy, depth));
    node->updateAbsoluteTransformation();
}
} // namespace

void GGamePlayScene::stopAllUnits()
{
    // The player's kills are those made before the units were first stopped
    // (a closing scene stops them before the end does).
    if (m_warriorController && !m_unitsStopped)
        m_enemiesBeaten = m_warriorController->getEnemiesKilled();
    m_unitsStopped = true;
    if (m_castle)
    {
        m_castle->lineUpWorkers();
        for (GCastlePeopleNode* walker : m_castle->getFieldWorkers())
            walker->playStaticAnimation();
        for (GCastlePeopleNode* walker : m_castle->getBuildingWorkers())
            walker->playStaticAnimation();
    }
    if (m_warriorController)
    {
        // No warrior update follows: none may go on fighting or calling out.
        m_warriorController->standDown();
        for (GWarriorNode* warrior : m_warriorController->getWarriors())
            warrior->playStaticAnimation();
    }
    if (m_enemyController)
        m_enemiesLeftAtEnd = m_enemyController->getEnemyCount();
    killAllEnemies();
}

void GGamePlayScene::updateEndOfLevel(u32 elapsedMs)
{
    if (m_resultsOpened)
        return;
    m_endWaitMs += elapsedMs;
    // A script's own ending plays while the goals are met, but holds the
    // end no longer than that: the results never wait on what the goals did
    // not ask for.
    if (!m_levelMayEnd && m_endWaitMs < getLongestEndHoldMs())
        return;
    if (!m_endStarted)
    {
        m_endStarted = true;
        if (audio::CSoundManager* sounds = getDevice() ? getDevice()->getSoundManager() : nullptr)
        {
            for (s32 group : {0, 2, 3})
                sounds->stopGroup(group);
            sounds->play(SoundCueIds::LevelEnd, false, 0);
        }
        if (scene::CBaseNode* fireworks = hudChild("salut"))
        {
            fireworks->setVisible(true);
            for (u32 i = 0; i < 4 && i < fireworks->getChildCount(); ++i)
                fireworks->getChild(i)->playState(core::NameId("work"));
        }
        else
            logLine("Level HUD has no fireworks \"salut\"", LOG_WARNING);
        stopAllUnits();
    }

    m_endTimer += elapsedMs;
    if (m_endTimer < kEndDelayMs)
        return;
    if (m_finalPicturePending && !m_waitingForStart)
    {
        showEndGamePanel();
        m_finalPicturePending = false;
        m_waitingForStart = true;
        m_startCard = {};
        m_startPressBegun = false;
        return;
    }
    if (getLevelNumber() == kLevelCount)
        if (scene::CBaseNode* panel = hudChild("start_panel"))
            panel->setVisible(true);
    openLevelResults();
}

void GGamePlayScene::showEndGamePanel()
{
    scene::CBaseNode* panel = hudChild("start_panel");
    if (!panel)
    {
        logLine("Level HUD has no \"start_panel\"; the closing panel is not shown", LOG_ERROR);
        setObjectsEnabled(false);
        return;
    }
    auto part = [panel](const char* name) { return panel->findChild(core::NameId(name), 1); };
    setPicture(part("bg"), u"images/bg/end.jpg");
    scene::CBaseNode* picture = part("img");
    setPicture(picture, u"logos/Main_Menu_Logo.png");
    if (scene::CBaseNode* closing = part("50lvl"))
    {
        setDictionaryText(closing, "EndGameText");
        closing->setVisible(true);
    }
    for (const char* name : {"level", "title", "text"})
        if (scene::CBaseNode* text = part(name))
            text->setVisible(false);
    scene::CBaseNode* play = part("play_button");
    if (play)
        setDictionaryText(play->findChild(core::NameId("text"), 1), "GameMenu_Continue");

    panel->setPosition(core::vector3df(0, 0, 6000));
    panel->updateAbsoluteTransformation();
    moveBy(picture, 208, -65, 2);
    moveBy(play, 360, 178, 2);

    if (scene::CBaseNode* menu = hudChild("menu_button"))
        menu->setVisible(false);
    panel->setVisible(true);
    setObjectsEnabled(false);
}

void GGamePlayScene::openLevelResults()
{
    // Asked for once: the level is left while the results scene comes in.
    m_resultsOpened = true;
    GGameController* game = GGameController::getInstance();
    content::CContentManager* contents = game ? game->getContentManager() : nullptr;
    core::ref_ptr<scene::CBaseNode> loaded;
    if (contents)
        loaded = contents->loadContent<scene::CBaseNode>(core::stringw(u"scenes/LevelResultsScene.kscn"), false);
    auto* results = scene::nodeCast<GLevelResultsScene>(loaded.get());
    if (!results)
    {
        logLine("The level results \"scenes/LevelResultsScene.kscn\" could not be opened", LOG_ERROR);
        return;
    }
    results->setLevelCompleted(true);
    results->setPlayTime(static_cast<f32>(m_elapsed));
    results->setLevelIndex(game->getLevelIndex());
    results->setMedal(m_medal);
    results->setResourcesCollected(m_resourcesCollected);
    results->setBuildingsBuilt(m_buildingsBuilt);
    results->setRescuedCount(m_rescued);
    results->setRepairedCount(m_repaired);
    results->setFoodCollected(m_foodCollected);
    results->setGoldCollected(m_goldCollected);
    // Enemies the end of the level killed are no kills of the player's.
    results->setEnemiesKilled(m_enemiesBeaten);
    // The results stand over the won level, which stays drawn beneath.
    // The scene manager takes its own reference.
    navigateToScene(results, true, core::NameId("NavFrom"), core::NameId("NavTo"));
}
} // namespace game
