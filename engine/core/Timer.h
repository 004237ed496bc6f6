#pragma once

#include "engine/core/RefPtr.h"

namespace ketra::core
{
// Where a timer reads real time: milliseconds, cut to 32 bits (wrapping).
class ITimerSource : public IReferenceCounted
{
public:
    virtual u32 getRealTime() = 0;
};

// The system's monotonic millisecond clock.
class CTimerSource : public ITimerSource
{
public:
    u32 getRealTime() override;
};

// A source that moves only when told to: lets tests drive a timer.
class CManualTimerSource : public ITimerSource
{
public:
    explicit CManualTimerSource(u32 start = 0) : m_time(start) {}
    u32 getRealTime() override { return m_time; }
    void setRealTime(u32 milliseconds) { m_time = milliseconds; }
    void advance(u32 milliseconds) { m_time += milliseconds; }

private:
    u32 m_time;
};

// Real time plus a stoppable game clock.  The game clock advances only when
// the timer is ticked (once per run call of the device); stops nest, and the
// time spent stopped is not counted.  Main thread only.
class CTimer : public IReferenceCounted
{
public:
    // Uses the given source (grabbed) or, when null, the system clock.
    explicit CTimer(ITimerSource* source = nullptr);
    ~CTimer() override;
    CTimer(const CTimer&) = delete;
    CTimer& operator=(const CTimer&) = delete;

    u32 getRealTime() const { return m_source->getRealTime(); }

    // Takes the real time as the time of this step.
    void tick() { m_tickTime = getRealTime(); }

    // The game clock: the frozen time while stopped, else the frozen time plus
    // the real time passed from the last (re)start to the last tick.
    u32 getTime() const { return isStopped() ? m_frozenTime : m_frozenTime + (m_tickTime - m_startTime); }

    bool isStopped() const { return m_stopCount > 0; }
    s32 getStopCount() const { return m_stopCount; }

    // Counts one more stop; the first freezes the clock.
    void stop();
    // Undoes one stop; nothing without an outstanding stop.  The last one lets
    // the clock continue from the frozen time.
    void start();
    // Sets the game clock and restarts its reference at the real time.
    void setTime(u32 milliseconds);

    ITimerSource* getSource() const { return m_source.get(); }

private:
    core::ref_ptr<ITimerSource> m_source;
    s32 m_stopCount = 0;
    u32 m_startTime = 0;
    u32 m_frozenTime = 0;
    u32 m_tickTime = 0;
};
} // namespace ketra::core
