#pragma once

#include "engine/core/Array.h"
#include "engine/core/Task.h"
#include "engine/core/Vector3d.h"
#include "engine/scene/ControlNode.h"
#include "game/level/GameNodeGlue.h"

namespace game
{
class GGraphMov;

// A figure that walks the level's movement graph.  This base plans the
// walk: the route's positions in walking order, from the start point to the
// target, less the figure's path offset; the walking itself belongs to the
// figures that derive from it.
class GPeopleNode : public ketra::core::ITask, public ketra::scene::CControlNode
{
    GAME_NODE_CLASS(GPeopleNode, CControlNode, TypeIds::PeopleNode, "GPeopleNode")
public:
    bool update(ketra::u32) override { return m_next < m_route.size(); }

    // Plans a walk from one point id to another; the graph answers target
    // first, so the search starts at the walk's target.
    void moveTo(ketra::s32 fromId, ketra::s32 toId, GGraphMov* graph, const ketra::core::vector3df& finalOffset);

    void setPathOffset(const ketra::core::vector3df& offset) { m_pathOffset = offset; }
    const ketra::core::array<ketra::core::vector3df>& getRoute() const { return m_route; }
    const ketra::core::vector3df& getTargetOffset() const { return m_targetOffset; }
    ketra::s32 getStartId() const { return m_startId; }
    ketra::s32 getTargetId() const { return m_targetId; }

private:
    ketra::core::array<ketra::core::vector3df> m_route;
    ketra::core::vector3df m_pathOffset;
    ketra::core::vector3df m_targetOffset;
    ketra::u32 m_next = 0;
    ketra::s32 m_startId = -1;
    ketra::s32 m_targetId = -1;
};
} // namespace game
