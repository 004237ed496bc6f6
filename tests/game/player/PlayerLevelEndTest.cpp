// The real program on the built data, on an X display of the test's own:
// the sample level is played by clicks from the map to its end, the results
// come up, and the map then shows the next level open.  Watched through
// screenshots probed at known pixels (saved in player_shots/).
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

// The results: their gold "Continue" button.
bool results(const SScreenShot& s)
{
    return gold(s, 823, 628) && gold(s, 983, 628);
}

// The objectives panel's first line carries its text: dark letters on the
// parchment.
bool objectiveLine(const SScreenShot& s)
{
    int dark = 0;
    for (int y = 72; y < 100; ++y)
        for (int x = 40; x < 400; ++x)
            dark += s.red(x, y) < 120 && s.green(x, y) < 100;
    return parchment(s, 30, 120) && dark > 60;
}

// The map after the level: the red flag has moved from level 1 to level 2.
bool flagOnLevel2(const SScreenShot& s)
{
    auto red = [&s](int x, int y) { return s.red(x, y) > 180 && s.green(x, y) < 130 && s.blue(x, y) < 100; };
    return map(s) && red(332, 636) && !red(222, 624);
}

int difference(const SScreenShot& a, const SScreenShot& b, int x, int y)
{
    return std::abs(a.red(x, y) - b.red(x, y)) + std::abs(a.green(x, y) - b.green(x, y)) +
           std::abs(a.blue(x, y) - b.blue(x, y));
}
} // namespace

TEST_F(PlayerLevelEnd, TheSampleLevelPlayedByClicksEndsInItsResultsAndOpensTheNextLevel)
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

    // The map's "Play" opens the open level: the sample level, under its
    // start card.
    click(1055, 732);
    ASSERT_TRUE(seen(waitFor([](const SScreenShot& s) { return level(s) || startCard(s); }, 120),
                     "level-3-level.png"))
        << "the level never showed";

    // The start card's "Play" puts it away; then the fields: three
    // harvests of the upper field and two of the lower one bring the five
    // food the level asks.
    click(683, 556);
    ASSERT_TRUE(seen(waitFor(level, 60), "level-3b-started.png")) << "the start card's Play did not start the level";
    ASSERT_TRUE(seen(waitFor(menuButton, 30), "level-3c-hud.png")) << "the HUD's menu button was not drawn";
    for (auto [x, y] : {std::pair{560, 340}, std::pair{560, 340}, std::pair{560, 340}, std::pair{560, 580},
                        std::pair{560, 580}})
    {
        click(x, y);
    }
    ASSERT_TRUE(seen(waitFor(objectiveLine, 60), "level-4-objective.png")) << "the objective's line stayed empty";
    // The results come when the workers have brought the food home and the
    // fireworks are over.
    ASSERT_TRUE(seen(waitFor(results, 300), "level-5-results.png")) << "the results never showed";

    // "Continue": the map with a medal on level 1 (gold, silver or bronze by
    // the time the level took under load) and the flag on level 2.
    click(903, 628);
    const SScreenShot mapAfter = waitFor(flagOnLevel2, 120);
    ASSERT_TRUE(seen(mapAfter, "level-6-map-after.png")) << "the map did not show level 2 open";
    EXPECT_GT(difference(mapAfter, mapBefore, 220, 640), 60) << "no medal on level 1";
}
