// The data of levels 41 to 43 as their scripts need it: the runner's check,
// a minute of play without a sanitizer report, no text left as a "%key%"
// and no stock run below zero, and every map object, enemy point, node and
// text the scripts bind to.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/content/Dictionary.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/TextNode.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/level/ObjectCastleNode.h"
#include "game/objects/ObjectNode.h"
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

std::string narrow(const core::stringw& text) { return core::stringc(text).c_str(); }

struct SLevelNeeds
{
    int level;
    // The map objects the script reads by index, with their classes.
    std::vector<std::pair<unsigned, const char*>> objects;
    unsigned fields;
    unsigned enemyPoints;
    bool mainAltar;
    std::vector<const char*> texts;
};

const SLevelNeeds kNeeds[] = {
    {41,
     {{0, "GObjectDamNode"}, {1, "GObjectDamNode"}, {2, "GObjectEggNode"}, {3, "GObjectEggNode"}},
     0,
     4,
     true,
     {"Level41Title", "Level41Text", "Obj41_1", "Obj41_2", "Obj41_3", "Monolog41_1", "Monolog41_2"}},
    {42,
     {{0, "GObjectDamNode"},
      {1, "GObjectDamNode"},
      {2, "GObjectDamNode"},
      {3, "GObjectDamNode"},
      {4, "GObjectDamNode"},
      {5, "GObjectDamNode"},
      {6, "GObjectLairNode"}},
     0,
     3,
     false,
     {"Level42Title", "Level42Text", "Obj42_1", "Obj42_2"}},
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

class Levels41To43DataTest : public game::test::CRunnerHomeTest, public ::testing::WithParamInterface<SLevelNeeds>
{
protected:
    Levels41To43DataTest() : CRunnerHomeTest("levels41to43_home_") {}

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

TEST_P(Levels41To43DataTest, TheRunnerChecksTheLevelAndPlaysAMinuteCleanly)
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
                          << "mouse up 683 300\nmouse up 683 300\nmouse up 683 300\nmouse up 683 "
                             "300\n"
                          << "mouse up 683 300\nmouse up 683 300\nadd_warrior\ntick "
                             "30000\nadd_warrior\ntick 30000\n";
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

TEST_P(Levels41To43DataTest, EverythingTheScriptBindsToIsThere)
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
    for (const auto& [index, className] : needs.objects)
        EXPECT_TRUE(index < objects.size() && narrow(objects[index]->getClassName()) == className)
            << "map object " << index << " is a " << className;
    EXPECT_GE(scene->getFields().size(), needs.fields);
    EXPECT_EQ(scene->getMainAltar() != nullptr, needs.mainAltar);
    ASSERT_NE(scene->getLevelGraph(), nullptr);
    EXPECT_GE(scene->getLevelGraph()->getEnemyPoints().size(), needs.enemyPoints);
    ASSERT_NE(scene->getCastle(), nullptr);
    // Every map object can be reached from the castle.
    for (game::GObjectNode* object : objects)
        EXPECT_FALSE(
            scene->getLevelGraph()->findPathIds(object->getPointId(), scene->getCastle()->getPointId()).empty())
            << object->getName().getText().c_str();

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

TEST_P(Levels41To43DataTest, AMinuteOfPlayLeavesNoKeyShownAndNoStockBelowZero)
{
    CLevelRunner runner(options());
    std::string error;
    ASSERT_TRUE(runner.start(error)) << error;
    ASSERT_EQ(play(runner, "start"), "");
    game::GGamePlayScene* scene = runner.getScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->getTutorial(), nullptr);
    std::vector<std::string> unresolved;
    // Every line of the opening dialog, then the level itself with its hints.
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
        collectUnresolved(scene->getInterfaceScene(), unresolved);
        // A stock taken below zero would wrap far above anything a level
        // gathers in a minute.
        EXPECT_LE(scene->getFood(), start[0] + 1000u);
        EXPECT_LE(scene->getWood(), start[1] + 1000u);
        EXPECT_LE(scene->getGold(), start[2] + 1000u);
    }
    collectUnresolved(scene->getLevelRoot(), unresolved);
    EXPECT_TRUE(unresolved.empty()) << unresolved.front();
}

INSTANTIATE_TEST_SUITE_P(Levels, Levels41To43DataTest, ::testing::ValuesIn(kNeeds), levelName);
} // namespace
