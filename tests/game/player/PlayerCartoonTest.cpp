// The real program on the built data, on an X display of the test's own: a
// player who has not seen the story yet presses "Play" in the main menu, the
// cartoon plays with its moving parts and caption, its clouds drift clear of
// the castle's towers, clicks skip its pictures, and the map of levels opens
// after it.  Watched through screenshots.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/game/player/PlayerSession.h"

using namespace game::test;

namespace
{
namespace fs = std::filesystem;

class PlayerCartoon : public TPlayerTest<>
{
protected:
    void SetUp() override { setUpPlayer("player_shots_cartoon", true); }
};

// The script's parts move over the pictures (the exclamation mark, birds,
// clouds, sheep), and the scene brightens as the cartoon opens: the probes
// below stay clear of every moving part and hold through the brightening.

// The first two pictures: sky over the sea inside the wooden frame.  The
// sea tells them from the later pictures, which have the same sky over
// grass.
bool seaPicture(const SScreenShot& s)
{
    auto sky = [&s](int x, int y) { return s.blue(x, y) > 180 && s.green(x, y) > 150 && s.red(x, y) < 160; };
    auto sea = [&s](int x, int y) {
        return s.blue(x, y) > 140 && s.blue(x, y) > s.green(x, y) + 20 && s.red(x, y) < 120;
    };
    auto frame = [&s](int x, int y) { return s.red(x, y) < 110 && s.red(x, y) > s.blue(x, y) + 30; };
    return sky(250, 380) && sky(1100, 350) && sea(300, 530) && sea(1000, 530) && frame(60, 400) && frame(1300, 400);
}

// The rows of the caption's line of text, which no moving part reaches.
constexpr int kTextTop = 676;
constexpr int kTextBottom = 706;

// The caption's parchment with dark letters on it, at the bottom.
bool caption(const SScreenShot& s)
{
    int dark = 0;
    for (int y = kTextTop; y < kTextBottom; ++y)
        for (int x = 200; x < 1166; x += 2)
            dark += s.red(x, y) < 90 && s.green(x, y) < 80 && s.blue(x, y) < 70;
    return dark > 80;
}

// The pictures of the castle (the third, fifth and last): its stone walls
// and towers stand in the middle of the right half.
bool castlePicture(const SScreenShot& s)
{
    auto stone = [&s](int x, int y) {
        const int r = s.red(x, y), g = s.green(x, y), b = s.blue(x, y);
        return r > 150 && r >= g && g >= b && r - b >= 8 && r - b <= 35;
    };
    return stone(900, 380) && stone(815, 400) && stone(985, 400);
}

// Both towers' red roofs, which no cloud drifts in front of.
bool roofsShow(const SScreenShot& s)
{
    auto roof = [&s](int x, int y) {
        return s.red(x, y) > 140 && s.red(x, y) > s.green(x, y) + 70 && s.red(x, y) > s.blue(x, y) + 90;
    };
    return roof(815, 275) && roof(985, 275);
}

int difference(const SScreenShot& a, const SScreenShot& b, int x0, int y0, int x1, int y1)
{
    int changed = 0;
    for (int y = y0; y < y1; y += 2)
        for (int x = x0; x < x1; x += 2)
            changed += a.at(x, y) != b.at(x, y);
    return changed;
}

TEST_F(PlayerCartoon, AFirstPlayShowsTheMovingCartoonThenTheMap)
{
    const fs::path home = fs::current_path() / "cartoon_home";
    savePlayer(m_data, home, "cartoon-player-maker");
    if (HasFatalFailure())
        return;
    startGame(home, {}, {}, false);

    ASSERT_TRUE(seen(waitFor(mainMenu, 180), "1-menu.png")) << "the main menu never showed";
    clickNode("MainMenuScene.kscn", "GameButton");

    // The first picture with its caption; its parts move: two screenshots a
    // moment apart of one picture (same caption text, same frame colour, so
    // not in a fade between pictures) differ in the sky (clouds and birds
    // drift).  On a loaded machine a screenshot can take longer than a
    // picture stays, so the two may be of a later picture.
    const SScreenShot first = waitFor([](const SScreenShot& s) { return seaPicture(s) && caption(s); }, 120);
    ASSERT_TRUE(seen(first, "2-cartoon.png")) << "the cartoon's first picture never showed";
    SScreenShot shown = first; // the first screenshot of the picture on show
    const SScreenShot later = waitFor(
        [&shown](const SScreenShot& s) {
            const bool samePicture = caption(s) && s.at(60, 400) == shown.at(60, 400) &&
                                     difference(shown, s, 200, kTextTop, 1166, kTextBottom) == 0;
            if (!samePicture)
            {
                shown = s;
                return false;
            }
            return difference(shown, s, 171, 0, 1195, 420) > 200;
        },
        60);
    EXPECT_TRUE(seen(later, "3-cartoon-moved.png")) << "nothing moved over a picture";

    // The castle's first picture, left to run: its clouds drift above the
    // towers, not over their roofs.
    int castleShots = 0;
    const SScreenShot castle = waitFor(
        [&castleShots](const SScreenShot& s) {
            castleShots += castlePicture(s);
            return castlePicture(s) && (!roofsShow(s) || castleShots >= 3);
        },
        60);
    ASSERT_TRUE(seen(castle, "4-castle.png")) << "the castle's picture never showed";
    EXPECT_TRUE(roofsShow(castle)) << "a cloud drifts in front of the castle's towers";

    // Clicks skip the pictures; the map opens after the last one.
    int coveredRoofs = 0;
    SScreenShot mapShot = waitFor(mapScreen, 120, [&coveredRoofs](const SScreenShot& s) {
        coveredRoofs += castlePicture(s) && !roofsShow(s);
        if (!mapScreen(s))
            click(683, 300);
    });
    ASSERT_TRUE(seen(mapShot, "5-map.png")) << "the map never opened after the cartoon";
    EXPECT_EQ(coveredRoofs, 0) << "a cloud drifted in front of the castle's towers";
}
} // namespace
