/*
 * Converts runs of pixels between five packed colour formats. convertPixels is the checked entry:
 * it asks canConvertPixels whether the pair is supported, copies when both formats match, and
 * otherwise calls the row routine found in a table indexed by source and target. The row routines
 * do no checks of their own; they walk forward over count pixels, and several share the
 * single-colour helpers that pack or unpack one 32-bit A8R8G8B8 value. Narrowing drops low bits
 * without rounding or dithering, and a source without alpha becomes opaque where the target has
 * alpha.
 */
#include "engine/video/PixelConversion.h"

#include <cstring>

#include "engine/core/Logger.h"
#include "engine/video/LittleEndian.h"

namespace ketra::video
{
namespace
{
inline const u8* bytes(const void* p) { return static_cast<const u8*>(p); }
inline u8* bytes(void* p) { return static_cast<u8*>(p); }

// Guards the 5 by 5 table: findConverter indexes it with the raw enum values, so both formats must
// pass this test first. The range test relies on the five formats being consecutive in the enum.
bool isImageFormat(EColorFormat format) { return format >= ECF_A1R5G5B5 && format <= ECF_A8R8G8B8; }

using RowConverter = void (*)(const void*, s32, void*);

// Routine per (source, target); null where the pair has no routine.  The
// diagonal is handled as a copy.
RowConverter findConverter(EColorFormat source, EColorFormat target)
{
    static const RowConverter table[5][5] = {
        // A1R5G5B5 source
        {nullptr, nullptr, convertA1R5G5B5toR5G6B5, convertA1R5G5B5toR8G8B8, convertA1R5G5B5toA8R8G8B8},
        // A4R4G4B4 source
        {nullptr, nullptr, nullptr, nullptr, nullptr},
        // R5G6B5 source
        {convertR5G6B5toA1R5G5B5, nullptr, nullptr, convertR5G6B5toR8G8B8, convertR5G6B5toA8R8G8B8},
        // R8G8B8 source
        {convertR8G8B8toA1R5G5B5, nullptr, convertR8G8B8toR5G6B5, nullptr, convertR8G8B8toA8R8G8B8},
        // A8R8G8B8 source
        {convertA8R8G8B8toA1R5G5B5, convertA8R8G8B8toA4R4G4B4, convertA8R8G8B8toR5G6B5, convertA8R8G8B8toR8G8B8,
         nullptr},
    };
    return table[source][target];
}
} // namespace

// Answers 0 for a format outside the five, so a caller that divides by the result must rule that
// out.
u32 getBitsPerPixelFromFormat(EColorFormat format)
{
    switch (format)
    {
    case ECF_A1R5G5B5:
    case ECF_A4R4G4B4:
    case ECF_R5G6B5:
        return 16;
    case ECF_R8G8B8:
        return 24;
    case ECF_A8R8G8B8:
        return 32;
    default:
        return 0;
    }
}

// Only the top bit of alpha survives, so alpha 128 and above becomes 1. For example 0x80FF8040
// packs to 0xFE08: alpha 1, red 31, green 16, blue 8.
u16 toA1R5G5B5(u32 color)
{
    return static_cast<u16>(((color >> 16) & 0x8000) | ((color >> 9) & 0x7C00) | ((color >> 6) & 0x03E0) |
                            ((color >> 3) & 0x001F));
}

u16 toA4R4G4B4(u32 color)
{
    return static_cast<u16>(((color >> 16) & 0xF000) | ((color >> 12) & 0x0F00) | ((color >> 8) & 0x00F0) |
                            ((color >> 4) & 0x000F));
}

u16 toR5G6B5(u32 color)
{
    return static_cast<u16>(((color >> 8) & 0xF800) | ((color >> 5) & 0x07E0) | ((color >> 3) & 0x001F));
}

// Repeats the top three bits of each 5-bit channel in the low bits, so the full range is reached:
// 31 becomes 255, 16 becomes 132 and 0 stays 0.
u32 fromA1R5G5B5(u16 pixel)
{
    const u32 r = (pixel >> 10) & 0x1F;
    const u32 g = (pixel >> 5) & 0x1F;
    const u32 b = pixel & 0x1F;
    const u32 a = (pixel & 0x8000) ? 0xFF000000u : 0u;
    return a | (((r << 3) | (r >> 2)) << 16) | (((g << 3) | (g >> 2)) << 8) | ((b << 3) | (b >> 2));
}

// Each 4-bit value moves to the high half of its byte and the low half stays zero, so 15 becomes
// 240.
u32 fromA4R4G4B4(u16 pixel)
{
    return ((pixel & 0xF000u) << 16) | ((pixel & 0x0F00u) << 12) | ((pixel & 0x00F0u) << 8) | ((pixel & 0x000Fu) << 4);
}

// Shifts without filling the low bits, so 0xFFFF becomes 0xFFF8FCF8.
u32 fromR5G6B5(u16 pixel)
{
    return 0xFF000000u | ((pixel & 0xF800u) << 8) | ((pixel & 0x07E0u) << 5) | ((pixel & 0x001Fu) << 3);
}

void convertA1R5G5B5toR5G6B5(const void* in, s32 count, void* out)
{
    const u8* s = bytes(in);
    u8* d = bytes(out);
    for (s32 i = 0; i < count; ++i, s += 2, d += 2)
    {
        const u32 p = load16(s);
        // Red and green move up one place together; the mask removes the alpha bit, now bit 16,
        // and leaves green's new lowest bit zero. 0x7FFF gives 0xFFDF.
        store16(d, ((p << 1) & 0xFFC0) | (p & 0x1F));
    }
}

// Writes bytes in the order red, green, blue and drops alpha. Channels are only shifted, so 31
// gives 248 here, while fromA1R5G5B5 gives 255.
void convertA1R5G5B5toR8G8B8(const void* in, s32 count, void* out)
{
    const u8* s = bytes(in);
    u8* d = bytes(out);
    for (s32 i = 0; i < count; ++i, s += 2, d += 3)
    {
        const u32 p = load16(s);
        d[0] = static_cast<u8>(((p >> 10) & 0x1F) << 3);
        d[1] = static_cast<u8>(((p >> 5) & 0x1F) << 3);
        d[2] = static_cast<u8>((p & 0x1F) << 3);
    }
}

void convertA1R5G5B5toA8R8G8B8(const void* in, s32 count, void* out)
{
    const u8* s = bytes(in);
    u8* d = bytes(out);
    for (s32 i = 0; i < count; ++i, s += 2, d += 4)
        store32(d, fromA1R5G5B5(load16(s)));
}

void convertR5G6B5toA1R5G5B5(const void* in, s32 count, void* out)
{
    const u8* s = bytes(in);
    u8* d = bytes(out);
    for (s32 i = 0; i < count; ++i, s += 2, d += 2)
    {
        const u32 p = load16(s);
        // The mask clears green's lowest bit before the shift, which would otherwise land in
        // blue's top bit.
        store16(d, 0x8000 | ((p & 0xFFC0) >> 1) | (p & 0x1F));
    }
}

void convertR5G6B5toR8G8B8(const void* in, s32 count, void* out)
{
    const u8* s = bytes(in);
    u8* d = bytes(out);
    for (s32 i = 0; i < count; ++i, s += 2, d += 3)
    {
        const u32 p = load16(s);
        d[0] = static_cast<u8>((p >> 11) << 3);
        d[1] = static_cast<u8>(((p >> 5) & 0x3F) << 2);
        d[2] = static_cast<u8>((p & 0x1F) << 3);
    }
}

void convertR5G6B5toA8R8G8B8(const void* in, s32 count, void* out)
{
    const u8* s = bytes(in);
    u8* d = bytes(out);
    for (s32 i = 0; i < count; ++i, s += 2, d += 4)
        store32(d, fromR5G6B5(load16(s)));
}

void convertR8G8B8toA1R5G5B5(const void* in, s32 count, void* out)
{
    const u8* s = bytes(in);
    u8* d = bytes(out);
    // Bytes 255, 128, 64 give 31, 16 and 8, which pack with the alpha bit to 0xFE08.
    for (s32 i = 0; i < count; ++i, s += 3, d += 2)
        store16(d, 0x8000 | ((s[0] >> 3) << 10) | ((s[1] >> 3) << 5) | (s[2] >> 3));
}

void convertR8G8B8toR5G6B5(const void* in, s32 count, void* out)
{
    const u8* s = bytes(in);
    u8* d = bytes(out);
    for (s32 i = 0; i < count; ++i, s += 3, d += 2)
        store16(d, ((s[0] >> 3) << 11) | ((s[1] >> 2) << 5) | (s[2] >> 3));
}

void convertR8G8B8toA8R8G8B8(const void* in, s32 count, void* out)
{
    const u8* s = bytes(in);
    u8* d = bytes(out);
    for (s32 i = 0; i < count; ++i, s += 3, d += 4)
        store32(d, 0xFF000000u | (static_cast<u32>(s[0]) << 16) | (static_cast<u32>(s[1]) << 8) | s[2]);
}

void convertA8R8G8B8toA1R5G5B5(const void* in, s32 count, void* out)
{
    const u8* s = bytes(in);
    u8* d = bytes(out);
    for (s32 i = 0; i < count; ++i, s += 4, d += 2)
        store16(d, toA1R5G5B5(load32(s)));
}

void convertA8R8G8B8toA4R4G4B4(const void* in, s32 count, void* out)
{
    const u8* s = bytes(in);
    u8* d = bytes(out);
    for (s32 i = 0; i < count; ++i, s += 4, d += 2)
        store16(d, toA4R4G4B4(load32(s)));
}

void convertA8R8G8B8toR5G6B5(const void* in, s32 count, void* out)
{
    const u8* s = bytes(in);
    u8* d = bytes(out);
    for (s32 i = 0; i < count; ++i, s += 4, d += 2)
        store16(d, toR5G6B5(load32(s)));
}

void convertA8R8G8B8toR8G8B8(const void* in, s32 count, void* out)
{
    const u8* s = bytes(in);
    u8* d = bytes(out);
    for (s32 i = 0; i < count; ++i, s += 4, d += 3)
    {
        // Word bytes are blue, green, red, alpha.
        d[0] = s[2];
        d[1] = s[1];
        d[2] = s[0];
    }
}

// Matching formats count as convertible although the table's diagonal is null. A4R4G4B4 can be
// reached only from itself and from A8R8G8B8, and converts only to itself.
bool canConvertPixels(EColorFormat sourceFormat, EColorFormat targetFormat)
{
    if (!isImageFormat(sourceFormat) || !isImageFormat(targetFormat))
        return false;
    return sourceFormat == targetFormat || findConverter(sourceFormat, targetFormat) != nullptr;
}

bool convertPixels(const void* source, EColorFormat sourceFormat, s32 count, void* target,
                   EColorFormat targetFormat)
{
    // Checked before the pointers and count, so an unsupported pair is logged and refused even for
    // zero pixels.
    if (!canConvertPixels(sourceFormat, targetFormat))
    {
        core::stringc text("No pixel conversion from format ");
        text += static_cast<s32>(sourceFormat);
        text += " to format ";
        text += static_cast<s32>(targetFormat);
        text += "; target left unchanged";
        logLine(text, LOG_WARNING);
        return false;
    }
    // Zero pixels succeed, even with null pointers; a negative count, or a null pointer with
    // pixels to convert, fails without a log line.
    if (!source || !target || count <= 0)
        return count == 0;

    if (sourceFormat == targetFormat)
    {
        const u32 bytesPerPixel = getBitsPerPixelFromFormat(sourceFormat) / 8;
        // memmove allows the two runs to overlap. The row routines give no such allowance: a
        // widening one run in place would overwrite pixels it has not read yet.
        std::memmove(target, source, static_cast<size_t>(count) * bytesPerPixel);
        return true;
    }
    // The lookup cannot be null here, because canConvertPixels accepted the pair and equal formats
    // have already returned.
    findConverter(sourceFormat, targetFormat)(source, count, target);
    return true;
}
} // namespace ketra::video
