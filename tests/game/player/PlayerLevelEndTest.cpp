// The real program on the built data, on an X display of the test's own:
// the first level is opened from the map, its teaching dialog is followed by
// clicks, its first hint shows and goes once the player does what it asks.
// Watched through screenshots probed at known pixels (saved in
// player_shots/).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/game/player/PlayerSession.h"

using namespace game::test;

namespace
{
namespace fs = std::filesystem;

class PlayerLevelEnd : public TPlayerTest<>
{
protected:
    void SetUp() override { setUpPlayer("player_shots"); }
};

bool gold(const SScreenShot& s, int x, int y)
{
    return s.red(x, y) > 200 && s.green(x, y) > 140 && s.blue(x, y) < 120;
}

bool parchment(const SScreenShot& s, int x, int y)
{
    return s.red(x, y) > 225 && s.green(x, y) > 205 && s.blue(x, y) > 150 && s.blue(x, y) < 225;
}

// The main menu: its five gold buttons.
bool mainMenu(const SScreenShot& s)
{
    for (int y : {362, 430, 498, 566, 634})
        if (!gold(s, 585, y))
            return false;
    return true;
}

// The map: the gold "Play" button at its bottom right.
bool map(const SScreenShot& s)
{
    return gold(s, 965, 732) && gold(s, 1145, 732);
}

// The level: the objectives panel's parchment at the top left, over the
// meadow.
bool level(const SScreenShot& s)
{
    return parchment(s, 30, 120) && parchment(s, 380, 120) && s.green(700, 150) > s.red(700, 150) + 20;
}

// The HUD's gold "Menu" button at the bottom right (a templated control:
// drawn only when the HUD filled its templates).
bool menuButton(const SScreenShot& s)
{
    return gold(s, 1210, 730) && gold(s, 1300, 735);
}

// The level's start card: its empty parchment in the middle of the screen.
bool startCard(const SScreenShot& s)
{
    return parchment(s, 683, 300) && parchment(s, 600, 380);
}

// The opening dialog's left speech bubble (cream, below its text).
bool leftBubble(const SScreenShot& s)
{
    auto cream = [&s](int x, int y) { return s.red(x, y) > 245 && s.green(x, y) > 238 && s.blue(x, y) > 215; };
    return cream(400, 587) && cream(700, 587);
}

// The hint panel at the top of the screen, right of the objectives.
bool hintPanel(const SScreenShot& s)
{
    return parchment(s, 440, 175) && parchment(s, 930, 175);
}

// The map after the level: the red flag has moved from level 1 to level 2.
bool flagOnLevel2(const SScreenShot& s)
{
    auto red = [&s](int x, int y) { return s.red(x, y) > 180 && s.green(x, y) < 130 && s.blue(x, y) < 100; };
    return map(s) && red(332, 636) && !red(222, 624);
}

} // namespace

TEST_F(PlayerLevelEnd, TheFirstLevelIsOpenedFromTheMapAndItsTeachingDialogFollowedByClicks)
{
    const fs::path home = fs::current_path() / "level_end_home";
    savePlayer(m_data, home, "level-end-player-maker", u"Robin", true);
    if (HasFatalFailure())
        return;
    startGame(home, {}, {}, false);

    // Past the logos and the intro to the main menu, then "Play".
    EXPECT_EQ(std::system("xdotool mousemove 10 760"), 0);
    ASSERT_TRUE(seen(waitFor(mainMenu, 180), "level-1-menu.png")) << "the main menu never showed";
    click(683, 362);
    const SScreenShot mapBefore = waitFor(map, 120);
    ASSERT_TRUE(seen(mapBefore, "level-2-map.png")) << "the map never showed";
    EXPECT_FALSE(flagOnLevel2(mapBefore));

    // The map's "Play" opens the open level, level 1, under its start card.
    click(1055, 732);
    ASSERT_TRUE(seen(waitFor([](const SScreenShot& s) { return level(s) || startCard(s); }, 120),
                     "level-3-level.png"))
        << "the level never showed";

    // The start card's "Play" puts it away and the teaching dialog opens:
    // the teacher's first line in the left bubble.
    click(683, 556);
    ASSERT_TRUE(seen(waitFor(leftBubble, 60), "level-3b-dialog.png")) << "the teaching dialog did not open";
    ASSERT_TRUE(seen(waitFor(menuButton, 30), "level-3c-hud.png")) << "the HUD's menu button was not drawn";
    // Six lines, one click each: the left bubble leaves for the worker's
    // lines and comes back for the teacher's; the click after the last
    // line closes the dialog.
    for (int line = 2; line <= 7; ++line)
    {
        click(683, 300);
        const bool teacher = line % 2 == 1 && line < 7;
        ASSERT_TRUE(seen(waitFor([teacher](const SScreenShot& s) { return leftBubble(s) == teacher; }, 30),
                         "level-4-line" + std::to_string(line) + ".png"))
            << "line " << line;
    }
    // The first hint asks for the basket of pumpkins; a click on it sends a
    // worker, and the hint goes once the basket is taken.
    ASSERT_TRUE(seen(waitFor(hintPanel, 30), "level-5-hint.png")) << "the first hint never showed";
    click(560, 520);
    ASSERT_TRUE(seen(waitFor([](const SScreenShot& s) { return !hintPanel(s); }, 60), "level-6-basket.png"))
        << "the hint stayed after the basket";
}
