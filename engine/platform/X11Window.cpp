#include "engine/platform/X11Window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace ketra::platform
{
namespace
{
std::atomic<void (*)()> g_displayLostHandler{nullptr};
std::atomic<bool> g_displayLost{false};

// Xlib ends the process (exit status 1) when this returns: what must be
// closed in order before the exit runs here, once.
int onDisplayLost(Display*)
{
    if (!g_displayLost.exchange(true))
    {
        static const char kLine[] = "The connection to the display was lost; the program ends.\n";
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kLine, sizeof kLine - 1);
        if (void (*handler)() = g_displayLostHandler.load())
            handler();
    }
    return 0;
}

// Errors of the requests below (a window that has gone away) are expected:
// they are noted here instead of ending the process, Xlib's default.
bool g_requestFailed = false;

int noteError(Display*, XErrorEvent*)
{
    g_requestFailed = true;
    return 0;
}

// Opens the display and traps protocol errors for its lifetime.  Xlib keeps
// one error handler per process, so the old one is put back on close.
class ScopedDisplay
{
public:
    ScopedDisplay()
    {
        const char* name = std::getenv("DISPLAY");
        if (!name || !*name)
            return;
        // A busy server refuses connections now and then (its listen queue
        // is short): a few quick retries ride that out.
        for (int attempt = 0; attempt < 10 && !m_display; ++attempt)
        {
            if (attempt > 0)
                usleep(20 * 1000);
            m_display = XOpenDisplay(nullptr);
        }
        if (m_display)
            m_oldHandler = XSetErrorHandler(noteError);
    }
    ~ScopedDisplay()
    {
        if (!m_display)
            return;
        XSync(m_display, False);
        XSetErrorHandler(m_oldHandler);
        XCloseDisplay(m_display);
    }
    ScopedDisplay(const ScopedDisplay&) = delete;
    ScopedDisplay& operator=(const ScopedDisplay&) = delete;

    Display* get() const { return m_display; }

private:
    Display* m_display = nullptr;
    XErrorHandler m_oldHandler = nullptr;
};

bool readAttributes(Display* display, Window window, XWindowAttributes& attributes)
{
    g_requestFailed = false;
    const Status ok = XGetWindowAttributes(display, window, &attributes);
    XSync(display, False);
    return ok != 0 && !g_requestFailed;
}

// True when the window manager shows the window minimized (ICCCM WM_STATE
// IconicState or the EWMH hidden state).
bool isIconic(Display* display, Window window)
{
    const Atom wmState = XInternAtom(display, "WM_STATE", True);
    if (wmState == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool iconic = false;
    if (XGetWindowProperty(display, window, wmState, 0, 2, False, wmState, &type, &format, &count, &after, &data) ==
            Success &&
        data && format == 32 && count >= 1)
        iconic = reinterpret_cast<long*>(data)[0] == IconicState;
    if (data)
        XFree(data);
    return iconic;
}
} // namespace

void setDisplayLostHandler(void (*handler)())
{
    g_displayLostHandler.store(handler);
}

void x11TrapDisplayLoss()
{
    XSetIOErrorHandler(onDisplayLost);
}

bool x11DisplayAvailable()
{
    ScopedDisplay display;
    return display.get() != nullptr;
}

bool x11WindowManagerRunning()
{
    ScopedDisplay display;
    return display.get() && x11WindowManagerRunning(display.get());
}

bool x11WindowManagerRunning(Display* display)
{
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const bool present = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, AnyPropertyType,
                                            &type, &format, &count, &remaining, &data) == Success &&
                         data && count > 0;
    if (data)
        XFree(data);
    return present;
}

bool x11BringWindowToFront(std::uint64_t windowId)
{
    if (windowId == 0)
        return false;
    ScopedDisplay scoped;
    Display* display = scoped.get();
    if (!display)
        return false;
    const Window window = static_cast<Window>(windowId);
    XWindowAttributes attributes;
    if (!readAttributes(display, window, attributes))
        return false;

    // Restore: mapping an iconified or withdrawn window shows it again.
    if (attributes.map_state != IsViewable || isIconic(display, window))
        XMapRaised(display, window);

    // Ask the window manager to activate it; source 2 (a pager) is honoured
    // by managers that refuse focus stealing from applications.
    const Atom activeWindow = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = activeWindow;
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, attributes.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);

    // Without a window manager the raise and the focus are ours to do.
    XRaiseWindow(display, window);
    XSync(display, False);
    if (readAttributes(display, window, attributes) && attributes.map_state == IsViewable)
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
    g_requestFailed = false;
    XSync(display, False);
    return !g_requestFailed;
}

bool x11IsWindowViewable(std::uint64_t windowId)
{
    if (windowId == 0)
        return false;
    ScopedDisplay scoped;
    if (!scoped.get())
        return false;
    XWindowAttributes attributes;
    return readAttributes(scoped.get(), static_cast<Window>(windowId), attributes) &&
           attributes.map_state == IsViewable;
}
bool x11IsPointerOverWindow(std::uint64_t windowId)
{
    if (windowId == 0)
        return false;
    ScopedDisplay scoped;
    Display* display = scoped.get();
    if (!display)
        return false;
    // Follow the pointer down from the root through the windows that
    // contain it; a window manager's frame may stand between.
    Window current = DefaultRootWindow(display);
    for (int depth = 0; depth < 16 && current != None; ++depth)
    {
        if (current == static_cast<Window>(windowId))
            return true;
        Window root = None, child = None;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int mask = 0;
        g_requestFailed = false;
        if (!XQueryPointer(display, current, &root, &child, &rootX, &rootY, &x, &y, &mask) || g_requestFailed)
            return false;
        current = child;
    }
    return false;
}

bool x11GetShownCursor(int& width, int& height, int& hotSpotX, int& hotSpotY, std::vector<std::uint32_t>& pixels)
{
    ScopedDisplay scoped;
    Display* display = scoped.get();
    if (!display)
        return false;
    int eventBase = 0, errorBase = 0;
    if (!XFixesQueryExtension(display, &eventBase, &errorBase))
        return false;
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (!image)
        return false;
    width = image->width;
    height = image->height;
    hotSpotX = image->xhot;
    hotSpotY = image->yhot;
    // Xlib hands the 32-bit pixels out in longs.
    pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0u);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint32_t>(image->pixels[i]);
    XFree(image);
    return true;
}
namespace
{
// The image's pixels as 0xFFRRGGBB, rows without gaps.  The usual layout of
// a 24-bit display (32 bits a pixel, red in the high byte, least significant
// byte first) is read a row at a time; any other goes pixel by pixel.
void copyImagePixels(XImage* image, int width, int height, std::vector<std::uint32_t>& pixels)
{
    // Every pixel is written below: a buffer of the right size is reused as
    // it is, without clearing it first.
    pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const bool plain = image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xFF0000 &&
                       image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
    for (int row = 0; row < height; ++row)
    {
        std::uint32_t* out = pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width);
        if (plain)
        {
            const char* line = image->data + static_cast<std::ptrdiff_t>(row) * image->bytes_per_line;
            std::memcpy(out, line, static_cast<std::size_t>(width) * 4u);
            for (int column = 0; column < width; ++column)
                out[column] |= 0xFF000000u;
            continue;
        }
        for (int column = 0; column < width; ++column)
        {
            const unsigned long value = XGetPixel(image, column, row);
            const std::uint32_t red = static_cast<std::uint32_t>((value & image->red_mask) >> 16) & 0xFF;
            const std::uint32_t green = static_cast<std::uint32_t>((value & image->green_mask) >> 8) & 0xFF;
            const std::uint32_t blue = static_cast<std::uint32_t>(value & image->blue_mask) & 0xFF;
            out[column] = 0xFF000000u | (red << 16) | (green << 8) | blue;
        }
    }
}

// The first window at or below `window` whose title starts with the text,
// in the order of the window tree; None when there is none.
Window findWindowNamed(Display* display, Window window, const char* prefix, int depth)
{
    const std::size_t length = std::strlen(prefix);
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name)
    {
        const bool match = std::strncmp(name, prefix, length) == 0;
        XFree(name);
        if (match)
            return window;
    }
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", True);
    if (netName != None)
    {
        XTextProperty text = {};
        if (XGetTextProperty(display, window, &text, netName) && text.value)
        {
            const bool match =
                text.nitems >= length && std::strncmp(reinterpret_cast<const char*>(text.value), prefix, length) == 0;
            XFree(text.value);
            if (match)
                return window;
        }
    }
    if (depth >= 8)
        return None;
    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return None;
    Window found = None;
    for (unsigned int i = 0; i < count && found == None; ++i)
        found = findWindowNamed(display, children[i], prefix, depth + 1);
    if (children)
        XFree(children);
    return found;
}
} // namespace

namespace
{
// Screen pictures travel through shared memory rather than through the
// connection (4 MB a screen, copied by the server into its socket, by the
// kernel and by Xlib).  The server maps the memory anew each time it is
// attached, page by page, so the connection that reads the screen is kept
// open with the memory attached for as long as DISPLAY names the same
// server.
class CScreenReader
{
public:
    // False when the server or the system offers no shared memory: the
    // caller then reads the plain way.
    bool read(int& width, int& height, std::vector<std::uint32_t>& pixels)
    {
        const char* name = std::getenv("DISPLAY");
        if (!name || !*name)
            return false;
        if (m_display && (m_name != name || !quiet()))
            abandon();
        if (!m_display)
            open(name);
        // A server without the shared memory keeps its connection too, so
        // that it is not asked again.
        if (!m_attached)
            return false;
        const XErrorHandler oldHandler = XSetErrorHandler(noteError);
        const bool read = readAttached(width, height, pixels);
        XSetErrorHandler(oldHandler);
        if (!read)
            abandon();
        return read;
    }

private:
    // Nothing but replies to its own requests comes on the connection, and
    // each request is answered before read returns: anything waiting to be
    // read now (or a hang-up) means that the server went away, and another
    // one may have taken its number.
    bool quiet() const
    {
        pollfd pfd{ConnectionNumber(m_display), POLLIN, 0};
        return poll(&pfd, 1, 0) == 0;
    }

    // Connects and attaches the shared memory; m_attached tells whether all
    // of it succeeded.
    void open(const char* name)
    {
        Display* display = XOpenDisplay(name);
        if (!display)
            return;
        m_display = display;
        m_name = name;
        if (!XShmQueryExtension(display))
            return;
        XWindowAttributes attributes;
        const XErrorHandler oldHandler = XSetErrorHandler(noteError);
        bool ready = readAttributes(display, DefaultRootWindow(display), attributes) && attributes.width > 0 &&
                     attributes.height > 0;
        if (ready)
        {
            m_width = attributes.width;
            m_height = attributes.height;
            m_image =
                XShmCreateImage(display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap, nullptr,
                                &m_segment, static_cast<unsigned>(m_width), static_cast<unsigned>(m_height));
            ready = m_image != nullptr;
        }
        if (ready)
        {
            const std::size_t bytes =
                static_cast<std::size_t>(m_image->bytes_per_line) * static_cast<std::size_t>(m_height);
            m_segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
            void* address = m_segment.shmid >= 0 ? shmat(m_segment.shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
            ready = address != reinterpret_cast<void*>(-1);
            if (ready)
            {
                m_segment.shmaddr = static_cast<char*>(address);
                m_segment.readOnly = False;
                m_image->data = m_segment.shmaddr;
                g_requestFailed = false;
                m_attached = XShmAttach(display, &m_segment) != 0;
                XSync(display, False);
                m_attached = m_attached && !g_requestFailed;
                ready = m_attached;
            }
            // Once the server has it (or could not take it) the memory is
            // marked for removal: it goes when both sides let go of it,
            // however this process ends.
            if (m_segment.shmid >= 0)
                shmctl(m_segment.shmid, IPC_RMID, nullptr);
        }
        XSetErrorHandler(oldHandler);
        m_attached = ready;
    }

    bool readAttached(int& width, int& height, std::vector<std::uint32_t>& pixels)
    {
        // A screen whose size changed needs an image of its new size.
        XWindowAttributes attributes;
        if (!readAttributes(m_display, DefaultRootWindow(m_display), attributes) || attributes.width != m_width ||
            attributes.height != m_height)
            return false;
        g_requestFailed = false;
        const bool got = XShmGetImage(m_display, DefaultRootWindow(m_display), m_image, 0, 0, AllPlanes) != 0;
        XSync(m_display, False);
        if (!got || g_requestFailed)
            return false;
        copyImagePixels(m_image, m_width, m_height, pixels);
        width = m_width;
        height = m_height;
        return true;
    }

    // Lets go of the connection without a word to its server, which may be
    // gone (Xlib ends the process on a connection that fails); the
    // connection stays listed, so it is still reachable, and is never used
    // again.
    void abandon()
    {
        if (m_image)
        {
            // The image's data is the shared memory, freed below.
            m_image->data = nullptr;
            XDestroyImage(m_image);
            m_image = nullptr;
        }
        if (m_segment.shmaddr)
            shmdt(m_segment.shmaddr);
        m_segment = XShmSegmentInfo{};
        m_attached = false;
        if (m_display)
            m_abandoned.push_back(m_display);
        m_display = nullptr;
        m_name.clear();
    }

    Display* m_display = nullptr;
    std::string m_name;
    XImage* m_image = nullptr;
    XShmSegmentInfo m_segment{};
    bool m_attached = false;
    int m_width = 0;
    int m_height = 0;
    std::vector<Display*> m_abandoned;
};

CScreenReader& screenReader()
{
    static CScreenReader* reader = new CScreenReader();
    return *reader;
}
} // namespace

bool x11ReadScreenPixels(int& width, int& height, std::vector<std::uint32_t>& pixels)
{
    if (screenReader().read(width, height, pixels))
        return true;
    ScopedDisplay display;
    if (!display.get())
        return false;
    const Window root = DefaultRootWindow(display.get());
    XWindowAttributes attributes;
    if (!readAttributes(display.get(), root, attributes) || attributes.width <= 0 || attributes.height <= 0)
        return false;
    g_requestFailed = false;
    XImage* image = XGetImage(display.get(), root, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    XSync(display.get(), False);
    if (!image || g_requestFailed)
    {
        if (image)
            XDestroyImage(image);
        return false;
    }
    width = attributes.width;
    height = attributes.height;
    copyImagePixels(image, width, height, pixels);
    XDestroyImage(image);
    return true;
}

bool x11FocusWindowNamed(const char* titleStart)
{
    if (!titleStart || !*titleStart)
        return false;
    ScopedDisplay display;
    if (!display.get())
        return false;
    const Window window = findWindowNamed(display.get(), DefaultRootWindow(display.get()), titleStart, 0);
    if (window == None)
        return false;
    // A window that went away during the search is no failure of the focus.
    g_requestFailed = false;
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display.get(), &focus, &revert);
    if (focus != window)
        XSetInputFocus(display.get(), window, RevertToParent, CurrentTime);
    XSync(display.get(), False);
    return !g_requestFailed;
}

bool x11ReadWindowPixels(std::uint64_t windowId, int x, int y, int width, int height,
                         std::vector<std::uint32_t>& pixels)
{
    ScopedDisplay display;
    if (!display.get() || windowId == 0 || width <= 0 || height <= 0)
        return false;
    XWindowAttributes attributes;
    if (!readAttributes(display.get(), static_cast<Window>(windowId), attributes) || x < 0 || y < 0 ||
        x + width > attributes.width || y + height > attributes.height)
        return false;
    g_requestFailed = false;
    XImage* image = XGetImage(display.get(), static_cast<Window>(windowId), x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    XSync(display.get(), False);
    if (!image || g_requestFailed)
    {
        if (image)
            XDestroyImage(image);
        return false;
    }
    copyImagePixels(image, width, height, pixels);
    XDestroyImage(image);
    return true;
}

bool x11GetWindowIcon(std::uint64_t windowId, int& width, int& height, std::vector<std::uint32_t>& pixels)
{
    ScopedDisplay display;
    if (!display.get() || windowId == 0)
        return false;
    const Atom iconAtom = XInternAtom(display.get(), "_NET_WM_ICON", True);
    if (iconAtom == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    g_requestFailed = false;
    const int status = XGetWindowProperty(display.get(), static_cast<Window>(windowId), iconAtom, 0, 1 << 24, False,
                                          XA_CARDINAL, &type, &format, &count, &after, &data);
    XSync(display.get(), False);
    bool found = false;
    if (status == Success && !g_requestFailed && data && format == 32)
    {
        // Items are longs on the client side: width, height, pixels, again.
        const unsigned long* items = reinterpret_cast<const unsigned long*>(data);
        unsigned long at = 0;
        unsigned long best = 0;
        while (at + 2 <= count)
        {
            const unsigned long w = items[at], h = items[at + 1];
            if (w == 0 || h == 0 || w > 4096 || h > 4096 || at + 2 + w * h > count)
                break;
            if (w * h > best)
            {
                best = w * h;
                width = static_cast<int>(w);
                height = static_cast<int>(h);
                pixels.resize(w * h);
                for (unsigned long i = 0; i < w * h; ++i)
                    pixels[i] = static_cast<std::uint32_t>(items[at + 2 + i]);
                found = true;
            }
            at += 2 + w * h;
        }
    }
    if (data)
        XFree(data);
    return found;
}
} // namespace ketra::platform
