// The data of levels 18 to 24 as their scripts need it: the runner's check,
// a minute of play without a sanitizer report, every map object, enemy
// point, graph point, level node, state and text the scripts bind to, and a
// player who works through each level's obstacles with the level's own stock,
// never seeing a missing text or a stock below zero.
#include <gtest/gtest.h>

#include <vector>

#include "game/gameplay/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/level/NodeParts.h"
#include "game/level/ObjectAborigenNode.h"
#include "game/level/ObjectCastleNode.h"
#include "game/objects/MapObjects.h"
#include "game/objects/ObjectAerostatNode.h"
#include "game/objects/ObjectSwampNode.h"
#include "game/objects/ObjectTeleportNode.h"
#include "tests/game/gameplay/LevelDataFixture.h"

using namespace ketra;
using game::test::SNodeNeed;

namespace
{
// One row holds what a level's data must offer its script. The counts are lower bounds, the
// indexes point into the scene's map objects, and an empty list or -1 leaves the matching check
// out.
struct SLevels18To24Needs : game::test::SLevelRow
{
    // Must be greater than every index given in natives, teleports, aerostat and swamp, because
    // the binding test checks the list's size against this number alone before it indexes. Level
    // 22 names teleports 2 and 3 and swamp 4, so it needs at least 5.
    unsigned objects;
    std::vector<unsigned> natives;
    std::vector<unsigned> teleports;
    int aerostat;  // map object index, -1: none
    int swamp;     // map object index, -1: none
    unsigned pickups;
    unsigned fields;
    unsigned enemyPoints;
    int walkTarget; // a graph point the natives walk to (-1: none)
    // Each entry pairs a list of node names with a list of states. The second list may be empty,
    // as for stone_block in levels 19 and 24.
    std::vector<SNodeNeed> nodes;
    std::vector<const char*> texts;
    // A player's work through the level after the dialog, with the level's
    // own start stock (the stock lines stand for what the fields gave, the
    // damage lines for the warriors' work).
    const char* play;
};

// Values are matched to members by position, with the level number in its own braces for the base
// struct. Level 19 reads as 7 objects, natives 1 to 3, no teleports, the aerostat at 0, no swamp,
// 0 pickups, 4 fields, 1 enemy point and walk target 20. The pieces of a play text are joined into
// one string, so each command needs its own \n or it would run into the next. Levels 18, 19, 20
// and 24 play until end.started is true; 21, 22 and 23 stop once their obstacles have had their
// effect.
const SLevels18To24Needs kLevels18To24Needs[] = {
    {{18}, 2, {}, {}, -1, -1, 2, 5, 0, -1, {},
     {"Dialog18_1", "Dialog18_4", "Level18Title", "Level18Text", "Obj18_1", "Obj18_2", "Obj18_3"},
     "press_object 0\nwait 40000 objects.0.active == false\npress_object 1\nwait 40000 objects.1.active == false\n"
     "stock food 25\nstock wood 15\nwait 20000 end.started == true\n"},
    {{19}, 7, {1, 2, 3}, {}, 0, -1, 0, 4, 1, 20, {{{"stone_block"}, {}}},
     {"Dialog19_1", "Dialog19_4", "Level19Title", "Obj19_1", "Obj19_2"},
     "press_object 4\nwait 40000 objects.4.active == false\nstock food 8\n"
     "press_object 5\nwait 40000 objects.5.active == false\nwait 1000 objects.6.active == false\n"
     "wait 60000 totals.rescued == 3\npress_object 0\nwait 40000 objects.0.active == false\n"
     "expect end.mayEnd == false\nwait 40000 end.started == true\n"},
    {{20}, 5, {}, {0, 1}, -1, -1, 0, 5, 0, -1,
     {{{"tutorial", "ship"}, {"stop1", "work1", "stop2", "work2", "stop3", "work3", "stop4", "work4"}}},
     {"Dialog20_1", "Dialog20_4", "Level20Title", "Obj20_1", "Obj20_2"},
     "press_object 4\nwait 60000 objects.4.active == false\npress_object 0\nwait 40000 objects.0.active == false\n"
     "stock food 20\npress_object 2\nwait 40000 objects.2.active == false\nstock food 20\npress_object 3\n"
     "wait 60000 objects.3.active == false\nwait 20000 end.mayEnd == true\nwait 20000 end.started == true\n"},
    {{21}, 7, {}, {}, -1, -1, 3, 5, 4, -1, {},
     {"Dialog21_1", "Dialog21_4", "Level21Title", "Obj21_1", "Obj21_2"},
     "press_object 0\nwait 40000 objects.0.active == false\nwait 1000 enemyCount == 1\n"
     "press_object 4\nwait 40000 objects.4.active == false\nwait 1000 pickups.0.visible == true\n"},
    {{22}, 5, {}, {2, 3}, -1, 4, 0, 4, 3, -1, {{{"big_tree", "img"}, {"down", "up"}}},
     {"Dialog22_1", "Dialog22_4", "Monolog22_1", "Water_big_tree", "Level22Title", "Obj22_1", "Obj22_2"},
     "expect enemyCount == 3\npress_object 2\nwait 40000 objects.2.active == false\npress_object 0\n"
     "wait 40000 objects.0.active == false\nwait 1000 objects.1.visible == true\n"},
    {{23}, 1, {}, {}, -1, -1, 0, 5, 1, -1, {},
     {"Dialog23_1", "Dialog23_4", "Level23Title", "Obj23_1", "Obj23_2"},
     "expect enemyCount == 1\npress_object 0\nwait 40000 objects.0.active == false\n"},
    {{24}, 5, {}, {3, 4}, -1, -1, 0, 4, 1, -1, {{{"stone_block"}, {}}},
     {"Dialog24_1", "Dialog24_4", "Level24Title", "Obj24_1", "Obj24_2"},
     "press_object 3\nwait 40000 objects.3.active == false\ndamage enemy0 1000\nwait 5000 enemyCount == 0\npress_object 0\nwait 60000 objects.0.active == false\n"
     "wait 1000 found.scrolls == 1\npress_object 1\nwait 60000 objects.1.active == false\n"
     "wait 1000 objects.2.active == false\nstock wood 12\nwait 20000 end.started == true\n"},
};

// Each of the three parameterised tests below runs once for each of the seven rows, which makes 21
// cases.
class Levels18To24DataTest : public game::test::CLevelDataTest, public ::testing::WithParamInterface<SLevels18To24Needs>
{
protected:
    Levels18To24DataTest() : CLevelDataTest("levels18to24_home_") {}
};

TEST_P(Levels18To24DataTest, TheRunnerChecksTheLevelAndPlaysAMinuteCleanly)
{
    expectTheRunnerChecksAndPlaysAMinuteCleanly(GetParam().level, false);
}

// ASSERT guards the scene, the object count and pointers that later lines depend on. The other
// checks use EXPECT, so one run can report several missing things of a level.
TEST_P(Levels18To24DataTest, EverythingTheScriptBindsToIsThere)
{
    const SLevels18To24Needs& needs = GetParam();
    game::GGamePlayScene* scene = openLevel(needs.level);
    ASSERT_NE(scene, nullptr);

    const auto& objects = scene->getMapObjects();
    // A shorter list has to end the test here, since the loops and casts below index it without a
    // bounds check of their own.
    ASSERT_GE(objects.size(), needs.objects);
    // The cast is tested first, so the worker is asked for only when the object is of the native's
    // type.
    for (unsigned index : needs.natives)
        EXPECT_TRUE(scene::nodeCast<game::GObjectAborigenNode>(objects[index]) && objects[index]->getWorker())
            << "map object " << index << " is a native with its figure";
    for (unsigned index : needs.teleports)
        EXPECT_TRUE(scene::nodeCast<game::GObjectTeleportNode>(objects[index])) << "map object " << index;
    if (needs.swamp >= 0)
    {
        EXPECT_TRUE(scene::nodeCast<game::GObjectSwampNode>(objects[needs.swamp]));
    }
    // Zero is a real index: level 19 has its balloon at map object 0, so the test must be >= 0 and
    // not > 0.
    if (needs.aerostat >= 0)
    {
        auto* balloon = scene::nodeCast<game::GObjectAerostatNode>(objects[needs.aerostat]);
        // The state and part lookups that follow go through this pointer.
        ASSERT_NE(balloon, nullptr);
        for (const char* state : {"up1", "down1", "up2"})
            EXPECT_NE(balloon->getStateAnimator(core::NameId(state)), nullptr) << "the balloon's state " << state;
        for (const char* part : {"aborigen", "aborigen1", "aborigen2", "shadow"})
            EXPECT_NE(game::templatePart(balloon, part), nullptr) << "the balloon's part " << part;
        EXPECT_NE(game::templatePart(balloon, "aborigen")->getStateAnimator(core::NameId("work")), nullptr);
    }
    // A level may hold more than its row asks for; a row with 0 pickups accepts any number.
    EXPECT_GE(scene->getPickups().size(), needs.pickups);
    EXPECT_GE(scene->getFields().size(), needs.fields);
    ASSERT_NE(scene->getLevelGraph(), nullptr);
    EXPECT_GE(scene->getLevelGraph()->getEnemyPoints().size(), needs.enemyPoints);
    ASSERT_NE(scene->getCastle(), nullptr);
    // Only level 19 sets a target. An empty path from the castle's point to point 20 fails the
    // test.
    if (needs.walkTarget >= 0)
    {
        EXPECT_FALSE(scene->getLevelGraph()->findPathIds(scene->getCastle()->getPointId(), needs.walkTarget).empty());
    }
    expectEveryObjectLeadsHome(scene);
    expectNodes(scene, needs.nodes);
    expectTexts(needs.texts);
}

// The expectations sit in the row's play text as wait and expect lines, so a change to a level's
// obstacles or their order calls for a change there and not here.
TEST_P(Levels18To24DataTest, APlayerClearsTheWayWithTheLevelsStock)
{
    expectAPlayerWorksThrough(GetParam().level, GetParam().play);
}

// A new row in the table is picked up by all three tests without further registration.
INSTANTIATE_TEST_SUITE_P(Levels, Levels18To24DataTest, ::testing::ValuesIn(kLevels18To24Needs), game::test::levelName<SLevels18To24Needs>);
} // namespace
