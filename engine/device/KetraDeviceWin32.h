#pragma once

#include <memory>

#include "engine/audio/OpenALDeviceOpening.h"
#include "engine/device/KetraDevice.h"
#include "engine/device/SurfacePresenter.h"
#include "engine/platform/GLContext.h"
#include "engine/platform/Window.h"

namespace ketra
{
// The device with a window: builds the window and the drivers by type,
// pumps the window's messages and translates them into engine events.
class CKetraDeviceWin32 : public CKetraDevice, public ISurfacePresenter
{
public:
    // Builds the whole device: display modes, window, audio device, video
    // driver and the engine services, in this order.  A given timer is
    // taken over as in CKetraDevice.
    explicit CKetraDeviceWin32(const SKetraCreationParameters& parameters, core::CTimer* timer = nullptr);
    ~CKetraDeviceWin32() override;

    bool applyVideoParameters(const SKetraCreationParameters& parameters) override;
    bool openDisplay(u32 driverType) override;
    bool applyAudioParameters(const SKetraAudioParameters& parameters) override;
    void prepareAudioDevice(const SKetraAudioParameters& parameters) override;
    void discardPreparedAudioDevice() override;
    void openPendingAudioDevice() override;
    // Whether the audio device waits to be made after the first picture.
    bool isAudioDevicePending() const { return m_audioPending; }
    bool run() override;
    void closeDevice() override;
    void setWindowCaption(const core::stringw& caption) override;
    bool isWindowActive() const override { return m_active; }
    bool isWindowMinimized() const override;
    void hideWindow() override;
    bool setGammaRamp(f32 red, f32 green, f32 blue, f32 brightness, f32 contrast) override;
    bool getGammaRamp(f32& red, f32& green, f32& blue, f32& brightness, f32& contrast) override;
    bool openURL(const c8* url) override;
    // Window null is the device's window (a platform::CWindow otherwise).
    bool present(video::CImageBuffer* image, void* window, const core::recti* sourceRect) override;

    // What the loss of the display does before the process ends (the
    // platform runs it then): the global device's audio device is closed
    // in order, so that its thread does not meet the sound system's own end
    // at exit.  Safe to call at any time.
    static void onDisplayLost();

    // One channel's ramp of 256 entries from its gamma, the brightness and
    // the contrast; and the gamma a ramp shows (1 when none can be read).
    static void buildGammaRamp(f32 gamma, f32 brightness, f32 contrast, u16* ramp);
    static f32 gammaFromRamp(const u16* ramp);

    // Sleeps; with pauseGameClock the game clock stands still meanwhile.
    void sleep(u32 milliseconds, bool pauseGameClock);

    // Translates one window message into engine events; the answer is what
    // a window procedure returns (0, 1, or that of the default processing).
    s64 windowProc(const platform::SWindowMessage& message);

    // The window of the device (null without one); its backend window is
    // what an OpenGL context is made for.
    platform::CWindow* getWindow() const { return m_window.get(); }
    bool isClosed() const { return m_closed; }
    bool isVisible() const { return m_visible; }
    bool isResizePending() const { return m_resizePending; }
    s32 getCaptureCount() const { return m_captureCount; }

protected:
    // What the window procedure asks of the window; tests without a display
    // replace them.
    virtual void getClientSize(s32& width, s32& height) const;
    virtual void setMouseCapture(bool capture);
    virtual bool hasMouseCapture() const;

    // Applies a pending resize to the video driver.
    void handleResize();

private:
    s64 defaultWindowProc(const platform::SWindowMessage& message);
    // The steps of windowProc for the messages that take more than a line.
    void onWindowDestroyed();
    void onApplicationActivated(bool active);
    s64 onSystemCommand(const platform::SWindowMessage& message);
    void onMouseButtonDown(const platform::SWindowMessage& message);
    void onMouseButtonUp(const platform::SWindowMessage& message);
    void onMouseWheel(const platform::SWindowMessage& message);
    void destroyWindow();
    // Opens the display once, for a driver of the given type to come.
    bool startDisplay(u32 driverType);
    void readDisplayModes();
    bool createWindow();
    // A window for OpenGL when the display has none with the requested
    // multisampling or stencil buffer: fewer samples, then no stencil.
    platform::CWindow* createGLWindowWithFewerBuffers(const platform::SWindowDescription& description,
                                                      platform::SGLContextRequest request);
    bool createVideoDriver();
    // The window's icon from "icon.ico", when the program has one.
    void setWindowIcon();
    bool createAudioDevice();
    // On each turn of the loop while the audio device waits: its opening
    // starts once the first picture was drawn, and the device is made when
    // the opening has ended.
    void advancePendingAudioDevice();
    bool switchToFullScreen(u32 width, u32 height, u32 bits);
    void applyWindowStyle();
    void resizeWindow();
    void postKey(bool down, const platform::SWindowMessage& message);

    std::unique_ptr<platform::CWindow> m_window;
    // An OpenAL device being opened on a thread of its own, taken up by the
    // next audio device made.
    core::ref_ptr<audio::COpenALDeviceOpening> m_audioOpening;
    // The next OpenAL device asked for waits for the first picture.
    bool m_audioAfterFirstPicture = false;
    // An audio device was asked for and waits to be made.
    bool m_audioPending = false;
    bool m_displayStarted = false;
    bool m_visible = true;
    bool m_active = true;
    bool m_resizePending = false;
    bool m_closed = false;
    s32 m_captureCount = 0;
    // Modifier states read on the last key-down, reused by the key-up.
    u8 m_keyShift = 0;
    u8 m_keyControl = 0;
    u8 m_keyAlt = 0;
};

// Builds the window device.  Accepted when a video driver was made or the
// null driver was asked for: it becomes the global device.  Otherwise it is
// closed and dropped, and the result is null.
CKetraDevice* createDeviceWin32(const SKetraCreationParameters& parameters);

// Hands a message to the device that owns its window; 0 when none does.
s64 windowTableProc(const platform::SWindowMessage& message);
} // namespace ketra
