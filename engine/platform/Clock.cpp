/*
 * Reads the monotonic and wall clocks and puts threads to sleep. Both monotonic readings come from
 * CLOCK_MONOTONIC, so setting the wall clock does not move them. The two text functions share one
 * helper for the local time and write a fixed text when it fails.
 */
#include "engine/platform/Clock.h"

#include <cerrno>
#include <cstdio>
#include <ctime>

#include <sched.h>

namespace ketra::platform
{
namespace
{
bool localNow(std::tm& out)
{
    const std::time_t now = std::time(nullptr);
    return localtime_r(&now, &out) != nullptr;
}
} // namespace

std::uint64_t getMonotonicMicroseconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000u;
}

std::uint32_t getMonotonicMilliseconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const std::uint64_t ms =
        static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
    // Keeps the low 32 bits: 4294967295 is followed by 0, and an unsigned difference of two
    // readings stays right across that step.
    return static_cast<std::uint32_t>(ms);
}

void sleepMilliseconds(std::uint32_t milliseconds)
{
    if (milliseconds == 0)
    {
        sched_yield();
        return;
    }
    timespec wanted{};
    wanted.tv_sec = static_cast<time_t>(milliseconds / 1000u);
    // 1500 ms becomes 1 s and 500000000 ns; nanosleep refuses a tv_nsec of 1000000000 or more.
    wanted.tv_nsec = static_cast<long>(milliseconds % 1000u) * 1000000L;
    // A signal may cut the sleep short: sleep on for what is left.
    while (nanosleep(&wanted, &wanted) != 0 && errno == EINTR)
    {
    }
}

void getLocalDateText(char* date9)
{
    std::tm t{};
    if (!localNow(t) || std::strftime(date9, 9, "%m/%d/%y", &t) == 0)
        std::snprintf(date9, 9, "00/00/00");
}

void getLocalTimeText(char* time9)
{
    std::tm t{};
    if (!localNow(t) || std::strftime(time9, 9, "%H:%M:%S", &t) == 0)
        std::snprintf(time9, 9, "00:00:00");
}
} // namespace ketra::platform
