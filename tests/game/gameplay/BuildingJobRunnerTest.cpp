#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/NameId.h"
#include "engine/core/RefPtr.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/level/NodeParts.h"
#include "game/level/ObjectCastleNode.h"
#include "game/level/ResourceNode.h"
#include "game/objects/ObjectNode.h"
#include "tests/game/driver/DataFixture.h"
#include "tests/game/gameplay/RunnerFixture.h"
#include "tools/level-runner/LevelRunner.h"

using namespace ketra;
using game::runner::CLevelRunner;
using game::runner::SRunnerOptions;

namespace
{
using game::test::kSourceData;

// Building jobs on the sample level (castle 0, build place 6 at the end of
// a short road) and on a copy with a dam on the field point 3.
class BuildingJobRunnerTest : public game::test::CRunningLevelTest
{
protected:
    BuildingJobRunnerTest() : CRunningLevelTest("jobs_home_") {}

    // The sample level (its build place's template shows a half-way look
    // "2" and building dust) with a dam (6 food) on point 3.
    static game::test::CDataFixture siteData()
    {
        auto data = sampleCopy("jobs_");
        addObjects(
            data,
            R"(<SceneNode Type="GObjectDamNode"><Properties><string Name="Name" Value="3dam"/><vector3d Name="Position" Value="560;580;0"/><vector3d Name="Bounds" Value="64;64;0"/><string Name="TemplateName" Value="dam"/></Properties>)"
            R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="hit"/></Properties></SceneNode></SceneNode>)");
        // The food these tests pay with would meet the food objective and end
        // the level.
        putGoalOutOfReach(data);
        return data;
    }

    // Ticks the level 30 ms at a time until the castle's first building
    // walker works; false after a minute of game time.
    static bool untilWorking(CLevelRunner& runner)
    {
        game::GObjectCastleNode* castle = runner.getScene()->getCastle();
        for (int i = 0; i < 2000; ++i)
        {
            if (!castle->getBuildingWorkers().empty() && castle->getBuildingWorkers()[0]->state == game::WS_WORKING)
                return true;
            runner.tick(30);
        }
        return false;
    }

    static s32 firstWalkerState(CLevelRunner& runner)
    {
        const auto& walkers = runner.getScene()->getCastle()->getBuildingWorkers();
        return walkers.empty() ? -1 : walkers[0]->state;
    }
};

// Work times by the job's kind, with the level's work speed.
TEST_F(BuildingJobRunnerTest, BuildingJobTakesItsTimeAndEndsOnce)
{
    auto data = siteData();
    struct Case
    {
        const char* order;
        s32 speed;
        u32 workMs; // game time from the arrival to the end of the work
        const char* cue;
        const char* home; // workers at home at the end: a finished farm brings one more
    };
    const Case cases[] = {
        {"order work 6buildplace 0", 1, 3000, "Hammer_Stone", "2"},
        {"order work 6buildplace 0", 3, 1020, "Hammer_Stone", "2"},
        // The work is counted in the level's 30 ms beats: its 10000 ms are
        // over in the beat at 10020.
        {"stock food 6\norder work 3dam 23", 1, 10020, "Hammer_Stone", "1"},
    };
    for (const Case& c : cases)
    {
        CLevelRunner runner(options(data.dir()));
        ASSERT_TRUE(started(runner));
        runner.getScene()->getLevelGraph()->workSpeedFactor = c.speed;
        ASSERT_EQ(play(runner, std::string("start\n") + c.order + "\n"), "") << c.order;
        ASSERT_TRUE(untilWorking(runner)) << c.order;
        game::GCastlePeopleNode* walker = runner.getScene()->getCastle()->getBuildingWorkers()[0];
        const auto& cues = runner.getCuesPlayed();
        EXPECT_NE(std::find(cues.begin(), cues.end(), c.cue), cues.end()) << c.order;
        EXPECT_EQ(walker->getAnimationPrefix(), "work_");
        runner.tick(c.workMs - 30);
        EXPECT_EQ(firstWalkerState(runner), game::WS_WORKING) << c.order;
        runner.tick(30);
        EXPECT_EQ(firstWalkerState(runner), game::WS_GOING_HOME) << c.order;
        EXPECT_EQ(walker->targetBuilding, nullptr);
        // Home again, once: the castle has its one worker back (and the
        // farm's new one).
        EXPECT_EQ(play(runner, std::string("tick 30 x300\nexpect walkers.length == 0\nexpect workersAtHome == ") +
                                   c.home + "\n"),
                  "")
            << c.order;
    }
}

TEST_F(BuildingJobRunnerTest, ConstructionPassesItsHalfWayLookOnce)
{
    ASSERT_TRUE(startOn(siteData()));
    CLevelRunner& runner = *m_runner;
    ASSERT_EQ(play(runner, "start\norder work 6buildplace 0\n"), "");
    ASSERT_TRUE(untilWorking(runner));
    game::GBuildingNode* place = runner.getScene()->getCastle()->getBuildingWorkers()[0]->targetBuilding;
    ASSERT_NE(place, nullptr);
    scene::CBaseNode* half = game::templatePart(place, "2");
    scene::CBaseNode* dust = game::templatePart(place, "dust");
    ASSERT_NE(half, nullptr);
    ASSERT_NE(dust, nullptr);
    // 1500 ms is half of the work: not yet above it.
    runner.tick(1500);
    EXPECT_FALSE(half->isVisible());
    EXPECT_FALSE(dust->isVisible());
    runner.tick(30);
    EXPECT_TRUE(half->isVisible());
    EXPECT_TRUE(dust->isVisible());
    dust->setVisible(false);
    runner.tick(900);
    EXPECT_FALSE(dust->isVisible()) << "the dust plays once";
}

// A builder an enemy strikes on his way gives his order back with its price,
// and the bubble over the build place says so; one struck at work goes on
// building, and nothing is said.
TEST_F(BuildingJobRunnerTest, ABuilderStruckOnHisWayGivesTheOrderBackAndSaysSo)
{
    for (const bool onTheWay : {true, false})
    {
        SCOPED_TRACE(onTheWay ? "on his way" : "at work");
        ASSERT_TRUE(startOn(siteData()));
        CLevelRunner& runner = *m_runner;
        ASSERT_EQ(play(runner, "start\norder work 6buildplace 0\ntick 30 x3\n"), "");
        game::GObjectCastleNode* castle = runner.getScene()->getCastle();
        if (!onTheWay)
        {
            ASSERT_TRUE(untilWorking(runner));
        }
        ASSERT_EQ(castle->getBuildingWorkers().size(), 1u);
        game::GCastlePeopleNode* walker = castle->getBuildingWorkers()[0];
        ASSERT_EQ(walker->state, onTheWay ? game::WS_GOING_OUT : game::WS_WORKING);
        const unsigned wood = runner.getScene()->getWood();
        castle->onWorkerHit(walker);
        scene::CBaseNode* bubble = runner.getScene()->getFocusBubble();
        ASSERT_NE(bubble, nullptr);
        EXPECT_EQ(bubble->isVisible(), onTheWay);
        if (onTheWay)
        {
            EXPECT_EQ(play(runner, "expect hud.focus_bubble.title_mid == Worker hit: refunded\n"
                                   "expect buildings.0.buildPlace == true\n"),
                      "");
            EXPECT_EQ(runner.getScene()->getWood(), wood + 2) << "the farm's 2 wood come back";
        }
        else
            EXPECT_EQ(play(runner, "wait 10000 buildings.0.template == farm\n"), "");
    }
}

TEST_F(BuildingJobRunnerTest, DamWorkHidesTheDamAndFreesTheWay)
{
    ASSERT_TRUE(startOn(siteData()));
    CLevelRunner& runner = *m_runner;
    EXPECT_EQ(play(runner, R"(
start
stock food 6
order work 3dam 23
expect objects.0.active == true
tick 30
expect stock.food == 0
)"),
              "");
    ASSERT_TRUE(untilWorking(runner));
    game::GObjectNode* dam = runner.getScene()->getMapObjects()[0];
    EXPECT_FALSE(game::templatePart(dam, "hit")->isVisible());
    EXPECT_TRUE(dam->isVisible());
    runner.tick(10020);
    EXPECT_FALSE(dam->isActive());
    EXPECT_FALSE(dam->isVisible());
    // The field behind it can be ordered again without a blocked route.
    EXPECT_EQ(play(runner, "order harvest 3field 0\nexpect orders.0.blocked == false\n"), "");
}

// What one harvested load adds to the stock: 1 at the castle, or the
// delivery amount of the level's processing building for its resource
// (3, or 5 once upgraded).  The sample level's second pumpkin field is a
// mine field here.
TEST_F(BuildingJobRunnerTest, ProcessingBuildingRaisesTheDeliveredAmountByItsLevel)
{
    auto data = game::test::CDataFixture::copyOf(kSourceData, "jobs_delivery");
    replaceIn(data.assets() / "scenes" / "Scene1.kscn", R"(Value="pumpkin_field")", R"(Value="mine_field")");
    // The food delivered here would meet the level's food objective.
    putGoalOutOfReach(data);
    struct Case
    {
        s32 building; // -1: none
        bool upgraded;
        const char* field;
        s32 orderKind;
        u32 added;
    };
    const Case cases[] = {
        {-1, false, "2field", game::RK_FOOD, 1},
        {game::BK_MILL, false, "2field", game::RK_FOOD, 3},
        {game::BK_MILL, true, "2field", game::RK_FOOD, 5},
        {-1, false, "5grove", game::RK_WOOD, 1},
        {game::BK_LUMBER_CAMP, false, "5grove", game::RK_WOOD, 3},
        {game::BK_LUMBER_CAMP, true, "5grove", game::RK_WOOD, 5},
        {-1, false, "3field", game::RK_GOLD, 1},
        {game::BK_MINE, false, "3field", game::RK_GOLD, 3},
        {game::BK_MINE, true, "3field", game::RK_GOLD, 5},
    };
    for (const Case& c : cases)
    {
        const std::string label = std::string(c.field) + " building " + std::to_string(c.building) +
                                  (c.upgraded ? " upgraded" : "");
        CLevelRunner runner(options(data.dir()));
        ASSERT_TRUE(started(runner));
        game::GGamePlayScene* level = runner.getScene();
        ASSERT_EQ(play(runner, "start\n"), "");
        // The wood pile on the way to the grove would block the order.
        level->getPickups()[0]->setVisible(false);
        if (c.building >= 0)
        {
            game::GBuildingNode* place = nullptr;
            for (game::GBuildingNode* building : level->getBuildings())
                if (building->getName() == core::NameId("6buildplace"))
                    place = building;
            ASSERT_NE(place, nullptr);
            level->completeBuilding(place, c.building);
            game::GBuildingNode* processing = nullptr;
            for (game::GBuildingNode* building : level->getBuildings())
                if (building->getKind() == c.building)
                    processing = building;
            ASSERT_NE(processing, nullptr) << label;
            if (c.upgraded)
            {
                ASSERT_TRUE(processing->upgrade());
            }
        }
        auto stock = [level, &c] {
            return c.orderKind == game::RK_FOOD ? level->getFood()
                   : c.orderKind == game::RK_WOOD ? level->getWood()
                                                   : level->getGold();
        };
        const u32 before = stock();
        ASSERT_EQ(play(runner, std::string("order harvest ") + c.field + " " + std::to_string(c.orderKind) + "\n"),
                  "")
            << label;
        for (int i = 0; i < 2000 && stock() == before; ++i)
            runner.tick(30);
        EXPECT_EQ(stock(), before + c.added) << label;
        // The walker then goes home empty-handed: nothing is added twice.
        EXPECT_EQ(play(runner, "tick 30 x300\nexpect walkers.length == 0\nexpect workersAtHome == 1\n"), "") << label;
        EXPECT_EQ(stock(), before + c.added) << label;
    }
}

// A site that lets its workers go itself keeps them working until then.
TEST_F(BuildingJobRunnerTest, EndlessSiteWorkNeverEndsByTime)
{
    ASSERT_TRUE(startOn(siteData()));
    CLevelRunner& runner = *m_runner;
    ASSERT_EQ(play(runner, "start\n"), "");
    game::GObjectCastleNode* castle = runner.getScene()->getCastle();
    auto walker = core::adopt(new game::GCastlePeopleNode(content::SContentRef(), castle, castle->getSceneManager()));
    walker->orderKind = 26;
    castle->startWorkTimer(900000, walker.get());
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE(castle->tickBuildingWork(walker.get(), 100000));
    EXPECT_EQ(walker->workElapsed, 0u);
    walker->orderKind = 0;
    castle->startWorkTimer(3000, walker.get());
    EXPECT_TRUE(castle->tickBuildingWork(walker.get(), 2999));
    EXPECT_FALSE(castle->tickBuildingWork(walker.get(), 1));
    walker->removeFromParent();
}
} // namespace
