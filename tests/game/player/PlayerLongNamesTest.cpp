// Names the game's fonts cannot show, or too long for their place, as a
// player sees them: the greeting keeps to its line, and every player of the
// selection's list has a row with a name in it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/String.h"
#include "engine/device/KetraDevice.h"
#include "engine/io/ProfileManager.h"
#include "tests/game/player/PlayerSession.h"

using namespace game::test;

namespace
{
namespace fs = std::filesystem;

class PlayerLongNames : public TPlayerTest<>
{
protected:
    void SetUp() override { setUpPlayer("player_shots_names", true); }
};

// The greeting's pale letters on the row under the title: the first and
// last columns that hold any, between the cloud on the left and the castle
// on the right (the only white of the picture on that row).
std::pair<int, int> greetingInkColumns(const SScreenShot& s)
{
    int first = -1, last = -1;
    for (int x = 150; x < 955; ++x)
        for (int y = 288; y < 312; ++y)
            if (s.red(x, y) > 200 && s.green(x, y) > 200 && s.blue(x, y) > 170)
            {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

// Columns of dark ink on the selection's row `row`, left of its gold band.
int nameRowInk(const SScreenShot& s, int row)
{
    int columns = 0;
    const int top = 200 + 44 * row;
    for (int x = 470; x < 860; ++x)
        for (int y = top; y < top + 30; ++y)
            if (s.red(x, y) < 110 && s.green(x, y) < 110 && s.blue(x, y) < 110)
            {
                ++columns;
                break;
            }
    return columns;
}

bool chosenNameRow(const SScreenShot& s, int row)
{
    return goldAt(s, 880, 215 + 44 * row);
}

// The selection has come in whole: its panel's parchment stands where the
// menu's buttons lie behind it.  While it fades in, its rows' gold already
// reads as gold when their letters are still too pale to read as ink.
bool selectionIn(const SScreenShot& s)
{
    for (int y : {356, 424, 492, 628})
        if (!parchment(s, 683, y))
            return false;
    return true;
}

TEST_F(PlayerLongNames, ALongNameKeepsToTheGreetingAndNamesOfOtherScriptsGetRowsWithText)
{
    const fs::path home = fs::current_path() / "names_home";
    {
        // Two players made by the game itself: one named in a script the
        // game's fonts do not have, and the active one with a long name.
        CGameDriver::SOptions options;
        options.dataDir = m_data;
        options.name = "player-maker-names";
        options.openGL = false;
        CGameDriver maker(options);
        ASSERT_TRUE(maker.start());
        ketra::CProfileManager* profiles = maker.device()->getProfileManager();
        ASSERT_TRUE(profiles->addProfile(ketra::core::stringw(u"\u738b\u5c0f\u660e")));
        std::u16string longName(255, u'W');
        ASSERT_TRUE(profiles->addProfile(ketra::core::stringw(longName.c_str())));
        ASSERT_TRUE(profiles->setActiveProfile(1u));
        profiles->getActiveProfile()->setBool("Cartoon", true);
        ASSERT_TRUE(profiles->saveUserProfiles());
        fs::remove_all(home);
        fs::create_directories(home);
        fs::copy(maker.workingFolder() / "user", home / "user", fs::copy_options::recursive);
    }
    startGame(home);

    xdotool("mousemove 10 760");
    const SScreenShot menu = waitFor(mainMenu, 120);
    ASSERT_TRUE(seen(menu, "names-1-menu.png")) << "the main menu never showed";
    // The greeting's box is 500 pixels wide about the middle of the screen
    // (433 to 933): the name is cut to it, with the greeting around it.
    const auto [first, last] = greetingInkColumns(menu);
    ASSERT_GE(first, 0) << "no greeting";
    EXPECT_GE(first, 430) << "the greeting runs out of its box on the left";
    EXPECT_LE(last, 936) << "the greeting runs out of its box on the right";

    // The player selection: both rows hold a name.
    clickNode("MainMenuScene.kscn", "ChangeLoginButton");
    const SScreenShot list = waitFor([](const SScreenShot& s) { return selectionIn(s) && chosenNameRow(s, 1); }, 60);
    ASSERT_TRUE(seen(list, "names-2-list.png")) << "the player selection never showed";
    EXPECT_GT(nameRowInk(list, 0), 6) << "the first player's row is empty";
    EXPECT_GT(nameRowInk(list, 1), 6) << "the second player's row is empty";
}
} // namespace
