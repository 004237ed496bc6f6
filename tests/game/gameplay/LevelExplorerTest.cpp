// The campaign explorer's program: the levels it reads and what it refuses
// before it plays.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "tests/game/gameplay/RunnerFixture.h"
#include "tools/level-explorer/ExplorerSession.h"
#include "tools/level-runner/CommandLine.h"

namespace
{
class LevelExplorerTest : public game::test::CRunnerHomeTest
{
protected:
    LevelExplorerTest() : CRunnerHomeTest("explorer_home_") {}

    // What the explorer prints on standard error (its standard output into
    // the file "out.txt"), and its exit code.
    std::string explore(const std::string& arguments, int& exitCode) const
    {
        const std::string command = std::string(NIMBARA_LEVEL_EXPLORER) + " --data " +
                                    game::test::kSourceData.string() + " " + arguments + " >" +
                                    (m_home / "out.txt").string() + " 2>" + (m_home / "errors.txt").string();
        const int status = std::system(command.c_str());
        exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream in(m_home / "errors.txt", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // What the explorer printed on standard output in the last run.
    std::string output() const
    {
        std::ifstream in(m_home / "out.txt", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The opening of that name on the level is won, and by the careful
    // patient player's line.
    void expectTheCarefulPlayerWins(const char* opening, const char* level) const
    {
        SCOPED_TRACE(opening);
        int exitCode = -1;
        explore(std::string("--opening \"") + opening + "\" " + level, exitCode);
        EXPECT_EQ(exitCode, 0);
        const std::string out = output();
        const size_t line = out.find(std::string("level ") + level + ": " + opening + " ");
        ASSERT_NE(line, std::string::npos) << out;
        const std::string verdict = out.substr(line, out.find('\n', line) - line);
        EXPECT_NE(verdict.find(" won "), std::string::npos) << verdict;
        EXPECT_NE(verdict.find("patient, careful"), std::string::npos) << verdict;
    }

    // The pauses of the run over level 1 that several tests read.
    static constexpr const char* kPauses =
        "--pause 20000 --pause 45000 --first-move-pause 20000 --first-move-pause 45000 ";

    // One run over the whole of level 1 (its openings, the pauses of 20 and
    // 45 s after the dialog and after each first move, two random openings
    // and the direct line), played for the first test that asks and read by
    // the others: under the sanitizers a run costs seconds.  Its standard
    // output, and its exit code.
    const std::string& levelOneRun(int& exitCode) const
    {
        static int code = -1;
        static std::string out;
        static bool played = false;
        if (!played)
        {
            played = true;
            explore(std::string(kPauses) + "--random 2 --random-seed 3 1", code);
            out = output();
        }
        exitCode = code;
        return out;
    }

    // The lines of level 1's openings whose names start with the words
    // given, less the processor time, which differs from run to run.
    static std::vector<std::string> linesOf(const std::string& out, const std::string& opening)
    {
        std::vector<std::string> lines;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("level 1: " + opening + " ", 0) == 0)
                lines.push_back(line.substr(0, line.find(" s CPU") - 5) + line.substr(line.find(" s CPU") + 6));
        return lines;
    }
    // The line of a level 1 opening, or "" when there is none.
    static std::string lineOf(const std::string& out, const std::string& opening)
    {
        const std::vector<std::string> lines = linesOf(out, opening);
        return lines.empty() ? std::string() : lines.front();
    }
};

// A line's process that dies before it tells its result (a crash, a
// sanitizer's report) is counted lost and said on standard error, also
// when it died in a process of a process: its line was never played.
TEST(ExplorerProcesses, AProcessThatDiesBeforeItsResultIsCountedLost)
{
    using game::runner::forked;
    using game::runner::lostProcesses;
    const unsigned before = lostProcesses();
    EXPECT_EQ(forked([] { return std::string("won"); }), "won");
    EXPECT_EQ(lostProcesses(), before);
    EXPECT_EQ(forked([]() -> std::string { std::abort(); }), "");
    EXPECT_EQ(lostProcesses(), before + 1);
    EXPECT_EQ(forked([] { return forked([]() -> std::string { std::_Exit(1); }) + "told"; }), "told");
    EXPECT_EQ(lostProcesses(), before + 2);
}

// The levels the explorer reads: a level or a range of them within the
// campaign, in whole numbers alone.
TEST(ExplorerLevels, ALevelOrARangeWithinTheCampaign)
{
    struct Case
    {
        const char* text;
        std::vector<int> levels; // none: refused
    } cases[] = {
        {"7", {7}},         {"1-3", {1, 2, 3}}, {"49-50", {49, 50}}, {"5-5", {5}},  {"50", {50}}, {"49-2147483647", {}},
        {"4294967297", {}}, {"1abc", {}},       {"1e3", {}},         {"+1", {}},    {"0", {}},    {"51", {}},
        {"3-2", {}},        {"7-", {}},         {"-3", {}},          {"1-2-3", {}}, {"", {}},
    };
    for (const Case& c : cases)
    {
        std::vector<int> levels;
        EXPECT_EQ(game::runner::readLevels(c.text, 50, levels), !c.levels.empty()) << c.text;
        if (!c.levels.empty())
        {
            EXPECT_EQ(levels, c.levels) << c.text;
        }
    }
}

// What the program cannot use is refused with a message and exit code 2
// before it plays: a level outside the campaign, an unknown option, a plays
// folder that is not there, an opening the level does not offer, more
// random openings or a larger seed than their seeds hold, an empty pause.
TEST_F(LevelExplorerTest, TheProgramRefusesWhatItCannotDo)
{
    const std::string missing = (m_home / "no-plays").string();
    struct Case
    {
        std::string arguments;
        std::string said; // the start of standard error
    } cases[] = {
        {"7 49-2147483647",
         "levels are whole numbers from 1 to 50 or ranges of them such as 1-50, not \"49-2147483647\"\n"},
        {"--bogus 1", "unknown option --bogus (--help lists them)\n"},
        {"--plays " + missing + " 1", "--plays needs a folder, and there is none at \"" + missing + "\"\n"},
        {"--opening nosuch 1", "level 1 offers no opening \"nosuch\"; its openings: fields"},
        {"--random 1000 1", "--random needs a whole number of random openings a level from 0 to 999, not \"1000\"\n"},
        {"--random -1 1", "--random needs a whole number of random openings a level from 0 to 999, not \"-1\"\n"},
        {"--random-seed 4001 1", "--random-seed needs a whole number from 0 to 4000, not \"4001\"\n"},
        {"--pause 0 1", "--pause needs a whole number of milliseconds from 1 to 2147483647, not \"0\"\n"},
        {"--improve 1", "--improve needs --search <folder> and --plays <folder>\n"},
        {"--improve --search " + m_home.string() + " 1", "--improve needs --search <folder> and --plays <folder>\n"},
    };
    for (const Case& c : cases)
    {
        int exitCode = -1;
        const std::string said = explore(c.arguments, exitCode);
        EXPECT_EQ(said.substr(0, c.said.size()), c.said) << c.arguments;
        EXPECT_EQ(exitCode, 2) << c.arguments;
    }

    int exitCode = -1;
    EXPECT_EQ(explore("--help", exitCode), "");
    EXPECT_EQ(exitCode, 0);
    std::ifstream in(m_home / "out.txt");
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first.rfind("usage: nimbara-level-explorer --data <folder>", 0), 0u) << first;
}

// The direct line wins level 14, which straight play once won in under a
// fifth of the gold time, and the fastest win, now the direct line's, takes
// more than a fifth of it (else the run fails).
TEST_F(LevelExplorerTest, TheDirectLineWinsButNotInUnderAFifthOfTheGoldTime)
{
    int exitCode = -1;
    explore("--opening direct 14", exitCode);
    EXPECT_EQ(exitCode, 0);
    std::ifstream in(m_home / "out.txt");
    const std::string out(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(out.find("level 14: direct line          won          at "), std::string::npos) << out;
    EXPECT_NE(out.find("level 14: fastest win at "), std::string::npos) << out;
    EXPECT_NE(out.find("(direct line, direct, "), std::string::npos) << out;
    EXPECT_EQ(out.find("UNDER A FIFTH"), std::string::npos) << out;
}

// A random opening played again alone by the name its line gives makes the
// same presses and comes to the same verdict at the same time as in the
// whole run, after every other opening of the level.
TEST_F(LevelExplorerTest, ARandomOpeningIsReplayedByItsName)
{
    int exitCode = -1;
    const std::vector<std::string> sample = linesOf(levelOneRun(exitCode), "random");
    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(sample.size(), 2u);
    EXPECT_EQ(sample[1].rfind("level 1: random 3001002 ", 0), 0u) << sample[1];
    EXPECT_NE(sample[1].find(" won "), std::string::npos) << sample[1];

    explore("--opening \"random 3001002\" 1", exitCode);
    EXPECT_EQ(exitCode, 0);
    const std::vector<std::string> replayed = linesOf(output(), "random");
    ASSERT_EQ(replayed.size(), 1u);
    EXPECT_EQ(replayed[0], sample[1]);
}

// Sessions opened one after the other in one process (the explorer's
// levels, its improver's and its search's runners) each play as the first in
// a process of its own: level 3's sun cloud, the first cloud the level
// makes, comes out at the same time with the same name and state when
// another session has made one before.
TEST_F(LevelExplorerTest, ASessionPlaysAsTheFirstInItsProcess)
{
    game::runner::SRunnerOptions options;
    options.dataFolder = game::test::kSourceData.string();
    options.level = 3;
    const auto play = [&options] {
        game::runner::CSession session(options);
        std::string error;
        EXPECT_TRUE(session.open(error)) << error;
        for (const char* line : {"click 2", "wait 30000 pickups.0.visible == true", "click 4",
                                 "wait 60000 objects.1.active == false", "press 5artefact",
                                 "wait 60000 clouds.0.flying == true", "tick 3000"})
            EXPECT_TRUE(session.act(line)) << line;
        return std::to_string(session.time()) + session.value("clouds").write();
    };
    const std::string first = play();
    ASSERT_NE(first.find("\"name\": \"weather0\""), std::string::npos) << first;
    EXPECT_EQ(play(), first);
}
// Random openings that the careful patient player wins only by keeping what
// the open goals still take, where nothing renews it: on level 30 no box
// paid from the den's food, the lumber camp pulled down for its price once
// the wood is in (28030003), and the food and gold kept for the camp's
// upgrade, the groves left waiting, where only the upgraded camp brings the
// wood still lacking (19030007).  Their twins, where the stock renews, win
// by paying: level 48's grow spell brings the groves back, so the first camp
// harvests at once (41048001); on level 50 the fallen pine on the way to
// the mine is paid out of the gold the goal asks for (22050010).
TEST_F(LevelExplorerTest, TheCarefulPlayerKeepsWhatTheOpenGoalsStillTake)
{
    for (const auto& [opening, level] : {std::pair{"random 28030003", "30"}, std::pair{"random 19030007", "30"},
                                         std::pair{"random 41048001", "48"}, std::pair{"random 22050010", "50"}})
        expectTheCarefulPlayerWins(opening, level);
}

// What a person does first, a single harvest, is followed by each pause
// asked for, nothing more pressed meanwhile, and the lines then win.
TEST_F(LevelExplorerTest, AFirstHarvestIsFollowedByItsPause)
{
    int exitCode = -1;
    explore("--first-move-pause 60000 --opening \"harvest 4fieldA, then 60 s\" 2", exitCode);
    EXPECT_EQ(exitCode, 0);
    std::ifstream in(m_home / "out.txt");
    const std::string out(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(out.find("level 2: harvest 4fieldA, then 60 s won "), std::string::npos) << out;
    EXPECT_NE(out.find("level 2: pauses of 60 s after each first move: 1 won"), std::string::npos) << out;
}

// Pauses of different lengths after the same presses (none, a building, a
// harvest) are played from one pause that goes on: each longer one comes
// to what it comes to when played alone, at the same time and by the same
// line.
TEST_F(LevelExplorerTest, APauseGoingOnGivesWhatEachPausePlayedAloneGives)
{
    int exitCode = -1;
    const std::string& whole = levelOneRun(exitCode);
    EXPECT_EQ(exitCode, 0);
    const char* const longer[] = {"pause 45 s", "farm on 6buildplace, then 45 s", "harvest 2field, then 45 s"};
    std::vector<std::string> together;
    for (const char* opening : longer)
    {
        together.push_back(lineOf(whole, opening));
        EXPECT_NE(together.back().find(" won "), std::string::npos) << opening << ": " << together.back();
    }
    for (const char* shorter : {"pause 20 s", "farm on 6buildplace, then 20 s", "harvest 2field, then 20 s"})
        EXPECT_NE(lineOf(whole, shorter).find(" won "), std::string::npos) << shorter;
    for (size_t i = 0; i < std::size(longer); ++i)
    {
        explore(std::string(kPauses) + "--opening \"" + longer[i] + "\" 1", exitCode);
        EXPECT_EQ(exitCode, 0);
        EXPECT_EQ(lineOf(output(), longer[i]), together[i]);
    }
}

// Random openings that spend the stock on warriors and leave a harvest
// queued behind a worker held on a switch: the careful player drops the
// harvest so that every load comes through the mill (on level 34 then pulls
// the mill down, once the home fields are spent, for the farm whose worker
// holds the rock's second switch, calls both off once the rock has rolled
// away and harvests the east field before it pays for the crate), on
// level 35 clears the fallen tree on the road to the east field before any
// other object, and on level 45, whose opening let out all three golems
// (their blow knocks out any warrior, and a worker hit on his way to the
// lumber camp brings his load home as one wood), sends no worker to the
// grove while a golem is on its road or walks in near it: the grove's
// three loads are the goal's last nine wood.  Each wins by that line.
TEST_F(LevelExplorerTest, TheCarefulPlayerKeepsEveryLoadItsGoalStillNeeds)
{
    for (const auto& [opening, level] : {std::pair{"random 19034002", "34"}, std::pair{"random 19034009", "34"},
                                         std::pair{"random 20035004", "35"}, std::pair{"random 42045011", "45"}})
        expectTheCarefulPlayerWins(opening, level);
}

// Random openings whose stock goes where no goal takes it: on level 15 farms
// were ordered on both build places while the only worker pushed the stone
// block, which takes three, alone; the careful player drops the later farm,
// still queued, for its wood (a goal counts wood) and its place, where the
// lumber camp goes once the worker is called off the block, and the farm
// left, upgraded, brings the crew (45015001).  On level 48 the one worker
// harvests the home fields round after round while the grove the wood goal
// waits on lies past the rockfall: the rockfall is ordered all the same,
// and he takes it when he is next home (45048005).
TEST_F(LevelExplorerTest, TheCarefulPlayerTakesBackWhatTheGoalsWaitOn)
{
    for (const auto& [opening, level] : {std::pair{"random 45015001", "15"}, std::pair{"random 45048005", "48"}})
        expectTheCarefulPlayerWins(opening, level);
}

// A continuation follows its plan on the places an opening left: this
// opening on level 39 put a mill up, pulled it down and ordered a farm on its
// place; the continuation's own mill is still bought, not taken for the
// opening's by the farm's order under way, and its line wins.
TEST_F(LevelExplorerTest, AContinuationBuysItsMillWhereTheOpeningOrderedAnotherBuilding)
{
    const std::filesystem::path plays = std::filesystem::path(KETRA_SOURCE_DIR) / "tests/game/gameplay/plays";
    int exitCode = -1;
    explore("--plays " + plays.string() + " --opening \"random 30039012\" 39", exitCode);
    EXPECT_EQ(exitCode, 0);
    const std::string out = output();
    const size_t line = out.find("level 39: random 30039012 ");
    ASSERT_NE(line, std::string::npos) << out;
    const std::string verdict = out.substr(line, out.find('\n', line) - line);
    EXPECT_NE(verdict.find(" won "), std::string::npos) << verdict;
    EXPECT_NE(verdict.find("level39-after-a-warrior-and-a-farm-below"), std::string::npos) << verdict;
}

// The improver starts from the level's fastest play and keeps a change only
// where the line wins sooner: a pause of 20 s after the first press (the
// start and its dialog are left as they are) is left out, and the line
// found, written as a play, expects its sooner time.
TEST_F(LevelExplorerTest, ThePlayImprovedLeavesOutAPauseThatOnlyCostsTime)
{
    const std::filesystem::path plays = m_home / "plays", found = m_home / "found";
    std::filesystem::create_directories(plays);
    std::filesystem::create_directories(found);
    std::ofstream(plays / "level1.txt", std::ios::binary) << "# medal: gold\n"
                                                             "start\n"
                                                             "press 4wood\n"
                                                             "tick 20000\n"
                                                             "press 2field\n"
                                                             "press 2field\n"
                                                             "press 2field\n"
                                                             "press 3field\n"
                                                             "press 3field\n"
                                                             "wait 60000 levelEnded == true\n";
    // Another level's play is no seed of level 1's.
    std::ofstream(plays / "level10.txt", std::ios::binary) << "# medal: gold\nstart\n";
    int exitCode = -1;
    explore("--search " + found.string() + " --plays " + plays.string() + " --improve --sweeps 1 1", exitCode);
    EXPECT_EQ(exitCode, 0);
    std::ifstream in(m_home / "out.txt");
    const std::string out(std::istreambuf_iterator<char>(in), {});
    double sooner = 0, seed = 0;
    const size_t at = out.find("level 1: fastest line found wins at ");
    ASSERT_NE(at, std::string::npos) << out;
    ASSERT_EQ(std::sscanf(out.c_str() + at, "level 1: fastest line found wins at %lf", &sooner), 1) << out;
    const size_t from = out.find("(from level1.txt at ");
    ASSERT_NE(from, std::string::npos) << out;
    ASSERT_EQ(std::sscanf(out.c_str() + from, "(from level1.txt at %lf", &seed), 1) << out;
    EXPECT_LE(sooner, seed - 19.5) << out;

    std::ifstream written(found / "level1-fastest.txt", std::ios::binary);
    const std::string play(std::istreambuf_iterator<char>(written), {});
    EXPECT_EQ(play.rfind("# medal: gold\n", 0), 0u) << play;
    EXPECT_EQ(play.find("tick 20000"), std::string::npos) << play;
    const size_t expected = play.find("expect results.playTime <= ");
    ASSERT_NE(expected, std::string::npos) << play;
    EXPECT_NEAR(std::atof(play.c_str() + expected + 27), sooner * 1000, 50) << play;
}
} // namespace
