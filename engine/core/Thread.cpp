/*
 * Wraps one platform thread behind a handle that doubles as the started flag. start gives the
 * platform the static entry function and this object, entry calls the virtual run on the new
 * thread, and join or terminate waits for the end and gives the handle up, after which start works
 * again. A priority set earlier is stored and applied once the handle exists.
 */
#include "engine/core/Thread.h"

#include "engine/core/Logger.h"
#include "engine/platform/Thread.h"

namespace ketra::core
{
namespace
{
platform::ThreadPriority toPlatform(s32 priority)
{
    switch (priority)
    {
    case CThread::PRIORITY_LOW:
        return platform::ThreadPriority::Lowest;
    case CThread::PRIORITY_HIGH:
        return platform::ThreadPriority::Highest;
    default:
        return platform::ThreadPriority::Normal;
    }
}
} // namespace

CThread::CThread() = default;

CThread::CThread(EntryFunction function, void* argument) : m_function(function), m_argument(argument) {}

CThread::~CThread() { join(); }

void CThread::entry(void* self) { static_cast<CThread*>(self)->run(); }

bool CThread::start()
{
    // The handle stays set after run has returned, so even a finished thread must be joined before
    // it can be started again.
    if (m_handle)
        return false;
    m_handle = platform::startThread(&CThread::entry, this);
    if (!m_handle)
    {
        CLogger::getInstance()->log("Failed to create thread.", LOG_ERROR);
        return false;
    }
    m_suspended = false;
    // A refused priority (raising one needs privileges here) is tolerated.
    if (m_priority != PRIORITY_NORMAL)
        platform::setThreadPriority(m_handle, toPlatform(m_priority));
    return true;
}

u32 CThread::run() { return m_function ? m_function(m_argument) : 0; }

bool CThread::setPriority(s32 priority)
{
    m_priority = priority;
    if (!m_handle)
        return false;
    return platform::setThreadPriority(m_handle, toPlatform(priority));
}

void CThread::join()
{
    if (!m_handle)
        return;
    platform::ThreadHandle* handle = m_handle;
    // Cleared before the wait: isStarted already answers false while join blocks, and a later join
    // or the destructor finds nothing left to wait for.
    m_handle = nullptr;
    platform::joinThread(handle);
    m_suspended = false;
}

bool CThread::suspend() { return false; }

void CThread::resume() {}

void CThread::terminate()
{
    if (!m_handle)
        return;
    platform::ThreadHandle* handle = m_handle;
    m_handle = nullptr;
    platform::cancelThread(handle);
    m_suspended = false;
}

u32 CThread::getUsableProcessorCount()
{
    return static_cast<u32>(platform::usableProcessorCount());
}
} // namespace ketra::core
