// The parts of the window device that put pictures on the window: the
// presenter of software-drawn images and the window's icon.
#include <vector>

#include "engine/core/Logger.h"
#include "engine/device/KetraDeviceWin32.h"
#include "engine/io/FileSystem.h"
#include "engine/io/ReadFile.h"
#include "engine/video/IconFile.h"
#include "engine/video/ImageBuffer.h"

namespace ketra
{
// Resamples the image in software to exactly one 32-bit pixel per client pixel, then lets the
// window draw that buffer. The result is false when the image or a live window is lacking, when
// either area is empty, or when the drawing itself fails.
bool CKetraDeviceWin32::present(video::CImageBuffer* image, void* window, const core::recti* sourceRect)
{
    platform::CWindow* target = window ? static_cast<platform::CWindow*>(window) : m_window.get();
    if (!image || !target || target->isDestroyed())
        return false;
    s32 width = 0;
    s32 height = 0;
    target->getClientSize(width, height);
    const core::dimension2di& size = image->getDimension();
    core::recti source(0, 0, size.width, size.height);
    if (sourceRect)
    {
        // The caller's rectangle may reach past the image; clipping it first keeps the getPixel
        // calls below within bounds.
        source = *sourceRect;
        source.clipAgainst(core::recti(0, 0, size.width, size.height));
    }
    const s32 sourceWidth = source.getWidth();
    const s32 sourceHeight = source.getHeight();
    if (width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0)
        return false;
    // Stretched over the whole client area, nearest pixel.
    std::vector<u32> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (s32 y = 0; y < height; ++y)
    {
        // The 64-bit product cannot overflow, and since y stays below height the quotient stays
        // below sourceHeight: with 240 source rows on 480, row 479 reads 479 * 240 / 480 = 239,
        // the last one.
        const s32 sy = source.upperLeft.y + static_cast<s32>(static_cast<s64>(y) * sourceHeight / height);
        for (s32 x = 0; x < width; ++x)
        {
            const s32 sx = source.upperLeft.x + static_cast<s32>(static_cast<s64>(x) * sourceWidth / width);
            // The top byte is forced to 0xFF, so the image's own alpha never reaches the window.
            pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                image->getPixel(static_cast<u32>(sx), static_cast<u32>(sy)).color | 0xFF000000u;
        }
    }
    return target->drawPixels(pixels.data(), width, height);
}

void CKetraDeviceWin32::setWindowIcon()
{
    const core::stringw name(u"icon.ico");
    if (!m_window || !m_fileSystem || !m_fileSystem->exists(name))
        return;
    // A file that does not open gives a null icon and ends here quietly.
    const auto file = core::adopt(m_fileSystem->createAndOpenFile(name));
    const auto icon = core::adopt(file ? video::readLargestIconImage(file.get()) : nullptr);
    if (!icon)
        return;
    const core::dimension2di& size = icon->getDimension();
    if (!m_window->setIcon(static_cast<const u32*>(icon->getData()), size.width, size.height))
        logLine(("Could not set the window icon: " + platform::getLastError()).c_str(), LOG_WARNING);
}
} // namespace ketra
