/*
 * Keeps the game clock as a frozen base plus the span between two real-time readings; start and
 * setTime make both readings equal, so the span begins again at zero.
 */
#include "engine/core/Timer.h"

#include "engine/platform/Clock.h"

namespace ketra::core
{
u32 CTimerSource::getRealTime() { return platform::getMonotonicMilliseconds(); }

CTimer::CTimer(ITimerSource* source)
    : m_source(source ? core::share(source) : core::adopt<ITimerSource>(new CTimerSource()))
{
    m_startTime = m_tickTime = getRealTime();
}

CTimer::~CTimer() = default;

void CTimer::stop()
{
    // Read before the count rises, because getTime answers the old base once the timer is stopped.
    if (!isStopped())
        m_frozenTime = getTime();
    ++m_stopCount;
}

void CTimer::start()
{
    if (!isStopped())
        return;
    if (--m_stopCount == 0)
        m_startTime = m_tickTime = getRealTime();
}

void CTimer::setTime(u32 milliseconds)
{
    m_frozenTime = milliseconds;
    m_startTime = m_tickTime = getRealTime();
}
} // namespace ketra::core
