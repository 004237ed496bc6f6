#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/game/player/PlayerSession.h"

using namespace game::test;

// The real program on the built data, on the X display of the test command,
// played through xdotool and watched through screenshots.
namespace
{
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class PlayerWalk : public TPlayerTest<>
{
protected:
    void SetUp() override { setUpPlayer("player_shots"); }
};

// Pixels of green fill from the bar's left end.
int barFill(const SScreenShot& s)
{
    int x = 490;
    while (x < 877 && s.green(x, 674) > s.red(x, 674) + 25 && s.green(x, 674) > s.blue(x, 674) + 25)
        ++x;
    return x - 490;
}

// The dimmed or veiled parchment of a dialog's panel.
bool dimParchment(const SScreenShot& s, int x, int y)
{
    return s.red(x, y) > 225 && s.green(x, y) > 210 && s.blue(x, y) > 160 && s.blue(x, y) < 225;
}

// The dark wooden trough of a slider.
bool trough(const SScreenShot& s, int x, int y)
{
    return s.red(x, y) < 110 && s.red(x, y) > s.blue(x, y) + 10 && s.green(x, y) < 80;
}

// The brass knob of a slider.
bool brass(const SScreenShot& s, int x, int y)
{
    return s.red(x, y) > 200 && s.green(x, y) > 140 && s.blue(x, y) < 110;
}

// An on/off switch: red when off, blue when on.
bool switchRed(const SScreenShot& s, int x, int y)
{
    return s.red(x, y) > 180 && s.green(x, y) < 140 && s.blue(x, y) < 120;
}
bool switchBlue(const SScreenShot& s, int x, int y)
{
    return s.blue(x, y) > 150 && s.red(x, y) < 140;
}

// The options over the main menu: the panel, the two troughs, the switches.
bool optionsShown(const SScreenShot& s)
{
    return dimParchment(s, 400, 600) && trough(s, 670, 296) && trough(s, 670, 236) && switchBlue(s, 662, 358) &&
           switchRed(s, 735, 428) && switchBlue(s, 662, 478);
}

// The quit dialog: its panel and its two small gold buttons.
bool quitShown(const SScreenShot& s)
{
    return dimParchment(s, 450, 280) && dimParchment(s, 910, 490) && goldAt(s, 505, 440) && goldAt(s, 725, 440);
}

TEST_F(PlayerWalk, LogosInTurnThenTheIntroWithItsBarThenTheMainMenu)
{
    // A player exists, so the menu opens without the player scenes over it.
    const fs::path home = fs::current_path() / "player_home";
    savePlayer(m_data, home, std::string("player-maker-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    if (HasFatalFailure())
        return;
    const fs::path output = fs::current_path() / "player_walk_output.txt";
    startGame(home, {}, output);

    // The studio's card first; a click cuts it short.
    const SScreenShot studio = waitFor(studioCard);
    ASSERT_TRUE(studio.valid()) << "the studio's card never showed";
    save(studio, "1-studio.png");
    click(683, 384);

    // Then the engine's card.  A studio's card caught just before its end
    // leaves the click to the engine's card, which it may cut short before a
    // screenshot sees it: the game's log then names that card.
    std::vector<int> fills;
    SScreenShot firstIntro, lastIntro;
    const auto seeIntro = [&](const SScreenShot& shot) {
        if (!introBar(shot))
            return;
        fills.push_back(barFill(shot));
        if (!firstIntro.valid())
            firstIntro = shot;
        lastIntro = shot;
    };
    const SScreenShot engine =
        waitFor([](const SScreenShot& s) { return engineCard(s) || introBar(s) || mainMenu(s); });
    ASSERT_TRUE(engine.valid()) << "neither the engine's card nor the intro showed";
    if (engineCard(engine))
        save(engine, "2-engine.png");
    else
    {
        ASSERT_EQ("images/logos/engine.png", logoCutShort(output)) << "the engine's card never showed\n"
                                                                   << readTextFile(output);
    }
    seeIntro(engine);

    // The intro: its bar fills from the left and never shrinks.
    const SScreenShot menu = mainMenu(engine) ? engine : waitFor(mainMenu, 90, seeIntro);
    ASSERT_FALSE(fills.empty()) << "the intro's bar never showed";
    save(firstIntro, "3-intro-first.png");
    save(lastIntro, "3-intro-last.png");
    for (size_t i = 1; i < fills.size(); ++i)
        EXPECT_GE(fills[i], fills[i - 1]) << "the bar shrank";
    std::string seen;
    for (int f : fills)
        seen += std::to_string(f) + " ";
    EXPECT_LT(fills.front(), 387) << seen;
    // A fast start can show the intro for a single screenshot only; the
    // bar's growth can be seen only between two.
    if (fills.size() > 1)
    {
        EXPECT_GT(fills.back(), fills.front()) << "the bar did not grow: " << seen;
    }

    // The main menu with its buttons.
    if (!menu.valid())
        save(m_last, "4-menu-missing.png");
    ASSERT_TRUE(menu.valid()) << "the main menu never showed";
    save(menu, "4-menu.png");
    EXPECT_GT(menu.blue(683, 8), menu.red(683, 8)) << "sky above the title";

    // The pointer over "Play" lights the button up.
    xdotool("mousemove 585 362");
    const SScreenShot hover = waitFor([](const SScreenShot& s) { return s.blue(585, 362) > 110; }, 30);
    ASSERT_TRUE(hover.valid()) << "the button did not light up under the pointer";
    save(hover, "5-hover.png");
    EXPECT_TRUE(goldAt(hover, 585, 430)) << "the next button stays as it was";

    m_game->stop();
}

TEST_F(PlayerWalk, MainMenuOptionsBackQuitYesEndsTheProgram)
{
    const fs::path home = fs::current_path() / "walk_home";
    savePlayer(m_data, home, std::string("player-maker-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    if (HasFatalFailure())
        return;
    {
        // The exit status is checked here.  The system's OpenGL driver
        // unloads modules that keep a little memory, which the leak checker
        // reports without a name; the game's own leaks are checked by the
        // in-process tests.
        const char* asan = std::getenv("ASAN_OPTIONS");
        const std::string previous = asan ? asan : "";
        setenv("ASAN_OPTIONS", (previous + (previous.empty() ? "" : ":") + "detect_leaks=0").c_str(), 1);
        startGame(home);
        setenv("ASAN_OPTIONS", previous.c_str(), 1);
    }

    // Past the logos and the intro to the main menu.
    xdotool("mousemove 10 760");
    const SScreenShot menu = waitFor(mainMenu, 120);
    if (!menu.valid())
        save(m_last, "walk-1-menu-missing.png");
    ASSERT_TRUE(menu.valid()) << "the main menu never showed";
    save(menu, "walk-1-menu.png");

    // Options: the panel with its two sliders at the middle, full screen on,
    // the cursor off, the hints on.
    clickNode("MainMenuScene.kscn", "OptionsButton");
    const SScreenShot options = waitFor(optionsShown, 30);
    if (!options.valid())
        save(m_last, "walk-2-options-missing.png");
    ASSERT_TRUE(options.valid()) << "the options never showed";
    save(options, "walk-2-options.png");
    EXPECT_TRUE(brass(options, 803, 296)) << "the music knob sits at the middle";

    // The music knob dragged to the end of its trough: the pointer rests on
    // it, the button goes down, the hand moves and lets go.
    pointAt(803, 296);
    xdotool("mousedown 1");
    xdotool("mousemove 850 296 mousemove 900 296");
    pointAt(950, 296, 300);
    xdotool("mouseup 1");
    xdotool("mousemove 10 760");
    const SScreenShot dragged =
        waitFor([](const SScreenShot& s) { return brass(s, 937, 296) && trough(s, 790, 296); }, 30);
    if (!dragged.valid())
        save(m_last, "walk-3-slider-missing.png");
    ASSERT_TRUE(dragged.valid()) << "the music knob did not follow the pointer";
    save(dragged, "walk-3-slider.png");

    // The hints switched off: the switch turns red.
    clickNode("OptionsScene.kscn", "TutorialButton");
    const SScreenShot toggled = waitFor([](const SScreenShot& s) { return switchRed(s, 735, 488); }, 30);
    if (!toggled.valid())
        save(m_last, "walk-4-switch-missing.png");
    ASSERT_TRUE(toggled.valid()) << "the hints switch did not turn off";
    save(toggled, "walk-4-switch.png");

    // Back to the main menu, bright again.  The pointer keeps moving in the
    // corner: a scene shows hover looks by the pointer's moves it receives.
    clickNode("OptionsScene.kscn", "BackButton");
    int wiggle = 0;
    const SScreenShot back = waitFor(mainMenu, 30, [&](const SScreenShot&) {
        xdotool(++wiggle % 2 ? "mousemove 12 758" : "mousemove 10 760");
    });
    if (!back.valid())
        save(m_last, "walk-5-back-missing.png");
    ASSERT_TRUE(back.valid()) << "the main menu did not come back";
    save(back, "walk-5-back.png");

    // Quit, then "Yes": the program ends by itself with status 0.
    clickNode("MainMenuScene.kscn", "QuitButton");
    const SScreenShot quit = waitFor(quitShown, 30);
    if (!quit.valid())
        save(m_last, "walk-6-quit-missing.png");
    ASSERT_TRUE(quit.valid()) << "the quit dialog never showed";
    save(quit, "walk-6-quit.png");
    const SNodeBox yes = nodeOnScreen("QuitScene.kscn", "YesButton");
    pointAt(yes.centreX(), yes.centreY());
    xdotool("click 1");
    EXPECT_EQ(m_game->waitForExit(30), 0) << "the program did not end cleanly after \"Yes\"";
}

// The name entry: the cream paper of its text field and its Cancel button
// (OK is pale while the field is empty).
bool nameEntry(const SScreenShot& s)
{
    for (auto [x, y] : {std::pair{560, 382}, std::pair{820, 382}})
        if (!(s.red(x, y) > 240 && s.green(x, y) > 230 && s.blue(x, y) > 200))
            return false;
    return goldAt(s, 710, 478);
}

// Columns of dark ink in the name entry's field (the cursor takes one or two).
int inkColumns(const SScreenShot& s)
{
    int columns = 0;
    for (int x = 530; x < 830; ++x)
        for (int y = 356; y < 384; ++y)
            if (s.red(x, y) < 120 && s.green(x, y) < 120)
            {
                ++columns;
                break;
            }
    return columns;
}

// The player selection's row `row` chosen: its gold band right of the name
// (a row not chosen is plain parchment with a faint line).
bool listedRow(const SScreenShot& s, int row)
{
    return goldAt(s, 880, 215 + 44 * row);
}

// The selection's confirmation of a deletion: its two gold buttons.
bool deleteAsked(const SScreenShot& s)
{
    return goldAt(s, 530, 454) && goldAt(s, 710, 454);
}

// The greeting line under the title, as its pixels.
std::vector<uint32_t> greeting(const SScreenShot& s)
{
    std::vector<uint32_t> pixels;
    for (int y = 286; y < 312; ++y)
        for (int x = 560; x < 806; ++x)
            pixels.push_back(s.at(x, y));
    return pixels;
}

// The main menu once its greeting has settled: the menu brightens as it
// comes in, so its pixels are read when two pictures in a row agree.
auto settledMenu(std::vector<uint32_t>& previous)
{
    previous.clear();
    return [&previous](const SScreenShot& s) {
        if (!mainMenu(s))
        {
            previous.clear();
            return false;
        }
        std::vector<uint32_t> now = greeting(s);
        const bool settled = now == previous;
        previous = std::move(now);
        return settled;
    };
}

TEST_F(PlayerWalk, FirstStartTypesANameThenASecondPlayerIsMadeChosenAndDeleted)
{
    // A driver without a window deciphers the game's saved players: the
    // game's file is copied where the driver's own would be.
    CGameDriver::SOptions options;
    options.dataDir = m_data;
    options.name = "player-reader-first-start";
    options.openGL = false;
    CGameDriver reader(options);
    ASSERT_TRUE(reader.start());
    const fs::path relative = "user/BrennickEntertainment/BrennickNorth/Nimbara2/profile.dat";
    const fs::path home = fs::current_path() / "first_home";
    fs::remove_all(home);
    auto saved = [&] {
        std::error_code error;
        fs::create_directories((reader.workingFolder() / relative).parent_path(), error);
        fs::copy_file(home / relative, reader.workingFolder() / relative, fs::copy_options::overwrite_existing, error);
        return error ? std::string() : reader.decodedUserProfile();
    };
    // Waits, taking screenshots meanwhile, until the saved players hold the
    // text (or lack it).
    auto waitForSaved = [&](const std::string& text, bool present) {
        return waitFor([&](const SScreenShot&) { return (saved().find(text) != std::string::npos) == present; }, 60)
            .valid();
    };
    // Types a name into the name entry.  Keys sent while the dialog is still
    // coming up may be lost: the field is clicked and an "x" sent until a
    // letter shows, then BackSpace until the field is empty (the proposed
    // name goes too), then the name a letter at a time, each seen before the
    // next.
    auto typeName = [&](const std::string& name, const std::string& shot) {
        const SScreenShot entry = waitFor(nameEntry, 120);
        if (!entry.valid())
            save(m_last, shot + "-missing.png");
        ASSERT_TRUE(entry.valid()) << "the name entry never showed";
        save(entry, shot + "-entry.png");
        ASSERT_TRUE(waitFor([](const SScreenShot& s) { return inkColumns(s) > 4; }, 60,
                            [](const SScreenShot& s) {
                                if (inkColumns(s) <= 4)
                                {
                                    click(683, 370);
                                    xdotool("key x");
                                }
                            })
                        .valid())
            << "the name field took no letter";
        ASSERT_TRUE(waitFor([](const SScreenShot& s) { return inkColumns(s) <= 3; }, 60,
                            [](const SScreenShot& s) {
                                if (inkColumns(s) > 3)
                                    xdotool("key BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace "
                                            "BackSpace BackSpace BackSpace BackSpace");
                            })
                        .valid())
            << "the name field did not empty";
        for (char letter : name)
        {
            const int before = inkColumns(m_last);
            xdotool(std::string("type ") + letter);
            ASSERT_TRUE(waitFor([&](const SScreenShot& s) { return inkColumns(s) > before + 2; }, 30).valid())
                << "the letter " << letter << " did not show";
        }
        save(m_last, shot + ".png");
        xdotool("key Return");
    };

    // Clicks at the point until the condition holds: a click that comes
    // while a dialog is still fading in is not taken, so it is repeated
    // every two seconds (wherever the walk clicks, a late second click lands
    // on nothing).
    auto clickUntil = [&](int x, int y, const std::function<bool(const SScreenShot&)>& condition) {
        auto last = Clock::now();
        click(x, y);
        return waitFor(condition, 60, [&](const SScreenShot& s) {
                   if (!condition(s) && Clock::now() - last > std::chrono::seconds(2))
                   {
                       last = Clock::now();
                       click(x, y);
                   }
               })
            .valid();
    };

    // The same on a button found by its node's name.
    auto clickButtonUntil = [&](const SNodeBox& button, const std::function<bool(const SScreenShot&)>& condition) {
        return clickUntil(button.centreX(), button.centreY(), condition);
    };

    // "Change player", pressed again only while the main menu still shows:
    // the selection's "New" lies where it was, and a second press coming
    // once the selection is up would open the name entry over it.
    auto changePlayer = [&](const std::function<bool(const SScreenShot&)>& condition) {
        const SNodeBox button = nodeOnScreen("MainMenuScene.kscn", "ChangeLoginButton");
        return this->clickUntil(button.centreX(), button.centreY(), mainMenu, condition, 60).valid();
    };

    startGame(home);

    // The first start asks for a name; the new player is listed and chosen,
    // OK makes it the active one, and the main menu greets it.
    typeName("Zoe", "first-1-typed");
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(waitForSaved("<Profile Name=\"Zoe\"", true)) << saved();
    const SScreenShot listed = waitFor([](const SScreenShot& s) { return listedRow(s, 0); }, 30);
    ASSERT_TRUE(listed.valid()) << "the new player was not listed chosen";
    save(listed, "first-2-listed.png");
    ASSERT_TRUE(clickButtonUntil(nodeOnScreen("SelectPlayerScene.kscn", "OkButton"), mainMenu)) << "OK did not lead to the main menu";
    ASSERT_TRUE(waitForSaved("<Profile Name=\"Zoe\" Active=\"true\">", true)) << saved();
    std::vector<uint32_t> shown;
    const SScreenShot greeted = waitFor(settledMenu(shown), 30);
    ASSERT_TRUE(greeted.valid()) << "the main menu did not show";
    save(greeted, "first-3-greeting.png");

    // "Change player", "New", a second name: it is saved beside the first;
    // chosen and accepted it becomes the active player with its own greeting.
    ASSERT_TRUE(changePlayer([](const SScreenShot& s) { return listedRow(s, 0); }));
    ASSERT_TRUE(clickButtonUntil(nodeOnScreen("SelectPlayerScene.kscn", "NewPlayerButton"), nameEntry)) << "New did not open the name entry";
    typeName("Ann", "first-4-typed");
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(waitForSaved("<Profile Name=\"Ann\"", true)) << saved();
    EXPECT_NE(saved().find("<Profile Name=\"Zoe\" Active=\"true\">"), std::string::npos) << saved();
    // The new player is the chosen one, and the only one that looks chosen.
    const SScreenShot two =
        waitFor([](const SScreenShot& s) { return listedRow(s, 1) && !listedRow(s, 0) && !nameEntry(s); }, 30);
    if (!two.valid())
        save(m_last, "first-5-two-missing.png");
    ASSERT_TRUE(two.valid()) << "the second player was not listed as the only chosen one";
    save(two, "first-5-two.png");
    // A click on the other name moves the highlight to it, and one on the
    // new name brings it back.
    const bool firstChosen =
        clickUntil(683, 210, [](const SScreenShot& s) { return listedRow(s, 0) && !listedRow(s, 1); });
    if (!firstChosen)
        save(m_last, "first-5-click-missing.png");
    ASSERT_TRUE(firstChosen) << "a click on the first name did not choose it";
    ASSERT_TRUE(clickUntil(683, 254, [](const SScreenShot& s) { return listedRow(s, 1) && !listedRow(s, 0); }));
    ASSERT_TRUE(clickButtonUntil(nodeOnScreen("SelectPlayerScene.kscn", "OkButton"), mainMenu)) << "OK did not lead to the main menu";
    ASSERT_TRUE(waitForSaved("<Profile Name=\"Ann\" Active=\"true\">", true)) << saved();
    const SScreenShot switched = waitFor(settledMenu(shown), 30);
    ASSERT_TRUE(switched.valid()) << "the main menu did not come back";
    save(switched, "first-6-switched.png");
    EXPECT_NE(greeting(switched), greeting(greeted)) << "the greeting did not change with the player";

    // Deleting the active player removes exactly it; no player stays active.
    ASSERT_TRUE(changePlayer([](const SScreenShot& s) { return listedRow(s, 1); }));
    const bool asked = clickButtonUntil(nodeOnScreen("SelectPlayerScene.kscn", "DeletePlayerButton"), deleteAsked);
    if (!asked)
        save(m_last, "first-7-asked-missing.png");
    ASSERT_TRUE(asked) << "the deletion was not asked for";
    save(m_last, "first-7-asked.png");
    // "Yes" (a late second click lands on the empty part of the list).
    ASSERT_TRUE(clickButtonUntil(nodeOnScreen("DeletePlayerScene.kscn", "YesButton"), [&](const SScreenShot& s) {
        return !deleteAsked(s) && saved().find("Name=\"Ann\"") == std::string::npos;
    })) << saved();
    const std::string left = saved();
    EXPECT_NE(left.find("<Profile Name=\"Zoe\""), std::string::npos) << left;
    EXPECT_EQ(left.find("Active=\"true\""), std::string::npos) << left;

    // The one left chosen again: the menu greets it as before.
    ASSERT_TRUE(clickUntil(683, 210, [](const SScreenShot& s) { return listedRow(s, 0) && !listedRow(s, 1); }));
    ASSERT_TRUE(clickButtonUntil(nodeOnScreen("SelectPlayerScene.kscn", "OkButton"), mainMenu)) << "OK did not lead to the main menu";
    ASSERT_TRUE(waitForSaved("<Profile Name=\"Zoe\" Active=\"true\">", true)) << saved();
    const SScreenShot back = waitFor(settledMenu(shown), 30);
    ASSERT_TRUE(back.valid()) << "the main menu did not come back";
    save(back, "first-8-back.png");
    EXPECT_EQ(greeting(back), greeting(greeted)) << "the greeting of the first player";
    m_game->stop();
}
} // namespace
