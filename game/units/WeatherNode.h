#pragma once

#include "engine/core/RefPtr.h"
#include "engine/core/Reflection.h"
#include "engine/core/Task.h"
#include "engine/core/Vector2d.h"
#include "engine/core/Vector3d.h"
#include "engine/scene/ControlNode.h"
#include "game/shell/GameNodeClasses.h"

namespace ketra::audio
{
class CSoundCue;
}

namespace game
{
// A cloud carrying one weather spell.  The play scene makes it under the
// level root; its visual node "weather<N>" (what the player hovers and
// drags) is a child of the level root as well, built from the cloud
// template of its weather.  An altar charges it, the player drops it on a
// target that takes it for a timed effect, or it drifts along straight
// lines that bounce inside the flight rectangle until the play scene hands
// it back to its altar.
class GWeatherNode : public ketra::core::ITask, public ketra::scene::CControlNode
{
    KETRA_TYPE_IDENTITY(TypeIds::WeatherNode, CControlNode, "GWeatherNode", "GWeatherNode")
public:
    GWeatherNode(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                 ketra::scene::CSceneManager* sceneManager, ketra::s32 weatherKind, bool mostDerived = true);
    ~GWeatherNode() override;

    // An empty cloud (no visual node, no sound) holding the source's copy.
    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;
    void onLoaded() override;
    // The drift runs in flyStep, not here.
    bool update(ketra::u32 elapsedMs) override;

    ketra::s32 getWeatherKind() const { return m_weatherState; }
    ketra::scene::CControlNode* getSprite() const { return m_sprite.get(); }
    ketra::core::NameId getSpriteName() const;
    bool isFlying() const { return m_flying; }
    // Also lets the mouse hit the visual node, or not.
    void setFlying(bool flying);
    bool isHeld() const { return m_held; }
    void setHeld(bool held) { m_held = held; }
    // Shows "hit" (state "work") or hides it (state "default").
    void setHighlighted(bool on);
    // Moves the visual node to a window point, in level coordinates.
    void placeAt(const ketra::core::vector2di& windowPoint);
    ketra::core::vector2di getPlacedPoint() const { return m_placedPoint; }

    // One drift step: false while held; true (the cloud not moving in that
    // step) once per 2000 ms of drifting.
    bool flyStep(ketra::u32 elapsedMs);
    // New flights: thrown through a release point, or from the last placed
    // point up-left, down-right, along a line to the right from the left
    // border, or to the left.
    void launchThrough(ketra::s32 x, ketra::s32 y);
    void launchUpLeft();
    void launchDownRight();
    void launchRightLine();
    void launchLeftLine();

    // Starts the weather effect on the target that took the cloud: its
    // cue, the effect bar, the "effect" look.
    void applyCloud(ketra::f32 durationMs);
    // Runs the effect down; true once its time is over.
    bool updateEffectTimer(ketra::u32 elapsedMs);
    // Ends the effect: the cue stops, the cloud drifts again.
    void finishEffect();
    // A target holds the cloud and its effect runs.
    bool isWorking() const { return m_effectTotal > 0; }
    ketra::f32 getEffectRemaining() const { return m_effectRemaining; }

    // Where the drift has brought the cloud, and the flight rectangle.
    const ketra::core::vector3df& getFlightPosition() const { return m_position; }
    const ketra::core::vector3df& getSegmentStart() const { return m_segmentStart; }
    const ketra::core::vector3df& getSegmentEnd() const { return m_segmentEnd; }
    ketra::f32 getFlightXMin() const { return m_flightXMin; }
    ketra::f32 getFlightXMax() const { return m_flightXMax; }
    ketra::f32 getFlightYMin() const { return m_flightYMin; }
    ketra::f32 getFlightYMax() const { return m_flightYMax; }

    // The number the next cloud's visual node is named by; it counts every
    // cloud made since the game started.
    static ketra::u32 getNextCloudNumber();
    // Counts the clouds from 0 again, as a game started afresh does.
    static void restartCloudNumbers();
    // The template of a weather code ("emptyCloud" outside 0-7).
    static const char* templateNameOf(ketra::s32 weatherKind);

private:
    struct SEmpty
    {
    };
    GWeatherNode(SEmpty, const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                 ketra::scene::CSceneManager* sceneManager);

    ketra::core::vector3df extendToBorder(const ketra::core::vector3df& start,
                                          const ketra::core::vector3df& aim) const;
    ketra::core::vector3df reflectAtBorder(const ketra::core::vector3df& start,
                                           const ketra::core::vector3df& end) const;
    ketra::core::vector3df clampToFlight(const ketra::core::vector3df& point) const;
    // Starts a flight along segmentStart -> segmentEnd.
    void beginSegment(ketra::f32 step);
    void nextSegment();
    ketra::scene::CBaseNode* part(const char* name) const;

    ketra::u32 m_flyTimer = 0;
    ketra::f32 m_depth = 1000.0f;
    ketra::core::ref_ptr<ketra::scene::CControlNode> m_sprite;
    ketra::s32 m_weatherState = 0;
    ketra::core::vector2di m_placedPoint;
    ketra::scene::CSceneManager* m_cloudSceneManager = nullptr;
    ketra::f32 m_effectRemaining = 0;
    ketra::f32 m_effectTotal = 0;
    bool m_flying = false;
    ketra::core::vector3df m_segmentStart;
    ketra::core::vector3df m_segmentEnd;
    ketra::core::vector3df m_nextEnd;
    ketra::core::vector3df m_position;
    ketra::f32 m_segmentDy = 0;
    ketra::f32 m_segmentDx = 0;
    ketra::f32 m_segmentLength = 0;
    ketra::f32 m_progress = 0;
    ketra::f32 m_step = 1;
    ketra::f32 m_flightXMin = 175;
    ketra::f32 m_flightXMax = 1184;
    ketra::f32 m_flightYMin = 70;
    ketra::f32 m_flightYMax = 690;
    ketra::core::ref_ptr<ketra::audio::CSoundCue> m_effectSound;
    bool m_held = false;
};
} // namespace game
