#pragma once

// Tests that move the pointer or read what it shows share one pointer per
// display with every other test process; this lock (a file per display)
// lets one such test run at a time.

#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace ketra::test
{
class PointerLock
{
public:
    PointerLock()
    {
        const char* display = std::getenv("DISPLAY");
        std::string path = "/tmp/ketra-pointer-test";
        for (const char* c = display ? display : ""; *c; ++c)
            path += (*c == '/' ? '_' : *c);
        path += ".lock";
        m_fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (m_fd >= 0)
            flock(m_fd, LOCK_EX);
    }
    ~PointerLock()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    PointerLock(const PointerLock&) = delete;
    PointerLock& operator=(const PointerLock&) = delete;

private:
    int m_fd = -1;
};
} // namespace ketra::test
