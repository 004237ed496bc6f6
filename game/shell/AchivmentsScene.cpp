/*
 * Shows the player's achievements on pages of which one is raised at a time. Loading finds page 1
 * and its bubble and fills in counts, medals and titles from the active profile; number buttons
 * then change the page through showPage, while hovering a medal shows its target in the bubble.
 * The counter table ties these together, as the same rows serve both the filling and the hover
 * text. Handlers return true to keep an event and false to pass it on.
 */
#include "game/shell/AchivmentsScene.h"

#include "engine/content/Dictionary.h"
#include "engine/core/KeyCodes.h"
#include "engine/core/Logger.h"
#include "engine/io/Profile.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/TextNode.h"
#include "game/shell/ShellSupport.h"

using namespace ketra;

namespace game
{
// Medal and threshold share an index within a row, and the thresholds must rise from left to
// right, because tierFor tests the last one first and stops at the first match.
const GAchivmentsScene::SCounter GAchivmentsScene::kCounters[COUNTER_COUNT] = {
    {"achiv_food_count", "farm_title_count", "Ach_farmer_count", "farm_title", "Ach_farmer",
     {"achiv_food1", "achiv_food2", "achiv_food3"}, {100, 250, 750}, "Ach_farmer_target"},
    {"achiv_gold_count", "gold_title_count", "Ach_goldminer_count", "gold_title", "Ach_goldminer",
     {"achiv_gold1", "achiv_gold2", "achiv_gold3"}, {50, 100, 200}, "Ach_goldminer_target"},
    {"achiv_road_count", "road_title_count", "Ach_repairman_count", "road_title", "Ach_repairman",
     {"achiv_road1", "achiv_road2", "achiv_road3"}, {10, 20, 30}, "Ach_repairman_target"},
    {"achiv_resc_count", "resc_title_count", "Ach_rescuer_count", "resc_title", "Ach_rescuer",
     {"achiv_resc1", "achiv_resc2", "achiv_resc3"}, {5, 10, 25}, "Ach_rescuer_target"},
    {"achiv_build_count", "build_title_count", "Ach_builder_count", "build_title", "Ach_builder",
     {"achiv_bld1", "achiv_bld2", "achiv_bld3"}, {10, 25, 50}, "Ach_builder_target"},
    {"achiv_war_count", "warrior_title_count", "Ach_warrior_count", "warrior_title", "Ach_warrior",
     {"achiv_war1", "achiv_war2", "achiv_war3"}, {25, 75, 150}, "Ach_warrior_target"},
};

const GAchivmentsScene::SArtefact GAchivmentsScene::kArtefacts[ARTEFACT_COUNT] = {
    {"achiv_artef_sun", "sun"},         {"achiv_artef_rain", "rain"}, {"achiv_artef_wind", "wind"},
    {"achiv_artef_lightning", "lightning"}, {"achiv_artef_snow", "snow"},
};

const video::SColor GAchivmentsScene::EARNED_TINT(255, 255, 255, 255);
// An unearned medal is dimmed, not hidden, so it can still be hovered to learn its target.
const video::SColor GAchivmentsScene::UNEARNED_TINT(50, 255, 255, 255);

namespace
{
// Indexed by the tier from tierFor, 0 to 3. Tier 2 turns "Ach_farmer" into "Ach_farmer_silver",
// and tier 0 leaves the bare key.
const char* const kTierSuffix[4] = {"", "_bronze", "_silver", "_gold"};
const core::vector3df kBubbleOffset(50.0f, 10.0f, 0.0f);

bool isNamed(const scene::CBaseNode* node, const char* name)
{
    return node && node->getName() == core::NameId(name);
}

// Without a dictionary the bare number is returned, so the count can still be read.
core::stringw formatted(const char* key, u32 number)
{
    CDictionary* dictionary = getEngineRegistry()->getDictionary();
    const core::stringw value(number);
    return dictionary ? dictionary->formatText(key, value, core::stringw(), core::stringw(), core::stringw()) : value;
}

// Without a dictionary the key comes back between percent signs, which makes the untranslated text
// easy to spot.
core::stringw translated(const core::stringc& key)
{
    CDictionary* dictionary = getEngineRegistry()->getDictionary();
    return dictionary ? dictionary->getText(key) : core::stringw(u"%") + core::stringw(key) + core::stringw(u"%");
}

// A null node is passed over silently, since the lookup that failed to find it has already logged
// it; a node of the wrong type is logged here.
void setText(scene::CBaseNode* node, const core::stringw& text)
{
    if (auto* textNode = scene::nodeCast<scene::CTextNode>(node))
        textNode->setText(shell::escapeDictionaryText(text));
    else if (node)
        CLogger::getInstance()->log(core::stringw(u"Achievements: \"") + core::stringw(node->getName().getText()) +
                                        core::stringw(u"\" is not a text node"),
                                    LOG_WARNING);
}
} // namespace

GAchivmentsScene::GAchivmentsScene(const content::SContentRef& ref, scene::CBaseNode* parent,
                                   scene::CSceneManager* sceneManager)
    : GBaseScene(ref, parent, sceneManager)
{
}

GAchivmentsScene::~GAchivmentsScene()
{
    CLogger::getInstance()->log(">>>>>>>Achivements destruct", LOG_INFO);
}

scene::CBaseNode* GAchivmentsScene::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

// Tries gold first and works down, so the highest threshold reached wins. For food, 300 is below
// 750 but not below 250 and gives tier 2; 99 gives 0. A value equal to the threshold earns the
// medal.
u32 GAchivmentsScene::tierFor(const SCounter& counter, u32 value)
{
    for (u32 tier = 3; tier > 0; --tier)
    {
        if (value >= counter.thresholds[tier - 1])
            return tier;
    }
    return 0;
}

void GAchivmentsScene::onLoaded()
{
    GBaseScene::onLoaded();
    m_sceneRoot = scene::nodeCast<scene::CSceneNode>(shell::sceneRoot(this));
    // The order matters: the page is looked up under the root and the bubble under the page.
    // m_bubble goes on pointing into page 1 after showPage has changed m_currentPage.
    m_currentPage = shell::requireChild(m_sceneRoot, "1_flag");
    m_bubble = shell::requireChild(m_currentPage, "bubble");
    showCounters();
}

void GAchivmentsScene::showCounters()
{
    // A scene file without page 1 shows nothing; every node that is
    // missing is logged and skipped.
    if (!m_currentPage)
        return;
    // With no active profile each count is 0, so the medals stay dim and the titles have no
    // suffix.
    CProfile* profile = shell::activeProfile();
    for (const SCounter& counter : kCounters)
    {
        // A damaged profile may hold a negative count: read as unsigned.
        const u32 value = profile ? static_cast<u32>(profile->getInt(counter.counterKey)) : 0u;
        setText(shell::requireChild(m_currentPage, counter.countNode), formatted(counter.countKey, value));
        const u32 tier = tierFor(counter, value);
        for (u32 i = 0; i < 3; ++i)
        {
            // Tier 2 lights medals 0 and 1 and dims medal 2.
            if (scene::CBaseNode* medal = shell::requireChild(m_currentPage, counter.medals[i]))
                medal->setTintColor(i < tier ? EARNED_TINT : UNEARNED_TINT);
        }
        setText(shell::requireChild(m_currentPage, counter.titleNode),
                translated(core::stringc(counter.titleBase) + core::stringc(kTierSuffix[tier])));
    }
}

bool GAchivmentsScene::update(u32)
{
    return true;
}

// Also keeps the event when this scene is the one arriving, even if the base class let it pass.
bool GAchivmentsScene::OnEventSceneNotifyNavigatePreview(CEventNodeSceneTransitionNotify* event)
{
    if (GBaseScene::OnEventSceneNotifyNavigatePreview(event))
        return true;
    return event && event->arriving == this;
}

void GAchivmentsScene::goBack()
{
    navigateBack(0, core::NameId(), core::NameId("NoTransTo"));
}

bool GAchivmentsScene::onKeyUp(CEventInputKeyUp* event)
{
    // The base class goes first; if it takes the key, Escape does not lead back from here.
    if (GBaseScene::onKeyUp(event))
        return true;
    if (event && event->key == KEY_ESCAPE)
    {
        goBack();
        return true;
    }
    return false;
}

// Lowers the old page before looking for the new one. If that is not found, m_currentPage becomes
// null and no page is raised, but a later call still works, as it skips the lowering. Asking for
// the page already shown lowers it and raises it again.
void GAchivmentsScene::showPage(s32 number)
{
    if (m_currentPage)
    {
        m_currentPage->setDepth(HIDDEN_PAGE_DEPTH);
        if (scene::CBaseNode* image = shell::requireChild(m_currentPage, "img"))
            image->playState(core::NameId("off"));
        // Depth alone would not stop the lowered page from taking clicks, so hits are switched off
        // as well.
        m_currentPage->setCanBeHit(false);
    }
    const core::stringc name = core::stringc(number) + core::stringc("_flag");
    m_currentPage = shell::requireChild(m_sceneRoot, name.c_str());
    if (!m_currentPage)
        return;
    // The artefacts are read from the profile each time page 2 opens, unlike the counters, which
    // are filled on loading. Without a profile they are all hidden.
    if (number == 2)
    {
        CProfile* profile = shell::activeProfile();
        for (const SArtefact& artefact : kArtefacts)
        {
            if (scene::CBaseNode* node = shell::requireChild(m_currentPage, artefact.node))
                node->setVisible(profile && profile->getBool(artefact.flagKey));
        }
    }
    m_currentPage->setDepth(SHOWN_PAGE_DEPTH);
    if (scene::CBaseNode* image = shell::requireChild(m_currentPage, "img"))
        image->playState(core::NameId("on"));
    m_currentPage->setCanBeHit(true);
}

bool GAchivmentsScene::OnEventSceneNotifyPress(CEventNodeButtonNotify* event)
{
    if (GBaseScene::OnEventSceneNotifyPress(event))
        return true;
    const scene::CBaseNode* pressed = event ? event->control : nullptr;
    if (!pressed)
        return false;
    if (isNamed(pressed, "BackButton"))
    {
        CLogger::getInstance()->log("back back", LOG_INFO);
        goBack();
        return true;
    }
    // The buttons are named by bare digits: "3" leads to showPage(3), which looks for "3_flag".
    for (s32 number = 1; number <= 4; ++number)
    {
        if (isNamed(pressed, core::stringc(number).c_str()))
        {
            showPage(number);
            // The press goes on to the next handler.
            return false;
        }
    }
    return false;
}

bool GAchivmentsScene::OnEventSceneNotifyHover(CEventNodeHoveredNotify* event)
{
    const scene::CBaseNode* hovered = event ? event->newNode : nullptr;
    if (!hovered || !m_bubble)
        return true;
    for (const SCounter& counter : kCounters)
    {
        for (u32 i = 0; i < 3; ++i)
        {
            if (!isNamed(hovered, counter.medals[i]))
                continue;
            // The medal's own threshold goes into the row's target text, so "achiv_gold2" gives
            // 100 whether or not it has been earned.
            setText(shell::requireChild(m_bubble, "Text"), formatted(counter.targetKey, counter.thresholds[i]));
            m_bubble->setVisible(true);
            core::vector3df position = hovered->getPosition() + kBubbleOffset;
            // Keeps the bubble at the medal's depth whatever z the offset holds. A medal at x 200,
            // y 80 puts it at 250, 90.
            position.z = hovered->getPosition().z;
            m_bubble->setPosition(position);
            return true;
        }
    }
    return true;
}

bool GAchivmentsScene::OnEventSceneNotifyUnhover(CEventNodeUnhoveredNotify*)
{
    // Hides the bubble whichever node was left; the next medal hovered sets its text and place
    // anew.
    if (m_bubble)
        m_bubble->setVisible(false);
    return true;
}
} // namespace game
