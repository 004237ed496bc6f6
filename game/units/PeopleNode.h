#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/core/Task.h"
#include "engine/core/Vector3d.h"
#include "engine/scene/ControlNode.h"
#include "game/level/GameNodeGlue.h"

namespace game
{
class GGraphMov;

// A figure that walks the level's movement graph: castle workers, the
// workers of buildings, enemies and warriors.  A route is a list of points
// in the coordinates of the walker's parent; the walker covers one fixed
// step per update along one straight segment at a time, turns its "worker"
// sprite toward one of eight directions at the start of every segment and
// keeps its drawing depth in step with its height on the level.  The owner
// starts routes and treats a false update as arrival.
//
// The control comes first among the bases and the task after it, beside
// the walk's own fields: a step reads the task's table pointer and those
// fields in the same lines, and the node's walk fields sit at its start.
class GPeopleNode : public ketra::scene::CControlNode, public ketra::core::ITask
{
    KETRA_TYPE_IDENTITY(TypeIds::PeopleNode, CControlNode, "GPeopleNode", "GPeopleNode")
    // Walkers are driven by their task, not by flow events.
    KETRA_NODE_FAMILY_PASSES_FLOW_EVENTS(ketra::scene::CControlNode)
public:
    GPeopleNode(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                ketra::scene::CSceneManager* sceneManager);
    ~GPeopleNode() override;
    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;

    // One walk step; true when a step was taken, false while not walking.
    // The elapsed time is not used: the pace is one step per call.
    bool update(ketra::u32 elapsedMs) override;

    // Fetches the lines a walk step reads and writes (the node's first
    // line, its position and the step's own fields) into the cache: a loop
    // stepping thousands of walkers asks for them a few walkers ahead, so
    // that the steps do not wait on memory one after another.
    void fetchStepLines() const
    {
        __builtin_prefetch(static_cast<const ketra::scene::CBaseNode*>(this), 1);
        __builtin_prefetch(&getPosition(), 1);
        __builtin_prefetch(&m_walking, 1);
        __builtin_prefetch(&m_pathOffset.z, 1);
    }
    // How many walkers ahead of its step a stepping loop fetches one.
    static constexpr ketra::u32 kStepFetchAhead = 8;

    // Starts a route from one point id to another; the final offset is
    // added to the route's last point.  Nothing moves before the next update.
    void moveTo(ketra::s32 fromId, ketra::s32 toId, GGraphMov* graph, const ketra::core::vector3df& finalOffset);
    // Sends a walker that may be under way to a new target from where it is.
    void reroute(ketra::s32 toId, GGraphMov* graph, const ketra::core::vector3df& finalOffset);
    // Puts the figure at a level position.
    void placeAt(const ketra::core::vector3df& levelPosition);

    ketra::core::vector3df getNextPointPosition() const;
    ketra::s32 getNextPointId(const GGraphMov* graph) const;
    ketra::s32 getCurrentPointId(const GGraphMov* graph) const;

    void playAnimation();
    void playStaticAnimation();

    void setSpeed(ketra::f32 speed)
    {
        m_speed = speed;
        m_step = speed;
    }
    ketra::f32 getSpeed() const { return m_speed; }
    void setSavedSpeed(ketra::f32 speed) { m_savedSpeed = speed; }
    ketra::f32 getSavedSpeed() const { return m_savedSpeed; }
    void setPathOffset(const ketra::core::vector3df& offset) { m_pathOffset = offset; }
    const ketra::core::vector3df& getPathOffset() const { return m_pathOffset; }
    void setAnimationPrefix(const ketra::core::stringc& prefix) { m_animationPrefix = prefix; }
    ketra::core::stringc getAnimationPrefix() const { return m_animationPrefix; }
    void setDirectionName(const ketra::core::stringc& name) { m_directionName = name; }
    ketra::core::stringc getDirectionName() const { return m_directionName; }
    ketra::s32 getZoneId() const { return m_zoneId; }
    void setZoneId(ketra::s32 id) { m_zoneId = id; }
    ketra::s32 getWorkSlot() const { return m_workSlot; }
    void setWorkSlot(ketra::s32 slot) { m_workSlot = slot; }

    bool isWalking() const { return m_walking; }
    const ketra::core::array<ketra::core::vector3df>& getRoute() const { return m_path; }
    const ketra::core::vector3df& getTargetOffset() const { return m_finalOffset; }
    ketra::s32 getStartId() const { return m_fromPoint; }
    ketra::s32 getTargetId() const { return m_toPoint; }
    const ketra::core::vector3df& getWalkPosition() const { return m_position; }

    // The direction a segment from one point to another faces.
    static const char* directionOf(ketra::f32 dx, ketra::f32 dy);

private:
    void beginWalking();
    void startSegment();
    void chooseDirection(const ketra::core::vector3df& from, const ketra::core::vector3df& to);
    ketra::f32 depthAt(ketra::f32 y) const { return (y + m_pathOffset.y) / 10.0f + 100.0f; }

    // What a walk step reads and writes, together and right after the
    // task's part: a step of a walker among thousands waits on one or two
    // lines of the walker.  Those only read when a segment ends follow.
    bool m_walking = false;
    ketra::f32 m_progress = 0;
    ketra::f32 m_step = 0;
    ketra::f32 m_length = 0;
    ketra::f32 m_dx = 0;
    ketra::f32 m_dy = 0;
    // The route point the current segment starts from (m_path[m_segment]),
    // copied when the segment starts, so that a step does not read the
    // route.
    ketra::core::vector3df m_segmentStart;
    ketra::core::vector3df m_position;
    ketra::core::vector3df m_pathOffset;
    ketra::u32 m_segment = 0;
    ketra::u32 m_next = 0;
    ketra::u32 m_last = 0;
    ketra::f32 m_speed = 1.0f;
    ketra::s32 m_fromPoint = 0;
    ketra::s32 m_toPoint = 0;
    ketra::s32 m_workSlot = -1;
    ketra::core::array<ketra::core::vector3df> m_path;
    ketra::f32 m_savedSpeed = 1.0f;
    ketra::s32 m_zoneId = -1;
    ketra::core::stringc m_animationPrefix;
    ketra::core::stringc m_directionName{"right"};
    ketra::core::vector3df m_finalOffset;
};
} // namespace game
