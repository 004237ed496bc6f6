// The regression level: one of every map object, field, pickup, tower and
// altar, played for 20000 frames by a scripted player who presses every
// object, drops every kind of cloud, calls every kind of enemy and fights
// back.  Under the sanitizers the run must end cleanly; the stocks must
// never wrap below zero and no text may show a missing dictionary key.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <set>
#include <utility>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/scene/TextNode.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/level/LevelObjectives.h"
#include "game/objects/MapObjects.h"
#include "game/units/WeatherNode.h"
#include "tests/game/driver/DataFixture.h"
#include "tests/game/gameplay/RunnerFixture.h"
#include "tools/level-runner/LevelRunner.h"

using namespace ketra;
using game::runner::CLevelRunner;
using game::runner::SRunnerOptions;

namespace
{
using game::test::kSourceData;

const std::filesystem::path kRegressionLevel =
    std::filesystem::path(KETRA_SOURCE_DIR) / "tests" / "game" / "gameplay" / "regression";

// Every text under the node that shows a dictionary key the dictionary
// lacks ("%Key%").
void collectMissingKeys(const scene::CBaseNode* node, std::vector<std::string>& found)
{
    static const std::regex key("%[A-Za-z][A-Za-z0-9_]*%");
    if (const auto* text = scene::nodeCast<const scene::CTextNode>(node))
    {
        const std::string shown = core::stringc(text->getShownText()).c_str();
        if (std::regex_search(shown, key))
            found.push_back(std::string(node->getName().getText().c_str()) + ": " + shown);
    }
    for (u32 i = 0; i < node->getChildCount(); ++i)
        collectMissingKeys(node->getChild(i), found);
}

class RegressionLevelRunnerTest : public game::test::CRunnerHomeTest
{
protected:
    RegressionLevelRunnerTest() : CRunnerHomeTest("regression_home_") {}

    void SetUp() override
    {
        CRunnerHomeTest::SetUp();
        m_data = std::make_unique<game::test::CDataFixture>(
            game::test::CDataFixture::copyOf(kSourceData, "regression_level"));
        for (const char* file : {"Scene1.kscn", "Level1Graph.xml"})
            std::filesystem::copy_file(kRegressionLevel / file, m_data->assets() / "scenes" / file,
                                       std::filesystem::copy_options::overwrite_existing);
        SRunnerOptions options;
        options.dataFolder = m_data->dir().string();
        options.level = 1;
        m_runner = std::make_unique<CLevelRunner>(options);
        std::string error;
        ASSERT_TRUE(m_runner->start(error)) << error;
    }

    game::GGamePlayScene* level() const { return m_runner->getScene(); }

    std::string play(const std::string& script)
    {
        std::vector<game::runner::SCommand> commands;
        std::string error;
        if (!game::runner::parseScript(script, commands, error))
            return error;
        std::ostringstream out;
        return m_runner->run(commands, out, error) ? std::string() : error;
    }

    std::unique_ptr<game::test::CDataFixture> m_data;
    std::unique_ptr<CLevelRunner> m_runner;
};

TEST_F(RegressionLevelRunnerTest, EveryObjectAndUnitPlaysTwentyThousandFramesCleanly)
{
    const auto& objects = level()->getMapObjects();
    std::set<std::string> classes;
    std::vector<std::string> names;
    for (game::GObjectNode* object : objects)
    {
        classes.insert(core::stringc(object->getClassName()).c_str());
        names.push_back(object->getName().getText().c_str());
    }
    // Every map-object class a level file places (the castle stands apart).
    EXPECT_EQ(classes.size(), 28u);
    EXPECT_NE(level()->getMainAltar(), nullptr);
    EXPECT_EQ(level()->getFields().size(), 3u);
    EXPECT_EQ(level()->getAltars().size(), 5u);
    EXPECT_GE(level()->getPickups().size(), 10u);
    const game::GGraphMov* graph = level()->getLevelGraph();
    ASSERT_NE(graph, nullptr);
    ASSERT_NE(graph->getObjectives(), nullptr);
    const auto& goals = graph->getObjectives()->objectives;
    ASSERT_EQ(goals.size(), 4u) << "food, swamp, smog and well";
    ASSERT_EQ(play("start\nworkers 8\n"), "");

    // Where each name of the level stands: map objects by template, fields
    // and pickups by their node names.
    auto named = [&](const char* templateName) {
        for (game::GObjectNode* object : objects)
            if (object->getTemplateName().getText() == templateName)
                return std::string(object->getName().getText().c_str());
        ADD_FAILURE() << "no " << templateName;
        return std::string();
    };
    // The clouds the player drops in turn: the right weather on each
    // terrain, wrong weathers, and clouds on a field and a tower.
    const std::pair<s32, std::string> drops[] = {
        {game::WK_SUN, named("swamp")},          {game::WK_RAIN, named("tree_bridge")},
        {game::WK_SNOW, named("ice")},           {game::WK_RAIN, named("water_bridge1")},
        {game::WK_WIND, named("smog")},          {game::WK_RAIN, named("well")},
        {game::WK_SUN, named("crystal")},        {game::WK_LIGHTNING, named("lair")},
        {game::WK_RAIN, "Scene/2pumpkins"},            {game::WK_SUN, "Scene/8sun"},
        {game::WK_SNOW, named("swamp")},         {game::WK_WIND, named("egg")},
        {game::WK_RAIN, named("well")},          {game::WK_SNOW, "Scene/9lightning"},
        {game::WK_WIND, "Scene/10wind"},               {game::WK_SNOW, "Scene/11snow"},
        {game::WK_RAIN, named("aerostat")},      {game::WK_SUN, "Scene/3grove"},
        {game::WK_RAIN, named("tree_bridge")},   {game::WK_WIND, named("smog")},
    };
    const char* enemies[] = {"ogre", "yeti", "golem", "birdman", "ent", "supergolem", "superent"};
    const char* spells[] = {"speed", "grow", "attack"};
    const size_t count = names.size();
    constexpr int kRounds = 20;
    constexpr int kFramesPerRound = 1000;
    for (int round = 0; round < kRounds; ++round)
    {
        SCOPED_TRACE(round);
        std::ostringstream script;
        // Three presses on objects, a cloud dropped, an enemy of each kind
        // in turn, warriors, the main altar's repair and spells.
        for (size_t k : {size_t(round), size_t(round) + 10, size_t(round) + 20})
            script << "press_object " << k % count << "\n";
        const auto& [weather, target] = drops[round % std::size(drops)];
        level()->createWeatherNode(weather);
        script << "drag " << weather << " " << (target.rfind("Scene/", 0) == 0 ? "" : "Scene/") << target << "\n";
        script << "enemy " << round % 2 << " " << enemies[round % 7] << "\n";
        if (round % 3 == 0)
            script << "add_warrior\n";
        if (round == 4)
            script << "repair_altar\n";
        if (round >= 5 && round < 8)
            script << "cast " << spells[round - 5] << "\n";
        if (round % 4 == 1)
            script << "cancel_object " << (round * 3) % count << "\n";
        script << "tick 15 x" << kFramesPerRound << "\n";
        ASSERT_EQ(play(script.str()), "");

        // A stock that went below zero wraps to a huge count.
        EXPECT_LT(level()->getFood(), 100000u);
        EXPECT_LT(level()->getWood(), 100000u);
        EXPECT_LT(level()->getGold(), 100000u);
        std::vector<std::string> missing;
        collectMissingKeys(level(), missing);
        for (const std::string& text : missing)
            ADD_FAILURE() << "missing text: " << text;
        if (::testing::Test::HasFailure())
            break;
    }
    // The objectives tied to the weather terrain were met and ticked off
    // the list; the food one (100000) keeps the level going.
    ASSERT_EQ(goals.size(), 1u);
    EXPECT_FALSE(goals[0]->isComplete(level()));
    // The right clouds cleared the terrain they suit.
    for (const char* cleared : {"swamp", "tree_bridge", "ice", "water_bridge1", "smog"})
        for (game::GObjectNode* object : objects)
            if (object->getTemplateName().getText() == cleared)
                EXPECT_FALSE(object->isActive()) << cleared;
}
} // namespace
