#pragma once

// Icon files (".ico") built in memory for tests: PNG pictures and Windows
// bitmaps with their transparency masks.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/RefPtr.h"
#include "engine/io/VirtualFile.h"
#include "engine/video/ImageBuffer.h"
#include "engine/video/ImageWriterPng.h"

namespace ketra::video::test
{
// The colour of each test pixel: distinct per position.
inline std::uint32_t iconColor(int x, int y, int seed)
{
    return 0xFF000000u | (static_cast<std::uint32_t>((x * 7 + seed) & 0xFF) << 16) |
           (static_cast<std::uint32_t>((y * 5 + seed) & 0xFF) << 8) | static_cast<std::uint32_t>(seed & 0xFF);
}

// Pixels at (x + y) % 3 == 0 are transparent in every test picture.
inline bool iconClear(int x, int y) { return (x + y) % 3 == 0; }

inline void put16(std::string& out, unsigned v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
inline void put32(std::string& out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

inline std::string pngPicture(int width, int height, int seed)
{
    auto image = core::adopt(new CImageBuffer(content::SContentRef(), ECF_A8R8G8B8, core::dimension2di(width, height)));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image->setPixel(static_cast<u32>(x), static_cast<u32>(y),
                            SColor(iconClear(x, y) ? 0 : iconColor(x, y, seed)));
    auto file = core::adopt(new io::CVirtualFile(core::stringw(u"icon.png"), 4096));
    CPngImageWriter writer;
    writer.writeImage(file.get(), image.get(), 0);
    std::string bytes(static_cast<size_t>(file->getSize()), '\0');
    file->seek(0);
    file->read(bytes.data(), static_cast<u32>(bytes.size()));
    return bytes;
}

// A bitmap of 32 bits (alpha in the pixels), 24 bits or 8 bits (a palette
// of the picture's colours), with the transparency mask after it.
inline std::string bitmapPicture(int width, int height, int bits, int seed)
{
    std::string out;
    put32(out, 40);
    put32(out, static_cast<std::uint32_t>(width));
    put32(out, static_cast<std::uint32_t>(height * 2));
    put16(out, 1);
    put16(out, static_cast<unsigned>(bits));
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, bits == 8 ? 256u : 0u);
    put32(out, 0);
    // With 8 bits each pixel's index is (x + y) % 256 and the palette holds
    // the colour of the first pixel with that index on row 0 or column 0.
    auto colorAt = [seed](int x, int y) { return iconColor(x, y, seed); };
    if (bits == 8)
        for (int i = 0; i < 256; ++i)
            put32(out, colorAt(i, 0) & 0x00FFFFFFu);
    const int stride = ((width * bits + 31) / 32) * 4;
    for (int y = height - 1; y >= 0; --y)
    {
        std::string row;
        for (int x = 0; x < width; ++x)
        {
            const std::uint32_t c = bits == 8 ? colorAt((x + y) % 256, 0) : colorAt(x, y);
            if (bits == 8)
                row += static_cast<char>((x + y) % 256);
            else
            {
                row += static_cast<char>(c & 0xFF);
                row += static_cast<char>((c >> 8) & 0xFF);
                row += static_cast<char>((c >> 16) & 0xFF);
                if (bits == 32)
                    row += static_cast<char>(iconClear(x, y) ? 0 : 0xFF);
            }
        }
        row.resize(static_cast<size_t>(stride), '\0');
        out += row;
    }
    const int maskStride = ((width + 31) / 32) * 4;
    for (int y = height - 1; y >= 0; --y)
    {
        std::string row(static_cast<size_t>(maskStride), '\0');
        for (int x = 0; x < width; ++x)
            if (iconClear(x, y))
                row[static_cast<size_t>(x / 8)] = static_cast<char>(row[static_cast<size_t>(x / 8)] | (0x80 >> (x % 8)));
        out += row;
    }
    return out;
}

// The colour a picture made by bitmapPicture or pngPicture shows at (x, y).
inline std::uint32_t expectedIconPixel(int x, int y, int bits, int seed)
{
    if (iconClear(x, y))
        return bits == 0 ? 0u : (bits == 8 ? iconColor((x + y) % 256, 0, seed) : iconColor(x, y, seed)) & 0x00FFFFFFu;
    return bits == 8 ? iconColor((x + y) % 256, 0, seed) : iconColor(x, y, seed);
}

struct SIconPicture
{
    int width;  // as the directory tells it
    int height;
    int bits;
    std::string bytes;
};

inline std::string iconFile(const std::vector<SIconPicture>& pictures)
{
    std::string out;
    put16(out, 0);
    put16(out, 1);
    put16(out, static_cast<unsigned>(pictures.size()));
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(pictures.size());
    for (const SIconPicture& picture : pictures)
    {
        out += static_cast<char>(picture.width >= 256 ? 0 : picture.width);
        out += static_cast<char>(picture.height >= 256 ? 0 : picture.height);
        out += '\0';
        out += '\0';
        put16(out, 1);
        put16(out, static_cast<unsigned>(picture.bits));
        put32(out, static_cast<std::uint32_t>(picture.bytes.size()));
        put32(out, offset);
        offset += static_cast<std::uint32_t>(picture.bytes.size());
    }
    for (const SIconPicture& picture : pictures)
        out += picture.bytes;
    return out;
}
} // namespace ketra::video::test
