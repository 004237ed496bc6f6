/*
 * Checks the monotonic clocks against a short sleep, the shape of the local date and time texts,
 * the life of a thread from start to join, and the processor count under a narrowed affinity mask.
 * The thread test and its worker share one record, and the worker waits in it for its own handle.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include <pthread.h>
#include <sched.h>

#include "engine/platform/Clock.h"
#include "engine/platform/Thread.h"

using namespace ketra::platform;

TEST(PlatformClock, MonotonicAndSleeps)
{
    const std::uint32_t before = getMonotonicMilliseconds();
    const std::uint64_t beforeUs = getMonotonicMicroseconds();
    sleepMilliseconds(20);
    const std::uint32_t after = getMonotonicMilliseconds();
    // Unsigned subtraction stays right when the 32-bit counter wraps: from 0xFFFFFFFA to 14 it
    // gives 20.
    EXPECT_GE(after - before, 19u);
    EXPECT_LT(after - before, 5000u);
    EXPECT_GE(getMonotonicMicroseconds() - beforeUs, 19000u);
    sleepMilliseconds(0);

    // Eight characters and the closing zero.
    char date[9];
    char time[9];
    getLocalDateText(date);
    getLocalTimeText(time);
    EXPECT_EQ(std::strlen(date), 8u);
    EXPECT_EQ(date[2], '/');
    EXPECT_EQ(date[5], '/');
    EXPECT_EQ(std::strlen(time), 8u);
    EXPECT_EQ(time[2], ':');
    EXPECT_EQ(time[5], ':');
}

namespace
{
// The handle is a plain pointer; the atomic handleSet, stored after it, makes it visible to the
// worker.
struct Shared
{
    std::atomic<int> runs{0};
    std::atomic<bool> wasCurrent{false};
    ThreadHandle* handle = nullptr;
    std::atomic<bool> handleSet{false};
};

void work(void* raw)
{
    Shared* shared = static_cast<Shared*>(raw);
    ++shared->runs;
    // The worker can run before startThread has returned and its result is stored, so it waits for
    // the flag before it reads the handle.
    while (!shared->handleSet)
        sleepMilliseconds(1);
    shared->wasCurrent = isCurrentThread(shared->handle);
}
} // namespace

TEST(PlatformThread, StartsRunsAndJoins)
{
    Shared shared;
    shared.handle = startThread(&work, &shared);
    ASSERT_NE(shared.handle, nullptr);
    shared.handleSet = true;
    EXPECT_FALSE(isCurrentThread(shared.handle));
    // Lowering is allowed to anyone; a refused raise only answers false.
    EXPECT_TRUE(setThreadPriority(shared.handle, ThreadPriority::Lowest));
    setThreadPriority(shared.handle, ThreadPriority::Highest);
    joinThread(shared.handle);
    EXPECT_EQ(shared.runs.load(), 1);
    EXPECT_TRUE(shared.wasCurrent.load());

    EXPECT_EQ(startThread(nullptr, nullptr), nullptr);
    EXPECT_FALSE(setThreadPriority(nullptr, ThreadPriority::Normal));
    joinThread(nullptr);
}

TEST(PlatformThread, CountsOnlyTheProcessorsItMayRunOn)
{
    const unsigned all = usableProcessorCount();
    EXPECT_GE(all, 1u);
    // A thread pinned to one of them counts one, not the machine's.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    // Processor 0 may be outside the allowed set, so the first permitted one is searched.
    int first = 0;
    while (!CPU_ISSET(first, &allowed))
        ++first;
    unsigned pinnedCount = 0;
    // A thread of its own is pinned, which leaves the mask of the test's thread as it was. If
    // pinning fails, the count stays 0 and the check below fails.
    std::thread pinned([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        if (pthread_setaffinity_np(pthread_self(), sizeof one, &one) == 0)
            pinnedCount = usableProcessorCount();
    });
    pinned.join();
    EXPECT_EQ(pinnedCount, 1u);
}
