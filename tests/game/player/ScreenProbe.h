#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace game::test
{
// One picture of the whole X screen (the display of the DISPLAY variable),
// so that tests can probe its pixels.
struct SScreenShot
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // 0xFFRRGGBB, row by row

    bool valid() const { return width > 0 && height > 0; }
    // 0xRRGGBB; 0 outside the picture.
    uint32_t at(int x, int y) const;
    int red(int x, int y) const { return static_cast<int>((at(x, y) >> 16) & 0xff); }
    int green(int x, int y) const { return static_cast<int>((at(x, y) >> 8) & 0xff); }
    int blue(int x, int y) const { return static_cast<int>(at(x, y) & 0xff); }

    // Invalid when the display cannot be read.
    static SScreenShot take();
    // As take, into this picture's own buffer (no new one for each picture
    // of a wait); false, and invalid, when the display cannot be read.
    bool retake();
    // Writes the picture as PNG through the engine's image writer.
    bool savePng(const std::string& path) const;
};

// The game's screens as a screenshot shows them, at 1366 by 768.
// A menu button's face at the left of its caption, below its highlight: gold.
bool goldAt(const SScreenShot& s, int x, int y);
// The studio's card: warm paper.
bool studioCard(const SScreenShot& s);
// The engine's card: deep blue-green.
bool engineCard(const SScreenShot& s);
// The intro's bar: the dark wooden trough around it, drawn from the atlas.
bool introBar(const SScreenShot& s);
// The main menu: the five gold buttons in the centre column.
bool mainMenu(const SScreenShot& s);
// The map: the gold "Play" button at its bottom right.
bool mapScreen(const SScreenShot& s);
} // namespace game::test
