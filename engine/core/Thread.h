#pragma once

#include "engine/core/ReferenceCounted.h"

namespace ketra::platform
{
struct ThreadHandle;
}

namespace ketra::core
{
// A thread of the engine.  Either give an entry function or derive and
// override run.  A derived class whose run uses its own members joins in its
// own destructor: the base destructor joins too, but by then the derived
// part is gone.  The object's fields are used by the owning thread only.
class CThread : public virtual IReferenceCounted
{
public:
    using EntryFunction = u32 (*)(void* argument);

    enum EPriority : s32
    {
        PRIORITY_NORMAL = 0,
        PRIORITY_LOW = 1,
        PRIORITY_HIGH = 2,
    };

    CThread();
    CThread(EntryFunction function, void* argument);
    ~CThread() override;
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // Starts the thread running run(); false when it was started already or
    // the system refuses ("Failed to create thread." is logged then).  The
    // stored priority is applied; a refused priority does not fail the start.
    bool start();

    // The thread's work: the entry function with its argument, 0 without one.
    virtual u32 run();

    // Stores the priority (1 low, 2 high, anything else normal) and applies
    // it to a started thread; the system's answer (false when not started).
    bool setPriority(s32 priority);
    s32 getPriority() const { return m_priority; }

    // Waits without limit for a started thread to end and forgets it.
    void join();

    // Pausing another thread from outside is not offered by this platform:
    // suspend is refused (false) and resume does nothing.
    bool suspend();
    void resume();

    // Asks the thread to end at its next cancellation point and waits for it.
    void terminate();

    bool isStarted() const { return m_handle != nullptr; }
    bool isSuspended() const { return m_suspended; }

    // The processors the process may run on (at least 1), for sizing a
    // group of workers: a process pinned to fewer cores than the machine
    // has gains nothing from more workers than it may use.
    static u32 getUsableProcessorCount();

private:
    static void entry(void* self);

    platform::ThreadHandle* m_handle = nullptr;
    EntryFunction m_function = nullptr;
    void* m_argument = nullptr;
    bool m_suspended = false;
    s32 m_priority = PRIORITY_NORMAL;
};
} // namespace ketra::core
