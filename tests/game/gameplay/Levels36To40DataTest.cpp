// The data of levels 36 to 40 as their scripts need it: the runner's check,
// a minute of play without a sanitizer report, no text left as a "%key%"
// and no stock run below zero, and every map object, enemy point and text
// the scripts bind to.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/content/Dictionary.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/TextNode.h"
#include "engine/scene/Animator.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/level/NodeParts.h"
#include "game/level/ObjectCastleNode.h"
#include "game/objects/MapObjects.h"
#include "game/scripts/Tutorial.h"
#include "game/scripts/TutorialLevel37.h"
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
    // Map objects the script reads by index: the count, the teleports and
    // the caves (lairs) among them.
    unsigned objects;
    std::vector<unsigned> teleports;
    std::vector<unsigned> caves;
    unsigned enemyPoints;
    std::vector<const char*> texts;
};

const SLevelNeeds kNeeds[] = {
    {36, 1, {}, {0}, 2, {"Dialog36_1", "Level36Title", "Level36Text", "Obj36_1", "Obj36_2"}},
    {37, 6, {}, {4, 5}, 6, {"Dialog37_1", "Level37Title", "Level37Text", "Obj37_1", "Obj37_2"}},
    {38, 0, {}, {}, 3, {"Dialog38_1", "Level38Title", "Level38Text", "Obj38_1"}},
    {39, 4, {2, 3}, {0}, 1, {"Dialog39_1", "Level39Title", "Level39Text", "Obj39_1", "Obj39_2"}},
    {40, 0, {}, {}, 2, {"Dialog40_1", "Level40Title", "Level40Text", "Obj40_1", "Obj40_2"}},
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

class Levels36To40DataTest : public game::test::CRunnerHomeTest, public ::testing::WithParamInterface<SLevelNeeds>
{
protected:
    Levels36To40DataTest() : CRunnerHomeTest("levels36to40_home_") {}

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

TEST_P(Levels36To40DataTest, TheRunnerChecksTheLevelAndPlaysAMinuteCleanly)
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
    for (const char* report : {"AddressSanitizer", "LeakSanitizer", "runtime error:", "Level script", " script: "})
        EXPECT_EQ(text.find(report), std::string::npos) << report << "\n" << text.substr(text.find(report), 2000);
}

TEST_P(Levels36To40DataTest, EverythingTheScriptBindsToIsThere)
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
    for (unsigned index : needs.teleports)
        EXPECT_TRUE(index < objects.size() && scene::nodeCast<game::GObjectTeleportNode>(objects[index]))
            << "map object " << index << " is a teleport";
    for (unsigned index : needs.caves)
        EXPECT_TRUE(index < objects.size() && scene::nodeCast<game::GObjectLairNode>(objects[index]))
            << "map object " << index << " is a cave";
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

TEST_P(Levels36To40DataTest, AMinuteOfPlayLeavesNoKeyShownAndNoStockBelowZero)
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

INSTANTIATE_TEST_SUITE_P(Levels, Levels36To40DataTest, ::testing::ValuesIn(kNeeds), levelName);

// Level 37 on its own data: the crate rides on the drift's place "4" and
// comes down to its own place when the drift is dug away.
class Level37DataTest : public game::test::CRunnerHomeTest
{
protected:
    Level37DataTest() : CRunnerHomeTest("level37_home_") {}
};

TEST_F(Level37DataTest, TheCrateRidesOnTheDriftOfTheLevelsOwnData)
{
    SRunnerOptions options;
    options.dataFolder = kSourceData.string();
    options.level = 37;
    options.templateFile = "scenes/TemplateCollection.kscn";
    CLevelRunner runner(options);
    std::string error;
    ASSERT_TRUE(runner.start(error)) << error;
    std::vector<game::runner::SCommand> parsed;
    ASSERT_TRUE(game::runner::parseScript("start\n", parsed, error));
    std::ostringstream out;
    ASSERT_TRUE(runner.run(parsed, out, error)) << error;
    game::GGamePlayScene* scene = runner.getScene();
    auto* script = dynamic_cast<game::QXTutorial_level37*>(scene->getTutorial());
    ASSERT_NE(script, nullptr);
    const auto& objects = scene->getMapObjects();
    ASSERT_GE(objects.size(), 6u);
    EXPECT_TRUE(script->getCarried().isCarried());
    scene::CBaseNode* img = game::templatePart(objects[1], "img");
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(scene::CBaseNode::getParentOf(objects[0]), img);
    EXPECT_FALSE(objects[2]->isVisible()) << "the heap shows once the gate drift is gone";

    // Past the dialog: the gate drift gone shows the heap; the heap gone
    // settles the drift; the drift gone brings the crate down.
    for (int click = 0; click < 8 && script->isDialogActive(); ++click)
        script->onPanelClick(false);
    ASSERT_FALSE(script->isDialogActive());
    objects[3]->setActive(false);
    runner.tick(60);
    EXPECT_TRUE(objects[2]->isVisible());
    objects[2]->setActive(false);
    runner.tick(60);
    ASSERT_NE(img->getCurrentAnimator(), nullptr);
    EXPECT_EQ(std::string(img->getCurrentAnimator()->getName().getText().c_str()), "down");
    objects[1]->setActive(false);
    runner.tick(60);
    EXPECT_EQ(scene::CBaseNode::getParentOf(objects[0]), scene->getLevelRoot());
    EXPECT_EQ(objects[0]->getPosition(), script->getCarried().savedPosition);
}
} // namespace
