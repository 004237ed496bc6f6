#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "engine/core/EventNode.h"
#include "engine/core/NameId.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/scripts/Tutorial.h"
#include "game/shell/GameController.h"
#include "game/units/WeatherNode.h"
#include "game/units/WeatherTowerNode.h"
#include "tests/game/driver/DataFixture.h"
#include "tests/game/gameplay/RunnerFixture.h"
#include "tools/level-runner/LevelRunner.h"

using namespace ketra;
using game::runner::CLevelRunner;
using game::runner::JsonValue;
using game::runner::SRunnerOptions;

namespace
{
using game::test::kSourceData;

// Keeps each test's profiles and log in a folder of its own.
class LevelRunnerTest : public game::test::CRunningLevelTest
{
protected:
    LevelRunnerTest() : CRunningLevelTest("runner_home_") {}
    SRunnerOptions optionsFor(const std::filesystem::path& data) const override { return sample(data); }

    static SRunnerOptions sample(const std::filesystem::path& data = kSourceData)
    {
        SRunnerOptions options;
        options.dataFolder = data.string();
        options.level = 1;
        return options;
    }

    static std::string text(const JsonValue& dump, const std::string& path)
    {
        JsonValue value;
        return dump.lookup(path, value) ? value.plainText() : "<none>";
    }

    static std::vector<std::string> names(const JsonValue& dump, const std::string& list)
    {
        std::vector<std::string> out;
        JsonValue value;
        for (size_t i = 0; dump.lookup(list + "." + std::to_string(i) + ".name", value); ++i)
            out.push_back(value.plainText());
        return out;
    }
};

TEST_F(LevelRunnerTest, SampleLevelIsSetUpFromItsFiles)
{
    CLevelRunner runner(sample());
    ASSERT_TRUE(started(runner));
    const JsonValue dump = runner.dump();

    // Groups are walked from their last child to the first.
    EXPECT_EQ(names(dump, "fields"), (std::vector<std::string>{"2field", "3field", "5grove"}));
    EXPECT_EQ(names(dump, "buildings"), (std::vector<std::string>{"6buildplace"}));
    EXPECT_EQ(names(dump, "pickups"), (std::vector<std::string>{"4wood"}));
    EXPECT_EQ(text(dump, "castle.name"), "0castle");
    EXPECT_EQ(text(dump, "fields.2.point"), "5");
    EXPECT_EQ(text(dump, "fields.2.type"), "1");
    EXPECT_EQ(text(dump, "buildings.0.kind"), "43");
    EXPECT_EQ(text(dump, "graphPoints"), "7");
    // The roads, each once, the lower point first.
    EXPECT_EQ(text(dump, "roads.length"), "6");
    EXPECT_EQ(text(dump, "roads.4.0") + "-" + text(dump, "roads.4.1"), "1-6");
    EXPECT_EQ(text(dump, "roads.5.0") + "-" + text(dump, "roads.5.1"), "4-5");
    // Where the points lie, by their numbers.
    EXPECT_EQ(text(dump, "points.length"), "7");
    EXPECT_EQ(text(dump, "points.5.id") + " " + text(dump, "points.5.x") + ";" + text(dump, "points.5.y"), "5 880;450");

    // The HUD is drawn with the level map; the medal marks move by the
    // scaled widths (gold 60 s, silver 90 s of 150 s, a 240-wide bar).
    EXPECT_EQ(text(dump, "hud.parent"), "Scene");
    EXPECT_EQ(text(dump, "hud.timing_silver.width"), "144");
    EXPECT_EQ(text(dump, "hud.timing_m1.x"), "1144");
    EXPECT_EQ(text(dump, "hud.timing_bronze.width"), "96");
    EXPECT_EQ(text(dump, "hud.timing_m2.x"), "1096");

    EXPECT_EQ(text(dump, "cues"), R"(["Music_Game1","Ambient_River"])");
    EXPECT_EQ(text(dump, "stock.gold") + text(dump, "stock.wood") + text(dump, "stock.food"), "320");
    EXPECT_EQ(text(dump, "objectives.length"), "1");
    EXPECT_EQ(text(dump, "objectives.0.complete"), "false");
    EXPECT_EQ(text(dump, "objectives.0.text"), "Gather 5 food for the castle");
    EXPECT_EQ(text(dump, "objectives.0.progress"), "Food the store still lacks: 5");
    EXPECT_EQ(text(dump, "hud.level_text"), "Level 1");
    EXPECT_EQ(text(dump, "cursor.kind"), "0");
    EXPECT_EQ(text(dump, "cursor.custom"), "true");
    EXPECT_EQ(text(dump, "waitingForStart"), "true");

    // The bound nodes left their groups for the level root.
    game::GGamePlayScene* level = runner.getScene();
    scene::CBaseNode* root = level->getLevelRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->findChild(core::NameId("fields"), 1)->getChildCount(), 0u);
    EXPECT_NE(root->findChild(core::NameId("2field"), 1), nullptr);
    EXPECT_FALSE(root->findChild(core::NameId("positions"), 1)->isVisible());

    // Showing the scene again binds nothing twice.
    CEventNodeSceneTransitionNotify again(nullptr, level, 1);
    level->OnEventSceneNotifyNavigatePreview(&again);
    EXPECT_EQ(runner.dump().write(false).find("\"fields\":[{\"name\":\"2field\""), dump.write(false).find("\"fields\":[{\"name\":\"2field\""));
    EXPECT_EQ(level->getFields().size(), 3u);
    EXPECT_EQ(level->getBuildings().size(), 1u);
}

// An expect or a wait reads only the member its path names: that member
// comes out as the whole dump has it, for every member.
TEST_F(LevelRunnerTest, ExpectAndWaitReadEachMemberAsTheWholeDumpHasIt)
{
    CLevelRunner runner(sample());
    ASSERT_TRUE(started(runner));
    EXPECT_EQ(play(runner, "start\npress 2field\ntick 2000\n"), "");
    const JsonValue whole = runner.dump();
    ASSERT_GE(whole.keys().size(), 30u);
    for (const std::string& key : whole.keys())
    {
        const JsonValue part = runner.dump(key);
        ASSERT_NE(part.find(key), nullptr) << key;
        EXPECT_EQ(part.find(key)->write(false), whole.find(key)->write(false)) << key;
    }
    // What they read builds one entry of a list only: each entry, its name,
    // one past the last entry and the length read as in the whole dump.
    size_t longest = 0;
    for (const std::string& key : whole.keys())
    {
        const JsonValue* member = whole.find(key);
        std::vector<std::string> paths = {key, key + ".length"};
        if (member->kind() == JsonValue::Kind::List)
        {
            longest = std::max(longest, member->size());
            for (size_t i = 0; i <= member->size(); ++i)
                for (const char* tail : {"", ".name", ".0"})
                    paths.push_back(key + "." + std::to_string(i) + tail);
        }
        for (const std::string& path : paths)
        {
            JsonValue expected;
            JsonValue read;
            const bool found = whole.lookup(path, expected);
            ASSERT_EQ(runner.lookup(path, read), found) << path;
            if (found)
            {
                EXPECT_EQ(read.write(false), expected.write(false)) << path;
            }
        }
    }
    EXPECT_GE(longest, 2u);
    // The cues played so far, which grow all through a play, come only when asked for.
    EXPECT_EQ(runner.dump("stock").find("cues"), nullptr);
    EXPECT_EQ(play(runner, "expect stock.food >= 0\nexpect cues.length > 0\n"), "");
}

// The values the players read after every step (read straight from the
// level) and whether every goal is met come out as the whole dump has them:
// before the level starts, while it plays and once its goals are met.
TEST_F(LevelRunnerTest, TheValuesReadEveryStepComeOutAsTheDumpHasThem)
{
    CLevelRunner runner(sample());
    const char* const paths[] = {"runnerTime", "levelEnded", "stock.food",   "stock.gold",
                                 "stock.wood", "script.dialog", "stock.none", "runnerTime.x"};
    auto check = [&](const char* when) -> bool {
        const JsonValue whole = runner.dump();
        for (const char* path : paths)
        {
            JsonValue expected;
            JsonValue read;
            const bool found = whole.lookup(path, expected);
            EXPECT_EQ(runner.lookup(path, read), found) << when << ": " << path;
            if (found)
            {
                EXPECT_EQ(read.write(false), expected.write(false)) << when << ": " << path;
            }
        }
        bool allMet = false;
        if (const JsonValue* goals = whole.find("objectives"))
        {
            allMet = goals->size() > 0;
            for (size_t i = 0; i < goals->size(); ++i)
                allMet = allMet && goals->at(i)->find("complete")->asBool();
        }
        EXPECT_EQ(runner.allObjectivesComplete(), allMet) << when;
        return allMet;
    };
    check("not started");
    ASSERT_TRUE(started(runner));
    check("started");
    EXPECT_EQ(play(runner, "start\npress 2field\ntick 2000\n"), "");
    EXPECT_FALSE(check("playing"));
    EXPECT_EQ(play(runner, "stock food 5\n"), "");
    bool met = false;
    for (int i = 0; i < 100 && !met; ++i)
    {
        met = check("goals met");
        runner.tick(15);
    }
    EXPECT_TRUE(met);
}

// The same presses at the same times play the level the same, however the
// time after them is cut into ticks: the level's clock, the stock and where
// the worker walks come out alike.
TEST_F(LevelRunnerTest, ALevelPlaysTheSameHoweverItsTimeIsCutIntoTicks)
{
    const char* const slicings[] = {"tick 2500\ntick 2500", "tick 1000 x5", "tick 10 x500", "tick 5000"};
    std::string first;
    for (const char* slicing : slicings)
    {
        CLevelRunner runner(sample());
        ASSERT_TRUE(started(runner));
        ASSERT_EQ(play(runner, std::string("start\npress 2field\npress 3field\n") + slicing + "\n"), "") << slicing;
        std::string seen;
        for (const char* path : {"elapsed", "stock.food", "walkers.length", "walkers.0.state", "walkers.0.x",
                                 "walkers.0.y"})
        {
            JsonValue value;
            seen += std::string(path) + "=" + (runner.lookup(path, value) ? value.plainText() : "-") + " ";
        }
        if (first.empty())
            first = seen;
        EXPECT_EQ(seen, first) << slicing;
    }
}

// Without the player mode a press lands where a player's would, only
// without the rest: level 44's broken main altar, a picture the headless
// driver has no texture for, takes the press and sends a worker to mend it.
TEST_F(LevelRunnerTest, APressLandsWhereAPlayersDoesWithoutItsRest)
{
    CLevelRunner runner(options(kSourceData, 44));
    ASSERT_TRUE(started(runner));
    // The opening dialog's four lines.
    std::string dialog = "start\ntick 15\n";
    for (int line = 0; line < 4; ++line)
        dialog += "press tutorial\n";
    ASSERT_EQ(play(runner, dialog + "wait 2000 script.dialog == false\n"), "");
    JsonValue before;
    ASSERT_TRUE(runner.lookup("runnerTime", before));
    ASSERT_EQ(play(runner, "expect orders.length == 0\npress 21altar\nexpect orders.0.target == 21altar\n"), "");
    JsonValue after;
    ASSERT_TRUE(runner.lookup("runnerTime", after));
    EXPECT_EQ(after.asNumber() - before.asNumber(), 30) << "two update steps, no rest";
    EXPECT_EQ(play(runner, "wait 3000 walkers.0.target == 21altar\nexpect stock.wood == 3\n"), "");
}

TEST_F(LevelRunnerTest, LeavingTheLevelSetsTheNormalCursorAndScriptsCheckExpectations)
{
    CLevelRunner runner(sample());
    ASSERT_TRUE(started(runner));
    game::GGamePlayScene* level = runner.getScene();
    level->setCursor(game::CK_ATTACK);
    level->setCursor(9); // not a kind: nothing changes
    EXPECT_EQ(level->getCursorKind(), game::CK_ATTACK);
    CEventNodeSceneTransitionNotify leaving(level, nullptr, 1);
    level->OnEventSceneNotifyNavigatePreview(&leaving);
    EXPECT_EQ(level->getCursorKind(), game::CK_NORMAL);

    std::vector<game::runner::SCommand> commands;
    std::string error;
    ASSERT_TRUE(game::runner::parseScript("tick 15 x4\nexpect runnerTime == 60\nexpect fields.length == 3\n"
                                          "expect stock.food > 0\n",
                                          commands, error));
    std::ostringstream out;
    EXPECT_FALSE(runner.run(commands, out, error));
    EXPECT_EQ(error, "line 4: expect stock.food > 0, but it is 0");

    // Input reaches the level through the device; a node that is not there
    // stops the script.
    commands.clear();
    ASSERT_TRUE(game::runner::parseScript("hover 2field\nunhover 2field\npress Scene/4wood\nkey 27\nrclick\n"
                                          "mouse move 5 5\nmouse up 5 5\npress nothing_here\n",
                                          commands, error));
    EXPECT_FALSE(runner.run(commands, out, error));
    EXPECT_EQ(error, "line 8: no node nothing_here");
    // Escape (27) opened the game menu over the level.
    EXPECT_EQ(text(runner.dump(), "navigations"), "[\"scenes/GameMenuScene.kscn\"]");
}

TEST_F(LevelRunnerTest, WrongClassesInGroupsAreSkippedAndNoBronzeTimeStopsNoMedalBar)
{
    auto data = game::test::CDataFixture::copyOf(kSourceData, "wrong_classes");
    const std::filesystem::path scene = data.assets() / "scenes" / "Scene1.kscn";
    // A pickup among the fields, a plain node as the castle and as an altar.
    replaceIn(scene, R"(<SceneNode Type="GFieldNode"><Properties><string Name="Name" Value="3field"/>)",
              R"(<SceneNode Type="GResourceNode"><Properties><string Name="Name" Value="3field"/>)");
    replaceIn(scene, R"(<SceneNode Type="GObjectCastleNode">)", R"(<SceneNode Type="ControlNode">)");
    replaceIn(scene, R"(<string Name="Name" Value="altars"/></Properties></SceneNode>)",
              R"(<string Name="Name" Value="altars"/></Properties><SceneNode Type="BaseNode"/></SceneNode>)");
    replaceIn(data.assets() / "scenes" / "Level1Graph.xml", R"(Name="bronze_timing" Value="150000")",
              R"(Name="bronze_timing" Value="0")");

    ASSERT_TRUE(startOn(std::move(data)));
    const JsonValue dump = m_runner->dump();
    EXPECT_EQ(names(dump, "fields"), (std::vector<std::string>{"2field", "5grove"}));
    EXPECT_EQ(text(dump, "castle.name"), "");
    EXPECT_EQ(text(dump, "altars.length"), "0");
    // No medal timer: the bars keep their widths.
    EXPECT_EQ(text(dump, "hud.timing_silver.width"), "240");
    EXPECT_EQ(text(dump, "hud.timing_m1.x"), "1000");
    EXPECT_EQ(level()->getLevelTime(), 0.0f);
}

TEST_F(LevelRunnerTest, CheckNamesWhatALevelLacks)
{
    std::string error;
    EXPECT_EQ(game::runner::checkLevel(sample(), error), std::vector<std::string>{});
    EXPECT_EQ(error, "");

    auto data = game::test::CDataFixture::copyOf(kSourceData, "check_missing");
    replaceIn(data.assets() / "scenes" / "Interface.kscn",
              R"(<SceneNode Type="SpriteNode"><Properties><string Name="Name" Value="timing_m2"/>)",
              R"(<SceneNode Type="SpriteNode"><Properties><string Name="Name" Value="timing_m2_old"/>)");
    replaceIn(data.assets() / "scenes" / "Scene1.kscn", R"(Value="altars")", R"(Value="altar")");
    std::filesystem::remove(data.assets() / "scenes" / "Level1Graph.xml");
    EXPECT_EQ(game::runner::checkLevel(sample(data.dir()), error),
              (std::vector<std::string>{"scenes/Scene1.kscn: Scene/altars", "scenes/Level1Graph.xml: the file",
                                        "scenes/Interface.kscn: timing_m2"}));
}

// A level without its graph file, or with one cut short, is stopped as the
// game stops it: it does not start, and the runner says which file.
TEST_F(LevelRunnerTest, ALevelWithoutAWholeGraphDoesNotStart)
{
    struct Case
    {
        const char* name;
        bool remove;
        const char* said;
    };
    for (const Case& c : {Case{"graph_missing", true, "Level graph not found, the level is stopped: "},
                          Case{"graph_cut", false,
                               "Level graph is damaged (it is cut short or not well-formed), "
                               "the level is stopped: "}})
    {
        auto data = game::test::CDataFixture::copyOf(kSourceData, c.name);
        const auto graph = data.assets() / "scenes" / "Level1Graph.xml";
        if (c.remove)
            std::filesystem::remove(graph);
        else
            std::filesystem::resize_file(graph, std::filesystem::file_size(graph) / 2);
        CLevelRunner runner(sample(data.dir()));
        std::string error;
        EXPECT_FALSE(runner.start(error)) << c.name;
        EXPECT_EQ(error, std::string(c.said) + "scenes/Level1Graph.xml") << c.name;
    }
}

// A level one of whose scene files is missing or read in part (its scene,
// a template the collection takes in, the HUD) is not opened, as in the
// game: the program ends with exit code 2 and names the file.
TEST_F(LevelRunnerTest, ALevelWithoutAWholeSceneFileDoesNotStart)
{
    struct Case
    {
        const char* name;
        const char* file;
        bool remove;
        const char* said;
    };
    for (const Case& c : {Case{"template_missing", "TemplateObjBox.kscn", true, "it is missing"},
                          Case{"hud_cut", "Interface.kscn", false, "it is cut short or not well-formed"}})
    {
        auto data = game::test::CDataFixture::copyOf(kSourceData, c.name);
        const auto file = data.assets() / "scenes" / c.file;
        if (c.remove)
            std::filesystem::remove(file);
        else
            std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
        const std::string said =
            std::string("the level is not opened: scenes/") + c.file + " is missing or damaged (" + c.said + ")";
        SRunnerOptions options = sample(data.dir());
        options.checkFiles = true;
        CLevelRunner runner(options);
        std::string error;
        EXPECT_FALSE(runner.start(error)) << c.name;
        EXPECT_EQ(error, said) << c.name;
        if (c.remove)
        {
            const std::string command = std::string(NIMBARA_LEVEL_RUNNER) + " --data " + data.dir().string() +
                                        " --level 1 --script - </dev/null >/dev/null 2>" +
                                        (m_home / "errors.txt").string();
            const int status = std::system(command.c_str());
            EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2);
            std::ifstream in(m_home / "errors.txt", std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), said + "\n");
        }
    }
}

// What the program prints on standard output (into output, when given) and
// on standard error, and its exit code.
std::string runProgram(const std::string& arguments, const std::filesystem::path& errors, int& exitCode,
                       const std::filesystem::path& output = "/dev/null", bool withData = true)
{
    const std::string command = std::string(NIMBARA_LEVEL_RUNNER) +
                                (withData ? " --data " + kSourceData.string() + " " : " ") + arguments + " >" +
                                output.string() + " 2>" + errors.string();
    const int status = std::system(command.c_str());
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(errors, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string fileText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(LevelRunnerTest, ProgramRunsAScriptAndReportsByExitCode)
{
    const std::filesystem::path script = m_home / "script.txt";
    const std::filesystem::path output = m_home / "out.txt";
    const std::filesystem::path errors = m_home / "errors.txt";
    int exitCode = -1;
    std::ofstream(script) << "tick 30\nexpect fields.0.name == 2field\ndump\n";
    EXPECT_EQ(runProgram("--level 1 --script " + script.string(), errors, exitCode, output), "");
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(fileText(output).rfind("{\n  \"level\": 1,", 0), 0u) << fileText(output).substr(0, 200);

    // A failed line ends the run with the level as it then stood.
    std::ofstream(script) << "tick 30\nexpect fields.0.name == 3field\ndump\n";
    EXPECT_EQ(runProgram("--level 1 --script " + script.string(), errors, exitCode, output),
              "line 2: expect fields.0.name == 3field, but it is 2field\n"
              "the level as it then stood is dumped on standard output\n");
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(fileText(output).rfind("{\n  \"level\": 1,", 0), 0u) << fileText(output).substr(0, 200);
    EXPECT_NE(fileText(output).find("\"runnerTime\": 30"), std::string::npos);

    // A level that lacks nothing says so.
    EXPECT_EQ(runProgram("--level 1 --check", errors, exitCode, output), "");
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(fileText(output),
              "nothing is missing from scenes/Scene1.kscn, scenes/Level1Graph.xml or scenes/Interface.kscn\n");

    EXPECT_EQ(runProgram("--help", errors, exitCode, output), "");
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(fileText(output).rfind("usage: nimbara-level-runner --data <folder>", 0), 0u) << fileText(output);
    EXPECT_NE(fileText(output).find("drag <weather: 1 rain, 2 lightning, 3 sun, 4 wind, 5 snow> <node>"),
              std::string::npos)
        << fileText(output);
}

// Arguments and script lines the program cannot use are refused before the
// level opens: a message on standard error and exit code 2.
TEST_F(LevelRunnerTest, TheProgramRefusesArgumentsAndLinesItCannotUse)
{
    struct Case
    {
        const char* arguments;
        const char* script;
        const char* said;
        bool withoutData = false;
    } cases[] = {
        {"--step -1", "", "--step needs a whole number of milliseconds from 1 to 2147483647, not \"-1\"\n"},
        {"--step abc", "", "--step needs a whole number of milliseconds from 1 to 2147483647, not \"abc\"\n"},
        {"--step 0", "", "--step needs a whole number of milliseconds from 1 to 2147483647, not \"0\"\n"},
        {"--step 15ms", "", "--step needs a whole number of milliseconds from 1 to 2147483647, not \"15ms\"\n"},
        {"--level 1e3", "", "--level needs a whole level number from 1 to 2147483647, not \"1e3\"\n"},
        {"--level 0", "", "--level needs a whole level number from 1 to 2147483647, not \"0\"\n"},
        {"--level +1", "", "--level needs a whole level number from 1 to 2147483647, not \"+1\"\n"},
        {"--level 4294967297", "", "--level needs a whole level number from 1 to 2147483647, not \"4294967297\"\n"},
        {"--seed 1.5", "", "--seed needs a whole number from 0 to 2147483647, not \"1.5\"\n"},
        {"--seed -5", "", "--seed needs a whole number from 0 to 2147483647, not \"-5\"\n"},
        {"--bogus", "", "unknown option --bogus (--help lists them)\n"},
        {"", "", "--data is missing: the folder of the built data set (build/gamedata); --help lists the options\n",
         true},
        // A winning play is a script, and names its medal first.
        {"--win", nullptr, "--win needs a script, a winning play (--script <file>|-)\n"},
        {"--win", "# medal: platinum\nstart\n",
         "line 1: a winning play declares its medal on its first line (# medal: gold|silver|bronze), "
         "not \"# medal: platinum\"\n"},
        {"--win", "start\n",
         "line 1: a winning play declares its medal on its first line (# medal: gold|silver|bronze), not \"start\"\n"},
        // A tick shorter than one step would pass no time of its own.
        {"--step 1500", "tick 1500\ntick 1000\n",
         "line 2: a tick of 1000 ms passes no time: one update step (--step) is 1500 ms\n"},
        {"--step 15", "tick 15\nbogus 3\n", "line 2: unknown command bogus: bogus 3\n"},
    };
    for (const Case& c : cases)
    {
        // No script line: no --script.
        std::string arguments = std::string(c.arguments) + " --level 1";
        if (c.script)
        {
            std::ofstream(m_home / "script.txt") << c.script;
            arguments += " --script " + (m_home / "script.txt").string();
        }
        int exitCode = -1;
        EXPECT_EQ(runProgram(arguments, m_home / "errors.txt", exitCode, "/dev/null", !c.withoutData), c.said);
        EXPECT_EQ(exitCode, 2) << c.arguments;
    }
}

// Several scripts in one start: each plays as it would in a process of its
// own, whatever the process played before it (the clouds are numbered from
// 0 again, the random generator starts over), and gets a verdict line; the
// exit code is the worst of theirs.  A level's play with clouds and golems,
// played alone, is the reference: played after another level and then again
// in one process, its dump must come out the same.
TEST_F(LevelRunnerTest, EachScriptOfOneStartPlaysAsInAProcessOfItsOwn)
{
    const std::filesystem::path plays = NIMBARA_PLAYS_DIR;
    const std::filesystem::path play = m_home / "level32-fastest.txt";
    const std::filesystem::path before = m_home / "level4.txt";
    const std::filesystem::path failing = m_home / "failing.txt";
    std::ofstream(play) << fileText(plays / "level32-fastest.txt") << "\ndump\n";
    std::ofstream(before) << fileText(plays / "level4.txt");
    std::ofstream(failing) << "# medal: gold\nexpect level == 5\n";
    const std::string common = "--player --templates scenes/TemplateCollection.kscn --win";
    int exitCode = -1;
    EXPECT_EQ(runProgram(common + " --level 32 --script " + play.string(), m_home / "errors.txt", exitCode,
                         m_home / "alone.txt"),
              "");
    ASSERT_EQ(exitCode, 0);
    const std::string alone = fileText(m_home / "alone.txt");
    ASSERT_NE(alone.find("\"name\": \"weather0\""), std::string::npos);

    const std::string errors =
        runProgram(common + " --level 4 --script " + before.string() + " --script " + failing.string() +
                       " --level 32 --script " + play.string() + " --script " + play.string(),
                   m_home / "errors.txt", exitCode, m_home / "together.txt");
    EXPECT_EQ(exitCode, 1);
    // Each play's results follow a line naming it.
    const std::string together = fileText(m_home / "together.txt");
    std::vector<std::string> parts;
    for (size_t at = together.find("play "); at != std::string::npos;)
    {
        const size_t body = together.find('\n', at) + 1;
        const size_t next = together.find("\nplay ", body);
        parts.push_back(together.substr(body, next == std::string::npos ? std::string::npos : next + 1 - body));
        at = next == std::string::npos ? next : next + 1;
    }
    ASSERT_EQ(parts.size(), 4u) << together.substr(0, 400);
    EXPECT_TRUE(parts[2] == alone) << "played after another level";
    EXPECT_TRUE(parts[3] == alone) << "played again";
    // The failed line's reason and the dump come before its verdict line;
    // the plays after it are played all the same.
    const std::string passed = " (level 32): passed\n";
    EXPECT_EQ(errors, "play " + before.string() + " (level 4): passed\n"
                      "line 2: expect level == 5, but it is 4\n"
                      "the level as it then stood is dumped on standard output\n"
                      "play " + failing.string() + " (level 4): FAILED (exit code 1)\n"
                      "play " + play.string() + passed + "play " + play.string() + passed +
                          "1 of 4 plays failed: " + failing.string() + "\n");
}

// Standard error carries the runner's verdict alone; the game's log is in
// "LOGGER.txt" of the working folder, started once on the mounted data
// without a line about files it then finds, and on standard error too with
// --verbose.
TEST_F(LevelRunnerTest, TheProgramKeepsTheGameLogInItsFile)
{
    std::ofstream(m_home / "script.txt") << "stock food 1\nexpect stock.food == 12345\n";
    const std::string arguments = "--level 1 --seed 0 --step 15 --script " + (m_home / "script.txt").string();
    int exitCode = -1;
    EXPECT_EQ(runProgram(arguments, m_home / "errors.txt", exitCode),
              "line 2: expect stock.food == 12345, but it is 1\n"
              "the level as it then stood is dumped on standard output\n");
    EXPECT_EQ(exitCode, 1);

    std::ifstream in(m_home / "LOGGER.txt", std::ios::binary);
    const std::string wide(std::istreambuf_iterator<char>(in), {});
    std::string log;
    for (size_t i = 2; i + 1 < wide.size(); i += 2)
        log += wide[i + 1] == 0 ? (wide[i] == '\r' ? '\n' : wide[i]) : '?';
    EXPECT_NE(log.find("INF: NIMBARA 2 _________  ver. 17/05/2013"), std::string::npos) << log;
    for (const char* unwanted : {"Dictionary not found", "Configuration file not found", "No game data found"})
        EXPECT_EQ(log.find(unwanted), std::string::npos) << unwanted << "\n" << log;

    const std::string verbose = runProgram(arguments + " --verbose", m_home / "errors.txt", exitCode);
    EXPECT_NE(verbose.find("INF: NIMBARA 2 _________  ver. 17/05/2013"), std::string::npos) << verbose;
    EXPECT_NE(verbose.find("line 2: expect stock.food == 12345, but it is 1\n"), std::string::npos) << verbose;
}
} // namespace

namespace
{
TEST_F(LevelRunnerTest, MusicFollowsTheLevelNumber)
{
    struct Case
    {
        int level;
        const char* cues;
    } cases[] = {
        {10, R"(["Music_Game1","Ambient_River"])"},  {11, R"(["Music_Game2","Ambient_River"])"},
        {30, R"(["Music_Game3","Ambient_Forest"])"}, {31, R"(["Music_Game4","Ambient_Winter"])"},
        {40, R"(["Music_Game4","Ambient_Winter"])"}, {41, R"(["Music_Game5","Ambient_Desert"])"},
    };
    // The sample level's files played as another level.
    auto data = game::test::CDataFixture::copyOf(kSourceData, "music_levels");
    const auto scenes = data.assets() / "scenes";
    for (const Case& c : cases)
        std::filesystem::copy_file(scenes / "Level1Graph.xml",
                                   scenes / ("Level" + std::to_string(c.level) + "Graph.xml"),
                                   std::filesystem::copy_options::overwrite_existing);
    for (const Case& c : cases)
    {
        SRunnerOptions options = sample(data.dir());
        options.level = c.level;
        options.sceneFile = "scenes/Scene1.kscn";
        CLevelRunner runner(options);
        ASSERT_TRUE(started(runner));
        EXPECT_EQ(text(runner.dump(), "cues"), c.cues) << c.level;
        EXPECT_EQ(text(runner.dump(), "graphPoints"), "7");
        EXPECT_EQ(text(runner.dump(), "timings.bronze"), "150000");
    }
}

TEST_F(LevelRunnerTest, CloudsAltarsEnemiesAndTheLevelScript)
{
    auto data = game::test::CDataFixture::copyOf(kSourceData, "clouds");
    const std::string altar = R"(<SceneNode Type="GWeatherTowerNode"><Properties><string Name="Name" Value="NAME"/>)"
                              R"(<string Name="TemplateName" Value="TEMPLATE"/></Properties></SceneNode>)";
    auto altarNode = [&](const char* name, const char* templateName) {
        std::string node = altar;
        node.replace(node.find("NAME"), 4, name);
        node.replace(node.find("TEMPLATE"), 8, templateName);
        return node;
    };
    replaceIn(data.assets() / "scenes" / "Scene1.kscn", R"(<string Name="Name" Value="altars"/></Properties></SceneNode>)",
              R"(<string Name="Name" Value="altars"/></Properties>)" + altarNode("1rainA", "altar_rain") +
                  altarNode("1sun", "altar_sun") + altarNode("1rainB", "altar_rain") + "</SceneNode>");

    ASSERT_TRUE(startOn(std::move(data)));
    game::GGamePlayScene* level = m_runner->getScene();
    ASSERT_EQ(level->getAltars().size(), 3u);
    EXPECT_EQ(level->findRainAltar(), level->getAltars()[0]);
    EXPECT_EQ(level->findSunAltar()->getName(), core::NameId("1sun"));
    EXPECT_EQ(level->findSnowAltar(), nullptr);
    level->unlockRainAltars();
    EXPECT_EQ(text(m_runner->dump(), "altars"), R"([{"name":"1rainB","weather":1,"locked":false,"charging":false},)"
                                                R"({"name":"1sun","weather":3,"locked":true,"charging":false},)"
                                                R"({"name":"1rainA","weather":1,"locked":false,"charging":false}])");

    game::GWeatherNode* sun = level->createWeatherNode(game::WK_SUN);
    game::GWeatherNode* rain = level->createWeatherNode(game::WK_RAIN);
    ASSERT_EQ(level->getClouds().size(), 2u);
    EXPECT_EQ(rain->getParent(), level->getLevelRoot());
    level->removeWeatherNode(rain);
    // Both rain altars start charging again, each with a new cloud; the sun
    // altar does not, and the removed cloud is gone.
    ASSERT_EQ(level->getClouds().size(), 3u);
    EXPECT_EQ(level->getClouds()[0], sun);
    EXPECT_EQ(level->getClouds()[1]->getWeatherKind(), game::WK_RAIN);
    EXPECT_EQ(level->getClouds()[2]->getWeatherKind(), game::WK_RAIN);
    EXPECT_TRUE(level->findRainAltar()->isCharging());
    EXPECT_TRUE(level->getAltars()[2]->isCharging());
    EXPECT_FALSE(level->findSunAltar()->isCharging());
    // A cloud that is not the level's is left alone.
    game::GWeatherNode stranger(content::SContentRef(), nullptr, nullptr, game::WK_SUN);
    level->removeWeatherNode(&stranger);
    EXPECT_EQ(level->getClouds().size(), 3u);
    EXPECT_FALSE(level->findSunAltar()->isCharging());

    // Without an enemy controller the sweep does nothing.
    level->killAllEnemies();

    // The script of the level being played; none past the fiftieth.
    // (The sample level's graph switches scripts off; switched on here.)
    game::GGameController::getInstance()->setLevelIndex(49);
    level->getLevelGraph()->levelScript = true;
    level->createTutorial();
    ASSERT_NE(level->getTutorial(), nullptr);
    EXPECT_EQ(level->getTutorial()->getScriptLevel(), 50);
    EXPECT_EQ(level->getTutorial()->getGameScene(), level);
}
} // namespace

#ifdef NIMBARA_DATA_DIR
namespace
{
TEST_F(LevelRunnerTest, BuiltDataGivesTheCursorImages)
{
    std::string error;
    {
        CLevelRunner runner(sample(NIMBARA_DATA_DIR));
        ASSERT_TRUE(runner.start(error)) << error;
        EXPECT_EQ(text(runner.dump(), "cursor.images"), "[true,true,true,true,true,true]");
        game::GGamePlayScene* level = runner.getScene();
        ASSERT_TRUE(level->hasCustomCursors());
        level->setCursor(game::CK_BUILD);
        EXPECT_EQ(text(runner.dump(), "cursor.kind"), "3");
    }
    EXPECT_EQ(game::runner::checkLevel(sample(NIMBARA_DATA_DIR), error), std::vector<std::string>{});
}
} // namespace
#endif
