/*
 * Plays short pieces of a castle level without a window of its own and checks the economy: orders,
 * walking workers, stock, field harvests, pickups, medals and altars. A test starts a level runner
 * on the sample data or on an edited copy, then either feeds it a script of orders, ticks and
 * expectations or calls scene and castle methods directly. An order passes from the queue to a
 * walker once a worker is at home, and its yield reaches the stock when that walker returns. The
 * scripts depend on this order: steps share one running level, so each expectation builds on the
 * ticks and stock left by the lines before it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/NameId.h"
#include "engine/device/KetraDevice.h"
#include "engine/io/Profile.h"
#include "engine/io/ProfileManager.h"
#include "engine/gui/ButtonNode.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/FieldNode.h"
#include "game/level/ObjectCastleNode.h"
#include "game/level/ResourceNode.h"
#include "tests/game/driver/DataFixture.h"
#include "tests/game/gameplay/RunnerFixture.h"
#include "tools/level-runner/LevelRunner.h"

using namespace ketra;
using game::runner::CLevelRunner;
using game::runner::JsonValue;
using game::runner::SRunnerOptions;

namespace
{
using game::test::kSourceData;

// Runs scripts on the sample level (castle 0, junction 1, fields 2 and 3,
// a wood pile 4 in front of the grove 5, a build place 6) and on small
// variants of it.
class EconomyRunnerTest : public game::test::CRunningLevelTest
{
protected:
    EconomyRunnerTest() : CRunningLevelTest("economy_home_") {}

    // Level 1 with a 15 ms step unless a test asks otherwise. That is half of the 30 ms at which
    // the level task runs, so a tick of 15 alone need not bring an update, while a tick of 30
    // does.
    static SRunnerOptions options(const std::filesystem::path& data = kSourceData, unsigned stepMs = 15)
    {
        SRunnerOptions result;
        result.dataFolder = data.string();
        result.level = 1;
        result.stepMs = stepMs;
        return result;
    }
    // Gives the base fixture the same level and step for a data copy, so tests that go through
    // startOn run under the same conditions as those that build their own runner.
    SRunnerOptions optionsFor(const std::filesystem::path& data) const override { return options(data); }

    // The sample level with two dams (6 food each) on the field points.
    static game::test::CDataFixture withDams()
    {
        // One copy per test: ctest runs the tests that use it side by side.
        auto data = sampleCopy("dams_");
        // Builds the scene XML for one dam. The caller passes only x and y, and the text after it
        // adds the third coordinate: "560;580" becomes the position 560;580;0.
        auto dam = [](const char* name, const char* at) {
            return std::string(R"(<SceneNode Type="GObjectDamNode"><Properties><string Name="Name" Value=")") + name +
                   R"("/><vector3d Name="Position" Value=")" + at +
                   R"(;0"/><vector3d Name="Bounds" Value="64;64;0"/><string Name="TemplateName" Value="dam"/></Properties></SceneNode>)";
        };
        addObjects(data, dam("3dam", "560;580") + dam("2dam", "560;340"));
        // The stock these tests set would meet the food objective and end
        // the level.
        putGoalOutOfReach(data);
        return data;
    }
};

TEST_F(EconomyRunnerTest, OrderGoesPendingConfirmedDispatchedAndTheWorkerBringsFoodHome)
{
    CLevelRunner runner(options());
    ASSERT_TRUE(started(runner));
    // play returns an empty text when the whole script holds, so comparing with "" makes a failed
    // expectation show up in the test output. The script checks both sides of the start panel:
    // before it, 150 ms of ticks leave the order pending and the clock at 0. After it, two orders
    // compete for one worker, so 2field leaves at once and 3field waits until he is home again.
    EXPECT_EQ(play(runner, R"(
# Nothing runs before the start panel is pressed.
order harvest 2field 0
tick 15 x10
expect orders.0.pending == true
expect elapsed == 0
start
order harvest 3field 0
expect orders.length == 2
expect orders.1.pending == true
expect workersAtHome == 1
# One update (the level task runs every 30 ms): both are confirmed (markers
# shown), the older one gets the only worker.
tick 30
expect orders.length == 1
expect orders.0.target == 3field
expect orders.0.pending == false
expect walkers.length == 1
expect walkers.0.target == 2field
expect walkers.0.job == field
expect walkers.0.state == GoingOut
expect walkers.0.direction == right
expect workersAtHome == 0
expect cues contains Add_Target
# Out, three seconds of work, back home with one unit of food.
tick 30 x200
expect stock.food == 1
expect totals.foodCollected == 1
expect totals.resourcesCollected == 1
expect hud.food_text == 1
expect cues contains Add_Resource
# Counted in at home on the next update, the waiting order takes the worker.
tick 30 x2
expect walkers.0.target == 3field
expect orders.length == 0
)"),
              "");
}

// The grove can be reached only past the wood pile, so its order is marked blocked as soon as it
// is given and dropped at the next update without using the worker. The arrow is set at the moment
// of the order, before any tick, which is why its position is checked first.
TEST_F(EconomyRunnerTest, PickupOnTheRouteDropsTheOrderAndPointsTheArrowAtIt)
{
    CLevelRunner runner(options());
    ASSERT_TRUE(started(runner));
    EXPECT_EQ(play(runner, R"(
start
expect hud.arrow_top.visible == false
order harvest 5grove 2
expect orders.0.blocked == true
expect hud.arrow_top.x == 735
expect hud.arrow_top.y == 450
expect hud.arrow_top.visible == true
tick 30
expect orders.length == 0
expect walkers.length == 0
expect workersAtHome == 1
expect cues contains Delete_Target
# The pile itself lies on its own point: fetching it is not blocked.
order pickup 4wood 2
expect orders.0.blocked == false
tick 30
expect walkers.0.target == 4wood
# The arrow pulses a while, then goes.
expect hud.arrow_top.visible == true
tick 30 x100
expect hud.arrow_top.visible == false
)"),
              "");
}

// Stock that comes in flashes the star of its counter's icon, which then
// goes again; the other counters stay still.
TEST_F(EconomyRunnerTest, StockComingInFlashesItsCountersStar)
{
    CLevelRunner runner(options());
    ASSERT_TRUE(started(runner));
    scene::CSceneNode* hud = runner.getScene()->getInterfaceScene();
    ASSERT_NE(hud, nullptr);
    // Finds the star below a counter's icon and yields null if either node is absent, so one
    // ASSERT_NE per icon covers both.
    auto star = [hud](const char* icon) {
        scene::CBaseNode* found = hud->findChild(core::NameId(icon), 1);
        return found ? found->findChild(core::NameId("star"), 1) : nullptr;
    };
    ASSERT_NE(star("wood_icon"), nullptr);
    ASSERT_NE(star("food_icon"), nullptr);
    // No tick follows the order, so the star is checked at rest first; otherwise a star that was
    // visible from the beginning would pass for a flash.
    ASSERT_EQ(play(runner, "start\norder pickup 4wood 2\n"), "");
    EXPECT_FALSE(star("wood_icon")->isVisible());
    // The level starts with 2 wood and the pile brings 1, so 3 marks the delivery. The limit of
    // 20000 ms ends the loop if the worker never returns, and the assertion after it then reports
    // that. Small steps matter: the loop stops on the tick that delivers, while the star is still
    // lit.
    for (unsigned spent = 0; spent < 20000 && runner.getScene()->getWood() < 3; spent += 15)
        runner.tick(15);
    ASSERT_EQ(runner.getScene()->getWood(), 3u);
    EXPECT_TRUE(star("wood_icon")->isVisible());
    EXPECT_FALSE(star("food_icon")->isVisible());
    // 1200 ms is longer than the flash lasts, so the star must have gone by itself with no further
    // stock coming in.
    runner.tick(1200);
    EXPECT_FALSE(star("wood_icon")->isVisible());
}

// What a cancelled order gives back depends on what was already paid. A dam is paid on
// confirmation, so cancelling it while pending returns nothing and cancelling it afterwards
// returns 6 food. A farm is paid before its order exists, so even a pending one returns its 2
// wood.
TEST_F(EconomyRunnerTest, RightButtonCancelsTheNewestOrderWithTheRightRefund)
{
    ASSERT_TRUE(startOn(withDams()));
    CLevelRunner& runner = *m_runner;
    // The first rclick meets an empty queue and must do nothing. The harvest then occupies the
    // only worker, so a confirmed dam stays in the queue where it can still be cancelled. Setting
    // the stock leaves the totals at 0, so the 6 in foodCollected at the end comes from the
    // refund, which is counted as collected.
    EXPECT_EQ(play(runner, R"(
start
rclick
expect orders.length == 0
# The only worker goes out; later orders wait.
order harvest 2field 0
tick 30
stock food 6
# Still pending: the castle took nothing, so nothing comes back.
order work 3dam 23
rclick
expect orders.length == 0
expect stock.food == 6
expect totals.resourcesCollected == 0
# Confirmed: 6 food paid, and given back when cancelled.
order work 3dam 23
tick 30
expect orders.0.pending == false
expect stock.food == 0
rclick
expect orders.length == 0
expect stock.food == 6
expect totals.foodCollected == 6
# A farm the build menu paid for (2 wood) comes back even while pending.
stock wood 0
order work 6buildplace 0
rclick
expect stock.wood == 2
)"),
              "");
}

// Both dams are affordable when ordered, but 6 food covers only one. The price therefore has to be
// checked again at confirmation: 2dam takes 6 - 6 = 0, and 3dam then finds 0 and is refused.
// Subtracting its price as well would wrap the unsigned counter to a huge number.
TEST_F(EconomyRunnerTest, TwoPricedOrdersInOneTickNeverWrapTheStock)
{
    ASSERT_TRUE(startOn(withDams()));
    CLevelRunner& runner = *m_runner;
    EXPECT_EQ(play(runner, R"(
start
stock food 6
order work 3dam 23
order work 2dam 23
tick 30
# Newest first: 2dam is confirmed and paid; 3dam is refused, not overdrawn.
expect stock.food == 0
expect orders.length == 0
expect walkers.length == 1
expect walkers.0.target == 2dam
expect walkers.0.job == building
)"),
              "");
    // Reads the counter from the scene itself, beside the value the script sees in the dump.
    EXPECT_EQ(runner.getScene()->getFood(), 0u);
}

TEST_F(EconomyRunnerTest, TimerReachesSilverAfterOneMinuteAndTimeoutPlaysOnce)
{
    // A step of 1000 ms keeps these minutes of play short to run; the times checked are whole
    // seconds, so they fall on step boundaries.
    CLevelRunner runner(options(kSourceData, 1000));
    ASSERT_TRUE(started(runner));
    // Gold 60 s, silver 90 s, bronze 150 s.
    EXPECT_EQ(play(runner, R"(
start
tick 59000
expect medal == 1
expect elapsed == 59000
expect hud.timing_gold.width > 145.59
expect hud.timing_gold.width < 145.61
tick 1000
expect medal == 2
expect hud.timing_gold.visible == false
expect hud.timing_m1.visible == false
expect hud.timing_silver.width == 144
tick 30000
expect medal == 3
expect hud.timing_m2.visible == false
expect hud.timing_bronze.width == 96
tick 54000
expect hud.timing_bronze.width > 9.59
expect hud.timing_bronze.width < 9.61
tick 1000
expect hud.timing_bronze.width > 7.99
expect hud.timing_bronze.width < 8.01
expect cues contains Timeout
tick 4000
expect hud.timing_bronze.width > 1.59
expect hud.timing_bronze.width < 1.61
# Remaining reaches 0: the bar keeps its last width, the medal stays.
tick 5000 x3
expect hud.timing_bronze.width > 1.59
expect hud.timing_bronze.width < 1.61
expect medal == 3
)"),
              "");
    // The script only shows that the cue was played at least once. The count proves that it was
    // not repeated in the seconds that followed, even after the time had run out.
    EXPECT_EQ(count(runner.getCuesPlayed(), "Timeout"), 1);
}

TEST_F(EconomyRunnerTest, OneLongTickPassesOnlyOneMedal)
{
    CLevelRunner runner(options());
    ASSERT_TRUE(started(runner));
    game::GGamePlayScene* level = runner.getScene();
    // The timer is called directly, so the size of a single step can be chosen. 59000 + 71000 =
    // 130000 ms lies beyond both the 60 s and the 90 s limit, yet the medal goes only from 1 to 2.
    // The next call, of 1 ms, takes it to 3.
    level->updateLevelTimer(59000);
    EXPECT_EQ(level->getMedal(), 1);
    level->updateLevelTimer(71000);
    EXPECT_EQ(level->getMedal(), 2);
    level->updateLevelTimer(1);
    EXPECT_EQ(level->getMedal(), 3);
}

TEST_F(EconomyRunnerTest, StockOperationsWriteCountersCountTotalsAndRefresh)
{
    CLevelRunner runner(options());
    ASSERT_TRUE(started(runner));
    game::GGamePlayScene* level = runner.getScene();
    // One operation and what it must leave behind. The rows run on the same level in sequence, so
    // each expected value includes the effects of the rows above it, and a new row in the middle
    // shifts those after it.
    struct Step
    {
        void (game::GGamePlayScene::*operation)(u32);
        u32 amount;
        const char* stock;       // food gold wood after the step
        const char* totals;      // resources, food, gold collected
        bool sound;
        bool refresh;
    };
    // The level starts with 3 gold and 2 wood. Adding raises stock and totals, plays the cue and
    // refreshes the build menu, even for an amount of 0. Spending refreshes but makes no sound and
    // leaves the totals alone, and setting does neither. The resource total sums the kinds: 4
    // wood, then 2 gold makes 6, then 7 food makes 13.
    const Step steps[] = {
        {&game::GGamePlayScene::setFood, 0, "0 3 2", "0 0 0", false, false},
        {&game::GGamePlayScene::addFood, 0, "0 3 2", "0 0 0", true, true},
        {&game::GGamePlayScene::addWood, 4, "0 3 6", "4 0 0", true, true},
        {&game::GGamePlayScene::addGold, 2, "0 5 6", "6 0 2", true, true},
        {&game::GGamePlayScene::addFood, 7, "7 5 6", "13 7 2", true, true},
        {&game::GGamePlayScene::spendFood, 0, "7 5 6", "13 7 2", false, true},
        {&game::GGamePlayScene::spendGold, 5, "7 0 6", "13 7 2", false, true},
        {&game::GGamePlayScene::setWood, 1, "7 0 1", "13 7 2", false, false},
        // More than the stock holds: emptied, never wrapped.
        {&game::GGamePlayScene::spendWood, 3, "7 0 0", "13 7 2", false, true},
    };
    for (const Step& step : steps)
    {
        // Both counts only grow in this loop, so they are noted before the step; comparing with
        // them afterwards tells what this one operation caused.
        const size_t cuesBefore = runner.getCuesPlayed().size();
        const u32 refreshesBefore = level->getBuildMenuRefreshes();
        (level->*step.operation)(step.amount);
        const std::string stock = std::to_string(level->getFood()) + " " + std::to_string(level->getGold()) + " " +
                                  std::to_string(level->getWood());
        const std::string totals = std::to_string(level->getResourcesCollected()) + " " +
                                   std::to_string(level->getFoodCollected()) + " " +
                                   std::to_string(level->getGoldCollected());
        EXPECT_EQ(stock, step.stock);
        EXPECT_EQ(totals, step.totals);
        EXPECT_EQ(runner.getCuesPlayed().size() > cuesBefore, step.sound) << stock;
        if (step.sound)
        {
            EXPECT_EQ(runner.getCuesPlayed().back(), "Add_Resource");
        }
        EXPECT_EQ(level->getBuildMenuRefreshes() > refreshesBefore, step.refresh) << stock;
    }
    // The counters on screen are read once at the end and must show the final stock, food 7 and
    // gold 0, after the whole chain of changes.
    const JsonValue dump = runner.dump();
    JsonValue value;
    ASSERT_TRUE(dump.lookup("hud.food_text", value));
    EXPECT_EQ(value.plainText(), "7");
    ASSERT_TRUE(dump.lookup("hud.gold_text", value));
    EXPECT_EQ(value.plainText(), "0");
}

TEST_F(EconomyRunnerTest, InputSwitchKeepsBlockedNodesOffAndIsNotCounted)
{
    auto data = game::test::CDataFixture::copyOf(kSourceData, "decorations");
    // Puts a plain sprite, the rock, in front of the artefact node, so the switch is also tested
    // on a decoration that takes no part in the economy.
    replaceIn(data.assets() / "scenes" / "Scene1.kscn", R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="artefact"/>)",
              R"(<SceneNode Type="SpriteNode"><Properties><string Name="Name" Value="rock"/></Properties></SceneNode><SceneNode Type="BaseNode"><Properties><string Name="Name" Value="artefact"/>)");
    // The level runs on the edited copy, and m_runner may be used only after startOn has
    // succeeded, hence the assertion.
    ASSERT_TRUE(startOn(std::move(data)));
    game::GGamePlayScene* level = m_runner->getScene();
    game::GFieldNode* blocked = level->getFields()[0];
    game::GFieldNode* free = level->getFields()[1];
    scene::CBaseNode* rock = level->getLevelRoot()->findChild(core::NameId("rock"), 1);
    ASSERT_NE(rock, nullptr);

    // The field's own block is set before the general switch is used, so the two reasons for being
    // off overlap and the test can tell them apart.
    blocked->setHitAllowed(false);
    // Switched off twice but on only once below: a switch that counted its calls would still hold
    // the nodes off after that single call.
    level->setObjectsEnabled(false);
    level->setObjectsEnabled(false);
    EXPECT_FALSE(free->canBeHit());
    EXPECT_FALSE(level->getCastle()->canBeHit());
    EXPECT_FALSE(rock->canBeHit());
    level->setObjectsEnabled(true);
    EXPECT_TRUE(free->canBeHit());
    EXPECT_TRUE(level->getBuildings()[0]->canBeHit());
    EXPECT_TRUE(level->getPickups()[0]->canBeHit());
    EXPECT_TRUE(rock->canBeHit());
    // The general switch does not lift a block set on the node itself; only setHitAllowed(true) on
    // that field does.
    EXPECT_FALSE(blocked->canBeHit());
    blocked->setHitAllowed(true);
    EXPECT_TRUE(blocked->canBeHit());
}

TEST_F(EconomyRunnerTest, LinedUpWorkersAreNotCountedBackIn)
{
    CLevelRunner runner(options());
    ASSERT_TRUE(started(runner));
    ASSERT_EQ(play(runner, "start\n"), "");
    game::GObjectCastleNode* castle = runner.getScene()->getCastle();
    castle->addWorker();
    ASSERT_EQ(castle->getWorkersAtHome(), 2u);
    // Lined-up workers appear as walkers while still counting as at home, so both numbers are 2.
    // The 45 ms that follow include an update, in which walkers at the castle could be taken for
    // returning ones; counting them in again would push the home count past the 2 workers there
    // are.
    castle->lineUpWorkers();
    EXPECT_EQ(play(runner, R"(
tick 15 x3
expect walkers.length == 2
expect walkers.0.state == LinedUp
expect workersAtHome == 2
expect workers == 2
)"),
              "");
}

// The castle's look follows the level number; levels 31 to 40 are snowed in.
TEST_F(EconomyRunnerTest, CastleStageAndSnowFollowTheLevelNumber)
{
    auto data = game::test::CDataFixture::copyOf(kSourceData, "castle_stage");
    // Gives the castle a hidden snow node with a child named 3, placed before the worker counter.
    // Both start invisible, so a visible snow node later must have been switched on by the castle.
    replaceIn(data.assets() / "scenes" / "Scene1.kscn",
              R"(<SceneNode Type="TextNode"><Properties><string Name="Name" Value="workers_count_text"/>)",
              R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="snow"/><bool Name="Visible" Value="false"/></Properties><SceneNode Type="BaseNode"><Properties><string Name="Name" Value="3"/><bool Name="Visible" Value="false"/></Properties></SceneNode></SceneNode>)"
              R"(<SceneNode Type="TextNode"><Properties><string Name="Name" Value="workers_count_text"/>)");
    struct Case
    {
        int level;
        s32 stage;
        bool snow;
    };
    // The numbers sit on both sides of each border: stage 1 up to level 10, stage 2 from 11 to 30,
    // stage 3 from 31. Level 41 keeps stage 3 but loses the snow, which shows that the two rules
    // are separate.
    for (const Case& c : {Case{1, 1, false}, Case{10, 1, false}, Case{11, 2, false}, Case{30, 2, false},
                          Case{31, 3, true}, Case{40, 3, true}, Case{41, 3, false}})
    {
        SRunnerOptions level = options(data.dir());
        level.level = c.level;
        // Names the scene outright so that each level number loads the same edited scene and only
        // the number differs between cases.
        level.sceneFile = "scenes/Scene1.kscn";
        CLevelRunner runner(level);
        ASSERT_TRUE(started(runner));
        game::GObjectCastleNode* castle = runner.getScene()->getCastle();
        ASSERT_NE(castle, nullptr);
        EXPECT_EQ(castle->getCastleStage(), c.stage) << c.level;
        scene::CBaseNode* snow = castle->findChild(core::NameId("snow"), 1);
        ASSERT_NE(snow, nullptr);
        EXPECT_EQ(snow->isVisible(), c.snow) << c.level;
        EXPECT_EQ(castle->getWorkersAtHome(), 1u);
        EXPECT_EQ(castle->getWorkerCount(), 1);
        // No warriors at this castle: its button never shows.
        castle->setSelected(true);
        // The castle was selected just before, so the button is hidden for want of warriors and
        // not merely because nothing is selected.
        ASSERT_NE(castle->getWarriorButton(), nullptr);
        EXPECT_FALSE(castle->getWarriorButton()->isVisible());
    }
}

// A worker sent home on his way to a build place gives the job back with
// its price; one already building goes on.
TEST_F(EconomyRunnerTest, SendingAWorkerHomeRefundsOnlyAJobNotStarted)
{
    struct Case
    {
        const char* walk;     // script that brings the worker to the state
        const char* state;    // state after sendWorkerHome
        u32 wood;             // wood after it (the farm's price is 2 wood)
    };
    // After 30 ms the worker has only just set out, so calling him off returns the price. After 60
    // ticks, 1800 ms, he has reached the place and is building; the call then changes neither his
    // state nor the stock.
    const Case cases[] = {
        {"tick 30\n", "GoingHome", 2},
        {"tick 30 x60\nexpect walkers.0.state == Working\n", "Working", 0},
    };
    for (const Case& c : cases)
    {
        CLevelRunner runner(options());
        ASSERT_TRUE(started(runner));
        // The wood is set to 0 before the order, and the order itself takes none, so the wood
        // found afterwards is exactly the refund: 0 + 2 or 0 + 0.
        ASSERT_EQ(play(runner, std::string("start\nstock wood 0\norder work 6buildplace 0\n") + c.walk), "");
        game::GObjectCastleNode* castle = runner.getScene()->getCastle();
        ASSERT_EQ(castle->getBuildingWorkers().size(), 1u);
        castle->sendWorkerHome(castle->getBuildingWorkers()[0]);
        EXPECT_EQ(play(runner, std::string("expect walkers.0.state == ") + c.state + "\nexpect stock.wood == " +
                                   std::to_string(c.wood) + "\n"),
                  "");
    }
}

TEST_F(EconomyRunnerTest, ThreeHarvestsGiveThreeFoodStageByStageAndTheExhaustedFieldRefuses)
{
    CLevelRunner runner(options());
    ASSERT_TRUE(started(runner));
    // One worker serves the three accepted orders in turn, so the field can be watched between
    // trips. Each harvest moves the stage on by one, swaps the look from farm3 to farm2 to farm1
    // and then to none of them, and takes one marker away. The last 100 ticks confirm that the
    // refused press leads to no fourth unit of food.
    EXPECT_EQ(play(runner, R"(
start
expect fields.0.name == 2field
expect fields.0.looks contains farm3
# Four presses in one tick: the orders not yet confirmed count as promised
# workers, so the field with three harvests takes three.
order harvest 2field 0
order harvest 2field 0
order harvest 2field 0
order harvest 2field 0
expect orders.length == 3
tick 30
expect fields.0.marked == 3
expect fields.0.looks contains g3
tick 30 x200
expect stock.food == 1
expect fields.0.stage == 1
expect fields.0.looks contains farm2
expect fields.0.marked == 2
tick 30 x250
expect stock.food == 2
expect fields.0.looks contains farm1
tick 30 x250
expect stock.food == 3
expect fields.0.stage == 3
expect fields.0.marked == 0
expect fields.0.looks == img anim
expect cues contains Harv
# Exhausted: a press orders nothing and shows the refusal sign.
order harvest 2field 0
expect orders.length == 0
expect fields.0.refusals == 1
tick 30 x100
expect stock.food == 3
)"),
              "");
}

TEST_F(EconomyRunnerTest, MarkersFollowTheRemainingHarvests)
{
    // After each finished harvest the field takes one worker fewer.
    struct Case
    {
        int harvestsDone;
        int accepted;
    };
    // The field holds three harvests, so it accepts 3 minus those already done: after two, only
    // the first of four orders leaves a marker.
    for (const Case c : {Case{0, 3}, Case{1, 2}, Case{2, 1}, Case{3, 0}})
    {
        CLevelRunner runner(options());
        ASSERT_TRUE(started(runner));
        auto* field = ketra::scene::nodeCast<game::GFieldNode>(runner.getScene()->getFields()[0]);
        ASSERT_NE(field, nullptr);
        // Uses up harvests without any walking, in the order a worker would cause them: marker
        // shown, work place taken, harvest finished. The place name itself is not needed here.
        for (int i = 0; i < c.harvestsDone; ++i)
        {
            field->showWorkerMarkers(true);
            field->getWorkPlaceName();
            field->finishHarvest();
        }
        std::string script = "start\n";
        // A tick after each order confirms it before the next one arrives, so the limit is checked
        // against markers and not against pending orders. The four ticks last 120 ms, too short
        // for any harvest to finish and change the count.
        for (int i = 0; i < 4; ++i)
            script += "order harvest 2field 0\ntick 30\n";
        script += "expect fields.0.marked == " + std::to_string(c.accepted) + "\n";
        EXPECT_EQ(play(runner, script), "") << c.harvestsDone;
    }
}

TEST_F(EconomyRunnerTest, PickupIsFetchedOnceAndItsWoodDelivered)
{
    CLevelRunner runner(options());
    ASSERT_TRUE(started(runner));
    // The pile is refused in two situations: while another order for it is still pending, and
    // after its claim has been confirmed. Wood goes from 2 to 3 once, and the closing 100 ticks
    // would reveal a second delivery.
    EXPECT_EQ(play(runner, R"(
start
# The level starts with 2 wood.
expect stock.wood == 2
expect pickups.0.unclaimed == true
# Two presses in one tick fetch it once.
order pickup 4wood 2
order pickup 4wood 2
expect orders.length == 1
tick 30
expect pickups.0.unclaimed == false
order pickup 4wood 2
expect orders.length == 0
tick 30 x200
expect cues contains Resource
expect pickups.0.visible == false
expect stock.wood == 3
tick 30 x100
expect stock.wood == 3
)"),
              "");
}

TEST_F(EconomyRunnerTest, WalkerCalledBackBeforeTakingAnythingComesHomeEmptyHanded)
{
    // Harvesters and fetchers go through the same call back, so one set of expectations serves
    // both: the field has neither marker nor place taken, and the pile is visible and free to be
    // claimed again.
    for (const char* order : {"order harvest 2field 0", "order pickup 4wood 2"})
    {
        CLevelRunner runner(options());
        ASSERT_TRUE(started(runner));
        ASSERT_EQ(play(runner, std::string("start\n") + order + "\ntick 30 x3\nexpect walkers.0.state == GoingOut\n"),
                  "")
            << order;
        game::GObjectCastleNode* castle = runner.getScene()->getCastle();
        // A worker sent to a pickup is listed among the field workers too, so index 0 is the only
        // walker in either case.
        castle->sendWorkerHome(castle->getFieldWorkers()[0]);
        EXPECT_EQ(play(runner, R"(
expect walkers.0.state == GoingHome
tick 30 x300
expect walkers.length == 0
expect workersAtHome == 1
expect stock.food == 0
expect stock.wood == 2
expect fields.0.marked == 0
expect fields.0.placed == 0
expect pickups.0.visible == true
expect pickups.0.unclaimed == true
)"),
                  "")
            << order;
    }
}

// A harvester hit by an enemy on his way or at work gives his place and his
// marker back: he brings nothing home, and the field takes three workers
// again.
TEST_F(EconomyRunnerTest, HarvesterHitByAnEnemyGivesHisPlaceBack)
{
    // 90 ms catches him on the way and 1800 ms at work. Even the second is early enough that no
    // harvest has finished, so stage and food must both stay 0.
    for (const char* walk : {"tick 30 x3\nexpect walkers.0.state == GoingOut\n",
                             "tick 30 x60\nexpect walkers.0.state == Working\n"})
    {
        CLevelRunner runner(options());
        ASSERT_TRUE(started(runner));
        ASSERT_EQ(play(runner, std::string("start\norder harvest 2field 0\n") + walk +
                                   "expect fields.0.marked == 1\nexpect fields.0.placed == 1\n"),
                  "")
            << walk;
        game::GObjectCastleNode* castle = runner.getScene()->getCastle();
        ASSERT_EQ(castle->getFieldWorkers().size(), 1u);
        game::GCastlePeopleNode* walker = castle->getFieldWorkers()[0];
        castle->onWorkerHit(walker);
        EXPECT_TRUE(walker->fled);
        // The marker and the place are checked before any tick, so they have to be released by the
        // hit itself and not on arrival. Three new orders being accepted and marked afterwards
        // proves that the lost trip used up none of the field's three harvests.
        EXPECT_EQ(play(runner, R"(
expect walkers.0.state == GoingHome
expect fields.0.marked == 0
expect fields.0.placed == 0
wait 20000 workersAtHome == 1
expect stock.food == 0
expect fields.0.stage == 0
order harvest 2field 0
order harvest 2field 0
order harvest 2field 0
expect orders.length == 3
tick 30
expect fields.0.marked == 3
)"),
                  "")
            << walk;
    }
}

// Two woodcutters at a grove: each one's chips fly at his own work place
// from the moment he starts, and stop at once when he is called off (sent
// home, or hit by an enemy).
TEST_F(EconomyRunnerTest, WoodcuttersChipsFlyAtTheirOwnWorkPlaces)
{
    SRunnerOptions withLooks = options();
    // Loads the template scene as well, because the chips belong to the grove's template and are
    // looked up there below.
    withLooks.templateFile = "scenes/TemplateCollection.kscn";
    CLevelRunner runner(withLooks);
    ASSERT_TRUE(started(runner));
    // The wood pile in front of the grove goes first: it blocks the way.
    ASSERT_EQ(play(runner, "start\nworkers 2\norder pickup 4wood 2\nwait 20000 stock.wood == 3\n"
                           "order harvest 5grove 2\norder harvest 5grove 2\ntick 30 x2\n"),
              "");
    game::GGamePlayScene* level = runner.getScene();
    game::GObjectCastleNode* castle = level->getCastle();
    game::GFieldNode* grove = nullptr;
    for (game::GFieldNode* field : level->getFields())
        if (field->getName() == core::NameId("5grove"))
            grove = field;
    ASSERT_NE(grove, nullptr);
    ASSERT_NE(grove->getTemplateRoot(), nullptr);
    scene::CBaseNode* splitters = grove->getTemplateRoot()->findChild(core::NameId("splitters"), 1);
    ASSERT_NE(splitters, nullptr);
    ASSERT_EQ(castle->getFieldWorkers().size(), 2u);
    // The walkers are noted before the loop, so index 0 and 1 keep meaning the same worker and
    // work place while calling them off changes what the castle does with them.
    const game::GCastlePeopleNode* walkers[2] = {castle->getFieldWorkers()[0], castle->getFieldWorkers()[1]};
    // The first one dispatched stands at the grove's first work place, the
    // second at its second.
    const char* chipsAt[2] = {"1", "2"};
    bool done[2] = {false, false};
    for (unsigned spent = 0; spent < 20000 && !(done[0] && done[1]); spent += 15)
    {
        // Steps of 15 ms let the state be seen soon after it changes, so the chips are checked
        // right on arrival and not somewhere in the middle of the work.
        runner.tick(15);
        for (int i = 0; i < 2; ++i)
        {
            auto* walker = const_cast<game::GCastlePeopleNode*>(walkers[i]);
            if (done[i] || walker->state != game::WS_WORKING)
                continue;
            // Set before the checks, so each worker is examined and called off exactly once. The
            // first is sent home and the second is hit, which covers both ways of stopping.
            done[i] = true;
            scene::CBaseNode* chips = splitters->findChild(core::NameId(chipsAt[i]), 1);
            ASSERT_NE(chips, nullptr);
            EXPECT_TRUE(chips->isVisible()) << "chips " << chipsAt[i] << " on arrival";
            if (i == 0)
                castle->sendWorkerHome(walker);
            else
                castle->onWorkerHit(walker);
            // No tick lies between the call and this check: the chips have to vanish within the
            // call itself.
            EXPECT_FALSE(chips->isVisible()) << "chips " << chipsAt[i] << " once called off";
        }
    }
    // The loop may also end on its time limit. Without this line, a worker who never started work
    // would skip his checks unnoticed.
    EXPECT_TRUE(done[0] && done[1]);
}

TEST_F(EconomyRunnerTest, PressesAloneHarvestTheFoodTheObjectiveAsks)
{
    CLevelRunner runner(options());
    ASSERT_TRUE(started(runner));
    // A press takes effect without a tick in the script. Six jobs result, the pile, three harvests
    // on 2field and two on 3field; the single worker has the pile, so five orders wait. The fields
    // then give 3 + 2 = 5 food, just what the objective asks, and the wood ends at 2 + 1 = 3.
    EXPECT_EQ(play(runner, R"(
start
# The pile is fetched once however often it is pressed; it comes first so
# that its wood is home before the food ends the level.
press 4wood
press 4wood
expect pickups.0.unclaimed == false
press 2field
expect fields.0.marked == 1
press 2field
press 2field
press 2field
expect fields.0.marked == 3
expect fields.0.refusals == 0
press 3field
press 3field
expect fields.1.marked == 2
expect orders.length == 5
# The fifth food meets the objective: the panel takes it off and the level
# has ended.
wait 48000 levelEnded == true
expect stock.food == 5
expect stock.wood == 3
expect objectives.length == 0
# An exhausted field refuses the press with its sign.
press 2field
expect fields.0.refusals == 1
expect orders.length == 0
)"),
              "");
}

TEST_F(EconomyRunnerTest, FetchedArtefactsUnlockTheirAltarsAndAreKeptInTheProfile)
{
    struct Case
    {
        const char* templateName;
        const char* script;
    };
    // The order matters because the cases share one player. The first expects achiv_artef_sun to
    // be false, so it must run before the sun artefact is fetched. In the second, the rain altar
    // is locked although the profile already has that achievement: the lock depends on what was
    // fetched in this level.
    const Case cases[] = {
        {"artef_rain", "expect altars.1.locked == false\nexpect altars.0.locked == true\n"
                       "expect achievements.achiv_artef_rain == true\nexpect achievements.achiv_artef_sun == false\n"},
        {"artef_sun", "expect altars.1.locked == true\nexpect altars.0.locked == false\n"
                      "expect achievements.achiv_artef_sun == true\n"},
        {"artef_unknown", "expect found.unknownArtefact == true\nexpect found.scrolls == 0\n"},
        {"artef_svitok", "expect found.scrolls == 1\nexpect found.unknownArtefact == false\n"},
    };
    for (const Case& c : cases)
    {
        auto data = game::test::CDataFixture::copyOf(kSourceData, std::string("artefact_") + c.templateName);
        const std::filesystem::path scene = data.assets() / "scenes" / "Scene1.kscn";
        // Turns the wood pile into the artefact while it keeps its name and position, so pressing
        // 4wood fetches it. The wood then stays at 2 since an artefact adds none.
        replaceIn(scene, R"(Value="resource_wood")", std::string("Value=\"") + c.templateName + "\"");
        const std::string altar = R"(<SceneNode Type="GWeatherTowerNode"><Properties><string Name="Name" Value="1rain"/>)"
                                  R"(<string Name="TemplateName" Value="altar_rain"/></Properties></SceneNode>)"
                                  R"(<SceneNode Type="GWeatherTowerNode"><Properties><string Name="Name" Value="1sun"/>)"
                                  R"(<string Name="TemplateName" Value="altar_sun"/></Properties></SceneNode>)";
        // Opens the empty altars node and puts the two altars inside. The rain altar is written
        // first, yet the script finds it at index 1 and the sun altar at 0.
        replaceIn(scene, R"(<string Name="Name" Value="altars"/></Properties></SceneNode>)",
                  R"(<string Name="Name" Value="altars"/></Properties>)" + altar + "</SceneNode>");
        CLevelRunner runner(options(data.dir()));
        ASSERT_TRUE(started(runner));
        ketra::CProfileManager* profiles = ketra::getDevice()->getProfileManager();
        // The player made for the first case is read back for the others.
        ASSERT_TRUE(profiles->hasProfile(u"Tess") || profiles->addProfile(u"Tess"));
        // The player must be active before the artefact is fetched, as the achievement is written
        // to the active profile.
        ASSERT_TRUE(profiles->setActiveProfile(u"Tess"));
        EXPECT_EQ(play(runner, std::string("start\nexpect altars.1.name == 1rain\nexpect altars.1.locked == true\n"
                                           "press 4wood\ntick 30 x300\nexpect stock.wood == 2\n"
                                           "expect cues contains Artefact\nexpect pickups.0.visible == false\n") +
                                   c.script),
                  "")
            << c.templateName;
        // What the profile holds was saved: a fresh read of the file has it.
        const bool rain = profiles->getActiveProfile()->getBool("achiv_artef_rain");
        // The value in memory was noted before this reload, and the profile is looked up anew
        // afterwards, so the comparison is between what was held and what the file gives back.
        ASSERT_TRUE(profiles->loadUserProfiles());
        ASSERT_NE(profiles->findProfile(u"Tess"), nullptr);
        EXPECT_EQ(profiles->findProfile(u"Tess")->getBool("achiv_artef_rain"), rain) << c.templateName;
    }
}
} // namespace
