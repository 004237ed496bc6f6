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

namespace
{
// Locks an open file without waiting: 0, or the system's error
// (EWOULDBLOCK when another open holds it).
int lockNow(int fd)
{
    int rc;
    do
        rc = flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : errno;
}

int makeFolderLevels(const std::string& folder)
{
    struct stat info
    {
    };
    if (::stat(folder.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
    const std::string::size_type last = folder.find_last_not_of('/');
    const std::string::size_type slash = last == std::string::npos ? std::string::npos : folder.rfind('/', last);
    if (slash != std::string::npos && slash > 0)
        if (const int code = makeFolderLevels(folder.substr(0, slash)))
            return code;
    if (::mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST)
        return 0;
    return errno;
}
} // namespace

ProcessLock::Result ProcessLock::acquire(const std::string& path, std::uint64_t& storedValue, std::string& error,
                                         const std::string& folder)
{
    storedValue = 0;
    release();
    error.clear();

    // Close-on-exec: a lock inherited by a child program would outlive us.
    // No-follow: the fallback folder is shared, a planted link must not
    // redirect our writes.  A lock file that cannot be written (a read-only
    // folder or disk) still locks when it is there.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
    {
        const int openError = errno;
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            error = "cannot open \"" + path + "\": " + std::strerror(openError);
    }
    // flock belongs to the open file, not the process: a second open in the
    // same process conflicts as another process would, and a child never
    // inherits it thanks to close-on-exec.
    if (fd >= 0)
    {
        const int lockError = lockNow(fd);
        if (lockError == EWOULDBLOCK)
        {
            storedValue = readStoredValue(fd);
            close(fd);
            return Result::HeldElsewhere;
        }
        if (lockError != 0)
        {
            close(fd);
            fd = -1;
            error = "cannot lock \"" + path + "\": " + std::strerror(lockError);
        }
    }
    m_fd = fd;

    if (!folder.empty())
    {
        const int madeError = makeFolderLevels(folder);
        const int dir = madeError ? -1 : open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const int folderError = madeError ? madeError : (dir < 0 ? errno : lockNow(dir));
        if (folderError == EWOULDBLOCK)
        {
            close(dir);
            release();
            return Result::HeldElsewhere;
        }
        if (folderError == 0)
            m_folderFd = dir;
        else
        {
            if (dir >= 0)
                close(dir);
            error += std::string(error.empty() ? "" : "; ") + "cannot lock the folder \"" + folder +
                     "\": " + std::strerror(folderError);
        }
    }
    if (!isHeld())
        return Result::Failed;
    // The number needs a disk that takes it: the lock holds without it.
    m_valueWritable = m_fd >= 0 && writeValue(0);
    error.clear();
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
    for (int* held : {&m_fd, &m_folderFd})
    {
        if (*held < 0)
            continue;
        flock(*held, LOCK_UN);
        close(*held);
        *held = -1;
    }
    m_valueWritable = false;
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
