#pragma once

#include "engine/core/Array.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/Vector2d.h"

namespace ketra
{
namespace video
{
class CImageBuffer;
}

// The mouse cursor of the device's window.  Positions are in client-area
// pixels of the window.
class ICursor : public virtual IReferenceCounted
{
public:
    // Nothing when unchanged; otherwise shows or hides the cursor and keeps
    // the pointer where it is.
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;

    // Moves the pointer (when the window's place is known) and stores the
    // position; the position list becomes that one position.
    virtual void setPosition(const core::position2di& position) = 0;

    // The position as last stored.
    virtual core::position2di getPosition() const = 0;

    // Reads the pointer; (-1, -1) when the window's place is not known.
    // Outside the window the values are negative or beyond the client size.
    virtual void updatePosition() = 0;

    virtual void copyPositions(core::array<core::position2di>& positions) const = 0;
    virtual const core::array<core::position2di>& getPositions() const = 0;

    // The image (any image format; the alpha channel masks) becomes the
    // cursor with its hot spot in image pixels; null gives the standard
    // arrow.  The new cursor stays in force until the next call; the
    // pointer does not move.  False when it could not be made or the
    // window's place is not known.
    virtual bool setCursorImage(video::CImageBuffer* image, s32 hotSpotX, s32 hotSpotY) = 0;
};
} // namespace ketra
