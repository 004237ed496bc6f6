// The clock of the player-like tests' waits runs with the game's progress:
// while the game's process waits for a processor that other work holds, the
// clock falls behind the wall clock, so a wait's limit holds under load.
#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/game/player/PlayerSession.h"

using namespace game::test;

namespace
{
// A process that only spins, on the one processor given.
int spinOn(int cpu)
{
    const int pid = fork();
    if (pid == 0)
    {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        sched_setaffinity(0, sizeof(one), &one);
        volatile unsigned long n = 0;
        for (;;)
            n = n + 1;
    }
    return pid;
}

void end(int pid)
{
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}
} // namespace

TEST(ProgressClock, FallsBehindTheWallClockWhileTheGameWaitsForAProcessor)
{
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
    int cpu = 0;
    while (!CPU_ISSET(cpu, &allowed))
        ++cpu;

    // Alone on its processor (on a busy machine, less), the game progresses
    // with most of the wall time; sharing it with another spinner, with at
    // most about half of it.
    const int game = spinOn(cpu);
    const int other = spinOn(cpu);
    ASSERT_GT(game, 0);
    ASSERT_GT(other, 0);
    const auto start = std::chrono::steady_clock::now();
    const CProgressClock clock(game);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double progress = clock.seconds();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    end(other);
    end(game);
    EXPECT_GE(progress, 0.0);
    EXPECT_LT(progress, 0.7 * wall) << "the game waited for its processor half of the time";

    // Without a game, the clock follows the test's own thread: a thread that
    // sleeps is never kept from a processor.
    const CProgressClock own;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_GE(own.seconds(), 0.25);
}

// The clock of a wait on this process's own threads (a library's mixer, say)
// falls behind the wall clock while any of them waits for a processor.
TEST(ProgressClock, FollowsTheThreadsOfThisProcess)
{
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
    int cpu = 0;
    while (!CPU_ISSET(cpu, &allowed))
        ++cpu;

    // A thread of this process shares its processor with a spinning process.
    std::atomic<bool> stop{false};
    std::atomic<bool> pinned{false};
    std::thread worker([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        sched_setaffinity(0, sizeof(one), &one);
        pinned = true;
        while (!stop)
        {
        }
    });
    while (!pinned)
        std::this_thread::yield();
    const int other = spinOn(cpu);
    ASSERT_GT(other, 0);
    const auto start = std::chrono::steady_clock::now();
    const auto clock = ketra::test::CProgressClock::ofThisProcess();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double progress = clock.seconds();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    end(other);
    stop = true;
    worker.join();
    EXPECT_GE(progress, 0.0);
    EXPECT_LT(progress, 0.7 * wall) << "the thread waited for its processor half of the time";
}
