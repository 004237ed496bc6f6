// Pictures read as content are decoded once per set of bytes: the image
// handed out again shares the kept pixels, each holder's writes stay its
// own, and changed, broken or warning files are read anew every time.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/core/RefPtr.h"
#include "engine/io/ReadFile.h"
#include "engine/video/ImageBuffer.h"
#include "engine/video/ImageCodecManager.h"
#include "engine/video/ImageDecodeCache.h"
#include "tests/video/ImageFixtures.h"

using namespace ketra;
using namespace ketra::video;
using fixtures::Bytes;
using fixtures::contains;

namespace
{
// The same default reference goes with every kept read, so two reads differ in nothing but the
// bytes and the name of the file.
const content::SContentRef unnamedRef;

// Reads through the manager's kept pictures, capturing the log and the
// error stream written meanwhile.
core::ref_ptr<CImageBuffer> readKept(CImageCodecManager& manager, io::IReadFile* file, std::string* said = nullptr)
{
    // Engine log lines arrive on standard output and the library's warnings may arrive on standard
    // error, so both are captured. GoogleTest allows one capture per stream at a time, which is
    // why both are ended before returning.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    auto image = core::adopt(manager.readImageFileKept(file, unnamedRef));
    // Output text comes first and error text second, whatever their order in time. Two reads that
    // say the same thing therefore give equal strings.
    const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    if (said)
        *said = out;
    return image;
}

core::ref_ptr<CImageBuffer> readKept(CImageCodecManager& manager, const Bytes& bytes, const char* name,
                                     std::string* said = nullptr)
{
    // The file is released when this overload returns, so the image handed back outlives the file
    // it was read from.
    auto file = core::adopt(fixtures::memoryFile(bytes, name));
    return readKept(manager, file.get(), said);
}

// A one-pixel RGB PNG of the colour.
Bytes onePixelPng(u8 r, u8 g, u8 b)
{
    // The defaults already describe a 1 x 1 RGB picture of 8 bits, so three bytes complete it.
    fixtures::PngSpec spec;
    spec.pixels = {r, g, b};
    return fixtures::makePng(spec);
}

// The PNG with an ancillary text chunk after its header whose check sum is
// wrong: the library warns, drops the chunk and decodes the picture.
Bytes withBadTextChunk(const Bytes& png)
{
    // A chunk is a big-endian length, a four-letter type, the data and a check sum. Here the
    // length is 1, the data is 'a' and the last four bytes are the wrong sum.
    const Bytes chunk = {0, 0, 0, 1, 't', 'E', 'X', 't', 'a', 0xDE, 0xAD, 0xBE, 0xEF};
    // 33 bytes are 8 of signature plus a header chunk of 25: length 4, type 4, data 13 and check
    // sum 4. The new chunk has to follow the header, which a PNG must start with.
    Bytes out(png.begin(), png.begin() + 33); // signature and header chunk
    out.insert(out.end(), chunk.begin(), chunk.end());
    out.insert(out.end(), png.begin() + 33, png.end());
    return out;
}

// A 6 x 5 PNG with alpha whose pixel (x, y) is (x * 40, y * 40, 200), opaque.
Bytes rgbaPng()
{
    fixtures::PngSpec spec;
    spec.width = 6;
    spec.height = 5;
    spec.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    for (u32 y = 0; y < spec.height; ++y)
        for (u32 x = 0; x < spec.width; ++x)
            spec.pixels.insert(spec.pixels.end(), {static_cast<u8>(x * 40), static_cast<u8>(y * 40), 200, 255});
    return fixtures::makePng(spec);
}

// The ASSERTs come first because the byte count is taken from the first image and would not fit a
// differently sized second one. They leave this helper, not the calling test. Const references
// pick the const getData, which leaves shared pixels shared.
void expectSamePixels(const CImageBuffer& a, const CImageBuffer& b)
{
    ASSERT_EQ(a.getDimension(), b.getDimension());
    ASSERT_EQ(a.getColorFormat(), b.getColorFormat());
    EXPECT_EQ(std::memcmp(a.getData(), b.getData(), a.getImageDataSizeInBytes()), 0);
}
} // namespace

TEST(ImageDecodeCache, SameBytesShareTheirPixelsAndEachWriteStaysWithItsImage)
{
    const Bytes png = rgbaPng();
    const SColor red(255, 255, 0, 0);
    struct Write
    {
        const char* what;
        std::function<void(CImageBuffer&)> write;
    };
    // Each entry changes pixels by another route. The getData one matters most: an image cannot
    // see writes through a raw pointer, so it has to take its own copy when the writable pointer
    // is handed out.
    const Write writes[] = {
        {"setPixel", [&](CImageBuffer& image) { image.setPixel(1, 1, red); }},
        {"fill", [&](CImageBuffer& image) { image.fill(red); }},
        {"fillRect", [&](CImageBuffer& image) { image.fillRect(core::recti(0, 0, 2, 2), red); }},
        {"getData", [&](CImageBuffer& image) { static_cast<u8*>(image.getData())[4] ^= 0xFF; }},
        {"blit target",
         [&](CImageBuffer& image) {
             // The patch takes the target's own colour format. It is the target, not the patch,
             // whose shared pixels must be separated before the copy.
             CImageBuffer patch(unnamedRef, image.getColorFormat(), core::dimension2di(2, 2));
             patch.fill(red);
             patch.copyTo(&image, core::position2di(1, 1));
         }},
    };
    for (const Write& w : writes)
    {
        SCOPED_TRACE(w.what);
        // A new manager for each write starts with nothing kept, so the entry count below is 1 for
        // every round.
        auto manager = core::adopt(new CImageCodecManager());
        auto first = readKept(*manager, png, "a.png");
        auto second = readKept(*manager, png, "elsewhere/b.png");
        ASSERT_NE(first.get(), nullptr);
        ASSERT_NE(second.get(), nullptr);
        EXPECT_NE(first.get(), second.get());
        // Decoded once: both read the one kept block.
        EXPECT_EQ(manager->getDecodeCache().getEntryCount(), 1u);
        EXPECT_TRUE(second->isSharingPixels());
        // The casts choose the const getData. Asking for the writable one here would end the
        // sharing that is being checked.
        EXPECT_EQ(static_cast<const CImageBuffer&>(*first).getData(), static_cast<const CImageBuffer&>(*second).getData());
        // Pixel (2, 1) is (80, 40, 200), or 0x50, 0x28, 0xC8, with alpha 255.
        EXPECT_EQ(second->getPixel(2, 1).color, 0xFF5028C8u);

        w.write(*second);
        EXPECT_FALSE(second->isSharingPixels());
        // Reads once more after the write: had it reached the kept block, this image and the first
        // would both show it.
        const auto third = readKept(*manager, png, "c.png");
        ASSERT_NE(third.get(), nullptr);
        expectSamePixels(*first, *third);
        EXPECT_EQ(first->getPixel(1, 1).color, 0xFF2828C8u);
        EXPECT_NE(std::memcmp(static_cast<const CImageBuffer&>(*first).getData(),
                              static_cast<const CImageBuffer&>(*second).getData(), first->getImageDataSizeInBytes()),
                  0);
    }
}

TEST(ImageDecodeCache, FileChangedOnDiskIsDecodedAgain)
{
    const std::filesystem::path path = std::filesystem::current_path() / "decode-cache-changed.png";
    const Bytes blue = onePixelPng(0, 0, 255);
    const Bytes green = onePixelPng(0, 255, 0);
    // Same name, same size: only the bytes tell the two apart.
    ASSERT_EQ(blue.size(), green.size());
    // One manager serves all three rounds, so a picture kept under this name in an earlier round
    // could be handed out wrongly if the bytes were not compared.
    auto manager = core::adopt(new CImageCodecManager());
    const core::stringw name(core::stringc(path.string().c_str()));
    for (const auto& [bytes, colour] : {std::pair{blue, 0xFF0000FFu}, std::pair{green, 0xFF00FF00u},
                                        std::pair{blue, 0xFF0000FFu}})
    {
        // The stream is a temporary and closes at the end of the statement, so the bytes are on
        // disk before the file is opened for reading.
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        auto file = core::adopt(io::createReadFile(name));
        ASSERT_NE(file.get(), nullptr);
        const auto image = readKept(*manager, file.get());
        ASSERT_NE(image.get(), nullptr);
        EXPECT_EQ(image->getPixel(0, 0).color, colour);
    }
    // Three rounds but two sets of bytes: the third finds the blue picture kept in the first.
    EXPECT_EQ(manager->getDecodeCache().getEntryCount(), 2u);
    std::filesystem::remove(path);
}

TEST(ImageDecodeCache, BrokenAndWarningFilesAreReadAndReportedEachTime)
{
    const Bytes good = fixtures::makeRgbPng(6, 5);
    struct Case
    {
        const char* what;
        Bytes bytes;
        const char* said;
        bool decodes;
    };
    // The cut leaves 7 bytes after the 33 of signature and header, not even a full chunk head. The
    // third case does decode, which shows that a warning alone is enough to keep a picture out of
    // the cache.
    const Case cases[] = {
        {"cut", Bytes(good.begin(), good.begin() + 40), "ERR: PNG FATAL ERROR: ", false},
        {"not a png", Bytes(64, 'a'), "ERR: Not really a png: x.png", false},
        {"bad ancillary chunk", withBadTextChunk(good), "libpng warning: ", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto manager = core::adopt(new CImageCodecManager());
        std::string first;
        std::string second;
        const auto a = readKept(*manager, c.bytes, "x.png", &first);
        const auto b = readKept(*manager, c.bytes, "x.png", &second);
        EXPECT_TRUE(contains(first, c.said)) << first;
        // Equal text on the second read proves that the file was decoded again; a kept image would
        // have come back without the message.
        EXPECT_EQ(second, first);
        EXPECT_EQ(a.get() != nullptr, c.decodes);
        EXPECT_EQ(b.get() != nullptr, c.decodes);
        EXPECT_EQ(manager->getDecodeCache().getEntryCount(), 0u);
    }
}

TEST(ImageDecodeCache, KeptPicturesStayUnderTheLimitUsedLongestAgoFirst)
{
    auto manager = core::adopt(new CImageCodecManager());
    CImageDecodeCache& kept = manager->getDecodeCache();
    const Bytes pictures[] = {fixtures::makeRgbPng(8, 8), fixtures::makeRgbPng(8, 9), fixtures::makeRgbPng(8, 10)};
    // Room for two of the three.
    const size_t cost = pictures[2].size() + 8 * 10 * 3;
    kept.setLimit(2 * cost);
    // An image read again from kept pixels reads the same block.
    const auto pixelsOf = [](const core::ref_ptr<CImageBuffer>& image) {
        return static_cast<const CImageBuffer&>(*image).getData();
    };
    // The images are held to the end of the test on purpose. Their pixel blocks stay allocated, so
    // a new decode cannot land on an old address and make the pointer comparisons below
    // meaningless.
    const auto zero = readKept(*manager, pictures[0], "0.png");
    const auto one = readKept(*manager, pictures[1], "1.png");
    readKept(*manager, pictures[0], "0.png"); // used again: the second is now the oldest
    const auto two = readKept(*manager, pictures[2], "2.png");
    EXPECT_EQ(kept.getEntryCount(), 2u);
    EXPECT_LE(kept.getKeptBytes(), kept.getLimit());
    // The two pictures expected to be kept are asked for before the dropped one, because decoding
    // that one anew needs room and may push out another.
    EXPECT_EQ(pixelsOf(readKept(*manager, pictures[0], "0.png")), pixelsOf(zero));
    EXPECT_EQ(pixelsOf(readKept(*manager, pictures[2], "2.png")), pixelsOf(two));
    EXPECT_NE(pixelsOf(readKept(*manager, pictures[1], "1.png")), pixelsOf(one)) << "decoded anew";

    // Emptied: the images handed out keep their pixels.
    kept.setLimit(0);
    EXPECT_EQ(kept.getEntryCount(), 0u);
    EXPECT_EQ(kept.getKeptBytes(), 0u);
    // The fixture keeps the low eight bits of its products: 7 * 40 = 280 gives 24 (0x18) and 9 *
    // 40 = 360 gives 104 (0x68).
    EXPECT_EQ(two->getPixel(7, 9).color, 0xFF1868C8u);
}
