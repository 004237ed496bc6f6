/*
 * Takes pictures of the X screen and judges from a few pixels what the game shows there. Box
 * lookups search a scene file's text for a node's name and read its numbers, without a parser; the
 * notice check then probes the screen at the boxes so found. The other screen checks probe fixed
 * points. Pixels outside a picture read as 0, and each screen check needs a bright or tinted pixel
 * somewhere, so a failed or too small picture answers false.
 */
#include "tests/game/player/ScreenProbe.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "engine/content/ContentServices.h"
#include "engine/core/ContentRef.h"
#include "engine/core/RefPtr.h"
#include "engine/io/DiskWriteFile.h"
#include "engine/platform/X11Window.h"
#include "engine/video/ImageBuffer.h"
#include "engine/video/ImageCodecManager.h"
#include "engine/video/PixelConversion.h"
#include "tests/game/player/PlayerSession.h"

using namespace ketra;

namespace game::test
{
namespace
{
// The value is two numbers split by a semicolon. On false, a and b keep what the caller put there,
// which is how a missing property stays zero in a box.
bool readVector(const std::string& properties, const std::string& name, int& a, int& b)
{
    const std::string key = "Name=\"" + name + "\" Value=\"";
    const size_t at = properties.find(key);
    if (at == std::string::npos)
        return false;
    const size_t start = at + key.size();
    const size_t split = properties.find(';', start);
    if (split == std::string::npos)
        return false;
    a = static_cast<int>(std::stof(properties.substr(start, split - start)));
    // The rest of the text may follow the second number, since stof stops at the first character
    // that is no part of it. The casts cut toward zero: "12.7;-3.5" gives 12 and -3.
    b = static_cast<int>(std::stof(properties.substr(split + 1)));
    return true;
}
} // namespace

SNodeBox nodeBox(const std::filesystem::path& file, const std::string& name)
{
    SNodeBox box;
    const std::string text = readTextFile(file);
    const size_t at = text.find("<string Name=\"Name\" Value=\"" + name + "\"/>");
    if (at == std::string::npos)
        return box;
    // Ends at this node's own closing tag, so that a property it lacks is not taken from a later
    // node. Properties written before the name are not seen.
    const std::string properties = text.substr(at, text.find("</Properties>", at) - at);
    box.found = true;
    readVector(properties, "Position", box.x, box.y);
    readVector(properties, "Bounds", box.width, box.height);
    return box;
}

// With start_panel at 100;50 and play_button at 20;30, "start_panel/play_button" gives 120, 80.
// One name not found makes the whole box not found.
SNodeBox nodePathBox(const std::filesystem::path& file, const std::string& path)
{
    const std::string text = readTextFile(file);
    SNodeBox box;
    size_t from = 0;
    int parentX = 0, parentY = 0;
    for (size_t start = 0; start <= path.size();)
    {
        // The last name has no slash after it, so its end is the path's size; start then becomes
        // size + 1, which ends the loop.
        const size_t end = std::min(path.find('/', start), path.size());
        const size_t at = text.find("<string Name=\"Name\" Value=\"" + path.substr(start, end - start) + "\"/>", from);
        if (at == std::string::npos)
            return {};
        const std::string properties = text.substr(at, text.find("</Properties>", at) - at);
        box = {true, 0, 0, 0, 0};
        readVector(properties, "Position", box.x, box.y);
        readVector(properties, "Bounds", box.width, box.height);
        box.x += parentX;
        box.y += parentY;
        parentX = box.x;
        parentY = box.y;
        // The next name is searched only behind this one, by order in the text; nesting is not
        // checked.
        from = at + 1;
        start = end + 1;
    }
    return box;
}

bool parchment(const SScreenShot& s, int x, int y)
{
    return s.red(x, y) > 225 && s.green(x, y) > 205 && s.blue(x, y) > 150 && s.blue(x, y) < 225;
}

// The right and bottom edges are not counted, so a box without width or height has no ink.
int inkPixels(const SScreenShot& s, int left, int top, int right, int bottom)
{
    int dark = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            dark += s.red(x, y) < 140 && s.green(x, y) < 120 ? 1 : 0;
    return dark;
}

SNoticeLook noticeLook(const std::filesystem::path& data)
{
    const std::filesystem::path file = data / "assets" / "scenes" / "NoticeScene.kscn";
    return {nodeBox(file, "Panel"), nodeBox(file, "Question"), nodeBox(file, "NoButton")};
}

// A panel that was not found has width 0, so its right edge is at -22, outside the picture, and
// the answer is false.
bool SNoticeLook::shown(const SScreenShot& s) const
{
    // Inside the corners' rounding; the button's face left of its caption.
    const int left = panel.x + 22, right = panel.x + panel.width - 22;
    const int top = panel.y + 16, bottom = panel.y + panel.height - 16;
    return parchment(s, left, top) && parchment(s, right, top) && parchment(s, left, bottom) &&
           parchment(s, right, bottom) && goldAt(s, ok.x + 12, ok.centreY()) &&
           inkPixels(s, text.x, text.y, text.x + text.width, text.y + text.height) > 200;
}

SScreenShot SScreenShot::take()
{
    SScreenShot shot;
    shot.retake();
    return shot;
}

bool SScreenShot::retake()
{
    // Pixels another picture still shows are left to it.
    if (!m_pixels || m_pixels.use_count() > 1)
        m_pixels = std::make_shared<std::vector<uint32_t>>();
    int readWidth = 0, readHeight = 0;
    if (!platform::x11ReadScreenPixels(readWidth, readHeight, *m_pixels))
    {
        // With no size, valid is false and at returns 0 before it touches the buffer, whatever the
        // failed read left there.
        width = height = 0;
        return false;
    }
    width = readWidth;
    height = readHeight;
    return true;
}

bool SScreenShot::savePng(const std::string& path) const
{
    // Also keeps a picture never read, whose pixel pointer is null, from being used below.
    if (!valid())
        return false;
    // Red, green and blue bytes from the screen's words (which lie in
    // memory as the engine's blue, green, red, alpha): the picture is
    // opaque, and a quarter fewer bytes go through the compression.
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::unique_ptr<u8[]> bytes(new u8[count * 3]);
    video::convertA8R8G8B8toR8G8B8(m_pixels->data(), static_cast<s32>(count), bytes.get());
    auto image = core::adopt(new video::CImageBuffer(content::SContentRef(), video::ECF_R8G8B8,
                                                     core::dimension2di(width, height), std::move(bytes)));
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
    // Both points must match. The gap between red and blue tells warm paper from white: 240, 230,
    // 200 passes, 255, 255, 255 does not.
    for (auto [x, y] : {std::pair{60, 60}, std::pair{1300, 700}})
        if (!(s.red(x, y) > 225 && s.green(x, y) > 205 && s.blue(x, y) > 160 && s.red(x, y) - s.blue(x, y) > 15))
            return false;
    return true;
}

bool engineCard(const SScreenShot& s)
{
    // Black fails here, as blue must exceed red by more than 40.
    for (auto [x, y] : {std::pair{60, 60}, std::pair{1300, 700}})
        if (!(s.blue(x, y) > s.red(x, y) + 40 && s.red(x, y) < 90))
            return false;
    return true;
}

bool introBar(const SScreenShot& s)
{
    // Two points lie 197 pixels to either side of the middle column, 683, and one on it, a little
    // higher.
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
bool optionsScreen(const SScreenShot& s)
{
    // Dark but brownish: red must lead blue by more than 10, so plain black is no trough.
    auto trough = [&s](int x, int y) {
        return s.red(x, y) < 110 && s.red(x, y) > s.blue(x, y) + 10 && s.green(x, y) < 80;
    };
    return parchment(s, 400, 600) && trough(670, 296) && trough(670, 236);
}
} // namespace game::test
