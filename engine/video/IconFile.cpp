/*
 * Turns an icon file into one A8R8G8B8 image. The whole file is read into memory, its directory is
 * checked, and entries whose data would lie outside the file are dropped. The rest are sorted from
 * largest to smallest and tried in turn until one decodes, either as a PNG or as a headerless
 * bitmap. The decoders work on pointers into that one buffer, so they rely on the range check made
 * before the sort.
 */
#include "engine/video/IconFile.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/Logger.h"
#include "engine/core/RefPtr.h"
#include "engine/io/BufferFile.h"
#include "engine/video/ImageLoaderPng.h"

namespace ketra::video
{
namespace
{
// Icons larger than this are not icons.
constexpr s32 kMaxIconSide = 1024;
// Also keeps every size and offset accepted below within s32, which the casts to signed sizes
// need.
constexpr u32 kMaxIconFileSize = 64u << 20;

u16 read16(const u8* p) { return static_cast<u16>(p[0] | (p[1] << 8)); }
// The top byte is widened before the shift, because a byte of 128 or more moved up by 24 does not
// fit a signed int.
u32 read32(const u8* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<u32>(p[3]) << 24); }

struct SEntry
{
    // Width times height as the directory states them; used for ordering only, as the decoders
    // take the real size from the picture itself.
    s64 pixels;
    u32 bits;
    u32 offset;
    u32 size;
};

CImageBuffer* readPngEntry(const u8* data, u32 size, const core::stringw& name)
{
    // The file object takes ownership of its buffer, so it gets a copy and not a pointer into the
    // caller's bytes.
    std::unique_ptr<u8[]> copy(new u8[size]);
    std::memcpy(copy.get(), data, size);
    auto file = core::adopt(new io::CBufferFile(std::move(copy), static_cast<s32>(size), name));
    CImageBuffer* decoded = readPngImage(file.get(), content::SContentRef());
    file.reset();
    if (!decoded || decoded->getColorFormat() == ECF_A8R8G8B8)
        return decoded;
    // The converted copy replaces the decoded picture.
    const auto held = core::adopt(decoded);
    // The conversion reads the decoded picture, which held releases only when the function
    // returns; the caller receives the new image.
    return new CImageBuffer(content::SContentRef(), ECF_A8R8G8B8, decoded);
}

// A Windows bitmap without its file header: the colour rows, then the
// one-bit transparency mask, both bottom row first, rows padded to 4 bytes.
CImageBuffer* readBitmapEntry(const u8* data, u32 size)
{
    // The fields read below end at byte 36, so this check must come before them.
    if (size < 40)
        return nullptr;
    const u32 headerSize = read32(data);
    const s32 width = static_cast<s32>(read32(data + 4));
    const s32 doubledHeight = static_cast<s32>(read32(data + 8));
    const u32 bits = read16(data + 14);
    const u32 compression = read32(data + 16);
    u32 paletteCount = read32(data + 32);
    // The height counts the colour rows and the mask rows.
    if (headerSize < 40 || headerSize > size || width <= 0 || width > kMaxIconSide || doubledHeight <= 0 ||
        doubledHeight / 2 > kMaxIconSide || doubledHeight / 2 == 0)
        return nullptr;
    // A 32 x 32 icon stores 64 here: 32 colour rows and 32 mask rows.
    const s32 height = doubledHeight / 2;
    if (compression != 0 && !(compression == 3 && bits == 32))
        return nullptr;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return nullptr;
    if (bits <= 8)
    {
        // Zero means a full palette, and a count too large for the bit depth is cut to it: 4 bits
        // give 16 entries.
        if (paletteCount == 0 || paletteCount > (1u << bits))
            paletteCount = 1u << bits;
    }
    else
        paletteCount = 0;
    // Bit fields (three masks after the header) name the usual layout.
    const u64 paletteAt = headerSize + (compression == 3 && headerSize == 40 ? 12u : 0u);
    // The offsets are 64-bit so that a large header size or picture cannot wrap them past the size
    // check below.
    const u64 colourAt = paletteAt + paletteCount * 4ull;
    // Rounds the row up to whole 32-bit words: 17 pixels of 24 bits are 408 bits, so 13 words or
    // 52 bytes.
    const u64 colourStride = ((static_cast<u64>(width) * bits + 31) / 32) * 4;
    const u64 maskAt = colourAt + colourStride * static_cast<u64>(height);
    const u64 maskStride = ((static_cast<u64>(width) + 31) / 32) * 4;
    // The mask starts where the colour rows end, so this proves that header, palette and all
    // colour rows lie inside the entry.
    if (maskAt > size)
        return nullptr;
    // Some icons leave the mask out; then every pixel is opaque.
    const bool hasMask = maskAt + maskStride * static_cast<u64>(height) <= size;

    CImageBuffer* image = new CImageBuffer(content::SContentRef(), ECF_A8R8G8B8, core::dimension2di(width, height));
    u32* out = static_cast<u32*>(image->getData());
    bool anyAlpha = false;
    for (s32 row = 0; row < height; ++row)
    {
        // The image is stored top row first, so row 0 is taken from the last stored row.
        const u8* source = data + colourAt + colourStride * static_cast<u64>(height - 1 - row);
        u32* target = out + static_cast<s64>(row) * width;
        for (s32 x = 0; x < width; ++x)
        {
            u32 argb = 0;
            if (bits == 32)
            {
                const u8* p = source + x * 4;
                argb = (static_cast<u32>(p[3]) << 24) | (p[2] << 16) | (p[1] << 8) | p[0];
                // Remembers whether any pixel has alpha at all; the mask step below depends on it.
                anyAlpha = anyAlpha || p[3] != 0;
            }
            else if (bits == 24)
            {
                const u8* p = source + x * 3;
                argb = 0xFF000000u | (p[2] << 16) | (p[1] << 8) | p[0];
            }
            else
            {
                const u32 perByte = 8 / bits;
                // The leftmost pixel sits in the highest bits: with 4 bits, x = 0 shifts by 4 and
                // x = 1 by 0.
                const u32 shift = 8 - bits * (1 + static_cast<u32>(x) % perByte);
                const u32 index = (source[x / static_cast<s32>(perByte)] >> shift) & ((1u << bits) - 1);
                // An index beyond a shortened palette becomes opaque black, so nothing past the
                // palette is read as a colour.
                if (index < paletteCount)
                {
                    const u8* p = data + paletteAt + index * 4;
                    argb = 0xFF000000u | (p[2] << 16) | (p[1] << 8) | p[0];
                }
                else
                    argb = 0xFF000000u;
            }
            target[x] = argb;
        }
    }
    // A 32-bit picture carries its own alpha; an all-clear one (written
    // without alpha) and the others take it from the mask.
    const bool useMask = bits != 32 || !anyAlpha;
    for (s32 row = 0; row < height && useMask; ++row)
    {
        const u8* mask = data + maskAt + maskStride * static_cast<u64>(height - 1 - row);
        u32* target = out + static_cast<s64>(row) * width;
        for (s32 x = 0; x < width; ++x)
        {
            // A set mask bit means transparent. Testing hasMask first keeps absent mask bytes from
            // being read.
            const bool clear = hasMask && ((mask[x / 8] >> (7 - x % 8)) & 1) != 0;
            target[x] = clear ? (target[x] & 0x00FFFFFFu) : (target[x] | 0xFF000000u);
        }
    }
    return image;
}
} // namespace

CImageBuffer* readLargestIconImage(io::IReadFile* file)
{
    if (!file)
        return nullptr;
    const core::stringw name = file->getFileName();
    const s32 fileSize = file->getSize();
    // Logs the reason with the file name and gives null, so each failure can be returned in one
    // statement.
    auto fail = [&name](const c16* why) -> CImageBuffer* {
        core::stringw line(u"Could not read the icon file ");
        line += name;
        line += u": ";
        line += why;
        CLogger::getInstance()->log(line, LOG_WARNING);
        return nullptr;
    };
    if (fileSize < 6 || static_cast<u32>(fileSize) > kMaxIconFileSize)
        return fail(u"not an icon file");
    std::vector<u8> bytes(static_cast<size_t>(fileSize));
    file->seek(0);
    if (file->read(bytes.data(), static_cast<u32>(fileSize)) != fileSize)
        return fail(u"it cannot be read");
    const u8* data = bytes.data();
    const u32 count = read16(data + 4);
    // The count is 16 bits wide, so the directory size cannot overflow: at most 6 + 65535 * 16.
    if (read16(data) != 0 || read16(data + 2) != 1 || count == 0 || 6u + count * 16u > static_cast<u32>(fileSize))
        return fail(u"not an icon file");

    std::vector<SEntry> entries;
    for (u32 i = 0; i < count; ++i)
    {
        const u8* e = data + 6 + i * 16;
        // A side is stored in one byte, where 0 stands for 256.
        const s64 width = e[0] ? e[0] : 256;
        const s64 height = e[1] ? e[1] : 256;
        const u32 size = read32(e + 8);
        const u32 offset = read32(e + 12);
        // Comparing against the space left after the offset avoids the sum offset + size, which
        // could wrap. A bad entry is skipped without giving up the others.
        if (size == 0 || offset >= static_cast<u32>(fileSize) || size > static_cast<u32>(fileSize) - offset)
            continue;
        entries.push_back({width * height, read16(e + 6), offset, size});
    }
    // 48 x 48 (2304 pixels) comes before 32 x 32 (1024); with equal pixels more bits win, and full
    // ties keep their order in the file.
    std::stable_sort(entries.begin(), entries.end(), [](const SEntry& a, const SEntry& b) {
        return a.pixels != b.pixels ? a.pixels > b.pixels : a.bits > b.bits;
    });
    static const u8 pngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    for (const SEntry& entry : entries)
    {
        const u8* picture = data + entry.offset;
        // The directory does not say which kind an entry is, so its first eight bytes decide;
        // shorter entries go to the bitmap reader, which refuses them.
        CImageBuffer* image = entry.size >= 8 && std::memcmp(picture, pngSignature, 8) == 0
                                  ? readPngEntry(picture, entry.size, name)
                                  : readBitmapEntry(picture, entry.size);
        if (image)
            return image;
    }
    return fail(u"no picture in it can be read");
}
} // namespace ketra::video
