#include "game/units/PeopleNode.h"

#include <cmath>

#include "engine/core/Logger.h"
#include "game/level/GraphMov.h"
#include "game/level/NodeParts.h"

using namespace ketra;

namespace game
{
namespace
{
bool samePosition(const core::vector3df& a, const core::vector3df& b)
{
    return std::fabs(a.x - b.x) <= 0.000001f && std::fabs(a.y - b.y) <= 0.000001f &&
           std::fabs(a.z - b.z) <= 0.000001f;
}
} // namespace

GPeopleNode::GPeopleNode(const content::SContentRef& ref, scene::CBaseNode* parent,
                         scene::CSceneManager* sceneManager)
    : CControlNode(ref, parent, sceneManager)
{
}

GPeopleNode::~GPeopleNode()
{
    m_path.clear();
}

scene::CBaseNode* GPeopleNode::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

namespace
{
const char* pickDirection(f32 h, f32 v, const char* straight, const char* diagonal, const char* vertical)
{
    if (v < h)
        return v > h / 2 ? diagonal : straight;
    return h <= v / 2 ? vertical : diagonal;
}

// The first of the three rules right-up, left-up, left-down that holds.
const char* firstRuleDirection(f32 dx, f32 dy)
{
    const f32 h = std::fabs(dx), v = std::fabs(dy);
    if (dx >= 0 && dy <= 0)
        return pickDirection(h, v, "right", "right_top", "top");
    if (dx <= 0 && dy <= 0)
        return pickDirection(h, v, "left", "left_top", "top");
    if (dx <= 0 && dy >= 0)
        return pickDirection(h, v, "left", "left_bottom", "bottom");
    return nullptr;
}
} // namespace

const char* GPeopleNode::directionOf(f32 dx, f32 dy)
{
    // Right and down is tested on its own and wins where it holds.
    if (dx >= 0 && dy >= 0)
        return pickDirection(std::fabs(dx), std::fabs(dy), "right", "right_bottom", "bottom");
    return firstRuleDirection(dx, dy);
}

void GPeopleNode::chooseDirection(const core::vector3df& from, const core::vector3df& to)
{
    const f32 dx = to.x - from.x;
    const f32 dy = to.y - from.y;
    // Where two rules hold both play, and the right-down one shows.
    if (const char* first = firstRuleDirection(dx, dy); first && dx >= 0 && dy >= 0)
    {
        m_directionName = first;
        playAnimation();
    }
    m_directionName = directionOf(dx, dy);
    playAnimation();
}

void GPeopleNode::playAnimation()
{
    if (scene::CBaseNode* sprite = templatePart(this, "worker"))
        sprite->playState(core::NameId((m_animationPrefix + m_directionName).c_str()));
}

void GPeopleNode::playStaticAnimation()
{
    if (scene::CBaseNode* sprite = templatePart(this, "worker"))
        sprite->playState(core::NameId("static"));
}

void GPeopleNode::moveTo(s32 fromId, s32 toId, GGraphMov* graph, const core::vector3df& finalOffset)
{
    m_finalOffset = finalOffset;
    m_fromPoint = fromId;
    m_toPoint = toId;
    m_path.clear();
    if (graph)
    {
        // The graph lists a route target first.
        const core::array<core::vector3df> route = graph->findPathPositions(toId, fromId);
        for (u32 i = 0; i < route.size(); ++i)
            m_path.push_back(route[i] - m_pathOffset);
    }
    if (!m_path.empty())
        m_path[m_path.size() - 1] += finalOffset;
    beginWalking();
}

void GPeopleNode::reroute(s32 toId, GGraphMov* graph, const core::vector3df& finalOffset)
{
    m_toPoint = toId;
    core::vector3df keep;
    bool keepAhead = false;
    if (graph && !m_path.empty())
    {
        const u32 size = m_path.size();
        const u32 segment = m_segment < size ? m_segment : size - 1;
        if (m_segment == m_last)
            m_fromPoint = graph->findPointIndex(m_path[segment] - m_finalOffset + m_pathOffset);
        else if (m_segment == 0)
        {
            m_fromPoint = graph->findPointIndex(m_path[size > 1 ? 1 : 0] + m_pathOffset);
            keep = m_path[m_next < size ? m_next : size - 1];
            keepAhead = true;
        }
        else
        {
            m_fromPoint = graph->findPointIndex(m_path[segment] + m_pathOffset);
            keep = m_path[m_next < size ? m_next : size - 1];
            keepAhead = true;
        }
    }
    logLine(core::stringc("to_ ") + core::stringc(m_toPoint) + " from_ " + core::stringc(m_fromPoint), LOG_INFO);

    m_path.clear();
    if (graph)
    {
        const core::array<core::vector3df> route = graph->findPathPositions(toId, m_fromPoint);
        for (u32 i = 0; i < route.size(); ++i)
            m_path.push_back(route[i] - m_pathOffset);
    }
    // A route through the point ahead goes on forward instead of turning
    // back to the point behind.
    if (keepAhead && m_path.size() > 1 && samePosition(m_path[1], keep))
        m_path.erase(0);
    m_path.insert(m_position + m_finalOffset, 0);
    m_finalOffset = finalOffset;
    if ((finalOffset.x != 0 || finalOffset.y != 0) && m_path.size() > 1)
        m_path[m_path.size() - 1] += finalOffset;
    beginWalking();
}

void GPeopleNode::beginWalking()
{
    m_segment = 0;
    m_next = 1;
    m_progress = 0;
    // No route, or a single point: there is nowhere to walk.
    if (m_path.size() < 2)
    {
        m_walking = false;
        m_last = m_path.empty() ? 0 : m_path.size() - 1;
        m_next = m_last;
        if (!m_path.empty())
        {
            m_position = m_path[0];
            m_segmentStart = m_path[0];
        }
        return;
    }
    m_walking = true;
    m_position = m_path[0];
    m_last = m_path.size() - 1;
    startSegment();
}

void GPeopleNode::startSegment()
{
    const core::vector3df& from = m_path[m_segment];
    const core::vector3df& to = m_path[m_next];
    m_segmentStart = from;
    chooseDirection(from, to);
    m_dy = to.y - from.y;
    m_dx = to.x - from.x;
    m_length = std::sqrt(m_dx * m_dx + m_dy * m_dy);
    m_step = m_speed;
    m_progress = m_step;
}

bool GPeopleNode::update(u32)
{
    if (!m_walking)
        return false;
    m_progress += m_step;
    // A segment of length 0 is left at once; nothing is divided by it.
    const f32 travelledX = m_length > 0 ? m_dx * m_progress / m_length : 0;
    const f32 travelledY = m_length > 0 ? m_dy * m_progress / m_length : 0;
    m_position.x = m_segmentStart.x + travelledX;
    m_position.y = m_segmentStart.y + travelledY;
    m_position.z = depthAt(m_position.y);
    if (static_cast<u32>(m_progress) >= static_cast<u32>(m_length))
    {
        ++m_segment;
        m_next = m_segment + 1;
        if (m_segment == m_last)
        {
            m_next = m_segment;
            m_walking = false;
        }
        else
        {
            startSegment();
            const f32 firstX = m_length > 0 ? m_dx / m_length : 0;
            const f32 firstY = m_length > 0 ? m_dy / m_length : 0;
            m_position.x = m_segmentStart.x + firstX;
            m_position.y = m_segmentStart.y + firstY;
            m_position.z = depthAt(m_position.y);
        }
    }
    setPosition(m_position);
    return true;
}

void GPeopleNode::placeAt(const core::vector3df& levelPosition)
{
    m_position = levelPosition - m_pathOffset;
    setPosition(m_position);
}

core::vector3df GPeopleNode::getNextPointPosition() const
{
    return m_next < m_path.size() ? m_path[m_next] + m_pathOffset : core::vector3df();
}

s32 GPeopleNode::getNextPointId(const GGraphMov* graph) const
{
    return graph ? graph->findPointIndex(getNextPointPosition()) : 0;
}

s32 GPeopleNode::getCurrentPointId(const GGraphMov* graph) const
{
    if (!graph)
        return 0;
    return graph->findPointIndex(m_segment < m_path.size() ? m_path[m_segment] + m_pathOffset : core::vector3df());
}
} // namespace game
