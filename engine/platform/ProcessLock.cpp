#include "engine/platform/ProcessLock.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ketra::platform
{
namespace
{
std::uint64_t readStoredValue(int fd)
{
    char text[32];
    const ssize_t got = pread(fd, text, sizeof(text) - 1, 0);
    if (got <= 0)
        return 0;
    std::uint64_t value = 0;
    for (ssize_t i = 0; i < got && text[i] >= '0' && text[i] <= '9'; ++i)
    {
        const std::uint64_t digit = static_cast<std::uint64_t>(text[i] - '0');
        if (value > (UINT64_MAX - digit) / 10)
            return 0; // not a number this lock ever wrote
        value = value * 10 + digit;
    }
    return value;
}
} // namespace

ProcessLock::~ProcessLock()
{
    release();
}

ProcessLock::Result ProcessLock::acquire(const std::string& path, std::uint64_t& storedValue, std::string& error)
{
    storedValue = 0;
    release();

    // Close-on-exec: a lock inherited by a child program would outlive us.
    // No-follow: the fallback folder is shared, a planted link must not
    // redirect our writes.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
    {
        error = "cannot open \"" + path + "\": " + std::strerror(errno);
        return Result::Failed;
    }

    // flock belongs to the open file, not the process: a second open in the
    // same process conflicts as another process would, and a child never
    // inherits it thanks to close-on-exec.
    int rc;
    do
        rc = flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0)
    {
        const int lockError = errno;
        if (lockError == EWOULDBLOCK)
        {
            storedValue = readStoredValue(fd);
            close(fd);
            return Result::HeldElsewhere;
        }
        close(fd);
        error = "cannot lock \"" + path + "\": " + std::strerror(lockError);
        return Result::Failed;
    }

    m_fd = fd;
    if (!writeValue(0))
    {
        error = "cannot write \"" + path + "\": " + std::strerror(errno);
        release();
        return Result::Failed;
    }
    return Result::Acquired;
}

bool ProcessLock::writeValue(std::uint64_t value)
{
    if (m_fd < 0)
        return false;
    // Always 20 digits and a line end, written in one go at the start: a
    // reader sees the old or the new number, never an emptied file, and
    // stops at the first character that is not a digit.
    char text[21];
    for (int i = 19; i >= 0; --i)
    {
        text[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    text[20] = '\n';
    return pwrite(m_fd, text, sizeof(text), 0) == static_cast<ssize_t>(sizeof(text));
}

void ProcessLock::release()
{
    if (m_fd < 0)
        return;
    flock(m_fd, LOCK_UN);
    close(m_fd);
    m_fd = -1;
}

std::string processLockPath(const std::string& name)
{
    std::string fileName = name.empty() ? std::string("lock") : name;
    for (char& c : fileName)
        if (c == '/')
            c = '_';

    const char* folder = std::getenv("KETRA_LOCK_DIR");
    if (!folder || !*folder)
        folder = std::getenv("XDG_RUNTIME_DIR");
    if (folder && *folder)
    {
        std::string path(folder);
        if (path.back() != '/')
            path += '/';
        return path + fileName + ".lock";
    }
    return "/tmp/" + fileName + "." + std::to_string(static_cast<unsigned long>(getuid())) + ".lock";
}
} // namespace ketra::platform
