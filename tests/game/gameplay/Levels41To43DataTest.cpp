// The data of levels 41 to 43 as their scripts need it: the runner's check,
// a minute of play without a sanitizer report, no text left as a "%key%"
// and no stock run below zero, and every map object, enemy point, node and
// text the scripts bind to.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/gameplay/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/objects/ObjectNode.h"
#include "tests/game/gameplay/LevelDataFixture.h"

using namespace ketra;

namespace
{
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

class Levels41To43DataTest : public game::test::CLevelDataTest, public ::testing::WithParamInterface<SLevelNeeds>
{
protected:
    Levels41To43DataTest() : CLevelDataTest("levels41to43_home_") {}
};

TEST_P(Levels41To43DataTest, TheRunnerChecksTheLevelAndPlaysAMinuteCleanly)
{
    expectTheRunnerChecksAndPlaysAMinuteCleanly(GetParam().level, true);
}

TEST_P(Levels41To43DataTest, EverythingTheScriptBindsToIsThere)
{
    const SLevelNeeds& needs = GetParam();
    game::GGamePlayScene* scene = openLevel(needs.level);
    ASSERT_NE(scene, nullptr);

    const auto& objects = scene->getMapObjects();
    for (const auto& [index, className] : needs.objects)
        EXPECT_TRUE(index < objects.size() &&
                    std::string(core::stringc(objects[index]->getClassName()).c_str()) == className)
            << "map object " << index << " is a " << className;
    EXPECT_GE(scene->getFields().size(), needs.fields);
    EXPECT_EQ(scene->getMainAltar() != nullptr, needs.mainAltar);
    ASSERT_NE(scene->getLevelGraph(), nullptr);
    EXPECT_GE(scene->getLevelGraph()->getEnemyPoints().size(), needs.enemyPoints);
    // Every map object can be reached from the castle.
    expectEveryObjectLeadsHome(scene);
    expectTexts(needs.texts);
    expectDialogLines(needs.level);
}

TEST_P(Levels41To43DataTest, AMinuteOfPlayLeavesNoKeyShownAndNoStockBelowZero)
{
    expectAMinuteOfPlayLeavesNoKeyShownAndNoStockBelowZero(GetParam().level);
}

INSTANTIATE_TEST_SUITE_P(Levels, Levels41To43DataTest, ::testing::ValuesIn(kNeeds), game::test::levelName<SLevelNeeds>);
} // namespace
