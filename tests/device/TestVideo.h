#pragma once

// Starts the platform's video part on the test display.  A busy X server
// refuses a connection now and then, and SDL would then fall back to a
// window system without real windows: insist on X11 and retry instead.


#include <cstdlib>

#include "engine/platform/Clock.h"
#include "engine/platform/Window.h"
#include "tests/video/opengl/SystemGLModules.h"

namespace ketra::test
{
// The system's OpenGL modules stay loaded until exit, so the leak checker
// can still name what they allocated (and their known leaks are not
// reported as unknown ones), and the software renderer draws in the calling
// thread: the leak checker stops every thread at exit and trips over the
// renderer's workers.  Call before a window or driver with OpenGL is made.
inline void keepSystemGLModulesLoaded()
{
    static const bool done = [] {
        setenv("LP_NUM_THREADS", "0", 0);
        ketra::test::loadSystemGLModules();
        return true;
    }();
    (void)done;
}

inline bool startTestVideo()
{
    setenv("SDL_VIDEODRIVER", "x11", 0);
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        if (platform::initVideo())
            return true;
        platform::sleepMilliseconds(50);
    }
    return false;
}
} // namespace ketra::test
