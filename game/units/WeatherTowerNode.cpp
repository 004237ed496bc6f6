/*
 * Runs a weather altar as a small state machine driven by update. The setup in init picks the
 * weather, decides whether the altar is unlocked and keeps the full size of the timing bar; after
 * that update starts the first charge once the lock is off and feeds elapsed time to
 * updateCharging until the charge completes. The elapsed counter doubles as the state: 0 means
 * idle, anything else means a charge is running. The cloud is made at the start of a charge, grows
 * with it, and is handed over held and hittable at its end.
 */
#include "game/units/WeatherTowerNode.h"

#include <cmath>

#include "engine/audio/SoundManager.h"
#include "engine/core/Logger.h"
#include "engine/device/KetraDevice.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/SpriteNode.h"
#include "game/level/LevelServices.h"
#include "game/level/NodeParts.h"
#include "game/level/SoundCues.h"
#include "game/units/WeatherNode.h"

using namespace ketra;

namespace game
{
namespace
{
struct SAltarKind
{
    const char* nodeName;
    s32 weather;
    const char* unlockName;
};

// The row order matters: init reads the unlock name at index weather code minus 1, so the row of
// code 1 must come first and the codes must follow without gaps.
const SAltarKind kAltarKinds[] = {
    {"altar_rain", WK_RAIN, "rain"}, {"altar_lightning", WK_LIGHTNING, "lightning"},
    {"altar_sun", WK_SUN, "sun"},    {"altar_wind", WK_WIND, "wind"},
    {"altar_snow", WK_SNOW, "snow"},
};
} // namespace

GWeatherTowerNode::GWeatherTowerNode(const content::SContentRef& ref, scene::CBaseNode* parent,
                                     scene::CSceneManager* sceneManager)
    : GBuildingNode(ref, parent, sceneManager)
{
    logLine("weather tower node constructor", LOG_INFO);
    // This default is not in the altar table, so when the node name has no match either and no
    // other template was set, init settles on rain.
    setTemplateName(core::NameId("weathertower1"));
}

scene::CBaseNode* GWeatherTowerNode::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

s32 GWeatherTowerNode::weatherOfName(const core::stringc& name)
{
    for (const SAltarKind& kind : kAltarKinds)
        if (name == kind.nodeName)
            return kind.weather;
    return 0;
}

void GWeatherTowerNode::init(GLevelServices* scene)
{
    GBuildingNode::init(scene);
    showPart(this, "anim", false);

    m_weatherKind = weatherOfName(getName().getText());
    if (m_weatherKind == 0)
    {
        // Older level files name the weather by the altar's look.
        m_weatherKind = weatherOfName(getTemplateName().getText());
        if (m_weatherKind == 0)
        {
            logLine(core::stringc("Weather altar \"") + getName().getText() +
                        "\" names no weather; it makes rain clouds",
                    LOG_ERROR);
            m_weatherKind = WK_RAIN;
        }
    }

    scene::CBaseNode* artefact =
        scene && scene->getLevelRoot() ? scene->getLevelRoot()->findChild(core::NameId("artefact"), 1) : nullptr;
    if (!artefact)
        logLine("Level has no \"artefact\" group; the weather altars stay locked", LOG_ERROR);
    else
    {
        // The code is never 0 here, because the rain fallback above has run, so the index cannot
        // go below the table.
        const core::NameId unlock(kAltarKinds[m_weatherKind - 1].unlockName);
        for (u32 i = 0; i < artefact->getChildCount(); ++i)
            if (artefact->getChild(i)->getName() == unlock)
                m_locked = false;
    }

    m_chargeTime = m_weatherKind == WK_LIGHTNING ? 10000 : 5000;

    scene::CBaseNode* timing = templatePart(this, "timing");
    m_timingBar = timing ? scene::nodeCast<scene::CSpriteNode>(timing->findChild(core::NameId("full"), 1)) : nullptr;
    // Kept because updateCharging overwrites the bar's bounds at each step; scaling from the
    // current bounds would multiply the shares together.
    if (m_timingBar)
        m_barFullSize = m_timingBar->getBounds();
}

bool GWeatherTowerNode::update(u32 elapsedMs)
{
    if (m_startPending && !m_locked)
    {
        // Sets the elapsed time to 1, so the check below already counts this frame: a first frame
        // of 16 ms leaves it at 17.
        startCharging(m_chargeTime);
        m_startPending = false;
    }
    if (m_chargeElapsed != 0)
        updateCharging(elapsedMs);
    return true;
}

void GWeatherTowerNode::placeCloud(GWeatherNode* cloud) const
{
    if (!cloud)
        return;
    const core::vector3df offset = m_weatherKind == WK_SUN    ? core::vector3df(-5, 15, 0)
                                   : m_weatherKind == WK_WIND ? core::vector3df(-5, 13, 0)
                                                              : core::vector3df(-5, 7, 0);
    // The casts drop the fraction: a rain altar at (300.6, 200) puts its cloud at (295, 207).
    const core::vector3df at = getAbsolutePosition() + offset;
    cloud->placeAt(core::vector2di(static_cast<s32>(at.x), static_cast<s32>(at.y)));
}

void GWeatherTowerNode::startCharging(s32 ms)
{
    // Starts at 1, not 0, since 0 would read as idle and update would never advance the charge.
    m_chargeElapsed = 1;
    // At least 1, as updateCharging divides by it.
    m_chargeTotal = ms > 0 ? static_cast<u32>(ms) : 1;
    GWeatherNode* cloud = m_gameScene ? m_gameScene->createWeatherNode(m_weatherKind) : nullptr;
    m_weatherNode = cloud;
    if (cloud)
    {
        cloud->setFlying(false);
        cloud->setCanBeHit(false);
        placeCloud(cloud);
    }
    showPart(this, "timing", true);
    showPart(this, "anim", true);
}

// Call only while a charge runs: on an idle altar the addition would make the counter nonzero and
// so look like a charge. With a total of 5000, an elapsed time of 2500 gives a share of 0.5, so
// half the bar's width and a half-size cloud.
bool GWeatherTowerNode::updateCharging(u32 elapsedMs)
{
    m_chargeElapsed += elapsedMs;
    const f32 share = static_cast<f32>(m_chargeElapsed) / static_cast<f32>(m_chargeTotal);
    if (m_timingBar)
    {
        m_timingBar->setBounds(core::vector3df(m_barFullSize.x * share, m_barFullSize.y, m_barFullSize.z));
        m_timingBar->updateAbsoluteTransformation();
    }
    scene::CControlNode* sprite = m_weatherNode ? m_weatherNode->getSprite() : nullptr;
    if (sprite)
        sprite->setScale(core::vector3df(share, share, 1));
    if (m_chargeElapsed < m_chargeTotal)
        return true;

    if (CKetraDevice* device = getDevice())
        if (audio::CSoundManager* sounds = device->getSoundManager())
            sounds->play(SoundCueIds::WeatherReady, true, 0);
    m_chargeElapsed = 0;
    showPart(this, "timing", false);
    playPart(this, "dust", "work");
    showPart(this, "anim", false);
    // The last step can overshoot, for example 5010 of 5000 gives 1.002, so the scale is set to
    // exactly 1.
    if (sprite)
        sprite->setScale(core::vector3df(1, 1, 1));
    if (m_weatherNode)
    {
        m_weatherNode->setFlying(true);
        // Held as well as flying: flyStep returns false for a held cloud, which keeps it from
        // drifting off the altar.
        m_weatherNode->setHeld(true);
        m_weatherNode->setCanBeHit(true);
    }
    if (m_gameScene)
        m_gameScene->sendScriptEvent(SE_ALTAR_CHARGED);
    return false;
}

void GWeatherTowerNode::setWeatherNode(GWeatherNode* cloud)
{
    placeCloud(cloud);
    playPart(this, "dust", "work");
    // The cloud this altar charged waits on it; an altar that never charged
    // one (still locked) keeps the returning cloud waiting all the same.
    if (GWeatherNode* held = m_weatherNode ? m_weatherNode : cloud)
        held->setHeld(true);
}

void GWeatherTowerNode::showHint()
{
    if (m_locked || !m_gameScene)
        return;
    scene::CSceneNode* hud = m_gameScene->getInterfaceScene();
    scene::CBaseNode* arrow = hud ? hud->findChild(core::NameId("arrow_top"), 1) : nullptr;
    if (!arrow)
        return;
    // The arrow's picture ends 20 px above its point, and the stone's
    // picture hangs below and right of the altar's: the tip lands on the
    // middle of the stone's top.
    const core::vector3df size = getBounds();
    // For bounds of 80 by 160 the arrow goes 40 right and 20 + 20 = 40 down from the altar's
    // position.
    const core::vector3df at = getPosition() + core::vector3df(size.x / 2, 20 + size.y / 8, 0);
    arrow->setPosition(core::vector3df(at.x, at.y, 4000));
    arrow->playState(core::NameId("micro_work"));
}
} // namespace game
