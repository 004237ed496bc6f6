#pragma once

// Starts the helper programs of tests/programs (built beside the test
// executables) with pipes on their standard input and output.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <string>
#include <utility>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ProgressClock.h"

extern char** environ;

namespace ketra::test
{
// The folder of the running test executable, with a trailing slash.
inline std::string testBinaryFolder()
{
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return "./";
    std::string text(path, static_cast<size_t>(length));
    return text.substr(0, text.rfind('/') + 1);
}

class ChildProcess
{
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess()
    {
        if (m_pid > 0)
        {
            killNow();
            int status = 0;
            waitpid(m_pid, &status, 0);
        }
        closeInput();
        if (m_output >= 0)
            close(m_output);
    }

    // With mergeErrors the child's standard error goes into the same pipe.
    bool start(const std::string& program, const std::vector<std::string>& arguments = {}, bool mergeErrors = false)
    {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0)
            return false;
        if (pipe2(out, O_CLOEXEC) != 0)
        {
            close(in[0]);
            close(in[1]);
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // A group of its own, so that whatever the child starts (a message
        // box shown from a forked process, say) ends with it.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        if (mergeErrors)
            posix_spawn_file_actions_adddup2(&actions, out[1], 2);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        const int rc = posix_spawn(&m_pid, program.c_str(), &actions, &attributes, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        close(in[0]);
        close(out[1]);
        m_input = in[1];
        m_output = out[0];
        if (rc != 0)
            m_pid = -1;
        return rc == 0;
    }

    // Reads one line of the child's output, waiting at most the given time
    // of progress (see CProgressClock: a child or a test held up by a busy
    // machine gets the time back).  A line only partly written when the time
    // is up is kept for the next call, which goes on with it, and the call
    // answers an empty line: a child written to in pieces ("r", then
    // "eady\n") is never read as two lines.  At the end of the output the
    // text still pending is answered as the last line.
    std::string readLine(int timeoutMs)
    {
        std::string& line = m_partial;
        const CProgressClock clock(m_pid > 0 ? m_pid : 0);
        const double limit = timeoutMs / 1000.0;
        for (size_t count = 0;; ++count)
        {
            pollfd fd = {m_output, POLLIN, 0};
            // The clock is read when the child has nothing to say, and every
            // 256 characters while it talks.
            int ready = poll(&fd, 1, 0);
            if (ready <= 0 || count % 256 == 255)
            {
                const double left = limit - clock.seconds();
                if (left <= 0.0)
                    return std::string();
                if (ready <= 0)
                {
                    // Short slices, so that the limit follows the clock.
                    if (poll(&fd, 1, static_cast<int>(std::min(left, 0.1) * 1000) + 1) <= 0)
                        continue;
                }
            }
            char c;
            if (read(m_output, &c, 1) != 1)
                break;
            if (c == '\n')
                return std::exchange(line, std::string());
            line += c;
        }
        return std::exchange(line, std::string());
    }

    void closeInput()
    {
        if (m_input >= 0)
            close(m_input);
        m_input = -1;
    }

    // The child's process id while it runs (not yet waited for), else -1.
    int pid() const { return m_pid; }

    // Waits for the end; answers the wait status, or -1 when the given time
    // of progress (see CProgressClock) has passed.
    int wait(int timeoutMs)
    {
        const CProgressClock clock(m_pid > 0 ? m_pid : 0);
        while (m_pid > 0)
        {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid)
            {
                m_pid = -1;
                return status;
            }
            if (clock.seconds() * 1000.0 >= timeoutMs)
                return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return -1;
    }

    // Sends the signal to the child alone.
    bool sendSignal(int signal) { return m_pid > 0 && kill(m_pid, signal) == 0; }

    void killNow()
    {
        if (m_pid > 0)
        {
            kill(-m_pid, SIGKILL);
            kill(m_pid, SIGKILL);
        }
    }

private:
    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    std::string m_partial; // a line begun but not yet ended
};
} // namespace ketra::test
