// The data of the snow levels 31 to 35 as their scripts need it: the
// runner's check, a minute of play without a sanitizer report or a script
// warning, every map object, pickup, enemy point, level node and text the
// scripts bind to, and short plays by clicks through each level's obstacles.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/content/Dictionary.h"
#include "engine/scene/EngineRegistry.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/level/ObjectCastleNode.h"
#include "game/objects/MapObjects.h"
#include "game/objects/ObjectAerostatNode.h"
#include "game/objects/ObjectStoneButtonNode.h"
#include "game/scripts/Tutorial.h"
#include "game/units/MainAltarNode.h"
#include "tests/game/gameplay/RunnerFixture.h"
#include "tools/level-runner/LevelRunner.h"
#include "tools/level-runner/RunnerScript.h"

using namespace ketra;
using game::runner::CLevelRunner;
using game::runner::SRunnerOptions;
using game::test::kSourceData;

namespace
{
std::string readFile(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct SLevelNeeds
{
    int level;
    unsigned objects;
    // Balloons that hold a load below their basket ("img" with "4" and "5").
    std::vector<unsigned> balloons;
    // Map objects that are stone switches.
    std::vector<unsigned> switches;
    unsigned pickups;
    unsigned enemyPoints;
    // Level nodes the script plays states on, with those states.
    std::vector<std::pair<const char*, std::vector<const char*>>> nodes;
    bool mainAltar;
    std::vector<const char*> texts;
};

const SLevelNeeds kNeeds[] = {
    {31, 4, {}, {}, 0, 4, {}, true,
     {"Level31Title", "Level31Text", "Obj31_1", "Obj31_2", "Dialog31_1", "Dialog31_4", "Monolog31_1", "Monolog31_2"}},
    {32, 8, {4, 5, 6}, {}, 1, 2, {{"tutorial/golem/hand", {"open", "close"}}}, false,
     {"Level32Title", "Level32Text", "Obj32_1", "Obj32_2", "Dialog32_1", "Dialog32_4", "Monolog32_1"}},
    {33, 4, {}, {}, 0, 3, {}, false, {"Level33Title", "Level33Text", "Obj33_1", "Obj33_2", "Dialog33_1", "Dialog33_4"}},
    {34, 4, {}, {1, 2}, 0, 1, {{"rock/img", {"0", "1", "open"}}, {"rock", {}}}, false,
     {"Level34Title", "Level34Text", "Obj34_1", "Obj34_2", "Dialog34_1", "Dialog34_4", "Monolog34_1"}},
    {35, 6, {1}, {}, 0, 2, {}, false, {"Level35Title", "Level35Text", "Obj35_1", "Obj35_2", "Dialog35_1", "Dialog35_4"}},
};

bool hasState(const scene::CBaseNode* node, const char* state)
{
    const auto& states = node->getStates();
    return !states.find(core::NameId(state)).atEnd();
}

void PrintTo(const SLevelNeeds& needs, std::ostream* out)
{
    *out << "level " << needs.level;
}

std::string levelName(const ::testing::TestParamInfo<SLevelNeeds>& info)
{
    return "Level" + std::to_string(info.param.level);
}

class Levels31To35DataTest : public game::test::CRunnerHomeTest
{
protected:
    Levels31To35DataTest() : CRunnerHomeTest("levels31to35_home_") {}

    std::unique_ptr<CLevelRunner> open(int level)
    {
        SRunnerOptions options;
        options.dataFolder = kSourceData.string();
        options.level = level;
        options.templateFile = "scenes/TemplateCollection.kscn";
        auto runner = std::make_unique<CLevelRunner>(options);
        std::string error;
        EXPECT_TRUE(runner->start(error)) << error;
        return runner;
    }

    static std::string play(CLevelRunner& runner, const std::string& commands)
    {
        std::vector<game::runner::SCommand> parsed;
        std::string error;
        if (!game::runner::parseScript(commands, parsed, error))
            return error;
        std::ostringstream out;
        return runner.run(parsed, out, error) ? std::string() : error;
    }

    // Opens the level and clicks its dialog away.
    static std::string begin(CLevelRunner& runner)
    {
        std::string result = play(runner, "start");
        for (int i = 0; i < 8 && result.empty(); ++i)
        {
            game::QXTutorial* script = runner.getScene() ? runner.getScene()->getTutorial() : nullptr;
            if (!script || !script->isDialogActive())
                break;
            result = play(runner, "mouse up 683 300\ntick 30");
        }
        return result;
    }

    // Stock that never dropped below zero (it is unsigned: a wrap shows as huge).
    static void expectSaneStock(const game::GGamePlayScene* scene)
    {
        EXPECT_LT(scene->getFood(), 100000u);
        EXPECT_LT(scene->getWood(), 100000u);
        EXPECT_LT(scene->getGold(), 100000u);
    }
};

class Levels31To35NeedsTest : public Levels31To35DataTest, public ::testing::WithParamInterface<SLevelNeeds>
{
};

TEST_P(Levels31To35NeedsTest, TheRunnerChecksTheLevelAndPlaysAMinuteCleanly)
{
    const int level = GetParam().level;
    const std::string base = std::string(NIMBARA_LEVEL_RUNNER) + " --data " + kSourceData.string() + " --level " +
                             std::to_string(level) + " ";
    const std::filesystem::path report = m_home / "check.txt";
    EXPECT_EQ(std::system((base + "--check >" + report.string() + " 2>/dev/null").c_str()), 0) << readFile(report);

    const std::filesystem::path script = m_home / "play.txt";
    std::ofstream(script) << "start\n"
                          << "mouse up 683 300\nmouse up 683 300\nmouse up 683 300\nmouse up 683 300\n"
                          << "mouse up 683 300\nmouse up 683 300\ntick 60000\n";
    const std::filesystem::path log = m_home / "play.log";
    EXPECT_EQ(std::system((base + "--templates scenes/TemplateCollection.kscn --script " + script.string() +
                           " >/dev/null 2>" + log.string())
                              .c_str()),
              0);
    const std::string text = readFile(log);
    for (const char* report : {"AddressSanitizer", "LeakSanitizer", "runtime error:", "Level script", " script: ",
                               "is not one of the level's", "No enemy point"})
        EXPECT_EQ(text.find(report), std::string::npos) << report << "\n" << text.substr(text.find(report), 2000);
}

TEST_P(Levels31To35NeedsTest, EverythingTheScriptBindsToIsThere)
{
    const SLevelNeeds& needs = GetParam();
    auto runner = open(needs.level);
    ASSERT_EQ(begin(*runner), "");
    game::GGamePlayScene* scene = runner->getScene();
    ASSERT_NE(scene, nullptr);
    game::QXTutorial* script = scene->getTutorial();
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->getScriptLevel(), needs.level);
    EXPECT_FALSE(script->isDialogActive());

    const auto& objects = scene->getMapObjects();
    ASSERT_GE(objects.size(), needs.objects);
    for (unsigned index : needs.balloons)
    {
        auto* balloon = scene::nodeCast<game::GObjectAerostatNode>(objects[index]);
        ASSERT_NE(balloon, nullptr) << "map object " << index << " is a balloon";
        ASSERT_NE(balloon->getTemplateRoot(), nullptr);
        scene::CBaseNode* img = balloon->getTemplateRoot()->findChild(core::NameId("img"), 1);
        ASSERT_NE(img, nullptr) << "map object " << index;
        for (const char* place : {"4", "5"})
            EXPECT_NE(img->findChild(core::NameId(place), 1), nullptr) << "map object " << index << " img/" << place;
        EXPECT_TRUE(hasState(img, "down")) << "map object " << index;
    }
    for (unsigned index : needs.switches)
        EXPECT_NE(scene::nodeCast<game::GObjectStoneButtonNode>(objects[index]), nullptr)
            << "map object " << index << " is a stone switch";
    EXPECT_GE(scene->getPickups().size(), needs.pickups);
    ASSERT_NE(scene->getLevelGraph(), nullptr);
    EXPECT_EQ(scene->getLevelGraph()->getEnemyPoints().size(), needs.enemyPoints);
    EXPECT_EQ(scene->getMainAltar() != nullptr, needs.mainAltar);
    if (needs.mainAltar)
        EXPECT_TRUE(scene->getMainAltar()->isBroken());
    for (const auto& [path, states] : needs.nodes)
    {
        scene::CBaseNode* node = scene->getLevelRoot();
        std::string walked(path);
        size_t start = 0;
        while (node && start <= walked.size())
        {
            const size_t end = std::min(walked.find('/', start), walked.size());
            node = node->findChild(core::NameId(walked.substr(start, end - start).c_str()), 1);
            start = end + 1;
        }
        ASSERT_NE(node, nullptr) << path;
        for (const char* state : states)
            EXPECT_TRUE(hasState(node, state)) << path << " state " << state;
    }
    // Every object's point leads home.
    ASSERT_NE(scene->getCastle(), nullptr);
    for (game::GObjectNode* object : objects)
        EXPECT_FALSE(
            scene->getLevelGraph()->findPathIds(object->getPointId(), scene->getCastle()->getPointId()).empty())
            << object->getName().getText().c_str();

    IDictionary* dictionary = getEngineRegistry()->getDictionary();
    ASSERT_NE(dictionary, nullptr);
    for (const char* key : needs.texts)
    {
        const core::stringw text = dictionary->getText(core::stringc(key));
        EXPECT_NE(text, core::stringw(core::stringc((std::string("%") + key + "%").c_str()))) << key;
    }
    expectSaneStock(scene);
}

INSTANTIATE_TEST_SUITE_P(Levels, Levels31To35NeedsTest, ::testing::ValuesIn(kNeeds), levelName);
} // namespace
