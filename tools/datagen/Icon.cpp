/*
 * Draws one SVG and packs it at several sizes into a single icon file. The full-size picture is
 * the source of each smaller one, and each is encoded to PNG in memory, because the directory in
 * front needs the byte lengths before the picture data can be placed. The order of the sizes array
 * ties everything together: encoded pictures, directory entries and picture data follow it.
 */
#include "tools/datagen/Icon.h"

#include "engine/core/RefPtr.h"
#include "engine/io/VirtualFile.h"
#include "engine/video/ImageBuffer.h"
#include "engine/video/ImageWriterPng.h"
#include "tools/datagen/Art.h"

namespace datagen
{
namespace
{
// The picture at a smaller size: each target pixel averages the source
// pixels whose centres fall into it, weighted by their alpha.
Picture shrink(const Picture& source, int side)
{
    Picture out;
    out.resize(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            // Neighbouring ranges share their bounds, so no source pixel is skipped or counted
            // twice. From 256 to 48 the first columns cover 0 to 5, 5 to 10 and 10 to 16, the
            // upper bound excluded.
            const int x0 = x * source.width / side, x1 = (x + 1) * source.width / side;
            const int y0 = y * source.height / side, y1 = (y + 1) * source.height / side;
            double r = 0, g = 0, b = 0, a = 0;
            int count = 0;
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx)
                {
                    const uint32_t p = source.row(sy)[sx];
                    const uint32_t pa = Picture::alpha(p);
                    // Without the weight, transparent pixels would darken the edges: one opaque
                    // white pixel and one clear black one average to white at alpha 128.
                    r += Picture::red(p) * pa;
                    g += Picture::green(p) * pa;
                    b += Picture::blue(p) * pa;
                    a += pa;
                    ++count;
                }
            auto channel = [](double value) { return static_cast<uint32_t>(static_cast<uint8_t>(value)); };
            // Alpha divides by the pixel count, colour by the alpha sum. The count can be 0 when
            // side is larger than the source, and the guards avoid dividing by 0.
            const uint32_t alpha = channel(count ? a / count + 0.5 : 0);
            out.row(y)[x] = a > 0
                                ? Picture::word(channel(r / a + 0.5), channel(g / a + 0.5), channel(b / a + 0.5), alpha)
                                : Picture::word(0, 0, 0, alpha);
        }
    return out;
}

bool encodePng(const Picture& picture, std::string& bytes)
{
    using namespace ketra;
    // The image borrows the picture's words; the writer only reads them.
    const auto image = core::adopt(new video::CImageBuffer(content::SContentRef(), video::ECF_A8R8G8B8,
                                                           core::dimension2di(picture.width, picture.height),
                                                           const_cast<uint32_t*>(picture.argb.data()), true, false));
    const auto file = core::adopt(new io::CVirtualFile(core::stringw(u"icon.png"), 4096));
    const bool ok = video::CPngImageWriter().writeImage(file.get(), image.get(), 0);
    bytes.assign(static_cast<size_t>(file->getSize()), '\0');
    // Writing leaves the position at the end, so reading starts with a step back.
    file->seek(0);
    file->read(bytes.data(), static_cast<u32>(bytes.size()));
    return ok && !bytes.empty();
}

void put16(std::string& out, unsigned value)
{
    // Low byte first: 0x0120 is stored as 20 01.
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& out, uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}
} // namespace

bool buildIcon(const fs::path& svgFile, const fs::path& iconFile)
{
    // Data without an icon makes a game without one.
    std::error_code error;
    if (!fs::exists(svgFile, error))
        return true;
    std::string svg;
    if (!readTextFile(svgFile, svg))
    {
        fail(svgFile.string() + ": cannot read");
        return false;
    }
    Picture full;
    if (!renderSvg(svg, svgFile.string(), full))
        return false;
    // The first directory entry stands for exactly this size, and the full picture goes in without
    // scaling.
    if (full.width != 256 || full.height != 256)
    {
        fail(svgFile.string() + ": the icon is drawn at 256 x 256");
        return false;
    }
    const int sides[] = {256, 48, 32, 16};
    std::vector<std::string> pictures;
    for (int side : sides)
    {
        std::string bytes;
        if (!encodePng(side == 256 ? full : shrink(full, side), bytes))
        {
            fail(iconFile.string() + ": cannot encode the " + std::to_string(side) + " pixel picture");
            return false;
        }
        pictures.push_back(bytes);
    }
    // The icon directory, then the pictures in the same order.
    std::string out;
    put16(out, 0);
    put16(out, 1);
    put16(out, static_cast<unsigned>(pictures.size()));
    // Offsets count from the start of the file: a 6-byte header and four 16-byte entries put the
    // first picture at 70.
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(pictures.size());
    for (size_t i = 0; i < pictures.size(); ++i)
    {
        // Width and height have one byte each, and 0 stands for 256.
        out += static_cast<char>(sides[i] == 256 ? 0 : sides[i]);
        out += static_cast<char>(sides[i] == 256 ? 0 : sides[i]);
        out += '\0';
        out += '\0';
        put16(out, 1);
        put16(out, 32);
        put32(out, static_cast<uint32_t>(pictures[i].size()));
        put32(out, offset);
        offset += static_cast<uint32_t>(pictures[i].size());
    }
    for (const std::string& picture : pictures)
        out += picture;
    if (!writeBytes(iconFile, out.data(), out.size()))
    {
        fail(iconFile.string() + ": cannot write");
        return false;
    }
    return true;
}
} // namespace datagen
