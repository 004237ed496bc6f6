// The data of levels 25 to 27 as their scripts need it: the runner's check,
// a minute of play without a sanitizer report, every map object, enemy
// point and text the scripts bind to, and a player who works through each
// level with the level's own stock to its end, never seeing a missing text
// or a stock below zero.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/gameplay/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/level/ObjectAborigenNode.h"
#include "game/level/ObjectCastleNode.h"
#include "game/objects/MapObjects.h"
#include "tests/game/gameplay/LevelDataFixture.h"

using namespace ketra;

namespace
{
// A map object of the class the script expects at an index.
struct SObjectNeed
{
    unsigned index;
    const char* nodeClass;
};

struct SLevels25To27Needs : game::test::SLevelRow
{
    std::vector<SObjectNeed> objects;
    // Map objects that start hidden.
    std::vector<unsigned> hidden;
    unsigned enemyPoints;
    int walkTarget; // a graph point the natives walk to (-1: none)
    std::vector<const char*> texts;
    // A player's work through the level after the dialog, with the level's
    // own start stock (the stock lines stand for what the fields gave, the
    // damage lines for the warriors' work), to the level's end.
    const char* play;
};

const SLevels25To27Needs kLevels25To27Needs[] = {
    {{25},
     {{0, "GObjectStoneGatesNode"},
      {1, "GObjectAborigenNode"},
      {2, "GObjectAborigenNode"},
      {3, "GObjectAborigenNode"},
      {4, "GObjectStoneButtonNode"},
      {5, "GObjectStoneButtonNode"},
      {6, "GObjectStoneButtonNode"},
      {7, "GObjectDamTreeNode"},
      {8, "GObjectBridgeNode"}},
     {8},
     3,
     20,
     {"Dialog25_1", "Dialog25_4", "Monolog25_1", "Level25Title", "Level25Text", "Obj25_1", "Obj25_2"},
     "damage enemy0 1000\ndamage enemy1 1000\n"
     "press_object 9\nwait 40000 objects.9.active == false\n"
     "press_object 7\nwait 40000 objects.7.active == false\nwait 1000 objects.8.visible == true\n"
     "press_object 8\nwait 60000 objects.8.active == false\n"
     "stock food 10\npress_object 10\nwait 40000 objects.10.active == false\n"
     "wait 60000 totals.rescued == 3\nexpect end.mayEnd == false\n"
     "workers 3\npress_object 4\npress_object 5\npress_object 6\nwait 60000 objects.0.active == false\n"
     "expect end.mayEnd == false\nwait 60000 end.mayEnd == true\nwait 40000 end.started == true\n"},
    {{26},
     {{0, "GObjectDamNode"},
      {1, "GObjectLairNode"},
      {2, "GObjectLairNode"},
      {3, "GObjectTeleportNode"},
      {4, "GObjectTeleportNode"},
      {5, "GObjectTeleportNode"},
      {6, "GObjectTeleportNode"}},
     {},
     2,
     -1,
     {"Dialog26_1", "Dialog26_4", "Level26Title", "Level26Text", "Obj26_1", "Obj26_2"},
     "press_object 0\nwait 40000 objects.0.active == false\n"
     "wait 25000 enemyCount == 2\ndamage enemy0 1000\ndamage enemy1 1000\nwait 5000 enemyCount == 0\n"
     "press_object 3\nwait 40000 objects.3.active == false\npress_object 5\nwait 40000 objects.5.active == false\n"
     "wait 25000 enemyCount == 2\ndamage enemy2 1000\ndamage enemy3 1000\nwait 5000 enemyCount == 0\n"
     "workers 3\nstock food 20\npress_object 1\npress_object 1\npress_object 1\n"
     "wait 60000 objects.1.active == false\n"
     "wait 25000 enemyCount == 1\ndamage enemy4 1000\nwait 5000 enemyCount == 0\n"
     "press_object 2\npress_object 2\npress_object 2\nwait 60000 objects.2.active == false\n"
     "wait 40000 end.started == true\n"},
    {{27},
     {{0, "GObjectDamNode"}},
     {},
     2,
     -1,
     {"Dialog27_1", "Dialog27_4", "Level27Title", "Level27Text", "Obj27_1", "Obj27_2"},
     "damage enemy0 1000\n"
     "wait 1000 enemyCount == 2\ndamage enemy1 1000\ndamage enemy2 1000\n"
     "wait 1000 enemyCount == 2\ndamage enemy3 1000\ndamage enemy4 1000\n"
     "wait 1000 enemyCount == 2\ndamage enemy5 1000\ndamage enemy6 1000\n"
     "wait 1000 enemyCount == 2\ndamage enemy7 1000\ndamage enemy8 1000\n"
     "wait 1000 enemyCount == 2\ndamage enemy9 1000\ndamage enemy10 1000\n"
     "wait 1000 enemyCount == 2\ndamage enemy11 1000\ndamage enemy12 1000\n"
     "wait 1000 enemyCount == 2\ndamage enemy13 1000\ndamage enemy14 1000\n"
     "wait 1000 enemyCount == 2\ndamage enemy15 1000\ndamage enemy16 1000\n"
     "wait 1000 enemyCount == 2\ndamage enemy17 1000\ndamage enemy18 1000\n"
     "wait 1000 enemyCount == 2\ndamage enemy19 1000\ndamage enemy20 1000\n"
     "wait 5000 enemiesKilled == 21\nwait 5000 enemyCount == 0\n"
     "press_object 0\nwait 40000 objects.0.active == false\n"
     "stock food 25\nwait 40000 end.started == true\n"},
};

class Levels25To27DataTest : public game::test::CLevelDataTest, public ::testing::WithParamInterface<SLevels25To27Needs>
{
protected:
    Levels25To27DataTest() : CLevelDataTest("levels25to27_home_") {}
};

TEST_P(Levels25To27DataTest, TheRunnerChecksTheLevelAndPlaysAMinuteCleanly)
{
    expectTheRunnerChecksAndPlaysAMinuteCleanly(GetParam().level, false);
}

TEST_P(Levels25To27DataTest, EverythingTheScriptBindsToIsThere)
{
    const SLevels25To27Needs& needs = GetParam();
    game::GGamePlayScene* scene = openLevel(needs.level);
    ASSERT_NE(scene, nullptr);

    const auto& objects = scene->getMapObjects();
    for (const SObjectNeed& need : needs.objects)
    {
        ASSERT_LT(need.index, objects.size());
        EXPECT_EQ(std::string(core::stringc(objects[need.index]->getClassName()).c_str()), need.nodeClass)
            << "map object " << need.index;
    }
    for (unsigned index = 0; index < objects.size(); ++index)
    {
        const bool hidden = std::find(needs.hidden.begin(), needs.hidden.end(), index) != needs.hidden.end();
        EXPECT_EQ(objects[index]->isVisible(), !hidden) << "map object " << index;
        if (auto* native = scene::nodeCast<game::GObjectAborigenNode>(objects[index]))
        {
            EXPECT_NE(native->getWorker(), nullptr) << "the native of map object " << index << " has its figure";
        }
    }
    ASSERT_NE(scene->getLevelGraph(), nullptr);
    EXPECT_EQ(scene->getLevelGraph()->getEnemyPoints().size(), needs.enemyPoints);
    ASSERT_NE(scene->getCastle(), nullptr);
    if (needs.walkTarget >= 0)
    {
        EXPECT_FALSE(scene->getLevelGraph()->findPathIds(scene->getCastle()->getPointId(), needs.walkTarget).empty());
    }
    expectEveryObjectLeadsHome(scene);
    expectTexts(needs.texts);
}

TEST_P(Levels25To27DataTest, APlayerWinsTheLevelWithItsStock)
{
    expectAPlayerWorksThrough(GetParam().level, GetParam().play);
}

INSTANTIATE_TEST_SUITE_P(Levels, Levels25To27DataTest, ::testing::ValuesIn(kLevels25To27Needs), game::test::levelName<SLevels25To27Needs>);
} // namespace
