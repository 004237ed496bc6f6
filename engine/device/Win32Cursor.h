#pragma once

#include "engine/core/Cursor.h"

namespace ketra
{
namespace platform
{
class CWindow;
}

// The cursor of a window of the window layer.  Without a window (null, or
// one that was destroyed) the window's place is unknown: positions read as
// (-1, -1) and the pointer is not moved.  The window must outlive the
// cursor or be replaced with setWindow first.
class CWin32Cursor : public ICursor
{
public:
    explicit CWin32Cursor(platform::CWindow* window);
    ~CWin32Cursor() override;

    void setVisible(bool visible) override;
    bool isVisible() const override { return m_visible; }
    void setPosition(const core::position2di& position) override;
    core::position2di getPosition() const override { return core::position2di(m_x, m_y); }
    void updatePosition() override;
    void copyPositions(core::array<core::position2di>& positions) const override;
    const core::array<core::position2di>& getPositions() const override { return m_positions; }
    bool setCursorImage(video::CImageBuffer* image, s32 hotSpotX, s32 hotSpotY) override;

    // In full screen the frame offsets are 0; windowed they are the
    // window frame's left and top sizes.  The device calls it when the
    // window is made and whenever the video parameters change.
    void setFullscreen(bool fullscreen);
    bool isFullscreen() const { return m_fullscreen; }

    // The window the positions refer to (the device may rebuild it).
    void setWindow(platform::CWindow* window);

private:
    // The window's outer top-left corner on the screen; false without it.
    bool readWindowCorner(s32& left, s32& top) const;
    void* backendWindow() const;
    void storePosition(s32 x, s32 y);

    s32 m_x = 0;
    s32 m_y = 0;
    core::array<core::position2di> m_positions;
    bool m_visible = true;
    bool m_fullscreen = true;
    platform::CWindow* m_window = nullptr;
    s32 m_borderX = 0;
    s32 m_borderY = 0;
    // The cursor made by the last setCursorImage; kept alive while shown.
    void* m_cursor = nullptr;
};
} // namespace ketra
