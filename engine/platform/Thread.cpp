#include "engine/platform/Thread.h"

#include <memory>
#include <thread>
#include <new>

#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace ketra::platform
{
struct ThreadHandle
{
    pthread_t thread{};
    pid_t systemId = 0; // the kernel's id, for per-thread nice values
    ThreadEntry entry = nullptr;
    void* argument = nullptr;
    sem_t started{};
};

namespace
{
void* trampoline(void* raw)
{
    ThreadHandle* handle = static_cast<ThreadHandle*>(raw);
    handle->systemId = static_cast<pid_t>(syscall(SYS_gettid));
    // From here on the starter may return: read what we need first.
    ThreadEntry entry = handle->entry;
    void* argument = handle->argument;
    sem_post(&handle->started);
    entry(argument);
    return nullptr;
}
} // namespace

ThreadHandle* startThread(ThreadEntry entry, void* argument)
{
    if (!entry)
        return nullptr;
    std::unique_ptr<ThreadHandle> handle(new (std::nothrow) ThreadHandle());
    if (!handle)
        return nullptr;
    handle->entry = entry;
    handle->argument = argument;
    if (sem_init(&handle->started, 0, 0) != 0)
        return nullptr;
    if (pthread_create(&handle->thread, nullptr, &trampoline, handle.get()) != 0)
    {
        sem_destroy(&handle->started);
        return nullptr;
    }
    // Wait until the thread knows its kernel id so priorities can be set.
    while (sem_wait(&handle->started) != 0)
    {
    }
    return handle.release();
}

void joinThread(ThreadHandle* handle)
{
    if (!handle)
        return;
    // A thread cannot wait for itself: let it end on its own instead.
    if (pthread_equal(handle->thread, pthread_self()))
        pthread_detach(handle->thread);
    else
        pthread_join(handle->thread, nullptr);
    sem_destroy(&handle->started);
    // The handle is the caller's from startThread on, and ends here.
    const std::unique_ptr<ThreadHandle> ended(handle);
}

void cancelThread(ThreadHandle* handle)
{
    if (!handle)
        return;
    if (!pthread_equal(handle->thread, pthread_self()))
        pthread_cancel(handle->thread);
    joinThread(handle);
}

bool setThreadPriority(ThreadHandle* handle, ThreadPriority priority)
{
    if (!handle || handle->systemId == 0)
        return false;
    int nice = 0;
    switch (priority)
    {
    case ThreadPriority::Lowest:
        nice = 10;
        break;
    case ThreadPriority::Highest:
        nice = -10;
        break;
    case ThreadPriority::Normal:
        nice = 0;
        break;
    }
    // On Linux the nice value of a kernel thread id applies to that thread.
    return setpriority(PRIO_PROCESS, static_cast<id_t>(handle->systemId), nice) == 0;
}

bool isCurrentThread(const ThreadHandle* handle)
{
    return handle && pthread_equal(handle->thread, pthread_self()) != 0;
}

unsigned usableProcessorCount()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
    {
        const int count = CPU_COUNT(&allowed);
        if (count > 0)
            return static_cast<unsigned>(count);
    }
    // A mask larger than the set above, or none given: the machine's count.
    const unsigned machine = std::thread::hardware_concurrency();
    return machine > 0 ? machine : 1u;
}
} // namespace ketra::platform
