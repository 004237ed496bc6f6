// The data of levels 28 to 30 as their scripts need it: the runner's check,
// a minute of play without a sanitizer report, every map object, pickup,
// field, enemy point, level node, state and text the scripts bind to, and a
// player who works through each level with the level's own stock, never
// seeing a missing text or a stock below zero.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/content/Dictionary.h"
#include "engine/scene/EngineRegistry.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/level/NodeParts.h"
#include "game/level/ObjectCastleNode.h"
#include "game/objects/MapObjects.h"
#include "game/objects/ObjectLairNode.h"
#include "game/objects/ObjectSwampNode.h"
#include "game/scripts/Tutorial.h"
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

// A node below the level root by path, and the states it must have.
struct SNodeNeed
{
    std::vector<const char*> path;
    std::vector<const char*> states;
};

struct SLevelNeeds
{
    int level;
    unsigned objects;
    std::vector<unsigned> dens; // map objects that are lairs
    int swamp;                  // map object index, -1: none
    unsigned pickups;
    unsigned fields;
    unsigned enemyPoints;
    std::vector<SNodeNeed> nodes;
    std::vector<const char*> texts;
    // A player's work through the level after the dialog, with the level's
    // own start stock (the stock lines stand for what the fields gave, the
    // damage lines for the warriors' work).
    const char* play;
};

const SLevelNeeds kNeeds[] = {
    {28, 1, {0}, -1, 0, 5, 4, {},
     {"Dialog28_1", "Dialog28_4", "Level28Title", "Level28Text", "Obj28_1", "Obj28_2"},
     // The four are driven off; three workers break the den while at most
     // one ent comes, and none comes after it.
     "expect enemyCount == 4\ndamage enemy0 1000\ndamage enemy1 1000\ndamage enemy2 1000\ndamage enemy3 1000\n"
     "wait 5000 enemyCount == 0\nworkers 3\npress_object 0\npress_object 0\npress_object 0\n"
     "wait 90000 objects.0.active == false\ntick 40000\nexpect enemyCount <= 1\n"},
    {29, 2, {}, 0, 0, 4, 3, {{{"big_tree", "img"}, {"down", "up"}}},
     {"Dialog29_1", "Dialog29_4", "Level29Title", "Level29Text", "Obj29_1", "Obj29_2"},
     // The ents can only reach the field at the tree's roots; once they are
     // gone and the dam is open, the swamp takes the rain.
     "expect enemyCount == 3\nwait 30000 fields.2.blocked == true\ndamage enemy0 1000\ndamage enemy1 1000\n"
     "damage enemy2 1000\nwait 5000 enemyCount == 0\npress_object 1\nwait 40000 objects.1.active == false\n"
     "wait 60000 clouds.0.weather == 1\ndrag 1 9swamp\nwait 30000 objects.0.active == false\n"},
    {30, 4, {0}, -1, 3, 4, 1, {},
     {"Dialog30_1", "Dialog30_4", "Level30Title", "Level30Text", "Obj30_1", "Obj30_2"},
     // The first fallen tree gives its store.
     "expect enemyCount == 1\npress_object 1\nwait 40000 objects.1.active == false\n"
     "wait 1000 pickups.0.visible == true\n"},
};

class Levels28To30DataTest : public game::test::CRunnerHomeTest, public ::testing::WithParamInterface<SLevelNeeds>
{
protected:
    Levels28To30DataTest() : CRunnerHomeTest("levels28to30_home_") {}

    SRunnerOptions options() const
    {
        SRunnerOptions result;
        result.dataFolder = kSourceData.string();
        result.level = GetParam().level;
        result.templateFile = "scenes/TemplateCollection.kscn";
        return result;
    }

    static std::string play(CLevelRunner& runner, const std::string& commands, std::ostringstream& out)
    {
        std::vector<game::runner::SCommand> parsed;
        std::string error;
        if (!game::runner::parseScript(commands, parsed, error))
            return error;
        return runner.run(parsed, out, error) ? std::string() : error;
    }
};

std::string levelName(const ::testing::TestParamInfo<SLevelNeeds>& info)
{
    return "Level" + std::to_string(info.param.level);
}

TEST_P(Levels28To30DataTest, TheRunnerChecksTheLevelAndPlaysAMinuteCleanly)
{
    const int level = GetParam().level;
    const std::string base = std::string(NIMBARA_LEVEL_RUNNER) + " --data " + kSourceData.string() + " --level " +
                             std::to_string(level) + " ";
    const std::filesystem::path report = m_home / "check.txt";
    EXPECT_EQ(std::system((base + "--check >" + report.string() + " 2>/dev/null").c_str()), 0) << readFile(report);

    const std::filesystem::path script = m_home / "play.txt";
    std::ofstream(script) << "start\n"
                          << "mouse up 683 300\nmouse up 683 300\nmouse up 683 "
                             "300\nmouse up 683 300\n"
                          << "mouse up 683 300\nmouse up 683 300\ntick 60000\n";
    const std::filesystem::path log = m_home / "play.log";
    EXPECT_EQ(std::system((base + "--templates scenes/TemplateCollection.kscn --script " + script.string() +
                           " >/dev/null 2>" + log.string())
                              .c_str()),
              0);
    const std::string text = readFile(log);
    for (const char* report : {"AddressSanitizer", "LeakSanitizer", "runtime error:", "Level script",
                               " script: ", "Closing walk", "State chain loops"})
        EXPECT_EQ(text.find(report), std::string::npos) << report << "\n" << text.substr(text.find(report), 2000);
}

TEST_P(Levels28To30DataTest, EverythingTheScriptBindsToIsThere)
{
    const SLevelNeeds& needs = GetParam();
    CLevelRunner runner(options());
    std::string error;
    ASSERT_TRUE(runner.start(error)) << error;
    std::ostringstream out;
    ASSERT_EQ(play(runner, "start", out), "");
    game::GGamePlayScene* scene = runner.getScene();
    ASSERT_NE(scene, nullptr);
    game::QXTutorial* script = scene->getTutorial();
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->getScriptLevel(), needs.level);

    const auto& objects = scene->getMapObjects();
    ASSERT_GE(objects.size(), needs.objects);
    for (unsigned index : needs.dens)
        EXPECT_TRUE(scene::nodeCast<game::GObjectLairNode>(objects[index])) << "map object " << index;
    if (needs.swamp >= 0)
        EXPECT_TRUE(scene::nodeCast<game::GObjectSwampNode>(objects[needs.swamp]));
    EXPECT_GE(scene->getPickups().size(), needs.pickups);
    EXPECT_GE(scene->getFields().size(), needs.fields);
    ASSERT_NE(scene->getLevelGraph(), nullptr);
    EXPECT_GE(scene->getLevelGraph()->getEnemyPoints().size(), needs.enemyPoints);
    ASSERT_NE(scene->getCastle(), nullptr);
    const s32 castle = scene->getCastle()->getPointId();
    for (game::GObjectNode* object : objects)
        EXPECT_FALSE(scene->getLevelGraph()->findPathIds(object->getPointId(), castle).empty())
            << object->getName().getText().c_str();
    for (game::GResourceNode* pickup : scene->getPickups())
        EXPECT_FALSE(pickup->isVisible()) << "a store shows only once its hiding place is cleared";
    for (const SNodeNeed& need : needs.nodes)
    {
        scene::CBaseNode* node = scene->getLevelRoot();
        for (const char* name : need.path)
            node = node ? node->findChild(core::NameId(name), 1) : nullptr;
        ASSERT_NE(node, nullptr) << need.path.front();
        for (const char* state : need.states)
            EXPECT_NE(node->getStateAnimator(core::NameId(state)), nullptr) << need.path.back() << " " << state;
    }

    IDictionary* dictionary = getEngineRegistry()->getDictionary();
    ASSERT_NE(dictionary, nullptr);
    for (const char* key : needs.texts)
        EXPECT_NE(core::stringc(dictionary->getText(core::stringc(key))), core::stringc("%") + key + "%") << key;
}

TEST_P(Levels28To30DataTest, APlayerWorksThroughTheLevelWithItsOwnStock)
{
    const SLevelNeeds& needs = GetParam();
    CLevelRunner runner(options());
    std::string error;
    ASSERT_TRUE(runner.start(error)) << error;
    std::ostringstream out;
    ASSERT_EQ(play(runner,
                   "start\nmouse up 683 300\nmouse up 683 300\nmouse up 683 "
                   "300\nmouse up 683 300\n",
                   out),
              "");
    ASSERT_FALSE(runner.getScene()->getTutorial()->isDialogActive());
    ASSERT_EQ(play(runner, std::string("dump\n") + needs.play + "dump\n", out), "");
    const std::string dumps = out.str();
    // The level's own texts: its title, objectives, dialog and hints.
    std::smatch missing;
    EXPECT_FALSE(std::regex_search(dumps, missing, std::regex("%(Level|Obj|Dialog)[A-Za-z0-9_]*%"))) << missing.str();
    EXPECT_FALSE(std::regex_search(dumps, std::regex(R"re("(food|wood|gold)":-)re"))) << "a stock below zero";
}

INSTANTIATE_TEST_SUITE_P(Levels, Levels28To30DataTest, ::testing::ValuesIn(kNeeds), levelName);
} // namespace
