#pragma once

#include <cstdint>
#include <string>

namespace ketra::platform
{
// A lock shared between processes: an exclusively locked file.  The kernel
// drops the lock when its holder ends in any way (even SIGKILL), so a crashed
// holder never blocks a later start.  The file also carries one number, the
// holder's window id, which other processes may read while it is locked.
//
// A lock needs no write: a lock file that is there opens for reading when
// it cannot be written, and the number is only written where the disk takes
// it.  A folder given beside the file is locked as well, itself (a folder
// locks on a full or read-only disk too): two holders meet on either, so the
// lock holds wherever one of the two can be had.
class ProcessLock
{
public:
    enum class Result
    {
        Acquired,      // this object now holds the lock
        HeldElsewhere, // another open lock (usually another process) holds it
        Failed,        // the lock file could not be opened or locked
    };

    ProcessLock() = default;
    ~ProcessLock();
    ProcessLock(const ProcessLock&) = delete;
    ProcessLock& operator=(const ProcessLock&) = delete;

    // Opens "<folder>/<name>.lock" (creating it) and tries to lock it
    // without waiting, and `folder` itself when it is given (made when it is
    // missing).  When either is held elsewhere the stored number is read
    // into storedValue (0 when none is stored yet or only the folder is
    // held).  Failed only when neither could be locked; the reasons are put
    // into error.
    Result acquire(const std::string& path, std::uint64_t& storedValue, std::string& error,
                   const std::string& folder = std::string());

    bool isHeld() const { return m_fd >= 0 || m_folderFd >= 0; }
    // Whether the number can be stored (the lock file is held and took it).
    bool canStoreValue() const { return m_fd >= 0 && m_valueWritable; }

    // Replaces the stored number; only while held.
    bool writeValue(std::uint64_t value);

    // Unlocks and closes.  The file stays: removing it could let two
    // processes lock two different files of the same name.
    void release();

private:
    int m_fd = -1;
    int m_folderFd = -1;
    bool m_valueWritable = false;
};

// Where the lock of the given name lives: $KETRA_LOCK_DIR when set (tests),
// else $XDG_RUNTIME_DIR, else /tmp with the user id in the name, so users
// do not block each other.  Slashes in the name become underscores.
std::string processLockPath(const std::string& name);
} // namespace ketra::platform
