/*
 * Grows a bridge out of a single rain cloud. applyWeather() takes the cloud and starts the growth,
 * and update() waits for the cloud's timer, then releases it and clears both m_ready and m_active.
 * Until that moment m_active stays set and the way stays blocked. The pointer methods show
 * highlight, hint and text without touching m_ready or m_active.
 */
#include "game/objects/ObjectTreeBridgeNode.h"

#include "game/level/LevelServices.h"
#include "game/level/MapObjectIdentities.h"
#include "game/level/NodeParts.h"
#include "game/objects/ObjectBubble.h"
#include "game/objects/WeatherTerrain.h"
#include "game/units/WeatherNode.h"

using namespace ketra;

namespace game
{
namespace
{
constexpr u32 kGrowMs = 10000;
// The kind of work a tree bridge stands for.
} // namespace

GObjectTreeBridgeNode::GObjectTreeBridgeNode(const content::SContentRef& ref, scene::CBaseNode* parent,
                                             scene::CSceneManager* sceneManager)
    : GObjectNode(ref, parent, sceneManager, mapObjectIdentity(MO_TREE_BRIDGE))
{
}

scene::CBaseNode* GObjectTreeBridgeNode::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

void GObjectTreeBridgeNode::init(GLevelServices* scene)
{
    bindObject(scene);
    m_ready = true;
    m_active = true;
}

// All checks come before the first change, so a refused cloud leaves the bridge as it was. The
// drop must hit the "finish" part, and a cloud already at work keeps a second one out.
bool GObjectTreeBridgeNode::applyWeather(GWeatherNode* cloud, const core::vector3df& point)
{
    if (!cloud || m_weatherNode)
        return false;
    if (!spriteContains(templatePart(this, "finish"), point))
        return false;
    if (cloud->getWeatherKind() != WK_RAIN || !m_ready)
        return false;
    setWeatherNode(cloud);
    m_active = true;
    playPart(this, "grow", "grow_up");
    cloud->applyCloud(kGrowMs);
    placeCloudNear(cloud, freshPosition(this), 65, 65);
    return true;
}

bool GObjectTreeBridgeNode::update(u32 elapsedMs)
{
    if (m_weatherNode && m_weatherNode->updateEffectTimer(elapsedMs))
    {
        releaseCloud();
        // Only a ready bridge takes a cloud, so this flip gives false and later rain is refused.
        m_ready = !m_ready;
        m_active = false;
    }
    return true;
}

void GObjectTreeBridgeNode::previewWeather(GWeatherNode* cloud, const core::vector3df& point, bool dragging)
{
    // The test for a null cloud has to stand first, as the kind is read in the same expression.
    previewHitPart(this, firstLookPart(this), cloud, point, dragging,
                   cloud && cloud->getWeatherKind() == WK_RAIN && m_active);
}

void GObjectTreeBridgeNode::setFocused(bool focused)
{
    // A growing or grown bridge ignores the pointer, which is why the text below can ask for rain
    // without looking at the state.
    if (!m_gameScene || m_weatherNode || !m_active)
        return;
    m_focusedFlag = focused;
    m_gameScene->setCursor(focused ? CK_HIT : CK_NORMAL);
    showPart(this, "hit", focused);
    if (focused)
        showAltarHint(m_gameScene, WK_RAIN);
    const core::vector3df at = getPosition();
    showTextBubble(m_gameScene, focused, core::vector2df(at.x + 15, at.y), "Tree_bridge", "Bridge_rain");
}

void GObjectTreeBridgeNode::showHint()
{
    const core::vector3df at = getPosition();
    showHintArrowAt(core::vector2df(at.x + 35, at.y + 40));
}
} // namespace game
