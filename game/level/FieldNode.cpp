/*
 * Runs a pumpkin, tree or mine field through its harvests: stage 0 is full, and each harvest adds
 * one until stage 3, used up. Workers are promised through canTakeWorker() and
 * showWorkerMarkers(), placed by takeWorkPosition() and getWorkPlaceName(), and end in
 * finishHarvest() or leaveWorkPlace(). block() lays ice or roots over this, and a cloud accepted
 * by applyWeather() has its effect when update() sees its time run out. The stage and the marked
 * and placed counts have to move together, since markers and places are picked by adding a count
 * to the stage.
 */
#include "game/level/FieldNode.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/audio/SoundManager.h"
#include "engine/content/Dictionary.h"
#include "engine/core/Logger.h"
#include "engine/core/NumberText.h"
#include "engine/device/KetraDevice.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/TextNode.h"
#include "game/level/LevelServices.h"
#include "game/level/NodeParts.h"
#include "game/level/SoundCues.h"
#include "game/units/WeatherNode.h"
#include "game/units/WeatherTowerNode.h"

using namespace ketra;

namespace game
{
namespace
{
// A null node is skipped, so the result of part() can be passed straight in even when a template
// lacks that part.
void showIt(scene::CBaseNode* node, bool visible)
{
    if (node)
        node->setVisible(visible);
}

void play(scene::CBaseNode* node, const char* state)
{
    if (node)
        node->playState(core::NameId(state));
}

void hideChildren(scene::CBaseNode* node)
{
    if (node)
        for (u32 i = 0; i < node->getChildCount(); ++i)
            node->getChild(i)->setVisible(false);
}

scene::CTextNode* textOf(scene::CBaseNode* parent, const char* name)
{
    return parent ? scene::nodeCast<scene::CTextNode>(parent->findChild(core::NameId(name), 1)) : nullptr;
}

core::stringw translated(const char* key)
{
    if (IDictionary* dictionary = getEngineRegistry()->getDictionary())
        return dictionary->getText(core::stringc(key));
    return core::stringw();
}

struct SWorkPlace
{
    core::vector3df offset;
    const char* name;
};

// Where the workers of each kind stand, by the index of their harvest.
const SWorkPlace kPlaces[3][3] = {
    {{{0, 0, 0}, "top"}, {{21, 12, 0}, "left_top"}, {{-15, 12, 0}, "right_top"}},
    {{{0, 0, 0}, "right_top"}, {{40, -25, 0}, "left"}, {{-25, -20, 0}, "right_top"}},
    {{{18, 20, 0}, "left_bottom"}, {{10, 15, 0}, "left"}, {{-10, 30, 0}, "left_top"}},
};
} // namespace

scene::CBaseNode* GFieldNode::part(const char* name) const
{
    return templatePart(this, name);
}

scene::CBaseNode* GFieldNode::hitChild(const char* name) const
{
    scene::CBaseNode* hit = part("hit");
    return hit ? hit->findChild(core::NameId(name), 1) : nullptr;
}

scene::CBaseNode* GFieldNode::splitter(const char* name) const
{
    scene::CBaseNode* splitters = part("splitters");
    return splitters ? splitters->findChild(core::NameId(name), 1) : nullptr;
}

// Makes the field full and unclaimed, then derives its kind from the template name. The kind
// doubles as the row number of the look, place and name tables, whose rows run pumpkin, tree,
// mine, so a new kind needs a row in each.
void GFieldNode::init(GLevelServices* scene)
{
    m_gameScene = scene;
    m_kind = BK_FIELD;
    m_stage = 0;
    m_markedWorkers = 0;
    m_placedWorkers = 0;
    m_blocked = m_frozen = m_rooted = false;
    m_breakTimer = 0;
    m_weatherNode = nullptr;
    m_pointId = core::parseInt(getName().getText().c_str());
    const core::stringc& name = getTemplateName().getText();
    if (name == "tree_field" || name == "tree_field_snow")
        m_fieldKind = FK_TREE;
    else if (name == "mine_field")
        m_fieldKind = FK_MINE;
    else
    {
        if (name != "pumpkin_field")
            logLine(core::stringc("field of unknown template taken as a pumpkin field: ") + name, LOG_WARNING);
        m_fieldKind = FK_PUMPKIN;
    }
    const s32 level = scene ? scene->getLevelNumber() : 0;
    // The snow part appears on levels 31 to 40, and not on tree fields, which have a snow template
    // of their own.
    if (m_fieldKind != FK_TREE && level > 30 && level <= 40)
        showIt(part("snow"), true);
}

bool GFieldNode::hitTest(const core::vector2df& point)
{
    if (GBuildingNode::hitTest(point))
        return true;
    return isVisible() && canBeHit() && hitsTemplateArea(this, point);
}

s32 GFieldNode::getHarvestOrderKind() const
{
    return m_fieldKind == FK_TREE ? RK_WOOD : m_fieldKind == FK_MINE ? RK_GOLD : RK_FOOD;
}

bool GFieldNode::update(u32 elapsedMs)
{
    // A cloud acts at the end of its time, not when it lands: sun melts the ice and leaves the
    // stage as it was, other weather refills the field. The kind is read before dropCloud(), which
    // clears the pointer.
    if (m_weatherNode && m_weatherNode->updateEffectTimer(elapsedMs))
    {
        m_weatherNode->finishEffect();
        if (m_frozen && m_weatherNode->getWeatherKind() == WK_SUN)
        {
            m_frozen = false;
            dropCloud();
            return true;
        }
        dropCloud();
        // Rain has run its course: the field is full again.
        growBack();
    }
    // Zero means no break is pending. The timer may run past zero: 500 with ticks of 200 ms goes
    // 300, 100, -100 and fires on the third tick.
    if (m_breakTimer != 0)
    {
        m_breakTimer -= static_cast<s32>(elapsedMs);
        if (m_breakTimer <= 0)
        {
            m_breakTimer = 0;
            play(part("break"), "work");
            applyExhaustedLook();
        }
    }
    return true;
}

void GFieldNode::applyExhaustedLook()
{
    static const char* const kLooks[3][4] = {
        {"farm1", "farm2", "farm3", nullptr}, {"tree1", "tree2", "tree3", "tree0"}, {"mine1", "mine2", "mine3", "mine0"}};
    for (int i = 0; i < 3; ++i)
        showIt(part(kLooks[m_fieldKind][i]), false);
    if (kLooks[m_fieldKind][3])
        showIt(part(kLooks[m_fieldKind][3]), true);
    showIt(part("hit"), false);
    if (m_fieldKind == FK_TREE)
        for (const char* name : {"1", "2", "3"})
            showIt(splitter(name), false);
}

void GFieldNode::refuse()
{
    ++m_refusals;
    play(part("n1"), "open");
}

bool GFieldNode::canTakeWorker(s32 pendingOrders)
{
    if (m_carried)
    {
        refuse();
        return false;
    }
    // Promised workers and finished harvests together may not exceed three. At stage 1 two
    // harvests remain, so a field with one promised worker takes another, and a field with two
    // returns false without the "n1" sign that refuse() plays.
    const s32 promised = m_markedWorkers + pendingOrders;
    // Roots are cleared by a single worker, so this comes before the stage and ice checks that
    // could turn him away.
    if (m_rooted && promised == 0)
        return true;
    if (promised >= 3)
        return false;
    if (promised == 2 && m_stage > 0)
        return false;
    if (promised == 1 && m_stage > 1)
        return false;
    if (m_frozen)
        return false;
    if (m_stage >= 3)
    {
        // A used-up mine still accepts one worker, whose finishHarvest() refills it.
        if (m_fieldKind == FK_MINE && promised == 0)
            return true;
        refuse();
        return false;
    }
    return true;
}

void GFieldNode::showWorkerMarkers(bool on)
{
    if (!on)
    {
        showIt(part("g1"), false);
        playCue(SoundCueIds::DeleteTarget);
        refuse();
        return;
    }
    if (m_stage >= 3)
    {
        if (m_fieldKind != FK_MINE)
            return;
        showIt(part("g1"), true);
        play(part("g1"), "open");
        playCue(SoundCueIds::AddTarget);
        m_markedWorkers = 1;
        return;
    }
    if (m_stage == 0)
        showIt(part("n1"), false);
    static const char* const kMarkers[3] = {"g1", "g2", "g3"};
    // Finished harvests use up the low markers, so the next one is the stage plus the workers
    // already marked: at stage 1 with one marked it is index 2, "g3". The clamp keeps the table
    // index between 0 and 2.
    const s32 slot = m_markedWorkers + m_stage;
    scene::CBaseNode* marker = part(kMarkers[slot < 0 ? 0 : slot > 2 ? 2 : slot]);
    showIt(marker, true);
    play(marker, "open");
    playCue(SoundCueIds::AddTarget);
    ++m_markedWorkers;
}

void GFieldNode::releaseWorkerMarker()
{
    --m_markedWorkers;
    // Searched from the top because markers are filled upward, so the one lit last goes out first.
    for (const char* name : {"g3", "g2", "g1"})
        if (scene::CBaseNode* marker = part(name); marker && marker->isVisible())
        {
            marker->setVisible(false);
            playCue(SoundCueIds::DeleteTarget);
            return;
        }
}

core::vector3df GFieldNode::takeWorkPosition()
{
    if (m_stage == 3 && m_fieldKind == FK_MINE)
        return core::vector3df();
    // Reads the place without claiming it. The position has to be asked for before
    // getWorkPlaceName(), which raises the placed count; in the other order a worker would get the
    // offset of the next place.
    const s32 index = m_stage + m_placedWorkers;
    return index >= 0 && index < 3 ? kPlaces[m_fieldKind][index].offset : core::vector3df();
}

core::stringc GFieldNode::getWorkPlaceName()
{
    // Claims the place, which finishHarvest() or leaveWorkPlace() later gives back. The minus one
    // below undoes the increase and names the place whose offset takeWorkPosition() just gave: at
    // stage 0 with nobody placed, both use index 0.
    ++m_placedWorkers;
    if (m_stage == 3 && m_fieldKind == FK_MINE)
        return core::stringc("left_top");
    const s32 index = m_stage + m_placedWorkers - 1;
    return index >= 0 && index < 3 ? core::stringc(kPlaces[m_fieldKind][index].name) : core::stringc();
}

void GFieldNode::leaveWorkPlace()
{
    releaseWorkerMarker();
    --m_placedWorkers;
}

void GFieldNode::showChopEffect(const core::vector3df& position, bool on)
{
    if (m_fieldKind != FK_TREE)
        return;
    static const char* const kNames[3] = {"1", "2", "3"};
    for (int i = 0; i < 3; ++i)
    {
        // The slot is recognised by its coordinates, so position has to be an offset as
        // takeWorkPosition() returned it, not a point on the map. The offset (40, -25, 0) switches
        // splitter "2".
        const core::vector3df& at = kPlaces[FK_TREE][i].offset;
        if (std::fabs(at.x - position.x) <= 1e-6f && std::fabs(at.y - position.y) <= 1e-6f &&
            std::fabs(at.z - position.z) <= 1e-6f)
        {
            scene::CBaseNode* chips = splitter(kNames[i]);
            showIt(chips, on);
            play(chips, on ? "work" : "default");
            return;
        }
    }
}

void GFieldNode::showOnlyHitChild(const char* name)
{
    hideChildren(part("hit"));
    showIt(hitChild(name), true);
}

// Moves the look one harvest on. The stage is raised first, so the branches below test the stage
// just reached: picture 3 gives way to 2 at stage 1, and at stage 3 trees and mines get their 0
// picture while pumpkins get none.
void GFieldNode::stageStep()
{
    ++m_stage;
    if (m_fieldKind == FK_TREE)
        playCue(SoundCueIds::TreeFalling);
    const s32 stage = m_stage;
    auto swap = [this](const char* from, const char* to) {
        showIt(part(from), false);
        if (to)
            showIt(part(to), true);
    };
    auto swapHit = [this](const char* from, const char* to) {
        showIt(hitChild(from), false);
        showIt(hitChild(to), true);
    };
    auto chipsOff = [this](const char* name) {
        showIt(splitter(name), false);
        play(splitter(name), "default");
    };
    switch (m_fieldKind)
    {
    case FK_PUMPKIN:
        if (stage == 1)
            swap("farm3", "farm2");
        else if (stage == 2)
            swap("farm2", "farm1");
        else if (stage == 3)
        {
            swap("farm1", nullptr);
            showOnlyHitChild("0");
        }
        break;
    case FK_TREE:
        if (stage == 1)
        {
            swap("tree3", "tree2");
            swapHit("tree3", "tree2");
            chipsOff("1");
        }
        else if (stage == 2)
        {
            swap("tree2", "tree1");
            swapHit("tree2", "tree1");
            chipsOff("2");
        }
        else if (stage == 3)
        {
            swap("tree1", "tree0");
            chipsOff("3");
            showOnlyHitChild("tree0");
        }
        break;
    default:
        if (stage == 1)
        {
            swap("mine3", "mine2");
            swapHit("mine3", "mine2");
        }
        else if (stage == 2)
        {
            swap("mine2", "mine1");
            swapHit("mine2", "mine1");
        }
        else if (stage == 3)
        {
            swap("mine1", "mine0");
            swapHit("mine1", "mine0");
        }
        break;
    }
    // Focus is applied again so that an open tooltip shows the new remaining amount.
    if (m_focusedFlag)
        setFocused(true);
}

void GFieldNode::finishHarvest()
{
    // The marked count drops as the stage rises, so their sum, which picks the next marker, stays
    // the same: two marked at stage 0 become one at stage 1, and "g3" is next either way.
    --m_markedWorkers;
    --m_placedWorkers;
    if (m_stage >= 0 && m_stage < 3)
    {
        static const char* const kMarkers[3] = {"g1", "g2", "g3"};
        showIt(part(kMarkers[m_stage]), false);
        stageStep();
        return;
    }
    if (m_fieldKind == FK_MINE)
    {
        showIt(part("g1"), false);
        m_stage = 0;
        m_markedWorkers = 0;
        showIt(part("mine0"), false);
        showIt(part("mine3"), true);
        play(part("anim"), "work");
        playCue(SoundCueIds::AddGold);
        play(part("dust"), "default");
    }
}

// Ends the roots but leaves the field used up: a pumpkin or tree field then needs rain or
// restore() to grow again, and a mine needs its refilling worker.
void GFieldNode::clearRoots()
{
    showIt(part("roots"), false);
    m_rooted = false;
    m_stage = 3;
    m_placedWorkers = 0;
    m_markedWorkers = 0;
    for (const char* name : {"g1", "g2", "g3"})
        showIt(part(name), false);
    if (m_fieldKind == FK_TREE)
    {
        showIt(hitChild("tree1"), false);
        showIt(hitChild("tree0"), true);
    }
}

void GFieldNode::block(const core::stringc& blockerName, bool instant)
{
    m_stage = 3;
    for (const char* name : {"g1", "g2", "g3"})
        showIt(part(name), false);
    // A cloud at work here ends at once, without its effect.
    if (m_weatherNode)
    {
        m_weatherNode->finishEffect();
        dropCloud();
    }
    // One millisecond makes the break happen on the next tick that passes time; zero would mean
    // that none is pending.
    m_breakTimer = instant ? 1 : 500;
    showIt(part("hit"), false);
    hideChildren(part("hit"));
    if (m_fieldKind == FK_PUMPKIN)
        showIt(hitChild("0"), true);
    else if (m_fieldKind == FK_TREE)
    {
        showIt(hitChild("tree0"), true);
        for (const char* name : {"1", "2", "3"})
            showIt(splitter(name), false);
    }
    setHitAllowed(false);
    m_blocked = true;
    // The blocker's name decides what outlasts unblock(): ice stays until a sun cloud's time is
    // up, roots until clearRoots(). With another name the field is merely used up.
    if (blockerName == "yeti")
    {
        play(part("ice"), "work");
        m_frozen = true;
    }
    else if (blockerName == "ent")
    {
        play(part("roots"), "work");
        m_rooted = true;
    }
}

void GFieldNode::unblock()
{
    // Without this guard a call on a field that is not blocked would overwrite its stage and
    // forget its marked workers.
    if (!m_blocked)
        return;
    setHitAllowed(true);
    // Roots leave stage 2, so that the worker sent to clear them gets marker "g3" and the third
    // standing place; at stage 3 a pumpkin or tree field would have neither for him.
    m_stage = m_rooted ? 2 : 3;
    m_markedWorkers = 0;
    m_blocked = false;
}

void GFieldNode::startUsedUp()
{
    block(core::stringc(), true);
    // Cancelling the timer and applying the look directly skips the "break" animation that
    // update() would play.
    m_breakTimer = 0;
    applyExhaustedLook();
    unblock();
}

void GFieldNode::growBack()
{
    m_stage = 0;
    if (m_fieldKind == FK_PUMPKIN)
    {
        play(part("anim"), "work");
        showIt(part("farm0"), false);
        showIt(part("farm3"), true);
    }
    else if (m_fieldKind == FK_TREE)
    {
        showIt(part("tree0"), false);
        showIt(part("tree3"), true);
        showIt(part("hit"), false);
        play(part("anim"), "work");
    }
}

void GFieldNode::dropCloud()
{
    GWeatherNode* cloud = m_weatherNode;
    // The pointer is cleared before the level removes the cloud, so the field does not refer to it
    // during the removal.
    m_weatherNode = nullptr;
    if (cloud && m_gameScene)
        m_gameScene->removeWeatherNode(cloud);
}

bool GFieldNode::isInZone(const core::vector3df& point) const
{
    scene::CBaseNode* zone = part("zone");
    if (!zone)
        return false;
    // The zone is never drawn: its place is brought up to date here.
    zone->updateAbsoluteTransformation();
    return zone->isPointInside(core::vector2df(point.x, point.y));
}

void GFieldNode::takeCloud(GWeatherNode* cloud)
{
    m_weatherNode = cloud;
    cloud->applyCloud(5000.0f);
    if (scene::CBaseNode* pos = part("pos"))
    {
        pos->updateAbsoluteTransformation();
        const core::vector3df at = pos->getAbsolutePosition();
        cloud->placeAt(core::vector2di(static_cast<s32>(at.x), static_cast<s32>(at.y)));
    }
}

// Takes one cloud at a time: sun on a frozen field, rain on a used-up pumpkin or tree field.
// Neither the ice flag nor the stage changes here; that waits for update(), once the cloud's time
// has run out.
bool GFieldNode::applyWeather(GWeatherNode* cloud, const core::vector3df& point)
{
    if (!cloud || m_weatherNode || m_blocked || m_rooted)
        return false;
    if (!isInZone(point))
        return false;
    const s32 weather = cloud->getWeatherKind();
    if (m_frozen && weather == WK_SUN)
    {
        takeCloud(cloud);
        play(part("ice"), "back");
        return true;
    }
    if (m_stage != 3 || weather != WK_RAIN || m_fieldKind == FK_MINE)
        return false;
    takeCloud(cloud);
    if (m_fieldKind == FK_PUMPKIN)
    {
        play(part("farm3"), "work");
        showIt(part("farm3"), true);
    }
    return true;
}

void GFieldNode::previewWeather(GWeatherNode* cloud, const core::vector3df& point, bool dragging)
{
    scene::CBaseNode* hit = part("hit");
    if (!hit)
        return;
    if (!dragging || m_blocked || !cloud || !isInZone(point))
    {
        hit->setVisible(false);
        return;
    }
    const s32 weather = cloud->getWeatherKind();
    // Uses the same pairs of weather and field state as applyWeather(): sun for ice, rain for a
    // used-up pumpkin or tree field.
    if ((m_frozen && weather == WK_SUN) || (m_fieldKind != FK_MINE && m_stage == 3 && weather == WK_RAIN))
        hit->setVisible(true);
}

void GFieldNode::restore()
{
    // A field with roots is kept out by its stage, which is 2 after unblock() and not 3.
    if (m_blocked || m_frozen || m_fieldKind == FK_MINE || m_stage != 3)
        return;
    growBack();
}

void GFieldNode::setFocused(bool on)
{
    m_focusedFlag = on;
    scene::CBaseNode* bubble = m_gameScene ? m_gameScene->getFocusBubble() : nullptr;
    if (m_gameScene)
        m_gameScene->setCursor(on ? CK_TAKE : CK_NORMAL);
    showIt(bubble, on);
    showIt(part("hit"), on && !m_weatherNode);
    if (!on)
        return;
    if (m_weatherNode)
    {
        showIt(bubble, false);
        return;
    }
    if (!bubble)
        return;
    core::vector3df at = getPosition() + (m_fieldKind == FK_TREE ? core::vector3df(80, 100, 0) : core::vector3df(50, 20, 0));
    at.z = 5100;
    bubble->setPosition(at);
    // The bubble comes from the level and may still show another node's texts, so its children are
    // hidden before the needed ones are shown.
    hideChildren(bubble);
    static const char* const kHitNames[3][4] = {
        {"0", "1", "2", "3"}, {"tree0", "tree1", "tree2", "tree3"}, {"mine0", "mine1", "mine2", "mine3"}};
    // Harvests left, which is also the number in the hit child's name: stage 1 leaves 2, so a tree
    // field shows "tree2".
    const s32 remaining = m_stage >= 0 && m_stage <= 3 ? 3 - m_stage : 0;
    showOnlyHitChild(kHitNames[m_fieldKind][remaining]);
    static const char* const kTitles[3] = {"Pumpkin", "Tree", "Mine"};
    if (scene::CTextNode* title = textOf(bubble, "title"))
    {
        title->setText(translated(kTitles[m_fieldKind]));
        title->setVisible(true);
    }
    // Null lets the income be shown further down; otherwise the line names what the field needs
    // and the income is skipped.
    const char* line = nullptr;
    if (m_fieldKind == FK_PUMPKIN)
        line = m_frozen ? "Sun_field" : m_rooted ? "Root_field" : m_stage == 3 ? "Water_field" : nullptr;
    else if (m_fieldKind == FK_TREE)
        line = m_rooted ? "Root_field" : m_frozen ? "Sun_field" : m_stage == 3 ? "Water_tree" : nullptr;
    else
        line = m_rooted ? "Root_field" : m_frozen ? "Sun_field" : nullptr;
    if (line)
    {
        if (scene::CTextNode* text = textOf(bubble, "title_mid"))
        {
            text->setText(translated(line));
            text->setVisible(true);
        }
        // The altar whose cloud the field asks for points itself out.
        const bool wantsSun = std::strcmp(line, "Sun_field") == 0;
        const bool wantsRain = std::strcmp(line, "Water_field") == 0 || std::strcmp(line, "Water_tree") == 0;
        // m_gameScene needs no check, because the bubble found above could only come from it.
        if (GWeatherTowerNode* altar = wantsSun    ? m_gameScene->findSunAltar()
                                       : wantsRain ? m_gameScene->findRainAltar()
                                                   : nullptr)
            altar->showHint();
        return;
    }
    if (scene::CTextNode* income = textOf(bubble, "inc_text"))
    {
        income->setText(translated("Income"));
        income->setVisible(true);
    }
    if (scene::CTextNode* count = textOf(bubble, "inc_count_text"))
    {
        count->setTintColor(video::SColor(255, 0, 0, 0));
        // A used-up mine shows 1 and not 0, since it still accepts one worker.
        const s32 shown = m_fieldKind == FK_MINE && m_stage == 3 ? 1 : remaining;
        c8 digits[16];
        core::formatInt(shown, digits);
        count->setText(core::stringw(core::stringc(digits)));
        count->setVisible(true);
    }
    if (scene::CBaseNode* resources = bubble->findChild(core::NameId("res_img"), 1))
    {
        resources->setVisible(true);
        hideChildren(resources);
        static const char* const kResources[3] = {"food", "wood", "gold"};
        showIt(resources->findChild(core::NameId(kResources[m_fieldKind]), 1), true);
    }
}
} // namespace game
