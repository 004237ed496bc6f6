#pragma once

#include <mutex>

#include "engine/core/ReferenceCounted.h"

namespace ketra::core
{
// The engine's lock.  The same thread may lock it again (it counts its
// entries like a critical section).
class CMutex : public IReferenceCounted
{
public:
    CMutex() = default;
    CMutex(const CMutex&) = delete;
    CMutex& operator=(const CMutex&) = delete;

    void lock() { m_mutex.lock(); }
    bool tryLock() { return m_mutex.try_lock(); }
    void unlock() { m_mutex.unlock(); }

private:
    std::recursive_mutex m_mutex;
};

// Holds a CMutex locked for a scope.
class CMutexLock
{
public:
    explicit CMutexLock(CMutex& mutex) : m_mutex(mutex) { m_mutex.lock(); }
    ~CMutexLock() { m_mutex.unlock(); }
    CMutexLock(const CMutexLock&) = delete;
    CMutexLock& operator=(const CMutexLock&) = delete;

private:
    CMutex& m_mutex;
};
} // namespace ketra::core
