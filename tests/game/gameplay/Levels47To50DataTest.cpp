// The data of levels 47 to 50 as their scripts need it: the runner's check,
// a minute of play without a sanitizer report, every map object, hidden
// half of an obstacle, pickup, enemy point, level node, state and text the
// scripts bind to, and a player who wins each level with its own stock,
// never seeing a missing text or a stock below zero.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/gameplay/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/objects/MapObjects.h"
#include "tests/game/gameplay/LevelDataFixture.h"

using namespace ketra;
using game::test::SNodeNeed;

namespace
{
struct SLevels47To50Needs : game::test::SLevelRow
{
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
const SLevels47To50Needs kLevels47To50Needs[] = {
    {{47}, 6, {}, 0, 5, 4, {{{"immune_ogre", "img"}, {}}, {{"immune_ogre", "lightning"}, {"work", "default"}}},
     {"Dialog47_1", "Dialog47_4", "Monolog47_1", "Level47Title", "Level47Text", "Obj47_1", "Obj47_2"},
     "damage enemy0 1000\ndamage enemy1 1000\ndamage enemy2 1000\nwait 5000 enemyCount == 0\n"
     "press_object 0\nwait 40000 objects.0.active == false\nwait 1000 enemyCount == 1\n"
     "damage enemy3 1000\nwait 5000 enemyCount == 0\n"
     "press_object 2\nwait 40000 objects.2.active == false\nwait 1000 enemyCount == 1\n"
     "damage enemy4 1000\nwait 5000 enemyCount == 0\n"
     "press_object 1\nwait 40000 objects.1.active == false\nwait 1000 enemyCount == 1\n"
     "damage enemy5 1000\nwait 5000 enemyCount == 0\nstock food 6\n"
     "press_object 3\nwait 40000 objects.3.active == false\nexpect enemyCount == 0\n"
     "wait 4000 found.scrolls == 1\nwait 20000 end.started == true\n"},
    {{48}, 2, {1}, 0, 5, 3, {},
     {"Dialog48_1", "Dialog48_4", "Level48Title", "Level48Text", "Obj48_1", "Obj48_2", "Obj48_3"},
     "damage enemy0 1000\ndamage enemy1 1000\ndamage enemy2 1000\nwait 5000 enemyCount == 0\n"
     "press_object 0\nwait 40000 objects.0.active == false\nwait 1000 objects.1.active == false\n"
     "field 2\nwait 60000 stock.wood > 6\nfield 3\nwait 60000 stock.gold > 4\n"
     "stock wood 15\nwait 20000 end.started == true\n"},
    {{49}, 2, {1}, 0, 5, 3, {},
     {"Dialog49_1", "Dialog49_4", "Level49Title", "Level49Text", "Obj49_1", "Obj49_2"},
     "damage enemy0 1000\ndamage enemy1 1000\ndamage enemy2 1000\nwait 5000 enemyCount == 0\n"
     "press_object 0\nwait 40000 objects.0.active == false\nwait 1000 objects.1.active == false\n"
     "field 3\nwait 60000 stock.gold > 2\nfield 0\nwait 60000 stock.food > 6\n"
     "stock food 30\nwait 20000 end.started == true\n"},
    {{50}, 4, {1, 3}, 1, 5, 3, {},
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

class Levels47To50DataTest : public game::test::CLevelDataTest, public ::testing::WithParamInterface<SLevels47To50Needs>
{
protected:
    Levels47To50DataTest() : CLevelDataTest("levels47to50_home_") {}
};

TEST_P(Levels47To50DataTest, TheRunnerChecksTheLevelAndPlaysAMinuteCleanly)
{
    expectTheRunnerChecksAndPlaysAMinuteCleanly(GetParam().level, true);
}

TEST_P(Levels47To50DataTest, EverythingTheScriptBindsToIsThere)
{
    const SLevels47To50Needs& needs = GetParam();
    game::GGamePlayScene* scene = openLevel(needs.level);
    ASSERT_NE(scene, nullptr);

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
    expectEveryObjectLeadsHome(scene);
    expectNodes(scene, needs.nodes);
    expectTexts(needs.texts);
}

TEST_P(Levels47To50DataTest, APlayerWinsTheLevelWithItsOwnStock)
{
    expectAPlayerWorksThrough(GetParam().level, GetParam().play);
}

INSTANTIATE_TEST_SUITE_P(Levels, Levels47To50DataTest, ::testing::ValuesIn(kLevels47To50Needs), game::test::levelName<SLevels47To50Needs>);
} // namespace
