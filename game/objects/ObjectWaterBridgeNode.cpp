/*
 * Raises a bridge when a rain cloud is dropped on it. applyWeather() takes the cloud and starts
 * sound and animation, while m_open and m_active keep their values. When the cloud's timer ends,
 * update() releases the cloud, stops both, flips m_open and derives m_active from it, so the way
 * opens only after the rise. The cloud and the text bubble are both placed by the "pos" part, or
 * by the node itself where that part is missing.
 */
#include "game/objects/ObjectWaterBridgeNode.h"

#include "engine/audio/SoundManager.h"
#include "engine/device/KetraDevice.h"
#include "game/level/LevelServices.h"
#include "game/level/NodeParts.h"
#include "game/level/SoundCues.h"
#include "game/objects/ObjectBubble.h"
#include "game/objects/WeatherTerrain.h"
#include "game/units/WeatherNode.h"

using namespace ketra;

namespace game
{
namespace
{
// The time the cloud works, and so the time the way stays blocked after the drop.
constexpr u32 kRiseMs = 8000;

// The "hit" of one of the two ends ("1" the closed way, "2" the open one).
void showEndHit(const scene::CControlNode* node, const char* end, bool visible)
{
    scene::CBaseNode* part = templatePart(node, end);
    if (scene::CBaseNode* hit = part ? part->findChild(core::NameId("hit"), 1) : nullptr)
        hit->setVisible(visible);
}
} // namespace

GObjectWaterBridgeNode::GObjectWaterBridgeNode(const content::SContentRef& ref, scene::CBaseNode* parent,
                                               scene::CSceneManager* sceneManager)
    : GObjectNode(ref, parent, sceneManager, mapObjectIdentity(MO_WATER_BRIDGE))
{
}

scene::CBaseNode* GObjectWaterBridgeNode::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

void GObjectWaterBridgeNode::init(GLevelServices* scene)
{
    bindObject(scene);
    m_open = false;
    m_active = true;
}

// Refusals come before any change, so a false result leaves the bridge untouched. An open bridge
// takes no more rain.
bool GObjectWaterBridgeNode::applyWeather(GWeatherNode* cloud, const core::vector3df& point)
{
    if (!cloud || m_weatherNode)
        return false;
    if (!spriteContains(templatePart(this, "img_bg"), point))
        return false;
    if (cloud->getWeatherKind() != WK_RAIN || m_open)
        return false;
    setWeatherNode(cloud);
    playCue(SoundCueIds::Bridge);
    playPart(this, "img_bg", "open");
    playPart(this, "img_hg", "work");
    showPart(this, "hit", false);
    cloud->applyCloud(kRiseMs);
    scene::CBaseNode* pos = templatePart(this, "pos");
    placeCloudNear(cloud, freshPosition(pos ? pos : this), 0, 0);
    return true;
}

bool GObjectWaterBridgeNode::update(u32 elapsedMs)
{
    if (m_weatherNode && m_weatherNode->updateEffectTimer(elapsedMs))
    {
        releaseCloud();
        playPart(this, "img_hg", "stop");
        // The rain was accepted only with m_open false, so the flip gives true. It must come
        // before the lines below, which read the new value.
        m_open = !m_open;
        // No handle to the cue is kept, so it is stopped by the same id it was started with.
        if (CKetraDevice* device = getDevice())
            if (audio::CSoundManager* sounds = device->getSoundManager())
                sounds->stopCue(SoundCueIds::Bridge);
        m_active = !m_open;
        // The two calls get opposite values, so just one end has its "hit" shown: after the rise
        // "1" is off and "2" is on.
        showEndHit(this, "1", !m_open);
        showEndHit(this, "2", m_open);
    }
    return true;
}

void GObjectWaterBridgeNode::previewWeather(GWeatherNode* cloud, const core::vector3df& point, bool dragging)
{
    // The highlight follows the rule of applyWeather(): only rain counts, and only while the
    // bridge is closed.
    previewHitPart(this, templatePart(this, "img_hg"), cloud, point, dragging,
                   cloud && cloud->getWeatherKind() == WK_RAIN && !m_open);
}

// Turns the place of the "pos" part into level coordinates and adds 25 to y, so (300, 200) gives
// (300, 225). The bubble and the hint arrow share this point.
core::vector2df GObjectWaterBridgeNode::bubblePoint()
{
    scene::CBaseNode* pos = templatePart(this, "pos");
    const core::vector2df point =
        levelPointOf(*this, freshPosition(pos ? pos : this));
    return core::vector2df(point.x, point.y + 25);
}

void GObjectWaterBridgeNode::setFocused(bool focused)
{
    // While a cloud works the pointer changes nothing, so the bubble can't ask for rain that is
    // already falling.
    if (!m_gameScene || m_weatherNode || !m_active)
        return;
    m_focusedFlag = focused;
    m_gameScene->setCursor(focused ? CK_HIT : CK_NORMAL);
    showPart(this, "hit", focused);
    if (focused)
        showAltarHint(m_gameScene, m_open ? WK_SUN : WK_RAIN);
    showTextBubble(m_gameScene, focused, bubblePoint(), m_open ? "Bridge_open" : "Bridge_close",
                   m_open ? "Bridge_sun" : "Bridge_rain");
}

void GObjectWaterBridgeNode::showHint()
{
    showHintArrowAt(bubblePoint());
}
} // namespace game
