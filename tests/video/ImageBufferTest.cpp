/*
 * Pins down how image buffers store, convert, fill and copy pixels, and how blits clip and choose
 * their conversion routine. Most checks compare exact colours, so they also fix the rounding and
 * bit expansion of the pixel formats. Numbered images, whose pixels encode their own coordinates,
 * show which source pixel reached a target. Elsewhere memory is first filled with a marker value,
 * so that a write in the wrong place, or a missing one, can be seen.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/RefPtr.h"
#include "engine/video/ImageBlit.h"
#include "engine/video/ImageBuffer.h"
#include "engine/video/PixelConversion.h"

using namespace ketra;
using namespace ketra::video;
using core::dimension2di;
using core::position2di;
using core::recti;

namespace
{
const content::SContentRef noRef;

// An A8R8G8B8 image whose pixel (x, y) tells where it came from.
CImageBuffer* makeNumberedImage(s32 w, s32 h)
{
    // Green holds x and blue holds y, so pixel (4, 3) is 0xFF000403; this stays unique while both
    // are below 256. The caller takes over the new image and has to adopt it.
    auto* image = new CImageBuffer(noRef, ECF_A8R8G8B8, dimension2di(w, h));
    for (s32 y = 0; y < h; ++y)
        for (s32 x = 0; x < w; ++x)
            image->setPixel(x, y, SColor(0xFF000000u | (static_cast<u32>(x) << 8) | static_cast<u32>(y)));
    return image;
}
} // namespace

TEST(ImageBuffer, LayoutAndPixelsOfEveryFormat)
{
    auto rgb = core::adopt(new CImageBuffer(noRef, ECF_R8G8B8, dimension2di(3, 2)));
    EXPECT_EQ(rgb->getBitsPerPixel(), 24u);
    EXPECT_EQ(rgb->getBytesPerPixel(), 3u);
    // Rows are packed without padding: 3 pixels of 3 bytes give a pitch of 9, where rounding up to
    // 4 bytes would give 12.
    EXPECT_EQ(rgb->getPitch(), 9u);
    EXPECT_EQ(rgb->getImageDataSizeInBytes(), 18u);
    rgb->setPixel(1, 0, SColor(0xFF102030));
    EXPECT_EQ(rgb->getPixel(1, 0).color, 0xFF102030u);
    // Pixel 1 starts at byte 3, and this format keeps red first in memory.
    const u8* bytes = static_cast<const u8*>(rgb->getData());
    EXPECT_EQ(bytes[3], 0x10);
    EXPECT_EQ(bytes[4], 0x20);
    EXPECT_EQ(bytes[5], 0x30);
    EXPECT_EQ(rgb->getPixel(3, 0).color, 0u); // x == width
    EXPECT_EQ(rgb->getPixel(0, 2).color, 0u);
    rgb->setPixel(3, 0, SColor(0xFFFFFFFF)); // outside: ignored (ASan would see a write past the end)
    rgb->setPixel(0, 2, SColor(0xFFFFFFFF));
    rgb.reset();

    // stored is the raw 16-bit value in memory, and read is the 32-bit colour getPixel must make
    // of it.
    struct Case
    {
        EColorFormat format;
        u16 stored;
        u32 read;
        u32 redMask, alphaMask;
    };
    // The formats widen differently. Five set bits become 0xFF in A1R5G5B5 but 0xF8 in R5G6B5, and
    // a 4-bit value moves to the upper half of its byte, so 0x1234 reads as 0x10203040. R5G6B5 has
    // no alpha bits and reads as opaque.
    const Case cases[] = {
        {ECF_A1R5G5B5, 0x7FFF, 0x00FFFFFF, 0x7C00, 0x8000},
        {ECF_A1R5G5B5, 0x8000, 0xFF000000, 0x7C00, 0x8000},
        {ECF_A4R4G4B4, 0x1234, 0x10203040, 0x0F00, 0xF000},
        {ECF_R5G6B5, 0xFFFF, 0xFFF8FCF8, 0xF800, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored);
        CImageBuffer image(noRef, c.format, dimension2di(2, 1));
        EXPECT_EQ(image.getBitsPerPixel(), 16u);
        EXPECT_EQ(image.getRedMask(), c.redMask);
        EXPECT_EQ(image.getAlphaMask(), c.alphaMask);
        u8* p = static_cast<u8*>(image.getData());
        // Pixel 1 is written as raw bytes, low byte first, so that getPixel is tested without
        // relying on setPixel. Pixel 0 then tests the way back through setPixel.
        p[2] = static_cast<u8>(c.stored);
        p[3] = static_cast<u8>(c.stored >> 8);
        EXPECT_EQ(image.getPixel(1, 0).color, c.read);
        image.setPixel(0, 0, SColor(c.read));
        EXPECT_EQ(image.getPixel(0, 0).color, c.read);
    }
}

TEST(ImageBuffer, FillWritesEveryPixelOfItsFormat)
{
    // Three 16-bit pixels make 6 bytes, which is not a whole number of 32-bit words, so a fill
    // working in such words would have to treat the last pixel separately. Zeroing the memory
    // first makes a missed pixel read as black.
    CImageBuffer odd(noRef, ECF_R5G6B5, dimension2di(3, 1));
    std::memset(odd.getData(), 0, odd.getImageDataSizeInBytes());
    odd.fill(SColor(0xFFFF0000));
    for (u32 x = 0; x < 3; ++x)
        EXPECT_EQ(odd.getPixel(x, 0).color, 0xFFF80000u);

    CImageBuffer argb(noRef, ECF_A8R8G8B8, dimension2di(5, 3));
    argb.fill(SColor(0x80123456));
    for (u32 i = 0; i < 15; ++i)
        EXPECT_EQ(argb.getPixel(i % 5, i / 5).color, 0x80123456u);

    CImageBuffer rgb(noRef, ECF_R8G8B8, dimension2di(2, 1));
    // fill leaves an R8G8B8 image as it was: the bytes of 7 set here are still read back after it.
    std::memset(rgb.getData(), 7, rgb.getImageDataSizeInBytes());
    rgb.fill(SColor(0xFFFFFFFF));
    EXPECT_EQ(rgb.getPixel(1, 0).color, 0xFF070707u);
}

TEST(ImageBuffer, ConvertingAndCroppingConstructors)
{
    CImageBuffer rgb(noRef, ECF_R8G8B8, dimension2di(2, 2));
    // Alpha 0 is given on purpose: R8G8B8 has nowhere to keep it, so the converted pixels must
    // come out with alpha 255. The tag, set before the conversion, must be carried over.
    for (u32 i = 0; i < 4; ++i)
        rgb.setPixel(i % 2, i / 2, SColor(0, 10 * i, 20, 30));
    rgb.setTag(true);
    CImageBuffer argb(noRef, ECF_A8R8G8B8, &rgb);
    EXPECT_TRUE(argb.getTag());
    for (u32 i = 0; i < 4; ++i)
        EXPECT_EQ(argb.getPixel(i % 2, i / 2).color, SColor(255, 10 * i, 20, 30).color);

    // R5G6B5 to A8R8G8B8 has no blit routine: a cleared picture, not garbage.
    CImageBuffer r5g6b5(noRef, ECF_R5G6B5, dimension2di(2, 2));
    r5g6b5.fill(SColor(0xFFFFFFFF));
    CImageBuffer none(noRef, ECF_A8R8G8B8, &r5g6b5);
    EXPECT_EQ(none.getDimension(), dimension2di(2, 2));
    for (u32 i = 0; i < 4; ++i)
        EXPECT_EQ(none.getPixel(i % 2, i / 2).color, 0u);

    // The cast selects the converting constructor; a null source gives an empty 0 x 0 image.
    CImageBuffer fromNull(noRef, ECF_A8R8G8B8, static_cast<const CImageBuffer*>(nullptr));
    EXPECT_EQ(fromNull.getDimension(), dimension2di(0, 0));

    auto numbered = core::adopt<CImageBuffer>(makeNumberedImage(6, 4));
    // Crop pixel (x, y) is source pixel (x + 2, y + 1), so (2, 1) shows (4, 2), or 0xFF000402.
    CImageBuffer crop(noRef, numbered.get(), position2di(2, 1), dimension2di(3, 2));
    EXPECT_EQ(crop.getColorFormat(), ECF_A8R8G8B8);
    EXPECT_EQ(crop.getPixel(0, 0).color, 0xFF000201u);
    EXPECT_EQ(crop.getPixel(2, 1).color, 0xFF000402u);
    // A rectangle reaching past the source keeps the outside cleared.
    CImageBuffer overhang(noRef, numbered.get(), position2di(4, 3), dimension2di(3, 3));
    // The source is 6 x 4, so starting at (4, 3) only two pixels of its last row are left. Crop
    // column 2 would be source x = 6, and crop row 1 would be source y = 4.
    EXPECT_EQ(overhang.getPixel(0, 0).color, 0xFF000403u);
    EXPECT_EQ(overhang.getPixel(1, 0).color, 0xFF000503u);
    EXPECT_EQ(overhang.getPixel(2, 0).color, 0u);
    EXPECT_EQ(overhang.getPixel(0, 1).color, 0u);
}

TEST(ImageBuffer, ForeignMemoryIsUsedOrCopied)
{
    u8* memory = new u8[8]{1, 2, 3, 4, 5, 6, 7, 8};
    // The first flag makes the image use the given memory itself instead of a copy, and the second
    // hands over its ownership. The memory must then come from new[] and must not be freed by the
    // caller.
    auto owner = core::adopt(new CImageBuffer(noRef, ECF_A8R8G8B8, dimension2di(2, 1), memory, true, true));
    EXPECT_EQ(owner->getData(), memory);
    owner.reset(); // frees the memory

    u8 local[6] = {1, 2, 3, 4, 5, 6};
    // A copy is owned by the image even when the caller asks not to delete.
    auto copy = core::adopt(new CImageBuffer(noRef, ECF_R8G8B8, dimension2di(2, 1), local, false, false));
    EXPECT_NE(copy->getData(), static_cast<void*>(local));
    EXPECT_EQ(copy->getPixel(1, 0).color, 0xFF040506u);
    copy.reset();

    // The array is on the stack, so the image must use it without deleting it, and the array has
    // to outlive the image.
    CImageBuffer borrowed(noRef, ECF_R8G8B8, dimension2di(2, 1), local, true, false);
    EXPECT_EQ(borrowed.getData(), static_cast<void*>(local));

    // A negative width is held to 0 while the height is kept, so no pixel memory is counted.
    CImageBuffer negative(noRef, ECF_A8R8G8B8, dimension2di(-3, 5));
    EXPECT_EQ(negative.getDimension(), dimension2di(0, 5));
    EXPECT_EQ(negative.getImageDataSizeInBytes(), 0u);
}

// Every target pixel is checked: inside the expected block it holds the
// source pixel, elsewhere it is untouched.
TEST(ImageBlit, ClipsAtEveryEdge)
{
    // One blit of a 10 x 10 source into a 100 x 100 target. Rectangles leave out their right and
    // lower edges, so {0, 95, 5, 100} is a block of 5 x 5 pixels.
    struct Case
    {
        position2di position;
        bool useClip;
        recti clip;
        bool useSourceRect;
        recti sourceRect;
        bool expectDrawn;
        recti drawn;        // target block written
        position2di origin; // source pixel that lands on drawn.upperLeft
    };
    // In the first case the source would cover x from -5 to 5 and y from 95 to 105. The target
    // keeps x 0 to 5 and y 95 to 100, and the five columns cut off on the left move the origin to
    // (5, 0). A source that merely touches an edge, as at x = -10 or x = 100, draws nothing and
    // blit returns false.
    const Case cases[] = {
        {{-5, 95}, false, {}, false, {}, true, {0, 95, 5, 100}, {5, 0}},
        {{95, -5}, false, {}, false, {}, true, {95, 0, 100, 5}, {0, 5}},
        {{45, 45}, false, {}, false, {}, true, {45, 45, 55, 55}, {0, 0}},
        {{-10, 0}, false, {}, false, {}, false, {}, {}},
        {{100, 0}, false, {}, false, {}, false, {}, {}},
        {{0, -10}, false, {}, false, {}, false, {}, {}},
        {{0, 100}, false, {}, false, {}, false, {}, {}},
        {{-3, -4}, false, {}, false, {}, true, {0, 0, 7, 6}, {3, 4}},
        {{20, 20}, true, {22, 23, 25, 40}, false, {}, true, {22, 23, 25, 30}, {2, 3}},
        {{20, 20}, true, {40, 40, 50, 50}, false, {}, false, {}, {}},
        // A clip larger than the target is held to the target.
        {{95, 95}, true, {-50, -50, 500, 500}, false, {}, true, {95, 95, 100, 100}, {0, 0}},
        {{10, 10}, false, {}, true, {2, 3, 6, 5}, true, {10, 10, 14, 12}, {2, 3}},
        // A source rectangle reaching past the source reads only the source.
        {{10, 10}, false, {}, true, {-2, 8, 4, 14}, true, {12, 10, 16, 12}, {0, 8}},
        {{10, 10}, false, {}, true, {10, 0, 20, 5}, false, {}, {}},
    };
    auto source = core::adopt<CImageBuffer>(makeNumberedImage(10, 10));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "position " << c.position.x << ", " << c.position.y);
        // A new target for each case keeps earlier drawing out of the check. Its fill colour has
        // alpha 0x11, which no numbered pixel has, so untouched pixels cannot be taken for copied
        // ones.
        CImageBuffer target(noRef, ECF_A8R8G8B8, dimension2di(100, 100));
        target.fill(SColor(0x11111111));
        const bool drawn = blit(BLIT_COPY, &target, c.useClip ? &c.clip : nullptr, &c.position, source.get(),
                                c.useSourceRect ? &c.sourceRect : nullptr, 0);
        EXPECT_EQ(drawn, c.expectDrawn);
        // Wrong pixels are counted and checked once, so a failing case gives one message instead
        // of up to 10000.
        s32 wrong = 0;
        for (s32 y = 0; y < 100; ++y)
            for (s32 x = 0; x < 100; ++x)
            {
                u32 expected = 0x11111111;
                // The offset of (x, y) within the drawn block is added to the origin. With the
                // block at (12, 10) and origin (0, 8), target pixel (13, 11) must hold source
                // pixel (1, 9).
                if (c.expectDrawn && c.drawn.isPointInside(position2di(x, y)))
                    expected = source->getPixel(c.origin.x + x - c.drawn.upperLeft.x, c.origin.y + y - c.drawn.upperLeft.y).color;
                wrong += target.getPixel(x, y).color != expected;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(ImageBlit, RoutineTable)
{
    // The target format comes before the source format, and -1 stands for no source, as in a plain
    // fill. The lookup alone is tested here; no routine is run.
    struct Case
    {
        EBlitOp op;
        s32 target, source;
        bool found;
    };
    const Case cases[] = {
        {BLIT_COPY, ECF_A4R4G4B4, ECF_A4R4G4B4, true}, {BLIT_COPY, ECF_A8R8G8B8, ECF_R5G6B5, false},
        {BLIT_COPY, ECF_A4R4G4B4, ECF_R8G8B8, false},  {BLIT_COPY, ECF_A4R4G4B4, ECF_A8R8G8B8, true},
        {BLIT_COPY, ECF_A8R8G8B8, ECF_A4R4G4B4, true}, {BLIT_COPY, ECF_R8G8B8, ECF_A1R5G5B5, true},
        {BLIT_COPY, ECF_R8G8B8, -1, false},            {BLIT_ALPHA_COPY, ECF_R8G8B8, ECF_R8G8B8, false},
        {BLIT_ALPHA_COPY, ECF_A1R5G5B5, ECF_A1R5G5B5, true}, {BLIT_FILL, ECF_A8R8G8B8, -1, true},
        {BLIT_FILL, ECF_R5G6B5, -1, false},            {BLIT_FILL_BLEND, ECF_A1R5G5B5, ECF_R8G8B8, true},
        {BLIT_ALPHA_COPY_TINTED, ECF_A8R8G8B8, ECF_A8R8G8B8, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(findBlitRoutine(c.op, c.target, c.source) != nullptr, c.found) << c.op << " " << c.target << " " << c.source;

    // The blitter's A1R5G5B5 to R8G8B8 replicates the top bits.
    CImageBuffer small(noRef, ECF_A1R5G5B5, dimension2di(1, 1));
    // 0x80 is stored as the five bits 10000. Repeating the top bits below them gives 10000100, or
    // 0x84.
    small.setPixel(0, 0, SColor(0xFF808080));
    CImageBuffer rgb(noRef, ECF_R8G8B8, &small);
    EXPECT_EQ(rgb.getPixel(0, 0).color, 0xFF848484u);
}

TEST(ImageBlit, AlphaCopiesAndFills)
{
    CImageBuffer target(noRef, ECF_A8R8G8B8, dimension2di(4, 1));
    target.fill(SColor(0xFF0000FF));
    CImageBuffer source(noRef, ECF_A8R8G8B8, dimension2di(4, 1));
    source.setPixel(0, 0, SColor(0x00FF0000)); // transparent: target kept
    source.setPixel(1, 0, SColor(0xFFFF0000)); // opaque: replaced
    source.setPixel(2, 0, SColor(0x80FF0000)); // half: mixed, alpha byte 0
    source.setPixel(3, 0, SColor(0x80FF0000));
    // White must leave the source colours as they are: the opaque red arrives with its full 255,
    // where the tinted product 255 x 255 / 256 would make it 254. The rectangle ends before x = 3,
    // so the fourth pixel is not copied.
    source.copyBlendedTo(&target, position2di(0, 0), recti(0, 0, 3, 1), SColor(0xFFFFFFFF));
    EXPECT_EQ(target.getPixel(0, 0).color, 0xFF0000FFu);
    EXPECT_EQ(target.getPixel(1, 0).color, 0xFFFF0000u);
    const SColor mixed = target.getPixel(2, 0);
    EXPECT_EQ(mixed.getAlpha(), 0u);
    EXPECT_NEAR(static_cast<int>(mixed.getRed()), 128, 1);
    EXPECT_NEAR(static_cast<int>(mixed.getBlue()), 127, 1);
    EXPECT_EQ(target.getPixel(3, 0).color, 0xFF0000FFu); // outside the source rectangle

    // Tinted: the source is first multiplied by the colour.
    target.fill(SColor(0xFF000000));
    source.setPixel(1, 0, SColor(0xFFFFFFFF));
    // The rectangle picks source pixel 1, which lands on target pixel 0. The tint turns each
    // colour channel into 255 x 128 / 256 = 127.
    source.copyBlendedTo(&target, position2di(0, 0), recti(1, 0, 2, 1), SColor(0xFF808080));
    // 255 x 255 / 256 leaves alpha 254, so the tinted 127 is blended at 255/256.
    EXPECT_EQ(target.getPixel(0, 0).color, SColor(0, 126, 126, 126).color);

    // A1R5G5B5: only pixels with the alpha bit are copied.
    CImageBuffer bits(noRef, ECF_A1R5G5B5, dimension2di(2, 1));
    bits.setPixel(0, 0, SColor(0xFFFFFFFF));
    bits.setPixel(1, 0, SColor(0x00FFFFFF));
    CImageBuffer bitTarget(noRef, ECF_A1R5G5B5, dimension2di(2, 1));
    bitTarget.fill(SColor(0xFF000000));
    bits.copyBlendedTo(&bitTarget, position2di(0, 0), recti(0, 0, 2, 1), SColor(0xFFFFFFFF));
    EXPECT_EQ(bitTarget.getPixel(0, 0).color, 0xFFFFFFFFu);
    EXPECT_EQ(bitTarget.getPixel(1, 0).color, 0xFF000000u);

    // Rectangles: opaque fill, blended fill, clipped to the image.
    CImageBuffer canvas(noRef, ECF_A8R8G8B8, dimension2di(4, 4));
    canvas.fill(SColor(0xFF000000));
    // The rectangle is cut to the 4 x 4 canvas, so it fills (2, 2) to (3, 3), and its far corner
    // must not write past the image.
    canvas.fillRect(recti(2, 2, 10, 10), SColor(0xFFFFFFFF));
    EXPECT_EQ(canvas.getPixel(1, 1).color, 0xFF000000u);
    EXPECT_EQ(canvas.getPixel(3, 3).color, 0xFFFFFFFFu);
    canvas.fillRect(recti(-1, -1, 1, 1), SColor(0x00FFFFFF)); // alpha 0: target kept, alpha cleared
    EXPECT_EQ(canvas.getPixel(0, 0).color, 0x00000000u);
    // This covers pixel (0, 3) alone, which the fills above left black, so the result is white at
    // about half strength.
    canvas.fillRect(recti(0, 3, 1, 4), SColor(0x80FFFFFF));
    EXPECT_NEAR(static_cast<int>(canvas.getPixel(0, 3).getRed()), 129, 1);
}

TEST(ImageBuffer, CopiesIntoCallerMemory)
{
    auto image = core::adopt<CImageBuffer>(makeNumberedImage(4, 4));

    u8 narrow[3 * 4 * 4];
    std::memset(narrow, 0xAB, sizeof narrow);
    // The target is 3 pixels wide and the image 4. It does not fit, so nothing is written, not
    // even the part that would fit.
    image->copyToFormat(narrow, 3, 4, ECF_A8R8G8B8);
    for (u8 b : narrow)
        ASSERT_EQ(b, 0xAB);

    // A wider target with its own pitch: only the image's pixels are written.
    u8 wide[6 * 3 * 5];
    std::memset(wide, 0xAB, sizeof wide);
    image->copyToFormat(wide, 6, 5, ECF_R8G8B8, 6 * 3);
    EXPECT_EQ(wide[0], 0);                      // red of (0, 0)
    EXPECT_EQ(wide[3 * 18 + 3 * 2 + 1], 2);     // green of (2, 3) = x
    EXPECT_EQ(wide[3 * 18 + 3 * 2 + 2], 3);     // blue of (2, 3) = y
    EXPECT_EQ(wide[3 * 4], 0xAB);               // column 4 untouched
    EXPECT_EQ(wide[4 * 18], 0xAB);              // row 4 untouched

    u32 scaled[4];
    // Halving the size takes every second pixel without averaging: the four results are source
    // pixels (0, 0), (2, 0), (0, 2) and (2, 2).
    image->copyScaledTo(scaled, 2, 2, ECF_A8R8G8B8);
    EXPECT_EQ(scaled[0], 0xFF000000u);
    EXPECT_EQ(scaled[1], 0xFF000200u);
    EXPECT_EQ(scaled[2], 0xFF000002u);
    EXPECT_EQ(scaled[3], 0xFF000202u);

    // Same format and size with a larger pitch: rows copied, the rest zeroed.
    u8 padded[(16 + 4) * 4];
    std::memset(padded, 0xAB, sizeof padded);
    // A row has 16 bytes of pixels in a pitch of 20. Bytes 16 and 19 are the first and last of the
    // padding after row 0, and must change from 0xAB to 0.
    image->copyScaledTo(padded, 4, 4, ECF_A8R8G8B8, 20);
    EXPECT_EQ(padded[20 + 4 + 1], 1); // (1, 1): green = x
    EXPECT_EQ(padded[16], 0);
    EXPECT_EQ(padded[19], 0);

    // Scaling up into R5G6B5, whole-image copyTo into a smaller image.
    CImageBuffer up(noRef, ECF_R5G6B5, dimension2di(8, 8));
    // copyTo stretches the image to the target's size, so pixel (7, 7) comes from 7 x 4 / 8 = 3 on
    // both axes. The expected colour goes through the 16-bit format as well, to lose the same low
    // bits.
    image->copyTo(&up);
    EXPECT_EQ(up.getPixel(7, 7).color, fromR5G6B5(toR5G6B5(0xFF000303)));
    CImageBuffer same(noRef, ECF_A8R8G8B8, dimension2di(4, 4));
    image->copyTo(&same);
    EXPECT_EQ(same.getPixel(3, 1).color, 0xFF000301u);

    // No conversion from A4R4G4B4 to R8G8B8: nothing written.
    CImageBuffer a4(noRef, ECF_A4R4G4B4, dimension2di(1, 1));
    u8 rgb[3] = {9, 9, 9};
    a4.copyToFormat(rgb, 1, 1, ECF_R8G8B8);
    EXPECT_EQ(rgb[0], 9);
}
