#pragma once

// Starts the platform's video part on the test display.  A busy X server
// refuses a connection now and then, and SDL would then fall back to a
// window system without real windows: insist on X11 and retry instead.

#include <dlfcn.h>

#include <cstdlib>

#include "engine/platform/Clock.h"
#include "engine/platform/Window.h"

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
        for (const char* name : {"libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
            dlopen(name, RTLD_NOW | RTLD_NODELETE | RTLD_GLOBAL);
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
