#include "tests/game/player/ScreenProbe.h"

#include <cstdio>
#include <utility>

#include "engine/content/ContentServices.h"
#include "engine/core/ContentRef.h"
#include "engine/core/RefPtr.h"
#include "engine/io/DiskWriteFile.h"
#include "engine/video/ImageBuffer.h"
#include "engine/video/ImageCodecManager.h"

using namespace ketra;

namespace game::test
{
namespace
{
uint32_t readBig32(const std::string& bytes, size_t at)
{
    if (at + 4 > bytes.size())
        return 0;
    return (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 8) |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3]));
}

int shiftOf(uint32_t mask)
{
    int shift = 0;
    while (mask && !(mask & 1u))
    {
        mask >>= 1;
        ++shift;
    }
    return shift;
}
} // namespace

uint32_t SScreenShot::at(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
}

SScreenShot SScreenShot::fromXwd(const std::string& bytes)
{
    SScreenShot shot;
    const uint32_t headerSize = readBig32(bytes, 0);
    const uint32_t format = readBig32(bytes, 8);
    const uint32_t width = readBig32(bytes, 16);
    const uint32_t height = readBig32(bytes, 20);
    const uint32_t byteOrder = readBig32(bytes, 28);
    const uint32_t bitsPerPixel = readBig32(bytes, 44);
    const uint32_t bytesPerLine = readBig32(bytes, 48);
    const uint32_t redMask = readBig32(bytes, 56);
    const uint32_t greenMask = readBig32(bytes, 60);
    const uint32_t blueMask = readBig32(bytes, 64);
    const uint32_t colours = readBig32(bytes, 76);
    if (headerSize < 100 || format != 2 || (bitsPerPixel != 32 && bitsPerPixel != 24) || width == 0 ||
        height == 0 || width > 16384 || height > 16384 || bytesPerLine < width * (bitsPerPixel / 8) ||
        colours > 65536)
        return shot;
    const size_t start = static_cast<size_t>(headerSize) + static_cast<size_t>(colours) * 12u;
    if (start + static_cast<size_t>(bytesPerLine) * height > bytes.size())
        return shot;
    const int step = static_cast<int>(bitsPerPixel / 8);
    shot.width = static_cast<int>(width);
    shot.height = static_cast<int>(height);
    shot.pixels.resize(static_cast<size_t>(width) * height);
    const int rs = shiftOf(redMask), gs = shiftOf(greenMask), bs = shiftOf(blueMask);
    for (uint32_t y = 0; y < height; ++y)
    {
        const size_t line = start + static_cast<size_t>(y) * bytesPerLine;
        for (uint32_t x = 0; x < width; ++x)
        {
            uint32_t value = 0;
            for (int i = 0; i < step; ++i)
            {
                const uint32_t b = static_cast<uint8_t>(bytes[line + x * static_cast<uint32_t>(step) + i]);
                value |= byteOrder == 0 ? b << (8 * i) : b << (8 * (step - 1 - i));
            }
            const uint32_t r = (value & redMask) >> rs;
            const uint32_t g = (value & greenMask) >> gs;
            const uint32_t bl = (value & blueMask) >> bs;
            shot.pixels[static_cast<size_t>(y) * width + x] = (r << 16) | (g << 8) | bl;
        }
    }
    return shot;
}

SScreenShot SScreenShot::take()
{
    std::string bytes;
    if (FILE* pipe = popen("xwd -root -screen -silent 2>/dev/null", "r"))
    {
        char buffer[65536];
        size_t got = 0;
        while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
            bytes.append(buffer, got);
        pclose(pipe);
    }
    return fromXwd(bytes);
}

bool SScreenShot::savePng(const std::string& path) const
{
    if (!valid())
        return false;
    auto image = core::adopt(
        new video::CImageBuffer(content::SContentRef(), video::ECF_A8R8G8B8, core::dimension2di(width, height)));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image->setPixel(static_cast<u32>(x), static_cast<u32>(y), video::SColor(0xff000000u | at(x, y)));
    auto out = core::adopt(new io::CDiskWriteFile(core::stringw(core::stringc(path.c_str())), false));
    const bool written = content::getImageCodecManager()->writeImageFile(image.get(), out.get());
    return written;
}

bool goldAt(const SScreenShot& s, int x, int y)
{
    return s.red(x, y) > 200 && s.green(x, y) > 140 && s.blue(x, y) < 120;
}

bool studioCard(const SScreenShot& s)
{
    for (auto [x, y] : {std::pair{60, 60}, std::pair{1300, 700}})
        if (!(s.red(x, y) > 225 && s.green(x, y) > 205 && s.blue(x, y) > 160 && s.red(x, y) - s.blue(x, y) > 15))
            return false;
    return true;
}

bool engineCard(const SScreenShot& s)
{
    for (auto [x, y] : {std::pair{60, 60}, std::pair{1300, 700}})
        if (!(s.blue(x, y) > s.red(x, y) + 40 && s.red(x, y) < 90))
            return false;
    return true;
}

bool introBar(const SScreenShot& s)
{
    for (auto [x, y] : {std::pair{486, 674}, std::pair{880, 674}, std::pair{683, 662}})
        if (!(s.red(x, y) < 150 && s.red(x, y) > s.blue(x, y) + 20 && s.green(x, y) < 110))
            return false;
    return true;
}

bool mainMenu(const SScreenShot& s)
{
    for (int y : {362, 430, 498, 566, 634})
        if (!goldAt(s, 585, y))
            return false;
    return true;
}

bool mapScreen(const SScreenShot& s)
{
    return goldAt(s, 965, 732) && goldAt(s, 1145, 732);
}
} // namespace game::test
