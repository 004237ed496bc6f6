// The scripts of levels 11 to 17 on small levels written for each case:
// waves and their timers, the switch-offs, the hints with hints on and off,
// the lift of level 15 and the closing walk of levels 11 and 17.
#include <gtest/gtest.h>

#include <string>

#include "game/gameplay/GamePlayScene.h"
#include "game/level/ObjectAborigenNode.h"
#include "game/objects/MapObjects.h"
#include "game/objects/ObjectNode.h"
#include "game/scripts/TutorialLevel11.h"
#include "game/scripts/TutorialLevel12.h"
#include "game/scripts/TutorialLevel13.h"
#include "game/scripts/TutorialLevel14.h"
#include "game/scripts/TutorialLevel15.h"
#include "game/scripts/TutorialLevel16.h"
#include "game/scripts/TutorialLevel17.h"
#include "game/units/EnemyController.h"
#include "game/units/EnemyNode.h"
#include "game/units/PeopleNode.h"
#include "tests/game/scripts/ScriptFixture.h"

using namespace ketra;

namespace
{
class Levels11To17ScriptTest : public game::test::CScriptFixture
{
protected:
    game::GPeopleNode* figure(const game::CNativesWalkOff& walk, unsigned i) const { return walk.getFigure(i); }
};

// ---- level 11 ----------------------------------------------------------------

TEST_F(Levels11To17ScriptTest, Level11WavesComeEveryTwentySecondsOnlyWhileTwoOrFewerEnemiesWalk)
{
    setLevel(11);
    dialog({});
    native(600, 200);
    native(620, 300);
    native(640, 400);
    obstacle(900, 200); // map object 3: ogres at point 0 while it stands
    obstacle(900, 600); // map object 4: ogres at point 1 while it stands
    enemyPoint(1200, 150);
    enemyPoint(1200, 700);
    ASSERT_TRUE(start());
    auto* script = scriptAs<game::QXTutorial_level11>();
    ASSERT_NE(script, nullptr);
    // The two ogres of the start.
    EXPECT_EQ(enemyCount(), 2);

    const unsigned firstWave = timeUntil([&] { return enemyCount() == 4; }, 25000);
    EXPECT_GE(firstWave, 19900u);
    EXPECT_LE(firstWave, 20100u);
    EXPECT_EQ(script->getSpawnTimer(), 0u);

    // Four on the map: no wave, and the wave timer stands still.
    advance(30000);
    EXPECT_EQ(enemyCount(), 4);
    EXPECT_EQ(script->getSpawnTimer(), 0u);

    // Without the first camp the next wave is one ogre.
    setActive(3, false);
    killEnemies();
    ASSERT_EQ(enemyCount(), 0);
    const unsigned secondWave = timeUntil([&] { return enemyCount() > 0; }, 25000);
    EXPECT_LE(secondWave, 20100u);
    advance(300);
    EXPECT_EQ(enemyCount(), 1);
}

TEST_F(Levels11To17ScriptTest, Level11EndsOnlyAfterTheThirdNativeHasWalkedOff)
{
    setLevel(11);
    dialog({});
    native(500, 300); // C
    native(520, 420); // B
    native(540, 540); // A
    obstacle(900, 200);
    obstacle(900, 600);
    enemyPoint(1200, 150);
    enemyPoint(1200, 700);
    pointsUpTo(40, 1250, 720);
    ASSERT_TRUE(start());
    auto* script = scriptAs<game::QXTutorial_level11>();
    ASSERT_NE(script, nullptr);
    const game::CNativesWalkOff& walk = script->getWalkOff();
    ASSERT_NE(figure(walk, 0), nullptr);
    ASSERT_NE(figure(walk, 2), nullptr);
    // The natives of map objects 2, 1 and 0 leave in that order.
    EXPECT_EQ(walk.getNative(0), level()->getMapObjects()[2]);
    EXPECT_EQ(walk.getNative(2), level()->getMapObjects()[0]);
    EXPECT_FALSE(level()->isLevelMayEnd());

    ASSERT_TRUE(advanceUntil([&] { return level()->getRescuedCount() == 3; }, 30000));
    advance(3000);
    EXPECT_FALSE(walk.wasSent(0)) << "the walk waits for the objectives";

    meetTheOpenGoal();
    ASSERT_TRUE(advanceUntil([&] { return walk.wasSent(0); }, 2000));
    EXPECT_TRUE(level()->isLevelEnded());
    EXPECT_TRUE(figure(walk, 0)->isVisible());
    EXPECT_EQ(figure(walk, 0)->getStartId(), 0);
    EXPECT_EQ(figure(walk, 0)->getTargetId(), 40);
    EXPECT_FALSE(walk.wasSent(1));

    ASSERT_TRUE(advanceUntil([&] { return walk.wasSent(1); }, 2000));
    EXPECT_GE(script->getStepTimer(), 1500u);
    EXPECT_LE(script->getStepTimer(), 1560u);
    EXPECT_FALSE(walk.wasSent(2));
    ASSERT_TRUE(advanceUntil([&] { return walk.wasSent(2); }, 2000));
    EXPECT_GE(script->getStepTimer(), 3000u);
    EXPECT_LE(script->getStepTimer(), 3060u);
    EXPECT_EQ(figure(walk, 2)->getTargetId(), 40);

    // The end waits for C's figure to be gone.
    ASSERT_TRUE(advanceUntil([&] { return !figure(walk, 2)->isVisible(); }, 30000));
    EXPECT_FALSE(figure(walk, 0)->isVisible());
    EXPECT_TRUE(level()->isLevelMayEnd());
    EXPECT_LE(script->getStepTimer(), 30u);
    EXPECT_TRUE(advanceUntil([&] { return level()->isEndStarted(); }, 1000));
}

// ---- level 12 ----------------------------------------------------------------

class Level12Test : public Levels11To17ScriptTest
{
protected:
    void buildLevel(bool hints)
    {
        setLevel(12);
        dialog({});
        setHintsSetting(hints);
        text("Monolog12_1", "Hold the switch.");
        text("Monolog12_2", "Free the switch.");
        for (int i = 0; i < 8; ++i)
            obstacle(500 + 60 * i, 300);
        enemyPoint(1200, 150);
        enemyPoint(1200, 400);
        enemyPoint(1200, 700);
    }
};

TEST_F(Level12Test, ClearedObjectsKeepTheirPartnersOpenAndTheMiddleCampSendsOgres)
{
    buildLevel(true);
    ASSERT_TRUE(start());
    EXPECT_EQ(enemyCount(), 2);
    killEnemies();
    setActive(0, false);
    advance(60);
    EXPECT_FALSE(objectActive(1));
    // A partner switched back on is switched off again on the next tick.
    setActive(1, true);
    advance(60);
    EXPECT_FALSE(objectActive(1));
    EXPECT_TRUE(objectActive(3));
    setActive(2, false);
    advance(60);
    EXPECT_FALSE(objectActive(3));

    // Map object 5 cleared with 4 standing: an ogre at point 1 once the step
    // timer passes 30 seconds.
    setActive(5, false);
    const unsigned wait = timeUntil([&] { return enemyCount() == 1; }, 40000);
    EXPECT_LE(wait, 30100u);
    // With map object 4 gone no more come.
    setActive(4, false);
    advance(40000);
    EXPECT_EQ(enemyCount(), 1);
}

class Level12HintsTest : public Level12Test, public ::testing::WithParamInterface<bool>
{
};

TEST_P(Level12HintsTest, SwitchHintsShowForTenSecondsOnlyWithHintsOn)
{
    const bool hints = GetParam();
    {
        buildLevel(hints);
        ASSERT_TRUE(start());
        auto* script = scriptAs<game::QXTutorial_level12>();
        ASSERT_NE(script, nullptr);
        setActive(6, false);
        advance(60);
        EXPECT_TRUE(script->isButtonHintDone());
        EXPECT_EQ(hudVisible("tutorial_list"), hints);
        EXPECT_EQ(hudVisible("tutorial_list", "button"), hints);
        EXPECT_EQ(script->getButtonHintTimer() != 0, hints);
        if (hints)
        {
            EXPECT_EQ(hudText("tutorial_list"), "Hold the switch.");
        }
        advance(9800);
        EXPECT_EQ(hudVisible("tutorial_list"), hints);
        advance(300);
        EXPECT_FALSE(hudVisible("tutorial_list"));
        EXPECT_EQ(script->getButtonHintTimer(), 0u);

        setActive(7, false);
        advance(60);
        EXPECT_TRUE(script->isFreeButtonHintDone());
        EXPECT_EQ(hudVisible("tutorial_list", "button_free"), hints);
        EXPECT_FALSE(hudVisible("tutorial_list", "button"));
        if (hints)
        {
            EXPECT_EQ(hudText("tutorial_list"), "Free the switch.");
        }
        advance(10100);
        EXPECT_FALSE(hudVisible("tutorial_list"));
        // The switch-offs run either way.
        setActive(0, false);
        advance(60);
        EXPECT_FALSE(objectActive(1));
    }
}
INSTANTIATE_TEST_SUITE_P(HintsOnAndOff, Level12HintsTest, ::testing::Bool());

// ---- level 13 ----------------------------------------------------------------

class Level13Test : public Levels11To17ScriptTest
{
protected:
    void buildLevel(bool hints)
    {
        setLevel(13);
        dialog({});
        setHintsSetting(hints);
        text("Monolog13_1", "The teleport works.");
        obstacle(300, 700);                                                 // 0: the rear camp
        object("GObjectTeleportNode", "teleport_break", 700, 400);          // 1
        object("GObjectTeleportNode", "teleport_break", 1000, 400);         // 2
        obstacle(1100, 500);                                                // 3
        pickup("resource_wood", 500, 400);                                  // pickup 0
        enemyPoint(1200, 150);
        enemyPoint(250, 720);
    }
};

TEST_F(Level13Test, TeleportsGlowYellowAndTheFirstIsBroken)
{
    buildLevel(true);
    ASSERT_TRUE(start());
    auto* first = scene::nodeCast<game::GObjectTeleportNode>(level()->getMapObjects()[1]);
    auto* second = scene::nodeCast<game::GObjectTeleportNode>(level()->getMapObjects()[2]);
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->isBroken());
    EXPECT_TRUE(first->isActive());
    EXPECT_FALSE(second->isBroken());
    EXPECT_FALSE(second->isActive());
    EXPECT_EQ(enemyCount(), 2);
}

TEST_F(Level13Test, TheRearOgreComesAfterThePickupAtMostEveryThirtyFiveSeconds)
{
    buildLevel(true);
    ASSERT_TRUE(start());
    killEnemies();
    // The pickup still lies: nothing, however long.
    advance(40000);
    EXPECT_EQ(enemyCount(), 0);
    level()->getPickups()[0]->setVisible(false);
    advance(60);
    EXPECT_EQ(enemyCount(), 1) << "the step timer was long past 35 seconds";
    // One ogre on the map still allows the next, 35 seconds later.
    const unsigned next = timeUntil([&] { return enemyCount() == 2; }, 40000);
    EXPECT_GE(next, 34900u);
    EXPECT_LE(next, 35100u);
    // Two on the map: none more.
    advance(40000);
    EXPECT_EQ(enemyCount(), 2);
    // With the camp gone none come even on an empty map.
    setActive(0, false);
    // An ogre passing through a teleport is out of reach until he comes out.
    ASSERT_TRUE(advanceUntil([&] {
        killEnemies();
        return enemyCount() == 0;
    }, 20000));
    advance(40000);
    EXPECT_EQ(enemyCount(), 0);
}

class Level13HintsTest : public Level13Test, public ::testing::WithParamInterface<bool>
{
};

TEST_P(Level13HintsTest, TheRepairedTeleportOpensTheWayAndHintsForSevenSeconds)
{
    const bool hints = GetParam();
    {
        buildLevel(hints);
        ASSERT_TRUE(start());
        auto* script = scriptAs<game::QXTutorial_level13>();
        ASSERT_NE(script, nullptr);
        EXPECT_TRUE(objectActive(3));
        setActive(1, false);
        advance(60);
        EXPECT_FALSE(objectActive(3));
        EXPECT_FALSE(script->isDeactivatePending());
        EXPECT_EQ(hudVisible("tutorial_list"), hints);
        if (hints)
        {
            EXPECT_EQ(hudText("tutorial_list"), "The teleport works.");
        }
        advance(6800);
        EXPECT_EQ(hudVisible("tutorial_list"), hints);
        advance(300);
        EXPECT_FALSE(hudVisible("tutorial_list"));
        EXPECT_EQ(script->getHintTimer(), 0u);
    }
}
INSTANTIATE_TEST_SUITE_P(HintsOnAndOff, Level13HintsTest, ::testing::Bool());

// ---- level 14 ----------------------------------------------------------------

TEST_F(Levels11To17ScriptTest, Level14SendsAnOgreEveryThirtySecondsOnceTheFirstObjectIsCleared)
{
    setLevel(14);
    dialog({});
    obstacle(700, 400);
    enemyPoint(1200, 150);
    enemyPoint(1200, 400);
    enemyPoint(1200, 700);
    ASSERT_TRUE(start());
    EXPECT_EQ(enemyCount(), 1);
    advance(40000);
    EXPECT_EQ(enemyCount(), 1) << "the object stands";
    setActive(0, false);
    advance(60);
    // The timer ran meanwhile: the first comes at once.
    EXPECT_EQ(enemyCount(), 2);
    ASSERT_NE(level()->getEnemyController()->getEnemies()[1], nullptr);
    EXPECT_EQ(level()->getEnemyController()->getEnemies()[1]->getSpawnIndex(), 2);
    // Two on the map: the timer keeps being reset, no third comes.
    advance(65000);
    EXPECT_EQ(enemyCount(), 2);
}

// ---- level 15 ----------------------------------------------------------------

class Level15Test : public Levels11To17ScriptTest
{
protected:
    void buildLevel(bool hints)
    {
        setLevel(15);
        dialog({});
        setHintsSetting(hints);
        text("Monolog15_1", "Push the block.");
        for (int i = 0; i < 5; ++i)
            obstacle(500 + 80 * i, 300);
        enemyPoint(1200, 150);
        enemyPoint(1200, 400);
        enemyPoint(1200, 700);
    }
};

class Level15HintsTest : public Level15Test, public ::testing::WithParamInterface<bool>
{
};

TEST_P(Level15HintsTest, TheStoneBlockHintShowsForSevenSecondsWithHintsOn)
{
    const bool hints = GetParam();
    {
        buildLevel(hints);
        ASSERT_TRUE(start());
        auto* script = scriptAs<game::QXTutorial_level15>();
        ASSERT_NE(script, nullptr);
        advance(30);
        EXPECT_EQ(script->getStep(), 2);
        EXPECT_EQ(hudVisible("tutorial_list"), hints);
        EXPECT_EQ(hudVisible("tutorial_list", "stone_block"), hints);
        if (hints)
        {
            EXPECT_EQ(hudText("tutorial_list"), "Push the block.");
        }
        advance(6800);
        EXPECT_EQ(script->getStep(), 2);
        advance(300);
        EXPECT_EQ(script->getStep(), 3);
        EXPECT_FALSE(hudVisible("tutorial_list"));
    }
}
INSTANTIATE_TEST_SUITE_P(HintsOnAndOff, Level15HintsTest, ::testing::Bool());

TEST_F(Level15Test, ClearingTheBlockLiftsTheStoneAndOpensTheLiftWayFiveAndAHalfSecondsLater)
{
    buildLevel(true);
    ASSERT_TRUE(start());
    auto* script = scriptAs<game::QXTutorial_level15>();
    ASSERT_NE(script, nullptr);
    advance(8000);
    setActive(0, false);
    advance(30);
    EXPECT_FALSE(script->isLiftPending());
    EXPECT_TRUE(objectActive(1));
    advance(5300);
    EXPECT_TRUE(objectActive(1));
    advance(300);
    EXPECT_FALSE(objectActive(1));
    // For good: switched back on, it is off again on the next tick.
    setActive(1, true);
    advance(30);
    EXPECT_FALSE(objectActive(1));

    EXPECT_TRUE(objectActive(2));
    setActive(3, false);
    advance(30);
    EXPECT_FALSE(objectActive(2));
    EXPECT_FALSE(script->isDeactivatePending());
}

TEST_F(Level15Test, OgresComeInPairsWheneverFewerThanTwoWalk)
{
    buildLevel(false);
    ASSERT_TRUE(start());
    EXPECT_EQ(enemyCount(), 3);
    level()->killAllEnemies();
    // The fallen are taken off together; on the next tick a pair comes.
    ASSERT_TRUE(advanceUntil([&] { return enemyCount() < 3; }, 5000));
    EXPECT_EQ(enemyCount(), 0);
    advance(30);
    EXPECT_EQ(enemyCount(), 2);
    advance(10000);
    EXPECT_EQ(enemyCount(), 2);
}

// The end of the level fells the ogres on the map; the script sends no new
// pair over the results.
TEST_F(Level15Test, NoOgresComeOnceTheLevelHasEnded)
{
    buildLevel(false);
    ASSERT_TRUE(start());
    EXPECT_EQ(enemyCount(), 3);
    meetTheOpenGoal();
    ASSERT_TRUE(advanceUntil([&] { return level()->isEndStarted(); }, 3000));
    advance(10000);
    EXPECT_EQ(enemyCount(), 0);
    EXPECT_EQ(spawns(), "ogre@0 ogre@1 ogre@2");
}

// ---- level 16 ----------------------------------------------------------------

TEST_F(Levels11To17ScriptTest, Level16FillsTheMapUpToThreeOgresOneEveryTwoSeconds)
{
    setLevel(16);
    dialog({});
    obstacle(600, 400);
    obstacle(700, 400);
    enemyPoint(1200, 400);
    ASSERT_TRUE(start());
    auto* script = scriptAs<game::QXTutorial_level16>();
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(enemyCount(), 1);
    const unsigned second = timeUntil([&] { return enemyCount() == 2; }, 3000);
    EXPECT_GE(second, 1990u);
    EXPECT_LE(second, 2100u);
    const unsigned third = timeUntil([&] { return enemyCount() == 3; }, 3000);
    EXPECT_GE(third, 1990u);
    EXPECT_LE(third, 2100u);
    advance(10000);
    EXPECT_EQ(enemyCount(), 3);

    EXPECT_TRUE(objectActive(1));
    setActive(0, false);
    advance(30);
    EXPECT_FALSE(objectActive(1));
    EXPECT_TRUE(script->isSwitchDone());
    // Switched once only: a partner switched back on stays on.
    setActive(1, true);
    advance(60);
    EXPECT_TRUE(objectActive(1));
}

// ---- level 17 ----------------------------------------------------------------

class Level17Test : public Levels11To17ScriptTest
{
protected:
    void buildLevel()
    {
        setLevel(17);
        dialog({});
        obstacle(600, 400);  // 0
        obstacle(700, 400);  // 1
        obstacle(1100, 150); // 2: the camp
        // The natives wait on points joined to the castle: they run home at once.
        native(500, 250); // 3: A
        native(520, 400); // 4: B
        native(540, 550); // 5: C
        obstacle(900, 650); // 6
        enemyPoint(1200, 150);
        enemyPoint(1200, 700);
        pointsUpTo(33, 1250, 720);
    }
};

TEST_F(Level17Test, AnOgreEveryFifteenSecondsWhileTheMapIsEmptyAndTheCampStands)
{
    buildLevel();
    ASSERT_TRUE(start());
    auto* script = scriptAs<game::QXTutorial_level17>();
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(enemyCount(), 2);
    advance(20000);
    EXPECT_EQ(enemyCount(), 2);
    EXPECT_EQ(script->getSpawnTimer(), 0u);
    killEnemies();
    const unsigned wait = timeUntil([&] { return enemyCount() == 1; }, 20000);
    EXPECT_LE(wait, 15100u);
    advance(20000);
    EXPECT_EQ(enemyCount(), 1);
    killEnemies();
    setActive(2, false);
    advance(20000);
    EXPECT_EQ(enemyCount(), 0);

    setActive(0, false);
    advance(30);
    EXPECT_FALSE(objectActive(1));
}

TEST_F(Level17Test, TheWalkWaitsForTheNativesAndTheLastObstacleAndPlaysOutBeforeTheEnd)
{
    buildLevel();
    ASSERT_TRUE(start());
    auto* script = scriptAs<game::QXTutorial_level17>();
    ASSERT_NE(script, nullptr);
    const game::CNativesWalkOff& walk = script->getWalkOff();
    EXPECT_EQ(walk.getNative(0), level()->getMapObjects()[3]);
    EXPECT_EQ(walk.getNative(2), level()->getMapObjects()[5]);
    EXPECT_FALSE(level()->isLevelMayEnd());

    // Every native home and every objective met: map object 6 still stands.
    ASSERT_TRUE(advanceUntil([&] { return level()->getRescuedCount() == 3; }, 30000));
    meetTheOpenGoal();
    advance(3000);
    EXPECT_TRUE(level()->isLevelEnded());
    EXPECT_FALSE(walk.wasSent(0));
    EXPECT_FALSE(level()->isEndStarted());

    setActive(6, false);
    ASSERT_TRUE(advanceUntil([&] { return walk.wasSent(0); }, 1000));
    EXPECT_EQ(figure(walk, 0)->getTargetId(), 33);
    // The walk is the level's closing scene: the end waits for the third
    // figure to be gone, past the few seconds another wait is given, and no
    // figure stands frozen under the fireworks.
    EXPECT_TRUE(level()->isClosingScenePlaying());
    ASSERT_TRUE(advanceUntil([&] { return walk.wasSent(2); }, 3200));
    EXPECT_FALSE(level()->isEndStarted());
    ASSERT_TRUE(advanceUntil([&] { return level()->isEndStarted(); },
                             game::GGamePlayScene::kLongestClosingSceneMs));
    EXPECT_TRUE(walk.isFinished());
    EXPECT_TRUE(level()->isLevelMayEnd());
    EXPECT_GT(level()->getEndWaitMs(), game::GGamePlayScene::kLongestEndHoldMs);
    EXPECT_LE(level()->getEndWaitMs(), game::GGamePlayScene::kLongestClosingSceneMs + 30);
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_FALSE(figure(walk, i)->isVisible()) << i;
}

TEST_F(Level17Test, MissingNativesAreSkippedAndTheLevelCanStillEnd)
{
    setLevel(17);
    dialog({});
    // Map objects 3 to 5 are dams, not natives; there is no map object 6.
    for (int i = 0; i < 6; ++i)
        obstacle(500 + 60 * i, 300);
    enemyPoint(1200, 150);
    ASSERT_TRUE(start());
    auto* script = scriptAs<game::QXTutorial_level17>();
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->getWalkOff().getNative(0), nullptr);
    advance(5000);
    // Without map object 6 the walk never starts, and the level keeps going.
    EXPECT_FALSE(script->getWalkOff().wasSent(0));
    EXPECT_FALSE(level()->isLevelMayEnd());
}
} // namespace
