#pragma once

#include <memory>

#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/Types.h"
#include "engine/core/Vector2d.h"
#include "engine/core/ContentObject.h"
#include "engine/video/ColorFormat.h"

namespace ketra::video
{
// Rectangle operations of the blitter (see ImageBlit.h).
enum EBlitOp : s32
{
    BLIT_FILL = 1,
    BLIT_FILL_BLEND = 2,
    BLIT_COPY = 3,
    BLIT_ALPHA_COPY = 4,
    BLIT_ALPHA_COPY_TINTED = 5,
};

// Largest image side and pixel count the engine accepts from a file.  No
// picture of the game comes near; anything larger is a broken or hostile
// file, refused before memory is reserved for it.
constexpr s32 MAX_IMAGE_SIDE = 16384;
constexpr s64 MAX_IMAGE_PIXELS = s64(8192) * 8192;

// True for a size that a reader may allocate: both sides 1..MAX_IMAGE_SIDE
// and at most MAX_IMAGE_PIXELS pixels.
bool isAcceptableImageSize(s64 width, s64 height);

// A picture in main memory: rows of pixels in one of the five image
// formats, top row first, pitch = width x bytes per pixel (no gaps).
// The image is content of type 'imag' that the cache hands out shared.
class CImageBuffer : public content::IContentObject
{
public:
    static constexpr u32 CONTENT_TYPE = content::CT_IMAGE;

    // A new image; the pixels are not cleared.
    CImageBuffer(const content::SContentRef& ref, EColorFormat format, const core::dimension2di& size);

    // Over the caller's pixels (useForeignMemory) or a copy of them.  With
    // useForeignMemory and deleteMemory the image takes the memory over (it
    // must come from new u8[]); a copy is always owned by the image.
    CImageBuffer(const content::SContentRef& ref, EColorFormat format, const core::dimension2di& size, void* data,
                 bool useForeignMemory, bool deleteMemory = true);

    // Over pixels handed over to the image (a block of at least the image's
    // size); without them the image is cleared.
    CImageBuffer(const content::SContentRef& ref, EColorFormat format, const core::dimension2di& size,
                 std::unique_ptr<u8[]> pixels);

    // The source converted into another format (the tag flag comes along).
    // Pairs the blitter has no routine for give a cleared image and a
    // warning.
    CImageBuffer(const content::SContentRef& ref, EColorFormat format, const CImageBuffer* source);

    // A rectangle of the source, in the source's format.
    CImageBuffer(const content::SContentRef& ref, const CImageBuffer* source, const core::position2di& position,
                 const core::dimension2di& size);

    // Over pixels shared with other images (a block of at least the image's
    // size, never written): they are read in place, and the image copies
    // them into memory of its own before its first change, so that no
    // other holder ever sees it.
    CImageBuffer(const content::SContentRef& ref, EColorFormat format, const core::dimension2di& size,
                 std::shared_ptr<const u8[]> sharedPixels);

    ~CImageBuffer() override;

    // A picture decoded before any load asked for it (ahead, on a worker)
    // takes the content reference of the load that takes it up.
    void adoptLoadReference(const content::SContentRef& ref) { setContentRef(ref); }

    CImageBuffer(const CImageBuffer&) = delete;
    CImageBuffer& operator=(const CImageBuffer&) = delete;

    u32 getContentType() const override { return CONTENT_TYPE; }

    // The writable pixels: shared pixels are first copied into memory of
    // the image's own (see sharePixels).
    void* getData()
    {
        if (m_sharedPixels)
            ownPixels();
        return m_data;
    }
    const void* getData() const { return m_data; }

    // The pixels as a block other images may share from now on: the image
    // keeps reading them and copies them before its first change.  Null for
    // an image over the caller's memory, which it cannot hand on.
    std::shared_ptr<const u8[]> sharePixels();
    bool isSharingPixels() const { return m_sharedPixels != nullptr; }
    const core::dimension2di& getDimension() const { return m_size; }
    u32 getBitsPerPixel() const { return m_bitsPerPixel; }
    u32 getBytesPerPixel() const { return m_bytesPerPixel; }
    u32 getImageDataSizeInBytes() const { return m_pitch * static_cast<u32>(m_size.height); }
    u32 getImageDataSizeInPixels() const { return static_cast<u32>(m_size.width) * static_cast<u32>(m_size.height); }
    EColorFormat getColorFormat() const { return m_format; }
    u32 getPitch() const { return m_pitch; }
    u32 getRedMask() const { return m_redMask; }
    u32 getGreenMask() const { return m_greenMask; }
    u32 getBlueMask() const { return m_blueMask; }
    u32 getAlphaMask() const { return m_alphaMask; }
    bool getTag() const { return m_tag; }
    void setTag(bool tag) { m_tag = tag; }

    // Pixels outside the image read 0 and are not written.
    SColor getPixel(u32 x, u32 y) const;
    void setPixel(u32 x, u32 y, SColor color);

    // Every pixel becomes the colour (an R8G8B8 image is left unchanged).
    void fill(SColor color);

    // Copies the image into caller memory of another format and pitch (0:
    // rows without gaps).  Nothing is written into a target smaller than
    // the image, nor for pairs without a conversion.
    void copyToFormat(void* target, s32 width, s32 height, EColorFormat format, u32 pitch = 0) const;

    // Nearest-neighbour copy scaled to the target's size.
    void copyScaledTo(void* target, s32 width, s32 height, EColorFormat format, u32 pitch = 0) const;

    void copyTo(CImageBuffer* target, const core::position2di& position) const;
    void copyTo(CImageBuffer* target, const core::position2di& position, const core::recti& sourceRect,
                const core::recti* clipRect = nullptr) const;
    // The whole image: a copy when the sizes are equal, otherwise scaled.
    void copyTo(CImageBuffer* target) const;

    // A rectangle filled (opaque colour) or blended (translucent colour).
    void fillRect(const core::recti& rect, SColor color);

    // Copies with the alpha bit or alpha channel, tinted by the colour
    // unless it is opaque white.
    void copyBlendedTo(CImageBuffer* target, const core::position2di& position, const core::recti& sourceRect,
                       SColor color, const core::recti* clipRect = nullptr) const;

private:
    void initData(EColorFormat format, const core::dimension2di& size);
    // Copies shared pixels into memory of the image's own.
    void ownPixels();
    // New pixels of the image's own (not cleared).
    void allocatePixels();
    u8* pixelAddress(u32 x, u32 y) const { return m_data + y * m_pitch + x * m_bytesPerPixel; }

    // The pixels: in m_ownedPixels, in m_sharedPixels or in the caller's
    // memory.
    u8* m_data = nullptr;
    // Set while the image owns its pixels alone.
    std::unique_ptr<u8[]> m_ownedPixels;
    // Set while m_data lies in a block shared with other images.
    std::shared_ptr<const u8[]> m_sharedPixels;
    core::dimension2di m_size;
    u8 m_bitsPerPixel = 0;
    u32 m_bytesPerPixel = 0;
    u32 m_pitch = 0;
    EColorFormat m_format = ECF_A8R8G8B8;
    bool m_tag = false;
    u32 m_redMask = 0;
    u32 m_greenMask = 0;
    u32 m_blueMask = 0;
    u32 m_alphaMask = 0;
};
} // namespace ketra::video
