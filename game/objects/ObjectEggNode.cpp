/*
 * A nest in two stages whose state lies partly in its counters and partly in which of its parts
 * are visible: "full" marks the whole nest, and g1 to g3 mark the workers ordered to it. onClick
 * judges a press from that state, showWorkerMarkers puts up a marker, onWorkerArrived opens the
 * nest, and takeOneEgg counts one egg off and drops one marker. setFocused rebuilds the bubble and
 * the cursor from the same state, so both steps call it again while the nest is in focus. The
 * visible parts are therefore data and not just looks: hiding one elsewhere changes what a click
 * does.
 */
#include "game/objects/ObjectEggNode.h"

#include <cstring>

#include "engine/audio/SoundManager.h"
#include "engine/content/Dictionary.h"
#include "engine/core/Logger.h"
#include "engine/device/KetraDevice.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/TextNode.h"
#include "game/level/LevelServices.h"
#include "game/level/MapObjectIdentities.h"
#include "game/level/NodeParts.h"
#include "game/level/SoundCues.h"

using namespace ketra;

namespace game
{
namespace
{
// Food needed to open the whole nest. It is compared with the stock and shown in the bubble;
// nothing here takes it off the stock.
constexpr u32 kPrice = 3;

// Gives null when there is no bubble, no such child or a child that is not a text, so callers must
// check the result.
scene::CTextNode* eggBubbleText(scene::CBaseNode* bubble, const char* name)
{
    return bubble ? scene::nodeCast<scene::CTextNode>(bubble->findChild(core::NameId(name), 1)) : nullptr;
}
} // namespace

GObjectEggNode::GObjectEggNode(const content::SContentRef& ref, scene::CBaseNode* parent,
                               scene::CSceneManager* sceneManager)
    : GObjectNode(ref, parent, sceneManager, mapObjectIdentity(MO_EGG))
{
}

scene::CBaseNode* GObjectEggNode::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

void GObjectEggNode::init(GLevelServices* scene)
{
    bindObject(scene);
    m_active = true;
    m_eggsLeft = 3;
    m_allTaken = false;
    m_beingWorked = false;
    // A missing part is only logged, and the nest goes on without it.
    for (const char* part : {"full", "img3", "img2", "img1", "img0"})
        if (!templatePart(this, part))
            logLine(core::stringc("egg nest ") + getName().getText() + " has no part " + part, LOG_WARNING);
}

bool GObjectEggNode::shown(const char* part) const
{
    // A missing part counts as hidden, so a look without "full" is treated as an open nest.
    const scene::CBaseNode* node = templatePart(this, part);
    return node && node->isVisible();
}

void GObjectEggNode::showEggs(s32 count, bool visible)
{
    // Count 2 addresses "img2"; count 0 addresses "img0", the picture left when no eggs remain.
    showPart(this, (core::stringc("img") + core::stringc(count)).c_str(), visible);
}

bool GObjectEggNode::onClick()
{
    // Markers go up in the order g1, g2, g3, so the highest visible one tells how many eggs are
    // already spoken for. With two eggs left and g1 and g2 up, the g2 test below refuses a third
    // worker; with only g1 up the click passes.
    if (shown("g3") || m_eggsLeft <= 0)
        return false;
    if (shown("g1") && m_eggsLeft <= 1)
        return false;
    if (shown("g2") && m_eggsLeft <= 2)
        return false;
    if (m_beingWorked)
        return false;
    // m_active holds until the nest is opened, and that first stage takes a single worker.
    if (shown("g1") && m_active)
        return false;
    // Only the whole nest costs food. Without a scene the price counts as unpaid.
    if (shown("full") && (!m_gameScene || m_gameScene->getFood() < kPrice))
    {
        playCue(SoundCueIds::NeedResource);
        playPart(this, "n1", "open");
        return false;
    }
    if (m_gameScene)
        m_gameScene->setCursor(CK_NORMAL);
    return true;
}

void GObjectEggNode::showWorkerMarkers(bool show)
{
    // Taking the order back clears g1 alone; releaseWorkerMarker is the one that drops the highest
    // marker.
    if (!show)
    {
        showPart(this, "g1", false);
        playPart(this, "n1", "open");
        playCue(SoundCueIds::DeleteTarget);
        return;
    }
    showPart(this, "hit", false);
    const char* marker = nullptr;
    // The first free marker is used, but only if an egg is left for it: with g1 up and two eggs
    // left g2 is chosen, with one egg left none is.
    if (!shown("g1") && m_eggsLeft >= 1)
        marker = "g1";
    else if (!shown("g2") && m_eggsLeft >= 2)
        marker = "g2";
    else if (!shown("g3") && m_eggsLeft == 3)
        marker = "g3";
    if (!marker)
        return;
    showPart(this, marker, true);
    playPart(this, marker, "open");
    showPart(this, "n1", false);
    playCue(SoundCueIds::AddTarget);
}

void GObjectEggNode::releaseWorkerMarker()
{
    logLine("delete", LOG_INFO);
    // Searching from g3 down keeps the remaining markers unbroken from g1, which the tests in
    // onClick rely on.
    for (const char* marker : {"g3", "g2", "g1"})
        if (shown(marker))
        {
            showPart(this, marker, false);
            // marker + 1 skips the letter, so "g2" is logged as "---2".
            logLine(core::stringc("---") + (marker + 1), LOG_INFO);
            return;
        }
}

void GObjectEggNode::onWorkerArrived(GCastlePeopleNode*)
{
    // This flag must fall and "full" must be hidden before setFocused runs, or the bubble would
    // stay hidden or still name the food price.
    m_beingWorked = false;
    showPart(this, "g1", false);
    showPart(this, "full", false);
    showEggs(3, true);
    if (m_focusedFlag)
        setFocused(true);
    m_active = false;
}

void GObjectEggNode::takeOneEgg()
{
    if (m_eggsLeft <= 0)
        return;
    // The old picture is hidden before the count changes, since the count names the picture: from
    // 3, "img3" goes off and "img2" comes on.
    showEggs(m_eggsLeft, false);
    --m_eggsLeft;
    // Set before setFocused is called, so that taking the last egg closes the bubble instead of
    // offering 0 gold.
    if (m_eggsLeft == 0)
        m_allTaken = true;
    if (m_focusedFlag)
        setFocused(true);
    showEggs(m_eggsLeft, true);
    releaseWorkerMarker();
}

void GObjectEggNode::setFocused(bool focused)
{
    GLevelServices* level = m_gameScene;
    if (!level)
        return;
    scene::CBaseNode* bubble = level->getFocusBubble();
    // An emptied nest or one under work offers nothing, so the bubble is closed whatever the
    // argument says.
    if (m_allTaken || m_beingWorked)
    {
        if (bubble)
            bubble->setVisible(false);
        level->setCursor(CK_NORMAL);
        return;
    }
    m_focusedFlag = focused;
    const bool whole = shown("full");
    level->setCursor(!focused ? CK_NORMAL : whole ? CK_BUILD : CK_TAKE);
    if (!bubble)
        return;
    const core::vector3df at = getPosition();
    bubble->setPosition(core::vector3df(at.x + 35, at.y + 40, 5100));
    // g1 is the first marker up and the last one released, so it stands for an order already under
    // way.
    bubble->setVisible(focused && !shown("g1"));
    // All the bubble's children are hidden first, so only those switched on below can show.
    for (u32 i = 0; i < bubble->getChildCount(); ++i)
        bubble->getChild(i)->setVisible(false);
    IDictionary* dictionary = getEngineRegistry() ? getEngineRegistry()->getDictionary() : nullptr;
    // Without a dictionary the text keeps its old words but is still shown.
    auto say = [dictionary](scene::CTextNode* text, const char* key) {
        if (!text)
            return;
        if (dictionary)
            text->setText(dictionary->getText(core::stringc(key)));
        text->setVisible(true);
    };
    say(eggBubbleText(bubble, "title"), whole ? "Egg" : "Gold");
    say(eggBubbleText(bubble, "inc_text"), whole ? "Need" : "Income");
    if (scene::CTextNode* count = eggBubbleText(bubble, "inc_count_text"))
    {
        // The number is the price while the nest is whole, red when the stock is below it (2 food
        // against 3), and afterwards the eggs left, in black.
        const bool short_ = whole && level->getFood() < kPrice;
        count->setTintColor(short_ ? video::SColor(255, 255, 0, 0) : video::SColor(255, 0, 0, 0));
        count->setText(whole ? core::stringw(kPrice) : core::stringw(m_eggsLeft));
        count->setVisible(true);
    }
    if (scene::CBaseNode* pictures = bubble->findChild(core::NameId("res_img"), 1))
    {
        pictures->setVisible(true);
        for (const char* name : {"food", "wood", "gold", "ppl"})
            if (scene::CBaseNode* picture = pictures->findChild(core::NameId(name), 1))
                picture->setVisible(std::strcmp(name, whole ? "food" : "gold") == 0);
    }
}
} // namespace game
