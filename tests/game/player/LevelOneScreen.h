#pragma once

// The first level as the player-like tests see it: where its things lie
// (read from its scene files) and what its screens show, probed at known
// pixels of a screenshot.
#include <filesystem>
#include <functional>
#include <string>

#include "tests/game/player/ScreenProbe.h"

namespace game::test
{
// Pixels of a rectangle around a point that pass a test.
int countAround(const SScreenShot& s, int cx, int cy, int halfWidth, int halfHeight,
                const std::function<bool(int, int, int)>& test);

// The level: the objectives panel's parchment at the top left, over the
// meadow.
bool level(const SScreenShot& s);
// The HUD's gold "Menu" button at the bottom right (a templated control:
// drawn only when the HUD filled its templates).
bool menuButton(const SScreenShot& s);
// The level's start card: its parchment around the level's picture.
bool startCard(const SScreenShot& s);
// The opening dialog's left speech bubble (cream, below its text, where
// the right one does not reach).
bool leftBubble(const SScreenShot& s);
// The hint panel at the top of the screen, right of the objectives.
bool hintPanel(const SScreenShot& s);
// The objectives panel's lines that still carry text (a met objective's
// line goes and the ones below move up).
int objectiveLines(const SScreenShot& s);
// The hint arrow stands with its tip at the point: its gold shaft above it.
bool arrowAt(const SScreenShot& s, int x, int y);

// A tooltip near a thing of the level: the cream of the HUD's tooltip
// bubble over a good part of the area around the thing's middle (from a
// little left of and above it to well right of and below it, where the
// bubbles open), with dark writing inside the cream.
struct STooltip
{
    int cream = 0;
    int ink = 0;
    // Writing tinted red (a price the stock does not cover).
    int redInk = 0;
    bool shown() const { return cream > 6000 && ink > 30; }
    bool gone() const { return cream < 600; }
};
STooltip tooltipNear(const SScreenShot& s, int x, int y);
} // namespace game::test
