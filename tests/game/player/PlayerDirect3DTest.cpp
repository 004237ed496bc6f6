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
// The studio's card: warm paper.
bool studioCard(const SScreenShot& s)
{
    for (auto [x, y] : {std::pair{60, 60}, std::pair{1300, 700}})
        if (!(s.red(x, y) > 225 && s.green(x, y) > 205 && s.blue(x, y) > 160 && s.red(x, y) - s.blue(x, y) > 15))
            return false;
    return true;
}

// The engine's card: deep blue-green.
bool engineCard(const SScreenShot& s)
{
    for (auto [x, y] : {std::pair{60, 60}, std::pair{1300, 700}})
        if (!(s.blue(x, y) > s.red(x, y) + 40 && s.red(x, y) < 90))
            return false;
    return true;
}

// The intro's bar: the dark wooden trough around it, drawn from the atlas.
bool introBar(const SScreenShot& s)
{
    for (auto [x, y] : {std::pair{486, 674}, std::pair{880, 674}, std::pair{683, 662}})
        if (!(s.red(x, y) < 150 && s.red(x, y) > s.blue(x, y) + 20 && s.green(x, y) < 110))
            return false;
    return true;
}

// A menu button's face at the left of its caption: gold.
bool goldAt(const SScreenShot& s, int x, int y)
{
    return s.red(x, y) > 200 && s.green(x, y) > 140 && s.blue(x, y) < 120;
}

// The main menu: the five gold buttons in the centre column.
bool mainMenu(const SScreenShot& s)
{
    for (int y : {362, 430, 498, 566, 634})
        if (!goldAt(s, 585, y))
            return false;
    return true;
}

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
} // namespace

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
    EXPECT_EQ(0, std::system("xdotool mousemove 683 384 click 1 mousemove 10 760"));

    // Then the engine's card, then the intro with its bar.
    const SScreenShot engine = waitFor(engineCard);
    if (!engine.valid() && m_last.valid())
        save(m_last, "2-engine-missing.png");
    ASSERT_TRUE(engine.valid()) << "the engine's card never showed\n" << readTextFile(output);
    save(engine, "2-engine.png");
    const SScreenShot intro = waitFor(introBar);
    if (!intro.valid() && m_last.valid())
        save(m_last, "3-intro-missing.png");
    ASSERT_TRUE(intro.valid()) << "the intro's bar never showed\n" << readTextFile(output);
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
