// The data of levels 44 to 46 as their scripts need it: the runner's check,
// a minute of play without a sanitizer report, no text left as a "%key%"
// and no stock run below zero, every map object, enemy point and text the
// scripts bind to, and each obstacle standing on the roads with its far
// half between the castle and the enemies behind it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/content/Dictionary.h"
#include "engine/scene/Animator.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/TextNode.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/level/NodeParts.h"
#include "game/level/ObjectCastleNode.h"
#include "game/objects/MapObjects.h"
#include "game/scripts/Tutorial.h"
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

// An obstacle the player clears, the far half the script takes away with
// it, and the enemy points whose roads both close.
struct SRoadBlock
{
    unsigned obstacle;
    unsigned farHalf;
    std::vector<unsigned> enemyPoints;
};

struct SLevelNeeds
{
    int level;
    // Map objects the script reads by index.
    unsigned objects;
    unsigned enemyPoints;
    std::vector<SRoadBlock> blocks;
    std::vector<const char*> texts;
};

const SLevelNeeds kNeeds[] = {
    {44, 4, 4, {{0, 2, {0, 2}}, {1, 3, {1}}}, {"Level44Title", "Level44Text", "Obj44_1", "Obj44_2", "Obj44_3"}},
    {45, 4, 6, {{0, 2, {2, 4}}, {1, 3, {3, 5}}}, {"Level45Title", "Level45Text", "Obj45_1", "Obj45_2", "Obj45_3"}},
    {46, 2, 3, {{0, 1, {0}}}, {"Level46Title", "Level46Text", "Obj46_1", "Obj46_2"}},
};

// Every shown text node below the node whose text is still a "%key%"
// (hidden parts may hold a key until they are filled and shown).
void collectUnresolved(scene::CBaseNode* node, std::vector<std::string>& found)
{
    if (!node || !node->isVisible())
        return;
    if (auto* text = scene::nodeCast<scene::CTextNode>(node))
    {
        const std::string shown = core::stringc(text->getText()).c_str();
        const size_t first = shown.find('%');
        if (first != std::string::npos && shown.find('%', first + 1) != std::string::npos)
            found.push_back(std::string(node->getName().getText().c_str()) + ": " + shown);
    }
    for (u32 i = 0; i < node->getChildCount(); ++i)
        collectUnresolved(node->getChild(i), found);
}

class Levels44To46DataTest : public game::test::CRunnerHomeTest, public ::testing::WithParamInterface<SLevelNeeds>
{
protected:
    Levels44To46DataTest() : CRunnerHomeTest("levels44to46_home_") {}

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

TEST_P(Levels44To46DataTest, TheRunnerChecksTheLevelAndPlaysAMinuteCleanly)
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
                          << "mouse up 683 300\nmouse up 683 300\nmouse up 683 300\n"
                          << "mouse up 683 300\nmouse up 683 300\nmouse up 683 300\n"
                          << "add_warrior\ntick 30000\nadd_warrior\ntick 30000\n";
    const std::filesystem::path log = m_home / "play.log";
    EXPECT_EQ(std::system((base + "--templates scenes/TemplateCollection.kscn --script " + script.string() +
                           " >/dev/null 2>" + log.string())
                              .c_str()),
              0);
    const std::string text = readFile(log);
    // Sanitizer reports, and the scripts' warnings about missing entries.
    for (const char* report : {"AddressSanitizer", "LeakSanitizer", "runtime error:", "Level script", " script: "})
        EXPECT_EQ(text.find(report), std::string::npos) << report << "\n" << text.substr(text.find(report), 2000);
}

TEST_P(Levels44To46DataTest, EverythingTheScriptBindsToIsThere)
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
    ASSERT_NE(scene->getLevelGraph(), nullptr);
    EXPECT_GE(scene->getLevelGraph()->getEnemyPoints().size(), needs.enemyPoints);
    ASSERT_NE(scene->getCastle(), nullptr);
    // Every map object can be reached from the castle.
    for (game::GObjectNode* object : objects)
        EXPECT_FALSE(
            scene->getLevelGraph()->findPathIds(object->getPointId(), scene->getCastle()->getPointId()).empty())
            << object->getName().getText().c_str();

    // Each obstacle and its far half stand on the roads of the enemy points
    // behind them, the far half nearer the enemies: while the far half
    // stands, those enemies stop before the obstacle the workers clear.
    game::GGraphMov* graph = scene->getLevelGraph();
    for (const SRoadBlock& block : needs.blocks)
    {
        ASSERT_LT(block.farHalf, objects.size());
        ASSERT_LT(block.obstacle, objects.size());
        EXPECT_NE(scene::nodeCast<game::GObjectDamNode>(objects[block.farHalf]), nullptr)
            << "map object " << block.farHalf << " is a far half";
        const s32 obstacle = objects[block.obstacle]->getPointId();
        const s32 farHalf = objects[block.farHalf]->getPointId();
        for (unsigned point : block.enemyPoints)
        {
            ASSERT_LT(point, graph->getEnemyPoints().size());
            const s32 from = graph->getEnemyPoints()[point].x;
            // Listed from the castle's end to the enemy point.
            const auto route = graph->findPathIds(from, scene->getCastle()->getPointId());
            s32 obstacleAt = -1, farHalfAt = -1;
            for (u32 i = 0; i < route.size(); ++i)
            {
                if (route[i] == obstacle)
                    obstacleAt = static_cast<s32>(i);
                if (route[i] == farHalf)
                    farHalfAt = static_cast<s32>(i);
            }
            EXPECT_GE(obstacleAt, 0) << "enemy point " << point << " passes map object " << block.obstacle;
            EXPECT_GT(farHalfAt, obstacleAt)
                << "enemy point " << point << " meets map object " << block.farHalf << " first";
        }
    }

    IDictionary* dictionary = getEngineRegistry()->getDictionary();
    ASSERT_NE(dictionary, nullptr);
    for (const char* key : needs.texts)
        EXPECT_NE(core::stringc(dictionary->getText(core::stringc(key))), core::stringc("%") + key + "%") << key;
    for (int line = 1; line <= 4; ++line)
    {
        const std::string key = "Dialog" + std::to_string(needs.level) + "_" + std::to_string(line);
        EXPECT_NE(core::stringc(dictionary->getText(core::stringc(key.c_str()))),
                  core::stringc(("%" + key + "%").c_str()))
            << key;
    }
}

TEST_P(Levels44To46DataTest, AMinuteOfPlayLeavesNoKeyShownAndNoStockBelowZero)
{
    CLevelRunner runner(options());
    std::string error;
    ASSERT_TRUE(runner.start(error)) << error;
    ASSERT_EQ(play(runner, "start"), "");
    game::GGamePlayScene* scene = runner.getScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->getTutorial(), nullptr);
    std::vector<std::string> unresolved;
    // Every line of the opening dialog, then the level itself.
    for (int click = 0; click < 8 && scene->getTutorial()->isDialogActive(); ++click)
    {
        collectUnresolved(scene->getInterfaceScene(), unresolved);
        ASSERT_EQ(play(runner, "mouse up 683 300"), "");
    }
    ASSERT_FALSE(scene->getTutorial()->isDialogActive());
    const u32 start[] = {scene->getFood(), scene->getWood(), scene->getGold()};
    for (int second = 0; second < 60; ++second)
    {
        // The player recruits whenever the stock allows it.
        if (second % 15 == 0)
            ASSERT_EQ(play(runner, "add_warrior"), "");
        runner.tick(1000);
        // A stock taken below zero would wrap far above anything a level
        // gathers in a minute.
        EXPECT_LE(scene->getFood(), start[0] + 1000u);
        EXPECT_LE(scene->getWood(), start[1] + 1000u);
        EXPECT_LE(scene->getGold(), start[2] + 1000u);
    }
    collectUnresolved(scene->getInterfaceScene(), unresolved);
    collectUnresolved(scene->getLevelRoot(), unresolved);
    EXPECT_TRUE(unresolved.empty()) << unresolved.front();
}

INSTANTIATE_TEST_SUITE_P(Levels, Levels44To46DataTest, ::testing::ValuesIn(kNeeds), levelName);

} // namespace
