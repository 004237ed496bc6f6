#pragma once

// What the tests of the levels' data share: a level opened in the headless
// runner, the runner's check and a minute of play in its own process, a
// player's work through a level, and the checks every level's data must
// pass (routes home, nodes and states, texts). Each test file keeps only its
// levels' table of needs and the checks of their own kind.
#include <gtest/gtest.h>

#include <array>
#include <concepts>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/content/Dictionary.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/TextNode.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/level/ObjectCastleNode.h"
#include "game/objects/ObjectNode.h"
#include "game/scripts/Tutorial.h"
#include "tests/game/gameplay/RunnerFixture.h"
#include "tools/level-runner/LevelRunner.h"
#include "tools/level-runner/RunnerScript.h"

namespace game::test
{
inline std::string readFile(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The first member of every row of a level table: the level it describes.
struct SLevelRow
{
    int level;
};

// Shows a row of a level table as its level (in the test list and in
// failure messages) instead of as its bytes.
template <class TRow>
    requires std::derived_from<TRow, SLevelRow>
void PrintTo(const TRow& row, std::ostream* out)
{
    *out << "level " << row.level;
}

// A node below the level root by path, and the states it must have.
struct SNodeNeed
{
    std::vector<const char*> path;
    std::vector<const char*> states;
};

// Names a case of a level table after its level.
template <class TNeeds>
std::string levelName(const ::testing::TestParamInfo<TNeeds>& info)
{
    return "Level" + std::to_string(info.param.level);
}

// Every shown text node below the node whose text is still a "%key%"
// (hidden parts may hold a key until they are filled and shown).
inline void collectUnresolved(ketra::scene::CBaseNode* node, std::vector<std::string>& found)
{
    if (!node || !node->isVisible())
        return;
    if (auto* text = ketra::scene::nodeCast<ketra::scene::CTextNode>(node))
    {
        const std::string shown = ketra::core::stringc(text->getText()).c_str();
        const size_t first = shown.find('%');
        if (first != std::string::npos && shown.find('%', first + 1) != std::string::npos)
            found.push_back(std::string(node->getName().getText().c_str()) + ": " + shown);
    }
    for (ketra::u32 i = 0; i < node->getChildCount(); ++i)
        collectUnresolved(node->getChild(i), found);
}

// Every text below the node, shown or not, that shows a "%Key%" the
// dictionary lacks.
inline void collectMissingKeys(const ketra::scene::CBaseNode* node, std::vector<std::string>& found)
{
    static const std::regex key("%[A-Za-z][A-Za-z0-9_]*%");
    if (const auto* text = ketra::scene::nodeCast<const ketra::scene::CTextNode>(node))
    {
        const std::string shown = ketra::core::stringc(text->getShownText()).c_str();
        if (std::regex_search(shown, key))
            found.push_back(std::string(node->getName().getText().c_str()) + ": " + shown);
    }
    for (ketra::u32 i = 0; i < node->getChildCount(); ++i)
        collectMissingKeys(node->getChild(i), found);
}

// After a stretch of play: no stock went below zero (it would wrap to a huge
// count) and no text shows a key the dictionary lacks.
inline void expectNoWrappedStockNorMissingText(GGamePlayScene* level)
{
    EXPECT_LT(level->getFood(), 100000u);
    EXPECT_LT(level->getWood(), 100000u);
    EXPECT_LT(level->getGold(), 100000u);
    std::vector<std::string> missing;
    collectMissingKeys(level, missing);
    for (const std::string& text : missing)
        ADD_FAILURE() << "missing text: " << text;
}

class CLevelDataTest : public CRunnerHomeTest
{
protected:
    explicit CLevelDataTest(std::string homePrefix) : CRunnerHomeTest(std::move(homePrefix)) {}

    static runner::SRunnerOptions options(int level, const std::filesystem::path& data = kSourceData)
    {
        runner::SRunnerOptions result;
        result.dataFolder = data.string();
        result.level = level;
        result.templateFile = "scenes/TemplateCollection.kscn";
        return result;
    }

    // Runs the runner commands; the failure, or "" when they all ran.
    static std::string play(runner::CLevelRunner& runner, const std::string& commands, std::ostream& out)
    {
        std::vector<runner::SCommand> parsed;
        std::string error;
        if (!runner::parseScript(commands, parsed, error))
            return error;
        return runner.run(parsed, out, error) ? std::string() : error;
    }

    using CRunnerHomeTest::play;

    // Plays the lines one by one; "field i" and "pickup i" are the player's
    // clicks on a field or a pickup, every other line a runner command.
    static std::string playAsPlayer(runner::CLevelRunner& runner, const std::string& lines, std::ostream& out)
    {
        std::istringstream in(lines);
        std::string line;
        while (std::getline(in, line))
        {
            GGamePlayScene* scene = runner.getScene();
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

    // Opens the level in the fixture's runner as the game does and starts
    // it; its scene, with the level's own script, or null with the failure
    // reported.
    GGamePlayScene* openLevel(int level, const std::string& startCommands = "start")
    {
        m_runner = std::make_unique<runner::CLevelRunner>(options(level));
        std::string error;
        if (!m_runner->start(error))
        {
            ADD_FAILURE() << "level " << level << ": " << error;
            return nullptr;
        }
        const std::string failure = play(*m_runner, startCommands);
        GGamePlayScene* scene = m_runner->getScene();
        if (!failure.empty() || !scene || !scene->getTutorial())
        {
            ADD_FAILURE() << "level " << level << " opens no scene with a script " << failure;
            return nullptr;
        }
        EXPECT_EQ(scene->getTutorial()->getScriptLevel(), level);
        return scene;
    }

    // Clicks through the opening dialog (eight clicks at the most), first
    // gathering any "%key%" each line shows when asked; "" once it is gone.
    std::string clickThroughDialog(std::vector<std::string>* unresolved = nullptr)
    {
        GGamePlayScene* scene = m_runner->getScene();
        for (int click = 0; click < 8 && scene->getTutorial()->isDialogActive(); ++click)
        {
            if (unresolved)
                collectUnresolved(scene->getInterfaceScene(), *unresolved);
            const std::string failure = play(*m_runner, "mouse up 683 300\ntick 30");
            if (!failure.empty())
                return failure;
        }
        return scene->getTutorial()->isDialogActive() ? "the dialog is still open" : "";
    }

    // The runner's "--check" in a process of its own: it passes and says
    // that nothing is missing.
    static void expectRunnerCheckPasses(int level, const std::filesystem::path& data = kSourceData)
    {
        const std::string command = std::string(NIMBARA_LEVEL_RUNNER) + " --data " + data.string() + " --level " +
                                    std::to_string(level) + " --check 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        std::array<char, 256> buffer{};
        while (fgets(buffer.data(), static_cast<int>(buffer.size()), pipe))
            output += buffer.data();
        EXPECT_EQ(pclose(pipe), 0) << output;
        const std::string number = std::to_string(level);
        EXPECT_EQ(output, "nothing is missing from scenes/Scene" + number + ".kscn, scenes/Level" + number +
                              "Graph.xml or scenes/Interface.kscn\n");
    }

    // The runner's check, then a minute of play in the runner's own process
    // with the dialog clicked away (and two warriors recruited when asked):
    // no sanitizer report, and none of the scripts' and the level's warnings
    // about missing or mistaken entries.
    void expectTheRunnerChecksAndPlaysAMinuteCleanly(int level, bool recruit)
    {
        expectRunnerCheckPasses(level);
        const std::filesystem::path script = m_home / "play.txt";
        std::ofstream(script) << "start\n"
                              << "mouse up 683 300\nmouse up 683 300\nmouse up 683 300\n"
                              << "mouse up 683 300\nmouse up 683 300\nmouse up 683 300\n"
                              << (recruit ? "add_warrior\ntick 30000\nadd_warrior\ntick 30000\n" : "tick 60000\n");
        const std::filesystem::path log = m_home / "play.log";
        const std::string command = std::string(NIMBARA_LEVEL_RUNNER) + " --data " + kSourceData.string() +
                                    " --level " + std::to_string(level) +
                                    " --templates scenes/TemplateCollection.kscn --verbose --script " +
                                    script.string() + " >/dev/null 2>" + log.string();
        EXPECT_EQ(std::system(command.c_str()), 0);
        const std::string text = readFile(log);
        for (const char* report :
             {"AddressSanitizer", "LeakSanitizer", "runtime error:", "Level script", " script: ", "Closing walk",
              "State chain loops", "Enemy point", "No enemy point", "is not one of the level's"})
            EXPECT_EQ(text.find(report), std::string::npos) << report << "\n" << text.substr(text.find(report), 2000);
    }

    // A player's work through the level after four clicks on its dialog
    // (see playAsPlayer), dumped before and after: no text of the level left
    // as a "%key%" and no stock below zero on the way.
    void expectAPlayerWorksThrough(int level, const std::string& lines)
    {
        ASSERT_NE(openLevel(level, "start\nmouse up 683 300\nmouse up 683 300\nmouse up 683 300\nmouse up 683 300\n"),
                  nullptr);
        ASSERT_FALSE(m_runner->getScene()->getTutorial()->isDialogActive());
        std::ostringstream out;
        ASSERT_EQ(playAsPlayer(*m_runner, "dump\n" + lines + "dump\n", out), "");
        const std::string dumps = out.str();
        // The level's own texts: its title, objectives, dialog and hints.
        std::smatch missing;
        EXPECT_FALSE(std::regex_search(dumps, missing, std::regex("%(Level|Obj|Dialog|Monolog|Water)[A-Za-z0-9_]*%")))
            << missing.str();
        EXPECT_FALSE(std::regex_search(dumps, std::regex(R"re("(food|wood|gold)":-)re"))) << "a stock below zero";
    }

    // A minute of play past the dialog, the player recruiting every fifteen
    // seconds: no shown text left as a "%key%" (in the dialog's lines, the
    // interface and the level) and no stock run below zero.
    void expectAMinuteOfPlayLeavesNoKeyShownAndNoStockBelowZero(int level)
    {
        GGamePlayScene* scene = openLevel(level);
        ASSERT_NE(scene, nullptr);
        std::vector<std::string> unresolved;
        ASSERT_EQ(clickThroughDialog(&unresolved), "");
        const ketra::u32 start[] = {scene->getFood(), scene->getWood(), scene->getGold()};
        for (int second = 0; second < 60; ++second)
        {
            if (second % 15 == 0)
            {
                ASSERT_EQ(play(*m_runner, "add_warrior"), "");
            }
            m_runner->tick(1000);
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

    // Every map object's point has a route to the castle's.
    static void expectEveryObjectLeadsHome(GGamePlayScene* scene)
    {
        ASSERT_NE(scene->getLevelGraph(), nullptr);
        ASSERT_NE(scene->getCastle(), nullptr);
        const ketra::s32 castle = scene->getCastle()->getPointId();
        for (GObjectNode* object : scene->getMapObjects())
            EXPECT_FALSE(scene->getLevelGraph()->findPathIds(object->getPointId(), castle).empty())
                << object->getName().getText().c_str();
    }

    static void expectNodes(GGamePlayScene* scene, const std::vector<SNodeNeed>& needs)
    {
        for (const SNodeNeed& need : needs)
        {
            ketra::scene::CBaseNode* node = scene->getLevelRoot();
            std::string walked;
            for (const char* name : need.path)
            {
                node = node ? node->findChild(ketra::core::NameId(name), 1) : nullptr;
                walked += std::string(walked.empty() ? "" : "/") + name;
            }
            ASSERT_NE(node, nullptr) << walked;
            for (const char* state : need.states)
                EXPECT_NE(node->getStateAnimator(ketra::core::NameId(state)), nullptr) << walked << " state " << state;
        }
    }

    // The dictionary has each text (an unknown key reads back as "%key%").
    static void expectTexts(const std::vector<std::string>& keys)
    {
        ketra::IDictionary* dictionary = ketra::getEngineRegistry()->getDictionary();
        ASSERT_NE(dictionary, nullptr);
        for (const std::string& key : keys)
            EXPECT_NE(ketra::core::stringc(dictionary->getText(ketra::core::stringc(key.c_str()))),
                      ketra::core::stringc(("%" + key + "%").c_str()))
                << key;
    }

    static void expectTexts(const std::vector<const char*>& keys)
    {
        expectTexts(std::vector<std::string>(keys.begin(), keys.end()));
    }

    // The four lines of the level's opening dialog.
    static void expectDialogLines(int level)
    {
        std::vector<std::string> keys;
        for (int line = 1; line <= 4; ++line)
            keys.push_back("Dialog" + std::to_string(level) + "_" + std::to_string(line));
        expectTexts(keys);
    }

    std::unique_ptr<runner::CLevelRunner> m_runner;
};
} // namespace game::test
