/*
 * Moves a weather cloud about a rectangle and runs the countdown of its effect once it is used. A
 * launch method lays out the current segment and the end of the one after it, flyStep carries the
 * cloud along, and at each wall nextSegment moves on to the segment prepared before. applyCloud
 * starts the effect, updateEffectTimer counts it down, and when that returns true the caller has
 * to call finishEffect, which sets the cloud drifting again. The visible part is a separate sprite
 * node beside this one, and the methods that touch it test for it first.
 */
#include "game/units/WeatherNode.h"

#include <cmath>

#include "engine/audio/SoundCue.h"
#include "engine/audio/SoundManager.h"
#include "engine/core/Logger.h"
#include "engine/core/RandomGenerator.h"
#include "engine/device/KetraDevice.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TemplateCollectionNode.h"

using namespace ketra;

namespace game
{
namespace
{
// Counts every cloud made since the game started; never reset while the
// game runs.
u32 g_cloudNumber = 0;

// The template that gives a cloud its look, and the sound cue played when its effect starts.
struct SWeatherLook
{
    const char* templateName;
    const char* effectCue;
};

// By weather code 0-7.
const SWeatherLook kLooks[8] = {
    {"emptyCloud", "Use_Sun"}, {"rain", "Use_Rain"}, {"lightning", "Use_Rain"}, {"sun", "Use_Sun"},
    {"wind", "Use_Wind"},      {"snow", "Use_Wind"}, {"peremsun", "Use_Sun"},   {"slepRain", "Use_Sun"},
};

// A code outside 0-7 falls back to entry 0, so the table is never read past its ends.
const SWeatherLook& lookOf(s32 weatherKind)
{
    return weatherKind >= 0 && weatherKind < 8 ? kLooks[weatherKind] : kLooks[0];
}

f32 lengthOf(f32 dx, f32 dy)
{
    return std::sqrt(dx * dx + dy * dy);
}
} // namespace

GWeatherNode::GWeatherNode(const content::SContentRef& ref, scene::CBaseNode* parent,
                           scene::CSceneManager* sceneManager, s32 weatherKind, bool)
    : CControlNode(ref, parent, sceneManager), m_weatherState(weatherKind), m_cloudSceneManager(sceneManager)
{
    m_flying = true;

    // The sprite is attached to the same parent as the cloud, not to the cloud itself, which is
    // why the destructor has to remove it.
    m_sprite = core::adopt(new scene::CControlNode(content::SContentRef(), parent, sceneManager));
    // The running number keeps sprite names apart: the first cloud's sprite is "weather0", the
    // next "weather1".
    m_sprite->setName(core::NameId((core::stringc("weather") + core::stringc(g_cloudNumber)).c_str()));
    ++g_cloudNumber;

    const char* templateName = lookOf(weatherKind).templateName;
    scene::CTemplateCollectionNode* templates = sceneManager ? sceneManager->getTemplateCollection() : nullptr;
    if (!templates)
        logLine("Cloud made without a template collection; it has no look", LOG_WARNING);
    else if (!templates->instantiate(core::NameId(templateName), m_sprite.get()) &&
             !templates->instantiate(core::NameId("emptyCloud"), m_sprite.get()))
        logLine(core::stringc("Cloud templates \"") + templateName + "\" and \"emptyCloud\" are missing", LOG_WARNING);

    // Only the direction of the first throw comes from this point.
    core::CRandomGenerator* random = getEngineRegistry() ? getEngineRegistry()->getRandomGenerator() : nullptr;
    const f32 x = random ? random->randomRange(m_flightXMin, m_flightXMax - 50) : m_flightXMin;
    const f32 y = random ? random->randomRange(m_flightYMin + 50, m_flightYMax - 50) : m_flightYMin + 50;
    // Cut to whole units; without a generator the point is the left edge, 50 below the upper
    // limit.
    m_segmentStart = core::vector3df(std::trunc(x), std::trunc(y), 10);
    m_position = m_segmentStart;

    m_sprite->setFocused(false);
}

// Used by clone: makes no sprite and uses up no cloud number, leaving the contents to copyFrom.
GWeatherNode::GWeatherNode(SEmpty, const content::SContentRef& ref, scene::CBaseNode* parent,
                           scene::CSceneManager* sceneManager)
    : CControlNode(ref, parent, sceneManager), m_cloudSceneManager(sceneManager)
{
}

GWeatherNode::~GWeatherNode()
{
    if (m_sprite)
        m_sprite->removeFromParent();
}

scene::CBaseNode* GWeatherNode::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    // Without a given scene manager the copy stays in the one this cloud belongs to.
    if (!sceneManager)
        sceneManager = getSceneManager();
    auto copy = core::adopt(new GWeatherNode(SEmpty{}, getContentRef(), parent, sceneManager));
    copy->copyFrom(this, sceneManager);
    copy->onLoaded();
    // A parent holds the copy; without one the caller takes the creation reference.
    return parent ? copy.get() : copy.release();
}

void GWeatherNode::onLoaded()
{
    logLine("---------------update in CloudNode------------------", LOG_INFO);
}

bool GWeatherNode::update(u32)
{
    // The drift is not advanced here; it moves only through flyStep.
    logLine("update in CloudNode", LOG_INFO);
    return true;
}

u32 GWeatherNode::getNextCloudNumber()
{
    // The constructor raises the number after naming its sprite, so this is the number the next
    // cloud will get.
    return g_cloudNumber;
}

void GWeatherNode::restartCloudNumbers()
{
    g_cloudNumber = 0;
}

const char* GWeatherNode::templateNameOf(s32 weatherKind)
{
    return lookOf(weatherKind).templateName;
}

core::NameId GWeatherNode::getSpriteName() const
{
    return m_sprite ? m_sprite->getName() : core::NameId();
}

scene::CBaseNode* GWeatherNode::part(const char* name) const
{
    return m_sprite ? m_sprite->findChild(core::NameId(name), 1) : nullptr;
}

void GWeatherNode::setFlying(bool flying)
{
    m_flying = flying;
    // A cloud can be hit just while it is flying, so the two are changed together.
    if (m_sprite)
        m_sprite->setCanBeHit(flying);
}

void GWeatherNode::setHighlighted(bool on)
{
    if (scene::CBaseNode* hit = part("hit"))
    {
        hit->setVisible(on);
        hit->playState(core::NameId(on ? "work" : "default"));
    }
}

// Turns a window point into the scene's own coordinates, stores it in m_placedPoint and moves the
// sprite there, keeping its depth. The four directional launches start from the stored point, so
// it must be set before them.
void GWeatherNode::placeAt(const core::vector2di& windowPoint)
{
    core::vector3df origin, scale(1, 1, 1);
    if (m_cloudSceneManager)
    {
        origin = m_cloudSceneManager->getPosition();
        scale = m_cloudSceneManager->getScale();
    }
    // A scale of 0 is taken as 1 to keep it out of the division. With a window x of 500, an origin
    // of 100 and a scale of 2, the result is (500 - 100) / 2 = 200.
    const f32 sx = scale.x != 0 ? scale.x : 1.0f;
    const f32 sy = scale.y != 0 ? scale.y : 1.0f;
    m_placedPoint = core::vector2di(static_cast<s32>((static_cast<f32>(windowPoint.x) - origin.x) / sx),
                                    static_cast<s32>(static_cast<f32>(windowPoint.y) / sy));
    if (m_sprite)
    {
        const f32 z = m_sprite->getPosition().z;
        m_sprite->setPosition(
            core::vector3df(static_cast<f32>(m_placedPoint.x), static_cast<f32>(m_placedPoint.y), z));
    }
}

// ---- drift ------------------------------------------------------------------------

bool GWeatherNode::flyStep(u32 elapsedMs)
{
    // A held cloud neither moves nor ages: its fly timer stands still too.
    if (m_held)
        return false;
    m_flyTimer += elapsedMs;
    // Every 2000 ms of flight the call returns true to tell the caller so, and makes no move that
    // time.
    if (m_flyTimer >= 2000)
    {
        m_flyTimer = 0;
        logLine("fly timer", LOG_INFO);
        return true;
    }
    // The cloud advances by m_step on each call, whatever the elapsed time; elapsedMs feeds only
    // the timer above.
    m_progress += m_step;
    // A step never carries the cloud past the end of its segment (the
    // flight rectangle's wall).
    if (m_segmentLength > 0)
    {
        // The share of the segment covered so far: 75 of 300 gives 0.25, and the limit holds it at
        // 1.
        const f32 along = std::fmin(m_progress, m_segmentLength) / m_segmentLength;
        m_position = core::vector3df(m_segmentStart.x + m_segmentDx * along, m_segmentStart.y + m_segmentDy * along,
                                     m_depth);
    }
    // Fractions are ignored, so a segment of 300.7 ends at a progress of 300. Nothing adds up from
    // this, because the next segment starts from the exact end point.
    if (std::trunc(m_progress) >= std::trunc(m_segmentLength))
        nextSegment();
    if (m_sprite)
        m_sprite->setPosition(m_position);
    return false;
}

core::vector3df GWeatherNode::clampToFlight(const core::vector3df& point) const
{
    return core::vector3df(std::fmin(std::fmax(point.x, m_flightXMin), m_flightXMax),
                           std::fmin(std::fmax(point.y, m_flightYMin), m_flightYMax), point.z);
}

// Follows the line from start through aim to the first wall of the flight rectangle. aim gives
// just the direction; its distance does not matter.
core::vector3df GWeatherNode::extendToBorder(const core::vector3df& start, const core::vector3df& aim) const
{
    const f32 dx = aim.x - start.x;
    const f32 dy = aim.y - start.y;
    const bool rightward = dx > 0;
    const f32 wallX = rightward ? m_flightXMax : m_flightXMin;
    const f32 wallY = dy < 0 ? m_flightYMin : m_flightYMax;
    // A level ray meets a side wall, a plumb one the top or the bottom.
    if (dy == 0)
        return core::vector3df(dx == 0 ? start.x : wallX, start.y, 10);
    if (dx == 0)
        return core::vector3df(start.x, wallY, 10);
    // Where the line crosses the top or bottom level. In a rectangle of 0-800 by 0-600, from (100,
    // 100) through (200, 200) it gives x = 600, inside, so the end is (600, 600). Through (300,
    // 200) it gives 1100, beyond the side wall, so the end becomes (800, 450).
    const f32 xOnWall = start.x + (wallY - start.y) * dx / dy;
    if (rightward ? xOnWall < m_flightXMax : xOnWall > m_flightXMin)
        return core::vector3df(xOnWall, wallY, 10);
    return core::vector3df(wallX, start.y + (wallX - start.x) * dy / dx, 10);
}

// Gives the end of the segment that follows a bounce at end. The start is mirrored across the
// bounce point along the wall, and the line to that mirror image is extended to the next wall.
core::vector3df GWeatherNode::reflectAtBorder(const core::vector3df& start, const core::vector3df& end) const
{
    const f32 dx = end.x - start.x;
    const f32 dy = end.y - start.y;
    core::vector3df aim;
    if (dx == 0 || dy == 0)
        // A level or plumb flight comes straight back.
        aim = start;
    else
    {
        const f32 wallY = dy < 0 ? m_flightYMin : m_flightYMax;
        const f32 xOnWall = start.x + (wallY - start.y) * dx / dy;
        const bool onTopOrBottom = dx > 0 ? xOnWall < m_flightXMax : xOnWall > m_flightXMin;
        // In a rectangle of 0-800 by 0-600, a flight from (100, 100) to (600, 600) hits the
        // bottom, so the aim is (1100, 100) and the next end is (800, 400).
        aim = onTopOrBottom ? core::vector3df(2 * end.x - start.x, start.y, 10)
                            : core::vector3df(start.x, 2 * end.y - start.y, 10);
    }
    core::vector3df next = extendToBorder(end, aim);
    // In a corner the bounce can end where it starts: fly back instead.
    if (lengthOf(next.x - end.x, next.y - end.y) < 1.0f)
    {
        // The way back needs a start at least one unit away; otherwise the cloud heads for the
        // middle of the rectangle.
        const core::vector3df back = lengthOf(start.x - end.x, start.y - end.y) >= 1.0f
                                         ? start
                                         : core::vector3df((m_flightXMin + m_flightXMax) / 2,
                                                           (m_flightYMin + m_flightYMax) / 2, 10);
        next = extendToBorder(end, back);
    }
    return next;
}

// Works out the lengths flyStep needs. m_segmentStart, m_segmentEnd and m_nextEnd must already be
// set, since a segment shorter than one unit is replaced by the next.
void GWeatherNode::beginSegment(f32 step)
{
    m_segmentDx = m_segmentEnd.x - m_segmentStart.x;
    m_segmentDy = m_segmentEnd.y - m_segmentStart.y;
    m_segmentLength = lengthOf(m_segmentDx, m_segmentDy);
    m_step = step;
    // Progress begins one step in, so the first flyStep already shows movement.
    m_progress = step;
    // A segment of no length (a start on the wall it aims at) is skipped.
    for (int i = 0; i < 4 && m_segmentLength < 1.0f; ++i)
    {
        // At most four tries are made, so a rectangle with no room to fly can't keep the loop
        // going.
        m_segmentEnd = m_nextEnd;
        m_nextEnd = reflectAtBorder(m_segmentStart, m_segmentEnd);
        m_segmentDx = m_segmentEnd.x - m_segmentStart.x;
        m_segmentDy = m_segmentEnd.y - m_segmentStart.y;
        m_segmentLength = lengthOf(m_segmentDx, m_segmentDy);
    }
}

void GWeatherNode::nextSegment()
{
    m_segmentStart = m_segmentEnd;
    m_segmentEnd = m_nextEnd;
    m_nextEnd = reflectAtBorder(m_segmentStart, m_segmentEnd);
    // A launch speed of 2 lasts for the first segment; after a bounce the cloud goes on at 1.
    beginSegment(1);
}

void GWeatherNode::launchThrough(s32 x, s32 y)
{
    // The throw continues the line from where the last segment started
    // through the release point, and is never plumb.
    core::vector3df aim(static_cast<f32>(x - 40), static_cast<f32>(y - 40), 10);
    // Shifting the aim by 10 gives a plumb throw a slant, so the cloud does not bounce up and down
    // on one line.
    if (aim.x == m_segmentStart.x)
        aim.x -= 10;
    // Has to be worked out before m_segmentStart is overwritten with the release point, as the old
    // start gives the throw its direction.
    core::vector3df end = extendToBorder(m_segmentStart, aim);
    if (end.x == m_segmentStart.x)
        end.x -= 10;
    m_segmentEnd = clampToFlight(end);
    // A release outside the flight rectangle starts on its edge.
    m_segmentStart = clampToFlight(core::vector3df(static_cast<f32>(x - 40), static_cast<f32>(y - 40), 10));
    m_position = m_segmentStart;
    m_nextEnd = reflectAtBorder(m_segmentStart, m_segmentEnd);
    beginSegment(1);
}

void GWeatherNode::launchUpLeft()
{
    const core::vector3df from(static_cast<f32>(m_placedPoint.x), static_cast<f32>(m_placedPoint.y), 10);
    m_segmentStart = clampToFlight(from);
    // The offset (-5, -5) sets a diagonal direction; the speed comes from the step given to
    // beginSegment.
    m_segmentEnd = extendToBorder(m_segmentStart, m_segmentStart + core::vector3df(-5, -5, 0));
    // Keeps the placed point even when it lies outside the rectangle; the next move puts the cloud
    // on the segment.
    m_position = from;
    m_nextEnd = reflectAtBorder(m_segmentStart, m_segmentEnd);
    beginSegment(2);
}

void GWeatherNode::launchDownRight()
{
    const core::vector3df from(static_cast<f32>(m_placedPoint.x), static_cast<f32>(m_placedPoint.y), 10);
    m_segmentStart = clampToFlight(from);
    m_segmentEnd = extendToBorder(m_segmentStart, m_segmentStart + core::vector3df(5, 5, 0));
    m_position = from;
    m_nextEnd = reflectAtBorder(m_segmentStart, m_segmentEnd);
    beginSegment(1);
}

void GWeatherNode::launchRightLine()
{
    logLine("right line", LOG_INFO);
    const core::vector3df from(static_cast<f32>(m_placedPoint.x), static_cast<f32>(m_placedPoint.y), 10);
    // The line begins at the left edge at the cloud's height, not at the cloud, so it crosses the
    // full width. launchLeftLine starts from the cloud's own place instead.
    m_segmentStart = clampToFlight(core::vector3df(m_flightXMin, from.y, 10));
    m_segmentEnd = extendToBorder(m_segmentStart, m_segmentStart + core::vector3df(5, 0, 0));
    m_position = from;
    m_nextEnd = reflectAtBorder(m_segmentStart, m_segmentEnd);
    beginSegment(2);
}

void GWeatherNode::launchLeftLine()
{
    const core::vector3df from(static_cast<f32>(m_placedPoint.x), static_cast<f32>(m_placedPoint.y), 10);
    m_segmentStart = clampToFlight(from);
    m_segmentEnd = extendToBorder(m_segmentStart, m_segmentStart + core::vector3df(-5, 0, 0));
    m_position = from;
    m_nextEnd = reflectAtBorder(m_segmentStart, m_segmentEnd);
    beginSegment(2);
}

// ---- effect ---------------------------------------------------------------------

void GWeatherNode::applyCloud(f32 durationMs)
{
    // Lets go of the sound of an earlier effect before asking for a new one.
    m_effectSound = nullptr;
    if (CKetraDevice* device = getDevice())
        if (audio::CSoundManager* sounds = device->getSoundManager())
            m_effectSound = core::share(sounds->play(core::NameId(lookOf(m_weatherState).effectCue), false, 0));
    // The total is kept beside the remainder because the bar shows the share between them.
    m_effectTotal = m_effectRemaining = durationMs;
    for (const char* name : {"timing_empty", "timing_full"})
        if (scene::CBaseNode* bar = part(name))
            bar->setVisible(true);
    if (scene::CBaseNode* effect = part("effect"))
        effect->playState(core::NameId("work"));
}

bool GWeatherNode::updateEffectTimer(u32 elapsedMs)
{
    m_effectRemaining -= static_cast<f32>(elapsedMs);
    if (scene::CBaseNode* full = part("timing_full"))
    {
        // The share is 0 for an effect without length or one that has run out, so the bar never
        // gets a negative width. With 2500 of 10000 ms left it is 0.25, and the bar is 18 wide.
        const f32 share = m_effectTotal > 0 && m_effectRemaining > 0 ? m_effectRemaining / m_effectTotal : 0.0f;
        full->setBounds(core::vector3df(72.0f * share, 14, 0));
        full->updateAbsoluteTransformation();
    }
    return m_effectRemaining <= 0;
}

void GWeatherNode::finishEffect()
{
    if (m_effectSound)
    {
        m_effectSound->stop(0);
        m_effectSound = nullptr;
    }
    m_effectRemaining = m_effectTotal = 0;
    setFlying(true);
    // flyStep does nothing while this is set, so it must be cleared for the cloud to move again.
    m_held = false;
    if (m_sprite)
    {
        m_sprite->setCanBeHit(true);
        m_sprite->setFocused(false);
    }
    for (const char* name : {"timing_empty", "timing_full"})
        if (scene::CBaseNode* bar = part(name))
            bar->setVisible(false);
    if (scene::CBaseNode* effect = part("effect"))
        effect->playState(core::NameId("default"));
    // The drift resumes from the point last stored by placeAt.
    launchDownRight();
    if (scene::CBaseNode* full = part("timing_full"))
    {
        core::vector3df bounds = full->getBounds();
        bounds.x = 10;
        full->setBounds(bounds);
    }
}
} // namespace game
