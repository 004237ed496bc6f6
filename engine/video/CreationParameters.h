#pragma once

#include "engine/core/Rect.h"
#include "engine/core/Types.h"
#include "engine/video/VideoTypes.h"

namespace ketra
{
// Which audio device the device builds: 0 the null device, 1 OpenAL,
// 3 a device that is not available here.
enum EAudioDriverType : u32
{
    EAT_NULL = 0,
    EAT_OPENAL = 1,
    EAT_QT = 3,
};

struct SKetraAudioParameters
{
    u32 driverType = EAT_NULL;
    // The OpenAL device runs its own update thread.
    bool useUpdateThread = false;
};

// What the device is built from; copied into the device.
struct SKetraCreationParameters
{
    u32 driverType = video::EDT_NULL;
    // Client area; a width or height of 0xFFFFFFFF with an external window
    // takes that window's size.
    core::dimension2du windowSize = core::dimension2du(800, 600);
    u32 bits = 16;
    u8 zBufferBits = 16;
    bool fullscreen = false;
    // A windowed window gets a sizing frame and a maximize box.
    bool resizable = false;
    bool stencilBuffer = false;
    bool vsync = false;
    u8 antiAlias = 0;
    // In full screen, the window size becomes the desktop size.
    bool fullscreenAtDesktopResolution = false;
    bool highPrecisionFPU = false;
    // An existing native window (its X11 id) to render into; null asks the
    // device for a window of its own.  Once the device has its window this
    // holds the device's platform::CWindow, whose backend window carries the
    // OpenGL context.
    void* windowHandle = nullptr;
    SKetraAudioParameters audio;

    // Copies everything before the audio part.
    void copyVideoPart(const SKetraCreationParameters& other)
    {
        const SKetraAudioParameters keep = audio;
        *this = other;
        audio = keep;
    }
};
} // namespace ketra
