#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

#include "tests/game/player/PlayerSession.h"

using namespace game::test;

// The real program started with the command-line word that puts it on a
// Direct3D driver (drawn through the layer's OpenGL back end), on a display
// of its own, watched through screenshots: the logos, the intro and the
// main menu come out as they do on OpenGL.
namespace
{
namespace fs = std::filesystem;
struct SDriverCase
{
    const char* word;
    const char* renderer;
    const char* tag;
};

void PrintTo(const SDriverCase& driver, std::ostream* out)
{
    *out << driver.word;
}

class PlayerDirect3D : public TPlayerTest<::testing::TestWithParam<SDriverCase>>
{
protected:
    void SetUp() override { setUpPlayer("player_shots_direct3d"); }

    void save(const SScreenShot& shot, const std::string& name)
    {
        TPlayerTest::save(shot, std::string(GetParam().tag) + "-" + name);
    }
};

TEST_P(PlayerDirect3D, LogosIntroAndMainMenuComeOutOnTheDirect3DDriver)
{
    const SDriverCase& driver = GetParam();
    const fs::path home = fs::current_path() / (std::string("direct3d_home_") + driver.tag);
    savePlayer(m_data, home, std::string("direct3d-player-maker-") + driver.tag);
    if (HasFatalFailure())
        return;
    const fs::path output = fs::current_path() / (std::string("direct3d_output_") + driver.tag + ".txt");
    startGame(home, {driver.word}, output, false);

    // The studio's card first; a click cuts it short.
    const SScreenShot studio = waitFor(studioCard);
    if (!studio.valid() && m_last.valid())
        save(m_last, "1-studio-missing.png");
    ASSERT_TRUE(studio.valid()) << "the studio's card never showed\n" << readTextFile(output);
    save(studio, "1-studio.png");
    EXPECT_TRUE(m_game->running());
    click(683, 384);

    // Then the engine's card, then the intro with its bar.  A studio's card
    // caught just before its end leaves the click to the engine's card,
    // which it may cut short before a screenshot sees it: the game's log
    // then names that card.
    const SScreenShot engine =
        waitFor([](const SScreenShot& s) { return engineCard(s) || introBar(s) || mainMenu(s); });
    if (!engineCard(engine) && m_last.valid())
        save(m_last, "2-engine-missing.png");
    ASSERT_TRUE(engine.valid()) << "neither the engine's card nor the intro showed\n" << readTextFile(output);
    if (engineCard(engine))
        save(engine, "2-engine.png");
    else
    {
        ASSERT_EQ("images/logos/engine.png", logoCutShort(output)) << "the engine's card never showed\n"
                                                                   << readTextFile(output);
    }
    // The intro now loads in a moment: on a busy machine it can come and go
    // between two screenshots, so reaching the menu right after the engine's
    // card counts as well (the walk through OpenGL holds the bar to growing).
    const SScreenShot intro = waitFor([](const SScreenShot& s) { return introBar(s) || mainMenu(s); });
    if (!intro.valid() && m_last.valid())
        save(m_last, "3-intro-missing.png");
    ASSERT_TRUE(intro.valid()) << "neither the intro's bar nor the main menu showed\n" << readTextFile(output);
    if (introBar(intro))
        save(intro, "3-intro.png");

    // The main menu: its sprites and texts, the sky above the title.
    const SScreenShot menu = waitFor(mainMenu);
    if (!menu.valid() && m_last.valid())
        save(m_last, "4-menu-missing.png");
    ASSERT_TRUE(menu.valid()) << "the main menu never showed\n" << readTextFile(output);
    save(menu, "4-menu.png");
    EXPECT_GT(menu.blue(683, 8), menu.red(683, 8)) << "sky above the title";

    // The pictures came through the Direct3D driver, not OpenGL.
    EXPECT_EQ(0, m_game->stop());
    const std::string log = readTextFile(output);
    EXPECT_NE(std::string::npos, log.find(std::string("Using renderer: ") + driver.renderer)) << log;
    EXPECT_EQ(std::string::npos, log.find("Using renderer: OpenGL")) << log;
    EXPECT_EQ(std::string::npos, log.find("Could not create DIRECT3D")) << log;
}

INSTANTIATE_TEST_SUITE_P(Drivers, PlayerDirect3D,
                         ::testing::Values(SDriverCase{"--video-driver=direct3d9", "Direct3D 9.0", "d3d9"},
                                           SDriverCase{"--video-driver=direct3d8", "Direct3D 8.1", "d3d8"}),
                         [](const ::testing::TestParamInfo<SDriverCase>& info) { return std::string(info.param.tag); });
} // namespace
