#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/TestPaths.h"
#include "tests/game/driver/DataFixture.h"
#include "tools/level-runner/LevelRunner.h"

namespace game
{
class GGamePlayScene;
}

namespace game::test
{
// The game's own data set, as checked in.
inline const std::filesystem::path kGameData = std::filesystem::path(KETRA_SOURCE_DIR) / "data";
// The data set the runner tests change and play: the game's own, with the
// small sample level (tests/game/gameplay/sample) in level 1's place.
#ifdef NIMBARA_SAMPLE_DATA
inline const std::filesystem::path kSourceData = NIMBARA_SAMPLE_DATA;
#else
inline const std::filesystem::path kSourceData = kGameData;
#endif

// Keeps each test's profiles, log ("LOGGER.txt") and data copies in a folder
// of its own, named after the given prefix and the test: the test runs with
// that folder as its working folder.
class CRunnerHomeTest : public ::testing::Test
{
protected:
    explicit CRunnerHomeTest(std::string homePrefix) : m_homePrefix(std::move(homePrefix)) {}

    void SetUp() override
    {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        m_previousFolder = std::filesystem::current_path();
        m_home = m_previousFolder / (m_homePrefix + name);
        std::filesystem::remove_all(m_home);
        std::filesystem::create_directories(m_home);
        std::filesystem::current_path(m_home);
        setenv("KETRA_USER_DATA_HOME", m_home.c_str(), 1);
        setenv("KETRA_SHARED_DATA_HOME", m_home.c_str(), 1);
    }

    void TearDown() override
    {
        if (!m_previousFolder.empty())
            std::filesystem::current_path(m_previousFolder);
    }

    // Replaces the first `from` in the file by `to`; a test failure when the
    // file does not hold it.
    static void replaceIn(const std::filesystem::path& file, const std::string& from, const std::string& to)
    {
        std::ifstream in(file);
        std::stringstream buffer;
        buffer << in.rdbuf();
        std::string content = buffer.str();
        const size_t at = content.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        content.replace(at, from.size(), to);
        std::ofstream(file) << content;
    }

    // Runs the runner commands (one per line); the failure, or "" when they
    // all ran.
    static std::string play(runner::CLevelRunner& runner, const std::string& script)
    {
        std::vector<runner::SCommand> commands;
        std::string error;
        if (!runner::parseScript(script, commands, error))
            return error;
        std::ostringstream out;
        return runner.run(commands, out, error) ? std::string() : error;
    }

    // How often the name stands in the list (of the sound cues played).
    static long count(const std::vector<std::string>& cues, const std::string& name)
    {
        return std::count(cues.begin(), cues.end(), name);
    }

    // Starts the runner's level; false (with a test failure naming the
    // reason) when it does not open.
    static bool started(runner::CLevelRunner& runner)
    {
        std::string error;
        if (runner.start(error))
            return true;
        ADD_FAILURE() << error;
        return false;
    }

    // The options that play that level of the data folder.
    static runner::SRunnerOptions options(const std::filesystem::path& data, int level = 1)
    {
        runner::SRunnerOptions result;
        result.dataFolder = data.string();
        result.level = level;
        return result;
    }

    // The options that play the sample level file as that level number.
    static runner::SRunnerOptions sampleAsLevel(const std::filesystem::path& data, int level)
    {
        runner::SRunnerOptions result = options(data, level);
        if (level != 1)
            result.sceneFile = "scenes/Scene1.kscn";
        return result;
    }

    // A copy of the runner tests' data set, named after the prefix and the
    // test.
    static CDataFixture sampleCopy(const std::string& prefix)
    {
        return CDataFixture::copyOf(kSourceData,
                                    prefix + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    // Puts scene-file nodes into the sample level's "objects" group.
    static void addObjects(const CDataFixture& data, const std::string& nodes)
    {
        replaceIn(data.assets() / "scenes" / "Scene1.kscn",
                  R"(<string Name="Name" Value="objects"/></Properties></SceneNode>)",
                  R"(<string Name="Name" Value="objects"/></Properties>)" + nodes + "</SceneNode>");
    }

    // A map object "1" of that class and template on the sample level's
    // junction (420;450), with its bounds ("80;64;0") and child nodes.
    static std::string junctionObject(const std::string& nodeClass, const std::string& templateName,
                                      const std::string& bounds, const std::string& children = "")
    {
        return R"(<SceneNode Type=")" + nodeClass +
               R"("><Properties><string Name="Name" Value="1"/><vector3d Name="Position" Value="420;450;0"/><vector3d Name="Bounds" Value=")" +
               bounds + R"("/><string Name="TemplateName" Value=")" + templateName + R"("/></Properties>)" + children +
               "</SceneNode>";
    }

    // Puts a goal out of reach in place of the sample level's food goal, so
    // that food paid or gathered does not win the level.  It is no food goal:
    // a level asking for more food than its fields hold says at once that it
    // can no longer be won.
    static void putGoalOutOfReach(const CDataFixture& data)
    {
        replaceIn(data.assets() / "scenes" / "Level1Graph.xml", R"(Type="Obj_collect_food" Value="5")",
                  R"(Type="Obj_kill_enemy" Value="500")");
    }

    std::string m_homePrefix;
    std::filesystem::path m_home;
    std::filesystem::path m_previousFolder;
};

// A runner test that plays one level of its own data copy.
class CRunningLevelTest : public CRunnerHomeTest
{
protected:
    using CRunnerHomeTest::CRunnerHomeTest;
    using CRunnerHomeTest::play;

    // Opens the level in a new runner; false (with a test failure naming the
    // reason) when it does not open.
    bool startRunner(const runner::SRunnerOptions& options)
    {
        m_runner.reset();
        m_runner = std::make_unique<runner::CLevelRunner>(options);
        return started(*m_runner);
    }
    // Opens the level of that data copy in a new runner; the test keeps the
    // copy while the runner plays it. False (with a test failure naming the
    // reason) when it does not open.
    bool startOn(CDataFixture data)
    {
        m_runner.reset();
        m_data = std::make_unique<CDataFixture>(std::move(data));
        return startRunner(optionsFor(m_data->dir()));
    }
    // The options that play the level of a data copy: the fixture's own
    // where it has them.
    virtual runner::SRunnerOptions optionsFor(const std::filesystem::path& data) const { return options(data); }
    // Runs the runner commands on the test's level.
    std::string play(const std::string& script) { return play(*m_runner, script); }
    GGamePlayScene* level() const { return m_runner->getScene(); }

    std::unique_ptr<CDataFixture> m_data;
    std::unique_ptr<runner::CLevelRunner> m_runner;
};
} // namespace game::test
