/*
 * Keeps a picture's pixels in main memory and reads, writes, fills, converts and scales them. The
 * constructors run initData before they allocate, since the byte count comes from the pitch and
 * height it sets. m_data is the pointer the pixel code works through, while m_ownedPixels or
 * m_sharedPixels keeps the block alive, or neither when the memory stays the caller's. setPixel,
 * fill and the non-const getData call ownPixels first while the block is shared, so other holders
 * keep their picture. Rectangle work is handed to blit, and copies into plain memory go through
 * convertPixels.
 */
#include "engine/video/ImageBuffer.h"

#include <cstring>

#include "engine/core/Logger.h"
#include "engine/video/ImageBlit.h"
#include "engine/video/LittleEndian.h"
#include "engine/video/PixelConversion.h"

namespace ketra::video
{
namespace
{
// Gives 0 x 0 for a null image, which lets the converting constructor set up its fields before it
// tests the source.
core::dimension2di sizeOf(const CImageBuffer* image)
{
    return image ? image->getDimension() : core::dimension2di(0, 0);
}
} // namespace

bool isAcceptableImageSize(s64 width, s64 height)
{
    // The sides are tested before the product, and in 64 bits, so the product cannot overflow.
    // 16384 x 4096 is exactly MAX_IMAGE_PIXELS and passes; 16384 x 4097 fails although both sides
    // are allowed.
    return width > 0 && height > 0 && width <= MAX_IMAGE_SIDE && height <= MAX_IMAGE_SIDE &&
           width * height <= MAX_IMAGE_PIXELS;
}

CImageBuffer::CImageBuffer(const content::SContentRef& ref, EColorFormat format, const core::dimension2di& size)
    : content::IContentObject(ref, content::CONTENT_SHARED)
{
    initData(format, size);
    allocatePixels();
}

CImageBuffer::CImageBuffer(const content::SContentRef& ref, EColorFormat format, const core::dimension2di& size,
                           void* data, bool useForeignMemory, bool deleteMemory)
    : content::IContentObject(ref, content::CONTENT_SHARED)
{
    // Foreign memory without a pointer falls through to the copying path below and ends as a
    // cleared image of its own.
    if (useForeignMemory && data)
    {
        initData(format, size);
        // initData allocated nothing yet: the caller's memory is used as is,
        // and held from now on when the image takes it over.
        if (deleteMemory)
            m_ownedPixels.reset(static_cast<u8*>(data));
        // Without deleteMemory neither holder is set: the caller must keep the memory alive as
        // long as the image, and sharePixels returns null.
        m_data = static_cast<u8*>(data);
        return;
    }
    initData(format, size);
    allocatePixels(); // the copy is ours whatever the caller asked
    // Reads the full byte count in one go, so the caller's rows must lie without gaps and the
    // block must hold the whole image.
    if (data)
        std::memcpy(m_data, data, getImageDataSizeInBytes());
    else
        std::memset(m_data, 0, getImageDataSizeInBytes());
}

CImageBuffer::CImageBuffer(const content::SContentRef& ref, EColorFormat format, const core::dimension2di& size,
                           std::unique_ptr<u8[]> pixels)
    : content::IContentObject(ref, content::CONTENT_SHARED), m_ownedPixels(std::move(pixels))
{
    initData(format, size);
    // The parameter was emptied by the move in the initializer list, so the member is the one to
    // test.
    if (!m_ownedPixels)
    {
        allocatePixels();
        std::memset(m_data, 0, getImageDataSizeInBytes());
        return;
    }
    m_data = m_ownedPixels.get();
}

CImageBuffer::CImageBuffer(const content::SContentRef& ref, EColorFormat format, const CImageBuffer* source)
    : content::IContentObject(ref, content::CONTENT_SHARED)
{
    initData(format, sizeOf(source));
    allocatePixels();
    // A null source leaves an image of 0 x 0 pixels, still with a valid m_data.
    if (!source)
        return;
    m_tag = source->getTag();
    const core::position2di origin(0, 0);
    // blit returns the same false for a missing routine and for an empty clip. Looking the routine
    // up first keeps the warning for the missing pair alone.
    if (!findBlitRoutine(BLIT_COPY, format, source->getColorFormat()))
    {
        // No routine for the pair: a defined (cleared) picture rather than
        // whatever the allocation held.
        std::memset(m_data, 0, getImageDataSizeInBytes());
        core::stringc text("No image conversion from format ");
        text += static_cast<s32>(source->getColorFormat());
        text += " to format ";
        text += static_cast<s32>(format);
        text += "; the image is left cleared";
        logLine(text, LOG_WARNING);
        return;
    }
    // Both images have the same size, so the copy covers the whole picture and the allocation
    // needs no clearing first.
    blit(BLIT_COPY, this, nullptr, &origin, source, nullptr, 0);
}

CImageBuffer::CImageBuffer(const content::SContentRef& ref, const CImageBuffer* source,
                           const core::position2di& position, const core::dimension2di& size)
    : content::IContentObject(ref, content::CONTENT_SHARED)
{
    initData(source ? source->getColorFormat() : ECF_A8R8G8B8, size);
    allocatePixels();
    // Parts of the rectangle outside the source stay cleared.
    std::memset(m_data, 0, getImageDataSizeInBytes());
    if (!source)
        return;
    m_tag = source->getTag();
    const core::position2di origin(0, 0);
    // The rectangle may reach past the source. With a source 100 wide, position x 90 and width 20,
    // columns 0 to 9 are copied and columns 10 to 19 keep the zeros from the memset.
    const core::recti sourceRect(position, size);
    blit(BLIT_COPY, this, nullptr, &origin, source, &sourceRect, 0);
}

CImageBuffer::CImageBuffer(const content::SContentRef& ref, EColorFormat format, const core::dimension2di& size,
                           std::shared_ptr<const u8[]> sharedPixels)
    : content::IContentObject(ref, content::CONTENT_SHARED)
{
    initData(format, size);
    if (!sharedPixels)
    {
        allocatePixels();
        std::memset(m_data, 0, getImageDataSizeInBytes());
        return;
    }
    m_sharedPixels = std::move(sharedPixels);
    // Read only while shared: every write goes through ownPixels first.
    m_data = const_cast<u8*>(m_sharedPixels.get());
}

CImageBuffer::~CImageBuffer() = default;

// Turns an owned block into a shared one without copying any pixels. A further call returns the
// same block. A pointer taken from getData before the call still reaches this block, so it must
// not be written through afterwards.
std::shared_ptr<const u8[]> CImageBuffer::sharePixels()
{
    if (m_sharedPixels)
        return m_sharedPixels;
    if (!m_ownedPixels)
        return nullptr;
    // The block now belongs to the shared holders.
    m_sharedPixels = std::shared_ptr<const u8[]>(m_ownedPixels.release());
    // m_data still points at the same bytes. With m_sharedPixels set, the next setPixel, fill or
    // non-const getData makes a private copy first.
    return m_sharedPixels;
}

// Call only while m_sharedPixels is set. It copies even when this image is the last holder, as the
// use count is not looked at.
void CImageBuffer::ownPixels()
{
    // Saved first because allocatePixels points m_data at the new block.
    const u8* shared = m_data;
    allocatePixels();
    std::memcpy(m_data, shared, getImageDataSizeInBytes());
    // Dropped last: this may be the final reference, and the memcpy above still reads from the
    // block.
    m_sharedPixels.reset();
}

// Needs the pitch and size from initData. Any block owned before is freed by the reset.
void CImageBuffer::allocatePixels()
{
    const u32 bytes = getImageDataSizeInBytes();
    // At least one byte, so that m_data is not null even for an image without pixels.
    m_ownedPixels.reset(new u8[bytes ? bytes : 1]);
    m_data = m_ownedPixels.get();
}

void CImageBuffer::initData(EColorFormat format, const core::dimension2di& size)
{
    m_format = format;
    // A negative side would make the byte count wrap; such an image is empty.
    m_size = core::dimension2di(size.width > 0 ? size.width : 0, size.height > 0 ? size.height : 0);
    m_bitsPerPixel = static_cast<u8>(getBitsPerPixelFromFormat(format));
    m_bytesPerPixel = m_bitsPerPixel / 8u;
    // Rows have no padding: 5 pixels of a 16-bit format take 5 x 2 = 10 bytes, not rounded up to
    // 12.
    m_pitch = m_bytesPerPixel * static_cast<u32>(m_size.width);
    // An alpha mask of 0 marks a format without alpha; an unlisted format gets 0 for all four
    // masks.
    switch (format)
    {
    case ECF_A1R5G5B5:
        m_redMask = 0x7C00;
        m_greenMask = 0x03E0;
        m_blueMask = 0x001F;
        m_alphaMask = 0x8000;
        break;
    case ECF_A4R4G4B4:
        m_redMask = 0x0F00;
        m_greenMask = 0x00F0;
        m_blueMask = 0x000F;
        m_alphaMask = 0xF000;
        break;
    case ECF_R5G6B5:
        m_redMask = 0xF800;
        m_greenMask = 0x07E0;
        m_blueMask = 0x001F;
        m_alphaMask = 0;
        break;
    case ECF_R8G8B8:
        m_redMask = 0xFF0000;
        m_greenMask = 0xFF00;
        m_blueMask = 0xFF;
        m_alphaMask = 0;
        break;
    case ECF_A8R8G8B8:
        m_redMask = 0xFF0000;
        m_greenMask = 0xFF00;
        m_blueMask = 0xFF;
        m_alphaMask = 0xFF000000;
        break;
    default:
        m_redMask = m_greenMask = m_blueMask = m_alphaMask = 0;
        break;
    }
}

SColor CImageBuffer::getPixel(u32 x, u32 y) const
{
    // The coordinates are unsigned, so a negative value passed by a caller wraps to a huge one and
    // fails the same upper test.
    if (x >= static_cast<u32>(m_size.width) || y >= static_cast<u32>(m_size.height) || !m_data)
        return SColor(0);
    const u8* p = pixelAddress(x, y);
    switch (m_format)
    {
    case ECF_A1R5G5B5:
        return SColor(fromA1R5G5B5(static_cast<u16>(load16(p))));
    case ECF_A4R4G4B4:
        return SColor(fromA4R4G4B4(static_cast<u16>(load16(p))));
    case ECF_R5G6B5:
        return SColor(fromR5G6B5(static_cast<u16>(load16(p))));
    case ECF_R8G8B8:
        // The three bytes lie in memory as red, green, blue. The format has no alpha, so the pixel
        // reads as opaque.
        return SColor(255, p[0], p[1], p[2]);
    case ECF_A8R8G8B8:
        return SColor(load32(p));
    default:
        return SColor(0);
    }
}

void CImageBuffer::setPixel(u32 x, u32 y, SColor color)
{
    if (x >= static_cast<u32>(m_size.width) || y >= static_cast<u32>(m_size.height) || !m_data)
        return;
    if (m_sharedPixels)
        ownPixels();
    // Taken after ownPixels, which moves m_data; an earlier address would write into the shared
    // block.
    u8* p = pixelAddress(x, y);
    switch (m_format)
    {
    case ECF_A1R5G5B5:
        store16(p, toA1R5G5B5(color.color));
        break;
    case ECF_A4R4G4B4:
        store16(p, toA4R4G4B4(color.color));
        break;
    case ECF_R5G6B5:
        store16(p, toR5G6B5(color.color));
        break;
    case ECF_R8G8B8:
        p[0] = static_cast<u8>(color.getRed());
        p[1] = static_cast<u8>(color.getGreen());
        p[2] = static_cast<u8>(color.getBlue());
        break;
    case ECF_A8R8G8B8:
        store32(p, color.color);
        break;
    default:
        break;
    }
}

// Packs the colour into one 32-bit word and stores it over the whole block. The format is settled
// before ownPixels, so an image that is left unchanged does not copy its shared pixels either.
void CImageBuffer::fill(SColor color)
{
    u32 word;
    switch (m_format)
    {
    case ECF_A1R5G5B5:
        word = toA1R5G5B5(color.color);
        break;
    case ECF_A4R4G4B4:
        word = toA4R4G4B4(color.color);
        break;
    case ECF_R5G6B5:
        word = toR5G6B5(color.color);
        break;
    case ECF_A8R8G8B8:
        word = color.color;
        break;
    default:
        return; // R8G8B8 (and anything else) stays as it is
    }
    if (!m_data)
        return;
    if (m_sharedPixels)
        ownPixels();
    const u32 bytes = getImageDataSizeInBytes();
    // For example 0xF800 becomes 0xF800F800.
    if (m_bytesPerPixel == 2)
        word |= word << 16; // two pixels per word
    u32 i = 0;
    // Three 16-bit pixels are 6 bytes: one word covers bytes 0 to 3, the loop stops at i = 4, and
    // the last pixel is stored alone. 32-bit images leave no rest.
    for (; i + 4 <= bytes; i += 4)
        store32(m_data + i, word);
    if (i < bytes) // the last pixel of an odd count of 16-bit pixels
        store16(m_data + i, word);
}

// No scaling happens here: width and height only prove that the image fits and give the default
// pitch. The image lands in the top left part of a larger target.
void CImageBuffer::copyToFormat(void* target, s32 width, s32 height, EColorFormat format, u32 pitch) const
{
    // The image's own sides are never negative, so a negative width or height fails the
    // comparisons too.
    if (!target || !m_data || width == 0 || height == 0 || width < m_size.width || height < m_size.height)
        return;
    const u32 targetBytesPerPixel = getBitsPerPixelFromFormat(format) / 8u;
    if (pitch == 0)
        pitch = static_cast<u32>(width) * targetBytesPerPixel;
    const u32 rowBytes = static_cast<u32>(m_size.width) * targetBytesPerPixel;
    if (!canConvertPixels(m_format, format))
    {
        convertPixels(m_data, m_format, 0, target, format); // logs the missing pair once
        return;
    }
    // With a shorter pitch each row would overwrite the end of the one before.
    if (pitch < rowBytes)
        return;
    u8* d = static_cast<u8*>(target);
    // One block copy is right only when both pitches agree. A 100 pixel wide 32-bit image in a 128
    // pixel wide target has 400 bytes per row at a pitch of 512, so it goes row by row and the
    // other 112 bytes stay untouched.
    if (format == m_format && pitch == m_pitch)
    {
        std::memcpy(d, m_data, getImageDataSizeInBytes());
        return;
    }
    for (s32 y = 0; y < m_size.height; ++y)
        convertPixels(m_data + static_cast<size_t>(y) * m_pitch, m_format, m_size.width,
                      d + static_cast<size_t>(y) * pitch, format);
}

void CImageBuffer::copyScaledTo(void* target, s32 width, s32 height, EColorFormat format, u32 pitch) const
{
    if (!target || !m_data || width <= 0 || height <= 0 || m_size.width == 0 || m_size.height == 0)
        return;
    const u32 targetBytesPerPixel = getBitsPerPixelFromFormat(format) / 8u;
    if (pitch == 0)
        pitch = static_cast<u32>(width) * targetBytesPerPixel;
    const u32 rowBytes = static_cast<u32>(width) * targetBytesPerPixel;
    // A format of zero bytes per pixel has nothing to write; the pitch test also keeps pitch -
    // rowBytes below from wrapping.
    if (targetBytesPerPixel == 0 || pitch < rowBytes)
        return;
    u8* d = static_cast<u8*>(target);

    if (format == m_format && width == m_size.width && height == m_size.height)
    {
        if (pitch == m_pitch)
        {
            std::memcpy(d, m_data, getImageDataSizeInBytes());
            return;
        }
        for (s32 y = 0; y < height; ++y)
        {
            u8* row = d + static_cast<size_t>(y) * pitch;
            std::memcpy(row, m_data + static_cast<size_t>(y) * m_pitch, rowBytes);
            // Unlike copyToFormat, the gap after each row is zeroed here. The scaled path below
            // leaves such gaps alone.
            std::memset(row + rowBytes, 0, pitch - rowBytes);
        }
        return;
    }
    if (!canConvertPixels(m_format, format))
    {
        convertPixels(m_data, m_format, 0, target, format); // logs the missing pair once
        return;
    }

    // Source pixels per target pixel. From 2 columns to 4 the step is 0.5, so sx runs 0, 0.5, 1,
    // 1.5 and picks columns 0, 0, 1, 1; from 100 to 50 it is 2 and every second column is taken.
    const f32 stepX = static_cast<f32>(m_size.width) / static_cast<f32>(width);
    const f32 stepY = static_cast<f32>(m_size.height) / static_cast<f32>(height);
    f32 sy = 0.0f;
    for (s32 i = 0; i < height; ++i, sy += stepY)
    {
        s32 row = static_cast<s32>(sy);
        // sy is a running float sum, so rounding can carry it up to the height; the clamp keeps
        // the read inside the last row. The column below is held the same way.
        if (row >= m_size.height)
            row = m_size.height - 1;
        f32 sx = 0.0f;
        for (s32 j = 0; j < width; ++j, sx += stepX)
        {
            s32 column = static_cast<s32>(sx);
            if (column >= m_size.width)
                column = m_size.width - 1;
            convertPixels(pixelAddress(static_cast<u32>(column), static_cast<u32>(row)), m_format, 1,
                          d + static_cast<size_t>(i) * pitch + static_cast<size_t>(j) * targetBytesPerPixel, format);
        }
    }
}

void CImageBuffer::copyTo(CImageBuffer* target, const core::position2di& position) const
{
    blit(BLIT_COPY, target, nullptr, &position, this, nullptr, 0);
}

void CImageBuffer::copyTo(CImageBuffer* target, const core::position2di& position, const core::recti& sourceRect,
                          const core::recti* clipRect) const
{
    blit(BLIT_COPY, target, clipRect, &position, this, &sourceRect, 0);
}

void CImageBuffer::copyTo(CImageBuffer* target) const
{
    if (!target)
        return;
    if (target->getDimension() == m_size)
    {
        const core::position2di origin(0, 0);
        blit(BLIT_COPY, target, nullptr, &origin, this, nullptr, 0);
        return;
    }
    // The non-const getData gives a sharing target its own pixels before they are written. Pitch 0
    // means rows without gaps, which matches the target's layout.
    copyScaledTo(target->getData(), target->getDimension().width, target->getDimension().height,
                 target->getColorFormat(), 0);
}

void CImageBuffer::fillRect(const core::recti& rect, SColor color)
{
    const EBlitOp op = color.getAlpha() == 255 ? BLIT_FILL : BLIT_FILL_BLEND;
    // A fill has no source, so the rectangle itself serves as clip, position and extent.
    blit(op, this, &rect, &rect.upperLeft, nullptr, &rect, color.color);
}

void CImageBuffer::copyBlendedTo(CImageBuffer* target, const core::position2di& position,
                                 const core::recti& sourceRect, SColor color, const core::recti* clipRect) const
{
    // Only opaque white skips the tint; 0x80FFFFFF, white with half alpha, still takes the tinted
    // routine.
    const EBlitOp op = color.color == 0xFFFFFFFFu ? BLIT_ALPHA_COPY : BLIT_ALPHA_COPY_TINTED;
    blit(op, target, clipRect, &position, this, &sourceRect, color.color);
}
} // namespace ketra::video
