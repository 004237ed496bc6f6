// The scripts of levels 44 to 46 on small levels written for each case: the
// enemies each level starts with, the obstacles that take their far halves
// with them, level 44's forty-second golem clock, level 46's two enemies
// that are always on the map, and the two-farm limit of all three.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "game/gameplay/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/objects/ObjectNode.h"
#include "game/scripts/TutorialLevel44.h"
#include "game/scripts/TutorialLevel45.h"
#include "game/scripts/TutorialLevel46.h"
#include "game/units/EnemyController.h"
#include "game/units/EnemyNode.h"
#include "tests/game/scripts/ScriptFixture.h"

using namespace ketra;

namespace
{
using SEnemy = std::pair<int, std::string>; // enemy point, kind

class Levels44To46ScriptTest : public game::test::CScriptFixture
{
protected:
    // A level of the range: `obstacles` map objects on the east road and
    // `points` enemy points beyond them.
    void buildLevel(int levelNumber, int obstacles, int points, const std::vector<std::string>& lines = {})
    {
        setLevel(levelNumber);
        dialog(lines);
        for (int i = 0; i < obstacles; ++i)
            object("GObjectDamNode", i % 2 ? "dam_cave" : "dam", 700 + 60 * i, 300 + 40 * (i % 2));
        for (int i = 0; i < points; ++i)
            enemyPoint(1200, 100 + 100 * i);
    }
    // The enemies on the map (dying ones too) as point and kind, oldest first.
    std::vector<SEnemy> enemies() const
    {
        std::vector<SEnemy> found;
        for (game::GEnemyNode* enemy : level()->getEnemyController()->getEnemies())
            found.emplace_back(enemy->getSpawnIndex(), enemy->getKindName().c_str());
        return found;
    }
    // The newest living enemy falls; the others stay.
    void killNewest()
    {
        const auto& all = level()->getEnemyController()->getEnemies();
        for (u32 i = all.size(); i > 0; --i)
            if (!all[i - 1]->isDying())
            {
                all[i - 1]->takeDamage(100000);
                return;
            }
        FAIL() << "no living enemy";
    }
};

// ---- what each level starts with
// -----------------------------------------------

struct SStartCase
{
    int level;
    int points;
    std::vector<SEnemy> enemies;
};

void PrintTo(const SStartCase& c, std::ostream* out)
{
    *out << "level " << c.level;
}

class Levels44To46StartTest : public Levels44To46ScriptTest, public ::testing::WithParamInterface<SStartCase>
{
};

TEST_P(Levels44To46StartTest, TheLevelStartsWithItsEnemiesAtTheirPointsWhileTheDialogHoldsEverything)
{
    const SStartCase& c = GetParam();
    buildLevel(c.level, 4, c.points, {"They come.", "Let them."});
    ASSERT_TRUE(start());
    ASSERT_TRUE(script()->isDialogActive());
    EXPECT_EQ(script()->getStep(), 31) << "the step the constructor presets";
    EXPECT_EQ(enemies(), c.enemies);

    // While the dialog is up nothing moves: no clock, no switch, no new
    // enemy even on an emptied map.
    setActive(0, false);
    level()->killAllEnemies();
    advance(45000);
    EXPECT_EQ(timer(), 0u);
    EXPECT_EQ(enemyCount(), 0);
    EXPECT_TRUE(mapObject(1)->isActive());
    EXPECT_TRUE(mapObject(2)->isActive());

    clickPanel();
    clickPanel();
    ASSERT_FALSE(script()->isDialogActive());
    oneUpdate();
    EXPECT_FALSE(mapObject(c.level == 46 ? 1 : 2)->isActive()) << "the switch comes with the first update";
}

INSTANTIATE_TEST_SUITE_P(
    Levels, Levels44To46StartTest,
    ::testing::Values(SStartCase{44, 4, {{0, "golem"}, {1, "golem"}, {2, "golem"}, {3, "ogre"}}},
                      SStartCase{
                          45, 6, {{0, "ogre"}, {1, "ogre"}, {2, "golem"}, {3, "ogre"}, {4, "golem"}, {5, "golem"}}},
                      SStartCase{46, 3, {{0, "golem"}, {1, "golem"}, {2, "ogre"}}}),
    [](const ::testing::TestParamInfo<SStartCase>& info) { return "Level" + std::to_string(info.param.level); });

// ---- obstacles and their far halves
// ------------------------------------------------

// Clearing an obstacle switches off its far half once; the others stay.
struct SSwitchCase
{
    int level;
    unsigned cleared;
    unsigned farHalf;
};

void PrintTo(const SSwitchCase& c, std::ostream* out)
{
    *out << "level " << c.level << ", object " << c.cleared << " cleared";
}

class Levels44To46SwitchTest : public Levels44To46ScriptTest, public ::testing::WithParamInterface<SSwitchCase>
{
};

TEST_P(Levels44To46SwitchTest, ClearingAnObstacleTakesItsFarHalfOnce)
{
    const SSwitchCase& c = GetParam();
    buildLevel(c.level, 4, 6);
    ASSERT_TRUE(start());
    oneUpdate();
    for (unsigned i = 0; i < 4; ++i)
        ASSERT_TRUE(mapObject(i)->isActive()) << i;

    setActive(c.cleared, false);
    oneUpdate();
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(mapObject(i)->isActive(), i != c.cleared && i != c.farHalf) << "map object " << i;

    // Once done the rule does not come back: a far half set up again stays.
    setActive(c.farHalf, true);
    advance(3000);
    EXPECT_TRUE(mapObject(c.farHalf)->isActive());
}

INSTANTIATE_TEST_SUITE_P(Levels, Levels44To46SwitchTest,
                         ::testing::Values(SSwitchCase{44, 0, 2}, SSwitchCase{44, 1, 3}, SSwitchCase{45, 0, 2},
                                           SSwitchCase{45, 1, 3}, SSwitchCase{46, 0, 1}),
                         [](const ::testing::TestParamInfo<SSwitchCase>& info) {
                             return "Level" + std::to_string(info.param.level) + "Object" +
                                    std::to_string(info.param.cleared);
                         });

// Clearing both obstacles of level 44 in one update takes both far halves.
TEST_F(Levels44To46ScriptTest, Level44BothObstaclesClearedInOneUpdateTakeBothFarHalves)
{
    buildLevel(44, 4, 4);
    ASSERT_TRUE(start());
    setActive(0, false);
    setActive(1, false);
    oneUpdate();
    auto* script = scriptAs<game::QXTutorial_level44>();
    ASSERT_NE(script, nullptr);
    EXPECT_TRUE(script->isSwitchDone(2));
    EXPECT_TRUE(script->isSwitchDone(3));
    EXPECT_FALSE(mapObject(2)->isActive());
    EXPECT_FALSE(mapObject(3)->isActive());
}

// ---- level 44's golem clock
// -------------------------------------------------------

TEST_F(Levels44To46ScriptTest, Level44ClockRunsWithEnemiesAboutAndAGolemComesOnceAtMostOneIsLeft)
{
    buildLevel(44, 4, 4);
    ASSERT_TRUE(start());
    ASSERT_EQ(enemyCount(), 4);

    // Four on the map: the clock runs past forty seconds and no golem comes.
    ASSERT_TRUE(advanceUntil([&] { return timer() >= 45000; }, 46000));
    EXPECT_EQ(enemyCount(), 4);

    // Two fall: still two walk, still no golem.
    killNewest();
    killNewest();
    advance(3500);
    ASSERT_EQ(enemyCount(), 2);
    EXPECT_GE(timer(), 48000u);

    // The third falls: the very next update brings a golem at point 2 and
    // starts the clock again.
    killNewest();
    oneUpdate();
    EXPECT_EQ(enemyCount(), 2);
    EXPECT_EQ(enemies().back(), SEnemy(2, "golem"));
    EXPECT_LT(timer(), 100u);

    // The next one forty seconds later, at most one being about.
    killNewest();
    ASSERT_TRUE(advanceUntil([&] { return enemyCount() == 1; }, 5000));
    const unsigned since = timer();
    const unsigned wait = [&] {
        unsigned spent = 0;
        while (enemyCount() < 2 && spent <= 41000)
        {
            advance(15);
            spent += 15;
        }
        return spent;
    }();
    EXPECT_GE(since + wait, 39900u);
    EXPECT_LE(since + wait, 40100u);
    EXPECT_EQ(enemies().back(), SEnemy(2, "golem"));
}

// ---- level 46: never fewer than two enemies
// -------------------------------------------

TEST_F(Levels44To46ScriptTest, Level46AddsAGolemAtPointZeroAfterAKillThatLeavesOne)
{
    buildLevel(46, 2, 3);
    ASSERT_TRUE(start());
    ASSERT_EQ(enemyCount(), 3);
    advance(5000);
    EXPECT_EQ(enemyCount(), 3) << "three on the map: none added";

    killNewest();
    oneUpdate();
    EXPECT_EQ(enemyCount(), 2) << "two left: none added";
    killNewest();
    oneUpdate();
    EXPECT_EQ(enemyCount(), 2) << "one left: a golem in the next update";
    EXPECT_EQ(enemies().back(), SEnemy(0, "golem"));
    advance(5000);
    EXPECT_EQ(enemyCount(), 2);
}

TEST_F(Levels44To46ScriptTest, Level46FillsAMapEmptiedAtOnceOverTwoUpdates)
{
    buildLevel(46, 2, 3);
    ASSERT_TRUE(start());
    level()->killAllEnemies();
    ASSERT_EQ(enemyCount(), 0);
    oneUpdate();
    EXPECT_EQ(enemyCount(), 1);
    oneUpdate();
    EXPECT_EQ(enemyCount(), 2);
    advance(5000);
    EXPECT_EQ(enemyCount(), 2);
    // The fallen are gone by now: only the two new golems are left.
    EXPECT_EQ(enemies(), (std::vector<SEnemy>{{0, "golem"}, {0, "golem"}}));
}

// ---- the farm limit
// -----------------------------------------------------------------

// Two farms at most on each of the three levels: the first update opens the
// button, the first order leaves it open, the second closes it.
class Levels44To46FarmLimitTest : public Levels44To46ScriptTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(Levels44To46FarmLimitTest, TheSecondFarmOrderClosesTheFarmButton)
{
    setLevel(GetParam());
    dialog({});
    const int first = building("GBuildingNode", "build_place", 430, 300);
    const int second = building("GBuildingNode", "build_place", 430, 560);
    for (int i = 0; i < 6; ++i)
        enemyPoint(1250, 100 + 100 * i);
    ASSERT_TRUE(startWithFarmRule(30));
    EXPECT_EQ(run(farmOrder(first, 1)), "");
    oneUpdate();
    EXPECT_TRUE(farmButton());
    // A release on the map closes the menu and lets the other place be pressed.
    EXPECT_EQ(run("mouse up 683 300\n" + farmOrder(second, 2)), "");
    oneUpdate();
    EXPECT_FALSE(farmButton());
}

INSTANTIATE_TEST_SUITE_P(Levels, Levels44To46FarmLimitTest, ::testing::Values(44, 45, 46),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Level" + std::to_string(info.param);
                         });
} // namespace
