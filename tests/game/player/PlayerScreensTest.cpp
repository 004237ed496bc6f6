// The real program on the built data, on an X display of the test's own:
// screens opened over other screens, used as a person uses them.  The
// achievements over the map; in the first level, the game menu by the HUD's
// menu button over the teaching dialog (whose line stays), by Escape and by
// the menu button again, then its restart and quit confirmations.
// Every click rests on its target first, and every dialog is seen by its
// own pixels at the button that is clicked next (screenshots in
// player_shots/).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/game/player/LevelOneScreen.h"
#include "tests/game/player/PlayerSession.h"

using namespace game::test;

namespace
{
namespace fs = std::filesystem;

// Grass, bright or under a dialog's veil, as opposed to the flat grey of a
// frame with nothing drawn beneath the veil.
bool grass(const SScreenShot& s, int x, int y)
{
    return s.green(x, y) > s.red(x, y) + 15 && s.green(x, y) > s.blue(x, y) + 30;
}

// ---- the screens ----

// The level: the objectives panel's parchment at the top left (below its
// lines), over the meadow.
bool levelScreen(const SScreenShot& s)
{
    return parchment(s, 30, 172) && parchment(s, 200, 172) && grass(s, 700, 240);
}

// A yes/no confirmation over the game menu: its own two buttons where the
// menu has its panel's parchment beside its buttons.
bool confirmation(const SScreenShot& s)
{
    return goldAt(s, 505, 446) && goldAt(s, 855, 446) && parchment(s, 450, 280) && parchment(s, 910, 490);
}

// The level's start card: its parchment around the level's picture, and
// its green "Play".
bool startCardScreen(const SScreenShot& s)
{
    return parchment(s, 450, 300) && parchment(s, 900, 380) && s.green(600, 560) > s.red(600, 560) + 40 &&
           s.green(600, 560) > s.blue(600, 560) + 80 && !confirmation(s);
}

// The first hint's panel at the top, right of the objectives.
bool hintPanelScreen(const SScreenShot& s)
{
    return parchment(s, 440, 175) && parchment(s, 930, 175);
}

// A gold button, or the lighter gold of one the pointer rests on.
bool button(const SScreenShot& s, int x, int y)
{
    return goldAt(s, x, y) || (s.red(x, y) > 230 && s.green(x, y) > 190 && s.blue(x, y) < 150);
}

// The game menu: its six gold buttons in the middle column, the level
// beneath it under the menu's veil (grass left and right of the panel) and
// none of the level's HUD over the veil (the hint panel's right end and
// the HUD's menu button dimmed).
bool gameMenu(const SScreenShot& s)
{
    for (int y : {206, 284, 362, 440, 518, 596})
        if (!button(s, 585, y))
            return false;
    return grass(s, 1100, 400) && grass(s, 150, 300) && !parchment(s, 930, 175) && !goldAt(s, 1230, 727);
}

// The achievements over the map: the panel covers the map's flag of level
// 1 (drawn over the panel, it showed its red there); its own "Back" is gold.
bool achievementsOverMap(const SScreenShot& s)
{
    return goldAt(s, 585, 672) && parchment(s, 225, 624) && parchment(s, 222, 628);
}

class PlayerScreens : public TPlayerTest<>
{
protected:
    void SetUp() override
    {
        setUpPlayer("player_shots");
        if (IsSkipped() || HasFatalFailure())
            return;
        m_output = fs::current_path() / "screens_output.txt";
    }

    // A person's click: onto the target, a rest, then press and release
    // without moving.
    static void restClick(int x, int y)
    {
        xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y));
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        xdotool("click 1");
    }

    // Clicks a point of the screen shown (`shown`) and waits for the next
    // one; a click lost while the screen still takes no input (it fades
    // in on a busy machine) is made again after `every`, but only while
    // that screen still shows.
    bool clickTo(int x, int y, const std::function<bool(const SScreenShot&)>& shown,
                 const std::function<bool(const SScreenShot&)>& next, const std::string& shot, int seconds = 60,
                 std::chrono::milliseconds every = std::chrono::seconds(3))
    {
        auto last = std::chrono::steady_clock::now();
        restClick(x, y);
        return seen(waitFor(next, seconds,
                            [&](const SScreenShot& s) {
                                if (shown(s) && !next(s) && std::chrono::steady_clock::now() - last > every)
                                {
                                    last = std::chrono::steady_clock::now();
                                    restClick(x, y);
                                }
                            }),
                    shot);
    }

    // The same for a button found by its node's name.
    bool clickTo(const SNodeBox& button, const std::function<bool(const SScreenShot&)>& shown,
                 const std::function<bool(const SScreenShot&)>& next, const std::string& shot, int seconds = 60)
    {
        return clickTo(button.centreX(), button.centreY(), shown, next, shot, seconds);
    }

    fs::path m_output;
};

TEST_F(PlayerScreens, ScreensOverTheMapAndTheLevelAreDrawnAboveItAndAnswerTheirOwnButtons)
{
    const fs::path home = fs::current_path() / "screens_home";
    savePlayer(m_data, home, "screens-player-maker", u"Robin", true);
    if (HasFatalFailure())
        return;
    startGame(home, {}, m_output, false);

    // The achievements over the map hide the map's flag and buttons; "Back"
    // returns to the map.
    xdotool("mousemove 10 760");
    ASSERT_TRUE(seen(waitFor(mainMenu, 180), "screens-1-menu.png")) << "the main menu never showed";
    ASSERT_TRUE(clickTo(nodeOnScreen("MainMenuScene.kscn", "GameButton"), mainMenu, mapScreen, "screens-2-map.png", 120)) << "the map never showed";
    ASSERT_TRUE(clickTo(nodeOnScreen("MapScene.kscn", "AchivmentsButton"), mapScreen, achievementsOverMap, "screens-3-achievements.png"))
        << "the achievements were not drawn over the map";
    // The artefacts' page of a player who found none: each of the five
    // places shows its outline (the brown of its dashed rim over the
    // parchment, counted in the place's own square).
    std::vector<SNodeBox> places;
    for (const char* artefact : {"sun", "rain", "wind", "lightning", "snow"})
        places.push_back(nodeOnScreen("AchivmentsScene.kscn", std::string("2_flag/") + artefact + "_place"));
    const auto placesShown = [&places](const SScreenShot& s) {
        for (const SNodeBox& place : places)
        {
            int rim = 0;
            for (int y = place.y; y < place.y + place.height; ++y)
                for (int x = place.x; x < place.x + place.width; ++x)
                    rim += s.red(x, y) >= 150 && s.red(x, y) <= 195 && s.green(x, y) >= 115 && s.green(x, y) <= 155 &&
                           s.blue(x, y) >= 70 && s.blue(x, y) <= 120;
            if (rim < 200)
                return false;
        }
        return true;
    };
    ASSERT_TRUE(clickTo(nodeOnScreen("AchivmentsScene.kscn", "2"), achievementsOverMap, placesShown, "screens-3b-artefact-places.png"))
        << "the artefacts' page shows no places to fill";
    ASSERT_TRUE(clickTo(nodeOnScreen("AchivmentsScene.kscn", "BackButton"), achievementsOverMap, mapScreen, "screens-4-map.png"))
        << "the achievements' Back did not return";

    // Level 1 from the map, its start card put away and its teaching dialog
    // clicked through to the first hint.
    ASSERT_TRUE(clickTo(nodeOnScreen("MapScene.kscn", "PlayButton"), mapScreen, startCardScreen, "screens-5-card.png", 120)) << "the level never showed";
    ASSERT_TRUE(clickTo(nodeOnScreen("Interface.kscn", "start_panel/play_button"), startCardScreen, levelScreen, "screens-6-dialog.png")) << "the start card stayed";
    // "Menu" pressed over the dialog's first line opens the game menu, and
    // "Resume" finds the line still there: the press went to the button
    // alone.
    ASSERT_TRUE(seen(waitFor(leftBubble, 60), "screens-6a-first-line.png")) << "the dialog's first line never showed";
    ASSERT_TRUE(clickTo(nodeOnScreen("Interface.kscn", "menu_button"), leftBubble, gameMenu, "screens-6b-menu-over-dialog.png"))
        << "the menu button showed no menu over the dialog";
    ASSERT_TRUE(clickTo(nodeOnScreen("GameMenuScene.kscn", "ResumeButton"), gameMenu, leftBubble, "screens-6c-line-kept.png"))
        << "the dialog's first line was passed by the press on Menu";
    // (one click a line)
    ASSERT_TRUE(clickTo(683, 250, levelScreen, hintPanelScreen, "screens-7-hint.png", 60, std::chrono::milliseconds(600)))
        << "the dialog never gave way to the hint";

    // Escape: the game menu over the level, nothing of the HUD over it;
    // "Resume" returns to the level.
    xdotool("key Escape");
    ASSERT_TRUE(seen(waitFor(gameMenu, 30), "screens-8-menu-escape.png")) << "Escape did not show the game menu";
    ASSERT_TRUE(clickTo(nodeOnScreen("GameMenuScene.kscn", "ResumeButton"), gameMenu, hintPanelScreen, "screens-9-resumed.png")) << "Resume did not return";

    // The HUD's menu button: the same menu, the level drawn beneath it.
    ASSERT_TRUE(clickTo(nodeOnScreen("Interface.kscn", "menu_button"), hintPanelScreen, gameMenu, "screens-10-menu-button.png"))
        << "the menu button showed no menu";

    // "Restart level" asks; "No" returns to the menu.
    ASSERT_TRUE(clickTo(nodeOnScreen("GameMenuScene.kscn", "RestartButton"), gameMenu, confirmation, "screens-11-restart.png"))
        << "no restart question over the menu";
    ASSERT_TRUE(clickTo(nodeOnScreen("ReplayScene.kscn", "NoButton"), confirmation, gameMenu, "screens-12-restart-no.png"))
        << "No did not return to the menu";
    // "Yes" starts the level again: its start card comes back.
    ASSERT_TRUE(clickTo(nodeOnScreen("GameMenuScene.kscn", "RestartButton"), gameMenu, confirmation, "screens-13-restart.png"))
        << "no restart question over the menu";
    ASSERT_TRUE(clickTo(nodeOnScreen("ReplayScene.kscn", "ReplayButton"), confirmation, startCardScreen, "screens-14-restarted.png", 120))
        << "the level did not start again";

    // "Quit game" asks; "No" returns to the menu, "Yes" ends the program.
    ASSERT_TRUE(clickTo(nodeOnScreen("Interface.kscn", "start_panel/play_button"), startCardScreen, levelScreen, "screens-15-level.png")) << "the start card stayed";
    xdotool("key Escape");
    ASSERT_TRUE(seen(waitFor(gameMenu, 30), "screens-16-menu.png")) << "Escape did not show the game menu";
    ASSERT_TRUE(clickTo(nodeOnScreen("GameMenuScene.kscn", "ExitButton"), gameMenu, confirmation, "screens-17-quit.png")) << "no quit question over the menu";
    ASSERT_TRUE(clickTo(nodeOnScreen("QuitScene.kscn", "NoButton"), confirmation, gameMenu, "screens-18-quit-no.png")) << "No did not return to the menu";
    ASSERT_TRUE(clickTo(nodeOnScreen("GameMenuScene.kscn", "ExitButton"), gameMenu, confirmation, "screens-19-quit.png")) << "no quit question over the menu";
    const SNodeBox yes = nodeOnScreen("QuitScene.kscn", "YesButton");
    restClick(yes.centreX(), yes.centreY());
    EXPECT_EQ(m_game->waitForExit(60), 0) << "Yes did not end the program";
}
} // namespace
