/*
 * Drives a node's state from start to end. Playing announces the start, puts the start values in
 * place and keeps the number of parts the animation hook started; finish events lower that number,
 * and the last one, or a stop, reports the end. Reports go through routeEventUp, so a state bound
 * to no node reports nothing. Playing also clears the mark that end values were applied, so a
 * replayed state can apply them again.
 */
#include "engine/scene/Animator.h"

#include "engine/core/PropertyAdapters.h"
#include "engine/scene/BaseNode.h"

namespace ketra::scene
{
KETRA_PROPERTIES_BEGIN(CAnimator, IObjectWithProperties)
KETRA_PROPERTY("Name", (callNameSetter<ThisClass, &ThisClass::setName>),
               (callNameGetter<ThisClass, &ThisClass::getName>))
KETRA_PROPERTIES_END()

KETRA_EVENT_MAP_BEGIN(CAnimator, IEventHandler)
KETRA_EVENT_HANDLER(CEventNodeActionFinished::staticTypeId(), &ThisClass::onActionFinished)
KETRA_EVENT_MAP_END()

namespace
{
// Node events plus the bit that no event carries.
constexpr u32 kAnimatorCategoryMask = EC_NODE | 4096u;

// Hands a fresh event to the node's own onEvent and releases it.
bool sendToNode(CAnimator* animator, CEvent* event)
{
    const auto fresh = core::adopt(event);
    return animator->routeEventUp(ERM_SELF, fresh.get());
}
} // namespace

CAnimator::CAnimator(core::NameId name) : m_name(name)
{
    m_categoryMask = kAnimatorCategoryMask;
}

CAnimator::~CAnimator() = default;

void CAnimator::setNode(CBaseNode* node)
{
    m_node = node;
}

void CAnimator::play(core::ITaskScheduler* scheduler, core::NameId notifyState)
{
    m_notifyState = notifyState.isEmpty() ? m_name : notifyState;
    sendToNode(this, new CEventNodeAnimationStarted(this, m_notifyState));
    m_endValuesApplied = false;
    applyStartValues();
    rewindAnimation();
    if (!scheduler)
    {
        // Outside a scene only the start is shown.
        m_running = 0;
        return;
    }
    m_running = startAnimation(scheduler);
    if (m_running == 0)
        notifyEnded(false);
}

bool CAnimator::stop(bool jumpToEnd)
{
    stopAnimation(jumpToEnd);
    applyEndValuesOnce();
    if (m_running == 0)
        return false;
    // Cleared before the report, so a handler that plays the state again keeps its new count and
    // one that calls stop gets false.
    m_running = 0;
    notifyEnded(true);
    return true;
}

CAnimator* CAnimator::clone() const
{
    CAnimator* copy = new CAnimator(m_name);
    copyStateTo(*copy);
    return copy;
}

void CAnimator::copyStateTo(CAnimator& target) const
{
    target.m_name = m_name;
    target.m_nextState = m_nextState;
}

bool CAnimator::onActionFinished(CEventNodeActionFinished* event)
{
    routeEventUp(ERM_SELF, event);
    // A finish that comes when nothing is counted is passed on but goes no further; lowering 0
    // would wrap to 4294967295.
    if (m_running == 0)
        return false;
    // With three parts running, the first two finishes leave 2 and 1; the third leaves 0 and ends
    // the state.
    if (--m_running != 0)
        return false;
    // A part that only completed a loop keeps running; its end values wait
    // for stop.
    if (!event->looped)
        applyEndValuesOnce();
    notifyEnded(false);
    return false;
}

bool CAnimator::notifyEnded(bool stopped)
{
    return sendToNode(this, new CEventNodeAnimationEnded(this, m_notifyState, stopped ? 1 : 0));
}

bool CAnimator::routeEventUp(s32 mode, CEvent* event)
{
    if (!m_node || !event)
        return false;
    IEventHandler* handler = m_node;
    if (!handler->acceptsEvent(event))
        return false;
    return handler->sendEvent(mode, event);
}

bool CAnimator::routeEventDown(s32, CEvent*)
{
    return false;
}

void CAnimator::applyEndValuesOnce()
{
    if (m_endValuesApplied)
        return;
    // Set first, so that a stop reached from within applyEndValues does not apply them again.
    m_endValuesApplied = true;
    applyEndValues();
}
} // namespace ketra::scene
