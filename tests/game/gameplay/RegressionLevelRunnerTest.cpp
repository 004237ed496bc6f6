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
#include "tests/TestPaths.h"
#include "tests/game/driver/DataFixture.h"
#include "tests/game/gameplay/LevelDataFixture.h"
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

class RegressionLevelRunnerTest : public game::test::CRunningLevelTest
{
protected:
    RegressionLevelRunnerTest() : CRunningLevelTest("regression_home_") {}

    void SetUp() override
    {
        CRunnerHomeTest::SetUp();
        m_data = std::make_unique<game::test::CDataFixture>(
            game::test::CDataFixture::copyOf(kSourceData, "regression_level"));
        for (const char* file : {"Scene1.kscn", "Level1Graph.xml"})
            std::filesystem::copy_file(kRegressionLevel / file, m_data->assets() / "scenes" / file,
                                       std::filesystem::copy_options::overwrite_existing);
        ASSERT_TRUE(startRunner(options(m_data->dir())));
    }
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
    const game::GLevelObjectives& goals = *graph->getObjectives();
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

        game::test::expectNoWrappedStockNorMissingText(level());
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
            {
                EXPECT_FALSE(object->isActive()) << cleared;
            }
}
} // namespace
