#include "engine/platform/MouseCursor.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace ketra::platform
{
void* createImageCursor(const std::uint32_t* pixels, int width, int height, int hotSpotX, int hotSpotY,
                        std::string& error)
{
    if (!pixels || width <= 0 || height <= 0)
    {
        error = "no pixels";
        return nullptr;
    }
    if (hotSpotX < 0 || hotSpotY < 0 || hotSpotX >= width || hotSpotY >= height)
    {
        error = "hot spot outside the image";
        return nullptr;
    }
    // SDL reads the pixels in place; the cursor keeps its own copy.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(pixels), width, height, 32,
                                                              width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
    {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, hotSpotX, hotSpotY);
    SDL_FreeSurface(surface);
    if (!cursor)
        error = SDL_GetError();
    return cursor;
}

void* createArrowCursor()
{
    return SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
}

bool installCursor(void* cursor)
{
    if (!cursor || !SDL_WasInit(SDL_INIT_VIDEO))
        return false;
    SDL_SetCursor(static_cast<SDL_Cursor*>(cursor));
    return SDL_GetCursor() == cursor;
}

void freeCursor(void* cursor)
{
    // Freeing the installed cursor puts SDL's default one back.  After the
    // video subsystem ended, SDL has freed every cursor itself.
    if (cursor && SDL_WasInit(SDL_INIT_VIDEO))
        SDL_FreeCursor(static_cast<SDL_Cursor*>(cursor));
}

void* currentCursor()
{
    return SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCursor() : nullptr;
}

bool showCursor(bool visible)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return false;
    return SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE) >= 0;
}

bool getPointerScreenPosition(void* window, int& x, int& y)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return false;
#if defined(SDL_VIDEO_DRIVER_X11)
    // On X11 SDL answers from a copy of the position that only the motion of
    // an input device renews: a pointer that another program moved (test
    // tools and remote desktops warp it) leaves that copy behind for good.
    // The server knows where the pointer is.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window && SDL_GetWindowWMInfo(static_cast<SDL_Window*>(window), &info) && info.subsystem == SDL_SYSWM_X11)
    {
        Display* display = info.info.x11.display;
        ::Window root = None, child = None;
        int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
        unsigned int buttons = 0;
        if (XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &windowX, &windowY,
                          &buttons))
        {
            x = rootX;
            y = rootY;
            return true;
        }
    }
#else
    (void)window;
#endif
    SDL_GetGlobalMouseState(&x, &y);
    return true;
}

bool warpPointer(int x, int y)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return false;
    return SDL_WarpMouseGlobal(x, y) == 0;
}

bool getWindowFrame(void* window, int& left, int& top, int& borderLeft, int& borderTop)
{
    if (!window)
        return false;
    SDL_Window* sdlWindow = static_cast<SDL_Window*>(window);
    int clientX = 0, clientY = 0;
    SDL_GetWindowPosition(sdlWindow, &clientX, &clientY);
    int borderTopSize = 0, borderLeftSize = 0, borderBottom = 0, borderRight = 0;
    if (SDL_GetWindowBordersSize(sdlWindow, &borderTopSize, &borderLeftSize, &borderBottom, &borderRight) != 0)
        borderTopSize = borderLeftSize = 0;
    borderLeft = borderLeftSize;
    borderTop = borderTopSize;
    left = clientX - borderLeft;
    top = clientY - borderTop;
    return true;
}
} // namespace ketra::platform
