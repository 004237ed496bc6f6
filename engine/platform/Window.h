#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Windows, their message queue, display modes, gamma and URLs, behind plain
// C++ types.  Messages carry what a Windows window procedure would read, in
// named fields: the device translates them into engine events.
namespace ketra::platform
{
// Message kinds, named after the window messages they stand for.
enum class EWindowMessage : std::uint32_t
{
    Nothing,
    Quit,           // the quit request posted by postQuitMessage
    Destroy,        // the window is being destroyed
    Size,           // sizeKind, width, height
    Activate,       // active, minimized
    Paint,          // part of the window needs drawing
    EraseBackground,
    ActivateApp,    // active
    DisplayChange,  // bits, width, height
    KeyDown,        // virtualKey, character, repeat, modifier states
    KeyUp,
    SysKeyDown,     // a key pressed with Alt held (or F10); contextCode, repeat, extended
    SysKeyUp,
    SysCommand,     // command
    MouseMove,      // x, y in client coordinates
    LeftButtonDown,
    LeftButtonUp,
    RightButtonDown,
    RightButtonUp,
    MiddleButtonDown,
    MiddleButtonUp,
    MouseWheel,     // x, y in screen coordinates, wheelDelta in 1/120 notches
};

enum class ESizeKind : std::uint32_t
{
    Restored = 0,
    Minimized = 1,
    Maximized = 2,
    MaxShow = 3,
    MaxHide = 4,
};

// System commands (the values of the Windows commands).
enum ESystemCommand : std::uint32_t
{
    SC_SIZE_COMMAND = 0xF000,
    SC_MOVE_COMMAND = 0xF010,
    SC_MINIMIZE_COMMAND = 0xF020,
    SC_MAXIMIZE_COMMAND = 0xF030,
    SC_CLOSE_COMMAND = 0xF060,
    SC_KEYMENU_COMMAND = 0xF100,
    SC_RESTORE_COMMAND = 0xF120,
    SC_SCREENSAVE_COMMAND = 0xF140,
    SC_MONITORPOWER_COMMAND = 0xF170,
};

struct SWindowMessage
{
    EWindowMessage type = EWindowMessage::Nothing;
    std::uint32_t windowId = 0;  // the window's id; 0 for no window
    // Keys: the Windows virtual-key code and the UTF-16 character typed
    // with it (0 when none); repeat is set while the key was down already.
    std::uint32_t virtualKey = 0;
    std::uint16_t character = 0;
    bool repeat = false;
    bool contextCode = false;  // Alt was held
    bool extended = false;     // an extended key (keypad Enter, right-hand keys)
    bool shift = false;
    bool control = false;
    bool alt = false;
    // Pointer position (client coordinates, screen coordinates for the
    // wheel) and wheel distance, 120 per notch, negative towards the user.
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t wheelDelta = 0;
    // Size, display change, activation and system commands.
    ESizeKind sizeKind = ESizeKind::Restored;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t bits = 0;
    bool active = false;
    bool minimized = false;
    std::uint32_t command = 0;
    // Where a close command came from ("signal", "window manager", "quit
    // event"), and for a signal its number and the process that sent it:
    // a close nobody asked for can then be traced in the log.
    const char* origin = nullptr;
    std::int32_t originSignal = 0;
    std::int32_t originProcess = 0;
};

struct SWindowDescription
{
    std::string title;  // UTF-8
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool centered = true;
    std::uint32_t width = 800;
    std::uint32_t height = 600;
    bool fullscreen = false;
    bool resizable = false;
    // The window can carry an OpenGL context.
    bool opengl = false;
};

struct SDisplayMode
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t bits = 0;
    std::uint32_t refreshRate = 0;
};

enum class EDisplayChangeResult
{
    Succeeded,
    RestartNeeded,
    BadParameter,
    BadFlags,
    BadMode,
    Failed,
};

// Starts the video part of the platform once (counted); false when no
// display can be reached.  Every successful call is matched by shutdownVideo.
// From then on SIGTERM and SIGINT (unless the program handles them itself)
// arrive as the close command of the first window, or as the program's quit
// when there is no window; a second signal ends the program at once.  With
// openGLToCome the system's OpenGL libraries load on a worker while the
// display is reached (see GLLibraryPreload.h).
bool initVideo(bool openGLToCome = false);
void shutdownVideo();

// Whether the program was given a display to show its window on: DISPLAY or
// WAYLAND_DISPLAY named, or a video system chosen by SDL_VIDEODRIVER.
// Without one the program would run on an invisible display.
bool isDisplayNamed();

// SIGTERM and SIGINT close the program as its window's close box would (see
// initVideo).  initVideo installs this itself; a program calls it early so
// that a signal during a slow start ends the program the same way.
void installCloseSignals();

// Runs once, on the thread that met it, when the connection to the display
// is lost (the X server went away): the program then ends with status 1
// whatever the handler does, so the handler closes what must not be left to
// the exit (the audio device).  Null sets none.
void setDisplayLostHandler(void (*handler)());

// A window of ours, or one adopted from a native handle.
class CWindow
{
public:
    // Null (and a log text in getLastError) on failure.
    static CWindow* create(const SWindowDescription& description);
    // Adopts an existing native window (an X11 window id).
    static CWindow* adopt(std::uint64_t nativeWindow);
    ~CWindow();
    CWindow(const CWindow&) = delete;
    CWindow& operator=(const CWindow&) = delete;

    std::uint32_t getId() const { return m_id; }
    // The backend's window object (an SDL_Window*), for the OpenGL context.
    void* getBackendWindow() const { return m_window; }
    // The native window id (X11), 0 when unknown.
    std::uint64_t getNativeHandle() const;
    bool isAdopted() const { return m_adopted; }

    void setTitle(const char* utf8);
    std::string getTitle() const;
    void getClientSize(std::int32_t& width, std::int32_t& height) const;
    void getPosition(std::int32_t& x, std::int32_t& y) const;
    void setPosition(std::int32_t x, std::int32_t y);
    void setClientSize(std::uint32_t width, std::uint32_t height);
    // Windowed with or without a sizing frame, or full screen at the
    // current display mode.
    void setStyle(bool fullscreen, bool resizable);
    void raise(bool topmost);
    void show();
    void hide();
    void minimize();
    void maximize();
    void restore();
    bool isVisible() const;
    bool isMinimized() const;

    // The window's icon from pixels 0xAARRGGBB, rows without gaps, top row
    // first.  False when there is no window or the pixels were refused.
    bool setIcon(const std::uint32_t* argb, std::int32_t width, std::int32_t height);

    // Copies pixels 0xAARRGGBB (rows without gaps, top row first) into the
    // client area at its top left corner, for windows drawn without a
    // graphics driver.  False when there is no window or nothing can draw.
    bool drawPixels(const std::uint32_t* argb, std::int32_t width, std::int32_t height);

    // Keeps pointer events coming while the pointer is outside the window.
    void setMouseCapture(bool capture);
    bool hasMouseCapture() const { return m_captured; }

    // Destroys the native window (an adopted one is only let go); the
    // object stays until deleted.  The caller tells its window procedure.
    void destroy();
    bool isDestroyed() const { return m_window == nullptr; }

    // Full screen made by hand (no window manager to ask): a borderless
    // window over the display at the desktop's mode, which SDL itself takes
    // for an ordinary window.
    bool coversDisplayByHand() const { return m_coveringByHand; }

private:
    friend EDisplayChangeResult setFullscreenMode(CWindow* window, const SDisplayMode& mode);
    CWindow() = default;
    void* m_window = nullptr;
    std::uint32_t m_id = 0;
    bool m_adopted = false;
    bool m_captured = false;
    bool m_fullscreen = false;
    bool m_coveringByHand = false;
};

// Takes the next message without waiting; false when none is waiting.
bool peekMessage(SWindowMessage& message);
// Waits for the next message.  False when the video part is not started.
bool waitMessage(SWindowMessage& message);
// Waits up to the given milliseconds for a message to come, and leaves it
// queued for peekMessage; whether one is waiting.  Without the video part
// it only sleeps.
bool waitForMessage(std::uint32_t milliseconds);
// Queues a message for the same queue (the quit request, a destroy notice).
void postMessage(const SWindowMessage& message);
// The quit request of a window (0: of the program); it outlives the window.
void postQuitMessage(std::uint32_t windowId = 0);

// Display modes of the primary display (each distinct mode once).
std::vector<SDisplayMode> getDisplayModes();
bool getDesktopDisplayMode(SDisplayMode& mode);
// Full screen at the given mode for the window (refresh 0: any).
EDisplayChangeResult setFullscreenMode(CWindow* window, const SDisplayMode& mode);
// Back to the desktop mode.
void restoreDesktopMode(CWindow* window);

// Gamma ramps of 256 entries per channel.
bool setGammaRamp(CWindow* window, const std::uint16_t* red, const std::uint16_t* green, const std::uint16_t* blue);
bool getGammaRamp(CWindow* window, std::uint16_t* red, std::uint16_t* green, std::uint16_t* blue);

// Opens the URL with the desktop's handler; the text is never given to a
// shell.
bool openUrl(const char* url);

// The pointer position in screen coordinates.
void getGlobalMousePosition(std::int32_t& x, std::int32_t& y);

// Keeps the screen saver off while the program runs.
void disableScreenSaver();

// The text of the last failure of this layer.
std::string getLastError();

// Windows virtual-key code of a backend key code (an SDL_Keycode), 0 for
// keys without one.
std::uint32_t virtualKeyFromKeycode(std::int32_t keycode);
} // namespace ketra::platform
