#pragma once

#include "engine/core/Rect.h"

namespace ketra
{
namespace video
{
class CImageBuffer;
}

// Copies software-drawn pictures into a window, for drawing without a
// graphics driver.
class ISurfacePresenter
{
public:
    virtual ~ISurfacePresenter() = default;
    // Draws the image's source rectangle (null: the whole image) stretched
    // over the whole client area of the window (null: the device's own
    // window).  False when there is no such window or nothing can be drawn.
    virtual bool present(video::CImageBuffer* image, void* window, const core::recti* sourceRect) = 0;
};
} // namespace ketra
