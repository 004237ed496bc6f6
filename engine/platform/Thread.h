#pragma once

#include <cstdint>

// The system's threads behind plain C++ types.
namespace ketra::platform
{
struct ThreadHandle;

using ThreadEntry = void (*)(void* argument);

enum class ThreadPriority
{
    Normal,
    Lowest,
    Highest,
};

// Starts a thread that runs entry(argument) at once; null when the system
// refuses.  The handle must be given to joinThread exactly once.
ThreadHandle* startThread(ThreadEntry entry, void* argument);

// Waits without limit for the thread to end, then frees the handle.
void joinThread(ThreadHandle* handle);

// Asks the system to cancel the thread (at its next cancellation point),
// waits for it and frees the handle.
void cancelThread(ThreadHandle* handle);

// Applies a scheduling priority to the thread; false when the system
// refuses (raising a priority usually needs privileges).
bool setThreadPriority(ThreadHandle* handle, ThreadPriority priority);

// True when called on the thread the handle stands for.
bool isCurrentThread(const ThreadHandle* handle);

// The processors this process may run on (its affinity), at least 1: a
// process pinned to one core counts one, whatever the machine holds.
unsigned usableProcessorCount();
} // namespace ketra::platform
