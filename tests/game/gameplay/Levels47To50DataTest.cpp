// The data of levels 47 to 50 as their scripts need it: the runner's check,
// a minute of play without a sanitizer report, every map object, hidden
// half of an obstacle, pickup, enemy point, level node, state and text the
// scripts bind to, and a player who wins each level with its own stock,
// never seeing a missing text or a stock below zero.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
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
#include "game/level/ObjectCastleNode.h"
#include "game/objects/MapObjects.h"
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
    // Map objects that only stand for the hidden half of an obstacle that
    // another object draws.
    std::vector<unsigned> hidden;
    unsigned pickups;
    unsigned fields;
    unsigned enemyPoints;
    std::vector<SNodeNeed> nodes;
    std::vector<const char*> texts;
    // A player's way through the level after the dialog: runner commands,
    // and "field <i>" / "pickup <i>" for a click on field i or pickup i.
    // The stock lines stand for more of what the fields give, the damage
    // lines for the warriors' work.
    const char* play;
};

// clang-format off
const SLevelNeeds kNeeds[] = {
    {47, 6, {}, 0, 5, 4, {{{"immune_ogre", "img"}, {}}, {{"immune_ogre", "lightning"}, {"work", "default"}}},
     {"Dialog47_1", "Dialog47_4", "Monolog47_1", "Level47Title", "Level47Text", "Obj47_1", "Obj47_2"},
     "damage enemy0 1000\ndamage enemy1 1000\ndamage enemy2 1000\nwait 5000 enemyCount == 0\n"
     "press_object 0\nwait 40000 objects.0.active == false\nwait 1000 enemyCount == 1\n"
     "damage enemy3 1000\nwait 5000 enemyCount == 0\n"
     "press_object 2\nwait 40000 objects.2.active == false\nwait 1000 enemyCount == 1\n"
     "damage enemy4 1000\nwait 5000 enemyCount == 0\n"
     "press_object 1\nwait 40000 objects.1.active == false\nwait 1000 enemyCount == 1\n"
     "damage enemy5 1000\nwait 5000 enemyCount == 0\n"
     "press_object 3\nwait 40000 objects.3.active == false\nexpect enemyCount == 0\n"
     "wait 4000 found.scrolls == 1\nwait 20000 end.started == true\n"},
    {48, 2, {1}, 0, 5, 3, {},
     {"Dialog48_1", "Dialog48_4", "Level48Title", "Level48Text", "Obj48_1", "Obj48_2", "Obj48_3"},
     "damage enemy0 1000\ndamage enemy1 1000\ndamage enemy2 1000\nwait 5000 enemyCount == 0\n"
     "press_object 0\nwait 40000 objects.0.active == false\nwait 1000 objects.1.active == false\n"
     "field 2\nwait 60000 stock.wood > 6\nfield 3\nwait 60000 stock.gold > 4\n"
     "stock wood 15\nwait 20000 end.started == true\n"},
    {49, 2, {1}, 0, 5, 3, {},
     {"Dialog49_1", "Dialog49_4", "Level49Title", "Level49Text", "Obj49_1", "Obj49_2"},
     "damage enemy0 1000\ndamage enemy1 1000\ndamage enemy2 1000\nwait 5000 enemyCount == 0\n"
     "press_object 0\nwait 40000 objects.0.active == false\nwait 1000 objects.1.active == false\n"
     "field 3\nwait 60000 stock.gold > 2\nfield 0\nwait 60000 stock.food > 16\n"
     "stock food 30\nwait 20000 end.started == true\n"},
    {50, 4, {1, 3}, 1, 5, 3, {},
     {"Dialog50_1", "Dialog50_4", "Level50Title", "Level50Text", "Obj50_1", "Obj50_2"},
     "damage enemy0 1000\ndamage enemy1 1000\ndamage enemy2 1000\nwait 5000 enemyCount == 0\n"
     "press_object 0\nwait 40000 objects.0.active == false\nwait 1000 objects.1.active == false\n"
     "press_object 2\nwait 40000 objects.2.active == false\nwait 1000 objects.3.active == false\n"
     "pickup 0\nwait 60000 pickups.0.visible == false\nwait 30000 stock.gold > 3\n"
     "wait 75000 enemyCount == 1\ndamage enemy3 1000\nwait 5000 enemyCount == 0\n"
     "wait 75000 enemyCount == 1\ndamage enemy4 1000\nwait 5000 enemyCount == 0\n"
     "field 3\nwait 60000 stock.gold > 4\nstock gold 10\nwait 20000 end.started == true\n"},
};
// clang-format on

class Levels47To50DataTest : public game::test::CRunnerHomeTest, public ::testing::WithParamInterface<SLevelNeeds>
{
protected:
    Levels47To50DataTest() : CRunnerHomeTest("levels47to50_home_") {}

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

    // Plays the lines one by one; "field i" and "pickup i" are the player's
    // clicks on a field or a pickup.
    static std::string playAsPlayer(CLevelRunner& runner, const std::string& lines, std::ostringstream& out)
    {
        std::istringstream in(lines);
        std::string line;
        while (std::getline(in, line))
        {
            game::GGamePlayScene* scene = runner.getScene();
            unsigned index = 0;
            if (std::sscanf(line.c_str(), "field %u", &index) == 1)
            {
                if (index >= scene->getFields().size())
                    return "no field " + std::to_string(index);
                scene->orderField(scene->getFields()[index]);
                continue;
            }
            if (std::sscanf(line.c_str(), "pickup %u", &index) == 1)
            {
                if (index >= scene->getPickups().size())
                    return "no pickup " + std::to_string(index);
                scene->orderPickup(scene->getPickups()[index]);
                continue;
            }
            const std::string failure = play(runner, line + "\n", out);
            if (!failure.empty())
                return line + ": " + failure;
        }
        return std::string();
    }
};

std::string levelName(const ::testing::TestParamInfo<SLevelNeeds>& info)
{
    return "Level" + std::to_string(info.param.level);
}

TEST_P(Levels47To50DataTest, TheRunnerChecksTheLevelAndPlaysAMinuteCleanly)
{
    const int level = GetParam().level;
    const std::string base = std::string(NIMBARA_LEVEL_RUNNER) + " --data " + kSourceData.string() + " --level " +
                             std::to_string(level) + " ";
    const std::filesystem::path report = m_home / "check.txt";
    EXPECT_EQ(std::system((base + "--check >" + report.string() + " 2>/dev/null").c_str()), 0) << readFile(report);

    // The dialog is clicked away, two warriors are recruited and the level
    // runs for a minute.
    const std::filesystem::path script = m_home / "play.txt";
    std::ofstream(script) << "start\n"
                          << "mouse up 683 300\nmouse up 683 300\nmouse up 683 300\nmouse up 683 300\n"
                          << "mouse up 683 300\nmouse up 683 300\nadd_warrior\ntick 30000\nadd_warrior\ntick 30000\n";
    const std::filesystem::path log = m_home / "play.log";
    EXPECT_EQ(std::system((base + "--templates scenes/TemplateCollection.kscn --script " + script.string() +
                           " >/dev/null 2>" + log.string())
                              .c_str()),
              0);
    const std::string text = readFile(log);
    // Sanitizer reports, and the scripts' warnings about missing entries.
    for (const char* report :
         {"AddressSanitizer", "LeakSanitizer", "runtime error:", "Level script", " script: ", "State chain loops"})
        EXPECT_EQ(text.find(report), std::string::npos) << report << "\n" << text.substr(text.find(report), 2000);
}

TEST_P(Levels47To50DataTest, EverythingTheScriptBindsToIsThere)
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
    for (unsigned index = 0; index < needs.objects; ++index)
    {
        const bool hidden = std::find(needs.hidden.begin(), needs.hidden.end(), index) != needs.hidden.end();
        EXPECT_EQ(objects[index]->isVisible(), !hidden) << "map object " << index;
        EXPECT_TRUE(objects[index]->isActive()) << "map object " << index;
    }
    EXPECT_GE(scene->getPickups().size(), needs.pickups);
    EXPECT_GE(scene->getFields().size(), needs.fields);
    ASSERT_NE(scene->getLevelGraph(), nullptr);
    EXPECT_EQ(scene->getLevelGraph()->getEnemyPoints().size(), needs.enemyPoints);
    ASSERT_NE(scene->getCastle(), nullptr);
    const s32 castle = scene->getCastle()->getPointId();
    for (game::GObjectNode* object : objects)
        EXPECT_FALSE(scene->getLevelGraph()->findPathIds(object->getPointId(), castle).empty())
            << object->getName().getText().c_str();
    for (const SNodeNeed& need : needs.nodes)
    {
        scene::CBaseNode* node = scene->getLevelRoot();
        for (const char* name : need.path)
            node = node ? node->findChild(core::NameId(name), 1) : nullptr;
        ASSERT_NE(node, nullptr) << need.path.back();
        for (const char* state : need.states)
            EXPECT_NE(node->getStateAnimator(core::NameId(state)), nullptr) << need.path.back() << " " << state;
    }

    IDictionary* dictionary = getEngineRegistry()->getDictionary();
    ASSERT_NE(dictionary, nullptr);
    for (const char* key : needs.texts)
        EXPECT_NE(core::stringc(dictionary->getText(core::stringc(key))), core::stringc("%") + key + "%") << key;
}

TEST_P(Levels47To50DataTest, APlayerWinsTheLevelWithItsOwnStock)
{
    const SLevelNeeds& needs = GetParam();
    CLevelRunner runner(options());
    std::string error;
    ASSERT_TRUE(runner.start(error)) << error;
    std::ostringstream out;
    ASSERT_EQ(play(runner, "start\nmouse up 683 300\nmouse up 683 300\nmouse up 683 300\nmouse up 683 300\n", out), "");
    ASSERT_FALSE(runner.getScene()->getTutorial()->isDialogActive());
    ASSERT_EQ(playAsPlayer(runner, std::string("dump\n") + needs.play + "dump\n", out), "");
    const std::string dumps = out.str();
    // The level's own texts: its title, objectives, dialog and hints.
    std::smatch missing;
    EXPECT_FALSE(std::regex_search(dumps, missing, std::regex("%(Level|Obj|Dialog|Monolog)[A-Za-z0-9_]*%")))
        << missing.str();
    EXPECT_FALSE(std::regex_search(dumps, std::regex(R"re("(food|wood|gold)":-)re"))) << "a stock below zero";
}

INSTANTIATE_TEST_SUITE_P(Levels, Levels47To50DataTest, ::testing::ValuesIn(kNeeds), levelName);
} // namespace
