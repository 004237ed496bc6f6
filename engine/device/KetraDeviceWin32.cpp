/*
 * Builds the window, video driver and audio device from the creation parameters, and turns window
 * messages into engine events and frame steps. The constructor sets up file system, display,
 * window, audio, video and services in that order; applyVideoParameters and applyAudioParameters
 * later replace the video and audio parts. For a window of its own, a turn of run either fetches
 * one message, passed through the window table to the owning device's windowProc, or does pending
 * resize work and one frame step. The flags m_visible, m_active, m_resizePending and m_closed join
 * the two paths: message handling sets them and later turns of run read them. Opening the sound
 * device can be put off until m_renderedOnce is set.
 */
#include "engine/device/KetraDeviceWin32.h"

#include <cmath>
#include <string>

#include "engine/audio/NullAudioDevice.h"
#include "engine/core/Logger.h"
#include "engine/core/KeyCodes.h"
#include "engine/core/PropertyContainer.h"
#include "engine/core/Timer.h"
#include "engine/core/Utf8.h"
#include "engine/core/EventInput.h"
#include "engine/core/EventSystem.h"
#include "engine/device/Win32Cursor.h"
#include "engine/device/Win32SystemInfo.h"
#include "engine/io/Win32FileSystem.h"
#include "engine/platform/Clock.h"
#include "engine/platform/GLContext.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/video/NullDriver.h"
#include "engine/video/d3d/Direct3DFactory.h"
#include "engine/video/opengl/GLDriver.h"

namespace ketra
{
namespace
{
using platform::EWindowMessage;
using platform::SWindowMessage;

// Which device owns which window.
struct SWindowTableEntry
{
    u32 windowId;
    // Not owned: the device's destructor has to take its entries out, or windowTableProc would
    // call into a dead object.
    CKetraDeviceWin32* device;
    bool operator==(const SWindowTableEntry& other) const { return windowId == other.windowId && device == other.device; }
};

// A static local is built on the first call, so the table is ready no matter which static object
// or device asks for it first. All devices of the process share it.
core::array<SWindowTableEntry>& windowTable()
{
    static core::array<SWindowTableEntry> table;
    return table;
}

void removeFromWindowTable(CKetraDeviceWin32* device)
{
    core::array<SWindowTableEntry>& table = windowTable();
    // After an erase the index stays where it is, because another entry may now stand at that
    // place and has to be tested too.
    for (u32 i = 0; i < table.size();)
    {
        if (table[i].device == device)
            table.erase(i);
        else
            ++i;
    }
}

core::stringc numberText(s32 value)
{
    return core::stringc(value);
}

// The Direct3D drivers draw through the layer's OpenGL back end.
bool drawsThroughOpenGL(u32 driverType)
{
    return driverType == video::EDT_OPENGL || driverType == video::EDT_DIRECT3D8 ||
           driverType == video::EDT_DIRECT3D9;
}
} // namespace

// Finds the receiver by window id, since one message loop may fetch messages for windows of
// several devices. A message for a window that is not in the table, such as one whose device is
// already being destroyed, is dropped with 0.
s64 windowTableProc(const SWindowMessage& message)
{
    const core::array<SWindowTableEntry>& table = windowTable();
    for (u32 i = 0; i < table.size(); ++i)
        if (table[i].windowId == message.windowId && table[i].device)
            return table[i].device->windowProc(message);
    return 0;
}

// No step's failure leaves the constructor as an error: the results are ignored and the member
// concerned stays null. createDeviceWin32 tests getVideoDriver afterwards to learn whether the
// device is usable.
CKetraDeviceWin32::CKetraDeviceWin32(const SKetraCreationParameters& parameters, core::CTimer* timer)
    : CKetraDevice(parameters, timer)
{
    m_systemInfo = core::adopt(new CWin32SystemInfo());
    logLine(m_systemInfo->getOperatingSystemVersion(), LOG_INFO);
    // The file system gets this device as its IFileSystemSettings, through which
    // getFileSystemSetting supplies the folder names.
    m_fileSystem = core::adopt(new io::CWin32FileSystem(this));

    // The display is only opened for a device that wants a window.
    if (m_parameters.driverType != video::EDT_NULL)
        startDisplay(m_parameters.driverType);

    // The window comes before the video driver because createWindow stores the window handle in
    // m_parameters, which createVideoDriver hands to the driver factories. The services come last,
    // as createServices works with the objects that exist by then.
    createWindow();
    createAudioDevice();
    createVideoDriver();
    createServices();
}

CKetraDeviceWin32::~CKetraDeviceWin32()
{
    // Leaves the table first, so that no message dispatched during the teardown reaches a
    // half-destroyed device.
    removeFromWindowTable(this);
    // The desktop mode is restored through the window, so this has to happen while the window
    // still exists.
    if (m_parameters.fullscreen && m_window)
        platform::restoreDesktopMode(m_window.get());
    // Everything that holds the video driver (whose context lives in the
    // window) or the window itself goes before the window.
    releaseServices();
    m_window = nullptr;
    // Balances the one successful initVideo of startDisplay, after the window is gone. A device
    // that never opened the display does not touch the video layer here.
    if (m_displayStarted)
        platform::shutdownVideo();
}

// Does its work once: after a success, later calls return true at once, so the driver type of the
// first successful call is the one that decides the argument of initVideo. After a failure
// m_displayStarted stays false and the next call tries again.
bool CKetraDeviceWin32::startDisplay(u32 driverType)
{
    if (m_displayStarted)
        return true;
    if (!platform::initVideo(drawsThroughOpenGL(driverType)))
    {
        logLine(core::stringc("Cannot reach the display: ") + platform::getLastError().c_str(), LOG_ERROR);
        return false;
    }
    m_displayStarted = true;
    // The handler is a static function and carries no device, which is why onDisplayLost goes
    // through the global one.
    platform::setDisplayLostHandler(&CKetraDeviceWin32::onDisplayLost);
    readDisplayModes();
    return true;
}

// With no global device, or one without an audio device, only the log line is written. The audio
// device is closed but not released here; the device object still owns it.
void CKetraDeviceWin32::onDisplayLost()
{
    logLine("The display was lost: the audio device is closed and the program ends.", LOG_ERROR);
    CKetraDevice* device = getGlobalDevice();
    if (audio::IAudioDevice* audio = device ? device->getAudioDevice() : nullptr)
        audio->close();
}

bool CKetraDeviceWin32::openDisplay(u32 driverType)
{
    return startDisplay(driverType);
}

// Runs once, from startDisplay, and so before this device has made a window or changed the display
// mode. The desktop mode stored here is the one applyVideoParameters later takes for
// fullscreenAtDesktopResolution.
void CKetraDeviceWin32::readDisplayModes()
{
    for (const platform::SDisplayMode& mode : platform::getDisplayModes())
        m_videoModeList->addMode(mode.width, mode.height, mode.bits);
    platform::SDisplayMode desktop;
    if (platform::getDesktopDisplayMode(desktop))
    {
        m_videoModeList->setDesktopMode(desktop.width, desktop.height, desktop.bits);
        m_videoModeList->setDisplayValues(desktop.width, desktop.height, desktop.bits);
    }
}

// True means that the device has a window afterwards. It is called again each time the video
// parameters change, and then keeps the window it has. For the null driver it returns false
// without opening the display, which is no error.
bool CKetraDeviceWin32::createWindow()
{
    if (m_parameters.driverType == video::EDT_NULL)
        return false;
    if (m_window)
    {
        // applyVideoParameters may just have overwritten the parameters, so the handle is put
        // back; the new driver then draws into the existing window.
        m_parameters.windowHandle = m_window.get();
        return true;
    }
    if (!startDisplay(m_parameters.driverType))
        return false;

    if (m_parameters.windowHandle)
    {
        // Render into a window made elsewhere: the handle is its native id.
        m_externalWindow = true;
        m_window.reset(platform::CWindow::adopt(reinterpret_cast<std::uintptr_t>(m_parameters.windowHandle)));
        if (!m_window)
        {
            logLine(platform::getLastError().c_str(), LOG_ERROR);
            logLine("Can't create window", LOG_ERROR);
            return false;
        }
        s32 width = 0;
        s32 height = 0;
        m_window->getClientSize(width, height);
        // If either dimension is 0xFFFFFFFF, both are taken from the window: an adopted window of
        // 1024 x 768 with an asked size of 0xFFFFFFFF x 600 gives 1024 x 768, and fullscreen is
        // switched off. Otherwise the window is resized to the asked size.
        if (m_parameters.windowSize.width == 0xFFFFFFFFu || m_parameters.windowSize.height == 0xFFFFFFFFu)
        {
            m_parameters.windowSize = core::dimension2du(static_cast<u32>(width), static_cast<u32>(height));
            m_parameters.fullscreen = false;
        }
        else
        {
            m_window->setClientSize(m_parameters.windowSize.width, m_parameters.windowSize.height);
        }
    }
    else
    {
        platform::SWindowDescription description;
        description.title = core::wideToUtf8(m_settings->getStringW("TitleCaption")).c_str();
        description.width = m_parameters.windowSize.width;
        description.height = m_parameters.windowSize.height;
        description.fullscreen = m_parameters.fullscreen;
        description.resizable = m_parameters.resizable;
        description.centered = !m_parameters.fullscreen;
        // The Direct3D drivers draw through the layer's OpenGL back end, so
        // their window carries an OpenGL frame buffer too.
        const bool direct3D = m_parameters.driverType == video::EDT_DIRECT3D8 ||
                              m_parameters.driverType == video::EDT_DIRECT3D9;
        description.opengl = drawsThroughOpenGL(m_parameters.driverType);
        platform::SGLContextRequest request;
        if (description.opengl)
        {
            // The frame buffer is chosen when the window is made: ask for
            // what the driver's context will ask for first.
            request.colorBits = m_parameters.bits;
            request.depthBits = 24;
            request.stencilBits = m_parameters.stencilBuffer ? 1 : 0;
            // Clamps the sample count to 16 and treats 0 and 1 as no multisampling: 1 gives 0, 4
            // stays 4 and 32 becomes 16.
            request.samples = m_parameters.antiAlias > 1 ? (m_parameters.antiAlias > 16 ? 16u : m_parameters.antiAlias) : 0;
            if (direct3D)
            {
                // The layer's device asks for 24 depth bits with 8 stencil
                // bits (D24S8) or none (D24X8), and offers no multisampling:
                // the drivers fall back to no anti-aliasing.
                request.stencilBits = m_parameters.stencilBuffer ? 8 : 0;
                request.samples = 0;
            }
            platform::setGLWindowAttributes(request);
        }
        // Only a window with an OpenGL frame buffer gets a second chance below, as there is
        // nothing to cut back in the request for another one.
        m_window.reset(platform::CWindow::create(description));
        if (!m_window && description.opengl)
            m_window.reset(createGLWindowWithFewerBuffers(description, request));
        if (!m_window)
        {
            logLine(platform::getLastError().c_str(), LOG_ERROR);
            logLine("Can't create window", LOG_ERROR);
            return false;
        }
        setWindowIcon();
    }
    // From here on the parameters name the device's window.
    m_parameters.windowHandle = m_window.get();
    // The new window counts as shown and focused before any message has said so. Otherwise run
    // would wait for a message as for a hidden window, and nothing would be drawn until one came.
    m_visible = m_active = true;
    // From here on windowTableProc can find this device. The early return for an existing window
    // keeps a second call from adding the same entry twice.
    windowTable().push_back({m_window->getId(), this});
    auto cursor = core::adopt(new CWin32Cursor(m_window.get()));
    cursor->setFullscreen(m_parameters.fullscreen);
    m_cursor = std::move(cursor);
    // The screen saver and monitor power-down stay off while the game runs.
    platform::disableScreenSaver();
    return true;
}

// Returns the first window that can be made from a reduced request, or null; the caller takes
// ownership and logs the error. The request is a copy, so the caller's own stays as asked. Samples
// are given up before the stencil buffer, and when a window without a stencil buffer is accepted
// m_parameters is changed to match.
platform::CWindow* CKetraDeviceWin32::createGLWindowWithFewerBuffers(const platform::SWindowDescription& description,
                                                                     platform::SGLContextRequest request)
{
    // The display offers no visual with the asked frame buffer, and a
    // window's visual cannot change later: try fewer samples, then no
    // stencil buffer.  The driver's context then takes what the window has.
    platform::CWindow* window = nullptr;
    const u32 askedSamples = request.samples;
    static const u32 sampleSteps[] = {16, 8, 4, 2, 0};
    for (u32 samples : sampleSteps)
    {
        if (window)
            break;
        // Skips the steps that do not lower the request: 8 asked samples lead to tries with 4, 2
        // and 0, and 3 asked samples to tries with 2 and 0. With fewer than 2 asked the loop makes
        // no window, since the caller has already tried that request.
        if (askedSamples < 2 || samples >= askedSamples)
            continue;
        request.samples = samples;
        platform::setGLWindowAttributes(request);
        window = platform::CWindow::create(description);
    }
    // By now a multisampling request has been lowered to 0 samples, so this last try asks for
    // neither multisampling nor a stencil buffer.
    if (!window && request.stencilBits)
    {
        request.stencilBits = 0;
        platform::setGLWindowAttributes(request);
        window = platform::CWindow::create(description);
        if (window)
        {
            logLine("No window with a stencil buffer: created one without.", LOG_WARNING);
            // The driver's context search then looks for the window's
            // multisampling without a stencil buffer it cannot get.
            m_parameters.stencilBuffer = false;
        }
    }
    // request.samples holds the step that succeeded, so a window made with all the asked samples,
    // missing only its stencil buffer, gives no second warning.
    if (window && askedSamples > 1 && request.samples < askedSamples)
    {
        core::stringc text("No window with anti-aliasing ");
        text += core::stringc(askedSamples);
        text += ": created one with ";
        text += core::stringc(request.samples);
        text += " samples.";
        logLine(text.c_str(), LOG_WARNING);
    }
    return window;
}

// An adopted window keeps the style its maker gave it. createVideoDriver calls this before it
// makes the driver and resizeWindow after it.
void CKetraDeviceWin32::applyWindowStyle()
{
    if (m_externalWindow || !m_window)
        return;
    m_window->setStyle(m_parameters.fullscreen, m_parameters.resizable);
    m_window->raise(m_parameters.fullscreen);
}

void CKetraDeviceWin32::resizeWindow()
{
    if (m_externalWindow || !m_window)
        return;
    // A window already of the asked size is left alone: the windowing layer
    // would wait up to a tenth of a second for a change that never comes.
    s32 width = 0;
    s32 height = 0;
    m_window->getClientSize(width, height);
    if (static_cast<u32>(width) != m_parameters.windowSize.width ||
        static_cast<u32>(height) != m_parameters.windowSize.height)
        m_window->setClientSize(m_parameters.windowSize.width, m_parameters.windowSize.height);
    // Only a windowed device is raised and shown here; for fullscreen applyWindowStyle has already
    // raised the window.
    if (!m_parameters.fullscreen)
    {
        m_window->raise(false);
        m_window->show();
    }
}

// Makes the driver named by m_parameters and announces it. On failure m_videoDriver stays null and
// the cause is logged, except that a null driver that cannot be made gives no log line. The
// previous driver has to be released before the call, as applyVideoParameters does.
bool CKetraDeviceWin32::createVideoDriver()
{
    applyWindowStyle();
    video::IVideoDriver* driver = nullptr;
    switch (m_parameters.driverType)
    {
    case video::EDT_NULL:
        driver = video::createNullDriver(m_parameters, m_fileSystem.get());
        break;
    case video::EDT_DIRECT3D8:
        driver = video::createDirect3D8Driver(m_parameters, m_fileSystem.get());
        if (!driver)
            logLine("Could not create DIRECT3D8 Driver.", LOG_ERROR);
        break;
    case video::EDT_DIRECT3D9:
        driver = video::createDirect3D9Driver(m_parameters, m_fileSystem.get());
        if (!driver)
            logLine("Could not create DIRECT3D9 Driver.", LOG_ERROR);
        break;
    case video::EDT_OPENGL:
        // The display mode is changed before the OpenGL driver is made. A switch that fails is
        // logged by switchToFullScreen and does not stop the driver from being created.
        if (m_parameters.fullscreen)
            switchToFullScreen(m_parameters.windowSize.width, m_parameters.windowSize.height, m_parameters.bits);
        driver = video::createOpenGLDriver(m_parameters, m_fileSystem.get());
        if (!driver)
            logLine("Could not create OpenGL driver.", LOG_ERROR);
        break;
    case video::EDT_OPENGL_ES1:
        logLine("OpenGLES1 driver was not compiled in.", LOG_ERROR);
        break;
    case video::EDT_OPENGL_ES2:
        logLine("OpenGLES2 driver was not compiled in.", LOG_ERROR);
        break;
    default:
        logLine("Unable to create video driver of unknown type.", LOG_ERROR);
        break;
    }
    if (!driver)
        return false;
    // Takes over the creation reference without adding one, so releasing m_videoDriver gives that
    // reference back.
    m_videoDriver = core::adopt(driver);
    resizeWindow();
    // Set here as well as in createWindow, because the null driver has no window whose messages
    // could set them, and run posts no updates while m_visible is false.
    m_visible = m_active = true;
    postEvent(new CEventSystemVideoDriverCreated(m_videoDriver.get()));
    return true;
}

// Makes the device named by m_parameters.audio. A failure leaves m_audioDevice null and the
// program goes on without sound. Callers make sure that no earlier audio device is still
// registered: applyAudioParameters unregisters and releases it first.
bool CKetraDeviceWin32::createAudioDevice()
{
    audio::IAudioDevice* device = nullptr;
    switch (m_parameters.audio.driverType)
    {
    case EAT_NULL:
        device = new audio::CNullAudioDevice(m_parameters.audio, m_fileSystem.get(),
                                             getEngineRegistry()->getSoundCodecManager());
        break;
    case EAT_OPENAL:
        device = audio::createOpenALAudioDevice(m_parameters.audio, m_fileSystem.get(),
                                                getEngineRegistry()->getSoundCodecManager(), m_audioOpening.get());
        if (!device)
            logLine("No sound device could be opened: the game plays without sound.", LOG_WARNING);
        break;
    case EAT_QT:
        logLine("Qt Audio Driver was not compiled into this dll. Try another one.", LOG_ERROR);
        break;
    default:
        logLine("Unable to create audio driver of unknown type.", LOG_ERROR);
        break;
    }
    // An opening not taken up (another driver was asked for) is closed.
    m_audioOpening.reset();
    if (!device)
        return false;
    m_audioDevice = core::adopt(device);
    logLine(core::stringc("Using audio: ") + device->getName(), LOG_INFO);
    // Sent before the device is registered as a handler, so the new audio device does not receive
    // the event about its own creation.
    postEvent(new CEventSystemAudioDriverCreated(device));
    // The handler list holds no reference, so the device must be unregistered before m_audioDevice
    // lets go of it, as applyAudioParameters does.
    registerEventHandler(device, 1);
    return true;
}

bool CKetraDeviceWin32::applyVideoParameters(const SKetraCreationParameters& parameters)
{
    // Remembered before the copy overwrites it: the desktop mode is to be restored only on the way
    // out of fullscreen, not when one fullscreen mode follows another.
    const bool wasFullscreen = m_parameters.fullscreen;
    m_parameters.copyVideoPart(parameters);
    if (CWin32Cursor* cursor = static_cast<CWin32Cursor*>(m_cursor.get()))
        cursor->setFullscreen(m_parameters.fullscreen);
    if (m_videoDriver)
    {
        // Handlers hear of the release while the driver still exists, so they can let go of what
        // they hold of it before the reference is dropped.
        postEvent(new CEventSystemVideoDriverReleased());
        m_videoDriver = nullptr;
    }
    if (wasFullscreen && !m_parameters.fullscreen && m_window)
        platform::restoreDesktopMode(m_window.get());
    if (m_parameters.fullscreen && m_parameters.fullscreenAtDesktopResolution)
    {
        // The desktop size is known only once the display has been opened. If it cannot be opened,
        // the desktop mode may be 0 x 0, and the test below then keeps the asked size.
        if (m_parameters.driverType != video::EDT_NULL)
            startDisplay(m_parameters.driverType);
        const video::SVideoMode& desktop = m_videoModeList->getDesktopMode();
        if (desktop.width && desktop.height)
            m_parameters.windowSize = core::dimension2du(desktop.width, desktop.height);
    }
    createWindow();
    const bool result = createVideoDriver();
    if (m_window)
        m_window->raise(m_parameters.fullscreen);
    return result;
}

void CKetraDeviceWin32::prepareAudioDevice(const SKetraAudioParameters& parameters)
{
    // Opening OpenAL makes and clears megabytes of mixing state: on a
    // machine with one processor for the game that is time the first
    // picture waits for, and no sound is due before it.
    // Later (the drivers made again) it opens beside the video part.
    m_audioOpening.reset();
    // Cleared first, so that a call for another driver type also cancels an earlier delay.
    m_audioAfterFirstPicture = false;
    if (parameters.driverType != EAT_OPENAL)
        return;
    // After the first picture the opening starts at once, beside the video work, and
    // createAudioDevice takes it up. If no opening could be started the pointer is null, and
    // createAudioDevice opens the device itself. Before the first picture only the wish to delay
    // is noted, for applyAudioParameters to act on.
    if (m_renderedOnce)
        m_audioOpening = core::adopt(audio::startOpenALDeviceOpening());
    else
        m_audioAfterFirstPicture = true;
}

// Leaves m_audioPending alone: a device that applyAudioParameters has already promised is still
// made, with a new opening started by advancePendingAudioDevice.
void CKetraDeviceWin32::discardPreparedAudioDevice()
{
    m_audioOpening.reset();
    m_audioAfterFirstPicture = false;
}

bool CKetraDeviceWin32::applyAudioParameters(const SKetraAudioParameters& parameters)
{
    // Read before the flag is cleared, so one prepareAudioDevice call delays just one
    // applyAudioParameters, and only if that one still asks for OpenAL.
    const bool later = m_audioAfterFirstPicture && parameters.driverType == EAT_OPENAL;
    m_audioAfterFirstPicture = false;
    m_audioPending = false;
    m_parameters.audio = parameters;
    if (m_audioDevice)
    {
        // The order matters: the event goes out while the device exists, then the device leaves
        // the handler list, which holds no reference, and only then is it released.
        postEvent(new CEventSystemAudioDriverReleased());
        unregisterEventHandler(m_audioDevice.get());
        m_audioDevice = nullptr;
    }
    if (later)
    {
        // True here means accepted, not made: getAudioDevice returns null until the pending
        // opening has been completed, and a later failure shows only in the log.
        m_audioPending = true;
        return true;
    }
    return createAudioDevice();
}

// run calls this on each turn while a device is pending. The first call after a picture starts the
// opening, and later ones only ask whether it is finished, so the main loop does not stall on it.
void CKetraDeviceWin32::advancePendingAudioDevice()
{
    if (!m_renderedOnce)
        return;
    if (!m_audioOpening)
    {
        m_audioOpening = core::adopt(audio::startOpenALDeviceOpening());
        // Without a thread the device opens here and now.
        if (!m_audioOpening)
            openPendingAudioDevice();
        return;
    }
    if (m_audioOpening->isFinished())
        openPendingAudioDevice();
}

void CKetraDeviceWin32::openPendingAudioDevice()
{
    if (!m_audioPending)
        return;
    // Cleared before the device is made: a handler of the created event that calls back in here
    // finds nothing to do, and an opening that fails is not tried again on every turn.
    m_audioPending = false;
    // Takes up the opening under way (waiting for its end), or opens the
    // device itself when none was started.
    createAudioDevice();
}

bool CKetraDeviceWin32::switchToFullScreen(u32 width, u32 height, u32 bits)
{
    platform::SDisplayMode mode;
    // Starting from the desktop mode keeps its refresh rate for the first try. With a desktop at
    // 144 and an asked 800 x 600, the tries are 800 x 600 at 144 and then 800 x 600 with a refresh
    // rate of 0.
    platform::getDesktopDisplayMode(mode);
    mode.width = width;
    mode.height = height;
    mode.bits = bits;
    platform::EDisplayChangeResult result = platform::setFullscreenMode(m_window.get(), mode);
    if (result != platform::EDisplayChangeResult::Succeeded)
    {
        mode.refreshRate = 0;
        result = platform::setFullscreenMode(m_window.get(), mode);
    }
    switch (result)
    {
    case platform::EDisplayChangeResult::Succeeded:
        // Written only on success; after a failure the parameters keep the value they had.
        m_parameters.fullscreen = true;
        return true;
    case platform::EDisplayChangeResult::RestartNeeded:
        logLine("Switch to fullscreen: The computer must be restarted in order for the graphics mode to work.", LOG_ERROR);
        break;
    case platform::EDisplayChangeResult::BadParameter:
        logLine("Switch to fullscreen: An invalid parameter was passed in. This can include an invalid flag or combination of flags.", LOG_ERROR);
        break;
    case platform::EDisplayChangeResult::BadFlags:
        logLine("Switch to fullscreen: An invalid set of flags was passed in.", LOG_ERROR);
        break;
    case platform::EDisplayChangeResult::BadMode:
        logLine("Switch to fullscreen: The graphics mode is not supported.", LOG_ERROR);
        break;
    case platform::EDisplayChangeResult::Failed:
        logLine("Switch to fullscreen: The display driver failed the specified graphics mode.", LOG_ERROR);
        break;
    default:
        logLine("An unknown error occured while changing to fullscreen.", LOG_ERROR);
        break;
    }
    return false;
}

// Gives 0 x 0 without a window, which handleResize then ignores as too small.
void CKetraDeviceWin32::getClientSize(s32& width, s32& height) const
{
    width = height = 0;
    if (m_window)
        m_window->getClientSize(width, height);
}

void CKetraDeviceWin32::setMouseCapture(bool capture)
{
    if (m_window)
        m_window->setMouseCapture(capture);
}

bool CKetraDeviceWin32::hasMouseCapture() const
{
    return m_window && m_window->hasMouseCapture();
}

// Size messages only set m_resizePending; the work waits until run finds no message to fetch. A
// burst of them while the window is dragged thus ends in one OnResize with the size measured now.
// Without a driver the flag stays set and the resize is done once there is one.
void CKetraDeviceWin32::handleResize()
{
    if (!m_resizePending || !m_videoDriver)
        return;
    s32 width = 0;
    s32 height = 0;
    getClientSize(width, height);
    if (width < 2 || height < 2)
    {
        logLine(core::stringc("Ignoring resize operation to (") + numberText(width) + " " + numberText(height) + ")",
                LOG_INFO);
    }
    else
    {
        // Kept for the log, because fullscreen replaces the size: with 800 x 600 asked and 1024 x
        // 768 measured, the window is set back, the driver and the event get 800 x 600, and the
        // log names 1024 768.
        const s32 measuredWidth = width;
        const s32 measuredHeight = height;
        if (m_parameters.fullscreen && (static_cast<u32>(width) != m_parameters.windowSize.width ||
                                        static_cast<u32>(height) != m_parameters.windowSize.height))
        {
            if (m_window)
                m_window->setClientSize(m_parameters.windowSize.width, m_parameters.windowSize.height);
            width = static_cast<s32>(m_parameters.windowSize.width);
            height = static_cast<s32>(m_parameters.windowSize.height);
        }
        logLine(core::stringc("Resizing window (") + numberText(measuredWidth) + " " + numberText(measuredHeight) + ")",
                LOG_INFO);
        m_videoDriver->OnResize(core::dimension2du(static_cast<u32>(width), static_cast<u32>(height)));
        postEvent(new CEventSystemWindowResized(width, height));
    }
    m_resizePending = false;
}

// A turn that fetches a message handles that one and returns true without a frame step, so frames
// are stepped only when no message is waiting. With an external window no messages are fetched
// here and each turn goes straight to the frame step.
bool CKetraDeviceWin32::run()
{
    if (m_closed)
        return false;
    if (m_audioPending)
        advancePendingAudioDevice();
    m_timer->tick();
    // Taken before the frame step, so that the rest at the end of the turn can be shortened by the
    // time the step took.
    const u32 stepStart = m_timer->getRealTime();

    if (!m_externalWindow)
    {
        SWindowMessage message;
        // A hidden or minimized window waits for its next message; without a
        // window there is nothing to wait for.
        const bool fetched = (m_visible || !m_window) ? platform::peekMessage(message) : platform::waitMessage(message);
        if (fetched)
        {
            if (message.type == EWindowMessage::Quit)
            {
                // A quit left behind by another device's window is not ours.
                const u32 ownId = m_window ? m_window->getId() : 0;
                // Id 0 stands for a quit that belongs to no particular window. For a device whose
                // window has id 7, a quit tagged 7 or 0 ends the loop, while one tagged 3 is
                // swallowed and the loop goes on.
                if (message.windowId == 0 || message.windowId == ownId)
                    return false;
                return true;
            }
            // Goes through the table and not straight to windowProc, as the message may belong to
            // another device's window.
            windowTableProc(message);
            return true;
        }
    }

    handleResize();

    bool doUpdate = m_externalWindow || m_visible;
    bool renderAlways = false;
    // Without the focus, updates stop unless m_runWhileInactive is set and the device is windowed;
    // in that case rendering is requested along with the updates. A visible window with the focus
    // keeps doUpdate true and renderAlways false.
    if (!m_active)
    {
        if (!m_runWhileInactive || m_parameters.fullscreen)
            doUpdate = renderAlways = false;
        else
            renderAlways = doUpdate;
    }
    // A window that loses the focus before its first picture still gets
    // one, as a paint message would draw it, instead of staying blank until
    // the focus comes back.
    if (!doUpdate && !renderAlways && m_visible && !m_renderedOnce && m_videoDriver)
        renderAlways = true;
    // An inactive device steps at a slow pace of 200 ms for both interval and step. With the
    // default settings an active one passes 5 and 15; the greatest lag is 200 in both cases.
    frameStep(doUpdate, renderAlways, m_active ? m_updateInterval : 200, m_active ? m_updateStep : 200, 200);

    // The waits below serve a loop that owns its window; with an external window the caller sets
    // the pace.
    if (m_externalWindow)
        return true;
    if (!doUpdate || !m_active)
    {
        platform::sleepMilliseconds(20);
    }
    else if (m_updateInterval != 0)
    {
        // Nothing is due before the next update: the loop rests until then
        // unless a message comes first (which is handled at once), instead of
        // waking every millisecond to find nothing to do.  At least 1 ms, as
        // before, when the step itself took the whole interval.
        u32 sinceUpdate = m_timer->getTime() - m_lastUpdateTime;
        if (!m_timer->isStopped())
            sinceUpdate += m_timer->getRealTime() - stepStart;
        const u32 rest = sinceUpdate < m_updateInterval ? m_updateInterval - sinceUpdate : 1;
        platform::waitForMessage(rest);
    }
    return true;
}

void CKetraDeviceWin32::closeDevice()
{
    CKetraDevice::closeDevice();
    // Closing destroys the window as its close message would.
    destroyWindow();
}

// Sends itself the Destroy message directly, so that closing from code and a real destroy message
// take the same path. onWindowDestroyed sets m_closed, which makes a second call do nothing and
// keeps the destroy event from being sent again.
void CKetraDeviceWin32::destroyWindow()
{
    if (m_closed)
        return;
    SWindowMessage destroy;
    destroy.type = EWindowMessage::Destroy;
    windowProc(destroy);
    // The window leaves the screen now; the native window itself goes with
    // the device, after the video driver whose context lives in it.
    if (m_window)
    {
        m_window->setMouseCapture(false);
        m_window->hide();
    }
}

// Stands in for the system's default handling: carries out the close, minimize, maximize and
// restore commands and answers 0 to everything else.
s64 CKetraDeviceWin32::defaultWindowProc(const SWindowMessage& message)
{
    if (message.type != EWindowMessage::SysCommand)
        return 0;
    // The low four bits of a system command are reserved for the system's own use and must be
    // masked off before comparing: 0xF012 becomes 0xF010.
    switch (message.command & 0xFFF0u)
    {
    case platform::SC_CLOSE_COMMAND:
        destroyWindow();
        break;
    case platform::SC_MINIMIZE_COMMAND:
        if (m_window)
            m_window->minimize();
        break;
    case platform::SC_MAXIMIZE_COMMAND:
        if (m_window)
            m_window->maximize();
        break;
    case platform::SC_RESTORE_COMMAND:
        if (m_window)
            m_window->restore();
        break;
    default:
        break;
    }
    return 0;
}

// Only a press stores the modifier state; a release reports what the latest press stored. When
// Ctrl+S is pressed and Ctrl is let go first, the release of S still carries control 1, so a
// handler sees the same combination on both events.
void CKetraDeviceWin32::postKey(bool down, const SWindowMessage& message)
{
    if (down)
    {
        m_keyShift = message.shift ? 1 : 0;
        m_keyControl = message.control ? 1 : 0;
        m_keyAlt = message.alt ? 1 : 0;
        postEvent(new CEventInputKeyDown(message.character, message.virtualKey, m_keyShift, m_keyControl, m_keyAlt));
    }
    else
    {
        postEvent(new CEventInputKeyUp(message.character, message.virtualKey, m_keyShift, m_keyControl, m_keyAlt));
    }
}

// Posts the engine events for one message and updates the state run works from. The capture count
// is checked first on every message: if the capture was lost at a count of 1, the next press would
// make it 2 and its release only 1, and the mouse would stay captured.
s64 CKetraDeviceWin32::windowProc(const SWindowMessage& message)
{
    // The capture may have been taken away (another window, a dialog).
    if (m_captureCount > 0 && !hasMouseCapture())
        m_captureCount = 0;

    const bool fullscreen = m_parameters.fullscreen;
    switch (message.type)
    {
    case EWindowMessage::Destroy:
        onWindowDestroyed();
        return 0;

    // Minimizing clears both flags, which makes run wait for messages instead of stepping frames.
    // Any other size message marks the window as visible and active again and leaves the measuring
    // to handleResize.
    case EWindowMessage::Size:
        if (message.sizeKind == platform::ESizeKind::Minimized || message.sizeKind == platform::ESizeKind::MaxHide)
            m_visible = m_active = false;
        else
            m_visible = m_active = m_resizePending = true;
        return 0;

    // Only reports the change: m_active follows the ActivateApp message, not this one.
    case EWindowMessage::Activate:
        postEvent(new CEventSystemFlowWindowActivate(message.active && !message.minimized ? 1 : 0));
        return defaultWindowProc(message);

    case EWindowMessage::Paint:
        if (!fullscreen && m_videoDriver && !m_active)
        {
            // An active or fullscreen device is drawn by the frame step, so only an inactive
            // window renders on a paint message. Marking the picture as drawn keeps run from
            // forcing a first one and lets a pending audio device start opening.
            m_renderedOnce = true;
            postEvent(new CEventSystemFlowRender());
        }
        return defaultWindowProc(message);

    case EWindowMessage::EraseBackground:
        return 0;

    case EWindowMessage::ActivateApp:
        onApplicationActivated(message.active);
        return defaultWindowProc(message);

    case EWindowMessage::DisplayChange:
        postEvent(new CEventSystemDisplayChanged(message.bits, message.width, message.height));
        return defaultWindowProc(message);

    case EWindowMessage::KeyDown:
        postKey(true, message);
        return 0;

    case EWindowMessage::KeyUp:
        postKey(false, message);
        return 0;

    case EWindowMessage::SysKeyDown:
        // Alt+Enter: only the first press, and not the keypad's Enter.
        if (message.virtualKey == KEY_ENTER && message.contextCode && !message.repeat && !message.extended)
            postEvent(new CEventInputKeyDown(13, 13, 0, 0, 1));
        return defaultWindowProc(message);

    case EWindowMessage::SysCommand:
        return onSystemCommand(message);

    case EWindowMessage::MouseMove:
        if (m_visible)
            postEvent(new CEventInputMouseMove(message.x, message.y));
        return 0;

    case EWindowMessage::LeftButtonDown:
    case EWindowMessage::RightButtonDown:
    case EWindowMessage::MiddleButtonDown:
        onMouseButtonDown(message);
        return 0;

    case EWindowMessage::LeftButtonUp:
    case EWindowMessage::RightButtonUp:
    case EWindowMessage::MiddleButtonUp:
        onMouseButtonUp(message);
        return 0;

    case EWindowMessage::MouseWheel:
        if (m_active)
            onMouseWheel(message);
        return defaultWindowProc(message);

    default:
        return defaultWindowProc(message);
    }
}

void CKetraDeviceWin32::onWindowDestroyed()
{
    logLine("WM_DESTROY command received", LOG_INFO);
    postEvent(new CEventSystemFlowDestroy());
    // Only a window's quit, tagged with it: a device without a window ends
    // its loop by the closed flag, and a program-wide quit left behind would
    // end the loop of the next device made in the process.
    if (m_window)
        platform::postQuitMessage(m_window->getId());
    // Makes the next call of run return false even if the quit message is never fetched.
    m_closed = true;
}

void CKetraDeviceWin32::onApplicationActivated(bool active)
{
    const bool fullscreen = m_parameters.fullscreen;
    if (active)
    {
        m_active = true;
        // Only the OpenGL driver has its display mode switched by this class, so only then is the
        // mode set again on activation and given back on deactivation. Size and depth come from
        // the driver, which knows what it is drawing with.
        if (fullscreen && m_videoDriver && m_parameters.driverType == video::EDT_OPENGL)
        {
            const core::dimension2du& size = m_videoDriver->getScreenSize();
            switchToFullScreen(size.width, size.height, m_videoDriver->getBitsPerPixel());
        }
        postEvent(new CEventSystemFlowApplicationActivate(1));
        logLine("Application activated.", LOG_INFO);
    }
    else if (m_active)
    {
        // Inside the test for m_active, so a repeated deactivation sends no second event.
        // Activation has no such test and reports each time.
        m_active = false;
        if (fullscreen && m_parameters.driverType == video::EDT_OPENGL && m_window)
            platform::restoreDesktopMode(m_window.get());
        postEvent(new CEventSystemFlowApplicationActivate(0));
        logLine("Application deactivated.", LOG_INFO);
    }
}

// In fullscreen, commands that would move, resize or open the menu of the window are answered with
// 1 and go no further; windowed, they reach defaultWindowProc.
s64 CKetraDeviceWin32::onSystemCommand(const SWindowMessage& message)
{
    const bool fullscreen = m_parameters.fullscreen;
    switch (message.command & 0xFFF0u)
    {
    case platform::SC_MOVE_COMMAND:
        logLine("SC_MOVE command received", LOG_INFO);
        // The next frame step with an update starts it again.
        if (!m_timer->isStopped())
            m_timer->stop();
        return fullscreen ? 1 : defaultWindowProc(message);
    case platform::SC_SIZE_COMMAND:
    case platform::SC_MAXIMIZE_COMMAND:
    case platform::SC_KEYMENU_COMMAND:
        return fullscreen ? 1 : defaultWindowProc(message);
    case platform::SC_CLOSE_COMMAND:
    {
        // Who asked, on a line of its own before the close's usual line: a
        // close nobody meant is traced to its sender.
        if (message.origin)
        {
            std::string origin = std::string("Close requested by the ") + message.origin;
            if (message.originSignal)
                origin += " " + std::to_string(message.originSignal) + ", sent by process " +
                          std::to_string(message.originProcess);
            logLine(origin.c_str(), LOG_INFO);
        }
        logLine("SC_CLOSE command received", LOG_INFO);
        // A handler that returns true takes over the close request and the window stays open.
        // Otherwise defaultWindowProc destroys the window.
        if (postEvent(new CEventSystemFlowCloseRequest()))
            return 0;
        return defaultWindowProc(message);
    }
    case platform::SC_SCREENSAVE_COMMAND:
    case platform::SC_MONITORPOWER_COMMAND:
        logLine("SC_SCREENSAVE or SC_MONITORPOWER command received", LOG_INFO);
        // Returning without the default handling is what declines the screen saver and the monitor
        // power-down.
        return 0;
    default:
        return defaultWindowProc(message);
    }
}

// Counts the buttons held, so that a drag keeps the mouse until the last one is let go: left down
// 1, right down 2, left up 1 with the capture kept, right up 0 with the capture released.
void CKetraDeviceWin32::onMouseButtonDown(const SWindowMessage& message)
{
    ++m_captureCount;
    setMouseCapture(true);
    if (message.type == EWindowMessage::LeftButtonDown)
        postEvent(new CEventInputMouseLeftDown(message.x, message.y));
    else if (message.type == EWindowMessage::RightButtonDown)
        postEvent(new CEventInputMouseRightDown(message.x, message.y));
    else
        postEvent(new CEventInputMouseMiddleDown(message.x, message.y));
}

void CKetraDeviceWin32::onMouseButtonUp(const SWindowMessage& message)
{
    --m_captureCount;
    // A release without a counted press, for instance after the capture was lost and the count
    // reset, would give -1; the count is brought back to 0 so that the next press starts at 1.
    if (m_captureCount < 1)
    {
        m_captureCount = 0;
        setMouseCapture(false);
    }
    if (message.type == EWindowMessage::LeftButtonUp)
        postEvent(new CEventInputMouseLeftUp(message.x, message.y));
    else if (message.type == EWindowMessage::RightButtonUp)
        postEvent(new CEventInputMouseRightUp(message.x, message.y));
    else
        postEvent(new CEventInputMouseMiddleUp(message.x, message.y));
}

void CKetraDeviceWin32::onMouseWheel(const SWindowMessage& message)
{
    // The wheel message comes in screen coordinates.
    s32 originX = 0;
    s32 originY = 0;
    if (m_window)
        m_window->getPosition(originX, originY);
    // Subtracting the window's position turns a wheel at 500, 400 over a window at 300, 100 into
    // 200, 300. A standard wheel notch is 120 units, so a delta of 240 is reported as 2.0 and -60
    // as -0.5.
    postEvent(new CEventInputMouseWheel(message.x - originX, message.y - originY,
                                        static_cast<f32>(message.wheelDelta) / 120.0f));
}

void CKetraDeviceWin32::setWindowCaption(const core::stringw& caption)
{
    if (m_window)
        m_window->setTitle(core::wideToUtf8(caption).c_str());
}

bool CKetraDeviceWin32::isWindowMinimized() const
{
    return m_window && m_window->isMinimized();
}

void CKetraDeviceWin32::hideWindow()
{
    if (m_window)
        m_window->hide();
}

// Fills 256 entries with (k * i) to the power 1/gamma, scaled to 65535 and shifted by the
// brightness. With gamma 1 and contrast 0, entry 128 is 128/255 * 65535 = 32896; a brightness of
// 0.5 adds 8191 and gives 41087. A contrast of 1 doubles k, so the entries from 128 on saturate.
void CKetraDeviceWin32::buildGammaRamp(f32 gamma, f32 brightness, f32 contrast, u16* ramp)
{
    // Brightness beyond the ramp's range only saturates it; clamping first
    // keeps the conversion to an integer defined.
    f64 scaledBrightness = static_cast<f64>(brightness) * 16383.75;
    // Written as a negated comparison so that a NaN brightness also ends up at -65536 and never
    // reaches the integer conversion.
    if (!(scaledBrightness > -65536.0))
        scaledBrightness = -65536.0;
    if (scaledBrightness > 65536.0)
        scaledBrightness = 65536.0;
    const s32 offset = static_cast<s32>(scaledBrightness);
    const f32 k = 1.0f / (255.0f - contrast * 127.5f);
    // A gamma of 0 or less, or NaN, gives an exponent of 0: each positive base then yields 1, and
    // so does entry 0, which makes the ramp white before brightness is applied.
    const f32 exponent = gamma > 0.0f ? 1.0f / gamma : 0.0f;
    for (int i = 0; i < 256; ++i)
    {
        const f32 base = k * static_cast<f32>(i);
        // A negative base (contrast of 2 and more) has no real power: black.
        const f32 power = base > 0.0f ? std::pow(base, exponent) : (i == 0 && exponent == 0.0f ? 1.0f : 0.0f);
        f64 value = std::floor(static_cast<f64>(power) * 65535.0 + 0.5) + offset;
        // The negated test also turns a NaN into 0, so the conversion to u16 below always gets a
        // value from 0 to 65535.
        if (!(value >= 0.0))
            value = 0.0;
        if (value > 65535.0)
            value = 65535.0;
        ramp[i] = static_cast<u16>(value);
    }
}

// Estimates the gamma by averaging log(v/65535) / log(i/256), which is about 1/gamma for each
// entry, and inverting the mean. An entry of 16384 at i = 128 gives log(0.25)/log(0.5), about 2,
// and so a gamma of about 0.5.
f32 CKetraDeviceWin32::gammaFromRamp(const u16* ramp)
{
    f64 sum = 0.0;
    u32 count = 0;
    // Starts at 1 because log(0) has no finite value, and divides by 256 so that the logarithm at
    // i = 255 is not 0.
    for (int i = 1; i < 256; ++i)
    {
        const u16 v = ramp[i];
        // Entries at either end of the range were probably clipped and say nothing about the
        // curve; 0 would also make the logarithm infinite.
        if (v == 0 || v == 65535)
            continue;
        sum += std::log(v / 65535.0) / std::log(i / 256.0);
        ++count;
    }
    // With no usable entry the gamma is taken as 1, which also avoids a division by zero.
    return (count == 0 || sum == 0.0) ? 1.0f : static_cast<f32>(1.0 / (sum / count));
}

bool CKetraDeviceWin32::setGammaRamp(f32 red, f32 green, f32 blue, f32 brightness, f32 contrast)
{
    u16 ramps[3][256];
    buildGammaRamp(red, brightness, contrast, ramps[0]);
    buildGammaRamp(green, brightness, contrast, ramps[1]);
    buildGammaRamp(blue, brightness, contrast, ramps[2]);
    return platform::setGammaRamp(m_window.get(), ramps[0], ramps[1], ramps[2]);
}

// Brightness and contrast cannot be told from a ramp here, so they come back as 0 even on failure.
// The three colour values are written only on success.
bool CKetraDeviceWin32::getGammaRamp(f32& red, f32& green, f32& blue, f32& brightness, f32& contrast)
{
    u16 ramps[3][256];
    brightness = 0.0f;
    contrast = 0.0f;
    if (!platform::getGammaRamp(m_window.get(), ramps[0], ramps[1], ramps[2]))
        return false;
    red = gammaFromRamp(ramps[0]);
    green = gammaFromRamp(ramps[1]);
    blue = gammaFromRamp(ramps[2]);
    return true;
}

// A null URL counts as a failure and is logged with an empty text.
bool CKetraDeviceWin32::openURL(const c8* url)
{
    if (url && platform::openUrl(url))
        return true;
    logLine(core::stringc("Unable to open URL: ") + (url ? url : ""), LOG_WARNING);
    return false;
}

void CKetraDeviceWin32::sleep(u32 milliseconds, bool pauseGameClock)
{
    // Only a clock that was running is stopped and started again; one already stopped by someone
    // else stays stopped after the sleep.
    const bool stopHere = pauseGameClock && !m_timer->isStopped();
    if (stopHere)
        m_timer->stop();
    platform::sleepMilliseconds(milliseconds);
    if (stopHere)
        m_timer->start();
}

CKetraDevice* createDeviceWin32(const SKetraCreationParameters& parameters)
{
    auto device = core::adopt(new CKetraDeviceWin32(parameters));
    // The null driver type is accepted even without a driver object. Only an accepted device
    // becomes the global one; otherwise it is closed, released when the local reference goes, and
    // the caller gets null.
    if (device->getVideoDriver() || parameters.driverType == video::EDT_NULL)
    {
        setGlobalDevice(device.get());
        // The caller owns the creation reference.
        return device.release();
    }
    device->closeDevice();
    device->run();
    return nullptr;
}
} // namespace ketra
