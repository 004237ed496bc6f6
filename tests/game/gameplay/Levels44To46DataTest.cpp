// The data of levels 44 to 46 as their scripts need it: the runner's check,
// a minute of play without a sanitizer report, no text left as a "%key%"
// and no stock run below zero, every map object, enemy point and text the
// scripts bind to, and each obstacle standing on the roads with its far
// half between the castle and the enemies behind it.
#include <gtest/gtest.h>

#include <vector>

#include "game/gameplay/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/level/ObjectCastleNode.h"
#include "game/objects/MapObjects.h"
#include "tests/game/gameplay/LevelDataFixture.h"

using namespace ketra;

namespace
{
// An obstacle the player clears, the far half the script takes away with
// it, and the enemy points whose roads both close.
struct SRoadBlock
{
    unsigned obstacle;
    unsigned farHalf;
    std::vector<unsigned> enemyPoints;
};

struct SLevels44To46Needs : game::test::SLevelRow
{
    // Map objects the script reads by index.
    unsigned objects;
    unsigned enemyPoints;
    std::vector<SRoadBlock> blocks;
    std::vector<const char*> texts;
};

const SLevels44To46Needs kLevels44To46Needs[] = {
    {{44}, 4, 4, {{0, 2, {0, 2}}, {1, 3, {1}}}, {"Level44Title", "Level44Text", "Obj44_1", "Obj44_2", "Obj44_3"}},
    {{45}, 4, 6, {{0, 2, {2, 4}}, {1, 3, {3, 5}}}, {"Level45Title", "Level45Text", "Obj45_1", "Obj45_2", "Obj45_3"}},
    {{46}, 2, 3, {{0, 1, {0}}}, {"Level46Title", "Level46Text", "Obj46_1", "Obj46_2"}},
};

class Levels44To46DataTest : public game::test::CLevelDataTest, public ::testing::WithParamInterface<SLevels44To46Needs>
{
protected:
    Levels44To46DataTest() : CLevelDataTest("levels44to46_home_") {}
};

TEST_P(Levels44To46DataTest, TheRunnerChecksTheLevelAndPlaysAMinuteCleanly)
{
    expectTheRunnerChecksAndPlaysAMinuteCleanly(GetParam().level, true);
}

TEST_P(Levels44To46DataTest, EverythingTheScriptBindsToIsThere)
{
    const SLevels44To46Needs& needs = GetParam();
    game::GGamePlayScene* scene = openLevel(needs.level);
    ASSERT_NE(scene, nullptr);

    const auto& objects = scene->getMapObjects();
    EXPECT_GE(objects.size(), needs.objects);
    ASSERT_NE(scene->getLevelGraph(), nullptr);
    EXPECT_GE(scene->getLevelGraph()->getEnemyPoints().size(), needs.enemyPoints);
    // Every map object can be reached from the castle.
    expectEveryObjectLeadsHome(scene);
    ASSERT_NE(scene->getCastle(), nullptr);

    // Each obstacle and its far half stand on the roads of the enemy points
    // behind them, the far half nearer the enemies: while the far half
    // stands, those enemies stop before the obstacle the workers clear.
    game::GGraphMov* graph = scene->getLevelGraph();
    for (const SRoadBlock& block : needs.blocks)
    {
        ASSERT_LT(block.farHalf, objects.size());
        ASSERT_LT(block.obstacle, objects.size());
        EXPECT_NE(scene::nodeCast<game::GObjectDamNode>(objects[block.farHalf]), nullptr)
            << "map object " << block.farHalf << " is a far half";
        const s32 obstacle = objects[block.obstacle]->getPointId();
        const s32 farHalf = objects[block.farHalf]->getPointId();
        for (unsigned point : block.enemyPoints)
        {
            ASSERT_LT(point, graph->getEnemyPoints().size());
            const s32 from = graph->getEnemyPoints()[point].x;
            // Listed from the castle's end to the enemy point.
            const auto route = graph->findPathIds(from, scene->getCastle()->getPointId());
            s32 obstacleAt = -1, farHalfAt = -1;
            for (u32 i = 0; i < route.size(); ++i)
            {
                if (route[i] == obstacle)
                    obstacleAt = static_cast<s32>(i);
                if (route[i] == farHalf)
                    farHalfAt = static_cast<s32>(i);
            }
            EXPECT_GE(obstacleAt, 0) << "enemy point " << point << " passes map object " << block.obstacle;
            EXPECT_GT(farHalfAt, obstacleAt)
                << "enemy point " << point << " meets map object " << block.farHalf << " first";
        }
    }

    expectTexts(needs.texts);
    expectDialogLines(needs.level);
}

TEST_P(Levels44To46DataTest, AMinuteOfPlayLeavesNoKeyShownAndNoStockBelowZero)
{
    expectAMinuteOfPlayLeavesNoKeyShownAndNoStockBelowZero(GetParam().level);
}

INSTANTIATE_TEST_SUITE_P(Levels, Levels44To46DataTest, ::testing::ValuesIn(kLevels44To46Needs), game::test::levelName<SLevels44To46Needs>);
} // namespace
