/*
 * Builds small KIMG and JPGA container files in memory with the fixture makers, reads them through
 * a fresh codec manager, and checks the merged picture or the refusal and its log line. The good
 * cases fix how a colour part and an alpha part are combined for several target formats. The bad
 * cases patch bytes of a valid file, or build one with false header values, and pass through
 * fixtures::expectRefused. Images returned by readFile carry a reference that the tests adopt, so
 * they are released when the pointer is reset, reassigned or leaves scope.
 */
#include <gtest/gtest.h>

#include "engine/core/RefPtr.h"
#include "engine/video/ImageCodecManager.h"
#include "engine/video/ImageLoaderJpga.h"
#include "engine/video/ImageLoaderKimg.h"
#include "tests/video/ImageFixtures.h"

using namespace ketra;
using namespace ketra::video;
using fixtures::Bytes;
using fixtures::contains;
using fixtures::readFile;

namespace
{
// Compares two packed colours one byte at a time, so a tolerance of 3 means 3 steps in each
// channel and not 3 in the packed number. The bytes are widened to signed values first; otherwise
// 49 - 50 would wrap to a huge unsigned difference instead of -1.
void expectNear(u32 actual, u32 expected, u32 tolerance, const char* what)
{
    for (u32 shift = 0; shift < 32; shift += 8)
    {
        const s32 a = static_cast<s32>((actual >> shift) & 0xFF);
        const s32 e = static_cast<s32>((expected >> shift) & 0xFF);
        EXPECT_LE(std::abs(a - e), static_cast<s32>(tolerance))
            << what << ": " << std::hex << actual << " vs " << expected;
    }
}
} // namespace

TEST(KimgImage, PngColourWithJpegAlpha)
{
    fixtures::KimgSpec spec;
    spec.color = fixtures::makeRgbPng(4, 3);
    spec.colorKind = 2;
    spec.alpha = fixtures::makeGreyJpeg(4, 3, 0x60);
    spec.alphaKind = 3;
    spec.tag = 1;
    const Bytes file = fixtures::makeKimg(spec);

    auto image = core::adopt<CImageBuffer>(readFile(file, "a.kimg"));
    ASSERT_NE(image.get(), nullptr);
    EXPECT_EQ(image->getColorFormat(), ECF_A8R8G8B8);
    EXPECT_TRUE(image->getTag());
    for (u32 y = 0; y < 3; ++y)
        for (u32 x = 0; x < 4; ++x)
        {
            const SColor c = image->getPixel(x, y);
            // PNG is lossless, so the colour must match exactly: pixel (3, 2) is (120, 80, 200).
            // The alpha went through a JPEG and is therefore allowed to be off by 2.
            EXPECT_EQ(c.color & 0xFFFFFF, SColor(0, x * 40, y * 40, 200).color);
            EXPECT_NEAR(static_cast<int>(c.getAlpha()), 0x60, 2);
        }

    // Found by its trailer under another name.
    image = core::adopt<CImageBuffer>(readFile(file, "a.png"));
    ASSERT_NE(image.get(), nullptr);
    image.reset();

    // A format without alpha: the alpha part is not read.
    spec.format = ECF_R5G6B5;
    spec.tag = 0;
    image = core::adopt<CImageBuffer>(readFile(fixtures::makeKimg(spec), "b.kimg"));
    ASSERT_NE(image.get(), nullptr);
    EXPECT_EQ(image->getColorFormat(), ECF_R5G6B5);
    EXPECT_FALSE(image->getTag());
    // Five and six bit channels lose their low bits, which the masks model. These values happen to
    // survive: 120, 80 and 200 have zeros in the bits that are dropped. Alpha reads as 255 because
    // the format stores none.
    EXPECT_EQ(image->getPixel(3, 2).color, SColor(255, 120 & 0xF8, 80 & 0xFC, 200 & 0xF8).color);
    image.reset();

    // A1R5G5B5 result: the merged alpha reduced to its top bit.
    spec.format = ECF_A1R5G5B5;
    // 0xF0 has its top bit set and lies far enough above 0x80 that JPEG loss cannot clear it, so
    // the single alpha bit becomes 1 and reads back as 255.
    spec.alpha = fixtures::makeGreyJpeg(4, 3, 0xF0);
    image = core::adopt<CImageBuffer>(readFile(fixtures::makeKimg(spec), "c.kimg"));
    ASSERT_NE(image.get(), nullptr);
    EXPECT_EQ(image->getColorFormat(), ECF_A1R5G5B5);
    EXPECT_EQ(image->getPixel(0, 0).getAlpha(), 255u);
}

TEST(KimgImage, JpegColourWithoutAlphaAndRawParts)
{
    fixtures::KimgSpec spec;
    spec.color = fixtures::makeFlatJpeg(5, 4, 50, 100, 150);
    spec.colorKind = 3;
    auto image = core::adopt<CImageBuffer>(readFile(fixtures::makeKimg(spec), "a.kimg"));
    ASSERT_NE(image.get(), nullptr);
    EXPECT_EQ(image->getColorFormat(), ECF_A8R8G8B8);
    // 0xFF326496 is opaque (50, 100, 150), the flat colour put in above; with no alpha part the
    // alpha has to come out as 255.
    expectNear(image->getPixel(4, 3).color, 0xFF326496, 3, "jpeg colour");
    EXPECT_EQ(image->getPixel(0, 0).getAlpha(), 255u);
    image.reset();

    // Raw colour and raw alpha in A8R8G8B8: the alpha part's first byte (blue) wins.
    spec.color = fixtures::makeRawPart(2, 1, {1, 2, 3, 4, 5, 6, 7, 8});
    spec.colorKind = 1;
    spec.alpha = fixtures::makeRawPart(2, 1, {0x11, 0, 0, 0, 0x22, 0, 0, 0});
    spec.alphaKind = 1;
    image = core::adopt<CImageBuffer>(readFile(fixtures::makeKimg(spec), "raw.kimg"));
    ASSERT_NE(image.get(), nullptr);
    // The colour bytes 1, 2, 3, 4 are stored blue first and form 0x04030201. The merge then
    // replaces the top byte 0x04 with 0x11, the first byte of the matching alpha pixel.
    EXPECT_EQ(image->getPixel(0, 0).color, 0x11030201u);
    EXPECT_EQ(image->getPixel(1, 0).color, 0x22070605u);
    image.reset();

    // Raw A4R4G4B4 goes through A8R8G8B8 and back; a raw alpha part is in
    // A4R4G4B4 too, a format the merge does not take, so the colour part's
    // own alpha stays.
    spec.format = ECF_A4R4G4B4;
    // The two bytes form 0x1234 in little-endian order, that is alpha 1, red 2, green 3, blue 4.
    // Each nibble is read back as the high half of a byte, giving 0x10203040; had the alpha part
    // been merged, the top byte would differ.
    spec.color = fixtures::makeRawPart(1, 1, {0x34, 0x12});
    spec.alpha = fixtures::makeRawPart(1, 1, {0xF0, 0xF0});
    image = core::adopt<CImageBuffer>(readFile(fixtures::makeKimg(spec), "a4.kimg"));
    ASSERT_NE(image.get(), nullptr);
    EXPECT_EQ(image->getColorFormat(), ECF_A4R4G4B4);
    EXPECT_EQ(image->getPixel(0, 0).color, 0x10203040u);
}

TEST(KimgImage, ShortRawPartWarnsAndKeepsTheImage)
{
    fixtures::KimgSpec spec;
    // A 2 x 2 picture at four bytes a pixel needs 16 bytes. Twelve cover the first three pixels,
    // so (1, 1) is the one left without data.
    spec.color = fixtures::makeRawPart(2, 2, Bytes(12, 0x7F));
    std::string log;
    auto image = core::adopt<CImageBuffer>(readFile(fixtures::makeKimg(spec), "short.kimg", &log));
    ASSERT_NE(image.get(), nullptr);
    // The warning names the colour part as rgb.kimg, not the container's own name short.kimg.
    EXPECT_TRUE(contains(log, "WRN: rgb.kimg RAW data size mismatch!")) << log;
    EXPECT_EQ(image->getPixel(0, 0).color, 0x7F7F7F7Fu);
    EXPECT_EQ(image->getPixel(1, 1).color, 0u); // missing pixels are cleared
}

TEST(KimgImage, BadFilesGiveNullAndALogLine)
{
    fixtures::KimgSpec good;
    good.color = fixtures::makeRawPart(2, 2, Bytes(16, 1));
    const Bytes base = fixtures::makeKimg(good);
    // makeKimg ends the file with 24 bytes. Within them the colour size is at 8, the alpha and
    // colour kinds at 12 and 13, the format at 16 and the version at 18; the patches below rely on
    // these offsets.
    const size_t trailer = base.size() - 24;

    std::vector<fixtures::BrokenFile> cases;
    // One byte less than the trailer, cut from the front so that the closing marker is still in
    // place and the size check has to catch it.
    cases.push_back({"23 bytes", Bytes(base.end() - 23, base.end()), "KIMG file too small"});
    {
        Bytes b = base;
        b[trailer + 18] = 0x03; // version 0x103
        cases.push_back({"version 0x103", b, "KIMG version not supported"});
    }
    {
        Bytes b = base;
        // Sets the lowest and highest byte of the little-endian size. The true size 24 (0x18)
        // becomes 0x7F0000FF, which stays positive even as a signed 32-bit number.
        b[trailer + 8] = 0xFF; // colour size beyond the file
        b[trailer + 11] = 0x7F;
        cases.push_back({"colour size", b, "KIMG colour part size beyond the file"});
    }
    {
        Bytes b = base;
        b[trailer + 16] = 9;
        cases.push_back({"format", b, "KIMG colour format unknown"});
    }
    {
        Bytes b = base;
        b[trailer + 13] = 7; // no such part kind
        cases.push_back({"colour kind", b, "KIMG colour part holds no picture"});
    }
    {
        fixtures::KimgSpec huge;
        // The claimed picture has 10,000,000,000 pixels, more than 32 bits can count, so a size
        // computed in 32 bits would wrap to something smaller.
        huge.color = fixtures::makeRawPart(100000, 100000, Bytes(16, 1));
        cases.push_back({"huge raw", fixtures::makeKimg(huge), "Raw image part size out of range: rgb.kimg"});
    }
    {
        fixtures::KimgSpec png;
        png.colorKind = 2;
        png.color = fixtures::makeRgbPng(3, 3);
        png.color.resize(png.color.size() / 2);
        cases.push_back({"cut PNG part", fixtures::makeKimg(png), "PNG FATAL ERROR"});
    }
    for (const fixtures::BrokenFile& c : cases)
        fixtures::expectRefused(c, "bad.kimg");

    // A bad alpha part leaves the colour picture alone.
    fixtures::KimgSpec badAlpha = good;
    // Kind 2 announces a PNG, but the 30 bytes are not one. The picture is kept with its own
    // alpha, so the last pixel still reads 0x01 in its top byte.
    badAlpha.alphaKind = 2;
    badAlpha.alpha = Bytes(30, 9);
    auto image = core::adopt<CImageBuffer>(readFile(fixtures::makeKimg(badAlpha), "alpha.kimg"));
    ASSERT_NE(image.get(), nullptr);
    EXPECT_EQ(image->getPixel(1, 1).color, 0x01010101u);
}

TEST(JpgaImage, ColourAndAlphaPictures)
{
    const Bytes color = fixtures::makeFlatJpeg(6, 4, 200, 50, 25);
    const Bytes alpha = fixtures::makeGreyJpeg(6, 4, 0x40);
    auto image = core::adopt<CImageBuffer>(readFile(fixtures::makeJpga(color, alpha), "a.jpga"));
    ASSERT_NE(image.get(), nullptr);
    EXPECT_EQ(image->getColorFormat(), ECF_A8R8G8B8);
    EXPECT_EQ(image->getDimension(), core::dimension2di(6, 4));
    // Walks the 6 x 4 picture row by row; index 7 is pixel (1, 1). 0x40C83219 is alpha 0x40 over
    // the colour (200, 50, 25).
    for (u32 i = 0; i < 24; ++i)
        expectNear(image->getPixel(i % 6, i / 6).color, 0x40C83219, 3, "jpga pixel");

    // By content under another name.
    image = core::adopt<CImageBuffer>(readFile(fixtures::makeJpga(color, alpha), "a.dat"));
    ASSERT_NE(image.get(), nullptr);

    // A smaller alpha picture is merged as far as it reaches.
    image = core::adopt<CImageBuffer>(
        readFile(fixtures::makeJpga(color, fixtures::makeGreyJpeg(2, 2, 0x80)), "small.jpga"));
    ASSERT_NE(image.get(), nullptr);
    // The 2 x 2 alpha picture has four values, and they go to the first four pixels in running
    // order rather than to a 2 x 2 corner. That is why (3, 0) has alpha 0x80 while (4, 0) keeps
    // 255.
    EXPECT_NEAR(static_cast<int>(image->getPixel(3, 0).getAlpha()), 0x80, 2);
    EXPECT_EQ(image->getPixel(4, 0).getAlpha(), 255u);
}

TEST(JpgaImage, BadFilesGiveNullAndALogLine)
{
    const Bytes color = fixtures::makeFlatJpeg(6, 4, 200, 50, 25);
    const Bytes alpha = fixtures::makeGreyJpeg(6, 4, 0x40);
    // The header takes 12 bytes, so an alpha offset of 40 lands 28 bytes into the colour JPEG,
    // where no picture starts, and an offset of 4 points back into the header. The last case stops
    // after six bytes, halfway through the version number.
    const fixtures::BrokenFile cases[] = {
        {"version 255", fixtures::makeJpga(color, alpha, 255), "JPGA version not supported"},
        {"offset into the colour", fixtures::makeJpga(color, alpha, 256, 40), "JPGA part holds no picture"},
        {"offset past the end", fixtures::makeJpga(color, alpha, 256, 0x7FFFFFF0), "JPGA alpha offset outside the file"},
        {"offset inside the header", fixtures::makeJpga(color, alpha, 256, 4), "JPGA alpha offset outside the file"},
        {"header only", Bytes{0x41, 0x47, 0x50, 0x4A, 0, 1}, "JPGA header too short"},
    };
    for (const fixtures::BrokenFile& c : cases)
        fixtures::expectRefused(c, "bad.jpga");
}

// No cut of a container file crashes or reads outside it.
TEST(ContainerImages, EveryTruncationIsSafe)
{
    fixtures::KimgSpec spec;
    spec.color = fixtures::makeRgbPng(4, 3);
    spec.colorKind = 2;
    spec.alpha = fixtures::makeGreyJpeg(4, 3, 0x60);
    spec.alphaKind = 3;
    const Bytes kimg = fixtures::makeKimg(spec);
    const Bytes jpga = fixtures::makeJpga(fixtures::makeFlatJpeg(6, 4, 1, 2, 3), fixtures::makeGreyJpeg(6, 4, 9));
    // Tries lengths 0, 5, 10 and so on, short of the whole file. Either outcome of a read is
    // accepted, an image or null; an image that does come back is released at the end of the
    // round.
    for (const Bytes* whole : {&kimg, &jpga})
        for (size_t cut = 0; cut < whole->size(); cut += 5)
        {
            auto image = core::adopt<CImageBuffer>(
                readFile(Bytes(whole->begin(), whole->begin() + cut), whole == &kimg ? "t.kimg" : "t.jpga"));
        }
}
