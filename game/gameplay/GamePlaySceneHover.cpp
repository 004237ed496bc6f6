// Hover and unhover of level and HUD nodes: tooltips in the shared focus
// bubble, the build menu's info bubble, highlights, health bars, cursors.

#include <algorithm>

#include "engine/audio/SoundManager.h"
#include "engine/content/Dictionary.h"
#include "engine/core/Logger.h"
#include "engine/device/KetraDevice.h"
#include "engine/gui/ButtonNode.h"
#include "engine/scene/Animator.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/TextNode.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/gameplay/LevelTargets.h"
#include "game/level/FieldNode.h"
#include "game/level/NodeParts.h"
#include "game/level/ObjectCastleNode.h"
#include "game/level/ResourceNode.h"
#include "game/level/SoundCues.h"
#include "game/objects/ObjectNode.h"
#include "game/scripts/Tutorial.h"
#include "game/units/EnemyController.h"
#include "game/units/EnemyNode.h"
#include "game/units/WarriorController.h"
#include "game/units/WarriorNode.h"
#include "game/units/WeatherNode.h"

using namespace ketra;

namespace game
{
namespace
{
// Matches a hovered node by name against an ordered chain of tests, and the first match decides
// the highlight, cursor, sound or tooltip; the unhover handler runs its own chain to undo it.
// Tooltips outside the build menu share the focus bubble, which openFocusBubble empties before
// filling, so a new tooltip replaces the old one. The build menu has a bubble of its own, used for
// both building info and the locked message. Buttons closed in a level are found by geometry in
// lockedEntryAt, which routeEventDown calls with raw mouse coordinates. keepBubblesClear works on
// bubbles already placed and shifts them off buttons and the open menu.
const video::SColor kHoverRed(255, 255, 0, 0);
const video::SColor kHoverBlack(255, 0, 0, 0);
// The z of the focus bubble; the build menu's bubble takes 5000 to 5006 from the table below.
constexpr f32 kBubbleDepth = 5100.0f;
// These two values are compared directly with GEnemyNode::getState(), so they must stay in step
// with the states the enemy node reports.
constexpr s32 kEnemyFighting = 2;
constexpr s32 kEnemyDying = 3;

// Without a dictionary the key itself becomes the text, so a tooltip still shows something.
core::stringw dictionaryText(const char* key)
{
    IDictionary* dictionary = getEngineRegistry()->getDictionary();
    return dictionary ? dictionary->getText(core::stringc(key)) : core::stringw(core::stringc(key));
}

// A null parent gives null, which lets lookups nest, as in child(hudChild("active_panel"),
// "bubble"), with one test at the end.
scene::CBaseNode* child(scene::CBaseNode* parent, const char* name)
{
    return parent ? parent->findChild(core::NameId(name), 1) : nullptr;
}

scene::CTextNode* textChild(scene::CBaseNode* parent, const char* name)
{
    return scene::nodeCast<scene::CTextNode>(child(parent, name));
}

// A missing parent or child is skipped silently, so a layout may lack the part.
void showChild(scene::CBaseNode* parent, const char* name, bool visible)
{
    if (scene::CBaseNode* node = child(parent, name))
        node->setVisible(visible);
}

// Hides direct children and leaves the flags of deeper nodes alone. A picture inside a group
// therefore keeps its old state, which is why showPicture sets all four pictures every time.
void hideChildren(scene::CBaseNode* parent)
{
    if (!parent)
        return;
    for (u32 i = 0; i < parent->getChildCount(); ++i)
        parent->getChild(i)->setVisible(false);
}

// Shows exactly one of the four resource pictures of a picture group.
void showPicture(scene::CBaseNode* pictures, const char* shown)
{
    // The comparison is on text, not on pointers. For "wood" the wood picture is shown and food,
    // gold and ppl are hidden, whatever an earlier tooltip left on. The group node itself must be
    // made visible by the caller.
    for (const char* name : {"food", "wood", "gold", "ppl"})
        showChild(pictures, name, core::stringc(name) == shown);
}

// Ties a button and its closed sign, both children of "active_panel", to one building kind, so
// hover, locked entries and unhover work from the same row.
struct SBuildButton
{
    const char* button;
    const char* closedSign;
    // Used as the z coordinate of the menu's bubble while it belongs to this button.
    f32 depth;
    // Passed to showBuildInfo for an offered building, or to the tutorial's lockedBuildingKey for
    // a closed one.
    s32 kind;
};

// The eight build buttons of the build menu, the sign that closes each in
// a level, the depth of the info bubble and the building kind.  The
// lightning tower shares the snow tower's depth.
const SBuildButton kBuildButtons[] = {
    {"farm_build", "close_farm", 5000, BK_FARM},
    {"mine_build", "close_mine", 5001, BK_MINE},
    {"mill_build", "close_mill", 5002, BK_MILL},
    {"lumbercamp_build", "close_lumbercamp", 5003, BK_LUMBER_CAMP},
    {"sun_build", "close_sun", 5004, BK_SUN_TOWER},
    {"wind_build", "close_wind", 5005, BK_WIND_TOWER},
    {"snow_build", "close_snow", 5006, BK_SNOW_TOWER},
    {"lightning_build", "close_lightning", 5006, BK_LIGHTNING_TOWER},
};

// The result points into the constant table, so it stays valid and must not be freed. Null means
// the name is no build button, and the unhover handler uses the call purely as that test.
const SBuildButton* findBuildButton(core::NameId name)
{
    for (const SBuildButton& button : kBuildButtons)
        if (name == core::NameId(button.button))
            return &button;
    return nullptr;
}

// Level decorations without a class of their own that show a tooltip.
const char* const kSpecialNodes[] = {"cave23", "cave24", "crot", "immune_ogre", "big_tree", "rock"};

// The unhover handler relies on this list to hide the tooltip and restore the cursor. A decoration
// given a tooltip in the hover handler must be listed here too, or its bubble stays open after the
// pointer leaves.
bool isSpecialNode(core::NameId name)
{
    for (const char* special : kSpecialNodes)
        if (name == core::NameId(special))
            return true;
    return false;
}

// Among the first `count` enemies of the list, the one of that name.
GEnemyNode* findEnemy(const GEnemyController* controller, core::NameId name)
{
    if (!controller)
        return nullptr;
    const core::array<GEnemyNode*>& enemies = controller->getEnemies();
    // A negative count is clamped before the cast; -1 would otherwise turn into a huge unsigned
    // number.
    const u32 count = controller->getEnemyCount() > 0 ? static_cast<u32>(controller->getEnemyCount()) : 0u;
    // Both limits matter: entries at or past the count are not looked at even if the array is
    // longer, and a count larger than the array cannot read beyond its end. With a count of 3 and
    // 5 entries, indices 0 to 2 are searched.
    for (u32 i = 0; i < count && i < enemies.size(); ++i)
        if (enemies[i]->getName() == name)
            return enemies[i];
    return nullptr;
}

// Among the first `count` warriors of the list, the one of that name.
GWarriorNode* findWarrior(const GWarriorController* controller, core::NameId name)
{
    if (!controller)
        return nullptr;
    const core::array<GWarriorNode*>& warriors = controller->getWarriors();
    // Clamped for the same reason as the enemy count above.
    const u32 count = controller->getWarriorCount() > 0 ? static_cast<u32>(controller->getWarriorCount()) : 0u;
    for (u32 i = 0; i < count && i < warriors.size(); ++i)
        if (warriors[i]->getName() == name)
            return warriors[i];
    return nullptr;
}

// A rectangle of the design screen.
struct SBox
{
    // y grows downwards, so bottom is the larger value. The default box is empty.
    f32 left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
    // The comparisons are strict, so boxes that merely share an edge, such as 0 to 10 and 10 to
    // 20, do not overlap. A box without size lying inside another still counts as overlapping, so
    // keepBubblesClear tests buttons and bubbles for emptiness first.
    bool overlaps(const SBox& other) const
    {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
    SBox moved(f32 dx, f32 dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
};

// Takes the position as the top left corner and ignores z.
SBox boxAt(const core::vector3df& at, const core::vector3df& size)
{
    return {at.x, at.y, at.x + size.x, at.y + size.y};
}

// What a bubble covers: its own area and that of its shown parts (the
// price bubbles draw above their node).
SBox drawnBox(const scene::CBaseNode* node)
{
    const core::vector3df& at = node->getPosition();
    SBox box = boxAt(at, node->getBounds());
    for (u32 i = 0; i < node->getChildCount(); ++i)
    {
        const scene::CBaseNode* part = node->getChild(i);
        if (!part->isVisible())
            continue;
        // Part positions are relative to the node, so the node's position is added to bring both
        // boxes into the same space. Parts of parts are not measured.
        const SBox own = boxAt(at + part->getPosition(), part->getBounds());
        if (own.empty())
            continue;
        // An empty box must be replaced, not merged, or its corner would stretch the result. For a
        // node without size at (100, 100) with an 80 by 30 part at offset (50, -40), the result is
        // 150 to 230 by 60 to 90; a merge would give 100 to 230 by 60 to 100.
        if (box.empty())
        {
            box = own;
            continue;
        }
        box = {std::min(box.left, own.left), std::min(box.top, own.top), std::max(box.right, own.right),
               std::max(box.bottom, own.bottom)};
    }
    return box;
}

// The bubble's offset that clears every box: none when it already does,
// else beside them to the right, the left, above or below, the first that
// keeps it on the screen.
bool clearingOffset(const SBox& bubble, const core::array<SBox>& avoid, f32& dx, f32& dy)
{
    // The gap keeps a moved bubble from touching the control it avoids. The screen size is in
    // design units, the same as the boxes.
    constexpr f32 kGap = 4.0f;
    constexpr f32 kScreenWidth = 1366.0f, kScreenHeight = 768.0f;
    // A candidate place is tested against every box to avoid, not just those hit at the start,
    // since stepping off one button may land on another.
    const auto clear = [&](const SBox& box) {
        for (u32 i = 0; i < avoid.size(); ++i)
            if (box.overlaps(avoid[i]))
                return false;
        return box.left >= 0 && box.top >= 0 && box.right <= kScreenWidth && box.bottom <= kScreenHeight;
    };
    SBox hit;
    bool any = false;
    // Merges the boxes the bubble overlaps into one, so a single shift passes them all. Boxes it
    // does not touch stay out, as they would make the shift longer than needed.
    for (u32 i = 0; i < avoid.size(); ++i)
        if (bubble.overlaps(avoid[i]))
        {
            hit = any ? SBox{std::min(hit.left, avoid[i].left), std::min(hit.top, avoid[i].top),
                             std::max(hit.right, avoid[i].right), std::max(hit.bottom, avoid[i].bottom)}
                      : avoid[i];
            any = true;
        }
    dx = dy = 0;
    // Returns before any screen test, so a bubble that covers nothing stays put even if it reaches
    // past the screen's edge.
    if (!any)
        return false;
    const f32 width = bubble.right - bubble.left, height = bubble.bottom - bubble.top;
    // Each offset moves along one axis. For a bubble from x 100 to 200 and a hit from 150 to 250,
    // the right offset is 250 + 4 - 100 = 154, giving 254 to 354, and the left one is 150 - 4 -
    // 100 - 100 = -54, giving 46 to 146.
    const f32 offsets[4][2] = {{hit.right + kGap - bubble.left, 0},
                               {hit.left - kGap - width - bubble.left, 0},
                               {0, hit.top - kGap - height - bubble.top},
                               {0, hit.bottom + kGap - bubble.top}};
    for (const auto& offset : offsets)
        if (clear(bubble.moved(offset[0], offset[1])))
        {
            dx = offset[0];
            dy = offset[1];
            return true;
        }
    // Nowhere clear of everything on the screen: at least off the controls.
    dx = offsets[0][0];
    // The shift to the right is reported as a move although the bubble may now leave the screen or
    // cover a box it did not hit before; dy is still 0.
    return true;
}

// The bar is the unit's part named "timing", for enemies and warriors alike.
void showHealthBar(scene::CControlNode* unit, bool visible)
{
    showPart(unit, "timing", visible);
}
} // namespace

// Shows one text child, chosen by childName. A caller that needs more parts has to show them after
// this call, because the call hides every direct child first.
void GGamePlayScene::openFocusBubble(const core::vector3df& at, const char* key, const char* childName)
{
    scene::CBaseNode* bubble = getFocusBubble();
    if (!bubble)
    {
        logLine("Level HUD has no \"focus_bubble\"; no tooltip shown", LOG_WARNING);
        return;
    }
    // The caller's z is dropped, so the bubble's depth does not depend on the node it describes.
    bubble->setPosition(core::vector3df(at.x, at.y, kBubbleDepth));
    bubble->setVisible(true);
    // Clears what the previous tooltip left, such as the warrior's price and its picture.
    hideChildren(bubble);
    if (scene::CTextNode* text = textChild(bubble, childName))
    {
        text->setText(dictionaryText(key));
        text->setVisible(true);
    }
}

// The shift is added to the bubble's present position, so this must run after the bubble has been
// placed. A bubble that is already clear is not moved. Bubbles are not tested against one another.
void GGamePlayScene::keepBubblesClear()
{
    core::array<SBox> avoid;
    // Looks at the direct children of "Scene" and takes the visible buttons among them.
    if (scene::CBaseNode* root = getSceneNode() ? getSceneNode()->findChild(core::NameId("Scene"), 1) : nullptr)
        for (u32 i = 0; i < root->getChildCount(); ++i)
        {
            const auto* button = scene::nodeCast<scene::CButtonNode>(root->getChild(i));
            if (!button || !button->isVisible())
                continue;
            // The button's look is the size its template gives it.
            const scene::CControlNode* look = filledTemplateRoot(button);
            // Without a filled template the button's own bounds are used; buttons without size are
            // left out.
            if (const SBox box = boxAt(button->getPosition(), (look ? look : button)->getBounds()); !box.empty())
                avoid.push_back(box);
        }
    // A closed menu may still exist as a node, so its area counts only while it is open.
    if (isBuildMenuOpen())
        if (const scene::CBaseNode* menu = hudChild("active_panel"))
            avoid.push_back(boxAt(menu->getPosition(), menu->getBounds()));
    if (avoid.empty())
        return;
    for (const char* name : {"focus_bubble", "bubble", "del_bubble"})
    {
        scene::CBaseNode* bubble = hudChild(name);
        if (!bubble || !bubble->isVisible())
            continue;
        const SBox box = drawnBox(bubble);
        f32 dx = 0, dy = 0;
        if (!box.empty() && clearingOffset(box, avoid, dx, dy))
            bubble->setPosition(bubble->getPosition() + core::vector3df(dx, dy, 0));
    }
}

// Finds a closed entry by geometry, because its disabled button does not answer the pointer. It
// returns the button, not the sign over it. Null, also returned when the menu is closed, makes
// routeEventDown clear a locked message still recorded as shown.
scene::CBaseNode* GGamePlayScene::lockedEntryAt(s32 x, s32 y) const
{
    if (!isBuildMenuOpen())
        return nullptr;
    scene::CBaseNode* panel = hudChild("active_panel");
    // Mouse events carry window coordinates, while the boxes are in scene units. With a scale of
    // 0.5 and an origin of 100, x = 300 becomes 300 / 0.5 - 100 / 0.5 = 400.
    const core::vector3df point = toScenePoint(x, y);
    for (const SBuildButton& entry : kBuildButtons)
    {
        scene::CBaseNode* sign = child(panel, entry.closedSign);
        scene::CBaseNode* button = child(panel, entry.button);
        if (!sign || !sign->isVisible() || !button)
            continue;
        // Button positions are relative to the panel, so the panel's position is added before
        // comparing with the scene point.
        const SBox box = boxAt(panel->getPosition() + button->getPosition(), button->getBounds());
        // Left and top edges belong to the entry, right and bottom edges do not. Where two entries
        // meet at x = 50, that point belongs to the right one alone.
        if (point.x >= box.left && point.x < box.right && point.y >= box.top && point.y < box.bottom)
            return button;
    }
    return nullptr;
}

bool GGamePlayScene::answersLockedEntry(const scene::CBaseNode* button) const
{
    const SBuildButton* entry = button ? findBuildButton(button->getName()) : nullptr;
    if (!entry || !isBuildMenuOpen())
        return false;
    scene::CBaseNode* panel = hudChild("active_panel");
    const scene::CBaseNode* sign = child(panel, entry->closedSign);
    // The node itself is compared as well as its name, so a node elsewhere with the same name as a
    // build button is not taken for the menu's entry.
    return sign && sign->isVisible() && child(panel, entry->button) == button;
}

// Null, or a node that is no build button, hides the bubble, so one call serves both for entering
// and leaving a locked entry.
void GGamePlayScene::showLockedEntry(scene::CBaseNode* button)
{
    scene::CBaseNode* bubble = child(hudChild("active_panel"), "bubble");
    // Recorded before the early returns, because routeEventDown compares it on each mouse move and
    // calls this method when the entry has changed. Left unset, the same entry would be shown
    // again with every move.
    m_lockedEntryShown = button;
    if (!bubble)
        return;
    const SBuildButton* entry = button ? findBuildButton(button->getName()) : nullptr;
    if (!entry)
    {
        bubble->setVisible(false);
        return;
    }
    // This bubble also carries the building info, whose title, count and picture must go before
    // the locked message appears.
    hideChildren(bubble);
    const core::vector3df at = button->getPosition() + core::vector3df(30, 10, 0);
    bubble->setPosition(core::vector3df(at.x, at.y, entry->depth));
    bubble->setVisible(true);
    // The tutorial can give a message of its own for the building kind; without one the general
    // text is used.
    const char* key = m_tutorial ? m_tutorial->lockedBuildingKey(entry->kind) : "Build_locked";
    if (scene::CTextNode* line = textChild(bubble, "title_mid"))
    {
        line->setWordWrap(true);
        line->setText(dictionaryText(key));
        // Wrapping and glyph layout work on the text just set, so they come after setText and in
        // this order.
        line->wrapLines();
        line->layoutGlyphs();
        line->setVisible(true);
    }
}

// Reports the event and nothing more; the price is not given back here.
void GGamePlayScene::tellOrderCalledOff(GBuildingNode* target)
{
    if (!target)
        return;
    logLine(core::stringc("A worker on his way to ") + target->getName().getText() +
                " was struck: the order is called off and its price given back",
            LOG_INFO);
    // Placed 120 to the left of the target and 100 above it. It takes the shared focus bubble, so
    // it replaces a tooltip shown there.
    openFocusBubble(target->getPosition() + core::vector3df(-120, -100, 0), "OrderCalledOff_Hit", "title_mid");
}

void GGamePlayScene::hideFocusBubble()
{
    if (scene::CBaseNode* bubble = getFocusBubble())
        bubble->setVisible(false);
}

// The state is read from the name of the panel's current animator. Once the release handler plays
// "close", the menu stops counting as open as soon as that animator is current.
bool GGamePlayScene::isBuildMenuOpen() const
{
    scene::CBaseNode* panel = hudChild("active_panel");
    const scene::CAnimator* state = panel ? panel->getCurrentAnimator() : nullptr;
    return state && state->getName() == core::NameId("open");
}

void GGamePlayScene::showWarriorPriceTooltip(scene::CBaseNode* button)
{
    // This must come first, as it hides the price parts that the steps below show.
    openFocusBubble(button->getPosition() + core::vector3df(5, -10, 0), "Add_warrior", "title");
    scene::CBaseNode* bubble = getFocusBubble();
    if (!bubble)
        return;
    if (scene::CTextNode* need = textChild(bubble, "inc_text"))
    {
        need->setText(dictionaryText("Need"));
        need->setVisible(true);
    }
    // A warrior costs 5 food, as the press charges.
    if (scene::CTextNode* count = textChild(bubble, "inc_count_text"))
    {
        // The price turns red when it cannot be paid: with 4 food it is red, with 5 it is black.
        count->setTintColor(m_food < 5 ? kHoverRed : kHoverBlack);
        count->setText(core::stringw(u"5"));
        count->setVisible(true);
    }
    // The group was hidden with the other children, so showing the food picture alone would leave
    // it unseen.
    scene::CBaseNode* pictures = child(bubble, "res_img");
    if (pictures)
        pictures->setVisible(true);
    showPicture(pictures, "food");
}

// True means the node is a build button and the hover is dealt with, even when its closed sign
// keeps the info bubble shut. The message for a closed entry comes from showLockedEntry.
bool GGamePlayScene::showBuildButtonBubble(scene::CBaseNode* button)
{
    const SBuildButton* entry = findBuildButton(button->getName());
    scene::CBaseNode* panel = hudChild("active_panel");
    if (!entry || !panel)
        return false;
    // A closed sign: the building is not offered in this level.
    if (scene::CBaseNode* sign = child(panel, entry->closedSign); sign && sign->isVisible())
        return true;
    // Button and bubble share the panel as parent, so the button's position can be used without
    // adding the panel's.
    if (scene::CBaseNode* bubble = child(panel, "bubble"))
    {
        const core::vector3df at = button->getPosition() + core::vector3df(30, 10, 0);
        bubble->setPosition(core::vector3df(at.x, at.y, entry->depth));
        bubble->setVisible(true);
    }
    showBuildInfo(entry->kind);
    return true;
}

// Fills the menu's bubble in one of two forms: title, gain and resource picture for the income
// buildings, or a centred name alone for the towers. Placing and showing the bubble is left to the
// caller.
void GGamePlayScene::showBuildInfo(s32 kind)
{
    scene::CBaseNode* bubble = child(hudChild("active_panel"), "bubble");
    if (!bubble)
        return;
    hideChildren(bubble);
    struct SIncome
    {
        s32 kind;
        const char* title;
        // Shown as it stands, without the dictionary, unlike the title.
        const char16_t* count;
        const char* picture;
    };
    static const SIncome kIncomes[] = {
        {BK_FARM, "House", u"+ 1", "ppl"},
        {BK_MILL, "Mill", u"x 3", "food"},
        {BK_LUMBER_CAMP, "Sawmill", u"x 3", "wood"},
        {BK_MINE, "Factory", u"x 3", "gold"},
    };
    for (const SIncome& income : kIncomes)
    {
        if (income.kind != kind)
            continue;
        if (scene::CTextNode* title = textChild(bubble, "title"))
        {
            title->setText(dictionaryText(income.title));
            title->setVisible(true);
        }
        if (scene::CTextNode* count = textChild(bubble, "inc_count_text"))
        {
            count->setText(core::stringw(income.count));
            count->setVisible(true);
        }
        // This bubble's picture group is named "res_img_left", whereas the focus bubble's is
        // "res_img".
        scene::CBaseNode* pictures = child(bubble, "res_img_left");
        if (pictures)
            pictures->setVisible(true);
        showPicture(pictures, income.picture);
        return;
    }
    // Reached by kinds outside the income table. A kind that is no tower either leaves the bubble
    // with its children hidden.
    const char* towerTitle = kind == BK_SUN_TOWER         ? "Sun_tower"
                             : kind == BK_LIGHTNING_TOWER ? "Lightning_tower"
                             : kind == BK_WIND_TOWER      ? "Wind_tower"
                             : kind == BK_SNOW_TOWER      ? "Snow_tower"
                                                          : nullptr;
    if (!towerTitle)
        return;
    if (scene::CTextNode* title = textChild(bubble, "title_mid"))
    {
        title->setText(dictionaryText(towerTitle));
        title->setVisible(true);
    }
}

void GGamePlayScene::showBigTreeTooltip(scene::CBaseNode* tree)
{
    const scene::CAnimator* look = nullptr;
    if (scene::CBaseNode* picture = child(tree, "img"))
        look = picture->getCurrentAnimator();
    const core::NameId lookState = look ? look->getName() : core::NameId();
    // The tree stands up again: nothing to say.
    if (lookState == core::NameId("up"))
        return;
    // The highlight belongs to this one state of the picture; in other states, apart from "up",
    // the tooltip and cursor appear without it.
    if (lookState == core::NameId("default1"))
        showChild(tree, "hit", true);
    // With enemies present the hint is to protect the tree. A count of zero, or no controller,
    // gives the watering hint.
    const bool enemies = m_enemyController && m_enemyController->getEnemyCount() != 0;
    openFocusBubble(tree->getPosition() - core::vector3df(20, 50, 0),
                    enemies ? "Protect_big_tree" : "Water_big_tree", "title_mid");
    setCursor(CK_HIT);
}

// The order of tests matters, since the first match returns: living enemies come before buttons
// and level targets, and warriors, build buttons, the castle and decorations follow. A node that
// matches nothing is left without any effect.
bool GGamePlayScene::OnEventSceneNotifyHover(CEventNodeHoveredNotify* event)
{
    scene::CBaseNode* node = event ? event->newNode : nullptr;
    if (!node)
        return true;
    const core::NameId name = node->getName();
    logLine(core::stringc("hover set - ") + name.getText(), LOG_INFO);

    // A dying enemy is passed over and gets neither health bar nor attack cursor; its name goes on
    // to the later tests.
    if (GEnemyNode* enemy = findEnemy(m_enemyController, name); enemy && enemy->getState() != kEnemyDying)
    {
        showHealthBar(enemy, true);
        setCursor(CK_ATTACK);
        return true;
    }
    struct SSpellTip
    {
        const char* button;
        const char* key;
    };
    for (const SSpellTip& tip : {SSpellTip{"speedButton", "SpeedUpWorkers"}, SSpellTip{"growButton", "RestoreFields"},
                                 SSpellTip{"attackButton", "KillAllEnemies"}})
        if (name == core::NameId(tip.button))
        {
            openFocusBubble(node->getPosition() + core::vector3df(30, 5, 0), tip.key, "title_mid");
            return true;
        }
    if (name == core::NameId("add_warrior"))
    {
        showWarriorPriceTooltip(node);
        return true;
    }
    // The kind tells which pointer of the target to use, so each case touches just the one that
    // belongs to it.
    const SLevelTarget target = findLevelTarget(*this, name);
    switch (target.kind)
    {
    case SLevelTarget::LT_BUILDING:
        target.building->setFocused(true);
        playCue(SoundCueIds::Hit);
        return true;
    case SLevelTarget::LT_UPGRADE: target.building->showUpgradeBubble(true); return true;
    case SLevelTarget::LT_DELETE: target.building->showDeleteBubble(true); return true;
    case SLevelTarget::LT_OBJECT:
        target.object->setFocused(true);
        logLine("hit_sound1", LOG_INFO);
        playCue(SoundCueIds::Hit);
        logLine("hit_sound2", LOG_INFO);
        return true;
    case SLevelTarget::LT_CANCEL:
        openFocusBubble(node->getPosition() + core::vector3df(10, 5, 0), "FreeWorkers", "title_mid");
        return true;
    case SLevelTarget::LT_PICKUP:
        target.pickup->setFocused(true);
        playCue(SoundCueIds::Hit);
        return true;
    case SLevelTarget::LT_FIELD:
        target.field->setFocused(true);
        playCue(SoundCueIds::Hit);
        return true;
    case SLevelTarget::LT_CLOUD:
        target.cloud->setHighlighted(true);
        setCursor(CK_HIT);
        return true;
    case SLevelTarget::LT_NONE: break;
    }
    // A fighting warrior gets no heal cursor and no bar from the pointer.
    if (GWarriorNode* warrior = findWarrior(m_warriorController, name); warrior && warrior->getState() != WRS_FIGHTING)
    {
        showHealthBar(warrior, true);
        setCursor(CK_HEAL);
        return true;
    }
    // The menu is tested first, so a build button's name has no effect while the menu is closed.
    if (isBuildMenuOpen() && showBuildButtonBubble(node))
        return true;
    if (m_castle && m_castle->getName() == name)
    {
        m_castle->setFocused(true);
        return true;
    }
    if (name == core::NameId("cave23") || name == core::NameId("cave24"))
    {
        showChild(node, "hit", true);
        openFocusBubble(node->getPosition(), "Cave_ent", "title_mid");
        setCursor(CK_HIT);
        return true;
    }
    struct SPlaceTip
    {
        const char* node;
        const char* key;
        f32 dx;
    };
    // The number is a shift to the right: the ogre's bubble opens 100 beside its position, the
    // other two at the node itself.
    for (const SPlaceTip& tip : {SPlaceTip{"crot", "Save_crot", 0}, SPlaceTip{"rock", "Device", 0},
                                 SPlaceTip{"immune_ogre", "Immune_ogre", 100}})
        if (name == core::NameId(tip.node))
        {
            openFocusBubble(node->getPosition() + core::vector3df(tip.dx, 0, 0), tip.key, "title_mid");
            setCursor(CK_HIT);
            return true;
        }
    if (name == core::NameId("big_tree"))
        showBigTreeTooltip(node);
    return true;
}

// Finds the node again by name instead of remembering what was hovered, so a unit's present state
// decides, not its state on entry. The result is true for most matches, but false for decorations
// even though their hover is undone.
bool GGamePlayScene::OnEventSceneNotifyUnhover(CEventNodeUnhoveredNotify* event)
{
    scene::CBaseNode* node = event ? event->oldNode : nullptr;
    if (!node)
        return false;
    const core::NameId name = node->getName();

    // Does not ask whether the menu is open, so the info bubble is hidden even if the menu closed
    // while the pointer was on the button.
    if (findBuildButton(name))
    {
        showChild(hudChild("active_panel"), "bubble", false);
        return true;
    }
    // There is no return here: after the bubble is hidden, the name still goes through the tests
    // below.
    for (const char* button : {"add_warrior", "speedButton", "growButton", "attackButton", "free_workers"})
        if (name == core::NameId(button))
            hideFocusBubble();
    // The castle is tested before the level targets here, whereas the hover handler tests it after
    // them.
    if (m_castle && m_castle->getName() == name)
    {
        m_castle->setFocused(false);
        return true;
    }
    const SLevelTarget target = findLevelTarget(*this, name);
    switch (target.kind)
    {
    case SLevelTarget::LT_BUILDING: target.building->setFocused(false); return true;
    case SLevelTarget::LT_UPGRADE: target.building->showUpgradeBubble(false); return true;
    case SLevelTarget::LT_DELETE: target.building->showDeleteBubble(false); return true;
    case SLevelTarget::LT_OBJECT: target.object->setFocused(false); return true;
    // The pointer leaves a cancel button: its bubble goes, and the units
    // below may still answer the name.
    case SLevelTarget::LT_CANCEL: hideFocusBubble(); break;
    case SLevelTarget::LT_PICKUP: target.pickup->setFocused(false); return true;
    case SLevelTarget::LT_FIELD: target.field->setFocused(false); return true;
    // Takes back both effects of the hover, the highlight and the cursor.
    case SLevelTarget::LT_CLOUD:
        target.cloud->setHighlighted(false);
        setCursor(CK_NORMAL);
        return true;
    case SLevelTarget::LT_NONE: break;
    }
    // A warrior that has started fighting since the pointer arrived is passed over, so its bar is
    // not hidden here.
    if (GWarriorNode* warrior = findWarrior(m_warriorController, name); warrior && warrior->getState() != WRS_FIGHTING)
    {
        showHealthBar(warrior, false);
        setCursor(CK_NORMAL);
        return true;
    }
    // A fighting enemy keeps its health bar after the pointer leaves.
    if (GEnemyNode* enemy = findEnemy(m_enemyController, name); enemy && enemy->getState() != kEnemyFighting)
    {
        showHealthBar(enemy, false);
        return true;
    }
    // Restores the normal cursor, which the enemy branch above leaves as it is.
    if (name == core::NameId("enemyController"))
    {
        setCursor(CK_NORMAL);
        return true;
    }
    if (isSpecialNode(name))
    {
        // Has no effect on decorations without a "hit" child, so one branch serves the whole list.
        showChild(node, "hit", false);
        hideFocusBubble();
        setCursor(CK_NORMAL);
        return false;
    }
    return false;
}
} // namespace game
