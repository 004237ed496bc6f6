/*
 * Shows the active player's progress on a map of numbered level buttons and turns presses on them
 * into a selected level or a move to the intro scene. onLoaded has to come first, because the
 * button lookup, the arrow and the bubble work through the pointers it stores. Arriving at the
 * scene then runs showLevels, which reads the profile and sets the selection, and the press
 * handler changes that selection later. Button names and profile keys count levels from 1, while
 * m_selectedLevel and the controller's level index count from 0, so each crossing between the two
 * subtracts 1.
 */
#include "game/shell/MapScene.h"

#include <cstdio>

#include "engine/audio/SoundManager.h"
#include "engine/content/Dictionary.h"
#include "engine/core/Logger.h"
#include "engine/io/Profile.h"
#include "engine/gui/ButtonNode.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/SpriteNode.h"
#include "engine/scene/TextNode.h"
#include "game/shell/GameController.h"
#include "game/shell/IntroScene.h"
#include "game/shell/ShellSupport.h"
#include "game/shell/SoundGroups.h"

using namespace ketra;

namespace game
{
namespace
{
const core::vector3df kArrowOffset(10.0f, -35.0f, 0.0f);
const f32 kArrowDepth = 11.0f;
const core::vector3df kMapBubbleOffset(5.0f, -20.0f, 0.0f);
const f32 kBubbleDepth = 20.0f;

// Builds the profile key of a level, 7 giving "Level7". The longest key the map asks for,
// "Level50", takes eight bytes with its terminator, so it fits the buffer.
core::stringc mapLevelKey(s32 number)
{
    char key[16];
    std::snprintf(key, sizeof(key), "Level%d", static_cast<int>(number));
    return core::stringc(key);
}

core::stringw decimal(s32 number)
{
    return core::stringw(number);
}

// Adds the offset to the anchor's position, then replaces z with the given depth, so neither the
// anchor's z nor the offset's has an effect. For a button at (200, 300) the arrow goes to (210,
// 265, 11) and the bubble to (205, 280, 20).
core::vector3df placed(const scene::CBaseNode* anchor, const core::vector3df& offset, f32 depth)
{
    core::vector3df position = anchor->getPosition() + offset;
    position.z = depth;
    return position;
}

bool isMapNode(const scene::CBaseNode* node, const char* name)
{
    return node && node->getName() == core::NameId(name);
}
} // namespace

GMapScene::GMapScene(const content::SContentRef& ref, scene::CBaseNode* parent, scene::CSceneManager* sceneManager)
    : GBaseScene(ref, parent, sceneManager)
{
    // Set as for every scene that can be left with Escape; the map takes
    // every key itself.
    setBackOnEscape(true);
}

GMapScene::~GMapScene()
{
    CLogger::getInstance()->log(">>>>>>>>>>>>>>>>>>map destruct", LOG_INFO);
}

scene::CBaseNode* GMapScene::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

void GMapScene::onLoaded()
{
    GBaseScene::onLoaded();
    // Index 0 is level 1, so until showLevels finds an open level, one press on button "1" is
    // already a press on the selected level and starts it.
    m_selectedLevel = 0;
    scene::CBaseNode* root = shell::sceneRoot(this);
    m_sceneRoot = scene::nodeCast<scene::CSceneNode>(root);
    m_bubble = scene::nodeCast<scene::CSpriteNode>(shell::requireChild(root, "bubble"));
    m_arrow = shell::requireChild(root, "arrow");
    // The result is dropped: the hover handler looks the text up again and does without it when it
    // is absent.
    if (m_bubble)
        shell::requireChild(m_bubble, "text");
}

bool GMapScene::update(u32)
{
    return true;
}

bool GMapScene::onKeyUp(CEventInputKeyUp*)
{
    return true;
}

// A locked level and an unknown number both give null. showLevels deals with the locked value
// before it asks here, so null means an unknown value there.
const char* GMapScene::templateForValue(s32 value)
{
    switch (value)
    {
    case LEVEL_GOLD:
        return "Map_gold_button";
    case LEVEL_SILVER:
        return "Map_silver_button";
    case LEVEL_BRONZE:
        return "Map_bronze_button";
    case LEVEL_OPEN:
        return "Map_flag_button";
    default:
        return nullptr;
    }
}

// Relies on each button being named with its plain decimal number, the same spelling that
// levelNumberOf accepts. Before onLoaded has bound the root the answer is null.
scene::CBaseNode* GMapScene::levelButton(s32 number) const
{
    if (!m_sceneRoot)
        return nullptr;
    return m_sceneRoot->findChild(core::NameId(core::stringc(number)), 1);
}

// Reads a level number from a node's name and gives 0 for anything else, so callers can use the
// result as a condition. "12" gives 12, while "BackButton", "07" and "51" give 0.
s32 GMapScene::levelNumberOf(const scene::CBaseNode* node)
{
    if (!node)
        return 0;
    const core::stringc& text = node->getName().getText();
    const char* name = text.c_str();
    // Refusing a leading zero leaves one valid spelling for each level and rules out "0" itself.
    if (!name || !*name || name[0] == '0')
        return 0;
    s32 number = 0;
    for (const char* c = name; *c; ++c)
    {
        // The size test comes before the next digit is added, so a long run of digits cannot
        // overflow the number. With fifty levels "512" grows to 5 and 51, then stops at the "2"
        // because 51 is already too large.
        if (*c < '0' || *c > '9' || number > kLevelCount)
            return 0;
        number = number * 10 + (*c - '0');
    }
    return number >= 1 && number <= kLevelCount ? number : 0;
}

void GMapScene::moveArrowTo(s32 number)
{
    scene::CBaseNode* button = levelButton(number);
    if (m_arrow && button)
        m_arrow->setPosition(placed(button, kArrowOffset, kArrowDepth));
}

// Walks the levels upwards, so if several are stored as open the last one keeps the selection and
// the arrow. With Level1 = 1 and Level2 = 4, button 1 gets the gold template, button 2 the flag,
// m_selectedLevel becomes 1 and the arrow goes to button 2. If no level is open, the selection and
// the arrow stay as they were.
void GMapScene::showLevels()
{
    CProfile* profile = shell::activeProfile();
    GGameController* controller = GGameController::getInstance();
    for (s32 number = 1; number <= kLevelCount; ++number)
    {
        // Without an active player each level reads as 0, which is the locked value.
        const s32 value = profile ? profile->getInt(mapLevelKey(number)) : 0;
        scene::CBaseNode* node = levelButton(number);
        if (!node)
        {
            // A scene file without this level's button: the level is skipped.
            CLogger::getInstance()->log(core::stringc("The map has no button for level ") + core::stringc(number) +
                                            core::stringc(", the level is skipped"),
                                        LOG_WARNING);
            continue;
        }
        if (value == LEVEL_LOCKED)
        {
            node->setVisible(false);
            continue;
        }
        const char* templateName = templateForValue(value);
        if (!templateName)
            continue;
        auto* button = scene::nodeCast<scene::CButtonNode>(node);
        if (button)
            button->setTemplateName(core::NameId(templateName));
        else
            CLogger::getInstance()->log(core::stringc("WRN: The map's level ") + core::stringc(decimal(number)) +
                                            core::stringc(" is not a button."),
                                        LOG_WARNING);
        // Runs even when the node was not a button: the selection needs only the number, and the
        // arrow needs only a position.
        if (value == LEVEL_OPEN)
        {
            m_selectedLevel = number - 1;
            if (controller)
                controller->setLevelIndex(number - 1);
            moveArrowTo(number);
        }
    }
}

// The base class goes first, and an event it handles changes nothing here. Arriving stops the
// three sound groups, plays the entry state and refreshes the buttons, and reports the event as
// handled. Leaving only starts the exit state and returns false.
bool GMapScene::OnEventSceneNotifyNavigatePreview(CEventNodeSceneTransitionNotify* event)
{
    if (GBaseScene::OnEventSceneNotifyNavigatePreview(event))
        return true;
    if (!event)
        return false;
    if (event->arriving == this)
    {
        if (audio::CSoundManager* sounds = shell::soundManager())
        {
            sounds->stopGroup(SOUND_GROUP_INTERFACE);
            sounds->stopGroup(SOUND_GROUP_WORLD);
            sounds->stopGroup(SOUND_GROUP_AMBIENCE);
        }
        if (scene::CBaseNode* root = findChild(core::NameId("Scene"), 1))
            root->playState(core::NameId("navTo"));
        showLevels();
        return true;
    }
    if (event->leaving == this)
    {
        if (scene::CBaseNode* root = findChild(core::NameId("Scene"), 1))
            root->playState(core::NameId("navFrom"));
    }
    return false;
}

bool GMapScene::OnEventSceneNotifyNavigateComplete(CEventNodeSceneTransitionA* event)
{
    const bool handled = GBaseScene::OnEventSceneNotifyNavigateComplete(event);
    if (handled || !event || event->arriving != this)
        return handled;
    // A level that could not be played sent the player back here: say why.
    if (GGameController* controller = GGameController::getInstance())
    {
        // This handle lives to the end of the block, so it outlasts the tellNext call that is
        // given the scene.
        const auto self = core::share(this);
        controller->tellNext(this);
    }
    return true;
}

// Tries the level buttons first, then the three named ones. With level 3 selected (index 2), a
// press on "7" stores index 6 and moves the arrow; a second press finds 6 already selected and
// opens the intro.
bool GMapScene::OnEventSceneNotifyPress(CEventNodeButtonNotify* event)
{
    scene::CBaseNode* pressed = event ? event->control : nullptr;
    if (pressed)
        CLogger::getInstance()->log(pressed->getName().getText(), LOG_INFO);
    if (GBaseScene::OnEventSceneNotifyPress(event))
        return true;
    if (!pressed)
        return false;
    if (const s32 number = levelNumberOf(pressed))
    {
        // The controller gets the index before the intro scene can be opened, on a first press as
        // well as a second, so "PlayButton" needs no index of its own.
        const s32 index = number - 1;
        if (GGameController* controller = GGameController::getInstance())
            controller->setLevelIndex(index);
        if (m_selectedLevel == index)
            openIntroScene(GIntroScene::MODE_LEVEL);
        else
            m_selectedLevel = index;
        moveArrowTo(number);
        return true;
    }
    if (isMapNode(pressed, "AchivmentsButton"))
    {
        // The map stays drawn, and still, under the achievements.
        shell::openOver(this, u"scenes/AchivmentsScene.kscn", true, "NoTransTo", "NavTo");
        return true;
    }
    if (isMapNode(pressed, "BackButton"))
    {
        openIntroScene(GIntroScene::MODE_START);
        return true;
    }
    if (isMapNode(pressed, "PlayButton"))
    {
        openIntroScene(GIntroScene::MODE_LEVEL);
        return true;
    }
    return false;
}

// The bubble is placed and captioned before it is made visible, so it does not show up with the
// previous level's text. Nodes that are not level buttons leave it untouched.
bool GMapScene::OnEventSceneNotifyHover(CEventNodeHoveredNotify* event)
{
    const s32 number = levelNumberOf(event ? event->newNode : nullptr);
    scene::CBaseNode* button = number ? levelButton(number) : nullptr;
    if (!button || !m_bubble)
        return true;
    m_bubble->setPosition(placed(button, kMapBubbleOffset, kBubbleDepth));
    if (auto* text = scene::nodeCast<scene::CTextNode>(m_bubble->findChild(core::NameId("text"), 1)))
    {
        CDictionary* dictionary = getEngineRegistry()->getDictionary();
        // Without a dictionary the caption falls back to the bare number.
        const core::stringw caption = dictionary ? dictionary->formatText("Level", decimal(number), core::stringw(),
                                                                          core::stringw(), core::stringw())
                                                 : decimal(number);
        text->setText(caption);
    }
    m_bubble->setVisible(true);
    return true;
}

// Only leaving a level button hides the bubble; leaving some other node does not.
bool GMapScene::OnEventSceneNotifyUnhover(CEventNodeUnhoveredNotify* event)
{
    if (levelNumberOf(event ? event->oldNode : nullptr) && m_bubble)
        m_bubble->setVisible(false);
    return true;
}
} // namespace game
