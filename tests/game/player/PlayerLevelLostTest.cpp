// The real program on the built data with a small first level whose gold
// goal the map cannot pay: once the player starts it, the notice over the
// level says why it can no longer be won, and its Restart starts the level
// again (screenshots in player_shots/).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/game/driver/DataFixture.h"
#include "tests/game/player/LevelOneScreen.h"
#include "tests/game/player/PlayerSession.h"

using namespace game::test;

namespace
{
namespace fs = std::filesystem;

class PlayerLevelLost : public TPlayerTest<>
{
protected:
    void SetUp() override
    {
        setUpPlayer("player_shots");
        if (IsSkipped() || HasFatalFailure())
            return;
        m_output = fs::current_path() / "level_lost_output.txt";
    }

    bool logged(const std::string& text) const { return readTextFile(m_output).find(text) != std::string::npos; }

    fs::path m_output;
};

TEST_F(PlayerLevelLost, TheNoticeNamesTheShortGoldAndRestartStartsTheLevelAgain)
{
    const fs::path home = fs::current_path() / "level_lost_home";
    savePlayer(m_data, home, "level-lost-player-maker", u"Robin", true);
    if (HasFatalFailure())
        return;
    // The level holds 3 gold and no mine field.
    m_data = linkDataWithSampleFirstLevel(m_data, NIMBARA_SAMPLE_DATA, fs::current_path() / "level_lost_data",
                                          R"(Type="Obj_collect_gold" Value="4")");
    ASSERT_FALSE(HasFailure());
    const fs::path lostScene = m_data / "assets" / "scenes" / "LevelLostScene.kscn";
    const SNoticeLook notice{nodeBox(lostScene, "Panel"), nodeBox(lostScene, "Question"), nodeBox(lostScene, "NoButton")};
    ASSERT_TRUE(notice.found());
    startGame(home, {}, m_output, false);

    EXPECT_EQ(std::system("xdotool mousemove 10 760"), 0);
    ASSERT_TRUE(seen(waitFor(mainMenu, 180), "level-lost-1-menu.png")) << "the main menu never showed";
    clickNode("MainMenuScene.kscn", "GameButton");
    ASSERT_TRUE(seen(waitFor(mapScreen, 120), "level-lost-2-map.png")) << "the map never showed";
    clickNode("MapScene.kscn", "PlayButton");
    ASSERT_TRUE(seen(waitFor(startCard, 120), "level-lost-3-card.png")) << "the level's start card never showed";

    // Nothing is judged while the start card waits; the level's first
    // update finds the goal out of reach and says so.
    EXPECT_FALSE(logged("Level lost"));
    clickNode("Interface.kscn", "start_panel/play_button");
    ASSERT_TRUE(seen(waitFor([&](const SScreenShot& s) { return notice.shown(s); }, 60), "level-lost-4-notice.png"))
        << "no notice showed over the lost level";
    EXPECT_TRUE(logged("from now on the store can hold at most 3 gold, and the goal asks it to hold 4"));

    // Restart: the notice goes and the level starts again under its card.
    clickNode("LevelLostScene.kscn", "Scene/ReplayButton");
    ASSERT_TRUE(seen(waitFor([&](const SScreenShot& s) { return startCard(s) && !notice.shown(s); }, 120),
                     "level-lost-5-again.png"))
        << "the level did not start again";
}
} // namespace
