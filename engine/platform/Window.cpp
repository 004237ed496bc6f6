#include "engine/platform/Window.h"

#include "engine/platform/Clock.h"
#include "engine/platform/GLLibraryPreload.h"
#include "engine/platform/LargePageHeap.h"
#include "engine/platform/X11Window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xutil.h>
#endif
#include <cstdlib>
#include <cstring>

#include <algorithm>
#include <csignal>
#include <deque>

#include <signal.h>

namespace ketra::platform
{
namespace
{
int g_videoUsers = 0;
// The events part started on its own ahead of the video part (initVideo).
bool g_eventsStartedFirst = false;
std::string g_lastError;
std::deque<SWindowMessage> g_queue;
std::vector<std::uint32_t> g_windowIds;
// The character each key typed when it went down, for its key-up message.
std::uint16_t g_keyCharacters[256] = {};

// Set by SIGTERM and SIGINT; the message loop turns it into a close request.
volatile std::sig_atomic_t g_closeSignal = 0;
// The process that sent it (0 when the kernel or the terminal did).
volatile std::sig_atomic_t g_closeSender = 0;

extern "C" void onCloseSignal(int signal, siginfo_t* info, void*)
{
    g_closeSender = info ? static_cast<std::sig_atomic_t>(info->si_pid) : 0;
    g_closeSignal = signal;
}

void pushCommand(std::uint32_t windowId, std::uint32_t command, const char* origin = nullptr, std::int32_t signal = 0,
                 std::int32_t sender = 0);
} // namespace

// Ending the program by signal closes it as its window's close box would, so
// the program ends its loop and finishes normally.  The handlers reset
// themselves: a second signal ends the program at once.  A handler that the
// host program installed itself (this one included) is left alone.
void installCloseSignals()
{
    for (int signal : {SIGTERM, SIGINT})
    {
        struct sigaction current{};
        if (::sigaction(signal, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) ||
            current.sa_handler != SIG_DFL)
            continue;
        struct sigaction handler{};
        handler.sa_sigaction = onCloseSignal;
        handler.sa_flags = SA_RESETHAND | SA_RESTART | SA_SIGINFO;
        sigemptyset(&handler.sa_mask);
        ::sigaction(signal, &handler, nullptr);
    }
}

namespace
{

// A close asked by signal: the first window's close command, or the
// program's quit when it has no window.
bool takeCloseSignal()
{
    if (!g_closeSignal)
        return false;
    const std::int32_t signal = g_closeSignal, sender = g_closeSender;
    g_closeSignal = 0;
    if (!g_windowIds.empty())
        pushCommand(g_windowIds.front(), SC_CLOSE_COMMAND, "signal", signal, sender);
    else
        postQuitMessage(0);
    return true;
}

void setError(const char* what)
{
    g_lastError = std::string(what) + ": " + SDL_GetError();
}

bool isExtendedKey(SDL_Keycode key)
{
    switch (key)
    {
    case SDLK_KP_ENTER:
    case SDLK_KP_DIVIDE:
    case SDLK_RCTRL:
    case SDLK_RALT:
    case SDLK_LEFT:
    case SDLK_RIGHT:
    case SDLK_UP:
    case SDLK_DOWN:
    case SDLK_INSERT:
    case SDLK_DELETE:
    case SDLK_HOME:
    case SDLK_END:
    case SDLK_PAGEUP:
    case SDLK_PAGEDOWN:
        return true;
    default:
        return false;
    }
}

// The UTF-16 units of a UTF-8 text; a broken sequence ends the text.
std::vector<std::uint16_t> utf16Units(const char* text)
{
    std::vector<std::uint16_t> units;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    while (*s)
    {
        std::uint32_t cp = 0;
        int length = 0;
        if (s[0] < 0x80)
            cp = s[0], length = 1;
        else if ((s[0] & 0xE0) == 0xC0 && (s[1] & 0xC0) == 0x80)
            cp = ((s[0] & 0x1Fu) << 6) | (s[1] & 0x3Fu), length = 2;
        else if ((s[0] & 0xF0) == 0xE0 && (s[1] & 0xC0) == 0x80 && (s[2] & 0xC0) == 0x80)
            cp = ((s[0] & 0x0Fu) << 12) | ((s[1] & 0x3Fu) << 6) | (s[2] & 0x3Fu), length = 3;
        else if ((s[0] & 0xF8) == 0xF0 && (s[1] & 0xC0) == 0x80 && (s[2] & 0xC0) == 0x80 && (s[3] & 0xC0) == 0x80)
            cp = ((s[0] & 0x07u) << 18) | ((s[1] & 0x3Fu) << 12) | ((s[2] & 0x3Fu) << 6) | (s[3] & 0x3Fu), length = 4;
        if (length == 0 || cp > 0x10FFFF)
            break;
        if (cp >= 0x10000)
        {
            units.push_back(static_cast<std::uint16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            units.push_back(static_cast<std::uint16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        }
        else
            units.push_back(static_cast<std::uint16_t>(cp));
        s += length;
    }
    return units;
}

// Characters with no key of their own (an input method's composed text, the
// second half of a character outside the basic plane): key-down messages
// without a virtual key, as a character message would give.
void pushCharacters(std::uint32_t windowId, const std::vector<std::uint16_t>& units, std::size_t from)
{
    for (std::size_t i = from; i < units.size(); ++i)
    {
        SWindowMessage m;
        m.type = EWindowMessage::KeyDown;
        m.windowId = windowId;
        m.character = units[i];
        g_queue.push_back(m);
    }
}

// What a key types when no text arrives with it: the control characters.
std::uint16_t controlCharacter(SDL_Keycode key, bool control)
{
    switch (key)
    {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return 13;
    case SDLK_BACKSPACE:
        return 8;
    case SDLK_TAB:
        return 9;
    case SDLK_ESCAPE:
        return 27;
    default:
        break;
    }
    if (control && key >= SDLK_a && key <= SDLK_z)
        return static_cast<std::uint16_t>(key - SDLK_a + 1);
    return 0;
}

void translateKey(const SDL_Event& event, bool down)
{
    const SDL_Keycode key = event.key.keysym.sym;
    const SDL_Keymod mods = SDL_GetModState();
    SWindowMessage m;
    m.windowId = event.key.windowID;
    m.virtualKey = virtualKeyFromKeycode(key);
    m.repeat = event.key.repeat != 0;
    m.extended = isExtendedKey(key);
    m.shift = (mods & KMOD_SHIFT) != 0;
    m.control = (mods & KMOD_CTRL) != 0;
    m.alt = (mods & KMOD_ALT) != 0;
    m.contextCode = m.alt;
    // Alt combinations (not AltGr, which comes with Control) and F10 are
    // system keys.
    const bool system = (m.alt && !m.control) || key == SDLK_F10 || key == SDLK_LALT || key == SDLK_RALT;
    if (down)
    {
        m.type = system ? EWindowMessage::SysKeyDown : EWindowMessage::KeyDown;
        // The typed text arrives as the next event: join it to the key.
        SDL_Event next;
        std::vector<std::uint16_t> typed;
        if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 && next.type == SDL_TEXTINPUT &&
            SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT) == 1)
            typed = utf16Units(next.text.text);
        if (!typed.empty())
            m.character = typed.front();
        if (m.character == 0)
            m.character = controlCharacter(key, m.control);
        if (m.virtualKey < 256)
            g_keyCharacters[m.virtualKey] = m.character;
        g_queue.push_back(m);
        // The rest of what the key typed follows as characters of their own.
        pushCharacters(m.windowId, typed, 1);
        return;
    }
    else
    {
        m.type = system ? EWindowMessage::SysKeyUp : EWindowMessage::KeyUp;
        m.repeat = true;
        if (m.virtualKey < 256)
            m.character = g_keyCharacters[m.virtualKey];
    }
    g_queue.push_back(m);
}

void pushSize(std::uint32_t windowId, ESizeKind kind)
{
    SWindowMessage m;
    m.type = EWindowMessage::Size;
    m.windowId = windowId;
    m.sizeKind = kind;
    if (SDL_Window* window = SDL_GetWindowFromID(windowId))
        SDL_GetWindowSize(window, &m.width, &m.height);
    g_queue.push_back(m);
}

void pushActivation(std::uint32_t windowId, bool active)
{
    SWindowMessage m;
    m.windowId = windowId;
    m.type = EWindowMessage::Activate;
    m.active = active;
    if (SDL_Window* window = SDL_GetWindowFromID(windowId))
        m.minimized = (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) != 0;
    g_queue.push_back(m);
    m.type = EWindowMessage::ActivateApp;
    g_queue.push_back(m);
}

void pushCommand(std::uint32_t windowId, std::uint32_t command, const char* origin, std::int32_t signal,
                 std::int32_t sender)
{
    SWindowMessage m;
    m.type = EWindowMessage::SysCommand;
    m.windowId = windowId;
    m.command = command;
    m.origin = origin;
    m.originSignal = signal;
    m.originProcess = sender;
    g_queue.push_back(m);
}

// The display's mode changed (or the window moved to another display): the
// desktop mode as it is now.
void pushDisplayChange(std::uint32_t windowId)
{
    SDL_DisplayMode mode;
    SWindowMessage m;
    m.type = EWindowMessage::DisplayChange;
    m.windowId = windowId;
    SDL_Window* window = windowId ? SDL_GetWindowFromID(windowId) : nullptr;
    const int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
    if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) != 0)
        return;
    m.width = mode.w;
    m.height = mode.h;
    m.bits = static_cast<std::int32_t>(SDL_BYTESPERPIXEL(mode.format) * 8);
    g_queue.push_back(m);
}

void translate(const SDL_Event& event)
{
    SWindowMessage m;
    switch (event.type)
    {
    case SDL_QUIT:
        // A request to end from outside (a signal, the session): close the
        // first window as its close box would.
        if (!g_windowIds.empty())
            pushCommand(g_windowIds.front(), SC_CLOSE_COMMAND, "quit event");
        break;
    case SDL_KEYDOWN:
        translateKey(event, true);
        break;
    case SDL_KEYUP:
        translateKey(event, false);
        break;
    case SDL_DISPLAYEVENT:
        pushDisplayChange(g_windowIds.empty() ? 0 : g_windowIds.front());
        break;
    case SDL_TEXTINPUT:
        // Text that came without a key press (the key's own text was joined
        // to its key-down message).
        pushCharacters(event.text.windowID, utf16Units(event.text.text), 0);
        break;
    case SDL_MOUSEMOTION:
        m.type = EWindowMessage::MouseMove;
        m.windowId = event.motion.windowID;
        m.x = event.motion.x;
        m.y = event.motion.y;
        g_queue.push_back(m);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    {
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        switch (event.button.button)
        {
        case SDL_BUTTON_LEFT:
            m.type = down ? EWindowMessage::LeftButtonDown : EWindowMessage::LeftButtonUp;
            break;
        case SDL_BUTTON_RIGHT:
            m.type = down ? EWindowMessage::RightButtonDown : EWindowMessage::RightButtonUp;
            break;
        case SDL_BUTTON_MIDDLE:
            m.type = down ? EWindowMessage::MiddleButtonDown : EWindowMessage::MiddleButtonUp;
            break;
        default:
            return;
        }
        m.windowId = event.button.windowID;
        m.x = event.button.x;
        m.y = event.button.y;
        g_queue.push_back(m);
        break;
    }
    case SDL_MOUSEWHEEL:
    {
        if (event.wheel.y == 0)
            break;
        m.type = EWindowMessage::MouseWheel;
        m.windowId = event.wheel.windowID;
        const std::int32_t notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        m.wheelDelta = notches * 120;
        getGlobalMousePosition(m.x, m.y);
        g_queue.push_back(m);
        break;
    }
    case SDL_WINDOWEVENT:
    {
        const std::uint32_t id = event.window.windowID;
        switch (event.window.event)
        {
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            pushSize(id, ESizeKind::Restored);
            break;
        case SDL_WINDOWEVENT_MAXIMIZED:
            pushSize(id, ESizeKind::Maximized);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            pushSize(id, ESizeKind::Minimized);
            break;
        case SDL_WINDOWEVENT_HIDDEN:
            pushSize(id, ESizeKind::MaxHide);
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            m.type = EWindowMessage::Paint;
            m.windowId = id;
            g_queue.push_back(m);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            pushActivation(id, true);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            pushActivation(id, false);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            pushCommand(id, SC_CLOSE_COMMAND, "window manager");
            break;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            pushDisplayChange(id);
            break;
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
}

bool popMessage(SWindowMessage& message)
{
    if (g_queue.empty())
        return false;
    message = g_queue.front();
    g_queue.pop_front();
    return true;
}

bool usingX11()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "x11") == 0;
}

// Without a window manager nobody carries out a full-screen request: SDL
// believes the window covers the display while the X window keeps its old
// size.  Then the window is moved and sized over the display directly.
void coverDisplayWithoutWindowManager(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    Display* display = info.info.x11.display;
    if (x11WindowManagerRunning(display))
        return; // a window manager handles full screen
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &bounds) != 0)
        return;
    XMoveResizeWindow(display, info.info.x11.window, bounds.x, bounds.y, static_cast<unsigned>(bounds.w),
                      static_cast<unsigned>(bounds.h));
    XRaiseWindow(display, info.info.x11.window);
    // Wait for the server to carry the move out: anyone asking where the
    // window is right after (another connection included) sees it covering.
    XSync(display, False);
#else
    (void)window;
#endif
}
} // namespace

bool initVideo(bool openGLToCome)
{
    if (g_videoUsers > 0)
    {
        ++g_videoUsers;
        return true;
    }
    // Pictures, textures and frame buffers are the large blocks of a program
    // that draws into a window, whichever way it makes its video driver.
    prepareHeapForLargeBlocks();
    // Closing is the window procedure's business, and signals are the crash
    // handler's.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    // Without a session bus the bus library would launch one of its own (a
    // daemon that outlives the program, and whose connection is never
    // released): use none instead.
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null", 0);
    // With a display named, insist on it: a busy X server may refuse a
    // connection for a moment, and SDL would then quietly pick its invisible
    // offscreen driver.
    bool started = false;
    const char* display = std::getenv("DISPLAY");
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    // SDL loads its bus library as its first part starts, and that load
    // would wait for the worker's: start that part alone first, so the rest
    // of the start (talking to the display) overlaps the OpenGL libraries'
    // loading.
    if (openGLToCome && display && *display && SDL_InitSubSystem(SDL_INIT_EVENTS) == 0)
    {
        g_eventsStartedFirst = true;
        startPreloadingGLLibraries();
    }
    if (display && *display && !(chosen && *chosen))
    {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        for (int attempt = 0; attempt < 20 && !started; ++attempt)
        {
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
                started = true;
            else
                SDL_Delay(50);
        }
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
    // A display named but out of reach is not traded for an invisible one.
    const bool gaveUpOnNamedDisplay = !started && display && *display && !(chosen && *chosen);
    if (gaveUpOnNamedDisplay || (!started && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0))
    {
        setError(gaveUpOnNamedDisplay ? "Cannot reach the display" : "Cannot start the video system");
        finishPreloadingGLLibraries();
        if (g_eventsStartedFirst)
            SDL_QuitSubSystem(SDL_INIT_EVENTS);
        g_eventsStartedFirst = false;
        return false;
    }
    SDL_StartTextInput();
    installCloseSignals();
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "x11") == 0)
        x11TrapDisplayLoss();
    ++g_videoUsers;
    return true;
}

bool isDisplayNamed()
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
    {
        const char* value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}

void shutdownVideo()
{
    if (g_videoUsers <= 0)
        return;
    if (--g_videoUsers == 0)
    {
        g_queue.clear();
        finishPreloadingGLLibraries();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (g_eventsStartedFirst)
            SDL_QuitSubSystem(SDL_INIT_EVENTS);
        g_eventsStartedFirst = false;
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
            SDL_Quit();
    }
}

CWindow* CWindow::create(const SWindowDescription& description)
{
    // The window loads the OpenGL libraries: let a preload finish first.
    if (description.opengl)
        finishPreloadingGLLibraries();
    Uint32 flags = SDL_WINDOW_SHOWN;
    if (description.opengl)
        flags |= SDL_WINDOW_OPENGL;
    if (description.resizable && !description.fullscreen)
        flags |= SDL_WINDOW_RESIZABLE;
    int x = description.centered ? SDL_WINDOWPOS_CENTERED : description.x;
    int y = description.centered ? SDL_WINDOWPOS_CENTERED : description.y;
    int width = static_cast<int>(description.width);
    int height = static_cast<int>(description.height);
    // Without a window manager SDL's full-screen request goes unanswered and
    // SDL waits a tenth of a second for an answer before the window shows:
    // then the window is made borderless over the display at once, which is
    // where such a request would leave it anyway.
    SDL_Rect bounds;
    const bool coverByHand = description.fullscreen && usingX11() && !x11WindowManagerRunning() &&
                             SDL_GetDisplayBounds(0, &bounds) == 0;
    if (coverByHand)
    {
        flags |= SDL_WINDOW_BORDERLESS;
        x = bounds.x;
        y = bounds.y;
        width = bounds.w;
        height = bounds.h;
    }
    else if (description.fullscreen)
    {
        flags |= SDL_WINDOW_FULLSCREEN;
    }
    SDL_Window* window = SDL_CreateWindow(description.title.c_str(), x, y, width, height, flags);
    if (!window)
    {
        setError("Cannot create the window");
        return nullptr;
    }
    if (description.fullscreen && !coverByHand)
        coverDisplayWithoutWindowManager(window);
    CWindow* result = new CWindow();
    result->m_window = window;
    result->m_id = SDL_GetWindowID(window);
    result->m_fullscreen = description.fullscreen;
    result->m_coveringByHand = coverByHand;
    g_windowIds.push_back(result->m_id);
    return result;
}

CWindow* CWindow::adopt(std::uint64_t nativeWindow)
{
    SDL_Window* window = SDL_CreateWindowFrom(reinterpret_cast<const void*>(static_cast<std::uintptr_t>(nativeWindow)));
    if (!window)
    {
        setError("Cannot use the window");
        return nullptr;
    }
    CWindow* result = new CWindow();
    result->m_window = window;
    result->m_id = SDL_GetWindowID(window);
    result->m_adopted = true;
    g_windowIds.push_back(result->m_id);
    return result;
}

CWindow::~CWindow()
{
    destroy();
}

void CWindow::destroy()
{
    if (!m_window)
        return;
    setMouseCapture(false);
    SDL_DestroyWindow(static_cast<SDL_Window*>(m_window));
    m_window = nullptr;
    g_windowIds.erase(std::remove(g_windowIds.begin(), g_windowIds.end(), m_id), g_windowIds.end());
    // Messages still queued for the window go with it, except its quit
    // request.
    const std::uint32_t id = m_id;
    g_queue.erase(std::remove_if(g_queue.begin(), g_queue.end(),
                                 [id](const SWindowMessage& m)
                                 { return m.windowId == id && m.type != EWindowMessage::Quit; }),
                  g_queue.end());
}

std::uint64_t CWindow::getNativeHandle() const
{
    if (!m_window)
        return 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(m_window), &info))
        return 0;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11)
        return static_cast<std::uint64_t>(info.info.x11.window);
#endif
    return 0;
}

void CWindow::setTitle(const char* utf8)
{
    if (m_window)
        SDL_SetWindowTitle(static_cast<SDL_Window*>(m_window), utf8 ? utf8 : "");
}

std::string CWindow::getTitle() const
{
    return m_window ? std::string(SDL_GetWindowTitle(static_cast<SDL_Window*>(m_window))) : std::string();
}

void CWindow::getClientSize(std::int32_t& width, std::int32_t& height) const
{
    width = height = 0;
    if (m_window)
        SDL_GetWindowSize(static_cast<SDL_Window*>(m_window), &width, &height);
}

void CWindow::getPosition(std::int32_t& x, std::int32_t& y) const
{
    x = y = 0;
    if (m_window)
        SDL_GetWindowPosition(static_cast<SDL_Window*>(m_window), &x, &y);
}

void CWindow::setPosition(std::int32_t x, std::int32_t y)
{
    if (m_window)
        SDL_SetWindowPosition(static_cast<SDL_Window*>(m_window), x, y);
}

void CWindow::setClientSize(std::uint32_t width, std::uint32_t height)
{
    if (m_window)
        SDL_SetWindowSize(static_cast<SDL_Window*>(m_window), static_cast<int>(width), static_cast<int>(height));
}

void CWindow::setStyle(bool fullscreen, bool resizable)
{
    if (!m_window || m_adopted)
        return;
    SDL_Window* window = static_cast<SDL_Window*>(m_window);
    if (fullscreen != m_fullscreen)
    {
        // A window covering the display by hand is an ordinary window to
        // SDL: leaving full screen is only taking its frame back below.
        if (SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN : 0) == 0 && fullscreen)
            coverDisplayWithoutWindowManager(window);
        m_fullscreen = fullscreen;
        m_coveringByHand = false;
    }
    if (!fullscreen)
    {
        SDL_SetWindowBordered(window, SDL_TRUE);
        SDL_SetWindowResizable(window, resizable ? SDL_TRUE : SDL_FALSE);
    }
}

void CWindow::raise(bool topmost)
{
    if (!m_window)
        return;
    SDL_SetWindowAlwaysOnTop(static_cast<SDL_Window*>(m_window), topmost ? SDL_TRUE : SDL_FALSE);
    SDL_RaiseWindow(static_cast<SDL_Window*>(m_window));
}

void CWindow::show()
{
    if (m_window)
        SDL_ShowWindow(static_cast<SDL_Window*>(m_window));
}

void CWindow::hide()
{
    if (m_window)
        SDL_HideWindow(static_cast<SDL_Window*>(m_window));
}

void CWindow::minimize()
{
    if (m_window)
        SDL_MinimizeWindow(static_cast<SDL_Window*>(m_window));
}

void CWindow::maximize()
{
    if (m_window)
        SDL_MaximizeWindow(static_cast<SDL_Window*>(m_window));
}

void CWindow::restore()
{
    if (m_window)
        SDL_RestoreWindow(static_cast<SDL_Window*>(m_window));
}

bool CWindow::isVisible() const
{
    if (!m_window)
        return false;
    const Uint32 flags = SDL_GetWindowFlags(static_cast<SDL_Window*>(m_window));
    return (flags & SDL_WINDOW_SHOWN) != 0 && (flags & SDL_WINDOW_MINIMIZED) == 0;
}

bool CWindow::isMinimized() const
{
    return m_window && (SDL_GetWindowFlags(static_cast<SDL_Window*>(m_window)) & SDL_WINDOW_MINIMIZED) != 0;
}

void CWindow::setMouseCapture(bool capture)
{
    if (capture == m_captured)
        return;
    m_captured = capture;
    if (m_window)
        SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
}

bool CWindow::setIcon(const std::uint32_t* argb, std::int32_t width, std::int32_t height)
{
    if (!m_window || !argb || width <= 0 || height <= 0)
        return false;
    SDL_Surface* surface = SDL_CreateRGBSurfaceFrom(const_cast<std::uint32_t*>(argb), width, height, 32, width * 4,
                                                    0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u);
    if (!surface)
    {
        setError("Cannot make the icon");
        return false;
    }
    SDL_SetWindowIcon(static_cast<SDL_Window*>(m_window), surface);
    SDL_FreeSurface(surface);
    return true;
}

bool CWindow::drawPixels(const std::uint32_t* argb, std::int32_t width, std::int32_t height)
{
    if (!m_window || !argb || width <= 0 || height <= 0)
        return false;
    SDL_Window* window = static_cast<SDL_Window*>(m_window);
#if defined(SDL_VIDEO_DRIVER_X11)
    // On X11 the pixels go straight onto the window, which works whether or
    // not an OpenGL context draws into it too.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
    {
        Display* display = info.info.x11.display;
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, info.info.x11.window, &attributes) || attributes.depth < 24)
        {
            g_lastError = "Cannot draw into the window: it has too few colours";
            return false;
        }
        // A true-colour visual of 24 or 32 bits takes 32-bit pixels in the
        // server's byte order, which XPutImage converts from ours.
        std::vector<std::uint32_t> copy(argb, argb + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        XImage* image = XCreateImage(display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap, 0,
                                     reinterpret_cast<char*>(copy.data()), static_cast<unsigned>(width),
                                     static_cast<unsigned>(height), 32, width * 4);
        if (!image)
        {
            g_lastError = "Cannot draw into the window: no image";
            return false;
        }
        const std::uint32_t probe = 1;
        image->byte_order = *reinterpret_cast<const unsigned char*>(&probe) == 1 ? LSBFirst : MSBFirst;
        GC gc = XCreateGC(display, info.info.x11.window, 0, nullptr);
        XPutImage(display, info.info.x11.window, gc, image, 0, 0, 0, 0, static_cast<unsigned>(width),
                  static_cast<unsigned>(height));
        XFreeGC(display, gc);
        image->data = nullptr; // the vector owns the pixels
        XDestroyImage(image);
        XSync(display, False);
        return true;
    }
#endif
    // Elsewhere through the window's own surface (not for OpenGL windows).
    SDL_Surface* target = SDL_GetWindowSurface(window);
    if (!target)
    {
        setError("Cannot draw into the window");
        return false;
    }
    SDL_Surface* source = SDL_CreateRGBSurfaceFrom(const_cast<std::uint32_t*>(argb), width, height, 32, width * 4,
                                                   0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u);
    if (!source)
    {
        setError("Cannot draw into the window");
        return false;
    }
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    const bool drawn = SDL_BlitSurface(source, nullptr, target, nullptr) == 0 && SDL_UpdateWindowSurface(window) == 0;
    SDL_FreeSurface(source);
    if (!drawn)
        setError("Cannot draw into the window");
    return drawn;
}

bool peekMessage(SWindowMessage& message)
{
    takeCloseSignal();
    if (popMessage(message))
        return true;
    if (g_videoUsers <= 0)
        return false;
    SDL_Event event;
    while (g_queue.empty() && SDL_PollEvent(&event))
        translate(event);
    return popMessage(message);
}

bool waitMessage(SWindowMessage& message)
{
    takeCloseSignal();
    while (!popMessage(message))
    {
        if (g_videoUsers <= 0)
            return false;
        // Woken now and then to see whether a signal asked for the close.
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, 100))
            translate(event);
        else
            takeCloseSignal();
    }
    return true;
}

bool waitForMessage(std::uint32_t milliseconds)
{
    takeCloseSignal();
    if (!g_queue.empty())
        return true;
    if (g_videoUsers <= 0)
    {
        sleepMilliseconds(milliseconds);
        return false;
    }
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, static_cast<int>(milliseconds)))
        translate(event);
    takeCloseSignal();
    return !g_queue.empty();
}

void postMessage(const SWindowMessage& message)
{
    g_queue.push_back(message);
}

void postQuitMessage(std::uint32_t windowId)
{
    SWindowMessage m;
    m.type = EWindowMessage::Quit;
    m.windowId = windowId;
    g_queue.push_back(m);
}

std::vector<SDisplayMode> getDisplayModes()
{
    std::vector<SDisplayMode> modes;
    if (g_videoUsers <= 0)
        return modes;
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i)
    {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) != 0)
            continue;
        modes.push_back({static_cast<std::uint32_t>(mode.w), static_cast<std::uint32_t>(mode.h),
                         static_cast<std::uint32_t>(SDL_BYTESPERPIXEL(mode.format) * 8),
                         static_cast<std::uint32_t>(mode.refresh_rate)});
    }
    return modes;
}

bool getDesktopDisplayMode(SDisplayMode& result)
{
    SDL_DisplayMode mode;
    if (g_videoUsers <= 0 || SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return false;
    result = {static_cast<std::uint32_t>(mode.w), static_cast<std::uint32_t>(mode.h),
              static_cast<std::uint32_t>(SDL_BYTESPERPIXEL(mode.format) * 8),
              static_cast<std::uint32_t>(mode.refresh_rate)};
    return true;
}

EDisplayChangeResult setFullscreenMode(CWindow* window, const SDisplayMode& wanted)
{
    if (!window || window->isDestroyed())
        return EDisplayChangeResult::BadParameter;
    SDL_DisplayMode request{};
    request.w = static_cast<int>(wanted.width);
    request.h = static_cast<int>(wanted.height);
    request.refresh_rate = static_cast<int>(wanted.refreshRate);
    SDL_DisplayMode closest;
    if (!SDL_GetClosestDisplayMode(0, &request, &closest))
        return EDisplayChangeResult::BadMode;
    SDL_Window* sdlWindow = static_cast<SDL_Window*>(window->getBackendWindow());
    // Covering the display by hand already shows the desktop's mode.
    SDL_DisplayMode desktop;
    if (window->m_coveringByHand && SDL_GetDesktopDisplayMode(0, &desktop) == 0 && closest.w == desktop.w &&
        closest.h == desktop.h)
        return EDisplayChangeResult::Succeeded;
    window->m_coveringByHand = false;
    if (SDL_SetWindowDisplayMode(sdlWindow, &closest) != 0 ||
        SDL_SetWindowFullscreen(sdlWindow, SDL_WINDOW_FULLSCREEN) != 0)
    {
        setError("Cannot change the display mode");
        return EDisplayChangeResult::Failed;
    }
    coverDisplayWithoutWindowManager(sdlWindow);
    return EDisplayChangeResult::Succeeded;
}

void restoreDesktopMode(CWindow* window)
{
    if (window && !window->isDestroyed())
        SDL_SetWindowFullscreen(static_cast<SDL_Window*>(window->getBackendWindow()), 0);
}

bool setGammaRamp(CWindow* window, const std::uint16_t* red, const std::uint16_t* green, const std::uint16_t* blue)
{
    if (!window || window->isDestroyed())
        return false;
    return SDL_SetWindowGammaRamp(static_cast<SDL_Window*>(window->getBackendWindow()), red, green, blue) == 0;
}

bool getGammaRamp(CWindow* window, std::uint16_t* red, std::uint16_t* green, std::uint16_t* blue)
{
    if (!window || window->isDestroyed())
        return false;
    return SDL_GetWindowGammaRamp(static_cast<SDL_Window*>(window->getBackendWindow()), red, green, blue) == 0;
}

bool openUrl(const char* url)
{
    if (!url || !*url)
        return false;
    return SDL_OpenURL(url) == 0;
}

void getGlobalMousePosition(std::int32_t& x, std::int32_t& y)
{
    x = y = 0;
    if (g_videoUsers > 0)
        SDL_GetGlobalMouseState(&x, &y);
}

void disableScreenSaver()
{
    if (g_videoUsers > 0)
        SDL_DisableScreenSaver();
}

std::string getLastError()
{
    return g_lastError;
}

std::uint32_t virtualKeyFromKeycode(std::int32_t keycode)
{
    if (keycode >= SDLK_a && keycode <= SDLK_z)
        return static_cast<std::uint32_t>('A' + (keycode - SDLK_a));
    if (keycode >= SDLK_0 && keycode <= SDLK_9)
        return static_cast<std::uint32_t>('0' + (keycode - SDLK_0));
    if (keycode >= SDLK_F1 && keycode <= SDLK_F12)
        return 0x70u + static_cast<std::uint32_t>(keycode - SDLK_F1);
    if (keycode >= SDLK_KP_1 && keycode <= SDLK_KP_9)
        return 0x61u + static_cast<std::uint32_t>(keycode - SDLK_KP_1);
    struct SPair
    {
        SDL_Keycode key;
        std::uint32_t virtualKey;
    };
    static const SPair table[] = {
        {SDLK_BACKSPACE, 0x08}, {SDLK_TAB, 0x09},      {SDLK_RETURN, 0x0D},       {SDLK_KP_ENTER, 0x0D},
        {SDLK_LSHIFT, 0x10},    {SDLK_RSHIFT, 0x10},   {SDLK_LCTRL, 0x11},        {SDLK_RCTRL, 0x11},
        {SDLK_LALT, 0x12},      {SDLK_RALT, 0x12},     {SDLK_PAUSE, 0x13},        {SDLK_CAPSLOCK, 0x14},
        {SDLK_ESCAPE, 0x1B},    {SDLK_SPACE, 0x20},    {SDLK_PAGEUP, 0x21},       {SDLK_PAGEDOWN, 0x22},
        {SDLK_END, 0x23},       {SDLK_HOME, 0x24},     {SDLK_LEFT, 0x25},         {SDLK_UP, 0x26},
        {SDLK_RIGHT, 0x27},     {SDLK_DOWN, 0x28},     {SDLK_PRINTSCREEN, 0x2C},  {SDLK_INSERT, 0x2D},
        {SDLK_DELETE, 0x2E},    {SDLK_LGUI, 0x5B},     {SDLK_RGUI, 0x5C},         {SDLK_APPLICATION, 0x5D},
        {SDLK_KP_0, 0x60},      {SDLK_KP_MULTIPLY, 0x6A}, {SDLK_KP_PLUS, 0x6B},   {SDLK_KP_MINUS, 0x6D},
        {SDLK_KP_PERIOD, 0x6E}, {SDLK_KP_DIVIDE, 0x6F}, {SDLK_NUMLOCKCLEAR, 0x90}, {SDLK_SCROLLLOCK, 0x91},
        {SDLK_SEMICOLON, 0xBA}, {SDLK_EQUALS, 0xBB},   {SDLK_COMMA, 0xBC},        {SDLK_MINUS, 0xBD},
        {SDLK_PERIOD, 0xBE},    {SDLK_SLASH, 0xBF},    {SDLK_BACKQUOTE, 0xC0},    {SDLK_LEFTBRACKET, 0xDB},
        {SDLK_BACKSLASH, 0xDC}, {SDLK_RIGHTBRACKET, 0xDD}, {SDLK_QUOTE, 0xDE},
    };
    for (const SPair& pair : table)
        if (pair.key == keycode)
            return pair.virtualKey;
    return 0;
}
} // namespace ketra::platform
