#include "engine/platform/X11Window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <cstdlib>
#include <unistd.h>

namespace ketra::platform
{
namespace
{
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

bool x11DisplayAvailable()
{
    ScopedDisplay display;
    return display.get() != nullptr;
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
} // namespace ketra::platform
