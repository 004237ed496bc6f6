/*
 * Holds a picture or a render target in a Direct3D texture and fills pictures, smaller mip levels
 * included, on the CPU. An image passes through optimalSize, texture creation with a 16-bit
 * fallback, and copyImage, which writes level 0; createMipMaps then builds each further level from
 * the one above it. A render target has a single level and is read through a system-memory copy
 * made in lock. For an image, m_colorFormat, m_textureSize and m_pitch end up describing what the
 * device really made, and the copying and filtering depend on that.
 */
#include "engine/video/d3d/D3D9Texture.h"

#include <algorithm>

#include "engine/core/Logger.h"
#include "engine/video/ImageBuffer.h"
#include "engine/video/d3d/D3D9Driver.h"

namespace ketra::video
{
using namespace d3d;

namespace
{
// A colour format without a case of its own becomes A1R5G5B5. The constructor later derives
// m_colorFormat back from the device format, so the two agree again.
EFormat imageFormatOf(EColorFormat format)
{
    switch (format)
    {
    case ECF_A1R5G5B5:
        return FMT_A1R5G5B5;
    case ECF_A4R4G4B4:
        return FMT_A4R4G4B4;
    case ECF_R5G6B5:
        return FMT_R5G6B5;
    case ECF_R8G8B8:
        return FMT_R8G8B8;
    case ECF_A8R8G8B8:
        return FMT_A8R8G8B8;
    default:
        return FMT_A1R5G5B5;
    }
}

// An image keeps a 24-bit pixel as its red, green and blue bytes; the
// device's 24-bit format holds the word 0xRRGGBB, so blue comes first in
// memory.  Turns the rows copied from an image into the device's order.
void toDeviceByteOrder(u8* bits, const core::dimension2di& size, u32 pitch)
{
    if (!bits)
        return;
    for (s32 y = 0; y < size.height; ++y)
    {
        u8* pixel = bits + static_cast<size_t>(y) * pitch;
        for (s32 x = 0; x < size.width; ++x, pixel += 3)
            std::swap(pixel[0], pixel[2]);
    }
}

// The smallest power of two not below value: 300 gives 512, 256 stays 256, and 1 or less gives 1.
u32 powerOfTwo(s32 value)
{
    u32 result = 1;
    while (static_cast<s32>(result) < value)
        result <<= 1;
    return result;
}

// Widens a pixel to 0xAARRGGBB so that average can work on whole bytes. For A1R5G5B5, r * 8 + r /
// 4 spreads 0 to 31 over 0 to 255: 31 gives 248 + 7 = 255 and 16 gives 128 + 4 = 132.
u32 widen16(u16 pixel, bool a1r5g5b5)
{
    if (a1r5g5b5)
    {
        const u32 r = (pixel >> 10) & 0x1F;
        const u32 g = (pixel >> 5) & 0x1F;
        const u32 b = pixel & 0x1F;
        const u32 a = (pixel & 0x8000) ? 255 : 0;
        return (a << 24) | ((r * 8 + r / 4) << 16) | ((g * 8 + g / 4) << 8) | (b * 8 + b / 4);
    }
    // R5G6B5 has no alpha, so the pixel counts as opaque. The low bits stay 0: white, 0xFFFF,
    // widens to 0xFFF8FCF8, which narrow16 turns back into 0xFFFF.
    const u32 r = (pixel >> 11) & 0x1F;
    const u32 g = (pixel >> 5) & 0x3F;
    const u32 b = pixel & 0x1F;
    return 0xFF000000u | ((r * 8) << 16) | ((g * 4) << 8) | (b * 8);
}

// Keeps the top bits of each channel, so the alpha bit is set from 128 up. After average, two
// opaque pixels out of four give 510 / 4 = 127 and a clear bit, while three give 765 / 4 = 191 and
// a set one.
u16 narrow16(u32 color, bool a1r5g5b5)
{
    const u32 a = color >> 24;
    const u32 r = (color >> 16) & 0xFF;
    const u32 g = (color >> 8) & 0xFF;
    const u32 b = color & 0xFF;
    if (a1r5g5b5)
        return static_cast<u16>(((a >> 7) << 15) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
    return static_cast<u16>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// Sums each byte on its own, so no carry runs from one channel into the next. A sum is at most
// 1020 and the fraction is dropped: 255, 255, 255 and 0 give 191.
u32 average(u32 a, u32 b, u32 c, u32 d)
{
    u32 result = 0;
    for (u32 shift = 0; shift < 32; shift += 8)
    {
        const u32 sum = ((a >> shift) & 0xFF) + ((b >> shift) & 0xFF) + ((c >> shift) & 0xFF) + ((d >> shift) & 0xFF);
        result |= (sum / 4) << shift;
    }
    return result;
}

// The version 8 filter of A1R5G5B5 levels: each 5-bit colour field is the
// sum of the four divided by 4, rounded down, and the alpha bit is set only
// when all four pixels have it.
u32 averageA1R5G5B5(u32 a, u32 b, u32 c, u32 d)
{
    u32 result = a & b & c & d & 0x8000u;
    // Shifts 0, 5 and 10 cover the colour fields; bit 15 was settled by the AND above. Fields of
    // 31, 31, 31 and 30 give 123 / 4 = 30.
    for (u32 shift = 0; shift < 15; shift += 5)
    {
        const u32 sum = ((a >> shift) & 0x1F) + ((b >> shift) & 0x1F) + ((c >> shift) & 0x1F) + ((d >> shift) & 0x1F);
        result |= (sum / 4) << shift;
    }
    return result;
}

// Each lower pixel from the 2x2 block above it; a block that would reach past
// a one-pixel-wide or -high upper level repeats its last row or column.
template <class Read, class Blend, class Write>
void boxFilter(const SSurfaceDesc& upper, const SLockedRect& upperBits, const SSurfaceDesc& lower,
               const SLockedRect& lowerBits, Read read, Blend blend, Write write)
{
    for (u32 y = 0; y < lower.height; ++y)
        for (u32 x = 0; x < lower.width; ++x)
        {
            // From a 4x1 level to a 2x1 level, lower pixel 1 reads columns 2 and 3, and y1 =
            // min(1, 0) = 0 reads row 0 twice. Without the limit, y1 would address a row beyond
            // the locked bits.
            const u32 x0 = std::min(x * 2, upper.width - 1);
            const u32 x1 = std::min(x * 2 + 1, upper.width - 1);
            const u32 y0 = std::min(y * 2, upper.height - 1);
            const u32 y1 = std::min(y * 2 + 1, upper.height - 1);
            const u8* rows = static_cast<const u8*>(upperBits.bits);
            const u32 color = blend(read(rows + static_cast<size_t>(y0) * upperBits.pitch, x0),
                                      read(rows + static_cast<size_t>(y0) * upperBits.pitch, x1),
                                      read(rows + static_cast<size_t>(y1) * upperBits.pitch, x0),
                                      read(rows + static_cast<size_t>(y1) * upperBits.pitch, x1));
            write(static_cast<u8*>(lowerBits.bits) + static_cast<size_t>(y) * lowerBits.pitch, x, color);
        }
}
} // namespace

EDriverType CD3D9Texture::getDriverType() const { return m_driverType; }

// The order of the steps matters: powers of two first, then the square, then the device limit.
// Without both features 300x200 becomes 512x256, then 512x512, and a limit of 256 makes it
// 256x256. The limit applies to both sides, so a square stays square; a limit of 0 is taken as
// none.
core::dimension2di CD3D9Texture::optimalSize(const CD3D9Driver& driver, const core::dimension2di& size)
{
    core::dimension2di result = size;
    if (!driver.queryFeature(EVDF_TEXTURE_NPOT))
    {
        result.width = static_cast<s32>(powerOfTwo(size.width));
        result.height = static_cast<s32>(powerOfTwo(size.height));
    }
    if (!driver.queryFeature(EVDF_TEXTURE_NSQUARE))
        result.width = result.height = std::max(result.width, result.height);
    const s32 maximum = static_cast<s32>(driver.getCaps().maxTextureWidth);
    if (maximum != 0)
    {
        result.width = std::min(result.width, maximum);
        result.height = std::min(result.height, maximum);
    }
    return result;
}

CD3D9Texture::CD3D9Texture(CImageBuffer* image, CD3D9Driver* driver, u32 creationFlags)
    : m_image(image), m_device(core::com_ptr<IDevice>::share(driver->getDevice())), m_link(driver->getLink()),
      m_driverType(driver->getDriverType()), m_version(driver->getVersion())
{
    m_sourceSize = image->getDimension();
    const bool mipMaps = (creationFlags & ETCF_CREATE_MIP_MAPS) != 0;

    m_colorFormat = driver->getBestTextureFormat(image->getColorFormat());
    EFormat format = imageFormatOf(m_colorFormat);
    m_textureSize = optimalSize(*driver, m_sourceSize);
    // Direct3D reads 0 as a request for the full chain of levels down to 1x1.
    const u32 levels = mipMaps ? 0 : 1;
    HResult result = m_device->createTexture(static_cast<u32>(m_textureSize.width),
                                             static_cast<u32>(m_textureSize.height), levels, 0, format,
                                             POOL_MANAGED, m_texture.put());
    // A device that refuses the 32-bit or 24-bit format gets a second try in 16 bits: A8R8G8B8
    // falls back to A1R5G5B5, which keeps one bit of alpha, and R8G8B8 to R5G6B5.
    if (failed(result) && (format == FMT_A8R8G8B8 || format == FMT_R8G8B8))
    {
        format = format == FMT_A8R8G8B8 ? FMT_A1R5G5B5 : FMT_R5G6B5;
        result = m_device->createTexture(static_cast<u32>(m_textureSize.width),
                                         static_cast<u32>(m_textureSize.height), levels, 0, format, POOL_MANAGED,
                                         m_texture.put());
    }
    if (failed(result))
    {
        m_texture = nullptr;
        logLine(m_version == 8 ? "Could not create DIRECT3D8 Texture." : "Could not create DIRECT3D9 Texture.",
                LOG_WARNING);
    }
    else
    {
        // Taken from the format that was actually created, which may be the fallback; copyImage
        // converts the pixels to m_colorFormat, so a stale value would write the wrong layout. The
        // pitch is an estimate until copyImage reads the real one from the lock.
        m_colorFormat = CD3D9Driver::fromD3DFormat(format);
        m_pitch = static_cast<u32>(m_textureSize.width) * getFormatBytes(format);
        if (copyImage() && mipMaps)
        {
            createMipMaps(1);
            m_hasMipMaps = true;
        }
    }
    // Has to come after copyImage, which reads its pixels from m_image.
    if (creationFlags & ETCF_DISCARD_IMAGE)
        dropImage();
}

bool CD3D9Texture::copyImage()
{
    // The device may have adjusted the size that was asked for, so the real size of level 0 is
    // read back before it bounds the copy.
    SSurfaceDesc desc;
    m_texture->getLevelDesc(0, &desc);
    m_textureSize = core::dimension2di(static_cast<s32>(desc.width), static_cast<s32>(desc.height));
    SLockedRect locked;
    if (failed(m_texture->lockRect(0, &locked, nullptr, 0)))
    {
        logLine(m_version == 8 ? "Could not lock D3D8 Texture." : "Could not lock D3D9 Texture.", LOG_ERROR);
        return false;
    }
    m_pitch = static_cast<u32>(locked.pitch);
    const core::dimension2di& imageSize = m_image->getDimension();
    if (imageSize.width > m_textureSize.width || imageSize.height > m_textureSize.height)
    {
        // Larger than the device allows: the image is scaled down to fit
        // rather than leaving the texture blank.
        m_image->copyScaledTo(locked.bits, m_textureSize.width, m_textureSize.height, m_colorFormat, m_pitch);
    }
    else
        m_image->copyToFormat(locked.bits, m_textureSize.width, m_textureSize.height, m_colorFormat, m_pitch);
    // Done while the level is still locked and before any mip level is built, so the filter reads
    // pixels already in the device's order.
    if (m_colorFormat == ECF_R8G8B8)
        toDeviceByteOrder(static_cast<u8*>(locked.bits), m_textureSize, m_pitch);
    if (failed(m_texture->unlockRect(0)))
    {
        logLine(m_version == 8 ? "Could not unlock D3D8 Texture." : "Could not unlock D3D9 Texture.", LOG_ERROR);
        return false;
    }
    return true;
}

CD3D9Texture::CD3D9Texture(CD3D9Driver* driver, const core::dimension2di& size, EColorFormat format)
    : m_device(core::com_ptr<IDevice>::share(driver->getDevice())), m_link(driver->getLink()),
      m_driverType(driver->getDriverType()), m_version(driver->getVersion())
{
    m_isRenderTarget = true;
    m_sourceSize = size;
    m_textureSize = optimalSize(*driver, size);
    if (driver->getVersion() == 8)
    {
        createVersion8RenderTarget();
        return;
    }
    EFormat d3dFormat;
    if (format == ECF_UNKNOWN)
    {
        m_colorFormat = driver->getColorFormat();
        d3dFormat = driver->getBackBufferFormat();
    }
    else
    {
        m_colorFormat = format;
        d3dFormat = CD3D9Driver::toD3DFormat(format);
    }
    m_pitch = static_cast<u32>(m_textureSize.width) * getFormatBytes(d3dFormat);
    // Direct3D accepts render targets only in the default pool. Textures there have no
    // system-memory copy and must be released before the device can be reset.
    const HResult result =
        m_device->createTexture(static_cast<u32>(m_textureSize.width), static_cast<u32>(m_textureSize.height), 1,
                                USAGE_RENDERTARGET, d3dFormat, POOL_DEFAULT, m_texture.put());
    if (!failed(result))
        return;
    m_texture = nullptr;
    if (result == ERR_INVALIDCALL)
        logLine("Could not create render target texture: Invalid Call", LOG_INFO);
    else if (result == ERR_OUTOFVIDEOMEMORY)
        logLine("Could not create render target texture: Out of Video Memory", LOG_INFO);
    else if (result == E_OUTOFMEMORY)
        logLine("Could not create render target texture: Out of Memory", LOG_INFO);
    else
        logLine("Could not create render target texture", LOG_INFO);
}

void CD3D9Texture::createVersion8RenderTarget()
{
    // Whatever format was asked for, the target takes the back buffer's.
    core::com_ptr<ISurface> backBuffer;
    SSurfaceDesc desc;
    const bool found = !failed(m_device->getBackBuffer(0, 0, BACKBUFFER_TYPE_MONO, backBuffer.put())) && backBuffer;
    if (found)
        backBuffer->getDesc(&desc);
    backBuffer = nullptr;
    if (!found || desc.format == FMT_UNKNOWN)
    {
        logLine("Could not create RenderTarget texture: could not get BackBuffer.", LOG_WARNING);
        return;
    }
    // The back buffer's X8R8G8B8 has no alpha, so the target takes the layout of the same size
    // that has one. Other formats are kept as they are.
    const EFormat d3dFormat = desc.format == FMT_X8R8G8B8 ? FMT_A8R8G8B8 : desc.format;
    if (failed(m_device->createTexture(static_cast<u32>(m_textureSize.width), static_cast<u32>(m_textureSize.height), 1,
                                       USAGE_RENDERTARGET, d3dFormat, POOL_DEFAULT, m_texture.put())))
    {
        m_texture = nullptr;
        logLine("Could not create render target texture", LOG_INFO);
        return;
    }
    m_colorFormat = CD3D9Driver::fromD3DFormat(d3dFormat);
    m_pitch = static_cast<u32>(m_textureSize.width) * getFormatBytes(d3dFormat);
}

CD3D9Texture::~CD3D9Texture()
{
    // The driver is reached through the link because its pointer there can be null, in which case
    // there is no one to tell. The texture and the read-back surface are let go before the device
    // that made them.
    if (m_link->driver)
        m_link->driver->forgetTexture(this);
    dropImage();
    m_texture = nullptr;
    m_readBack = nullptr;
    m_device = nullptr;
}

void CD3D9Texture::dropImage()
{
    m_image = nullptr;
}

// An ordinary texture is locked directly. A render target lies in the default pool and cannot be,
// so its pixels are first copied to a system-memory surface, made on the first lock with the same
// size and format and kept for later ones. What a caller writes there stays in that copy: unlock
// does not send it back. Null means that there is no texture or the lock failed.
void* CD3D9Texture::lock(bool readOnly)
{
    if (!m_texture)
        return nullptr;
    const u32 flags = readOnly ? static_cast<u32>(LOCK_READONLY) : 0u;
    SLockedRect locked;
    bool ok = false;
    if (m_isRenderTarget)
    {
        SSurfaceDesc desc;
        m_texture->getLevelDesc(0, &desc);
        if (m_readBack ||
            !failed(m_device->createOffscreenPlainSurface(desc.width, desc.height, desc.format, POOL_SYSTEMMEM,
                                                          m_readBack.put())))
        {
            core::com_ptr<ISurface> surface;
            if (!failed(m_texture->getSurfaceLevel(0, surface.put())))
            {
                const HResult copied = m_device->getRenderTargetData(surface.get(), m_readBack.get());
                surface = nullptr;
                ok = !failed(copied) && !failed(m_readBack->lockRect(&locked, nullptr, flags));
            }
        }
        else
            m_readBack = nullptr;
    }
    else
        ok = !failed(m_texture->lockRect(0, &locked, nullptr, flags));
    if (!ok)
    {
        logLine(m_version == 8 ? "Could not lock DIRECT3D8 Texture." : "Could not lock DIRECT3D9 Texture.",
                LOG_ERROR);
        return nullptr;
    }
    return locked.bits;
}

void CD3D9Texture::unlock()
{
    if (!m_texture)
        return;
    if (m_isRenderTarget)
    {
        if (m_readBack)
            m_readBack->unlockRect();
    }
    else
        m_texture->unlockRect(0);
}

void CD3D9Texture::regenerateMipMapLevels()
{
    // Rebuilds the levels from 1 down out of the current level 0, so the caller must have unlocked
    // its changes first. A texture made without mip maps is left alone.
    if (m_hasMipMaps)
        createMipMaps(1);
}

ISurface* CD3D9Texture::getRenderTargetSurface()
{
    if (!m_isRenderTarget || !m_texture)
        return nullptr;
    core::com_ptr<ISurface> surface;
    if (failed(m_texture->getSurfaceLevel(0, surface.put())) || !surface)
        return nullptr;
    return surface.get(); // the texture keeps it alive
}

// Fills one level from the one above, then calls itself for the next, so each step reads a
// finished level. Level 0 holds the picture itself and needs nothing. A level past the last counts
// as success, which ends the recursion; without a texture the answer is false.
bool CD3D9Texture::createMipMaps(u32 level)
{
    if (level == 0)
        return true;
    if (!m_texture || level >= m_texture->getLevelCount())
        return level > 0 && m_texture != nullptr;
    core::com_ptr<ISurface> upper;
    core::com_ptr<ISurface> lower;
    if (failed(m_texture->getSurfaceLevel(level - 1, upper.put())) || !upper)
    {
        logLine("Could not get upper surface level for mip map generation", LOG_WARNING);
        return false;
    }
    if (failed(m_texture->getSurfaceLevel(level, lower.put())) || !lower)
    {
        logLine("Could not get lower surface level for mip map generation", LOG_WARNING);
        return false;
    }
    SSurfaceDesc upperDesc;
    SSurfaceDesc lowerDesc;
    upper->getDesc(&upperDesc);
    lower->getDesc(&lowerDesc);
    SLockedRect upperBits;
    SLockedRect lowerBits;
    if (failed(upper->lockRect(&upperBits, nullptr, 0)))
    {
        logLine("Could not lock upper texture for mip map generation", LOG_WARNING);
        return false;
    }
    if (failed(lower->lockRect(&lowerBits, nullptr, 0)))
    {
        upper->unlockRect();
        logLine("Could not lock lower texture for mip map generation", LOG_WARNING);
        return false;
    }
    bool filtered = true;
    if (upperDesc.format != lowerDesc.format)
    {
        logLine("Cannot copy mip maps with different formats.", LOG_WARNING);
        filtered = false;
    }
    else if (upperDesc.format == FMT_A8R8G8B8)
        boxFilter(
            upperDesc, upperBits, lowerDesc, lowerBits,
            [](const u8* row, u32 x) { return reinterpret_cast<const u32*>(row)[x]; }, average,
            [](u8* row, u32 x, u32 color) { reinterpret_cast<u32*>(row)[x] = color; });
    else if (upperDesc.format == FMT_R8G8B8)
    {
        // The JPEG pictures' format: a level left as the device made it would
        // show black wherever the texture is drawn smaller.
        boxFilter(
            upperDesc, upperBits, lowerDesc, lowerBits,
            [](const u8* row, u32 x)
            {
                // The three bytes go into the low 24 bits in memory order. Which colour is which
                // does not matter, since average treats the bytes alike and the writer puts them
                // back in the same order.
                const u8* pixel = row + static_cast<size_t>(x) * 3;
                return static_cast<u32>(pixel[0]) | (static_cast<u32>(pixel[1]) << 8) |
                       (static_cast<u32>(pixel[2]) << 16);
            },
            average,
            [](u8* row, u32 x, u32 color)
            {
                u8* pixel = row + static_cast<size_t>(x) * 3;
                pixel[0] = static_cast<u8>(color);
                pixel[1] = static_cast<u8>(color >> 8);
                pixel[2] = static_cast<u8>(color >> 16);
            });
    }
    else if (upperDesc.format == FMT_A1R5G5B5 && m_version == 8)
        boxFilter(
            upperDesc, upperBits, lowerDesc, lowerBits,
            [](const u8* row, u32 x) { return static_cast<u32>(reinterpret_cast<const u16*>(row)[x]); },
            averageA1R5G5B5,
            [](u8* row, u32 x, u32 color) { reinterpret_cast<u16*>(row)[x] = static_cast<u16>(color); });
    else if (upperDesc.format == FMT_R5G6B5 || upperDesc.format == FMT_A1R5G5B5)
    {
        // The two 16-bit formats split their bits differently, so the reader and the writer must
        // agree on the choice. A1R5G5B5 gets here only outside version 8, which has its own filter
        // above.
        const bool a1r5g5b5 = m_colorFormat == ECF_A1R5G5B5;
        boxFilter(
            upperDesc, upperBits, lowerDesc, lowerBits,
            [a1r5g5b5](const u8* row, u32 x) { return widen16(reinterpret_cast<const u16*>(row)[x], a1r5g5b5); },
            average,
            [a1r5g5b5](u8* row, u32 x, u32 color) { reinterpret_cast<u16*>(row)[x] = narrow16(color, a1r5g5b5); });
    }
    else
    {
        logLine("Unsupported mipmap format, cannot copy.", LOG_WARNING);
        filtered = false;
    }
    // Both unlocks run before their results are combined; joined directly with &&, a failure of
    // the first would leave the lower level locked.
    const bool upperUnlocked = !failed(upper->unlockRect());
    const bool lowerUnlocked = !failed(lower->unlockRect());
    const bool unlocked = upperUnlocked && lowerUnlocked;
    // Released before the recursion, so that the surfaces of the larger levels are not held while
    // the smaller ones are built.
    upper = nullptr;
    lower = nullptr;
    // A level that could not be filtered is reported, not passed off as made.
    const bool result = unlocked && filtered;
    // An upper level of at most 3 pixels each way has just produced the 1x1 level, so there is
    // nothing left to build. From 8x8 the calls make 4x4, 2x2 and 1x1, and stop because the last
    // upper level was 2x2.
    if (result && (upperDesc.width > 3 || upperDesc.height > 3))
        return createMipMaps(level + 1);
    return result;
}
} // namespace ketra::video
