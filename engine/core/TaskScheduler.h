#pragma once

#include "engine/core/Array.h"
#include "engine/core/EventHandler.h"
#include "engine/core/Reflection.h"
#include "engine/core/Task.h"
#include "engine/core/EventSystem.h"

namespace ketra::core
{
// Runs tasks on a virtual clock advanced by the update events.
class ITaskScheduler : public IEventHandler
{
public:
    // Attaches the task and holds a reference to it; false for null.
    virtual bool addTask(ITask* task) = 0;
    // Detaches the task and releases it (at the end of the update when one
    // is running).
    virtual void removeTask(ITask* task) = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() const = 0;
    // Virtual milliseconds per real millisecond.
    virtual void setSpeed(f32 speed) = 0;
    virtual f32 getSpeed() const = 0;
};

// One listed task.  The entry holds a reference to the task, counted by hand
// rather than through a holder: the entry of a task that is being destroyed
// is forgotten without a drop.
struct STaskEntry
{
    ITask* task = nullptr; // null once the task died while listed
    // The task's reference count, found once: the walks read it without
    // looking up the virtual base, and can fetch it ahead.
    const IReferenceCounted* counted = nullptr;
    // The task's run function, found once (null once the task died).
    TaskRunFunction run = nullptr;
    u64 lastRun = 0; // virtual milliseconds
};

// What a run function is handed: the scheduler, its clock, and whether the
// sweep at the end of the update may have something to release.
struct STaskRun
{
    const ITaskScheduler* scheduler = nullptr;
    u64 now = 0;
    // Set when a task ran code that could change what the sweep looks at,
    // or when a walked entry is one it releases (empty, in another
    // scheduler, or held by nobody else).
    bool sweep = false;
};

class CTaskScheduler : public ITaskScheduler
{
    // Update events (19) go to onUpdateEvent.
    KETRA_DECLARE_EVENT_MAP()

public:
    CTaskScheduler();
    ~CTaskScheduler() override;

    bool addTask(ITask* task) override;
    void removeTask(ITask* task) override;
    void setEnabled(bool enabled) override { m_enabled = enabled; }
    bool isEnabled() const override { return m_enabled; }
    void setSpeed(f32 speed) override { m_speed = speed; }
    f32 getSpeed() const override { return m_speed; }

    // Advances the clock by speed x ms (when enabled), runs the tasks that
    // are due, then releases detached tasks and tasks nobody else holds.
    virtual void update(u32 elapsedMs);

    // Runs update; answers false so the event goes on to later handlers.
    virtual bool onUpdateEvent(CEventSystemFlowUpdate* event);

    // The virtual clock in milliseconds.  It is kept in double precision:
    // a single-precision clock stops taking small steps after some hours.
    f64 getVirtualTime() const { return m_virtualTime; }
    u64 getNow() const { return m_now; }
    u32 getTaskCount() const { return m_tasks.size(); }

private:
    void sweep();
    void releaseEntry(u32 index);

    bool m_enabled = true;
    f32 m_speed = 1.0f;
    bool m_updating = false;
    array<STaskEntry> m_tasks;
    array<STaskEntry> m_pendingAdditions;
    array<ITask*> m_pendingRemovals;
    f64 m_virtualTime = 0.0;
    u64 m_now = 0;
};
} // namespace ketra::core
