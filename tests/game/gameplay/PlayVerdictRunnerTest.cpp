// The verdict on a winning play: the level won with its results open, before
// its bronze time, with at least the medal the play declares, and not in
// under a fifth of the gold time past the teaching levels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

#include "game/gameplay/GamePlayScene.h"
#include "game/shell/Campaign.h"
#include "tests/game/gameplay/RunnerFixture.h"
#include "tools/level-runner/LevelRunner.h"
#include "tools/level-runner/PlayVerdict.h"

using game::runner::declaredMedal;
using game::runner::judgeWin;
using game::runner::SRunnerOptions;
using game::runner::wonTooQuickly;

namespace
{
// The sample level's win: five food from the fields, about 35 s of game time.
const char* const kSampleWin = "start\npress 4wood\npress 2field\npress 2field\npress 2field\n"
                               "press 3field\npress 3field\nwait 60000 levelEnded == true\n";

class PlayVerdictRunnerTest : public game::test::CRunningLevelTest
{
protected:
    PlayVerdictRunnerTest() : CRunningLevelTest("play_verdict_home_") {}

    // The sample level in player mode, on the given data copy or the
    // runner tests' own data.
    bool startPlayer(const std::filesystem::path& data = game::test::kSourceData)
    {
        SRunnerOptions options = this->options(data);
        options.templateFile = "scenes/TemplateCollection.kscn";
        options.player = true;
        return startRunner(options);
    }

    // The sample data with the level's medal times changed.
    void copyWithTimes(const char* gold, const char* bronze)
    {
        m_data = std::make_unique<game::test::CDataFixture>(sampleCopy("verdict_"));
        const std::filesystem::path graph = m_data->assets() / "scenes" / "Level1Graph.xml";
        replaceIn(graph, R"(Name="gold_timing" Value="60000")",
                  std::string(R"(Name="gold_timing" Value=")") + gold + "\"");
        replaceIn(graph, R"(Name="bronze_timing" Value="150000")",
                  std::string(R"(Name="bronze_timing" Value=")") + bronze + "\"");
    }
};

TEST(PlayVerdict, ReadsTheMedalThePlayDeclaresOnItsFirstLine)
{
    const std::pair<const char*, int> cases[] = {
        {"# medal: gold\nstart\n", 1}, {"# medal: silver\r\n", 2},
        {"#  medal:  bronze  \n", 3},  {"# medal: platinum\n", 0},
        {"# medal:gold\n", 0},         {"# medal: gold silver\n", 0},
        {"start\n# medal: gold\n", 0}, {"", 0},
        {"# Medal: gold\n", 0},
    };
    for (const auto& [script, medal] : cases)
        EXPECT_EQ(declaredMedal(script), medal) << script;
}

// Past the three teaching levels a win in under a fifth of the gold time is
// too quick.
TEST(PlayVerdict, AWinInUnderAFifthOfTheGoldTimeIsTooQuickPastTheTeachingLevels)
{
    const struct
    {
        int level;
        double won;
        double gold;
        bool tooQuick;
    } cases[] = {
        {4, 23999, 120000, true},  {4, 24000, 120000, false}, {50, 45700, 300000, true},
        {50, 66000, 300000, false}, {3, 10000, 360000, false}, {1, 1000, 240000, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wonTooQuickly(c.level, c.won, c.gold), c.tooQuick) << c.level << " " << c.won << " " << c.gold;
}

TEST_F(PlayVerdictRunnerTest, AWinInGoldTimeEarnsTheDeclaredGold)
{
    ASSERT_TRUE(startPlayer());
    ASSERT_EQ(play(kSampleWin), "");
    std::string report;
    EXPECT_TRUE(judgeWin(*m_runner, 1, report)) << report;
    // The level's elapsed time stopped at the win; the results opened after.
    const std::string won = "level 1: won at " + std::to_string(level()->getElapsed() / 1000) + ".";
    EXPECT_EQ(report.rfind(won, 0), 0u) << report;
    EXPECT_NE(report.find(" s with gold (declared gold); gold 60.0 s, silver 90.0 s, bronze 150.0 s"),
              std::string::npos)
        << report;
    EXPECT_TRUE(level()->isResultsOpened());
}

TEST_F(PlayVerdictRunnerTest, AWinBelowTheDeclaredMedalOrPastBronzeIsNoPass)
{
    struct Case
    {
        const char* gold;
        const char* bronze;
        int declared;
        bool passes;
        const char* tail;
    } cases[] = {
        // Past a 10 s gold time the win earns silver.
        {"10000", "150000", 1, false,
         " with silver (declared gold); gold 10.0 s, silver 90.0 s, bronze 150.0 s; less than "
         "the declared medal"},
        {"10000", "150000", 2, true, " with silver (declared silver); gold 10.0 s, silver 90.0 s, bronze 150.0 s"},
        // A win past a 20 s bronze time is too late whatever medal it shows.
        {"10000", "20000", 3, false,
         " with silver (declared bronze); gold 10.0 s, silver 90.0 s, bronze 20.0 s; not won "
         "in time: past the bronze time"},
    };
    for (const Case& c : cases)
    {
        copyWithTimes(c.gold, c.bronze);
        ASSERT_TRUE(startPlayer(m_data->dir()));
        ASSERT_EQ(play(kSampleWin), "");
        std::string report;
        EXPECT_EQ(judgeWin(*m_runner, c.declared, report), c.passes) << report;
        EXPECT_NE(report.find(c.tail), std::string::npos) << report;
        m_runner.reset();
    }
}

// A closing scene that ends by itself holds the end up to 15 s: its results,
// 4 s of fireworks later, are waited for; those of a level held by anything
// else are not waited for past 10 s.
TEST_F(PlayVerdictRunnerTest, TheVerdictWaitsForAClosingSceneToPlayOut)
{
    for (const bool closing : {true, false})
    {
        SCOPED_TRACE(closing ? "closing scene" : "another wait");
        ASSERT_TRUE(startPlayer());
        level()->setLevelMayEnd(false);
        level()->setClosingScenePlaying(closing);
        ASSERT_EQ(play(kSampleWin), "");
        std::string report;
        EXPECT_TRUE(judgeWin(*m_runner, 1, report)) << report;
        EXPECT_TRUE(level()->isResultsOpened());
        EXPECT_GE(level()->getEndWaitMs(), closing ? 18900u : 8900u);
        EXPECT_LE(level()->getEndWaitMs(), closing ? 19100u : 9100u);
        m_runner.reset();
    }
}

TEST_F(PlayVerdictRunnerTest, ALevelThatDidNotEndOrOpenedNoResultsIsNoWin)
{
    ASSERT_TRUE(startPlayer());
    ASSERT_EQ(play("start\npress 2field\n"), "");
    std::string report;
    EXPECT_FALSE(judgeWin(*m_runner, 3, report));
    EXPECT_EQ(report.rfind("level 1: not won: the level has not ended at 0.", 0), 0u) << report;
    EXPECT_NE(report.find(" s, objectives left: Gather 5 food for the castle"), std::string::npos) << report;

    // A level whose results wait on a press nobody gives (the closing
    // panel): won, but its results do not open while the verdict waits.
    level()->setFinalPicturePending(true);
    ASSERT_EQ(play("press 4wood\npress 2field\npress 2field\npress 3field\npress 3field\n"
                   "wait 60000 levelEnded == true\n"),
              "");
    EXPECT_FALSE(judgeWin(*m_runner, 3, report));
    EXPECT_NE(report.find(" s but its results did not open within 10.0 s"), std::string::npos) << report;
    EXPECT_FALSE(level()->isResultsOpened());
}

TEST_F(PlayVerdictRunnerTest, TheProgramFailsAPlayThatDoesNotWinAndRefusesOneThatDeclaresNoMedal)
{
    const std::filesystem::path script = m_home / "play.txt";
    const std::filesystem::path output = m_home / "out.txt";
    auto exitCode = [&] {
        const std::string command = std::string(NIMBARA_LEVEL_RUNNER) + " --data " + game::test::kSourceData.string() +
                                    " --level 1 --player --win --script " + script.string() + " >" + output.string() +
                                    " 2>/dev/null";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    std::ofstream(script) << "# medal: bronze\nstart\n";
    EXPECT_EQ(exitCode(), 1);
    std::ifstream in(output);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line.rfind("level 1: not won: the level has not ended", 0), 0u) << line;

    std::ofstream(script) << "start\n";
    EXPECT_EQ(exitCode(), 2);
}
} // namespace

// The campaign's plays: every level of the fifty and the sample level has its
// winning play, each declares a medal, and a player who knows the levels
// earns gold on at least forty of them.
TEST(CampaignPlays, EveryLevelHasAWinningPlayAndFortyDeclareGold)
{
    const std::filesystem::path plays = NIMBARA_PLAYS_DIR;
    auto read = [](const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    ASSERT_TRUE(std::filesystem::is_regular_file(plays / "sample.txt"));
    EXPECT_NE(declaredMedal(read(plays / "sample.txt")), 0);
    int golds = 0;
    for (int level = 1; level <= game::kLevelCount; ++level)
    {
        const std::filesystem::path file = plays / ("level" + std::to_string(level) + ".txt");
        ASSERT_TRUE(std::filesystem::is_regular_file(file)) << "level " << level << " has no play";
        const int medal = declaredMedal(read(file));
        EXPECT_NE(medal, 0) << "level " << level << " declares no medal";
        golds += medal == 1 ? 1 : 0;
    }
    EXPECT_GE(golds, 40);
}
