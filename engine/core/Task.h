#pragma once

#include "engine/core/ReferenceCounted.h"
#include "engine/core/Types.h"

namespace ketra::core
{
class ITaskScheduler;
struct STaskEntry;
struct STaskRun;

// Runs a row of listed tasks at once, from the first, in list order: each
// exactly as the scheduler would run it (due or not, its update, its last
// run), but only as far as it can do so without calling code outside the
// task and what it drives.  Answers how many entries it has taken; the
// scheduler runs the next one itself.
using TaskRunFunction = u32 (*)(STaskEntry* entries, u32 count, STaskRun& run);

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

    // The function that runs rows of tasks of this class, or null.
    TaskRunFunction getRunFunction() const { return m_run; }

protected:
    // Set by a final class whose update the function does entirely.
    void setRunFunction(TaskRunFunction run) { m_run = run; }

private:
    TaskRunFunction m_run = nullptr;
    u32 m_period = 30;
    ITaskScheduler* m_scheduler = nullptr;
    bool m_destroying = false;
};
} // namespace ketra::core
