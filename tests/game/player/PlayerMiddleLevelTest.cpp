// The real program on the built data: a player who has won levels 1 to 3
// opens level 4 from the map; its opening dialog shows its two speakers,
// clicks take it away and the level plays with its objectives; its medal bar
// empties as time passes, and the game menu opened over it takes a tooltip
// away; a player at level 44 sees its map clear of the HUD (screenshots in
// player_shots/).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/String.h"
#include "engine/device/KetraDevice.h"
#include "engine/io/Profile.h"
#include "engine/io/ProfileManager.h"
#include "tests/game/player/LevelOneScreen.h"
#include "tests/game/player/PlayerSession.h"

using namespace game::test;

namespace
{
namespace fs = std::filesystem;

class PlayerMiddleLevel : public TPlayerTest<>
{
protected:
    void SetUp() override { setUpPlayer("player_shots"); }

    // A player who has seen the cartoon and won levels 1 to `open` - 1 with
    // gold; level `open` is open.  Made in a folder named after `home`: the
    // suites of this fixture run side by side.
    void savePlayerAt(const fs::path& home, int open)
    {
        CGameDriver::SOptions options;
        options.dataDir = m_data;
        options.name = "middle-level-player-maker-" + home.filename().string();
        options.openGL = false;
        fs::path made;
        {
            CGameDriver maker(options);
            ASSERT_TRUE(maker.start());
            ketra::CProfileManager* profiles = maker.device()->getProfileManager();
            ASSERT_TRUE(profiles->addProfile(ketra::core::stringw(u"Robin")));
            ASSERT_TRUE(profiles->setActiveProfile(0u));
            ketra::CProfile* profile = profiles->getActiveProfile();
            profile->setBool("Cartoon", true);
            for (int level = 1; level < open; ++level)
                profile->setInt(ketra::core::stringc(("Level" + std::to_string(level)).c_str()), 1);
            profile->setInt(ketra::core::stringc(("Level" + std::to_string(open)).c_str()), 4);
            ASSERT_TRUE(profiles->saveUserProfiles());
            made = maker.workingFolder() / "user";
        }
        fs::remove_all(home);
        fs::create_directories(home);
        fs::copy(made, home / "user", fs::copy_options::recursive);
    }

    // From the main menu through the map's Play to the level's start card,
    // as a player clicks, each screen saved under `shot`.
    void openStartCard(const std::string& shot);
};

// The mean of red, green and blue over the picture (every fourth pixel of
// every fourth row), 0 to 255.
double meanBrightness(const SScreenShot& s)
{
    double sum = 0;
    long count = 0;
    for (int y = 0; y < s.height; y += 4)
        for (int x = 0; x < s.width; x += 4, ++count)
            sum += (s.red(x, y) + s.green(x, y) + s.blue(x, y)) / 3.0;
    return count ? sum / static_cast<double>(count) : 0;
}

// The menu and the map come in brightening from a dimmed picture, every
// colour scaled down and then up to its own: a screen stands whole once
// points of it read their own colours again, each channel within 4 (2 % of
// the brighter ones), neither dimmed nor blended towards the bare window.
bool reads(const SScreenShot& s, int x, int y, int red, int green, int blue)
{
    return std::abs(s.red(x, y) - red) <= 4 && std::abs(s.green(x, y) - green) <= 4 &&
           std::abs(s.blue(x, y) - blue) <= 4;
}

// The menu's sky at the top left and its hill at the left.
bool wholeMainMenu(const SScreenShot& s)
{
    return mainMenu(s) && reads(s, 100, 100, 103, 175, 196) && reads(s, 300, 450, 170, 212, 111);
}

// The map's sky at the top and a stone of its road.
bool wholeMap(const SScreenShot& s)
{
    return mapScreen(s) && reads(s, 683, 20, 126, 200, 227) && reads(s, 530, 147, 216, 210, 196);
}

// The level's start card: its parchment in the middle of the screen, also
// while the level's veil still dims it.
bool middleStartCard(const SScreenShot& s)
{
    auto card = [&s](int x, int y) {
        return parchment(s, x, y) ||
               (s.red(x, y) > 170 && s.green(x, y) > 160 && s.blue(x, y) > 110 && s.red(x, y) > s.blue(x, y) + 25);
    };
    return card(450, 300) && card(900, 380);
}

// The loading screen: its bar under the sky (a level's map may show a dark
// road where the bar lies).
bool loadingScreen(const SScreenShot& s)
{
    auto sky = [&s](int x, int y) { return s.blue(x, y) > 180 && s.blue(x, y) > s.red(x, y) + 30; };
    return introBar(s) && sky(200, 60) && sky(1166, 60) && sky(200, 250) && sky(1166, 250);
}

// The level: the objectives panel's parchment at the top left (below its
// lines), over grass.
bool middleLevel(const SScreenShot& s)
{
    return parchment(s, 100, 160) && parchment(s, 380, 160) && s.green(650, 380) > s.red(650, 380) + 20;
}

// The dialog's speakers stand along the top: the right one's portrait
// frame in the top right corner.
bool speakers(const SScreenShot& s)
{
    auto frame = [&s](int x, int y) {
        return std::abs(s.red(x, y) - 139) < 16 && std::abs(s.green(x, y) - 94) < 16 &&
               std::abs(s.blue(x, y) - 52) < 16;
    };
    return frame(1199, 150) && frame(1340, 150);
}

// The dialog gone: the level without its speakers.
bool dialogGone(const SScreenShot& s)
{
    return middleLevel(s) && !speakers(s);
}

// The names of the controls whose presses reached the level, in order, as
// its log in the program's output tells them.
std::vector<std::string> pressedNames(const std::string& output)
{
    std::vector<std::string> names;
    std::istringstream lines(output);
    std::string line;
    bool next = false;
    while (std::getline(lines, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (next)
            names.push_back(line.substr(line.find(": ") == std::string::npos ? 0 : line.find(": ") + 2));
        next = line.find("OnEventSceneNotifyPress") != std::string::npos;
    }
    return names;
}

// The objectives panel's first line carries its text.
bool objectiveLine(const SScreenShot& s)
{
    int dark = 0;
    for (int y = 72; y < 100; ++y)
        for (int x = 40; x < 400; ++x)
            dark += s.red(x, y) < 120 && s.green(x, y) < 100;
    return dark > 60;
}

TEST_F(PlayerMiddleLevel, Level4OpensFromTheMapWithItsDialogAndItsMap)
{
    const fs::path home = fs::current_path() / "middle_level_home";
    savePlayerAt(home, 4);
    if (HasFatalFailure())
        return;
    startGame(home, {}, {}, false);

    xdotool("mousemove 10 760");
    ASSERT_TRUE(seen(waitFor(wholeMainMenu, 180), "middle-1-menu.png"))
        << "the main menu never showed brightened whole";
    // From the menu to the map the screen blends: no picture on the way, up
    // to the map brightened whole, is brighter than the menu or the map as
    // they stand when shown (the bare window is white).
    const double menu = meanBrightness(m_last);
    std::vector<double> way;
    clickNode("MainMenuScene.kscn", "GameButton");
    ASSERT_TRUE(seen(waitFor(wholeMap, 120, [&way](const SScreenShot& s) { way.push_back(meanBrightness(s)); }),
                     "middle-2-map.png"))
        << "the map never showed brightened whole";
    const double map = meanBrightness(m_last);
    std::string shown;
    for (double mean : way)
        shown += std::to_string(static_cast<int>(mean)) + " ";
    for (double mean : way)
        EXPECT_LE(mean, std::max(menu, map) + 12) << "a flash between the menu (" << static_cast<int>(menu)
                                                   << ") and the map (" << static_cast<int>(map) << "): " << shown;
    clickNode("MapScene.kscn", "PlayButton");
    ASSERT_TRUE(seen(waitFor([](const SScreenShot& s) { return middleLevel(s) || middleStartCard(s); }, 120),
                     "middle-3-card.png"))
        << "level 4 never showed";
    clickNode("Interface.kscn", "start_panel/play_button");
    // The opening dialog: clicks anywhere take it line by line away.
    const SScreenShot dialog = waitFor([](const SScreenShot& s) { return middleLevel(s) && speakers(s); }, 60);
    ASSERT_TRUE(seen(dialog, "middle-4-dialog.png")) << "level 4's dialog did not show";
    for (int line = 0; line < 5; ++line)
        click(683, 700);
    ASSERT_TRUE(seen(waitFor(dialogGone, 60), "middle-5-level.png")) << "the dialog did not go away";
    EXPECT_TRUE(seen(waitFor(objectiveLine, 30), "middle-6-objectives.png")) << "no objective line";
}

// Clicks on the loading screen before a level are made while nothing of
// the level shows: the level's start card comes all the same and waits
// for the player, so that its goal is read (levels 44 and 50).
class PlayerLoadingClick : public PlayerMiddleLevel, public ::testing::WithParamInterface<int>
{
};

TEST_P(PlayerLoadingClick, TheStartCardWaitsAfterAClickOnTheLoadingScreen)
{
    const int level = GetParam();
    const fs::path home = fs::current_path() / ("loading_click_home_" + std::to_string(level));
    savePlayerAt(home, level);
    if (HasFatalFailure())
        return;
    startGame(home, {}, {}, false);
    const std::string shot = "loading-click-" + std::to_string(level) + "-";

    xdotool("mousemove 10 760");
    ASSERT_TRUE(seen(waitFor(mainMenu, 180), shot + "1-menu.png")) << "the main menu never showed";
    click(683, 362);
    ASSERT_TRUE(seen(waitFor(mapScreen, 120), shot + "2-map.png")) << "the map never showed";
    click(1055, 732);
    ASSERT_TRUE(seen(waitFor(loadingScreen, 120), shot + "3-loading.png")) << "the loading screen never showed";
    // An impatient player, the pointer resting on the loading screen, clicks
    // again and again while it shows; the last clicks fall in the level's
    // own loading.  The game holds still from the picture that shows the
    // loading screen until the click is made, so the click lands on that
    // screen however long it takes to arrive on a busy machine (one that
    // reached a card shown for half a second would be a player's answer to
    // it).  Between clicks the game runs for a picture's time.
    pointAt(683, 400, 300);
    for (int clicks = 0; clicks < 100; ++clicks)
    {
        pauseBetweenShots();
        ASSERT_TRUE(m_game->hold()) << "the game ended on the loading screen";
        const bool loading = loadingScreen(waitFor([](const SScreenShot&) { return true; }, 10));
        if (loading)
            xdotool("click 1");
        m_game->resume();
        if (!loading)
            break;
    }
    xdotool("mousemove 10 760");
    ASSERT_TRUE(seen(waitFor(middleStartCard, 120), shot + "4-card.png")) << "the start card never showed";
    // It stays, picture after picture, until the player presses it.
    int pictures = 0;
    const SScreenShot gone = waitFor(
        [&pictures](const SScreenShot& s) { return !middleStartCard(s) || ++pictures > 12; }, 60);
    ASSERT_TRUE(gone.valid());
    EXPECT_TRUE(seen(m_last, shot + "5-card-waits.png") && middleStartCard(m_last))
        << "a click on the loading screen put the start card away";
    click(683, 556);
    EXPECT_TRUE(seen(waitFor([](const SScreenShot& s) { return !middleStartCard(s); }, 60), shot + "6-level.png"))
        << "the card's Play did not start the level";
}

INSTANTIATE_TEST_SUITE_P(Levels, PlayerLoadingClick, ::testing::Values(44, 50),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Level" + std::to_string(info.param);
                         });

// The start card's "Play" lies over things of the map on some levels (the
// stone dam of level 47, the fallen tree of level 50, a build place of level
// 46): the press on it starts the level and nothing under it, so no stock is
// spent and no menu opens.
class PlayerStartCard : public PlayerMiddleLevel, public ::testing::WithParamInterface<int>
{
};

TEST_P(PlayerStartCard, PlayOnTheCardPressesNothingUnderIt)
{
    const int level = GetParam();
    const fs::path home = fs::current_path() / ("start_card_home_" + std::to_string(level));
    savePlayerAt(home, level);
    if (HasFatalFailure())
        return;
    const fs::path output = fs::current_path() / ("start_card_output_" + std::to_string(level) + ".txt");
    startGame(home, {}, output, false);
    const std::string shot = "start-card-" + std::to_string(level) + "-";

    openStartCard(shot);
    if (HasFatalFailure())
        return;
    // The card's "Play" button, probed on both sides of its word before the
    // press, with the card's parchment on both sides of the button.
    auto playButton = [](const SScreenShot& s) {
        auto green = [&s](int x, int y) {
            return s.green(x, y) > 120 && s.green(x, y) > s.red(x, y) + 30 && s.green(x, y) > s.blue(x, y) + 60;
        };
        return green(600, 556) && green(766, 556) && parchment(s, 480, 556) && parchment(s, 880, 556);
    };
    ASSERT_TRUE(playButton(m_last)) << "no Play button on the card";
    clickNode("Interface.kscn", "start_panel/play_button");
    ASSERT_TRUE(seen(waitFor([&](const SScreenShot& s) { return !playButton(s); }, 60), shot + "4-level.png"))
        << "the card did not give way to the level";
    // A few pictures more: what the press set going has been handled.
    int more = 0;
    waitFor([&more](const SScreenShot&) { return ++more > 5; }, 30);
    const std::vector<std::string> names = pressedNames(readTextFile(output));
    ASSERT_FALSE(names.empty()) << "the card's press never reached the level";
    for (const std::string& name : names)
        EXPECT_EQ(name, "start_panel") << "a press under the card reached " << name;
}

INSTANTIATE_TEST_SUITE_P(Levels, PlayerStartCard, ::testing::Values(46, 47, 50),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Level" + std::to_string(info.param);
                         });

// Level 44 played by a player who has won the levels before it: the ground
// under the level's title shows grass, not the rock that lay behind it, and
// the map is kept as a screenshot for the eye (level44-*.png).
TEST_F(PlayerMiddleLevel, Level44ShowsItsTitleOverGrass)
{
    const fs::path home = fs::current_path() / "level44_home";
    savePlayerAt(home, 44);
    if (HasFatalFailure())
        return;
    startGame(home, {}, {}, false);

    openStartCard("level44-");
    if (HasFatalFailure())
        return;
    clickNode("Interface.kscn", "start_panel/play_button");
    // Grass left of the title, where a large rock lay behind it.
    auto grassBesideTheTitle = [](const SScreenShot& s) {
        return middleLevel(s) && !middleStartCard(s) && s.green(500, 40) > s.blue(500, 40) + 60;
    };
    const SScreenShot level = waitFor(grassBesideTheTitle, 60);
    EXPECT_TRUE(seen(level, "level44-4-level.png")) << "no grass beside the level's title";
}

void PlayerMiddleLevel::openStartCard(const std::string& shot)
{
    xdotool("mousemove 10 760");
    ASSERT_TRUE(seen(waitFor(mainMenu, 180), shot + "1-menu.png")) << "the main menu never showed";
    clickNode("MainMenuScene.kscn", "GameButton");
    ASSERT_TRUE(seen(waitFor(mapScreen, 120), shot + "2-map.png")) << "the map never showed";
    clickNode("MapScene.kscn", "PlayButton");
    ASSERT_TRUE(seen(waitFor(middleStartCard, 120), shot + "3-card.png")) << "the level's start card never showed";
}

// The medal bar's gold (its fill, drawn from the HUD's atlas) at a point.
bool barGold(const SScreenShot& s, int x, int y)
{
    return std::abs(s.red(x, y) - 242) < 14 && std::abs(s.green(x, y) - 179) < 14 && std::abs(s.blue(x, y) - 61) < 20;
}

// The medal bar ("timing_gold" of the HUD) as drawn: the pixels from its
// left end to the last gold one along its middle row; 0 when none shows.
int goldBarWidth(const SScreenShot& s, const SNodeBox& bar)
{
    const int y = bar.y + bar.height / 2;
    for (int x = bar.x + bar.width + 4; x >= bar.x; --x)
        if (barGold(s, x, y) && barGold(s, x - 1, y))
            return x - bar.x + 1;
    return 0;
}

// The gold pixels of one column of the medal bar.
int goldColumn(const SScreenShot& s, const SNodeBox& bar, int x)
{
    int count = 0;
    for (int y = bar.y - 2; y < bar.y + bar.height + 2; ++y)
        count += barGold(s, x, y);
    return count;
}

// Whether the drawn bar ends round, as its picture does: its last gold
// column is well shorter than its fullest one (a bar cut square ends as
// tall as it is in the middle).
bool roundEnd(const SScreenShot& s, const SNodeBox& bar, int width)
{
    int fullest = 0;
    for (int x = bar.x; x < bar.x + width; ++x)
        fullest = std::max(fullest, goldColumn(s, bar, x));
    return fullest >= 8 && goldColumn(s, bar, bar.x + width - 1) <= fullest - 4;
}

// Cream or its veiled shade over a strip of the map: a tooltip bubble,
// bright or under a menu's veil (the meadow there shows little blue).
int bubblePixels(const SScreenShot& s, int left, int top, int right, int bottom)
{
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            count += s.blue(x, y) > 100 && s.red(x, y) > s.blue(x, y);
    return count;
}

class PlayerLevelLooks : public PlayerMiddleLevel, public ::testing::WithParamInterface<SVideoDriverCase>
{
};

// Level 4 lasts 240 s to its bronze time: its medal bar, 240 px full, loses
// a pixel a second, and is drawn as wide as the level makes it, with its
// round end, on OpenGL and on Direct3D 9.  The pointer resting on the build place shows its
// tooltip; Escape opens the game menu over the level, under which the
// tooltip is gone though the pointer has not moved.
TEST_P(PlayerLevelLooks, TheMedalBarEmptiesAsTimePassesAndTheGameMenuTakesTheTooltip)
{
    using Clock = std::chrono::steady_clock;
    const std::string tag = GetParam().tag;
    const fs::path home = fs::current_path() / ("level_looks_home_" + tag);
    savePlayerAt(home, 4);
    if (HasFatalFailure())
        return;
    startGame(home, driverArguments(GetParam()), {}, false);
    const std::string shot = "level-looks-" + tag + "-";
    const SNodeBox bar = nodeOnScreen("Interface.kscn", "timing_gold");
    const SNodeBox place = nodeBox(m_data / "assets" / "scenes" / "Scene4.kscn", "8build");
    const SNodeBox menuPanel = nodeOnScreen("GameMenuScene.kscn", "Scene/Panel");
    ASSERT_TRUE(bar.found && place.found && menuPanel.found);

    openStartCard(shot);
    if (HasFatalFailure())
        return;
    clickNode("Interface.kscn", "start_panel/play_button");
    ASSERT_TRUE(
        seen(waitFor([](const SScreenShot& s) { return middleLevel(s) && speakers(s); }, 60), shot + "4-dialog.png"))
        << "level 4's dialog did not show";
    for (int line = 0; line < 5; ++line)
        click(683, 700);
    const SScreenShot first = waitFor(dialogGone, 60);
    ASSERT_TRUE(seen(first, shot + "5-level.png")) << "the dialog did not go away";
    const Clock::time_point firstAt = Clock::now();
    const int full = goldBarWidth(first, bar);
    EXPECT_GT(full, bar.width - 30) << "the medal bar is short at the start of the level";
    EXPECT_LE(full, bar.width) << "the medal bar is drawn wider than its place";
    EXPECT_TRUE(roundEnd(first, bar, full)) << "the medal bar's end is cut square";

    // The tooltip of the build place, then the game menu over the level.
    pointAt(place.x, place.y, 1000);
    const SScreenShot tip = waitFor([&](const SScreenShot& s) { return tooltipNear(s, place.x, place.y).shown(); }, 20);
    ASSERT_TRUE(seen(tip, shot + "6-tooltip.png")) << "no tooltip over the build place";
    // The part of the bubble left of where the menu's panel comes.
    const int left = place.x + 40, right = menuPanel.x - 8, top = place.y + 16, bottom = place.y + 80;
    ASSERT_GT(bubblePixels(tip, left, top, right, bottom), 2000) << "the tooltip does not reach left of the menu";
    xdotool("key Escape");
    auto menuOver = [&](const SScreenShot& s) {
        return parchment(s, menuPanel.centreX(), menuPanel.y + menuPanel.height - 40) && !middleLevel(s);
    };
    ASSERT_TRUE(seen(waitFor(menuOver, 30), shot + "7-menu.png")) << "Escape did not open the game menu";
    const SScreenShot covered = waitFor(
        [&](const SScreenShot& s) { return menuOver(s) && bubblePixels(s, left, top, right, bottom) < 50; }, 10);
    EXPECT_TRUE(seen(covered, shot + "8-menu-without-tooltip.png"))
        << "the build place's tooltip stayed under the game menu";

    // Back to the level: the bar goes on emptying, at the level's pace.
    clickNode("GameMenuScene.kscn", "Scene/ResumeButton");
    const SScreenShot later = waitFor(
        [&](const SScreenShot& s) {
            return middleLevel(s) && goldBarWidth(s, bar) > 0 && goldBarWidth(s, bar) <= full - 8;
        },
        90);
    ASSERT_TRUE(seen(later, shot + "9-later.png"))
        << "the medal bar did not empty as time passed (it stays " << goldBarWidth(m_last, bar) << " px wide)";
    const double seconds = std::chrono::duration<double>(Clock::now() - firstAt).count();
    const int shrunk = full - goldBarWidth(later, bar);
    EXPECT_LE(shrunk, seconds + 3) << "the bar lost " << shrunk << " px in " << seconds << " s";
    EXPECT_TRUE(roundEnd(later, bar, goldBarWidth(later, bar))) << "the shortened medal bar's end is cut square";
}

INSTANTIATE_TEST_SUITE_P(Drivers, PlayerLevelLooks, openGLAndDirect3D9(), driverCaseName);

// Differences between two pictures over a box: pixels whose colour moved
// by more than 60 in a channel.
int changedPixels(const SScreenShot& a, const SScreenShot& b, const SNodeBox& box)
{
    int count = 0;
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x)
            count += std::abs(a.red(x, y) - b.red(x, y)) > 60 || std::abs(a.green(x, y) - b.green(x, y)) > 60 ||
                     std::abs(a.blue(x, y) - b.blue(x, y)) > 60;
    return count;
}

// The start card's veil darkens the level around it: where the card's
// picture shows what the level shows later, each channel is the later one
// scaled by the veil's factor, measured over a reference box.  The pixels
// of the box that are not.
int veiledDifferences(const SScreenShot& veiled, const SScreenShot& clear, const SNodeBox& box,
                      const SNodeBox& reference)
{
    double sums[2][3] = {};
    for (int y = reference.y; y < reference.y + reference.height; ++y)
        for (int x = reference.x; x < reference.x + reference.width; ++x)
        {
            sums[0][0] += veiled.red(x, y), sums[0][1] += veiled.green(x, y), sums[0][2] += veiled.blue(x, y);
            sums[1][0] += clear.red(x, y), sums[1][1] += clear.green(x, y), sums[1][2] += clear.blue(x, y);
        }
    double factor[3];
    for (int c = 0; c < 3; ++c)
        factor[c] = sums[1][c] > 0 ? sums[0][c] / sums[1][c] : 1;
    int count = 0;
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x)
            count += std::abs(veiled.red(x, y) - factor[0] * clear.red(x, y)) > 24 ||
                     std::abs(veiled.green(x, y) - factor[1] * clear.green(x, y)) > 24 ||
                     std::abs(veiled.blue(x, y) - factor[2] * clear.blue(x, y)) > 24;
    return count;
}

// The repair dust (#C8B79A, a little see-through): a pale sandy grey, less
// red than the road, warmer than stone.
int dustPixels(const SScreenShot& s, const SNodeBox& box)
{
    int count = 0;
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x)
        {
            const int r = s.red(x, y), g = s.green(x, y), b = s.blue(x, y);
            count += r > 150 && r - g >= 8 && r - g <= 28 && r - b >= 30 && r - b <= 62;
        }
    return count;
}

// Level 26 as a player sees it: the start card shows the level as it will
// be played (the first teleport of each pair broken), the
// castle's warrior button takes its tooltip with it when a press puts it
// away, and a mended teleport shows no repair dust once it is whole.
TEST_F(PlayerMiddleLevel, Level26ShowsItsTeleportsAsPlayedAndTheWarriorButtonTakesItsTooltip)
{
    const fs::path home = fs::current_path() / "level26_home";
    savePlayerAt(home, 26);
    if (HasFatalFailure())
        return;
    startGame(home, {}, {}, false);
    const fs::path level = m_data / "assets" / "scenes" / "Scene26.kscn";
    SNodeBox broken = nodePathBox(level, "objects/12teleG1");
    const SNodeBox castle = nodeBox(level, "0castle");
    const SNodeBox dam = nodePathBox(level, "objects/7dam");
    ASSERT_TRUE(broken.found && castle.found && dam.found);
    // The teleport's picture and the repair dust below it (the template's
    // 120 by 100 and its dust 40 px down).
    broken.width = 120;
    broken.height = 100;
    SNodeBox dust = broken;
    dust.y += 40;
    dust.height = 64;

    openStartCard("level26-");
    if (HasFatalFailure())
        return;
    const SScreenShot card = m_last;
    clickNode("Interface.kscn", "start_panel/play_button");
    ASSERT_TRUE(seen(waitFor([](const SScreenShot& s) { return middleLevel(s) && speakers(s); }, 60),
                     "level26-4-dialog.png"))
        << "level 26's dialog did not show";
    for (int line = 0; line < 6; ++line)
        click(683, 700);
    const SScreenShot played = waitFor(dialogGone, 60);
    ASSERT_TRUE(seen(played, "level26-5-level.png")) << "the dialog did not go away";
    // The lower part of the broken teleport shows below the card; the meadow
    // and road left of it, under the veil too, give the veil's factor.
    const SNodeBox below{true, broken.x, 648, broken.width, broken.y + broken.height - 648};
    const SNodeBox meadow{true, 560, 650, 140, 50};
    const int differences = veiledDifferences(card, played, below, meadow);
    EXPECT_LT(differences, below.width * below.height / 20)
        << "the teleport on the start card is not the one the level plays (" << differences << " pixels differ)";

    // The castle's button trains a warrior; the pointer rests on it and its
    // tooltip shows, the press puts the button away and the tooltip goes
    // with it, the pointer still where it was.
    click(castle.x, castle.y);
    const int buttonX = castle.x + 160 + 22, buttonY = castle.y + 70 + 22;
    pointAt(buttonX, buttonY, 1000);
    const SScreenShot tip = waitFor([&](const SScreenShot& s) { return tooltipNear(s, buttonX, buttonY).shown(); }, 20);
    ASSERT_TRUE(seen(tip, "level26-6-warrior-tooltip.png")) << "no tooltip over the warrior button";
    xdotool("click 1");
    const SScreenShot gone = waitFor([&](const SScreenShot& s) { return tooltipNear(s, buttonX, buttonY).gone(); }, 10);
    EXPECT_TRUE(seen(gone, "level26-7-warrior-tooltip-gone.png"))
        << "the warrior button's tooltip stayed after the button went";
    xdotool("mousemove 10 760");

    // The dam opens the ford; three wood mend the broken teleport, its dust
    // rising while the worker hammers and settling once it is whole.
    click(dam.centreX(), dam.centreY());
    const SScreenShot open = waitFor(
        [&](const SScreenShot& s) {
            return tooltipNear(s, dam.centreX(), dam.centreY()).gone() && changedPixels(s, played, dam) > 1000;
        },
        90);
    ASSERT_TRUE(seen(open, "level26-8-dam-open.png"))
        << "the dam did not open (" << changedPixels(m_last, played, dam) << " pixels changed)";
    const SScreenShot repairing = waitFor(
        [&](const SScreenShot& s) {
            // The teleport's tooltip is of the dust's cream: the pointer
            // leaves it first.
            if (!tooltipNear(s, broken.centreX(), broken.centreY()).gone())
                return false;
            if (dustPixels(s, dust) > 600)
                return true;
            click(broken.centreX(), broken.centreY());
            return false;
        },
        90);
    ASSERT_TRUE(seen(repairing, "level26-9-repair.png"))
        << "no repair dust over the teleport (" << dustPixels(m_last, dust) << " pixels of dust)";
    const SScreenShot mended = waitFor(
        [&](const SScreenShot& s) { return changedPixels(s, played, broken) > 1500 && dustPixels(s, dust) < 200; }, 60);
    EXPECT_TRUE(seen(mended, "level26-10-mended.png"))
        << "the mended teleport keeps its dust (" << dustPixels(m_last, dust) << " pixels of dust)";
}
} // namespace
