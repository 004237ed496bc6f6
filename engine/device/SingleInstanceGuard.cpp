/*
 * Makes one attempt at the process lock, in the constructor, and turns its result into the flags
 * the accessors read. Both a lock held elsewhere and a failed attempt make
 * isAnotherInstanceRunning true. Nothing after the constructor changes the flags, not even
 * release; setWindowHandle may follow once a window exists.
 */
#include "engine/device/SingleInstanceGuard.h"

#include <string>

#include "engine/core/Logger.h"
#include "engine/platform/X11Window.h"

namespace ketra
{
CSingleInstanceGuard::CSingleInstanceGuard(const c8* name, const c8* saveFolder)
{
    const std::string path = platform::processLockPath(name ? name : "");
    u64 windowHandle = 0;
    std::string error;
    switch (m_lock.acquire(path, windowHandle, error, saveFolder ? std::string(saveFolder) : std::string()))
    {
    case platform::ProcessLock::Result::Acquired:
        if (!m_lock.canStoreValue())
            logLine(core::stringc("The single-instance guard holds, but cannot store the window handle "
                                  "(a later start cannot bring this window forward): ") +
                        path.c_str(),
                    LOG_WARNING);
        break;
    case platform::ProcessLock::Result::HeldElsewhere:
        m_anotherInstance = true;
        // 0: the first instance has no window yet; nothing to activate.
        if (windowHandle != 0)
            platform::x11BringWindowToFront(windowHandle);
        break;
    case platform::ProcessLock::Result::Failed:
        // m_anotherInstance stays false here, so hasNoGuard can tell a failed lock from a real
        // second instance.
        m_noGuard = true;
        m_failure = error;
        logLine(core::stringc("Could not create the single-instance guard: ") + error.c_str(), LOG_ERROR);
        break;
    }
}

CSingleInstanceGuard::~CSingleInstanceGuard()
{
    release();
}

void CSingleInstanceGuard::setWindowHandle(u64 windowHandle)
{
    // Without a lock that can store a value nothing is written or logged: the constructor has
    // already warned of that case.
    if (m_lock.canStoreValue() && !m_lock.writeValue(windowHandle))
        logLine("Could not store the window handle in the single-instance guard.", LOG_WARNING);
}

void CSingleInstanceGuard::release()
{
    m_lock.release();
}
} // namespace ketra
