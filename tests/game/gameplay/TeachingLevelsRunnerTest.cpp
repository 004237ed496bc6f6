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
} // namespace
