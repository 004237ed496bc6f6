/*
 * Checks the PNG and JPEG codecs by sending images through memory files and comparing pixels,
 * return values and log text. Encoded bytes come either from the fixtures or from writeFile, are
 * sometimes cut or altered, and then go to readFile under a file name. That name matters, because
 * its extension decides which codec is tried first. Lossless results are compared exactly and JPEG
 * results within a tolerance. Refused input has to give a null image, in most tests together with
 * a particular log message.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

#include "engine/core/RefPtr.h"
#include "engine/io/VirtualFile.h"
#include "engine/video/ImageCodecManager.h"
#include "engine/video/ImageLoaderJpeg.h"
#include "engine/video/ImageLoaderPng.h"
#include "engine/video/ImageWriterJpeg.h"
#include "engine/video/ImageWriterPng.h"
#include "tests/video/ImageFixtures.h"

using namespace ketra;
using namespace ketra::video;
using fixtures::Bytes;
using fixtures::contains;
using fixtures::readFile;

namespace
{
// A default-constructed reference, passed wherever a buffer or a read call takes a content
// reference that has no bearing on the result.
const content::SContentRef noCodecRef;

// Writes through a fresh manager into a memory file named `name`.
bool writeFile(CImageBuffer* image, const char* name, Bytes& out, const u32* quality = nullptr)
{
    // The manager picks the writer from the file's name, so the extension in `name` selects the
    // format. A null quality means that the caller gave none, which is not the same as a pointer
    // to zero.
    auto manager = core::adopt(new CImageCodecManager());
    auto file = core::adopt(new io::CVirtualFile(core::stringw(name), 4096));
    const bool written = manager->writeImageFile(image, file.get(), quality);
    // Replaces whatever an earlier call left in `out`, so tests can reuse one buffer. This happens
    // even when the write failed; only the return value tells success.
    out.assign(static_cast<size_t>(file->getSize()), 0);
    // Writing leaves the position behind the last byte, so without the rewind the read would start
    // at the end.
    file->seek(0);
    if (!out.empty())
        file->read(out.data(), static_cast<u32>(out.size()));
    file.reset();
    return written;
}
} // namespace

TEST(PngCodec, ReadsEveryColourTypeAsAnEngineFormat)
{
    // Pixels are 0xAARRGGBB. Sources without transparency are expected as R8G8B8 with alpha read
    // as 0xFF, the others as A8R8G8B8.
    struct Case
    {
        const char* what;
        fixtures::PngSpec spec;
        EColorFormat format;
        std::vector<u32> pixels; // row by row
    };
    std::vector<Case> cases;
    {
        fixtures::PngSpec s; // grey 1-bit, 3 x 2: bits 101 / 010
        s.width = 3, s.height = 2, s.colorType = PNG_COLOR_TYPE_GRAY, s.bitDepth = 1;
        // Each row starts on a new byte, leftmost pixel in the top bit: 0xA0 is 1010 0000, giving
        // 101, and 0x40 is 0100 0000, giving 010. A set bit widens to 0xFF in all three channels.
        s.pixels = {0xA0, 0x40};
        cases.push_back({"grey 1 bit", s, ECF_R8G8B8, {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000}});
    }
    {
        fixtures::PngSpec s; // palette with transparency
        s.width = 3, s.colorType = PNG_COLOR_TYPE_PALETTE;
        s.palette = {255, 0, 0, 0, 255, 0, 0, 0, 255};
        // One alpha byte per palette entry, and the list may be shorter than the palette: entry 2
        // has none and stays opaque. Entry 0 is fully transparent yet must keep its red, hence
        // 0x00FF0000.
        s.transparency = {0, 128};
        s.pixels = {0, 1, 2};
        cases.push_back({"palette with tRNS", s, ECF_A8R8G8B8, {0x00FF0000, 0x8000FF00, 0xFF0000FF}});
    }
    {
        fixtures::PngSpec s; // palette, 2 bits, no transparency
        s.width = 2, s.colorType = PNG_COLOR_TYPE_PALETTE, s.bitDepth = 2;
        s.palette = {10, 20, 30, 40, 50, 60};
        // The top two bits are 01 and the next two 00. Index 1 is (40, 50, 60), or 0x28323C, and
        // index 0 is (10, 20, 30), or 0x0A141E.
        s.pixels = {0x40}; // indices 1, 0
        cases.push_back({"palette 2 bit", s, ECF_R8G8B8, {0xFF28323C, 0xFF0A141E}});
    }
    {
        fixtures::PngSpec s; // 16-bit RGB: the high bytes remain
        s.width = 1, s.bitDepth = 16;
        // PNG stores 16-bit samples high byte first, so 0x1234, 0x5678 and 0x9ABC reduce to 0x12,
        // 0x56 and 0x9A.
        s.pixels = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
        cases.push_back({"16-bit RGB", s, ECF_R8G8B8, {0xFF12569A}});
    }
    {
        fixtures::PngSpec s;
        s.width = 2, s.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
        s.pixels = {0x40, 0x80, 0xC0, 0xFF};
        cases.push_back({"grey with alpha", s, ECF_A8R8G8B8, {0x80404040, 0xFFC0C0C0}});
    }
    {
        fixtures::PngSpec s;
        s.width = 2, s.height = 2, s.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
        // The file order is R, G, B, A while the expected values lead with alpha: the bytes 1, 2,
        // 3, 4 become 0x04010203.
        s.pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        cases.push_back({"RGBA", s, ECF_A8R8G8B8, {0x04010203, 0x08050607, 0x0C090A0B, 0x100D0E0F}});
    }
    {
        fixtures::PngSpec s;
        // Interlaced pixels are stored in up to seven passes, and in a 3 x 3 image the second and
        // third passes are empty. The decoder has to put the scattered pixels back into row order.
        s.width = 3, s.height = 3, s.interlaced = true;
        for (u8 i = 0; i < 9; ++i)
            s.pixels.insert(s.pixels.end(), {i, static_cast<u8>(i * 2), static_cast<u8>(i * 3)});
        // Pixel i carries (i, 2i, 3i), so a misplaced pixel shows up as a wrong value. Pixel 5,
        // for example, is 0xFF050A0F.
        std::vector<u32> expected;
        for (u32 i = 0; i < 9; ++i)
            expected.push_back(0xFF000000u | (i << 16) | (i * 2 << 8) | i * 3);
        cases.push_back({"interlaced RGB", s, ECF_R8G8B8, expected});
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto image = core::adopt<CImageBuffer>(readFile(fixtures::makePng(c.spec), "x.png"));
        ASSERT_NE(image.get(), nullptr);
        EXPECT_EQ(image->getColorFormat(), c.format);
        // Must hold before the loop below, which derives its coordinates from the size in the
        // spec: with width 3, i = 5 is x = 2, y = 1.
        ASSERT_EQ(image->getDimension(), core::dimension2di(c.spec.width, c.spec.height));
        for (u32 i = 0; i < c.pixels.size(); ++i)
            EXPECT_EQ(image->getPixel(i % c.spec.width, i / c.spec.width).color, c.pixels[i]) << "pixel " << i;
    }
}

TEST(PngCodec, WrittenImagesReadBack)
{
    // The format read back depends on whether the source format has alpha, not on its depth:
    // A1R5G5B5 returns as A8R8G8B8 and R5G6B5 as R8G8B8.
    struct Case
    {
        EColorFormat format;
        u32 in, out; // a colour set, and what it reads back as
        EColorFormat readFormat;
    };
    // The R5G6B5 row shows the loss of narrow channels: 0xFF keeps five bits as 31 and returns as
    // 31 << 3 = 0xF8, while green keeps six and returns as 63 << 2 = 0xFC. The A1R5G5B5 rows
    // expect full red to return as 0xFF. Colour under zero alpha must survive as well.
    const Case cases[] = {
        {ECF_A8R8G8B8, 0x80123456, 0x80123456, ECF_A8R8G8B8},
        {ECF_A8R8G8B8, 0x00FFFFFF, 0x00FFFFFF, ECF_A8R8G8B8},
        {ECF_A1R5G5B5, 0xFFFF0000, 0xFFFF0000, ECF_A8R8G8B8},
        {ECF_A1R5G5B5, 0x00FF0000, 0x00FF0000, ECF_A8R8G8B8},
        {ECF_R8G8B8, 0xFF102030, 0xFF102030, ECF_R8G8B8},
        {ECF_R5G6B5, 0xFFFFFFFF, 0xFFF8FCF8, ECF_R8G8B8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.format << " " << std::hex << c.in);
        // Width and height differ, so swapped coordinates cannot pass: (3, 2) is inside the image,
        // (2, 3) is not. An R8G8B8 row is 15 bytes, no multiple of four, so a mistake in row
        // padding would shift pixels.
        CImageBuffer image(noCodecRef, c.format, core::dimension2di(5, 3));
        image.fill(SColor(0xFF000000));
        if (c.format == ECF_R8G8B8) // fill leaves R8G8B8 alone
            std::memset(image.getData(), 0, image.getImageDataSizeInBytes());
        image.setPixel(3, 2, SColor(c.in));
        image.setPixel(0, 0, SColor(c.in));
        Bytes png;
        ASSERT_TRUE(writeFile(&image, "out.PNG", png));
        auto back = core::adopt<CImageBuffer>(readFile(png, "back.png"));
        ASSERT_NE(back.get(), nullptr);
        EXPECT_EQ(back->getColorFormat(), c.readFormat);
        EXPECT_EQ(back->getPixel(3, 2).color, c.out);
        EXPECT_EQ(back->getPixel(0, 0).color, c.out);
        // An untouched neighbour of (0, 0) must still be opaque black, which shows that the set
        // pixel did not spill over.
        EXPECT_EQ(back->getPixel(1, 0).color, 0xFF000000u);
    }
    // A4R4G4B4 is a format the PNG writer turns down. The pixels are left unset because only the
    // return value is checked.
    CImageBuffer a4(noCodecRef, ECF_A4R4G4B4, core::dimension2di(1, 1));
    Bytes none;
    EXPECT_FALSE(writeFile(&a4, "a4.png", none));
}

namespace
{
// The filter byte that starts each row of a written 8-bit PNG, read from its
// inflated image data; empty when the file does not parse.
Bytes rowFilters(const Bytes& png, u32 rowBytes, u32 height)
{
    // A PNG may split its zlib stream over several IDAT chunks, so their data is joined before
    // inflating.
    Bytes compressed;
    // Starts behind the 8-byte signature. A chunk is 4 bytes of length, 4 of type, the data and 4
    // of CRC, so 12 bytes must remain before the length and type can be read.
    for (size_t at = 8; at + 12 <= png.size();)
    {
        const u32 length = (u32(png[at]) << 24) | (u32(png[at + 1]) << 16) | (u32(png[at + 2]) << 8) | png[at + 3];
        // The length comes from the file and is checked before it is used to copy or to step on.
        if (at + 12 + length > png.size())
            return {};
        if (std::memcmp(&png[at + 4], "IDAT", 4) == 0)
            compressed.insert(compressed.end(), png.begin() + at + 8, png.begin() + at + 8 + length);
        at += 12 + length;
    }
    // Every row is one filter byte followed by its pixels: 64 pixels of four bytes and 16 rows
    // make 257 * 16 = 4112 bytes. This layout holds only for images that are not interlaced.
    Bytes raw(size_t(rowBytes + 1) * height);
    uLongf size = static_cast<uLongf>(raw.size());
    // Too much data makes uncompress fail for lack of room, and too little shows in the returned
    // size. Only an exact fit lets the row offsets below be relied on.
    if (uncompress(raw.data(), &size, compressed.data(), static_cast<uLong>(compressed.size())) != Z_OK ||
        size != raw.size())
        return {};
    Bytes filters;
    for (u32 y = 0; y < height; ++y)
        filters.push_back(raw[size_t(y) * (rowBytes + 1)]);
    return filters;
}
} // namespace

TEST(PngCodec, UnfilteredRowsReadBackAsFilteredOnesDo)
{
    // Smooth ramps, on which the library's own choice filters every row.
    const s32 width = 64, height = 16;
    for (const EColorFormat format : {ECF_A8R8G8B8, ECF_R8G8B8})
    {
        SCOPED_TRACE(testing::Message() << format);
        CImageBuffer image(noCodecRef, format, core::dimension2di(width, height));
        // No channel passes 255 here: alpha ends at 0x8F, red at 252, green at 240 and blue at 126
        // + 15 = 141. Nothing wraps, so the ramps stay smooth.
        for (s32 y = 0; y < height; ++y)
            for (s32 x = 0; x < width; ++x)
                image.setPixel(x, y,
                               SColor(static_cast<u32>(0x80 + y), static_cast<u32>(x * 4), static_cast<u32>(y * 16),
                                      static_cast<u32>(x * 2 + y)));
        const u32 rowBytes = width * (format == ECF_A8R8G8B8 ? 4 : 3);
        // Both arrays are indexed by the `unfiltered` flag: 0 holds the filtered file, 1 the
        // unfiltered one.
        Bytes written[2];
        Bytes filters[2];
        for (const bool unfiltered : {false, true})
        {
            auto file = core::adopt(new io::CVirtualFile(core::stringw("ramp.png"), 4096));
            // Calls the writer directly, since the choice of filtering is a constructor argument
            // that writeFile has no way to pass.
            ASSERT_TRUE(CPngImageWriter(unfiltered).writeImage(file.get(), &image, 0));
            Bytes& bytes = written[unfiltered];
            bytes.assign(static_cast<size_t>(file->getSize()), 0);
            file->seek(0);
            file->read(bytes.data(), static_cast<u32>(bytes.size()));
            filters[unfiltered] = rowFilters(bytes, rowBytes, height);
            // rowFilters returns an empty list when parsing fails. Without this check an empty
            // list would pass the not-equal test below.
            ASSERT_EQ(filters[unfiltered].size(), static_cast<size_t>(height));
        }
        // Filter type 0 means that the row is stored as it is. The second check asks only that at
        // least one row of the other file uses a different type.
        EXPECT_EQ(filters[true], Bytes(height, 0));
        EXPECT_NE(filters[false], Bytes(height, 0));
        auto filtered = core::adopt<CImageBuffer>(readFile(written[false], "a.png"));
        auto plain = core::adopt<CImageBuffer>(readFile(written[true], "b.png"));
        ASSERT_TRUE(filtered && plain);
        // Equal format and size come first, so that the byte comparisons below cover the same
        // layout and stay inside both buffers.
        ASSERT_EQ(plain->getColorFormat(), format);
        ASSERT_EQ(plain->getImageDataSizeInBytes(), image.getImageDataSizeInBytes());
        EXPECT_EQ(std::memcmp(plain->getData(), image.getData(), image.getImageDataSizeInBytes()), 0);
        EXPECT_EQ(std::memcmp(plain->getData(), filtered->getData(), image.getImageDataSizeInBytes()), 0);
    }
}

TEST(PngCodec, BrokenFilesGiveNullAndALogLine)
{
    std::string log;
    // Four bytes are fewer than the 8-byte signature, so this fails as a short read. The 64 wrong
    // bytes below are long enough and fail on their content, with a different message.
    EXPECT_EQ(readFile({0x89, 'P', 'N', 'G'}, "x.png", &log), nullptr);
    EXPECT_TRUE(contains(log, "ERR: Can't read png file: x.png")) << log;

    EXPECT_EQ(readFile(Bytes(64, 'a'), "y.png", &log), nullptr);
    EXPECT_TRUE(contains(log, "ERR: Not really a png: y.png")) << log;

    const Bytes good = fixtures::makeRgbPng(6, 5);
    // Every cut after the signature: a library error, never a partial image.
    for (size_t cut = 8; cut < good.size(); cut += 3)
    {
        SCOPED_TRACE(cut);
        auto image = core::adopt<CImageBuffer>(readFile(Bytes(good.begin(), good.begin() + cut), "cut.png", &log));
        EXPECT_EQ(image.get(), nullptr);
        EXPECT_TRUE(contains(log, "ERR: PNG FATAL ERROR: ")) << log;
    }
    // A flipped byte in any chunk fails its check sum.
    for (size_t at = 8; at < good.size(); at += 5)
    {
        Bytes bad = good;
        bad[at] ^= 0x5A;
        auto image = core::adopt<CImageBuffer>(readFile(bad, "bad.png", &log));
        // A flip may still leave a readable image, and that is accepted. Only a null result has to
        // come with a log line.
        if (!image)
        {
            EXPECT_FALSE(log.empty()) << at;
        }
    }
}

// A PNG's pixel data is covered twice, by a CRC on each chunk and by an Adler-32 sum at the end of
// the zlib stream. Damage is judged by the first; a mismatch in the second alone does not refuse
// the image.
TEST(PngCodec, ChunkChecksNotTheStreamSumDecideWhetherPixelsAreDamaged)
{
    const Bytes good = fixtures::makeRgbPng(6, 5);
    // The one IDAT chunk: its data, and its CRC after the data.
    size_t data = 0, length = 0;
    for (size_t at = 8; at + 12 <= good.size();)
    {
        const size_t size =
            (size_t(good[at]) << 24) | (size_t(good[at + 1]) << 16) | (size_t(good[at + 2]) << 8) | good[at + 3];
        if (std::memcmp(&good[at + 4], "IDAT", 4) == 0)
        {
            data = at + 8;
            length = size;
        }
        at += 12 + size;
    }
    // The last four bytes of the stream are its sum, so a longer chunk is needed for there to be
    // compressed rows as well.
    ASSERT_GT(length, 4u);
    auto reference = core::adopt<CImageBuffer>(readFile(good, "good.png"));
    ASSERT_NE(reference.get(), nullptr);

    // The stream's own sum over the inflated rows made wrong, the chunk's CRC
    // made right again: the pixels are whole, and they are read.
    Bytes wrongSum = good;
    // Changes the lowest byte of the Adler-32 sum and no compressed pixel data.
    wrongSum[data + length - 1] ^= 0x01;
    // A chunk's CRC covers its type and data but not its length, so it starts four bytes before
    // the data and runs over length + 4 bytes.
    const uLong crc = crc32(crc32(0, nullptr, 0), &wrongSum[data - 4], static_cast<uInt>(length + 4));
    // The CRC is stored most significant byte first, directly behind the data: the shifts are 24,
    // 16, 8 and 0.
    for (int i = 0; i < 4; ++i)
        wrongSum[data + length + i] = static_cast<u8>(crc >> (24 - 8 * i));
    std::string log;
    auto read = core::adopt<CImageBuffer>(readFile(wrongSum, "sum.png", &log));
    ASSERT_NE(read.get(), nullptr) << log;
    EXPECT_EQ(std::memcmp(read->getData(), reference->getData(), reference->getImageDataSizeInBytes()), 0);

    // Any byte of the compressed rows damaged: refused, with a log line.
    for (size_t at = data; at < data + length; ++at)
    {
        SCOPED_TRACE(at);
        Bytes bad = good;
        bad[at] ^= 0x5A;
        // Keeps a message from an earlier round from satisfying the check below.
        log.clear();
        auto image = core::adopt<CImageBuffer>(readFile(bad, "bad.png", &log));
        EXPECT_EQ(image.get(), nullptr);
        EXPECT_TRUE(contains(log, "ERR: PNG FATAL ERROR: ")) << log;
    }
}

TEST(PngCodec, DeclaredSizeBeyondTheBoundIsRefused)
{
    fixtures::PngSpec spec;
    // One grey row of 16385 pixels is a small image with all its data present, so the refusal
    // comes from the length of the side and not from the pixel count or a short file.
    spec.width = 16385, spec.height = 1, spec.colorType = PNG_COLOR_TYPE_GRAY;
    spec.pixels.assign(16385, 0);
    std::string log;
    EXPECT_EQ(readFile(fixtures::makePng(spec), "wide.png", &log), nullptr);
    EXPECT_TRUE(contains(log, "ERR: PNG image size out of range: wide.png")) << log;
}

TEST(JpegCodec, RoundTripWithinTolerance)
{
    // JPEG has no alpha channel, so the 0x80 set here is lost and every pixel must read back as
    // 255.
    CImageBuffer image(noCodecRef, ECF_A8R8G8B8, core::dimension2di(32, 24));
    for (u32 y = 0; y < 24; ++y)
        for (u32 x = 0; x < 32; ++x)
            image.setPixel(x, y, SColor(0x80, x * 8, y * 10, 128));
    Bytes jpeg;
    const u32 quality = 95;
    ASSERT_TRUE(writeFile(&image, "a.JPEG", jpeg, &quality));
    ASSERT_GE(jpeg.size(), 4u);
    // 0xFF 0xD8 is the start-of-image marker that opens a JPEG.
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    auto back = core::adopt<CImageBuffer>(readFile(jpeg, "a.jpg"));
    ASSERT_NE(back.get(), nullptr);
    EXPECT_EQ(back->getColorFormat(), ECF_R8G8B8);
    ASSERT_EQ(back->getDimension(), core::dimension2di(32, 24));
    s32 worst = 0;
    for (u32 y = 0; y < 24; ++y)
        for (u32 x = 0; x < 32; ++x)
        {
            // The channels are cast to signed before subtracting; an unsigned difference such as
            // 10 - 12 would wrap to a huge value.
            const SColor a = image.getPixel(x, y);
            const SColor b = back->getPixel(x, y);
            EXPECT_EQ(b.getAlpha(), 255u);
            worst = std::max({worst, std::abs(s32(a.getRed()) - s32(b.getRed())),
                              std::abs(s32(a.getGreen()) - s32(b.getGreen())),
                              std::abs(s32(a.getBlue()) - s32(b.getBlue()))});
        }
    EXPECT_LE(worst, 12);
    back.reset();

    // Every writable format encodes.
    for (EColorFormat format : {ECF_A1R5G5B5, ECF_R5G6B5, ECF_R8G8B8})
    {
        // A 3 x 3 image is smaller than the 8 x 8 block JPEG codes in, so the encoder also has to
        // fill up a partial block.
        CImageBuffer other(noCodecRef, format, core::dimension2di(3, 3));
        other.fill(SColor(0xFFFFFFFF));
        if (format == ECF_R8G8B8)
            std::memset(other.getData(), 0xFF, other.getImageDataSizeInBytes());
        Bytes out;
        ASSERT_TRUE(writeFile(&other, "b.jpg", out)) << format;
        auto read = core::adopt<CImageBuffer>(readFile(out, "b.jpg"));
        ASSERT_NE(read.get(), nullptr);
        // White held in five bits may widen to only 31 << 3 = 248, and lossy coding can shift it a
        // little further, so the limit leaves room below that.
        EXPECT_GE(read->getPixel(1, 1).getRed(), 240u) << format;
    }
}

// Tells an explicit zero from a missing quality: a pointer to 0 encodes as 75 does, and a null
// pointer as 100 does.
TEST(JpegCodec, QualityDefaults)
{
    CImageBuffer image(noCodecRef, ECF_R8G8B8, core::dimension2di(16, 16));
    // Fills the 16 x 16 image with a different colour in each pixel, so that quality has detail to
    // work on; a flat picture could encode much the same at any setting.
    for (u32 i = 0; i < 256; ++i)
        image.setPixel(i % 16, i / 16, SColor(255, i, 255 - i, (i * 7) & 255));
    Bytes byDefault, at75, at0, at100, noQuality;
    const u32 q75 = 75, q0 = 0, q100 = 100;
    ASSERT_TRUE(writeFile(&image, "a.jpg", at75, &q75));
    ASSERT_TRUE(writeFile(&image, "a.jpg", at0, &q0));
    ASSERT_TRUE(writeFile(&image, "a.jpg", at100, &q100));
    ASSERT_TRUE(writeFile(&image, "a.jpg", noQuality));
    EXPECT_EQ(at0, at75);
    EXPECT_EQ(noQuality, at100);
    // Without this the two equalities above would also hold for a writer that ignored quality
    // altogether.
    EXPECT_NE(at75, at100);
}

TEST(JpegCodec, PictureLargerThanItsRawSizeIsWritten)
{
    // The output buffer starts at the raw size; the tables alone of a JPEG
    // of noise this small outgrow it several times.
    CImageBuffer image(noCodecRef, ECF_R8G8B8, core::dimension2di(4, 4));
    // A fixed seed gives the same noise on every run. The u32 product wraps by design, and bits 16
    // to 23 are taken because the low bits of such a generator repeat quickly.
    u32 seed = 12345;
    u8* p = static_cast<u8*>(image.getData());
    for (u32 i = 0; i < image.getImageDataSizeInBytes(); ++i)
    {
        seed = seed * 1103515245u + 12345u;
        p[i] = static_cast<u8>(seed >> 16);
    }
    Bytes out;
    ASSERT_TRUE(writeFile(&image, "noise.jpg", out));
    // The raw picture is 4 * 4 * 3 = 48 bytes, so this proves that the output grew past its
    // starting size.
    EXPECT_GT(out.size(), image.getImageDataSizeInBytes());
    auto back = core::adopt<CImageBuffer>(readFile(out, "noise.jpg"));
    ASSERT_NE(back.get(), nullptr);
    EXPECT_EQ(back->getDimension(), core::dimension2di(4, 4));
}

TEST(JpegCodec, TruncatedAndCorruptedFiles)
{
    Bytes noise;
    for (u32 i = 0; i < 40 * 24 * 3; ++i)
        noise.push_back(static_cast<u8>((i * 2654435761u) >> 13));
    // Noise compresses badly, which leaves a long entropy-coded part; cutting the last 40 bytes
    // therefore falls inside it and not in the headers.
    const Bytes good = fixtures::makeJpeg(40, 24, 3, noise);
    std::string log;
    // Cut inside the entropy-coded data: a full-size picture and a warning.
    auto image = core::adopt(readFile(Bytes(good.begin(), good.begin() + good.size() - 40), "cut.jpg", &log));
    ASSERT_NE(image.get(), nullptr);
    EXPECT_EQ(image->getDimension(), core::dimension2di(40, 24));
    EXPECT_TRUE(contains(log, "ERR: JPEG FATAL ERROR: ")) << log;
    image.reset();

    // Cut inside the headers: null and the library's message.
    image = core::adopt(readFile(Bytes(good.begin(), good.begin() + 30), "head.jpg", &log));
    EXPECT_EQ(image, nullptr);
    EXPECT_TRUE(contains(log, "ERR: JPEG FATAL ERROR: ")) << log;

    // The first two bytes stay, so the file still opens with the JPEG start marker and the reader
    // gets as far as the damaged headers.
    Bytes garbage = good;
    for (size_t i = 2; i < 40 && i < garbage.size(); ++i)
        garbage[i] = static_cast<u8>(i * 37);
    image = core::adopt(readFile(garbage, "garbage.jpg", &log));
    EXPECT_EQ(image, nullptr);
    EXPECT_FALSE(log.empty());

    // No cut or flipped byte ends the program or reads out of bounds.
    for (size_t cut = 0; cut < good.size(); cut += 7)
    {
        auto part = core::adopt<CImageBuffer>(readFile(Bytes(good.begin(), good.begin() + cut), "any.jpg"));
        part.reset();
        Bytes flipped = good;
        flipped[cut] ^= 0xFF;
        part = core::adopt<CImageBuffer>(readFile(flipped, "flip.jpg"));
    }
}

TEST(JpegCodec, DeclaredSizeBeyondTheBoundIsRefused)
{
    // The frame header is read before any pixel: a file of a few hundred
    // bytes may declare a picture of gigabytes.
    const Bytes good = fixtures::makeFlatJpeg(8, 8, 10, 20, 30);
    // Zero stands for not found, which is unambiguous because the search starts at 2. The bound i
    // + 9 keeps the size fields, up to frame + 8, inside the file.
    size_t frame = 0;
    for (size_t i = 2; i + 9 < good.size() && !frame; ++i)
        if (good[i] == 0xFF && good[i + 1] == 0xC0)
            frame = i;
    ASSERT_NE(frame, 0u) << "no baseline frame header";
    struct Case
    {
        u32 width, height;
        bool refused;
    };
    // One side too long; both sides allowed but too many pixels; a size
    // within the bound still decodes (its missing data read as
    // end-of-image codes).
    const Case cases[] = {{16385, 8, true}, {12000, 12000, true}, {8, 16385, true}, {256, 256, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Bytes bad = good;
        // Behind the 2-byte marker come a 2-byte length and 1 byte of precision, then height and
        // width, each high byte first. A height of 12000 is 0x2EE0 and is stored as 0x2E, 0xE0.
        bad[frame + 5] = static_cast<u8>(c.height >> 8);
        bad[frame + 6] = static_cast<u8>(c.height);
        bad[frame + 7] = static_cast<u8>(c.width >> 8);
        bad[frame + 8] = static_cast<u8>(c.width);
        std::string log;
        auto image = core::adopt<CImageBuffer>(readFile(bad, "big.jpg", &log));
        if (c.refused)
        {
            EXPECT_EQ(image.get(), nullptr);
            EXPECT_TRUE(contains(log, "ERR: JPEG image size out of range: big.jpg")) << log;
        }
        else
        {
            ASSERT_NE(image.get(), nullptr) << log;
            EXPECT_EQ(image->getDimension(), core::dimension2di(s32(c.width), s32(c.height)));
        }
    }
}

TEST(ImageCodecManager, ChoosesTheReaderByExtensionThenContent)
{
    const Bytes png = fixtures::makeRgbPng(3, 2);
    std::string log;
    // A PNG named .jpg: the JPEG reader fails on it, the content finds PNG.
    auto image = core::adopt<CImageBuffer>(readFile(png, "dir.x/a.jpg", &log));
    ASSERT_NE(image.get(), nullptr);
    EXPECT_EQ(image->getPixel(2, 1).color, 0xFF5028C8u);
    EXPECT_TRUE(contains(log, "JPEG FATAL ERROR")) << log;

    // The extension matches whatever its case. The log held text from the previous read, so
    // expecting it empty also relies on readFile starting it anew.
    image = core::adopt<CImageBuffer>(readFile(png, "a.PNG", &log));
    ASSERT_NE(image.get(), nullptr);
    EXPECT_TRUE(log.empty()) << log; // found by extension at once
    image.reset();

    // "jpeg" is no reader's extension: found by the JFIF marker only.
    const Bytes jfif = fixtures::makeFlatJpeg(8, 8, 10, 20, 30, true);
    image = core::adopt<CImageBuffer>(readFile(jfif, "a.jpeg"));
    ASSERT_NE(image.get(), nullptr);
    image.reset();
    // The same picture without the JFIF marker: content detection does not recognise it under
    // .jpeg, yet the JPEG reader decodes it once .jpg leads straight there.
    const Bytes camera = fixtures::makeFlatJpeg(8, 8, 10, 20, 30, false);
    EXPECT_EQ(readFile(camera, "a.jpeg"), nullptr);
    image = core::adopt<CImageBuffer>(readFile(camera, "a.jpg"));
    ASSERT_NE(image.get(), nullptr);
    image.reset();

    EXPECT_EQ(readFile(Bytes(100, 0), "a.bin", &log), nullptr);
    EXPECT_TRUE(contains(log, "ERR: No image reader for file: a.bin")) << log;
    EXPECT_EQ(readFile({}, "empty.png"), nullptr);
    auto manager = core::adopt(new CImageCodecManager());
    // A null file gives a null image instead of being dereferenced.
    EXPECT_EQ(manager->readImageFile(nullptr, nullptr, noCodecRef), nullptr);
    EXPECT_EQ(manager->getReaderCount(), 4u);
    EXPECT_EQ(manager->getWriterCount(), 2u);
    // A null reader is ignored, so the count stays at four.
    manager->addImageReader(nullptr);
    EXPECT_EQ(manager->getReaderCount(), 4u);
}

TEST(ImageCodecManager, ChoosesTheWriterByName)
{
    CImageBuffer image(noCodecRef, ECF_R8G8B8, core::dimension2di(2, 2));
    std::memset(image.getData(), 0x40, image.getImageDataSizeInBytes());
    Bytes out;
    EXPECT_TRUE(writeFile(&image, "shot.JPEG", out));
    // The first bytes show which writer ran: a JPEG starts with 0xFF, while a PNG has 'P' as its
    // second byte.
    EXPECT_EQ(out[0], 0xFF);
    EXPECT_TRUE(writeFile(&image, "dir.png/shot.Png", out));
    EXPECT_EQ(out[1], 'P');
    EXPECT_FALSE(writeFile(&image, "shot.bmp", out));
    // The only dot is in the directory part, so the name has no extension and no writer is chosen.
    EXPECT_FALSE(writeFile(&image, "dir.jpg/shot", out));

    // The extension comes back without its dot and in its original case, so matching regardless of
    // case is left to the code that uses it.
    EXPECT_EQ(getImageFileExtension(core::stringw(u"images/a.PNG")), core::stringw(u"PNG"));
    EXPECT_EQ(getImageFileExtension(core::stringw(u"data.d/file")), core::stringw());
    // A backslash ends the directory part just as a slash does, so the dot in "data.d" does not
    // count.
    EXPECT_EQ(getImageFileExtension(core::stringw(u"data.d\\file")), core::stringw());
    EXPECT_EQ(getImageFileExtension(core::stringw(u"archive.tar.gz")), core::stringw(u"gz"));
    // A trailing dot gives an empty extension, the same result as having no dot at all.
    EXPECT_EQ(getImageFileExtension(core::stringw(u"ends.")), core::stringw());
}
