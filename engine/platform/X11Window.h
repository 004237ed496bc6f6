#pragma once

#include <cstdint>
#include <vector>

struct _XDisplay;

namespace ketra::platform
{
// Whether an X display can be reached (DISPLAY is set and opens).
bool x11DisplayAvailable();

// Traps the loss of the connection to the X server (Xlib's fatal I/O
// error): the handler set with setDisplayLostHandler runs once, then Xlib
// ends the process with status 1 as it would have.
void x11TrapDisplayLoss();

// Whether a window manager runs on the display (it names its check window
// on the root window, _NET_SUPPORTING_WM_CHECK).  Without one nobody carries
// out a full-screen request.  The first form asks over a connection of its
// own; false when the display cannot be reached.
bool x11WindowManagerRunning();
bool x11WindowManagerRunning(_XDisplay* display);

// Brings the top-level X11 window with the given id to the front: a
// minimized or unmapped window is mapped again, the window manager is asked
// to activate it (_NET_ACTIVE_WINDOW) and it is raised.  False when there is
// no display or no such window (a stale id is harmless).
bool x11BringWindowToFront(std::uint64_t windowId);

// Whether the window exists and is mapped on a mapped parent; false when
// there is no display or no such window.
bool x11IsWindowViewable(std::uint64_t windowId);

// Whether the pointer is over the window (or one of its children) and no
// other window covers it there.
bool x11IsPointerOverWindow(std::uint64_t windowId);

// The cursor image the X server shows at the pointer now: its size, hot
// spot and pixels (0xAARRGGBB, rows without gaps).  False without a display
// or without the XFIXES extension.
bool x11GetShownCursor(int& width, int& height, int& hotSpotX, int& hotSpotY, std::vector<std::uint32_t>& pixels);
// What the window shows now in the given rectangle of its client area, as
// pixels 0xFFRRGGBB, rows without gaps.  False without a display, without
// such a window or for a rectangle outside it.
bool x11ReadWindowPixels(std::uint64_t windowId, int x, int y, int width, int height,
                         std::vector<std::uint32_t>& pixels);

// The whole screen of the default display as it shows now, as pixels
// 0xFFRRGGBB, rows without gaps.  False without a display.
bool x11ReadScreenPixels(int& width, int& height, std::vector<std::uint32_t>& pixels);
// Gives the keyboard focus to the first window (in the order of the window
// tree) whose title starts with the text, unless it has it already (set
// again, a window would lose and regain it).  False without a display or
// without such a window.
bool x11FocusWindowNamed(const char* titleStart);

// The largest icon the window offers the desktop (_NET_WM_ICON): its size
// and pixels 0xAARRGGBB.  False when it has none.
bool x11GetWindowIcon(std::uint64_t windowId, int& width, int& height, std::vector<std::uint32_t>& pixels);
} // namespace ketra::platform
