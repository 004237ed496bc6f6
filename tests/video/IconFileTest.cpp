/*
 * Checks that readLargestIconImage picks the right picture out of an icon file and decodes it
 * pixel for pixel, and that damaged files give null and a warning. The cases are byte strings,
 * built by the fixtures or made by damaging a good file. readIcon wraps such a string in a memory
 * file and returns the decoded image as a raw pointer, which the tests adopt.
 */
#include <gtest/gtest.h>

#include "engine/core/Logger.h"
#include "engine/core/RefPtr.h"
#include "engine/io/BufferFile.h"
#include "engine/video/IconFile.h"
#include "tests/video/IconFixtures.h"

using namespace ketra;
using namespace ketra::video;
using namespace ketra::video::test;

namespace
{
CImageBuffer* readIcon(const std::string& bytes)
{
    // The extra byte keeps the allocation non-empty for an empty string; the length given to the
    // file below does not count it.
    u8* copy = new u8[bytes.size() + 1];
    std::memcpy(copy, bytes.data(), bytes.size());
    auto file =
        core::adopt(new io::CBufferFile(copy, static_cast<s32>(bytes.size()), core::stringw(u"icon.ico"), true));
    CImageBuffer* image = readLargestIconImage(file.get());
    return image;
}

void expectPicture(CImageBuffer* image, int width, int height, int bits, int seed)
{
    // A failed ASSERT leaves only this helper, so the null and size checks protect the pixel loop
    // while the caller goes on to its next case.
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getColorFormat(), ECF_A8R8G8B8);
    ASSERT_EQ(image->getDimension(), core::dimension2di(width, height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ASSERT_EQ(image->getPixel(static_cast<u32>(x), static_cast<u32>(y)).color,
                      expectedIconPixel(x, y, bits, seed))
                << x << "," << y;
}
} // namespace

TEST(IconFile, TheLargestPictureIsReadWhateverItsKind)
{
    struct SCase
    {
        const char* what;
        std::vector<SIconPicture> pictures;
        // The picture that must win. bits is 0 for a PNG, because pngPicture stores clear pixels
        // as 0 while bitmapPicture keeps their colour under alpha 0. The seed is the blue byte of
        // the 32-bit, 24-bit and PNG pixels, so choosing the wrong picture shows up as wrong
        // colours.
        int width, height, bits, seed;
    };
    const SCase cases[] = {
        {"PNG largest",
         {{16, 16, 32, bitmapPicture(16, 16, 32, 1)}, {48, 48, 32, pngPicture(48, 48, 2)},
          {32, 32, 8, bitmapPicture(32, 32, 8, 3)}},
         48, 48, 0, 2},
        {"32-bit bitmap largest, alpha in its pixels",
         {{16, 16, 32, pngPicture(16, 16, 4)}, {40, 40, 32, bitmapPicture(40, 40, 32, 5)}},
         40, 40, 32, 5},
        {"24-bit bitmap with a mask, odd width",
         {{33, 20, 24, bitmapPicture(33, 20, 24, 6)}},
         33, 20, 24, 6},
        {"8-bit bitmap with its palette",
         {{8, 8, 32, bitmapPicture(8, 8, 32, 7)}, {24, 24, 8, bitmapPicture(24, 24, 8, 8)}},
         24, 24, 8, 8},
        {"same size: more bits win",
         {{20, 20, 8, bitmapPicture(20, 20, 8, 9)}, {20, 20, 32, bitmapPicture(20, 20, 32, 10)}},
         20, 20, 32, 10},
        {"a broken largest picture gives way to the next",
         {{64, 64, 32, std::string("\x89PNG\r\n\x1a\n broken", 16)}, {16, 16, 24, bitmapPicture(16, 16, 24, 11)}},
         16, 16, 24, 11},
    };
    CLogger::getInstance()->setMinimumLevel(LOG_USER);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto image = core::adopt<CImageBuffer>(readIcon(iconFile(c.pictures)));
        expectPicture(image.get(), c.width, c.height, c.bits, c.seed);
    }
}

TEST(IconFile, BrokenFilesGiveNullAndALogLine)
{
    // With one picture, the 6-byte header and one 16-byte directory entry put the bitmap at byte
    // 22; the edits below count from these offsets.
    std::string good = iconFile({{16, 16, 24, bitmapPicture(16, 16, 24, 1)}});
    std::string wrongType = good;
    wrongType[2] = 2; // a cursor file
    std::string pastTheEnd = good;
    // This is the top byte of the little-endian offset, which turns 22 into 0x7F000016.
    pastTheEnd[6 + 15] = '\x7f'; // the picture's offset beyond the file
    std::string hugeBitmap = good;
    // The second byte of the width turns 16 into 0x7F10, or 32528.
    hugeBitmap[22 + 5] = '\x7f'; // width far over any icon's
    std::string noColours = good;
    // A row of 16 pixels at 24 bits takes 48 bytes, so the 10 left do not fill even one.
    noColours.resize(22 + 40 + 10); // the header, then too few rows
    std::string badDepth = good;
    badDepth[22 + 14] = 7; // 7 bits per pixel
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"short", "\0\0\1\0"},
        {"text", "this is not an icon file at all"},
        {"cursor", wrongType},
        {"no pictures", std::string("\0\0\1\0\0\0", 6)},
        {"directory longer than the file", std::string("\0\0\1\0\x09\0", 6) + std::string(20, '\0')},
        {"picture past the end", pastTheEnd},
        {"huge bitmap", hugeBitmap},
        {"rows missing", noColours},
        {"bad depth", badDepth},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first);
        // The capture must start before the read, since the warning is looked for on standard
        // output.
        testing::internal::CaptureStdout();
        auto image = core::adopt<CImageBuffer>(readIcon(c.second));
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_EQ(image.get(), nullptr);
        image.reset();
        EXPECT_NE(said.find("WRN: Could not read the icon file icon.ico: "), std::string::npos) << said;
    }
    EXPECT_EQ(readLargestIconImage(nullptr), nullptr);
}
