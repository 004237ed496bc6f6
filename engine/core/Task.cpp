#include "engine/core/Task.h"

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
    grab();
    if (m_scheduler)
        m_scheduler->removeTask(this);
    if (scheduler)
        scheduler->addTask(this);
    drop(); // the hold taken above
}
} // namespace ketra::core
