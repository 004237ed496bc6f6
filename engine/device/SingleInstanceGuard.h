#pragma once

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
// "VediZazida Instance".  When the lock cannot be made at all (no writable
// folder, for instance) that is logged and the program starts anyway: an
// unusable guard must not look like a running copy.
class CSingleInstanceGuard
{
public:
    explicit CSingleInstanceGuard(const c8* name);
    ~CSingleInstanceGuard();
    CSingleInstanceGuard(const CSingleInstanceGuard&) = delete;
    CSingleInstanceGuard& operator=(const CSingleInstanceGuard&) = delete;

    // True when another instance holds the lock; the program then ends with
    // exit code 0.
    bool isAnotherInstanceRunning() const { return m_anotherInstance; }
    bool isSecondInstance() const { return m_anotherInstance; }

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
};
} // namespace ketra
