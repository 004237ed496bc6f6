// The data of the snow levels 31 to 35 as their scripts need it: the
// runner's check, a minute of play without a sanitizer report or a script
// warning, every map object, pickup, enemy point, level node and text the
// scripts bind to, and short plays by clicks through each level's obstacles.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "game/gameplay/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/objects/MapObjects.h"
#include "game/objects/ObjectAerostatNode.h"
#include "game/objects/ObjectStoneButtonNode.h"
#include "game/units/MainAltarNode.h"
#include "tests/game/gameplay/LevelDataFixture.h"

using namespace ketra;
using game::test::SNodeNeed;

namespace
{
struct SLevels31To35Needs : game::test::SLevelRow
{
    unsigned objects;
    // Balloons that hold a load below their basket ("img" with "4" and "5").
    std::vector<unsigned> balloons;
    // Map objects that are stone switches.
    std::vector<unsigned> switches;
    unsigned pickups;
    unsigned enemyPoints;
    // Level nodes the script plays states on, with those states.
    std::vector<SNodeNeed> nodes;
    bool mainAltar;
    std::vector<const char*> texts;
};

// clang-format off
const SLevels31To35Needs kLevels31To35Needs[] = {
    {{31}, 4, {}, {}, 0, 4, {}, true,
     {"Level31Title", "Level31Text", "Obj31_1", "Obj31_2", "Dialog31_1", "Dialog31_4", "Monolog31_1", "Monolog31_2"}},
    {{32}, 8, {4, 5, 6}, {}, 1, 2, {{{"tutorial", "golem", "hand"}, {"open", "close"}}}, false,
     {"Level32Title", "Level32Text", "Obj32_1", "Obj32_2", "Dialog32_1", "Dialog32_4", "Monolog32_1"}},
    {{33}, 4, {}, {}, 0, 3, {}, false, {"Level33Title", "Level33Text", "Obj33_1", "Obj33_2", "Dialog33_1", "Dialog33_4"}},
    {{34}, 4, {}, {1, 2}, 0, 1, {{{"rock", "img"}, {"0", "1", "open"}}, {{"rock"}, {}}}, false,
     {"Level34Title", "Level34Text", "Obj34_1", "Obj34_2", "Dialog34_1", "Dialog34_4", "Monolog34_1"}},
    {{35}, 6, {1}, {}, 0, 2, {}, false, {"Level35Title", "Level35Text", "Obj35_1", "Obj35_2", "Dialog35_1", "Dialog35_4"}},
};
// clang-format on

class Levels31To35NeedsTest : public game::test::CLevelDataTest, public ::testing::WithParamInterface<SLevels31To35Needs>
{
protected:
    Levels31To35NeedsTest() : CLevelDataTest("levels31to35_home_") {}
};

TEST_P(Levels31To35NeedsTest, TheRunnerChecksTheLevelAndPlaysAMinuteCleanly)
{
    expectTheRunnerChecksAndPlaysAMinuteCleanly(GetParam().level, false);
}

TEST_P(Levels31To35NeedsTest, EverythingTheScriptBindsToIsThere)
{
    const SLevels31To35Needs& needs = GetParam();
    game::GGamePlayScene* scene = openLevel(needs.level);
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(clickThroughDialog(), "");

    const auto& objects = scene->getMapObjects();
    ASSERT_GE(objects.size(), needs.objects);
    for (unsigned index : needs.balloons)
    {
        auto* balloon = scene::nodeCast<game::GObjectAerostatNode>(objects[index]);
        ASSERT_NE(balloon, nullptr) << "map object " << index << " is a balloon";
        ASSERT_NE(balloon->getTemplateRoot(), nullptr);
        scene::CBaseNode* img = balloon->getTemplateRoot()->findChild(core::NameId("img"), 1);
        ASSERT_NE(img, nullptr) << "map object " << index;
        for (const char* place : {"4", "5"})
            EXPECT_NE(img->findChild(core::NameId(place), 1), nullptr) << "map object " << index << " img/" << place;
        EXPECT_NE(img->getStateAnimator(core::NameId("down")), nullptr) << "map object " << index;
    }
    for (unsigned index : needs.switches)
        EXPECT_NE(scene::nodeCast<game::GObjectStoneButtonNode>(objects[index]), nullptr)
            << "map object " << index << " is a stone switch";
    EXPECT_GE(scene->getPickups().size(), needs.pickups);
    ASSERT_NE(scene->getLevelGraph(), nullptr);
    EXPECT_EQ(scene->getLevelGraph()->getEnemyPoints().size(), needs.enemyPoints);
    EXPECT_EQ(scene->getMainAltar() != nullptr, needs.mainAltar);
    if (needs.mainAltar)
    {
        EXPECT_TRUE(scene->getMainAltar()->isBroken());
    }
    expectNodes(scene, needs.nodes);
    // Every object's point leads home.
    expectEveryObjectLeadsHome(scene);
    expectTexts(needs.texts);
    // Stock that never dropped below zero (it is unsigned: a wrap shows as huge).
    EXPECT_LT(scene->getFood(), 100000u);
    EXPECT_LT(scene->getWood(), 100000u);
    EXPECT_LT(scene->getGold(), 100000u);
}

INSTANTIATE_TEST_SUITE_P(Levels, Levels31To35NeedsTest, ::testing::ValuesIn(kLevels31To35Needs),
                         game::test::levelName<SLevels31To35Needs>);
} // namespace
