#pragma once

#include "engine/core/Array.h"
#include "engine/core/ReferenceCounted.h"

namespace ketra::video
{
struct SVideoMode
{
    u32 width = 0;
    u32 height = 0;
    u32 bits = 0;

    bool operator==(const SVideoMode& other) const
    {
        return width == other.width && height == other.height && bits == other.bits;
    }
    // By width, then height, then bits.
    bool operator<(const SVideoMode& other) const
    {
        if (width != other.width)
            return width < other.width;
        if (height != other.height)
            return height < other.height;
        return bits < other.bits;
    }
};

// The display modes the screen offers, the desktop mode and what the display
// itself reports.
class CVideoModeList : public IReferenceCounted
{
public:
    // Keeps the list sorted; a mode already listed is not added twice.
    void addMode(u32 width, u32 height, u32 bits);

    u32 getModeCount() const { return m_modes.size(); }
    // A zero mode for an index out of range.
    SVideoMode getMode(u32 index) const;

    void setDesktopMode(u32 width, u32 height, u32 bits) { m_desktop = {width, height, bits}; }
    const SVideoMode& getDesktopMode() const { return m_desktop; }

    // Horizontal and vertical resolution and bits per pixel as the display
    // reports them.
    void setDisplayValues(u32 horizontal, u32 vertical, u32 bitsPerPixel) { m_display = {horizontal, vertical, bitsPerPixel}; }
    const SVideoMode& getDisplayValues() const { return m_display; }

private:
    core::array<SVideoMode> m_modes;
    SVideoMode m_desktop;
    SVideoMode m_display;
};
} // namespace ketra::video
