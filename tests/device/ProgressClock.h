#pragma once

// The clock of a wait's limit: the wall time since it started less the time
// the waiting thread (and a child process's main thread, when given, or
// every thread of this process) spent ready to run but kept from a processor
// by other work.  On an idle machine it is the wall time; on a loaded one a
// limit stretches by as much as the test was held up, so a wait fails on a
// lack of progress, not on a busy machine.

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace ketra::test
{
class CProgressClock
{
public:
    // `pid`: the child process (or a thread of this process, by its id)
    // whose progress counts too, or 0 when none.
    explicit CProgressClock(int pid = 0)
        : m_pid(pid), m_start(std::chrono::steady_clock::now()), m_ownAtStart(waitedForProcessor(ownSchedstat())),
          m_childAtStart(pid > 0 ? waitedForProcessor(childSchedstat(pid)) : 0.0)
    {
    }

    // A clock that follows every thread of this process, for a wait on work
    // done by threads the test did not start itself (a library's mixer or
    // update thread): the thread held up longest sets the pace.
    static CProgressClock ofThisProcess()
    {
        CProgressClock clock;
        clock.m_followsThreads = true;
        clock.m_threadsAtStart = ownThreads();
        return clock;
    }

    // Seconds of progress since the clock started.
    double seconds() const
    {
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
        // The test's waits and the child's work both need a processor: the
        // one held up longer sets the pace.  A child that has ended tells
        // nothing more.
        double heldUp = waitedForProcessor(ownSchedstat()) - m_ownAtStart;
        if (m_pid > 0)
            heldUp = std::max(heldUp, waitedForProcessor(childSchedstat(m_pid)) - m_childAtStart);
        if (m_followsThreads)
        {
            // A thread started since the clock started counts all its waits.
            for (const auto& [thread, waited] : ownThreads())
            {
                double atStart = 0.0;
                for (const auto& [known, knownWaited] : m_threadsAtStart)
                    if (known == thread)
                        atStart = knownWaited;
                heldUp = std::max(heldUp, waited - atStart);
            }
        }
        return wall - std::max(0.0, heldUp);
    }

private:
    // Each thread of this process with the seconds it has waited for a
    // processor.
    using SThreadWaits = std::vector<std::pair<int, double>>;

    static SThreadWaits ownThreads()
    {
        SThreadWaits threads;
        if (DIR* tasks = opendir("/proc/self/task"))
        {
            while (const dirent* entry = readdir(tasks))
            {
                const int thread = std::atoi(entry->d_name);
                if (thread > 0)
                    threads.emplace_back(
                        thread, waitedForProcessor("/proc/self/task/" + std::string(entry->d_name) + "/schedstat"));
            }
            closedir(tasks);
        }
        return threads;
    }

    static const char* ownSchedstat() { return "/proc/thread-self/schedstat"; }
    static std::string childSchedstat(int pid) { return "/proc/" + std::to_string(pid) + "/schedstat"; }

    // Seconds a thread has spent ready to run but waiting for a processor
    // (the second field of its schedstat); 0 where the kernel does not tell.
    static double waitedForProcessor(const std::string& schedstat)
    {
        std::ifstream in(schedstat);
        unsigned long long running = 0, waiting = 0;
        if (!(in >> running >> waiting))
            return 0.0;
        return static_cast<double>(waiting) / 1e9;
    }

    int m_pid;
    std::chrono::steady_clock::time_point m_start;
    double m_ownAtStart;
    double m_childAtStart;
    bool m_followsThreads = false;
    SThreadWaits m_threadsAtStart;
};
} // namespace ketra::test
