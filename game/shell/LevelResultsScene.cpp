/*
 * Fills the results screen after a level and records the outcome in the active player's profile.
 * When the scene is arrived at by forward navigation, the preview event runs showResults, which
 * writes the texts, picks the medal, raises the achievement counters and unlocks the next level.
 * How the last save went waits in m_saveOutcome until the navigation is complete, when a notice
 * may open over the results. The buttons then lead on through the intro scene, each in its own
 * mode.
 */
#include "game/shell/LevelResultsScene.h"

#include <algorithm>
#include <limits>

#include "engine/content/AtlasTexture.h"
#include "engine/content/ContentManager.h"
#include "engine/content/Dictionary.h"
#include "engine/core/Logger.h"
#include "engine/core/RefPtr.h"
#include "engine/core/TimeText.h"
#include "engine/io/Profile.h"
#include "engine/io/ProfileManager.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SpriteNode.h"
#include "engine/scene/TextNode.h"
#include "game/shell/Campaign.h"
#include "game/shell/GameController.h"
#include "game/shell/IntroScene.h"
#include "game/shell/ShellSupport.h"

using namespace ketra;

namespace game
{
// The position of an entry matters: addedValue(i) supplies the count for entry i, so both must be
// reordered together. Thresholds run from high to low because showResults stops at the first one
// newly reached, and each image belongs to the threshold at the same position: 750 food shows
// 16.png, 250 shows 15.png.
const GLevelResultsScene::SAchievement GLevelResultsScene::kAchievements[ACHIEVEMENT_COUNT] = {
    {"achiv_food_count",
     {750, 250, 100},
     {u"images/achivments/medal/16.png", u"images/achivments/medal/15.png", u"images/achivments/medal/14.png"}},
    {"achiv_gold_count",
     {200, 100, 50},
     {u"images/achivments/medal/11.png", u"images/achivments/medal/12.png", u"images/achivments/medal/13.png"}},
    {"achiv_road_count",
     {30, 20, 10},
     {u"images/achivments/medal/8.png", u"images/achivments/medal/10.png", u"images/achivments/medal/9.png"}},
    {"achiv_resc_count",
     {25, 10, 5},
     {u"images/achivments/medal/20.png", u"images/achivments/medal/19.png", u"images/achivments/medal/17.png"}},
    {"achiv_build_count",
     {50, 25, 10},
     {u"images/achivments/medal/21.png", u"images/achivments/medal/23.png", u"images/achivments/medal/22.png"}},
    {"achiv_war_count",
     {150, 75, 25},
     {u"images/achivments/medal/24.png", u"images/achivments/medal/26.png", u"images/achivments/medal/25.png"}},
};

namespace
{
// How far the row of achievement medals moves right to stand centred, by
// the number of medals won (none and six stay where the file put them).
const f32 kMedalRowShift[GLevelResultsScene::ACHIEVEMENT_COUNT + 1] = {0.0f, 200.0f, 164.0f, 123.0f,
                                                                        83.0f, 43.0f, 0.0f};

// A null node matches no name, so a press event without a control falls through every button test.
bool isResultsNode(const scene::CBaseNode* node, const char* name)
{
    return node && node->getName() == core::NameId(name);
}

scene::CBaseNode* child(const scene::CBaseNode* parent, const char* name)
{
    return shell::requireChild(parent, name);
}

void setChildText(const scene::CBaseNode* parent, const char* name, const core::stringw& text)
{
    if (auto* node = scene::nodeCast<scene::CTextNode>(child(parent, name)))
        node->setText(text);
}

void showChild(const scene::CBaseNode* parent, const char* name, bool visible)
{
    if (scene::CBaseNode* node = child(parent, name))
        node->setVisible(visible);
}

// Takes the number counted from 1, not the level index: index 0 is stored under "Level1".
core::stringc levelKey(s32 number)
{
    return core::stringc("Level") + core::stringc(number);
}
} // namespace

GLevelResultsScene::GLevelResultsScene(const content::SContentRef& ref, scene::CBaseNode* parent,
                                       scene::CSceneManager* sceneManager)
    : GBaseScene(ref, parent, sceneManager)
{
}

scene::CBaseNode* GLevelResultsScene::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

void GLevelResultsScene::onLoaded()
{
    GBaseScene::onLoaded();
    m_sceneRoot = shell::sceneRoot(this);
}

bool GLevelResultsScene::update(u32)
{
    return true;
}

bool GLevelResultsScene::onKeyUp(CEventInputKeyUp*)
{
    return false;
}

// The upper bound keeps the cast within u32, since converting a larger float is undefined. From
// one hour on the text is built by hand: 3725000 ms gives 62 whole minutes and 3725 % 60 = 5
// seconds, so "62:05".
core::stringw GLevelResultsScene::formatPlayTime(f32 milliseconds)
{
    // Truncated to whole milliseconds; negative or NaN times count as 0.
    const u32 ms = milliseconds > 0.0f ? (milliseconds >= 4294967295.0f ? 4294967295u : static_cast<u32>(milliseconds))
                                       : 0u;
    const u32 hourMs = 60u * 60u * 1000u;
    if (ms < hourMs)
        return core::formatMinutesSeconds(ms);
    // Past one hour the minutes go on counting instead of starting again.
    const u32 seconds = (ms / 1000u) % 60u;
    core::stringw text(ms / 60000u);
    text += seconds < 10 ? u":0" : u":";
    text += core::stringw(seconds);
    return text;
}

// Lower is better, so the smaller of the two values wins: stored 1 with a new 3 stays 1, stored 3
// with a new 2 becomes 2. A stored 0 or a missing entry gives way to the new result. The 4 that
// showResults writes to unlock a level is replaced by any medal.
s32 GLevelResultsScene::storedLevelValue(bool hasStored, s32 stored, s32 medal)
{
    // 1 gold, 2 silver, 3 bronze, 4 won without a medal; anything else
    // counts as bronze.
    const s32 result = (medal >= 1 && medal <= 4) ? medal : 3;
    if (hasStored && stored >= 1 && stored <= result)
        return stored;
    return result;
}

// The cases follow the order of kAchievements; index 5 and anything above it take the enemy count.
// A new achievement needs its own case here, or it would count enemies.
s32 GLevelResultsScene::addedValue(u32 achievement) const
{
    switch (achievement)
    {
    case 0:
        return m_foodCollected;
    case 1:
        return m_goldCollected;
    case 2:
        return m_repairedCount;
    case 3:
        return m_rescuedCount;
    case 4:
        return m_buildingsBuilt;
    default:
        return m_enemiesKilled;
    }
}

// Adds to the stored counters on each run, so it must run only once per finished level. The texts
// and the level's medal are set before the profile is looked up and so appear even without an
// active player; in that case the row of achievement medals is left as it was and no save is
// tried.
void GLevelResultsScene::showResults()
{
    const s32 number = m_levelIndex + 1;
    m_sceneRoot = shell::sceneRoot(this);
    const scene::CBaseNode* root = m_sceneRoot;

    if (m_levelCompleted)
    {
        // Without a dictionary the bare level number stands in for the sentence.
        CDictionary* dictionary = getEngineRegistry()->getDictionary();
        const core::stringw line = dictionary ? dictionary->formatText("Level_Complete", core::stringw(number),
                                                                       core::stringw(), core::stringw(), core::stringw())
                                              : core::stringw(number);
        setChildText(root, "LevelCompleteText", line);
    }
    setChildText(root, "TimeText", formatPlayTime(m_playTime));
    setChildText(root, "ResourceText", core::stringw(m_resourcesCollected));
    if (m_buildingsBuilt == 0)
    {
        showChild(root, "BuildingsText", false);
        showChild(root, "Buildings", false);
    }
    else
        setChildText(root, "BuildingsText", core::stringw(m_buildingsBuilt));
    if (m_enemiesKilled == 0)
    {
        showChild(root, "Enemies", false);
        showChild(root, "EnemiesText", false);
    }
    else
        setChildText(root, "EnemiesText", core::stringw(m_enemiesKilled));
    // The shown rows follow one another: a hidden row leaves no gap.
    if (m_buildingsBuilt == 0 && m_enemiesKilled != 0)
    {
        // The hidden "Buildings" node still has its position, and only its height is taken over: x
        // and z of the enemy nodes stay, so picture and text keep their distance from each other.
        scene::CBaseNode* slot = child(root, "Buildings");
        for (const char* name : {"Enemies", "EnemiesText"})
            if (scene::CBaseNode* row = child(root, name); row && slot)
                row->setPosition(core::vector3df(row->getPosition().x, slot->getPosition().y, row->getPosition().z));
    }

    scene::CBaseNode* medal = child(root, "medal");
    // Only gold is switched off here. Silver and bronze are never hidden by this code, which
    // relies on them starting out hidden.
    showChild(medal, "gold", false);
    switch (m_medal)
    {
    case 1:
        showChild(medal, "gold", true);
        break;
    case 2:
        showChild(medal, "silver", true);
        break;
    case 4:
        showChild(root, "Award", false);
        break;
    // Takes 3 and any value outside 1 to 4, the same fallback as in storedLevelValue, so the medal
    // shown for this result matches the one recorded.
    default:
        showChild(medal, "bronze", true);
        break;
    }

    CProfile* profile = shell::activeProfile();
    CProfileManager* profiles = shell::profileManager();
    if (!profile)
    {
        CLogger::getInstance()->log("Level results without an active player: nothing is recorded", LOG_WARNING);
        return;
    }
    const core::stringc key = levelKey(number);
    profile->setInt(key, storedLevelValue(profile->contains(key), profile->getInt(key), m_medal));

    for (const SAchievement& achievement : kAchievements)
    {
        if (!profile->contains(achievement.key))
            profile->setInt(achievement.key, 0);
    }
    // Hands the level's medal and any newly created counters to the save before the achievement
    // pictures are loaded.
    notices::saveProfile(profiles);

    scene::CBaseNode* slots = child(root, "achiv_medal");
    GGameController* controller = GGameController::getInstance();
    content::CContentManager* content = controller ? controller->getContentManager() : nullptr;
    // Counts the medals won in this level. It serves both as the index of the next free child in
    // the row and, at the end, as the index into kMedalRowShift.
    u32 slot = 0;
    for (u32 i = 0; i < ACHIEVEMENT_COUNT; ++i)
    {
        const SAchievement& achievement = kAchievements[i];
        // Counts stop at the largest value a profile holds instead of
        // wrapping round to negative ones.
        const u32 old = static_cast<u32>(std::max<s32>(profile->getInt(achievement.key), 0));
        // Added in 64 bits so that the sum cannot overflow before it is capped: 2147483600 + 100
        // becomes 2147483647. A negative count adds nothing.
        const u32 total = static_cast<u32>(std::min<s64>(
            static_cast<s64>(old) + std::max<s32>(addedValue(i), 0), std::numeric_limits<s32>::max()));
        // Looks for the highest tier that this level's count has crossed. Food going from 90 to
        // 300 misses 750, crosses 250 and stops, so the 100 medal is passed over. Going from 260
        // to 300 crosses nothing, as 250 and 100 were both reached before.
        for (u32 tier = 0; tier < 3; ++tier)
        {
            const u32 threshold = achievement.thresholds[tier];
            if (total < threshold || old >= threshold)
                continue;
            auto* sprite =
                slots && slot < slots->getChildCount() ? scene::nodeCast<scene::CSpriteNode>(slots->getChild(slot)) : nullptr;
            const auto loaded = core::adopt(
                content ? content->getContent(content::CT_ATLAS_TEXTURE, core::stringw(achievement.images[tier]), true)
                        : nullptr);
            auto* texture = dynamic_cast<scene::SAtlasTexture*>(loaded.get());
            if (!texture)
                CLogger::getInstance()->log(core::stringw(u"Achievement picture not found: ") +
                                                core::stringw(achievement.images[tier]),
                                            LOG_WARNING);
            else if (sprite)
                sprite->setAtlasTexture(texture);
            // The place is used up even when the picture or its sprite is missing. With the break,
            // each counter yields at most one medal, so slot never exceeds six and stays within
            // the shift table.
            ++slot;
            break;
        }
        // Stored whether or not a medal was won, because the next level's tiers are compared with
        // this total.
        profile->setInt(achievement.key, static_cast<s32>(total));
    }
    if (slots && slot < ACHIEVEMENT_COUNT + 1)
    {
        // The shift is added to the row's present position, two medals moving it by 164. Running
        // this twice on the same scene would move the row twice.
        core::vector3df position = slots->getPosition();
        position.x += kMedalRowShift[slot];
        slots->setPosition(position);
    }

    // Unlocks the next level by writing 4, but only over a 0, so a medal already won there
    // survives a replay of this level. After the last level there is nothing to unlock.
    if (number + 1 <= kLevelCount && profile->getInt(levelKey(number + 1)) == 0)
        profile->setInt(levelKey(number + 1), 4);
    // The second save holds everything: its outcome is the one the player
    // is told.
    m_saveOutcome = notices::saveProfile(profiles);
    if (m_saveOutcome == notices::ESaveOutcome::FAILED)
        CLogger::getInstance()->log("Level results could not be saved; they are tried again at the next save and "
                                    "at exit",
                                    LOG_WARNING);
}

bool GLevelResultsScene::OnEventSceneNotifyNavigateComplete(CEventNodeSceneTransitionA* event)
{
    if (GBaseScene::OnEventSceneNotifyNavigateComplete(event))
        return true;
    if (!event || event->arriving != this)
        return false;
    // The outcome is taken and reset before the notice opens, so a later arrival at this scene
    // does not tell the player again.
    const notices::ESaveOutcome outcome = m_saveOutcome;
    m_saveOutcome = notices::ESaveOutcome::SAVED;
    if (outcome != notices::ESaveOutcome::SAVED)
        shell::openNotice(this, notices::saveOutcomeText(outcome, "Results_SaveFailed", "Results_KeptForThisRun",
                                                         shell::profileManager()));
    return true;
}

// Only arriving here counts; when this scene is the one being left, the event is passed back as
// not handled. If the base class takes the event, nothing is recorded.
bool GLevelResultsScene::OnEventSceneNotifyNavigatePreview(CEventNodeSceneTransitionNotify* event)
{
    if (GBaseScene::OnEventSceneNotifyNavigatePreview(event))
        return true;
    if (!event || event->arriving != this)
        return false;
    // Coming back from a dialog over the results records nothing again.
    if (event->forward)
        showResults();
    return true;
}

// Presses of unknown controls are reported as handled too. The main menu button also empties the
// second scene manager before the intro opens.
bool GLevelResultsScene::OnEventSceneNotifyPress(CEventNodeButtonNotify* event)
{
    const scene::CBaseNode* pressed = event ? event->control : nullptr;
    if (isResultsNode(pressed, "MainMenuButton"))
    {
        GGameController* controller = GGameController::getInstance();
        if (scene::CSceneManager* second = controller ? controller->getSecondSceneManager() : nullptr)
            second->setScene(nullptr);
        // Through the intro, which loads the menu's pictures and templates
        // again (the level replaced them).
        return openIntroScene(GIntroScene::MODE_START);
    }
    if (isResultsNode(pressed, "ContinueButton"))
    {
        // The index counts from 0, so index + 1 equal to kLevelCount means the last level: there
        // is no next one to pick on the map, and the intro goes to its start mode instead.
        openIntroScene(m_levelIndex + 1 >= kLevelCount ? GIntroScene::MODE_START : GIntroScene::MODE_MAP);
        return true;
    }
    if (isResultsNode(pressed, "RestartButton"))
    {
        openIntroScene(GIntroScene::MODE_LEVEL);
        return true;
    }
    return true;
}
} // namespace game
