#pragma once

#include <atomic>
#include <cstdlib>

#include "engine/core/Mutex.h"

namespace ketra::core
{
// Holds the one instance of T (a reference-counted class), built on first
// use and destroyed at exit.  A use after the exit-time destruction builds a
// fresh instance.  The fast path is an atomic read, so other threads (the
// audio thread) may reach an instance that exists.
template <class T>
class CSingleton
{
public:
    using DestroyFunction = void (*)(T*);

    static T* getInstance()
    {
        T* instance = s_instance.load(std::memory_order_acquire);
        if (instance)
            return instance;
        CMutex& mutex = classMutex();
        CMutexLock lock(mutex);
        instance = s_instance.load(std::memory_order_relaxed);
        if (!instance)
        {
            s_destroyFunction = nullptr;
            if (s_destroyed)
                s_destroyed = false;
            instance = new T();
            s_instance.store(instance, std::memory_order_release);
            if (std::atexit(&CSingleton::destroyInstance) != 0)
            {
                s_instance.store(nullptr, std::memory_order_release);
                release(instance);
                instance = nullptr;
            }
        }
        return instance;
    }

    // Releases the instance with the destroy function instead of a drop.
    static void setDestroyFunction(DestroyFunction function) { s_destroyFunction = function; }

    static bool isDestroyed() { return s_destroyed; }

    // The exit-time function; callable directly (tests do).
    static void destroyInstance()
    {
        CMutex& mutex = classMutex();
        CMutexLock lock(mutex);
        T* instance = s_instance.exchange(nullptr, std::memory_order_acq_rel);
        if (instance)
            release(instance);
        s_destroyed = true;
    }

private:
    static void release(T* instance)
    {
        if (s_destroyFunction)
            s_destroyFunction(instance);
        else
            instance->drop(); // by hand: the reference lives in an atomic, which no holder is
    }

    // Never destroyed, so exit-time destruction in any order can still lock.
    static CMutex& classMutex()
    {
        static CMutex* mutex = new CMutex();
        return *mutex;
    }

    static inline std::atomic<T*> s_instance{nullptr};
    static inline DestroyFunction s_destroyFunction = nullptr;
    static inline bool s_destroyed = false;
};
} // namespace ketra::core
