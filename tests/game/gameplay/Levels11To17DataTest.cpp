// The data of levels 11 to 17 as their scripts need it: the runner's check,
// a minute of play without a sanitizer report, and every map object, enemy
// point, graph point, level node and text the scripts bind to.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/content/Dictionary.h"
#include "engine/scene/EngineRegistry.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/level/ObjectAborigenNode.h"
#include "game/level/ObjectCastleNode.h"
#include "game/objects/MapObjects.h"
#include "game/scripts/Tutorial.h"
#include "game/scripts/TutorialLevel11.h"
#include "game/scripts/TutorialLevel12.h"
#include "game/scripts/TutorialLevel14.h"
#include "game/scripts/TutorialLevel15.h"
#include "game/scripts/TutorialLevel16.h"
#include "game/scripts/TutorialLevel17.h"
#include "game/units/EnemyController.h"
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
    // Map objects the script reads by index: the count, and the natives.
    unsigned objects;
    std::vector<unsigned> natives;
    std::vector<unsigned> teleports;
    unsigned pickups;
    unsigned enemyPoints;
    // A graph point the closing walk goes to (-1: none).
    int walkTarget;
    std::vector<const char*> texts;
};

const SLevelNeeds kNeeds[] = {
    {11, 5, {0, 1, 2}, {}, 0, 2, 40, {"Dialog11_1", "Level11Title", "Level11Text", "Obj11_1"}},
    {12, 8, {}, {}, 0, 3, -1, {"Dialog12_1", "Monolog12_1", "Monolog12_2", "Level12Title", "Obj12_1", "Obj12_2", "Obj12_3"}},
    {13, 4, {}, {1, 2}, 1, 2, -1, {"Dialog13_1", "Monolog13_1", "Level13Title", "Obj13_1", "Obj13_2"}},
    {14, 1, {}, {}, 0, 3, -1, {"Dialog14_1", "Level14Title", "Obj14_1", "Obj14_2"}},
    {15, 5, {}, {}, 0, 3, -1, {"Dialog15_1", "Monolog15_1", "Level15Title", "Obj15_1", "Obj15_2"}},
    {16, 2, {}, {}, 0, 1, -1, {"Dialog16_1", "Level16Title", "Obj16_1", "Obj16_2"}},
    {17, 7, {3, 4, 5}, {}, 0, 2, 33, {"Dialog17_1", "Level17Title", "Obj17_1", "Obj17_2"}},
};

class Levels11To17DataTest : public game::test::CRunnerHomeTest, public ::testing::WithParamInterface<SLevelNeeds>
{
protected:
    Levels11To17DataTest() : CRunnerHomeTest("levels11to17_home_") {}

    SRunnerOptions options() const
    {
        SRunnerOptions result;
        result.dataFolder = kSourceData.string();
        result.level = GetParam().level;
        result.templateFile = "scenes/TemplateCollection.kscn";
        return result;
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
};

std::string levelName(const ::testing::TestParamInfo<SLevelNeeds>& info)
{
    return "Level" + std::to_string(info.param.level);
}

TEST_P(Levels11To17DataTest, TheRunnerChecksTheLevelAndPlaysAMinuteCleanly)
{
    const int level = GetParam().level;
    const std::string base = std::string(NIMBARA_LEVEL_RUNNER) + " --data " + kSourceData.string() + " --level " +
                             std::to_string(level) + " ";
    const std::filesystem::path report = m_home / "check.txt";
    EXPECT_EQ(std::system((base + "--check >" + report.string() + " 2>/dev/null").c_str()), 0) << readFile(report);

    // The dialog is clicked away and the level runs for a minute.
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
    // Sanitizer reports, and the scripts' warnings about missing entries.
    for (const char* report :
         {"AddressSanitizer", "LeakSanitizer", "runtime error:", "Level script", " script: ", "Closing walk"})
        EXPECT_EQ(text.find(report), std::string::npos) << report << "\n" << text.substr(text.find(report), 2000);
}

TEST_P(Levels11To17DataTest, EverythingTheScriptBindsToIsThere)
{
    const SLevelNeeds& needs = GetParam();
    CLevelRunner runner(options());
    std::string error;
    ASSERT_TRUE(runner.start(error)) << error;
    ASSERT_EQ(play(runner, "start"), "");
    game::GGamePlayScene* scene = runner.getScene();
    ASSERT_NE(scene, nullptr);
    game::QXTutorial* script = scene->getTutorial();
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->getScriptLevel(), needs.level);

    const auto& objects = scene->getMapObjects();
    EXPECT_GE(objects.size(), needs.objects);
    for (unsigned index : needs.natives)
        EXPECT_TRUE(index < objects.size() && scene::nodeCast<game::GObjectAborigenNode>(objects[index]) &&
                    objects[index]->getWorker())
            << "map object " << index << " is a native with its figure";
    for (unsigned index : needs.teleports)
        EXPECT_TRUE(index < objects.size() && scene::nodeCast<game::GObjectTeleportNode>(objects[index]))
            << "map object " << index << " is a teleport";
    EXPECT_GE(scene->getPickups().size(), needs.pickups);
    ASSERT_NE(scene->getLevelGraph(), nullptr);
    EXPECT_GE(scene->getLevelGraph()->getEnemyPoints().size(), needs.enemyPoints);
    ASSERT_NE(scene->getCastle(), nullptr);
    if (needs.walkTarget >= 0)
        EXPECT_FALSE(scene->getLevelGraph()->findPathIds(scene->getCastle()->getPointId(), needs.walkTarget).empty())
            << "the closing walk's point " << needs.walkTarget << " is reached from the castle";
    // Every route a native or a worker takes leads home.
    for (game::GObjectNode* object : objects)
        EXPECT_FALSE(
            scene->getLevelGraph()->findPathIds(object->getPointId(), scene->getCastle()->getPointId()).empty())
            << object->getName().getText().c_str();

    IDictionary* dictionary = getEngineRegistry()->getDictionary();
    ASSERT_NE(dictionary, nullptr);
    for (const char* key : needs.texts)
        EXPECT_NE(core::stringc(dictionary->getText(core::stringc(key))), core::stringc("%") + key + "%") << key;
}

INSTANTIATE_TEST_SUITE_P(Levels, Levels11To17DataTest, ::testing::ValuesIn(kNeeds), levelName);

// Level 15 on its own data: pushing the block aside lifts the stone at once
// and opens the lift gate 5.5 seconds later.
class Level15DataTest : public game::test::CRunnerHomeTest
{
protected:
    Level15DataTest() : CRunnerHomeTest("level15_home_") {}
};

TEST_F(Level15DataTest, TheLiftRunsOnTheLevelsOwnNodes)
{
    SRunnerOptions options;
    options.dataFolder = kSourceData.string();
    options.level = 15;
    options.templateFile = "scenes/TemplateCollection.kscn";
    CLevelRunner runner(options);
    std::string error;
    ASSERT_TRUE(runner.start(error)) << error;
    std::vector<game::runner::SCommand> parsed;
    ASSERT_TRUE(game::runner::parseScript("start\nmouse up 683 300\nmouse up 683 300\nmouse up 683 300\ntick 300\n",
                                          parsed, error));
    std::ostringstream out;
    ASSERT_TRUE(runner.run(parsed, out, error)) << error;
    game::GGamePlayScene* scene = runner.getScene();
    ASSERT_NE(scene->getTutorial(), nullptr);
    ASSERT_FALSE(scene->getTutorial()->isDialogActive());
    scene::CBaseNode* lift = scene->getLevelRoot()->findChild(core::NameId("tutorial"), 1);
    lift = lift ? lift->findChild(core::NameId("lift"), 1) : nullptr;
    ASSERT_NE(lift, nullptr);
    scene::CBaseNode* stone = lift->findChild(core::NameId("stone"), 1);
    ASSERT_NE(stone, nullptr);
    EXPECT_FALSE(stone->isVisible());

    scene->getMapObjects()[0]->setActive(false);
    runner.tick(60);
    EXPECT_TRUE(stone->isVisible());
    EXPECT_TRUE(scene->getMapObjects()[1]->isActive());
    runner.tick(5600);
    EXPECT_FALSE(scene->getMapObjects()[1]->isActive());
}
} // namespace
