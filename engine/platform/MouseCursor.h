#pragma once

#include <cstdint>
#include <string>

// The mouse cursor of the application's windows, over SDL.  Windows are the
// backend windows of the window layer (CWindow::getBackendWindow), passed as
// void*; cursors are opaque handles.  The video subsystem must be up for any of these to act.
namespace ketra::platform
{
// A colour cursor from 32-bit ARGB pixels (0xAARRGGBB each, rows without
// gaps); the alpha channel is the mask.  Null on failure (reason in error),
// e.g. a hot spot outside the image.
void* createImageCursor(const std::uint32_t* pixels, int width, int height, int hotSpotX, int hotSpotY,
                        std::string& error);

// The standard arrow.  Null on failure.
void* createArrowCursor();

// Makes the cursor the one shown over the application's windows.  The
// cursor must stay alive while installed.
bool installCursor(void* cursor);

// Frees a cursor; the installed one gives way to the system's default
// first.  Null, and any cursor once the video subsystem has ended, are
// ignored.
void freeCursor(void* cursor);

// The cursor now installed (null without video).
void* currentCursor();

// Shows or hides the cursor over the application's windows.
bool showCursor(bool visible);

// The pointer's position on the screen, where it is now (also when another
// program moved it).  The window (a backend window, or null) names the
// display to ask.
bool getPointerScreenPosition(void* window, int& x, int& y);

// Moves the pointer to a screen position.
bool warpPointer(int x, int y);

// The window's outer top-left corner on the screen (the client area's
// position less the frame) and the frame's left and top sizes (0 where the
// window has no frame or no window manager draws one).  False for null.
bool getWindowFrame(void* window, int& left, int& top, int& borderLeft, int& borderTop);
} // namespace ketra::platform
