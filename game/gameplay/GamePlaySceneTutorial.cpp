/*
 * Manages the level script from creation to use. A script is first prepared, which sets up the
 * map, and becomes m_tutorial only in createTutorial, which then runs its init. From there on it
 * receives hint settings and events.
 */
#include <utility>

#include "engine/core/Logger.h"
#include "engine/device/KetraDevice.h"
#include "engine/io/Profile.h"
#include "engine/io/ProfileManager.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/scripts/Tutorial.h"
#include "game/shell/GameController.h"

using namespace ketra;

namespace game
{
void GGamePlayScene::prepareTutorial()
{
    GGameController* game = GGameController::getInstance();
    // Safe to call again: an existing script, running or prepared, is kept, so setUpMap runs once
    // for it.
    if (m_tutorial || m_preparedTutorial || !game || !m_levelRoot || (m_graph && !m_graph->levelScript))
        return;
    m_preparedTutorial =
        core::adopt(createLevelScript(game->getLevelIndex(), m_levelRoot, game->getSecondSceneManager()));
    if (m_preparedTutorial)
        m_preparedTutorial->setUpMap(this);
}

void GGamePlayScene::createTutorial()
{
    GGameController* game = GGameController::getInstance();
    if (m_tutorial || !game)
        return;
    if (m_graph && !m_graph->levelScript)
    {
        logLine("the level graph switches the level script off", LOG_INFO);
        return;
    }
    // Does nothing if the script was prepared earlier; otherwise setUpMap runs now, and so still
    // before init.
    prepareTutorial();
    m_tutorial = std::move(m_preparedTutorial);
    m_preparedTutorial = nullptr;
    if (!m_tutorial)
    {
        logLine(core::stringc("no level script for level index ") + core::stringc(game->getLevelIndex()), LOG_INFO);
        return;
    }
    m_tutorial->init(this);
    applyHintsSetting();
}

void GGamePlayScene::setTutorial(QXTutorial* script)
{
    if (script == m_tutorial)
        return;
    // Holds the script while the old ones are detached. If it is the prepared script itself, it is
    // removed from its parent here and added to the level root again below.
    core::ref_ptr<QXTutorial> held = core::share(script);
    // A script put in by hand takes the place of the one made with the level.
    if (m_preparedTutorial)
    {
        m_preparedTutorial->removeFromParent();
        m_preparedTutorial = nullptr;
    }
    if (script && !script->getParent() && m_levelRoot)
        m_levelRoot->addChild(script);
    if (m_tutorial)
        m_tutorial->removeFromParent();
    m_tutorial = std::move(held);
}

void GGamePlayScene::applyHintsSetting()
{
    if (!m_tutorial)
        return;
    CProfileManager* profiles = getDevice() ? getDevice()->getProfileManager() : nullptr;
    CProfile* profile = profiles ? profiles->getActiveProfile() : nullptr;
    // With no active player the hints are on.
    m_tutorial->setHintsEnabled(profile ? profile->getBool("TutorialActive") : true);
}

void GGamePlayScene::sendScriptEvent(ScriptEvent event)
{
    // Events sent before createTutorial are dropped, even if a script is already prepared.
    if (m_tutorial)
        m_tutorial->onEvent(event);
}
} // namespace game
