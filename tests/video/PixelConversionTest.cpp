/*
 * Checks the pixel conversion routines against hand-computed bytes. A table pairs five source
 * formats with the same five as targets and sends one known pixel through each pair, expecting
 * either exact output or a refusal that leaves the target alone. Further tests call the
 * single-colour helpers directly, then try runs of two pixels, an unaligned target and bad
 * arguments. Pixels of two or four bytes are written low byte first, so 0xC547 appears as 0x47,
 * 0xC5.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/video/PixelConversion.h"

using namespace ketra;
using namespace ketra::video;

namespace
{
// One known pixel per source format, in its memory layout.
std::vector<u8> knownPixel(EColorFormat format)
{
    // The channel values of a pixel differ from each other, so swapped channels or bytes show up
    // in the result.
    switch (format)
    {
    case ECF_A1R5G5B5: return {0x47, 0xC5};             // 0xC547: alpha 1, red 17, green 10, blue 7
    case ECF_A4R4G4B4: return {0x34, 0x12};             // 0x1234
    case ECF_R5G6B5: return {0x67, 0x8D};               // 0x8D67: red 17, green 43, blue 7
    case ECF_R8G8B8: return {0xF1, 0x83, 0x4C};         // red, green, blue
    case ECF_A8R8G8B8: return {0x4C, 0x83, 0xF1, 0x7F}; // 0x7FF1834C
    default: return {};
    }
}

struct PairCase
{
    EColorFormat source;
    EColorFormat target;
    std::vector<u8> expected; // empty: no routine, target untouched
};
} // namespace

TEST(PixelConversion, EveryPairConvertsTheKnownPixel)
{
    // Narrowing truncates: red 0xF1 becomes 0xF1 >> 3 = 30, and green 0x83 becomes 16 in five bits
    // or 32 in six. Widening from A1R5G5B5 depends on the target: red 17 gives 17 << 3 = 0x88 in
    // R8G8B8, but 0x88 | (17 >> 2) = 0x8C in A8R8G8B8. Sources without alpha yield an opaque
    // pixel.
    const PairCase cases[] = {
        {ECF_A1R5G5B5, ECF_A1R5G5B5, {0x47, 0xC5}},
        {ECF_A1R5G5B5, ECF_A4R4G4B4, {}},
        {ECF_A1R5G5B5, ECF_R5G6B5, {0x87, 0x8A}},               // green's low bit 0
        {ECF_A1R5G5B5, ECF_R8G8B8, {0x88, 0x50, 0x38}},         // plain shifts
        {ECF_A1R5G5B5, ECF_A8R8G8B8, {0x39, 0x52, 0x8C, 0xFF}}, // bit replication
        {ECF_A4R4G4B4, ECF_A1R5G5B5, {}},
        {ECF_A4R4G4B4, ECF_A4R4G4B4, {0x34, 0x12}},
        {ECF_A4R4G4B4, ECF_R5G6B5, {}},
        {ECF_A4R4G4B4, ECF_R8G8B8, {}},
        {ECF_A4R4G4B4, ECF_A8R8G8B8, {}},
        {ECF_R5G6B5, ECF_A1R5G5B5, {0xA7, 0xC6}},
        {ECF_R5G6B5, ECF_A4R4G4B4, {}},
        {ECF_R5G6B5, ECF_R5G6B5, {0x67, 0x8D}},
        {ECF_R5G6B5, ECF_R8G8B8, {0x88, 0xAC, 0x38}},
        {ECF_R5G6B5, ECF_A8R8G8B8, {0x38, 0xAC, 0x88, 0xFF}},
        {ECF_R8G8B8, ECF_A1R5G5B5, {0x09, 0xFA}},
        {ECF_R8G8B8, ECF_A4R4G4B4, {}},
        {ECF_R8G8B8, ECF_R5G6B5, {0x09, 0xF4}},
        {ECF_R8G8B8, ECF_R8G8B8, {0xF1, 0x83, 0x4C}},
        {ECF_R8G8B8, ECF_A8R8G8B8, {0x4C, 0x83, 0xF1, 0xFF}},
        {ECF_A8R8G8B8, ECF_A1R5G5B5, {0x09, 0x7A}}, // alpha 0x7F: bit clear
        {ECF_A8R8G8B8, ECF_A4R4G4B4, {0x84, 0x7F}},
        {ECF_A8R8G8B8, ECF_R5G6B5, {0x09, 0xF4}},
        {ECF_A8R8G8B8, ECF_R8G8B8, {0xF1, 0x83, 0x4C}},
        {ECF_A8R8G8B8, ECF_A8R8G8B8, {0x4C, 0x83, 0xF1, 0x7F}},
    };
    for (const PairCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "from " << c.source << " to " << c.target);
        const std::vector<u8> source = knownPixel(c.source);
        // The largest pixel here takes four bytes, so the 0xAB filler behind it reveals a write
        // past its end.
        std::vector<u8> target(8, 0xAB);
        const bool converted = convertPixels(source.data(), c.source, 1, target.data(), c.target);
        EXPECT_EQ(converted, !c.expected.empty());
        // The query must agree with the conversion's own return value, so callers can ask before
        // they convert.
        EXPECT_EQ(canConvertPixels(c.source, c.target), !c.expected.empty());
        std::vector<u8> expected = c.expected;
        expected.resize(8, 0xAB); // nothing beyond the pixel is written
        EXPECT_EQ(target, expected);
    }
}

TEST(PixelConversion, SingleColours)
{
    // Alpha is reduced to its top bit: 0x80 sets it, 0x7F does not.
    EXPECT_EQ(toA1R5G5B5(0x80FF0000), 0xFC00);
    EXPECT_EQ(toA1R5G5B5(0x7FFF0000), 0x7C00);
    EXPECT_EQ(toA4R4G4B4(0x7FF1834C), 0x7F84);
    EXPECT_EQ(toR5G6B5(0xFFFFFFFF), 0xFFFF);
    EXPECT_EQ(toR5G6B5(0x00F1834C), 0xF409);
    // This expansion only shifts, so white comes back as 0xF8, 0xFC, 0xF8. The A1R5G5B5 one copies
    // high bits into the low ones and does reach 0xFF.
    EXPECT_EQ(fromR5G6B5(0xFFFF), 0xFFF8FCF8u);
    EXPECT_EQ(fromA1R5G5B5(0x7FFF), 0x00FFFFFFu);
    EXPECT_EQ(fromA1R5G5B5(0x8000), 0xFF000000u);
    EXPECT_EQ(fromA4R4G4B4(0x1234), 0x10203040u);
    // Reduce then expand keeps the high bits.
    EXPECT_EQ(fromA1R5G5B5(toA1R5G5B5(0xFF808080)), 0xFF848484u);
}

TEST(PixelConversion, RunsStepThroughEveryPixel)
{
    const u8 r5g6b5[] = {0x00, 0xF8, 0x1F, 0x00}; // 0xF800, 0x001F
    u8 rgb[6] = {};
    ASSERT_TRUE(convertPixels(r5g6b5, ECF_R5G6B5, 2, rgb, ECF_R8G8B8));
    const u8 expected[] = {0xF8, 0, 0, 0, 0, 0xF8};
    EXPECT_EQ(0, memcmp(rgb, expected, 6));

    const u8 bytes[] = {0x10, 0x20, 0x30};
    u8 word[4] = {};
    ASSERT_TRUE(convertPixels(bytes, ECF_R8G8B8, 1, word, ECF_A8R8G8B8));
    EXPECT_EQ(word[0] | (word[1] << 8) | (word[2] << 16) | (static_cast<u32>(word[3]) << 24), 0xFF102030u);

    // Odd offsets: no alignment is needed.
    u8 unaligned[9] = {};
    const u8 words[8] = {0xFF, 0x00, 0x00, 0x80, 0x00, 0xFF, 0x00, 0xFF};
    // The two words are 0x800000FF and 0xFF00FF00: blue 0xFF becomes 0x1F and green 0xFF becomes
    // 0x3E0, each below a set alpha bit.
    ASSERT_TRUE(convertPixels(words, ECF_A8R8G8B8, 2, unaligned + 1, ECF_A1R5G5B5));
    EXPECT_EQ(unaligned[1] | (unaligned[2] << 8), 0x801F);
    EXPECT_EQ(unaligned[3] | (unaligned[4] << 8), 0x83E0);
}

TEST(PixelConversion, BadArgumentsWriteNothing)
{
    u8 target[4] = {1, 2, 3, 4};
    const u8 source[4] = {};
    EXPECT_FALSE(convertPixels(source, static_cast<EColorFormat>(7), 1, target, ECF_A8R8G8B8));
    EXPECT_FALSE(convertPixels(source, ECF_A8R8G8B8, 1, target, static_cast<EColorFormat>(-1)));
    EXPECT_FALSE(convertPixels(nullptr, ECF_A8R8G8B8, 1, target, ECF_R5G6B5));
    EXPECT_FALSE(convertPixels(source, ECF_A8R8G8B8, 1, nullptr, ECF_R5G6B5));
    // A count of zero succeeds without writing, unlike the refusals above.
    EXPECT_TRUE(convertPixels(source, ECF_A8R8G8B8, 0, target, ECF_R5G6B5));
    const u8 unchanged[4] = {1, 2, 3, 4};
    EXPECT_EQ(0, memcmp(target, unchanged, 4));
    EXPECT_EQ(getBitsPerPixelFromFormat(ECF_R8G8B8), 24u);
    EXPECT_EQ(getBitsPerPixelFromFormat(ECF_R32F), 0u);
}
