// The scripts of levels 25 to 27 on small levels written for each case: the
// natives who walk home through the stone gates, the opening hint with hints
// on and off, the minute's ent, the swap of two objects, the waves of the
// nest and the lair across the river, the ents that come in pairs, and the
// farm limits.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "game/gameplay/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/level/NodeParts.h"
#include "game/level/ObjectAborigenNode.h"
#include "game/level/ObjectCastleNode.h"
#include "game/objects/ObjectStoneGatesNode.h"
#include "game/objects/ObjectTeleportNode.h"
#include "game/scripts/TutorialLevel25.h"
#include "game/scripts/TutorialLevel26.h"
#include "game/scripts/TutorialLevel27.h"
#include "game/units/EnemyController.h"
#include "game/units/EnemyNode.h"
#include "game/units/PeopleNode.h"
#include "game/units/WarriorController.h"
#include "tests/game/scripts/ScriptFixture.h"

using namespace ketra;

namespace
{
// Shared base of the fixtures for levels 25 and 26, and the direct fixture of the level 27 test,
// which needs no common level. A derived fixture lays out its level in buildLevel, and each test
// then calls start() itself, so it can still change the dialog in between.
class Levels25To27ScriptTest : public game::test::CScriptFixture
{
protected:
    // The kinds of the living enemies, in the order they came, with their
    // enemy points: "birdman@0 ent@1".
    std::string livingEnemies() const
    {
        std::string text;
        // State 3 marks an enemy that no longer counts as living. Such an enemy can still be in
        // the controller's list, so it is filtered out here instead of trusting the list's size.
        for (game::GEnemyNode* enemy : level()->getEnemyController()->getEnemies())
            if (enemy->getState() != 3)
                text += (text.empty() ? "" : " ") + std::string(enemy->getKindName().c_str()) + "@" +
                        std::to_string(enemy->getSpawnIndex());
        // With nobody alive the text is empty, which is what the wave case without any den
        // expects. The number after the @ is the order in which the test called enemyPoint,
        // counted from 0.
        return text;
    }
};

// ---- level 25
// ----------------------------------------------------------------

class Level25Test : public Levels25To27ScriptTest
{
protected:
    // The order of the calls is part of the level. Tests reach map objects by the index in the
    // trailing comments, and enemy points by their order, so an object added in the middle would
    // shift every index after it. New objects belong at the end.
    void buildLevel(bool hints = true)
    {
        setLevel(25);
        // An empty dialog lets the steps run from the start without clicks. A test that wants
        // lines calls dialog again after buildLevel and before start().
        dialog({});
        setHintsSetting(hints);
        withWarriors();
        text("Monolog25_1", "Three switches raise the gates.");
        object("GObjectStoneGatesNode", "stone_gates", 900, 300); // 0
        native(380, 560);                                         // 1
        native(400, 600);                                         // 2
        native(420, 640);                                         // 3
        for (int i = 0; i < 3; ++i)
            object("GObjectStoneButtonNode", "stone_button", 300 + 60 * i,
                   200);                                             // 4-6
        obstacle(700, 200);                                          // 7: covers 8
        object("GObjectBridgeNode", "bridge3", 760, 200, "", false); // 8: hidden
        enemyPoint(1350, 100);
        enemyPoint(1350, 700);
        enemyPoint(1350, 400);
        // The natives' walk has kVillagePoint as its target, so the level needs points up to that
        // number for them to have somewhere to go.
        pointsUpTo(game::QXTutorial_level25::kVillagePoint, 1000, 120);
    }
    game::QXTutorial_level25* script() const { return scriptAs<game::QXTutorial_level25>(); }
};

// Checks the state right after start(): both birdmen are there at points 0 and 1 although the
// dialog is still open, the level is kept from ending, and the script has picked up the gates and
// the natives by their map indices.
TEST_F(Level25Test, TwoBirdmenComeTheEndIsHeldAndTheBirdmanSpeaksFirst)
{
    buildLevel();
    dialog({"Kraa!", "Go away."});
    ASSERT_TRUE(start());
    ASSERT_NE(script(), nullptr);
    EXPECT_TRUE(script()->isDialogActive());
    EXPECT_EQ(speakers("tutorial"), "birdman");
    EXPECT_EQ(speakers("tutorial_right"), "monkey");
    EXPECT_EQ(livingEnemies(), "birdman@0 birdman@1");
    EXPECT_FALSE(level()->isLevelMayEnd());
    EXPECT_EQ(script()->getStoneGates(), mapObject(0));
    EXPECT_EQ(script()->getBoarding().getNative(0), mapObject(1));
    EXPECT_EQ(script()->getBoarding().getNative(2), mapObject(3));
    // While the dialog is up no step runs and no time is counted.
    advance(3000);
    EXPECT_EQ(script()->getStepTimer(), 0u);
    EXPECT_FALSE(hudVisible("tutorial_list"));
}

class Level25HintTest : public Level25Test, public ::testing::WithParamInterface<bool>
{
};

// Runs once with hints and once without. The step numbers and times must be the same in both runs;
// only the visibility of the list may differ, so the hints setting must not be used to skip a
// step.
TEST_P(Level25HintTest, TheOpeningHintStaysSevenSecondsAndTheStepsRunWithHintsOff)
{
    const bool hints = GetParam();
    buildLevel(hints);
    ASSERT_TRUE(start());
    ASSERT_NE(script(), nullptr);
    ASSERT_TRUE(advanceUntil([&] { return script()->getStep() == 2; }, 100));
    EXPECT_EQ(hudVisible("tutorial_list"), hints);
    if (hints)
    {
        EXPECT_EQ(hudText("tutorial_list"), "Three switches raise the gates.");
    }
    // Stops shortly before the seven seconds are over, to show that the hint is still up and the
    // step has not moved on early.
    advance(6800);
    EXPECT_EQ(script()->getStep(), 2);
    EXPECT_EQ(hudVisible("tutorial_list"), hints);
    // The timer is read before the wait, because the wait only measures what is left. If it shows
    // 6810 here and the step changes 200 ms later, the sum is 7010, inside the allowed 7000 to
    // 7030.
    const unsigned before = script()->getStepTimer();
    const unsigned wait = timeUntil([&] { return script()->getStep() == 3; }, 1000);
    EXPECT_GE(before + wait, 7000u);
    EXPECT_LE(before + wait, 7030u);
    EXPECT_FALSE(hudVisible("tutorial_list"));
    // Nothing comes back.
    advance(3000);
    EXPECT_EQ(script()->getStep(), 3);
    EXPECT_FALSE(hudVisible("tutorial_list"));
}
INSTANTIATE_TEST_SUITE_P(HintsOnAndOff, Level25HintTest, ::testing::Bool());

TEST_F(Level25Test, OneEntComesAMinuteAfterThePlayerBeginsAndNeverAgain)
{
    buildLevel();
    ASSERT_TRUE(start());
    ASSERT_NE(script(), nullptr);
    // A newcomer reading the map: the ent's minute does not run.
    advance(90000);
    EXPECT_EQ(enemiesOfKind("ent"), 0);
    EXPECT_FALSE(script()->isEntSent());
    // The first purchase starts it.
    setStock(level()->getFood() + 1, level()->getWood(), level()->getGold());
    // The minute is measured from the change of stock, not from the start of the level. A clock
    // that had been running unseen would bring the ent far too early and fail the lower bound.
    const unsigned wait = timeUntil([&] { return enemiesOfKind("ent") == 1; }, 62000);
    EXPECT_GE(wait, 59950u);
    EXPECT_LE(wait, 60080u);
    EXPECT_TRUE(script()->isEntSent());
    // The ent is the latest arrival, hence the last in the list. Point 2 is the third enemyPoint
    // call of buildLevel, apart from the two the birdmen use.
    EXPECT_EQ(level()->getEnemyController()->getEnemies().getLast()->getSpawnIndex(), 2);
    EXPECT_LE(script()->getStepTimer(), 30u) << "the ent restarts the step timer";
    // More than two further minutes pass, enough for a repeating timer to show itself, since
    // sending the ent restarts the step timer.
    advance(130000);
    EXPECT_EQ(enemiesOfKind("ent"), 1);
}

// Follows the whole ending in order: the natives are rescued, the gates go down, three figures
// leave from the castle one by one, the last one arrives, and a second later the level may end.
// Each wait depends on the state reached by the one before it.
TEST_F(Level25Test, NativesWaitForTheGatesThenWalkHomeOneAfterAnotherAndTheLevelEndsASecondLater)
{
    buildLevel();
    ASSERT_TRUE(start());
    ASSERT_NE(script(), nullptr);
    const game::CNativesWalkOff& walk = script()->getBoarding();
    ASSERT_NE(walk.getFigure(0), nullptr);
    ASSERT_NE(walk.getFigure(2), nullptr);
    ASSERT_TRUE(advanceUntil([&] { return walk.allRescued(); }, 30000));
    // Home, but the gates still stand: nobody leaves.
    advance(3000);
    EXPECT_FALSE(walk.wasSent(0));

    // Makes sure both birdmen are alive before the gates open, so that finding them alive
    // afterwards says something about the walk.
    ASSERT_EQ(livingEnemies(), "birdman@0 birdman@1");
    // Deactivating object 0 stands for opened gates, without working the three switches.
    setActive(0, false);
    ASSERT_TRUE(advanceUntil([&] { return walk.wasSent(0); }, 100));
    EXPECT_LE(script()->getStepTimer(), 30u);
    EXPECT_TRUE(walk.getFigure(0)->isVisible());
    EXPECT_EQ(walk.getFigure(0)->getStartId(), level()->getCastle()->getPointId());
    EXPECT_EQ(walk.getFigure(0)->getTargetId(), game::QXTutorial_level25::kVillagePoint);
    // The units go on: stopping them would have felled the birdmen.
    advance(60);
    EXPECT_EQ(livingEnemies(), "birdman@0 birdman@1");

    // The departures share one step timer that restarted with the first figure, so the second
    // leaves at about 1500 and the third at about 3000, not 1500 after a fresh start each time.
    ASSERT_TRUE(advanceUntil([&] { return walk.wasSent(1); }, 2000));
    EXPECT_GE(script()->getStepTimer(), 1500u);
    EXPECT_LE(script()->getStepTimer(), 1530u);
    ASSERT_TRUE(advanceUntil([&] { return walk.wasSent(2); }, 2000));
    EXPECT_GE(script()->getStepTimer(), 3000u);
    EXPECT_LE(script()->getStepTimer(), 3030u);

    // A figure is hidden when it arrives. Two arrivals must not finish the boarding; only the
    // third does.
    ASSERT_TRUE(advanceUntil([&] { return !walk.getFigure(0)->isVisible(); }, 30000));
    ASSERT_TRUE(advanceUntil([&] { return !walk.getFigure(1)->isVisible(); }, 30000));
    EXPECT_FALSE(script()->isBoardingDone());
    ASSERT_TRUE(advanceUntil([&] { return script()->isBoardingDone(); }, 30000));
    EXPECT_FALSE(walk.getFigure(2)->isVisible());
    EXPECT_FALSE(level()->isLevelMayEnd());
    // Measured from the moment the boarding is done. The level is still held at that point, and
    // the window of 950 to 1050 pins the one second delay.
    const unsigned wait = timeUntil([&] { return level()->isLevelMayEnd(); }, 3000);
    EXPECT_GE(wait, 950u);
    EXPECT_LE(wait, 1050u);
}

TEST_F(Level25Test, TheNativesDepartureRestartsTheMinuteOfTheEnt)
{
    buildLevel();
    ASSERT_TRUE(start());
    ASSERT_NE(script(), nullptr);
    setStock(level()->getFood() + 1, level()->getWood(), level()->getGold());
    ASSERT_TRUE(advanceUntil([&] { return script()->getBoarding().allRescued(); }, 30000));
    // The gates open 40 seconds in: the natives' walk resets the shared
    // timer when the first leaves and again when the third arrives.
    ASSERT_LT(script()->getStepTimer(), 40000u);
    advance(40000 - script()->getStepTimer());
    setActive(0, false);
    ASSERT_TRUE(advanceUntil([&] { return script()->isBoardingDone(); }, 60000));
    EXPECT_EQ(enemiesOfKind("ent"), 0);
    // Counted from the third arrival, a full minute must pass. Without the restart, 40 seconds
    // already on the clock would leave only about 20 from the opening of the gates.
    const unsigned wait = timeUntil([&] { return enemiesOfKind("ent") == 1; }, 62000);
    EXPECT_GE(wait, 59950u);
    EXPECT_LE(wait, 60050u);
}

TEST_F(Level25Test, ClearingObjectSevenUncoversObjectEightOnce)
{
    buildLevel();
    ASSERT_TRUE(start());
    ASSERT_NE(script(), nullptr);
    advance(60);
    EXPECT_TRUE(mapObject(7)->isVisible());
    EXPECT_FALSE(mapObject(8)->isVisible());
    // Deactivating the cover is the trigger: within the next 30 ms object 7 is hidden and object 8
    // shown, and the pending flag drops so that the swap cannot run again.
    setActive(7, false);
    advance(30);
    EXPECT_FALSE(mapObject(7)->isVisible());
    EXPECT_TRUE(mapObject(8)->isVisible());
    EXPECT_FALSE(script()->isSwapPending());
    // Once: a node shown again by someone else stays shown.
    mapObject(7)->setVisible(true);
    advance(60);
    EXPECT_TRUE(mapObject(7)->isVisible());
}

// ---- level 26
// ----------------------------------------------------------------

class Level26Test : public Levels25To27ScriptTest
{
protected:
    // As in level 25, the order of the calls fixes the indices. Object 1 sends the birdman to
    // point 0 and object 2 sends the ent to point 1, while objects 3 to 6 are the teleports
    // checked by glow and breakage.
    void buildLevel()
    {
        setLevel(26);
        dialog({});
        withWarriors();
        obstacle(600, 430);                           // 0: the dam on the road to the ford
        object("GObjectLairNode", "lair", 1080, 190); // 1: the nest
        object("GObjectLairNode", "lair", 1080, 660); // 2: the lair
        teleport(720, 300);                           // 3
        teleport(900, 220);                           // 4
        teleport(720, 580);                           // 5
        teleport(900, 640);                           // 6
        enemyPoint(1350, 100);
        enemyPoint(1350, 700);
    }
    game::QXTutorial_level26* script() const { return scriptAs<game::QXTutorial_level26>(); }
    // Also false when the object is not a teleport, since the cast then gives null.
    bool broken(unsigned index) const
    {
        auto* teleport = scene::nodeCast<game::GObjectTeleportNode>(mapObject(index));
        return teleport && teleport->isBroken();
    }
};

TEST_F(Level26Test, YellowAndGreenTeleportsTheFirstOfEachBroken)
{
    buildLevel();
    dialog({"The dam holds the ford.", "Then we break it."});
    ASSERT_TRUE(start());
    ASSERT_NE(script(), nullptr);
    EXPECT_EQ(speakers("tutorial"), "teacher");
    EXPECT_EQ(speakers("tutorial_right"), "monkey");
    EXPECT_EQ(enemyCount(), 0);
    const struct
    {
        unsigned index;
        const char* glow;
        bool broken;
    } cases[] = {{3, "yellow", true}, {4, "yellow", false}, {5, "green", true}, {6, "green", false}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(glowOf(c.index), c.glow) << "teleport " << c.index;
        EXPECT_EQ(broken(c.index), c.broken) << "teleport " << c.index;
    }
}

TEST_F(Level26Test, NoWaveWhileTheDamStandsAndTheClockHoldsWhileEnemiesAreAbout)
{
    buildLevel();
    ASSERT_TRUE(start());
    ASSERT_NE(script(), nullptr);
    // Over two wave intervals pass with the dam standing. The timer must stay at 0 and not merely
    // hold back the wave, or one would come at once when the dam falls.
    advance(45000);
    EXPECT_EQ(enemyCount(), 0);
    EXPECT_EQ(script()->getWaveTimer(), 0);

    setActive(0, false);
    unsigned wait = timeUntil([&] { return enemyCount() > 0; }, 22000);
    EXPECT_GE(wait, 19950u);
    EXPECT_LE(wait, 20050u);
    EXPECT_EQ(livingEnemies(), "birdman@0 ent@1");
    EXPECT_EQ(script()->getWaveTimer(), 0);
    // With enemies on the map the clock stands still.
    advance(30000);
    EXPECT_EQ(script()->getWaveTimer(), 0);
    EXPECT_EQ(livingEnemies(), "birdman@0 ent@1");

    // An empty map: the next wave twenty seconds later.
    killEnemies();
    // Whatever the clock has counted by now belongs to the interval, so it is added to the wait.
    // With 50 already counted, a wait of 19950 gives the expected 20000.
    const unsigned before = static_cast<unsigned>(script()->getWaveTimer());
    wait = timeUntil([&] { return enemyCount() > 0; }, 22000);
    EXPECT_GE(before + wait, 19950u);
    EXPECT_LE(before + wait, 20050u);
}

// One row of the wave test: which dens are left standing when the interval runs out, and the exact
// text livingEnemies must then give.
struct SWaveCase
{
    const char* name;
    bool nestStands;
    bool lairStands;
    const char* wave;
};

// GoogleTest finds this overload through the namespace of the type, so it has to stay beside the
// struct. Failures then show the case name.
void PrintTo(const SWaveCase& c, std::ostream* out)
{
    *out << c.name;
}

class Level26WaveTest : public Level26Test, public ::testing::WithParamInterface<SWaveCase>
{
};

TEST_P(Level26WaveTest, EachStandingDenSendsItsOwnKind)
{
    const SWaveCase& c = GetParam();
    buildLevel();
    ASSERT_TRUE(start());
    ASSERT_NE(script(), nullptr);
    setActive(0, false);
    setActive(1, c.nestStands);
    setActive(2, c.lairStands);
    // One second more than the interval. With a wave on the map the clock is held at 0; with no
    // den left it restarts at 20000 and has counted about 1000 by now, so both fit under 1100.
    advance(21000);
    EXPECT_EQ(livingEnemies(), c.wave);
    // The clock starts again whether anything came or not.
    EXPECT_LT(script()->getWaveTimer(), 1100);
}

// The names become part of the test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Dens, Level26WaveTest,
                         ::testing::Values(SWaveCase{"NestAndLair", true, true, "birdman@0 ent@1"},
                                           SWaveCase{"NestOnly", true, false, "birdman@0"},
                                           SWaveCase{"LairOnly", false, true, "ent@1"},
                                           SWaveCase{"Neither", false, false, ""}),
                         [](const ::testing::TestParamInfo<SWaveCase>& info) { return info.param.name; });

// ---- level 27
// ----------------------------------------------------------------

TEST_F(Levels25To27ScriptTest, Level27SendsTwoEntsEachTimeTheMapEmptiesUntilTheTwentiethKill)
{
    setLevel(27);
    dialog({"The wood is awake.", "Warriors, ready!"});
    withWarriors();
    enemyPoint(1350, 200);
    enemyPoint(1350, 600);
    ASSERT_TRUE(start());
    auto* script = scriptAs<game::QXTutorial_level27>();
    ASSERT_NE(script, nullptr);
    // The first ent comes alone and at once, even while the dialog is up. This single ent is why
    // the kill counts further down are odd.
    EXPECT_EQ(livingEnemies(), "ent@0");
    EXPECT_EQ(speakers("tutorial"), "monkey");
    EXPECT_EQ(speakers("tutorial_right"), "warrior");
    // One click for each of the two dialog lines; the script runs on only after the second.
    clickPanel();
    clickPanel();
    ASSERT_FALSE(script->isDialogActive());
    advance(20000);
    EXPECT_EQ(livingEnemies(), "ent@0") << "no pair while an ent is about";

    game::GWarriorController* warriors = level()->getWarriorController();
    ASSERT_NE(warriors, nullptr);
    std::vector<s32> killsAtEachPair;
    // The count goes 1, 3, 5 and so on up to 19, and the last pair takes it to 21, past the limit
    // without ever being equal to it. The comparison therefore has to be "less than".
    while (warriors->getEnemiesKilled() < game::QXTutorial_level27::kLastKill)
    {
        level()->killAllEnemies();
        ASSERT_EQ(enemyCount(), 0);
        // The pair comes in the next update, with no delay.
        if (warriors->getEnemiesKilled() < game::QXTutorial_level27::kLastKill)
        {
            ASSERT_TRUE(advanceUntil([&] { return enemyCount() == 2; }, 15));
            EXPECT_EQ(livingEnemies(), "ent@0 ent@1");
            killsAtEachPair.push_back(warriors->getEnemiesKilled());
        }
        advance(3500);
    }
    // Ten pairs in all. The one at 19 kills still comes, as the limit is not yet reached, and none
    // comes at 21.
    EXPECT_EQ(killsAtEachPair, (std::vector<s32>{1, 3, 5, 7, 9, 11, 13, 15, 17, 19}));
    advance(20000);
    EXPECT_EQ(enemyCount(), 0) << "the wood sleeps after twenty kills";
}

// ---- the farm limits
// ---------------------------------------------------------

struct SFarmCase
{
    int level;
    int limit;
};

void PrintTo(const SFarmCase& c, std::ostream* out)
{
    *out << "level " << c.level << ", limit " << c.limit;
}

class Levels25To27FarmLimitTest : public Levels25To27ScriptTest, public ::testing::WithParamInterface<SFarmCase>
{
};

TEST_P(Levels25To27FarmLimitTest, TheFarmButtonClosesAtTheLimitAndARefundOpensIt)
{
    const SFarmCase& c = GetParam();
    setLevel(c.level);
    dialog({});
    std::vector<int> places;
    // Three building places cover the largest limit in the table, level 26's; the levels with a
    // limit of one use only the first.
    for (int i = 0; i < 3; ++i)
        places.push_back(building("GBuildingNode", "build_place", 430, 250 + 120 * i));
    pickup("resource_wood", 1300, 700);
    enemyPoint(1350, 100);
    enemyPoint(1350, 700);
    enemyPoint(1350, 400);
    ASSERT_TRUE(startWithFarmRule(30));
    // The castle's worker goes for the far pickup, so the farm orders wait
    // in the queue where a right click can take the last one back.
    const std::string far = level()->getPickups()[0]->getName().getText().c_str();
    ASSERT_EQ(run("order pickup " + far + " 0"), "");
    // The button must be open before each order up to the limit. For level 26 it is checked with
    // 0, 1 and 2 farms ordered, and found closed after the third.
    for (int ordered = 1; ordered <= c.limit; ++ordered)
    {
        EXPECT_TRUE(farmButton()) << ordered - 1 << " farms ordered";
        // The let-go after the choice closes the build menu, as a player's
        // click does.
        ASSERT_EQ(run(farmOrder(places[ordered - 1], ordered, "mouse up 1300 100")), "");
        advance(30);
    }
    EXPECT_FALSE(farmButton());
    // The right click takes back the newest order, so the count drops to one below the limit: 2 on
    // level 26, 0 on the others. The button must open again, which shows that it follows the
    // current count and does not lock for good.
    ASSERT_EQ(run("rclick\nexpect farmsOrdered == " + std::to_string(c.limit - 1)), "");
    advance(30);
    EXPECT_TRUE(farmButton());
}

INSTANTIATE_TEST_SUITE_P(Levels25To27, Levels25To27FarmLimitTest,
                         ::testing::Values(SFarmCase{25, 1}, SFarmCase{26, 3}, SFarmCase{27, 1}),
                         [](const ::testing::TestParamInfo<SFarmCase>& info) {
                             // The level number alone makes the name unique, so a second case for
                             // the same level would need a longer name.
                             return "Level" + std::to_string(info.param.level);
                         });
} // namespace
