#include "engine/core/Task.h"

#include "engine/core/RefPtr.h"
#include "engine/core/TaskScheduler.h"

namespace ketra::core
{
ITask::~ITask()
{
    m_destroying = true;
    if (m_scheduler)
    {
        ITaskScheduler* scheduler = m_scheduler;
        m_scheduler = nullptr;
        scheduler->removeTask(this);
    }
}

void ITask::setScheduler(ITaskScheduler* scheduler)
{
    if (scheduler == m_scheduler)
        return;
    // Removing may release the scheduler's reference: keep the task alive
    // until it sits in the new scheduler.
    const auto held = core::share(this);
    if (m_scheduler)
        m_scheduler->removeTask(this);
    if (scheduler)
        scheduler->addTask(this);
}
} // namespace ketra::core
