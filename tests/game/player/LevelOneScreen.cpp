/*
 * Reads the first level's state off a screenshot by comparing colours at fixed pixels, keeping
 * nothing between calls. The yes-or-no probes sample one to three points and need all of them to
 * match. The counting ones go through whole rectangles, so text and bubbles are judged by how many
 * pixels pass, not by one exact spot. Callers poll these with fresh screenshots until the answer
 * changes.
 */
#include "tests/game/player/LevelOneScreen.h"

#include <algorithm>

#include "tests/game/player/PlayerSession.h"

namespace game::test
{
namespace
{
// The fill of the tooltip bubble.
bool bubbleCream(int r, int g, int b)
{
    return r > 238 && r < 252 && g > 222 && g < 240 && b > 180 && b < 206;
}
} // namespace

// The far edges are left out: half sizes of 170 and 13 cover 340 by 26 pixels. Nothing is clipped
// to the screenshot here, so callers pick rectangles inside it.
int countAround(const SScreenShot& s, int cx, int cy, int halfWidth, int halfHeight,
                const std::function<bool(int, int, int)>& test)
{
    int count = 0;
    for (int y = cy - halfHeight; y < cy + halfHeight; ++y)
        for (int x = cx - halfWidth; x < cx + halfWidth; ++x)
            count += test(s.red(x, y), s.green(x, y), s.blue(x, y));
    return count;
}

bool level(const SScreenShot& s)
{
    return parchment(s, 30, 120) && parchment(s, 380, 120) && s.green(700, 150) > s.red(700, 150) + 20;
}

bool menuButton(const SScreenShot& s)
{
    return goldAt(s, 1210, 730) && goldAt(s, 1300, 735);
}

bool startCard(const SScreenShot& s)
{
    return parchment(s, 450, 300) && parchment(s, 900, 380);
}

bool leftBubble(const SScreenShot& s)
{
    // Blue must exceed 215, while the tooltip's cream stops at 205, so a tooltip here does not
    // pass as the dialog.
    auto cream = [&s](int x, int y) { return s.red(x, y) > 245 && s.green(x, y) > 238 && s.blue(x, y) > 215; };
    return cream(620, 190) && cream(700, 190);
}

bool hintPanel(const SScreenShot& s)
{
    return parchment(s, 440, 175) && parchment(s, 930, 175);
}

int objectiveLines(const SScreenShot& s)
{
    int lines = 0;
    // Each top starts a 26-row strip: 72 gives a centre of 85 and rows 72 to 97, clear of the next
    // at 104.
    for (int top : {72, 104, 136})
        lines += countAround(s, 210, top + 13, 170, 13, [](int r, int g, int) { return r < 120 && g < 100; }) > 100;
    return lines;
}

bool arrowAt(const SScreenShot& s, int x, int y)
{
    return s.red(x, y - 45) > 220 && s.green(x, y - 45) > 170 && s.green(x, y - 45) < 215 && s.blue(x, y - 45) < 110;
}

STooltip tooltipNear(const SScreenShot& s, int x, int y)
{
    STooltip tip;
    const int left = std::max(0, x - 80), right = std::min(s.width, x + 340);
    const int top = std::max(0, y - 80), bottom = std::min(s.height, y + 160);
    // The extent starts inside out, so for a point on screen with no cream around it the second
    // pass covers nothing and both ink counts stay 0.
    int creamLeft = right, creamRight = left, creamTop = bottom, creamBottom = top;
    for (int py = top; py < bottom; ++py)
        for (int px = left; px < right; ++px)
            if (bubbleCream(s.red(px, py), s.green(px, py), s.blue(px, py)))
            {
                ++tip.cream;
                creamLeft = std::min(creamLeft, px);
                creamRight = std::max(creamRight, px);
                creamTop = std::min(creamTop, py);
                creamBottom = std::max(creamBottom, py);
            }
    // The writing: dark pixels inside the cream's extent.
    for (int py = creamTop; py <= creamBottom; ++py)
        for (int px = creamLeft; px <= creamRight; ++px)
        {
            tip.ink += s.red(px, py) < 110 && s.green(px, py) < 90 && s.blue(px, py) < 70;
            tip.redInk += s.red(px, py) > 170 && s.green(px, py) < 70 && s.blue(px, py) < 70;
        }
    return tip;
}
} // namespace game::test
