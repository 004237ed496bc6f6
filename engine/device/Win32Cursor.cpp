#include "engine/device/Win32Cursor.h"

#include <string>
#include <vector>

#include "engine/core/Logger.h"
#include "engine/platform/MouseCursor.h"
#include "engine/platform/Window.h"
#include "engine/video/ImageBuffer.h"

namespace ketra
{
CWin32Cursor::CWin32Cursor(platform::CWindow* window) : m_window(window)
{
}

CWin32Cursor::~CWin32Cursor()
{
    // Freeing the installed cursor puts the system's default one back.
    platform::freeCursor(m_cursor);
}

void CWin32Cursor::setWindow(platform::CWindow* window)
{
    m_window = window;
    setFullscreen(m_fullscreen);
}

void* CWin32Cursor::backendWindow() const
{
    return m_window ? m_window->getBackendWindow() : nullptr;
}

bool CWin32Cursor::readWindowCorner(s32& left, s32& top) const
{
    int x = 0, y = 0, borderLeft = 0, borderTop = 0;
    if (!platform::getWindowFrame(backendWindow(), x, y, borderLeft, borderTop))
        return false;
    left = x;
    top = y;
    return true;
}

void CWin32Cursor::storePosition(s32 x, s32 y)
{
    m_x = x;
    m_y = y;
    m_positions.clear();
    m_positions.push_back(core::position2di(x, y));
}

void CWin32Cursor::setFullscreen(bool fullscreen)
{
    m_fullscreen = fullscreen;
    m_borderX = 0;
    m_borderY = 0;
    int left = 0, top = 0, borderLeft = 0, borderTop = 0;
    if (!fullscreen && platform::getWindowFrame(backendWindow(), left, top, borderLeft, borderTop))
    {
        m_borderX = borderLeft;
        m_borderY = borderTop;
    }
}

void CWin32Cursor::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    platform::showCursor(visible);
    updatePosition();
    setPosition(getPosition());
}

void CWin32Cursor::setPosition(const core::position2di& position)
{
    s32 left = 0, top = 0;
    if (readWindowCorner(left, top))
        platform::warpPointer(m_borderX + position.x + left, m_borderY + position.y + top);
    storePosition(position.x, position.y);
}

void CWin32Cursor::updatePosition()
{
    int screenX = 0, screenY = 0;
    s32 left = 0, top = 0;
    if (readWindowCorner(left, top) && platform::getPointerScreenPosition(backendWindow(), screenX, screenY))
        storePosition(screenX - m_borderX - left, screenY - m_borderY - top);
    else
        storePosition(-1, -1);
}

void CWin32Cursor::copyPositions(core::array<core::position2di>& positions) const
{
    positions = m_positions;
}

bool CWin32Cursor::setCursorImage(video::CImageBuffer* image, s32 hotSpotX, s32 hotSpotY)
{
    void* cursor = nullptr;
    if (image)
    {
        const core::dimension2di& size = image->getDimension();
        if (!image->getData() || size.width <= 0 || size.height <= 0)
        {
            logLine("Cursor image has no pixels.", LOG_ERROR);
            return false;
        }
        // Pixel by pixel: every image format reads as 32-bit ARGB this way
        // (formats without alpha come out opaque), and cursors are small.
        std::vector<u32> pixels(static_cast<size_t>(size.width) * static_cast<size_t>(size.height), 0u);
        for (s32 y = 0; y < size.height; ++y)
            for (s32 x = 0; x < size.width; ++x)
                pixels[static_cast<size_t>(y) * static_cast<size_t>(size.width) + static_cast<size_t>(x)] =
                    image->getPixel(static_cast<u32>(x), static_cast<u32>(y)).color;
        std::string error;
        cursor = platform::createImageCursor(pixels.data(), size.width, size.height, hotSpotX, hotSpotY, error);
        if (!cursor)
        {
            logLine(core::stringc("Could not make the cursor from the image: ") + error.c_str(), LOG_ERROR);
            return false;
        }
    }
    else
    {
        cursor = platform::createArrowCursor();
        if (!cursor)
        {
            logLine("Could not make the arrow cursor.", LOG_ERROR);
            return false;
        }
    }

    if (!platform::installCursor(cursor))
    {
        platform::freeCursor(cursor);
        logLine("Could not install the cursor.", LOG_ERROR);
        return false;
    }
    // The new cursor is in force; only now may the previous one go.
    if (m_cursor)
        platform::freeCursor(m_cursor);
    m_cursor = cursor;

    // The window shows the new cursor at once.  The pointer stays where the
    // player holds it: moved under the hand, even by a pixel and back, it
    // may land off what the player points at (and a press goes elsewhere).
    updatePosition();
    s32 left = 0, top = 0;
    return readWindowCorner(left, top);
}
} // namespace ketra
