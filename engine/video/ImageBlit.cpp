/*
 * Copies, blends and fills rectangles between images in memory. A table maps an operation and a
 * pair of pixel formats to a row routine; blit looks the routine up, cuts the rectangles to both
 * images, and describes what remains in an SBlitJob. The routine then walks the rows of that job.
 * Routines check neither bounds nor formats, so they depend on the table row and on the clipping
 * done beforehand.
 */
#include "engine/video/ImageBlit.h"

#include <cstring>

#include "engine/video/LittleEndian.h"
#include "engine/video/PixelConversion.h"

namespace ketra::video
{
namespace
{
// Alpha 0..255 widened so that 255 becomes 256 (full weight).
inline s32 widenAlpha(u32 a) { return static_cast<s32>(a + (a >= 128 ? 1 : 0)); }

// t + (s - t) * weight / 2^shift on one channel.
inline u32 mixChannel(u32 t, u32 s, s32 weight, u32 shift)
{
    // The difference must be signed, since the source may be darker. With t = 100, s = 200, weight
    // 129 and shift 8, 12900 >> 8 is 50 and the result 150. A full weight of 2^shift gives exactly
    // s, and 0 leaves t.
    return static_cast<u32>(static_cast<s32>(t) + ((static_cast<s32>(s) - static_cast<s32>(t)) * weight >> shift));
}

// Blend of the red, green and blue of s over t with the weight a' (0..256);
// the alpha byte of the result is 0.
inline u32 blend8888(u32 t, u32 s, s32 weight)
{
    const u32 r = mixChannel((t >> 16) & 0xFF, (s >> 16) & 0xFF, weight, 8);
    const u32 g = mixChannel((t >> 8) & 0xFF, (s >> 8) & 0xFF, weight, 8);
    const u32 b = mixChannel(t & 0xFF, s & 0xFF, weight, 8);
    return (r << 16) | (g << 8) | b;
}

// Multiplies channel by channel and divides by 256, not 255, so results fall slightly: 255 * 255
// >> 8 is 254. A white tint thus darkens 200 to 199.
inline u32 multiply8888(u32 s, u32 c)
{
    const u32 a = ((s >> 24) * (c >> 24)) >> 8;
    const u32 r = (((s >> 16) & 0xFF) * ((c >> 16) & 0xFF)) >> 8;
    const u32 g = (((s >> 8) & 0xFF) * ((c >> 8) & 0xFF)) >> 8;
    const u32 b = ((s & 0xFF) * (c & 0xFF)) >> 8;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

inline u32 multiply1555(u32 s, u32 c)
{
    // One alpha bit has no product to scale: it survives only when set in both. The colours lose a
    // little as above: 31 * 31 >> 5 is 30.
    const u32 a = s & c & 0x8000;
    const u32 r = (((s >> 10) & 0x1F) * ((c >> 10) & 0x1F)) >> 5;
    const u32 g = (((s >> 5) & 0x1F) * ((c >> 5) & 0x1F)) >> 5;
    const u32 b = ((s & 0x1F) * (c & 0x1F)) >> 5;
    return a | (r << 10) | (g << 5) | b;
}

// Rows of a job, one call per row.
template <class RowFn>
inline void forEachRow(const SBlitJob& job, RowFn fn)
{
    const u8* s = job.source;
    u8* d = job.target;
    for (s32 y = 0; y < job.height; ++y)
    {
        fn(s, d);
        // A fill may have no source; its null pointer must stay null and not be advanced.
        if (s)
            s += job.sourcePitch;
        d += job.targetPitch;
    }
}

void rowCopy(const SBlitJob& job)
{
    const size_t bytes = static_cast<size_t>(job.width) * job.bytesPerPixel;
    // Within one row source and target may overlap, as when an image is copied sideways onto
    // itself, and memmove allows that.
    forEachRow(job, [&](const u8* s, u8* d) { std::memmove(d, s, bytes); });
}

// The converter is a template argument, so every instance has the plain BlitRoutine signature and
// fits the table. Converters count pixels, not bytes.
template <void (*Convert)(const void*, s32, void*)>
void rowConvert(const SBlitJob& job)
{
    forEachRow(job, [&](const u8* s, u8* d) { Convert(s, job.width, d); });
}

// The blitter expands A1R5G5B5 into R8G8B8 with bit replication, unlike the
// plain shifts of the caller-buffer conversion.
void convert1555to888Replicated(const void* in, s32 count, void* out)
{
    const u8* s = static_cast<const u8*>(in);
    u8* d = static_cast<u8*>(out);
    for (s32 i = 0; i < count; ++i, s += 2, d += 3)
    {
        const u32 c = fromA1R5G5B5(static_cast<u16>(load16(s)));
        // Red goes first in memory; the alpha bit has no place in the target and is dropped.
        d[0] = static_cast<u8>(c >> 16);
        d[1] = static_cast<u8>(c >> 8);
        d[2] = static_cast<u8>(c);
    }
}

void convert4444to8888(const void* in, s32 count, void* out)
{
    const u8* s = static_cast<const u8*>(in);
    u8* d = static_cast<u8*>(out);
    for (s32 i = 0; i < count; ++i, s += 2, d += 4)
        store32(d, fromA4R4G4B4(static_cast<u16>(load16(s))));
}

// Uses the alpha bit as a stencil: pixels without it leave the target as it was.
void alphaBitCopy(const SBlitJob& job)
{
    forEachRow(job, [&](const u8* s, u8* d) {
        for (s32 x = 0; x < job.width; ++x)
        {
            const u32 p = load16(s + 2 * x);
            if (p & 0x8000)
                store16(d + 2 * x, p);
        }
    });
}

void alphaBlend(const SBlitJob& job)
{
    forEachRow(job, [&](const u8* s, u8* d) {
        for (s32 x = 0; x < job.width; ++x)
        {
            const u32 p = load32(s + 4 * x);
            const u32 a = p >> 24;
            // Leaves the target pixel whole, its alpha included; going through blend8888 would set
            // that alpha to 0. For the same reason opaque pixels below are stored directly and
            // keep alpha 255.
            if (a == 0)
                continue;
            if (a == 255)
                store32(d + 4 * x, p);
            else
                store32(d + 4 * x, blend8888(load32(d + 4 * x), p, widenAlpha(a)));
        }
    });
}

void tintedAlphaBitCopy(const SBlitJob& job)
{
    // Converted once for the whole job. If the alpha bit of the converted tint is clear, no pixel
    // passes the test below and nothing is drawn.
    const u32 tint = toA1R5G5B5(job.color);
    forEachRow(job, [&](const u8* s, u8* d) {
        for (s32 x = 0; x < job.width; ++x)
        {
            const u32 p = multiply1555(load16(s + 2 * x), tint);
            if (p & 0x8000)
                store16(d + 2 * x, p);
        }
    });
}

void tintedAlphaBlend(const SBlitJob& job)
{
    forEachRow(job, [&](const u8* s, u8* d) {
        for (s32 x = 0; x < job.width; ++x)
        {
            // The tint scales coverage as well as colour: source alpha 128 with tint alpha 128
            // gives 64. The product is at most 254, so there is no fully opaque case to store
            // directly.
            const u32 p = multiply8888(load32(s + 4 * x), job.color);
            const u32 a = p >> 24;
            if (a != 0)
                store32(d + 4 * x, blend8888(load32(d + 4 * x), p, widenAlpha(a)));
        }
    });
}

void fill1555(const SBlitJob& job)
{
    const u32 v = toA1R5G5B5(job.color);
    forEachRow(job, [&](const u8*, u8* d) {
        for (s32 x = 0; x < job.width; ++x)
            store16(d + 2 * x, v);
    });
}

void fill8888(const SBlitJob& job)
{
    // Stores the colour with its alpha byte as given; nothing is blended.
    forEachRow(job, [&](const u8*, u8* d) {
        for (s32 x = 0; x < job.width; ++x)
            store32(d + 4 * x, job.color);
    });
}

void colorBlend1555(const SBlitJob& job)
{
    // Five-bit channels use a weight of 32 steps: alpha 255 gives 32, 128 gives 16, and anything
    // below 8 gives 0.
    const s32 weight = widenAlpha(job.color >> 24) >> 3; // 0..32
    const u32 c = toA1R5G5B5(job.color);
    forEachRow(job, [&](const u8*, u8* d) {
        for (s32 x = 0; x < job.width; ++x)
        {
            const u32 t = load16(d + 2 * x);
            const u32 r = mixChannel((t >> 10) & 0x1F, (c >> 10) & 0x1F, weight, 5);
            const u32 g = mixChannel((t >> 5) & 0x1F, (c >> 5) & 0x1F, weight, 5);
            const u32 b = mixChannel(t & 0x1F, c & 0x1F, weight, 5);
            // Only the colour bits are put back, so the alpha bit of every touched pixel ends up
            // clear, even with weight 0.
            store16(d + 2 * x, (r << 10) | (g << 5) | b);
        }
    });
}

void colorBlend8888(const SBlitJob& job)
{
    const s32 weight = widenAlpha(job.color >> 24);
    forEachRow(job, [&](const u8*, u8* d) {
        // The result's alpha byte is 0 whatever the fill colour's alpha is, since blend8888 builds
        // only red, green and blue.
        for (s32 x = 0; x < job.width; ++x)
            store32(d + 4 * x, blend8888(load32(d + 4 * x), job.color, weight));
    });
}

// Both markers are negative to stay apart from real formats, and differ from -1, which blit passes
// when there is no source.
constexpr s32 SAME = -2;
constexpr s32 ANY = -3;

struct SBlitTableEntry
{
    EBlitOp op;
    s32 target;
    s32 source;
    BlitRoutine routine;
};

// Searched from the top, first match wins. A pair without a row is not supported: copying A8R8G8B8
// to R5G6B5, for example, finds nothing. A new row must name a routine that handles exactly the
// formats listed, since nothing checks them later.
const SBlitTableEntry blitTable[] = {
    {BLIT_COPY, SAME, SAME, rowCopy},
    {BLIT_COPY, ECF_A1R5G5B5, ECF_A8R8G8B8, rowConvert<convertA8R8G8B8toA1R5G5B5>},
    {BLIT_COPY, ECF_A1R5G5B5, ECF_R8G8B8, rowConvert<convertR8G8B8toA1R5G5B5>},
    {BLIT_COPY, ECF_A1R5G5B5, ECF_R5G6B5, rowConvert<convertR5G6B5toA1R5G5B5>},
    {BLIT_COPY, ECF_R5G6B5, ECF_R8G8B8, rowConvert<convertR8G8B8toR5G6B5>},
    {BLIT_COPY, ECF_A4R4G4B4, ECF_A8R8G8B8, rowConvert<convertA8R8G8B8toA4R4G4B4>},
    {BLIT_COPY, ECF_A8R8G8B8, ECF_A1R5G5B5, rowConvert<convertA1R5G5B5toA8R8G8B8>},
    {BLIT_COPY, ECF_A8R8G8B8, ECF_A4R4G4B4, rowConvert<convert4444to8888>},
    {BLIT_COPY, ECF_A8R8G8B8, ECF_R8G8B8, rowConvert<convertR8G8B8toA8R8G8B8>},
    {BLIT_COPY, ECF_R8G8B8, ECF_A1R5G5B5, rowConvert<convert1555to888Replicated>},
    {BLIT_COPY, ECF_R8G8B8, ECF_A8R8G8B8, rowConvert<convertA8R8G8B8toR8G8B8>},
    {BLIT_ALPHA_COPY, ECF_A1R5G5B5, ECF_A1R5G5B5, alphaBitCopy},
    {BLIT_ALPHA_COPY, ECF_A8R8G8B8, ECF_A8R8G8B8, alphaBlend},
    {BLIT_ALPHA_COPY_TINTED, ECF_A1R5G5B5, ECF_A1R5G5B5, tintedAlphaBitCopy},
    {BLIT_ALPHA_COPY_TINTED, ECF_A8R8G8B8, ECF_A8R8G8B8, tintedAlphaBlend},
    {BLIT_FILL, ECF_A1R5G5B5, ANY, fill1555},
    {BLIT_FILL, ECF_A8R8G8B8, ANY, fill8888},
    {BLIT_FILL_BLEND, ECF_A1R5G5B5, ANY, colorBlend1555},
    {BLIT_FILL_BLEND, ECF_A8R8G8B8, ANY, colorBlend8888},
};
} // namespace

BlitRoutine findBlitRoutine(EBlitOp op, s32 targetFormat, s32 sourceFormat)
{
    for (const SBlitTableEntry& e : blitTable)
    {
        if (e.op != op)
            continue;
        if (e.target == SAME)
        {
            // The test for a format of at least 0 keeps two missing formats (-1 and -1) from
            // passing as a match.
            if (targetFormat == sourceFormat && targetFormat >= 0)
                return e.routine;
            continue;
        }
        if (e.target == targetFormat && (e.source == ANY || e.source == sourceFormat))
            return e.routine;
    }
    return nullptr;
}

// Answers false when nothing was drawn: no target data, no routine for the formats, or nothing
// left after clipping. Without a source, sourceRect only gives the size of the fill; its corner is
// ignored and position places it.
bool blit(EBlitOp op, CImageBuffer* target, const core::recti* targetClip, const core::position2di* position,
          const CImageBuffer* source, const core::recti* sourceRect, u32 color)
{
    if (!target || !target->getData())
        return false;
    // A source format of -1 can match only rows marked ANY, so routines that read pixels are never
    // chosen without a source.
    const BlitRoutine routine =
        findBlitRoutine(op, target->getColorFormat(), source ? static_cast<s32>(source->getColorFormat()) : -1);
    if (!routine || (source && !source->getData()))
        return false;

    core::recti sourceArea;
    if (sourceRect)
        sourceArea = *sourceRect;
    else if (source)
        sourceArea = core::recti(0, 0, source->getDimension().width, source->getDimension().height);

    core::recti clip(0, 0, target->getDimension().width, target->getDimension().height);
    if (targetClip)
        clip.clipAgainst(*targetClip); // never outside the target

    core::position2di pos = position ? *position : core::position2di(0, 0);

    // Only pixels that exist in the source are read: a source rectangle
    // reaching outside it is cut, and the placement moves with its corner.
    if (source)
    {
        const core::recti whole(0, 0, source->getDimension().width, source->getDimension().height);
        core::recti cut = sourceArea;
        if (!cut.isValid() || !cut.clipAgainst(whole))
            return false;
        // A source rectangle starting at x = -5 and placed at 100 is cut to start at 0, so its
        // first real pixel lands at 105.
        pos.x += cut.upperLeft.x - sourceArea.upperLeft.x;
        pos.y += cut.upperLeft.y - sourceArea.upperLeft.y;
        sourceArea = cut;
    }

    // Must follow the source cut, as it uses the moved position and the reduced size.
    core::recti area(pos, sourceArea.getSize());
    if (!area.isValid() || !area.clipAgainst(clip))
        return false;

    SBlitJob job;
    job.width = area.getWidth();
    job.height = area.getHeight();
    job.color = color;
    job.bytesPerPixel = target->getBytesPerPixel();
    job.targetPitch = target->getPitch();
    // The clipped corner lies inside the target, so it is not negative and the widening to size_t
    // is exact.
    job.target = static_cast<u8*>(target->getData()) + static_cast<size_t>(area.upperLeft.y) * job.targetPitch +
                 static_cast<size_t>(area.upperLeft.x) * job.bytesPerPixel;
    if (source)
    {
        // Skips the source pixels lost to the target clip: placed at x = -3 and clipped to 0,
        // reading starts three pixels further right.
        const s32 sx = sourceArea.upperLeft.x + (area.upperLeft.x - pos.x);
        const s32 sy = sourceArea.upperLeft.y + (area.upperLeft.y - pos.y);
        job.sourcePitch = source->getPitch();
        // Uses the source's own pixel size, which differs from job.bytesPerPixel when formats are
        // converted.
        job.source = static_cast<const u8*>(source->getData()) + static_cast<size_t>(sy) * job.sourcePitch +
                     static_cast<size_t>(sx) * source->getBytesPerPixel();
    }
    routine(job);
    return true;
}
} // namespace ketra::video
