// The scripts of levels 47 to 50 on small levels written for each case: the
// speakers and first enemies, the objects that go with another, the farm
// limits, level 47's hint, birdmen, lightning and scroll (also when two
// objects fall in one update), and level 50's wave cycle behind its hoard.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/scene/Animator.h"
#include "engine/scene/TextNode.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/objects/ObjectNode.h"
#include "game/scripts/TutorialLevel47.h"
#include "game/scripts/TutorialLevel48.h"
#include "game/scripts/TutorialLevel49.h"
#include "game/scripts/TutorialLevel50.h"
#include "game/units/EnemyController.h"
#include "game/units/EnemyNode.h"
#include "tests/game/scripts/ScriptFixture.h"

using namespace ketra;

namespace
{
class Levels47To50ScriptTest : public game::test::CScriptFixture
{
protected:
    // Stacks the points in one column: a count of 4 gives y 100, 220, 340 and 460. The count must
    // reach past the highest point the level uses, so level 47, whose first enemies stand at
    // points 1 to 3, needs four.
    void enemyPoints(int count)
    {
        for (int i = 0; i < count; ++i)
            enemyPoint(1220, 100 + 120 * i);
    }
};

// ---- all four levels -----------------------------------------------------------

struct SOpening
{
    int level;
    const char* left;
    const char* right;
    // The expected first enemies as kind@point, parted by spaces; compared as one string, so the
    // order counts too.
    const char* spawns;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. It puts the case into failure messages in readable form.
void PrintTo(const SOpening& c, std::ostream* out)
{
    *out << "level " << c.level;
}

class Levels47To50OpeningTest : public Levels47To50ScriptTest, public ::testing::WithParamInterface<SOpening>
{
};

TEST_P(Levels47To50OpeningTest, TheDialogHasItsSpeakersAndTheFirstEnemiesWaitForIt)
{
    const SOpening& c = GetParam();
    setLevel(c.level);
    dialog({"First line.", "Second line."});
    // One layout serves all four levels, so it has what the most demanding one uses: six obstacles
    // for level 47, and the gold pickup below for level 50.
    for (int i = 0; i < 6; ++i)
        obstacle(700, 100 + 100 * i);
    pickup("resource_gold", 1000, 420);
    enemyPoints(4);
    ASSERT_TRUE(start());
    ASSERT_NE(script(), nullptr);
    EXPECT_EQ(script()->getScriptLevel(), c.level);
    ASSERT_TRUE(script()->isDialogActive());
    EXPECT_EQ(speakers("tutorial"), c.left);
    EXPECT_EQ(speakers("tutorial_right"), c.right);
    EXPECT_EQ(spawns(), c.spawns);
    // Nothing moves on while the dialog is up.
    setActive(0, false);
    // Twenty seconds is far more than the 7000 ms that level 47's hint lasts, so a step timer that
    // ran behind the dialog would show.
    advance(20000);
    EXPECT_EQ(script()->getStepTimer(), 0u);
    // On level 47 the object cleared above would call a birdman at once, so an unchanged list
    // shows that this rule waits as well.
    EXPECT_EQ(spawns(), c.spawns);
    // Object 1 is the partner of object 0 on levels 48 to 50; it staying active shows that the
    // switch is held back by the dialog.
    EXPECT_TRUE(mapObject(1)->isActive());
}

INSTANTIATE_TEST_SUITE_P(Levels, Levels47To50OpeningTest,
                         ::testing::Values(SOpening{47, "ogreboss", "warrior", "ogre@1 ogre@2 ogre@3"},
                                           SOpening{48, "warrior", "teacher", "ogre@0 ogre@1 golem@2"},
                                           SOpening{49, "teacher", "warrior", "golem@0 golem@1 golem@2"},
                                           SOpening{50, "warrior", "teacher", "ogre@0 birdman@1 golem@2"}),
                         [](const ::testing::TestParamInfo<SOpening>& info) {
                             return "Level" + std::to_string(info.param.level);
                         });

// An object cleared takes its partner out of the way in the same update,
// once: the partner set back later stays.
struct SSwitch
{
    int level;
    // Both numbers are map object indices, given by the order in which the test places the
    // obstacles.
    unsigned trigger;
    unsigned partner;
};

void PrintTo(const SSwitch& c, std::ostream* out)
{
    *out << "level " << c.level << ", object " << c.trigger;
}

class Levels47To50SwitchTest : public Levels47To50ScriptTest, public ::testing::WithParamInterface<SSwitch>
{
};

TEST_P(Levels47To50SwitchTest, ClearingAnObjectTakesItsPartnerAlongOnce)
{
    const SSwitch& c = GetParam();
    setLevel(c.level);
    dialog({});
    obstacle(700, 300);        // 0
    obstacle(700, 400, false); // 1: hidden, lies on the second road
    obstacle(700, 500);        // 2
    obstacle(700, 600, false); // 3
    pickup("resource_gold", 1000, 420);
    enemyPoints(3);
    ASSERT_TRUE(start());
    advance(3000);
    // The hidden objects 1 and 3 must count as active too: being active is separate from being
    // visible. Without this check a partner that was off from the start would pass for a switched
    // one.
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_TRUE(mapObject(i)->isActive()) << i;

    setActive(c.trigger, false);
    advance(60);
    EXPECT_FALSE(mapObject(c.partner)->isActive());
    // This matters most on level 50, which has two pairs: clearing object 0 may take 1 but must
    // leave 2 and 3 alone, and the other way round.
    for (unsigned i = 0; i < 4; ++i)
        if (i != c.trigger && i != c.partner)
        {
            EXPECT_TRUE(mapObject(i)->isActive()) << "object " << i << " is no one's partner here";
        }

    // The trigger is still cleared at this point, so a rule that looked only at the trigger would
    // take the partner away again within the next second.
    setActive(c.partner, true);
    advance(1000);
    EXPECT_TRUE(mapObject(c.partner)->isActive()) << "the switch happens once";
}

// Level 47 has no entry, since clearing an object there calls birdmen or lightning; its own cases
// are further down. Level 50 is listed twice, once for each pair.
INSTANTIATE_TEST_SUITE_P(Levels, Levels47To50SwitchTest,
                         ::testing::Values(SSwitch{48, 0, 1}, SSwitch{49, 0, 1}, SSwitch{50, 0, 1}, SSwitch{50, 2, 3}),
                         [](const ::testing::TestParamInfo<SSwitch>& info) {
                             return "Level" + std::to_string(info.param.level) + "Object" +
                                    std::to_string(info.param.trigger);
                         });

// The farm button stays while fewer farms than the limit are ordered and
// closes with the last one the limit allows.
struct SFarmLimit
{
    int level;
    int limit;
};

void PrintTo(const SFarmLimit& c, std::ostream* out)
{
    *out << "level " << c.level << ", limit " << c.limit;
}

class Levels47To50FarmLimitTest : public Levels47To50ScriptTest, public ::testing::WithParamInterface<SFarmLimit>
{
};

TEST_P(Levels47To50FarmLimitTest, TheButtonClosesWithTheLastFarmTheLevelAllows)
{
    const SFarmLimit& c = GetParam();
    setLevel(c.level);
    dialog({});
    // One build place for each farm the level allows, 150 apart: a limit of 3 gives x 430, 580 and
    // 730. The loop below uses each place once.
    std::vector<int> places;
    for (int i = 0; i < c.limit; ++i)
        places.push_back(building("GBuildingNode", "build_place", 430 + 150 * i, 250));
    ASSERT_TRUE(startWithFarmRule(100, 100));
    for (int ordered = 1; ordered <= c.limit; ++ordered)
    {
        SCOPED_TRACE(ordered);
        // The player's release after the press closes the build menu.
        ASSERT_EQ(run(farmOrder(places[ordered - 1], ordered, "mouse up 100 740")), "");
        advance(60);
        // With a limit of 3 the button is expected open, open, closed after orders 1, 2 and 3;
        // with level 47's limit of 1 the very first order closes it.
        EXPECT_EQ(farmButton(), ordered < c.limit);
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, Levels47To50FarmLimitTest,
                         ::testing::Values(SFarmLimit{47, 1}, SFarmLimit{48, 2}, SFarmLimit{49, 3}, SFarmLimit{50, 2}),
                         [](const ::testing::TestParamInfo<SFarmLimit>& info) {
                             return "Level" + std::to_string(info.param.level);
                         });

// ---- level 47 ----------------------------------------------------------------

class Level47Test : public Levels47To50ScriptTest
{
protected:
    // The champion's lightning: hidden until it strikes.
    static constexpr const char* kChampion =
        R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="immune_ogre"/><vector3d Name="Position" Value="1150;330;0"/></Properties>)"
        R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="lightning"/><bool Name="Visible" Value="false"/></Properties>)"
        R"(<States><State Name="work"><StartAnimator Type="SetProps"><bool Name="Visible" Value="true"/></StartAnimator></State>)"
        R"(<State Name="default"><StartAnimator Type="SetProps"><bool Name="Visible" Value="false"/></StartAnimator></State></States>)"
        R"(</SceneNode></SceneNode>)";

    // Sets up level 47 without starting it, so a test can still choose the number of objects,
    // leave out the champion or turn hints off before it calls start().
    void buildLevel(unsigned objects = 6, bool champion = true, bool hints = true)
    {
        setLevel(47);
        dialog({});
        setHintsSetting(hints);
        text("Monolog47_1", "Break four and the sky strikes.");
        // Three objects to a row: object 4 stands at x 650 + 80 * 1 = 730 and y 250 + 200 * 1 =
        // 450.
        for (unsigned i = 0; i < objects; ++i)
            obstacle(650 + 80 * static_cast<int>(i % 3), 250 + 200 * static_cast<int>(i / 3));
        // The level's first ogres take points 1 to 3, and point 0 is where the birdmen appear.
        enemyPoints(4);
        if (champion)
            levelChild(kChampion);
    }
    game::QXTutorial_level47* script47() const { return scriptAs<game::QXTutorial_level47>(); }
    // Follows the node names in kChampion, so it is of use only in a level built with the
    // champion.
    scene::CBaseNode* lightning() const { return levelPart({"immune_ogre", "lightning"}); }
};

class Level47HintTest : public Level47Test, public ::testing::WithParamInterface<bool>
{
};

TEST_P(Level47HintTest, TheOpeningHintShowsWithItsButtonForSevenSeconds)
{
    const bool hints = GetParam();
    buildLevel(6, true, hints);
    ASSERT_TRUE(start());
    ASSERT_NE(script47(), nullptr);
    // Step 2 is the one that shows the hint. It is reached with hints off as well, so both runs
    // can be timed in the same way.
    ASSERT_TRUE(advanceUntil([&] { return script47()->getStep() == 2; }, 1000));
    // The setting decides only whether the panel is seen; the steps and their seven seconds are
    // the same either way.
    EXPECT_EQ(hudVisible("tutorial_list"), hints);
    EXPECT_EQ(hudVisible("tutorial_list", "button"), hints);
    if (hints)
    {
        EXPECT_EQ(hudText("tutorial_list"), "Break four and the sky strikes.");
        auto* text = scene::nodeCast<scene::CTextNode>(hud("tutorial_list", "text"));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->getVerticalAlignment(), 0);
    }
    // The step timer restarted with the hint: it goes at 7000 ms.
    const unsigned shown = timeUntil([&] { return script47()->getStep() == 3; }, 8000);
    EXPECT_GE(shown, 6900u);
    EXPECT_LE(shown, 7100u);
    EXPECT_FALSE(hudVisible("tutorial_list"));
}

INSTANTIATE_TEST_SUITE_P(HintsOnAndOff, Level47HintTest, ::testing::Bool());

// Objects cleared in groups, each group in one update: how many birdmen are
// on the map after each group and whether the lightning has started.
struct SClearing
{
    // Becomes the end of the test's name, so it must be unique and hold only characters GoogleTest
    // accepts there, which rules out spaces.
    const char* name;
    std::vector<std::vector<unsigned>> groups;
    // Running totals, not the number added by each group. This list and the next need one entry
    // for each group, as the test reads all three with the same index.
    std::vector<int> birdmen;
    std::vector<bool> lightning;
};

void PrintTo(const SClearing& c, std::ostream* out)
{
    *out << c.name;
}

class Level47ClearingTest : public Level47Test, public ::testing::WithParamInterface<SClearing>
{
};

TEST_P(Level47ClearingTest, EveryClearedObjectButTheFourthCallsABirdmanAndTheFourthTheLightning)
{
    const SClearing& c = GetParam();
    buildLevel();
    ASSERT_TRUE(start());
    auto* script = script47();
    ASSERT_NE(script, nullptr);
    advance(60);
    EXPECT_EQ(stateOf(lightning()), "");
    for (size_t g = 0; g < c.groups.size(); ++g)
    {
        SCOPED_TRACE(g);
        // No time passes between the objects of a group, so the script meets them all in the same
        // update and has to work through the count one by one.
        for (unsigned index : c.groups[g])
            setActive(index, false);
        advance(60);
        // In the case with {3, 4} the count goes from 3 to 5: the fourth brings the lightning and
        // the fifth a birdman, so the total rises from 3 to 4, not to 5.
        EXPECT_EQ(enemiesOfKind("birdman"), c.birdmen[g]);
        EXPECT_EQ(script->isLightningStarted(), c.lightning[g]);
        // Each group takes only 60 ms, so even one by one the last check comes well before the
        // three seconds between strike and scroll are over.
        EXPECT_FALSE(level()->hasScroll(0)) << "the scroll waits for the strike";
    }
    EXPECT_EQ(script->getClearedCount(), 6);
    // Each birdman comes from the cliffs.
    const auto& enemies = level()->getEnemyController()->getEnemies();
    // The list also holds the ogres from the level's start at points 1 to 3, hence the check of
    // the kind first.
    for (unsigned i = 0; i < enemies.size(); ++i)
        if (enemies[i]->getKindName() == "birdman")
        {
            EXPECT_EQ(enemies[i]->getSpawnIndex(), 0);
        }
}

// What counts is how many objects are gone, not which: "FourAtOnce" begins with 5, 4, 3 and 2 and
// still gets three birdmen and the lightning. All six together give 6 - 1 = 5 birdmen.
INSTANTIATE_TEST_SUITE_P(Groups, Level47ClearingTest,
                         ::testing::Values(SClearing{"OneByOne",
                                                     {{0}, {1}, {2}, {3}, {4}, {5}},
                                                     {1, 2, 3, 3, 4, 5},
                                                     {false, false, false, true, true, true}},
                                           SClearing{"ThirdToFifthInOneUpdate",
                                                     {{0}, {1}, {2}, {3, 4}, {5}},
                                                     {1, 2, 3, 4, 5},
                                                     {false, false, false, true, true}},
                                           SClearing{"FourAtOnce", {{5, 4, 3, 2}, {1, 0}}, {3, 5}, {true, true}},
                                           SClearing{"AllAtOnce", {{0, 1, 2, 3, 4, 5}}, {5}, {true}}),
                         [](const ::testing::TestParamInfo<SClearing>& info) { return std::string(info.param.name); });

TEST_F(Level47Test, TheScrollComesThreeSecondsAfterTheStrikeAndTheLightningStops)
{
    buildLevel();
    ASSERT_TRUE(start());
    auto* script = script47();
    ASSERT_NE(script, nullptr);
    advance(60);
    // The count passes from 3 to 5 in one update: the strike still comes.
    for (unsigned index : {0u, 1u, 2u})
    {
        setActive(index, false);
        advance(60);
    }
    setActive(3, false);
    setActive(4, false);
    const unsigned strike = timeUntil([&] { return script->isLightningStarted(); }, 1000);
    ASSERT_TRUE(script->isLightningStarted());
    EXPECT_EQ(stateOf(lightning()), "work");
    EXPECT_TRUE(lightning()->isVisible());
    EXPECT_LT(script->getStepTimer(), 60u) << "the strike restarts the step timer";

    // The time from the clearing to the strike is added in, so the wait is measured from the
    // moment the fifth object fell; the window around 3000 ms leaves room for that.
    const unsigned wait = strike + timeUntil([&] { return level()->hasScroll(0); }, 4000);
    EXPECT_GE(wait, 2940u);
    EXPECT_LE(wait, 3090u);
    EXPECT_TRUE(script->isScrollDone());
    EXPECT_EQ(stateOf(lightning()), "default");
    EXPECT_FALSE(lightning()->isVisible());

    // Nothing strikes twice.
    setActive(5, false);
    // Longer than the three seconds from strike to scroll, so a second round would have had time
    // to show itself.
    advance(4000);
    EXPECT_EQ(stateOf(lightning()), "default");
    // Six objects are cleared by now and the fourth called the lightning instead, which leaves
    // five birdmen.
    EXPECT_EQ(enemiesOfKind("birdman"), 5);
}

TEST_F(Level47Test, AShortObjectListNeverReachesTheStrike)
{
    // Three objects: the count never reaches four.
    buildLevel(3, false);
    ASSERT_TRUE(start());
    auto* script = script47();
    ASSERT_NE(script, nullptr);
    for (unsigned index : {0u, 1u, 2u})
        setActive(index, false);
    // The objects fell together at the start of this wait, so a strike and the scroll three
    // seconds after it would both fit into five seconds.
    advance(5000);
    EXPECT_EQ(script->getClearedCount(), 3);
    EXPECT_EQ(enemiesOfKind("birdman"), 3);
    EXPECT_FALSE(script->isLightningStarted());
    EXPECT_FALSE(level()->hasScroll(0));
}

TEST_F(Level47Test, WithoutTheChampionTheScrollStillComes)
{
    buildLevel(6, false);
    ASSERT_TRUE(start());
    auto* script = script47();
    ASSERT_NE(script, nullptr);
    // Read after the start, so warnings given while the level was set up do not count; only one
    // raised by the strike can make the number grow.
    const u32 before = script->getWarningCount();
    for (unsigned index : {0u, 1u, 2u, 3u})
        setActive(index, false);
    advance(60);
    EXPECT_TRUE(script->isLightningStarted());
    EXPECT_GT(script->getWarningCount(), before) << "the missing champion is reported";
    // The scroll depends on the strike's timer and not on the lightning node, so a level without
    // the champion can still be played on.
    EXPECT_TRUE(advanceUntil([&] { return level()->hasScroll(0); }, 3100));
}

// ---- level 50 ----------------------------------------------------------------

class Level50Test : public Levels47To50ScriptTest
{
protected:
    void buildLevel()
    {
        setLevel(50);
        dialog({});
        // Four obstacles cover both switch pairs of the level, 0 with 1 and 2 with 3; the three
        // enemy points match its three first enemies.
        for (int i = 0; i < 4; ++i)
            obstacle(700, 250 + 100 * i);
        pickup("resource_gold", 1000, 420); // pickup 0: the hoard
        enemyPoints(3);
    }
    // Hiding the pickup is enough for the script to see the hoard as taken, so no unit has to walk
    // there. The index is not checked: buildLevel() must have run before.
    void takeHoard() { level()->getPickups()[0]->setVisible(false); }
    game::QXTutorial_level50* script50() const { return scriptAs<game::QXTutorial_level50>(); }
};

TEST_F(Level50Test, NoWaveComesWhileTheHoardLies)
{
    buildLevel();
    ASSERT_TRUE(start());
    ASSERT_NE(script50(), nullptr);
    killAllNow();
    // Two waves would fit into this time at seventy seconds each. The map was emptied first, so
    // the hoard alone is left to hold them back.
    advance(150000);
    EXPECT_EQ(enemyCount(), 0);
    EXPECT_EQ(script50()->getStepTimer(), 0u);
}

TEST_F(Level50Test, OnceTheHoardIsTakenTheFourKindsComeInTurnFromTheEast)
{
    buildLevel();
    ASSERT_TRUE(start());
    auto* script = script50();
    ASSERT_NE(script, nullptr);
    // The three first enemies would hold the clock, so they have to go before the hoard is taken
    // or the first wait would not be seventy seconds.
    killAllNow();
    takeHoard();
    // The clock runs from the hoard's taking, and again from each wave on,
    // the wave's fall included (one enemy or none on the map).
    unsigned sinceLast = 0;
    // The fifth entry is the first kind again and shows that the cycle wraps round after the ent.
    for (const char* kind : {"ogre", "birdman", "golem", "ent", "ogre"})
    {
        SCOPED_TRACE(kind);
        // The fall of the last wave is part of the seventy seconds: if it took 1500 ms, the new
        // wave is due after another 68500 ms and the sum is 70000.
        const unsigned wait = sinceLast + timeUntil([&] { return enemyCount() == 1; }, 71000);
        EXPECT_GE(wait, 69900u);
        EXPECT_LE(wait, 70100u);
        EXPECT_EQ(spawns(), std::string(kind) + "@0");
        EXPECT_LT(script->getStepTimer(), 100u);
        level()->killAllEnemies();
        sinceLast = timeUntil([&] { return enemyCount() == 0; }, 5000);
        ASSERT_EQ(enemyCount(), 0);
    }
    // Five waves have come and the index wraps after four kinds: 5 - 4 = 1, the birdman's place in
    // the order.
    EXPECT_EQ(script->getWaveIndex(), 1);
}

TEST_F(Level50Test, TwoEnemiesOnTheMapHoldTheClock)
{
    buildLevel();
    ASSERT_TRUE(start());
    auto* script = script50();
    ASSERT_NE(script, nullptr);
    takeHoard();
    // The three of the start hold it from the first update.
    advance(80000);
    EXPECT_EQ(script->getStepTimer(), 0u);
    EXPECT_EQ(enemyCount(), 3);

    // One left: the clock runs, and a second one holds it again.
    killAllNow();
    ASSERT_NE(addEnemy(1, "ogre"), nullptr);
    // Stays below the seventy seconds, so no wave comes and the clock can be read while it is part
    // of the way through.
    advance(30000);
    const unsigned held = script->getStepTimer();
    EXPECT_GE(held, 29900u);
    ASSERT_NE(addEnemy(2, "ogre"), nullptr);
    advance(60000);
    // The clock is paused, not set back: it keeps its thirty seconds. Had it run on, 30 + 60 = 90
    // seconds would have brought a wave and a third enemy.
    EXPECT_EQ(script->getStepTimer(), held);
    EXPECT_EQ(enemyCount(), 2);
}
} // namespace
