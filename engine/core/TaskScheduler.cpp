#include "engine/core/TaskScheduler.h"

namespace ketra::core
{
KETRA_EVENT_MAP_BEGIN(CTaskScheduler, IEventHandler)
KETRA_EVENT_HANDLER(CEventSystemFlowUpdate::staticTypeId(), &ThisClass::onUpdateEvent)
KETRA_EVENT_MAP_END()

CTaskScheduler::CTaskScheduler()
{
    m_categoryMask |= EC_FLOW;
    m_tasks.reallocate(1024);
}

CTaskScheduler::~CTaskScheduler()
{
    for (u32 i = 0; i < m_tasks.size(); ++i)
        if (ITask* task = m_tasks[i].task)
        {
            if (task->getScheduler() == this)
                task->setSchedulerLink(nullptr);
            task->drop(); // by hand: a dying task's entry is forgotten without a drop
        }
    for (u32 i = 0; i < m_pendingAdditions.size(); ++i)
        if (ITask* task = m_pendingAdditions[i].task)
        {
            if (task->getScheduler() == this)
                task->setSchedulerLink(nullptr);
            task->drop(); // by hand: a dying task's entry is forgotten without a drop
        }
}

bool CTaskScheduler::addTask(ITask* task)
{
    if (!task || task->isBeingDestroyed())
        return false;
    task->setSchedulerLink(this);
    // Removed during this update and still listed: it simply stays.
    const s32 pending = m_pendingRemovals.linear_search(task);
    if (pending >= 0)
    {
        m_pendingRemovals.eraseUnordered(static_cast<u32>(pending));
        return true;
    }
    task->grab(); // by hand: a dying task's entry is forgotten without a drop
    STaskEntry entry;
    entry.task = task;
    entry.counted = task;
    entry.run = task->getRunFunction();
    entry.lastRun = m_now;
    if (m_updating)
        m_pendingAdditions.push_back(entry);
    else
        m_tasks.push_back(entry);
    return true;
}

void CTaskScheduler::removeTask(ITask* task)
{
    if (!task)
        return;
    if (task->getScheduler() == this)
        task->setSchedulerLink(nullptr);

    if (task->isBeingDestroyed())
    {
        // The task is dying: forget every entry of it without dropping it,
        // so nothing reads it later.
        for (u32 i = 0; i < m_tasks.size(); ++i)
            if (m_tasks[i].task == task)
                m_tasks[i] = STaskEntry{};
        for (u32 i = 0; i < m_pendingAdditions.size(); ++i)
            if (m_pendingAdditions[i].task == task)
                m_pendingAdditions[i] = STaskEntry{};
        for (s32 i = m_pendingRemovals.linear_search(task); i >= 0; i = m_pendingRemovals.linear_search(task))
            m_pendingRemovals.eraseUnordered(static_cast<u32>(i));
        // Outside an update the empty entries go at once; during one the
        // sweep takes them.
        if (!m_updating)
            for (u32 i = 0; i < m_tasks.size();)
            {
                if (!m_tasks[i].task)
                    m_tasks.eraseUnordered(i);
                else
                    ++i;
            }
        return;
    }

    if (m_updating)
    {
        m_pendingRemovals.push_back(task);
        return;
    }
    for (u32 i = 0; i < m_tasks.size(); ++i)
        if (m_tasks[i].task == task)
        {
            releaseEntry(i);
            return;
        }
}

void CTaskScheduler::releaseEntry(u32 index)
{
    ITask* task = m_tasks[index].task;
    m_tasks.eraseUnordered(index);
    if (task)
    {
        // A task that goes away with this reference must not call back.
        if (task->getScheduler() == this && task->getReferenceCount() == 1)
            task->setSchedulerLink(nullptr);
        task->drop(); // by hand: a dying task's entry is forgotten without a drop
    }
}

void CTaskScheduler::update(u32 elapsedMs)
{
    // A task that updates its own scheduler would walk the lists twice at
    // once: the inner call is ignored.
    if (m_updating)
        return;
    m_updating = true;
    // A disabled scheduler sweeps on every update, as it always has.
    bool sweepNeeded = true;
    if (m_enabled)
    {
        const f64 step = static_cast<f64>(m_speed) * static_cast<f64>(elapsedMs);
        if (step > 0.0) // a negative or NaN speed leaves the clock alone
            m_virtualTime += step;
        m_now = static_cast<u64>(m_virtualTime);

        // The sweep is left out when no task ran code of its own (only run
        // functions did) and no walked entry is one it would release: the
        // entries then stand as each was found.
        STaskRun run;
        run.scheduler = this;
        run.now = m_now;
        // The list may only shrink while it is walked (by dying tasks,
        // which leave empty entries in place), so indices stay valid.
        for (u32 i = 0; i < m_tasks.size();)
        {
            if (const TaskRunFunction runRow = m_tasks[i].run)
            {
                const u32 taken = runRow(m_tasks.pointer() + i, m_tasks.size() - i, run);
                if (taken != 0)
                {
                    i += taken;
                    continue;
                }
            }
            // Tasks live apart on the heap: fetch a few ahead of the walk.
            if (i + 4 < m_tasks.size())
                if (const ITask* ahead = m_tasks[i + 4].task)
                {
                    __builtin_prefetch(ahead);
                    __builtin_prefetch(reinterpret_cast<const char*>(ahead) + 64);
                    __builtin_prefetch(m_tasks[i + 4].counted);
                }
            const u32 index = i++;
            ITask* task = m_tasks[index].task;
            if (!task || task->getScheduler() != this)
            {
                run.sweep = true;
                continue;
            }
            const u64 lastRun = m_tasks[index].lastRun;
            if (m_now < lastRun + task->getPeriod())
            {
                if (m_tasks[index].counted->getReferenceCount() == 1)
                    run.sweep = true;
                continue;
            }
            run.sweep = true;
            const u64 elapsed = m_now - lastRun;
            const u32 passed = elapsed > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<u32>(elapsed);
            if (task->update(passed))
            {
                // The task may have died inside its update.
                if (m_tasks[index].task == task)
                    m_tasks[index].lastRun = m_now;
            }
            else if (m_tasks[index].task == task && task->getScheduler() == this)
                task->setSchedulerLink(nullptr);
        }
        sweepNeeded = run.sweep;
    }
    if (sweepNeeded || !m_pendingRemovals.empty())
        sweep();
    for (u32 i = 0; i < m_pendingAdditions.size(); ++i)
        if (m_pendingAdditions[i].task)
            m_tasks.push_back(m_pendingAdditions[i]);
    m_pendingAdditions.clear();
    m_updating = false;
}

void CTaskScheduler::sweep()
{
    u32 i = 0;
    while (i < m_tasks.size())
    {
        // As in the update: fetch a few tasks ahead of the walk.
        if (i + 8 < m_tasks.size())
            if (const ITask* ahead = m_tasks[i + 8].task)
            {
                __builtin_prefetch(ahead);
                __builtin_prefetch(m_tasks[i + 8].counted);
            }
        ITask* task = m_tasks[i].task;
        if (!task || task->getScheduler() != this || m_tasks[i].counted->getReferenceCount() == 1)
            releaseEntry(i); // the last entry moves here and is looked at next
        else
            ++i;
    }
    m_pendingRemovals.clear();
}

bool CTaskScheduler::onUpdateEvent(CEventSystemFlowUpdate* event)
{
    if (event)
        update(event->elapsed);
    return false;
}
} // namespace ketra::core
