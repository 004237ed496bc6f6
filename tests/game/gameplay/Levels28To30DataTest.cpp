// The data of levels 28 to 30 as their scripts need it: the runner's check,
// a minute of play without a sanitizer report, every map object, pickup,
// field, enemy point, level node, state and text the scripts bind to, and a
// player who works through each level with the level's own stock, never
// seeing a missing text or a stock below zero.
#include <gtest/gtest.h>

#include <vector>

#include "game/gameplay/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/objects/MapObjects.h"
#include "game/objects/ObjectLairNode.h"
#include "game/objects/ObjectSwampNode.h"
#include "tests/game/gameplay/LevelDataFixture.h"

using namespace ketra;
using game::test::SNodeNeed;

namespace
{
struct SLevels28To30Needs : game::test::SLevelRow
{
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

const SLevels28To30Needs kLevels28To30Needs[] = {
    {{28}, 1, {0}, -1, 0, 5, 4, {},
     {"Dialog28_1", "Dialog28_4", "Level28Title", "Level28Text", "Obj28_1", "Obj28_2"},
     // The four are driven off; three workers break the den while at most
     // one ent comes, and none comes after it.
     "expect enemyCount == 4\ndamage enemy0 1000\ndamage enemy1 1000\ndamage enemy2 1000\ndamage enemy3 1000\n"
     "wait 5000 enemyCount == 0\nworkers 3\npress_object 0\npress_object 0\npress_object 0\n"
     "wait 90000 objects.0.active == false\ntick 40000\nexpect enemyCount <= 1\n"},
    {{29}, 2, {}, 0, 0, 4, 3, {{{"big_tree", "img"}, {"down", "up"}}},
     {"Dialog29_1", "Dialog29_4", "Level29Title", "Level29Text", "Obj29_1", "Obj29_2"},
     // The ents can only reach the field at the tree's roots, and the tree
     // withers once the script has seen the field taken (ents driven off in
     // the same moment would leave it standing, and the scroll in it); once
     // they are gone and the dam is open, the swamp takes the rain, the tree
     // stands again and gives up the scroll six seconds later.
     "expect enemyCount == 3\nwait 30000 fields.2.blocked == true\nwait 1000 script.step == 2\n"
     "damage enemy0 1000\ndamage enemy1 1000\n"
     "damage enemy2 1000\nwait 5000 enemyCount == 0\npress_object 1\nwait 40000 objects.1.active == false\n"
     "wait 60000 clouds.0.weather == 1\ndrag 1 9swamp\nwait 30000 objects.0.active == false\n"
     "tick 5900\nexpect found.scrolls == 0\nwait 300 found.scrolls == 1\nwait 20000 end.started == true\n"},
    {{30}, 4, {0}, -1, 3, 4, 1, {},
     {"Dialog30_1", "Dialog30_4", "Level30Title", "Level30Text", "Obj30_1", "Obj30_2"},
     // Each fallen tree and the box give their store. The ent on the road is
     // driven off first: a worker it meets on his way runs home and his
     // order is given back, so the box would stay shut. A store on the way
     // blocks an order, so the stores are fetched before the den is broken;
     // the den sends an ent each minute while it stands.
     "expect enemyCount == 1\npress_object 1\nwait 40000 objects.1.active == false\n"
     "wait 1000 pickups.0.visible == true\ndamage enemy0 1000\nwait 5000 enemyCount == 0\n"
     "press_object 2\nwait 40000 objects.2.active == false\nwait 1000 pickups.1.visible == true\n"
     "press_object 3\nwait 40000 objects.3.active == false\nwait 1000 pickups.2.visible == true\n"
     "wait 30000 enemyCount == 1\ndamage enemy1 1000\nwait 5000 enemyCount == 0\n"
     "pickup 0\npickup 1\npickup 2\nwait 40000 pickups.0.visible == false\n"
     "wait 40000 pickups.1.visible == false\nwait 40000 pickups.2.visible == false\n"
     "workers 3\npress_object 0\npress_object 0\npress_object 0\nwait 90000 objects.0.active == false\n"
     "stock wood 20\nwait 20000 end.started == true\n"},
};

class Levels28To30DataTest : public game::test::CLevelDataTest, public ::testing::WithParamInterface<SLevels28To30Needs>
{
protected:
    Levels28To30DataTest() : CLevelDataTest("levels28to30_home_") {}
};

TEST_P(Levels28To30DataTest, TheRunnerChecksTheLevelAndPlaysAMinuteCleanly)
{
    expectTheRunnerChecksAndPlaysAMinuteCleanly(GetParam().level, false);
}

TEST_P(Levels28To30DataTest, EverythingTheScriptBindsToIsThere)
{
    const SLevels28To30Needs& needs = GetParam();
    game::GGamePlayScene* scene = openLevel(needs.level);
    ASSERT_NE(scene, nullptr);

    const auto& objects = scene->getMapObjects();
    ASSERT_GE(objects.size(), needs.objects);
    for (unsigned index : needs.dens)
        EXPECT_TRUE(scene::nodeCast<game::GObjectLairNode>(objects[index])) << "map object " << index;
    if (needs.swamp >= 0)
    {
        EXPECT_TRUE(scene::nodeCast<game::GObjectSwampNode>(objects[needs.swamp]));
    }
    EXPECT_GE(scene->getPickups().size(), needs.pickups);
    EXPECT_GE(scene->getFields().size(), needs.fields);
    ASSERT_NE(scene->getLevelGraph(), nullptr);
    EXPECT_GE(scene->getLevelGraph()->getEnemyPoints().size(), needs.enemyPoints);
    expectEveryObjectLeadsHome(scene);
    for (game::GResourceNode* pickup : scene->getPickups())
        EXPECT_FALSE(pickup->isVisible()) << "a store shows only once its hiding place is cleared";
    expectNodes(scene, needs.nodes);
    expectTexts(needs.texts);
}

TEST_P(Levels28To30DataTest, APlayerWorksThroughTheLevelWithItsOwnStock)
{
    expectAPlayerWorksThrough(GetParam().level, GetParam().play);
}

INSTANTIATE_TEST_SUITE_P(Levels, Levels28To30DataTest, ::testing::ValuesIn(kLevels28To30Needs), game::test::levelName<SLevels28To30Needs>);
} // namespace
