#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace game::test
{
// One picture of the whole X screen (the display of the DISPLAY variable),
// so that tests can probe its pixels.  A copy shares the pixels of the
// picture it was made from (a picture is never changed once taken: retake
// reads into pixels of its own when others share them), so that a wait can
// hand its picture out and keep it as the last one seen without copying
// four megabytes.
struct SScreenShot
{
    int width = 0;
    int height = 0;

    bool valid() const { return width > 0 && height > 0; }
    // 0xRRGGBB; 0 outside the picture.
    uint32_t at(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return 0;
        return m_pixels->data()[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] &
               0xFFFFFFu;
    }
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

private:
    // 0xFFRRGGBB, row by row; null until a picture was read.
    std::shared_ptr<std::vector<uint32_t>> m_pixels;
};

// A node's place and size as a scene file gives them (its "Position" and
// "Bounds" properties; zero where one is not given).
struct SNodeBox
{
    bool found = false;
    int x = 0, y = 0, width = 0, height = 0;

    int centreX() const { return x + width / 2; }
    int centreY() const { return y + height / 2; }
};

// The first node of the file with that name.
SNodeBox nodeBox(const std::filesystem::path& file, const std::string& name);
// A node by its path of names ("start_panel/play_button": each name the
// first one after the one before it), on the screen: its parents' places
// added to its own.
SNodeBox nodePathBox(const std::filesystem::path& file, const std::string& path);

// The parchment of the dialogs' panels.
bool parchment(const SScreenShot& s, int x, int y);
// Dark letters on parchment: the pixels of a box much darker than the
// parchment around them.
int inkPixels(const SScreenShot& s, int left, int top, int right, int bottom);

// The notice, as the scene file of the data the game runs on places it
// ("scenes/NoticeScene.kscn"), found by its nodes' names: the parchment
// inside the four corners of its "Panel", lines of text in its "Question"
// and the gold of its "NoButton" (the button that closes it).
struct SNoticeLook
{
    SNodeBox panel, text, ok;

    bool found() const { return panel.found && text.found && ok.found; }
    bool shown(const SScreenShot& s) const;
};
SNoticeLook noticeLook(const std::filesystem::path& data);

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
// The options: the panel's parchment and the dark wooden troughs of its two
// sliders.
bool optionsScreen(const SScreenShot& s);
} // namespace game::test
