#pragma once

#include <string>

#include "engine/core/Types.h"
#include "engine/platform/ProcessLock.h"

namespace ketra
{
// Keeps a second copy of the game from running.  The first instance holds a
// named lock (a locked file that the kernel releases when the holder ends,
// even by a crash) carrying its window id; a later instance finds the lock
// taken, brings that window to the front and is told to end.
//
// The program builds one guard, usually as a static object, with the name
// "VediZazida Instance" and the players' save folder: the lock needs no
// write (see platform::ProcessLock), and the save folder itself is locked
// too, so the guard holds on a full or read-only disk.  When no lock can be
// had at all, two copies could write over each other's saves: the guard
// answers as if another copy ran, and hasNoGuard tells why.
class CSingleInstanceGuard
{
public:
    explicit CSingleInstanceGuard(const c8* name, const c8* saveFolder = nullptr);
    ~CSingleInstanceGuard();
    CSingleInstanceGuard(const CSingleInstanceGuard&) = delete;
    CSingleInstanceGuard& operator=(const CSingleInstanceGuard&) = delete;

    // True when another instance holds the lock, or when no lock could be
    // had; the program then ends with exit code 0.
    bool isAnotherInstanceRunning() const { return m_anotherInstance || m_noGuard; }
    bool isSecondInstance() const { return m_anotherInstance || m_noGuard; }
    // No lock could be had, and why.
    bool hasNoGuard() const { return m_noGuard; }
    const std::string& getFailure() const { return m_failure; }

    // True while this instance holds the lock.
    bool isHeld() const { return m_lock.isHeld(); }

    // Stores the window id (the X11 window id) for later instances to bring
    // forward; nothing when the lock is not held.
    void setWindowHandle(u64 windowHandle);

    // Gives the lock up (also done on destruction).
    void release();

private:
    platform::ProcessLock m_lock;
    bool m_anotherInstance = false;
    bool m_noGuard = false;
    std::string m_failure;
};
} // namespace ketra
