// The teaching levels 1 to 3 on the game's own data: each passes the
// runner's check, and a scripted player (tests/game/gameplay/levels/
// level<N>.txt) plays it through its teaching dialog and hints to its end.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/gameplay/GamePlayScene.h"
#include "tests/TestPaths.h"
#include "tests/game/gameplay/RunnerFixture.h"
#include "tools/level-runner/LevelRunner.h"
#include "tools/level-runner/RunnerScript.h"

using game::runner::CLevelRunner;
using game::runner::SRunnerOptions;

namespace
{
class TeachingLevelsRunnerTest : public game::test::CRunnerHomeTest, public ::testing::WithParamInterface<int>
{
protected:
    TeachingLevelsRunnerTest() : CRunnerHomeTest("teaching_home_") {}

    static SRunnerOptions options(int level)
    {
        SRunnerOptions options;
        options.dataFolder = game::test::kGameData.string();
        options.level = level;
        return options;
    }
};

TEST_P(TeachingLevelsRunnerTest, TheLevelPassesTheCheck)
{
    std::string error;
    const std::vector<std::string> missing = game::runner::checkLevel(options(GetParam()), error);
    EXPECT_EQ(error, "");
    EXPECT_TRUE(missing.empty()) << missing.front();
}

TEST_P(TeachingLevelsRunnerTest, AScriptedPlayerFollowsTheHintsToTheEnd)
{
    const std::filesystem::path file = std::filesystem::path(KETRA_SOURCE_DIR) / "tests" / "game" / "gameplay" /
                                       "levels" / ("level" + std::to_string(GetParam()) + ".txt");
    std::ifstream in(file);
    ASSERT_TRUE(in) << file;
    std::stringstream text;
    text << in.rdbuf();
    std::vector<game::runner::SCommand> commands;
    std::string error;
    ASSERT_TRUE(game::runner::parseScript(text.str(), commands, error)) << error;

    CLevelRunner runner(options(GetParam()));
    ASSERT_TRUE(runner.start(error)) << error;
    std::ostringstream out;
    EXPECT_TRUE(runner.run(commands, out, error)) << error;
    EXPECT_TRUE(runner.getScene()->isLevelEnded());
}

INSTANTIATE_TEST_SUITE_P(Levels, TeachingLevelsRunnerTest, ::testing::Values(1, 2, 3));

// A button pressed by the pointer while the opening dialog shows does what
// it does, and the line it was pressed over stays to be read; a click on
// the dialog itself passes the line.
class TeachingDialogRunnerTest : public game::test::CRunnerHomeTest
{
protected:
    TeachingDialogRunnerTest() : CRunnerHomeTest("teaching_dialog_home_") {}

    // Plays the lines on level 1 (as a player's pointer, or not); the
    // failure, or "" when every line held.
    static std::string playLevel1(const std::string& script, bool player)
    {
        SRunnerOptions options;
        options.dataFolder = game::test::kGameData.string();
        options.level = 1;
        options.player = player;
        std::vector<game::runner::SCommand> commands;
        std::string error;
        if (!game::runner::parseScript(script, commands, error))
            return error;
        CLevelRunner runner(options);
        std::ostringstream out;
        if (!runner.start(error) || !runner.run(commands, out, error))
            return error.empty() ? "the level did not play" : error;
        return "";
    }
};

TEST_F(TeachingDialogRunnerTest, AButtonPressedDuringADialogLineLeavesTheLineOnScreen)
{
    struct SCase
    {
        const char* press;
        const char* answered;
        int lineAfter;
    };
    const SCase cases[] = {
        {"menu_button", "expect scenes contains GameMenuScene", 1},
        {"delete_tutorial", "expect hud.tutor_panelVisible == true", 1},
        {"tutorial", "expect scenes contains Level1", 2},
    };
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.press);
        const std::string script = std::string("start\nwait 3000 script.dialog == true\nexpect script.dialogLine == 1\n") +
                                   "press " + test.press + "\ntick 300\n" + test.answered +
                                   "\nexpect script.dialogLine == " + std::to_string(test.lineAfter) + "\n";
        EXPECT_EQ(playLevel1(script, true), "");
    }
}

// Level 1 after the scroll: the hints lead on to the wood pile, then to the
// second basket and the box, and go once the box is open.
TEST_F(TeachingDialogRunnerTest, AfterTheScrollTheHintsLeadToTheWoodAndTheBox)
{
    const std::string script = "start\nwait 3000 script.dialog == true\n"
                               "mouse up 683 300\nmouse up 683 300\nmouse up 683 300\n"
                               "mouse up 683 300\nmouse up 683 300\nmouse up 683 300\n"
                               "wait 2000 script.step == 2\npress 2basket\nwait 30000 script.step == 7\n"
                               "press 4scroll\nwait 30000 script.step == 10\n"
                               "expect script.tutorial_list.visible == true\n"
                               "expect script.tutorial_list.text contains wood pile\n"
                               "expect script.arrow_tutorial.visible == true\n"
                               "press 5wood\nwait 30000 script.step == 12\n"
                               "expect script.tutorial_list.visible == true\n"
                               "expect script.tutorial_list.text contains the box\n"
                               "press 8basket2\nwait 30000 stock.food >= 3\norder work 6 10\n"
                               "wait 30000 script.step == 13\n"
                               "expect script.tutorial_list.visible == false\n"
                               "expect script.arrow_tutorial.visible == false\n";
    EXPECT_EQ(playLevel1(script, false), "");
}
} // namespace
