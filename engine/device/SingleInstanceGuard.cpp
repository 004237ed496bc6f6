#include "engine/device/SingleInstanceGuard.h"

#include <string>

#include "engine/core/Logger.h"
#include "engine/platform/X11Window.h"

namespace ketra
{
CSingleInstanceGuard::CSingleInstanceGuard(const c8* name)
{
    const std::string path = platform::processLockPath(name ? name : "");
    u64 windowHandle = 0;
    std::string error;
    switch (m_lock.acquire(path, windowHandle, error))
    {
    case platform::ProcessLock::Result::Acquired:
        break;
    case platform::ProcessLock::Result::HeldElsewhere:
        m_anotherInstance = true;
        // 0: the first instance has no window yet; nothing to activate.
        if (windowHandle != 0)
            platform::x11BringWindowToFront(windowHandle);
        break;
    case platform::ProcessLock::Result::Failed:
        logLine(core::stringc("Could not create the single-instance guard, starting anyway: ") + error.c_str(),
                LOG_WARNING);
        break;
    }
}

CSingleInstanceGuard::~CSingleInstanceGuard()
{
    release();
}

void CSingleInstanceGuard::setWindowHandle(u64 windowHandle)
{
    if (m_lock.isHeld() && !m_lock.writeValue(windowHandle))
        logLine("Could not store the window handle in the single-instance guard.", LOG_WARNING);
}

void CSingleInstanceGuard::release()
{
    m_lock.release();
}
} // namespace ketra
