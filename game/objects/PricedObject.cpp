/*
 * Gives obstacles with a price their click, focus and finishing steps. Free functions compare the
 * price with the level's stock and drive the cursor and the shared bubble; GPricedObjectNode adds
 * the traits of its kind and the focus flag. A visible "g1" stands for an order under way and
 * m_active for an obstacle not yet opened, and both the click and the bubble depend on them. An
 * accepted click leaves the stock alone; finishWork() later swaps the picture and ends the input.
 */
#include "game/objects/PricedObject.h"

#include <cstring>

#include "engine/audio/SoundManager.h"
#include "engine/content/Dictionary.h"
#include "engine/device/KetraDevice.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/TextNode.h"
#include "game/level/LevelServices.h"
#include "game/level/NodeParts.h"
#include "game/level/SoundCues.h"
#include "game/objects/InfoBubble.h"
#include "game/objects/ObjectNode.h"

using namespace ketra;

namespace game
{
namespace
{
bool orderUnderWay(const GObjectNode& object)
{
    const scene::CBaseNode* marker = templatePart(&object, "g1");
    return marker && marker->isVisible();
}
} // namespace

const SPricedTraits kBoxTraits = {
    mapObjectIdentity(MO_BOX), {"food", 3}, "Box", core::vector2df(35, 20), core::vector2df(35, 40),
    SPricedTraits::AF_DROPPED,
};
const SPricedTraits kBridgeTraits = {
    mapObjectIdentity(MO_BRIDGE), {"wood", 5}, "Bridge", core::vector2df(0, 0), core::vector2df(35, 40),
    SPricedTraits::AF_DROPPED,
};
const SPricedTraits kDamTraits = {
    mapObjectIdentity(MO_DAM), {"food", 6}, "Dam", core::vector2df(35, 10), core::vector2df(35, 10),
    SPricedTraits::AF_FORGOTTEN,
};
const SPricedTraits kDamTreeTraits = {
    mapObjectIdentity(MO_DAM_TREE), {"gold", 3}, "Dam_tree", core::vector2df(35, 10), core::vector2df(35, 10),
    SPricedTraits::AF_KEPT,
};

// An unknown resource name also gives 0, so a price above zero in it cannot be met.
u32 stockFor(const GObjectNode& object, const SObjectPrice& price)
{
    const GLevelServices* level = object.getGameScene();
    if (!level || !price.resource)
        return 0;
    if (std::strcmp(price.resource, "food") == 0)
        return level->getFood();
    if (std::strcmp(price.resource, "wood") == 0)
        return level->getWood();
    if (std::strcmp(price.resource, "gold") == 0)
        return level->getGold();
    return 0;
}

bool acceptPricedClick(GObjectNode& object, const SObjectPrice& price)
{
    if (orderUnderWay(object))
        return false;
    // A stock equal to the price is enough: the box at 3 food passes with 3 and is refused with 2.
    if (stockFor(object, price) < price.amount)
    {
        if (CKetraDevice* device = getDevice())
            if (audio::CSoundManager* sounds = device->getSoundManager())
                sounds->play(SoundCueIds::NeedResource, false, 0);
        playPart(&object, "n1", "open");
        return false;
    }
    if (GLevelServices* level = object.getGameScene())
        level->setCursor(CK_NORMAL);
    return true;
}

void showPriceBubble(GObjectNode& object, bool focused, const core::vector2df& offset, const char* titleKey,
                     const SObjectPrice& price)
{
    GLevelServices* level = object.getGameScene();
    if (!level)
        return;
    scene::CBaseNode* bubble = level->getFocusBubble();
    // Tested before the focus is looked at, so the bubble is hidden here even when focused is
    // true.
    if (!object.isActive() || orderUnderWay(object))
    {
        level->setCursor(CK_NORMAL);
        if (bubble)
            bubble->setVisible(false);
        return;
    }
    level->setCursor(focused ? CK_BUILD : CK_NORMAL);
    showPart(&object, "hit", focused);
    if (!bubble)
        return;
    const core::vector3df at = object.getPosition();
    placeInfoBubble(bubble, core::vector2df(at.x + offset.x, at.y + offset.y), focused);
    fillNeedBubble(bubble, titleKey, core::stringw(price.amount), stockFor(object, price) < price.amount,
                   price.resource);
}

// m_traits is a reference, so the traits must outlive the node, as the constants above do.
GPricedObjectNode::GPricedObjectNode(const content::SContentRef& ref, scene::CBaseNode* parent,
                                     scene::CSceneManager* sceneManager, const SPricedTraits& traits)
    : GObjectNode(ref, parent, sceneManager, traits.identity), m_traits(traits)
{
}

void GPricedObjectNode::init(GLevelServices* scene)
{
    bindObject(scene);
}

void GPricedObjectNode::setFocused(bool focused)
{
    // The flag keeps its last value on an opened or ordered object, while showPriceBubble() still
    // runs to hide the bubble and reset the cursor.
    if (m_active && !orderUnderWay(*this))
        m_focusedFlag = focused;
    showPriceBubble(*this, focused, m_traits.bubbleOffset, titleKey(), m_traits.price);
}

void GPricedObjectNode::showHint()
{
    const core::vector3df at = getPosition();
    showHintArrowAt(core::vector2df(at.x + m_traits.hintOffset.x, at.y + m_traits.hintOffset.y));
}

bool GPricedObjectNode::onClick()
{
    // An opened obstacle is paid for no more, even when a script keeps it shown.
    if (!m_active)
        return false;
    if (!acceptPricedClick(*this, m_traits.price))
        return false;
    // "g1" was not visible when the click was judged, so setFocused(false) still takes its full
    // path here, clearing the flag and hiding "hit". AF_FORGOTTEN clears the flag alone.
    if (m_traits.acceptedFocus == SPricedTraits::AF_DROPPED)
        setFocused(false);
    else if (m_traits.acceptedFocus == SPricedTraits::AF_FORGOTTEN)
        m_focusedFlag = false;
    return true;
}

bool GPricedObjectNode::finishWork(const char* shown, const char* hidden)
{
    // A second call changes nothing, so a caller can use the result to act on the completion once.
    if (!m_active)
        return false;
    m_active = false;
    setCanBeHit(false);
    // The replacement picture is taken out of hit tests as well as the node itself, before it is
    // shown.
    if (scene::CBaseNode* done = templatePart(this, shown))
    {
        done->setCanBeHit(false);
        done->setVisible(true);
    }
    for (const char* name : {hidden, "hit", "g1"})
        showPart(this, name, false);
    if (scene::CBaseNode* dust = templatePart(this, "dust"))
        dust->stopStateAnimators(false);
    setHitAllowed(false);
    return true;
}
} // namespace game
