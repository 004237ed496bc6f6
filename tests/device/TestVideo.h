#pragma once

// Starts the platform's video part on the test display.  A busy X server
// refuses a connection now and then, and SDL would then fall back to a
// window system without real windows: insist on X11 and retry instead.

#include <cstdlib>

#include "engine/platform/Clock.h"
#include "engine/platform/Window.h"

namespace ketra::test
{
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
