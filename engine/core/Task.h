#pragma once

#include "engine/core/ReferenceCounted.h"
#include "engine/core/Types.h"

namespace ketra::core
{
class ITaskScheduler;

// Periodic work in game time: a scheduler calls update once `period`
// milliseconds of its virtual clock have passed since the last run.
class ITask : public virtual IReferenceCounted
{
public:
    ITask() = default;
    // Detaches from the scheduler (the scheduler then forgets the entry
    // without touching the dying task).
    ~ITask() override;

    // Milliseconds since the last run; false detaches the task (its
    // scheduler releases it at the end of the current update).
    virtual bool update(u32 elapsedMs) = 0;

    bool isAttached() const { return m_scheduler != nullptr; }
    ITaskScheduler* getScheduler() const { return m_scheduler; }

    // Moves the task to another scheduler (null: none).  Nothing when it is
    // already there.
    void setScheduler(ITaskScheduler* scheduler);

    u32 getPeriod() const { return m_period; }
    void setPeriod(u32 periodMs) { m_period = periodMs; }

    // The scheduler link, set by the schedulers only.
    void setSchedulerLink(ITaskScheduler* scheduler) { m_scheduler = scheduler; }
    // True while the destructor runs.
    bool isBeingDestroyed() const { return m_destroying; }

private:
    u32 m_period = 30;
    ITaskScheduler* m_scheduler = nullptr;
    bool m_destroying = false;
};
} // namespace ketra::core
