#include "game/units/PeopleNode.h"

#include "game/level/GraphMov.h"

using namespace ketra;

namespace game
{
void GPeopleNode::moveTo(s32 fromId, s32 toId, GGraphMov* graph, const core::vector3df& finalOffset)
{
    m_startId = fromId;
    m_targetId = toId;
    m_targetOffset = finalOffset;
    m_route.clear();
    m_next = 0;
    if (!graph)
        return;
    const core::array<core::vector3df> route = graph->findPathPositions(toId, fromId);
    for (u32 i = 0; i < route.size(); ++i)
        m_route.push_back(route[i] - m_pathOffset);
}
} // namespace game
