// The scripts of levels 31 to 35 on small levels written for each case:
// the yeti waves and their timers, the balloons that hold obstacles and a pile
// up and set them back, the golem's hand, the rock with its two switches,
// and the hints with hints on and off.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/scene/Animator.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/objects/ObjectNode.h"
#include "game/scripts/TutorialLevel31.h"
#include "game/scripts/TutorialLevel32.h"
#include "game/scripts/TutorialLevel33.h"
#include "game/scripts/TutorialLevel34.h"
#include "game/scripts/TutorialLevel35.h"
#include "game/units/EnemyController.h"
#include "game/units/EnemyNode.h"
#include "game/units/MainAltarNode.h"
#include "game/units/WarriorController.h"
#include "tests/game/scripts/ScriptFixture.h"

using namespace ketra;

namespace
{
// Builds a small level for each case, starts its script, then changes the map by hand and checks
// what the script does in answer. A test adds the level's objects, texts and enemy points first,
// calls start(), and only then fetches the script with scriptAs(). Map objects are addressed by
// the order in which buildLevel() added them, so a new object goes at the end or the numbers in
// the tests shift. setActive(index, false) stands for an object cleared, opened or held, and
// advance() lets the game time pass in which the script notices it. The results are read from
// spawns(), stateOf(), the hint panel and the script's own timers and flags.
class Levels31To35ScriptTest : public game::test::CScriptFixture
{
protected:
    // Passes on the number that object() gives. The tests name balloons by literal number, so the
    // place of this call among the other object calls matters.
    int balloon(int x, int y) { return object("GObjectAerostatNode", "aerostat", x, y); }
    // The part of a map object's look.
    static scene::CBaseNode* part(const game::GObjectNode* object, const char* name)
    {
        // A null object, or one without a template root, gives null here, so a test can assert on
        // the part before using it, as the level 35 balloon test does.
        scene::CBaseNode* root = object ? object->getTemplateRoot() : nullptr;
        return root ? root->findChild(core::NameId(name), 1) : nullptr;
    }
    // Every enemy on the map counted as a warrior's kill, then removed.
    void killAsWarriors()
    {
        // The list is held by reference and killEnemies() empties it, so the kills must be counted
        // first; after the removal the loop would find nobody to count.
        const auto& enemies = level()->getEnemyController()->getEnemies();
        for (unsigned i = 0; i < enemies.size(); ++i)
            level()->getWarriorController()->countKill(enemies[i]);
        killEnemies();
    }
};

// ---- level 31 ----------------------------------------------------------------

class Level31Test : public Levels31To35ScriptTest
{
protected:
    // The points stand at y = 150, 300, 450 and 600, so point 3 is the southernmost one. With
    // enemyPoints false the script has nowhere to send a yeti. The hints setting is made before
    // start(), so the script runs under it from its first update.
    void buildLevel(bool hints, bool enemyPoints = true)
    {
        setLevel(31);
        dialog({});
        setHintsSetting(hints);
        text("Monolog31_1", "The altar stands.");
        text("Monolog31_2", "The crate is open.");
        obstacle(700, 300); // 0: thaws with 1
        obstacle(800, 300); // 1
        obstacle(700, 600); // 2: the south road
        obstacle(800, 600); // 3: the crate
        building("GMainAltarNode", "altar_main", 500, 250);
        if (enemyPoints)
            for (int i = 0; i < 4; ++i)
                enemyPoint(1200, 150 + 150 * i);
    }
    game::GMainAltarNode* altar() const { return level()->getMainAltar(); }
};

TEST_F(Level31Test, TheCycleWaitsMoreThanSevenSecondsOfEmptyMap)
{
    // Without enemy points no yeti ever arrives, so the map stays empty
    // and the cycle's timer shows plainly; the script is stepped by hand to
    // reach the limit to the millisecond.
    buildLevel(true, false);
    ASSERT_TRUE(start());
    auto* script = scriptAs<game::QXTutorial_level31>();
    ASSERT_NE(script, nullptr);
    advance(3000);
    // The next step passes in what is left up to 7000, which makes sense only while the timer is
    // still below it.
    ASSERT_LT(script->getStepTimer(), 7000u);
    // With 3000 ms on the timer this would be one step of 4000 ms. Calling update() directly keeps
    // the game's own step length from carrying the timer past the limit.
    script->update(7000 - script->getStepTimer());
    EXPECT_EQ(script->getStepTimer(), 7000u);
    EXPECT_EQ(script->getWaveIndex(), 0) << "exactly 7000 ms is not enough";
    script->update(1);
    EXPECT_EQ(script->getWaveIndex(), 1);
    EXPECT_EQ(script->getStepTimer(), 0u);
    // The timer restarted at 0, so each step of 7001 ms passes the limit once: the index goes from
    // 1 to 2, then from 2 back to 0.
    script->update(7001);
    script->update(7001);
    EXPECT_EQ(script->getWaveIndex(), 0) << "the cycle has three waves";
}

TEST_F(Level31Test, WavesComeFromTheirPointsAndTheThirdFromTheSouthOnceItsRoadIsOpen)
{
    buildLevel(true);
    ASSERT_TRUE(start());
    auto* script = scriptAs<game::QXTutorial_level31>();
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(spawns(), "yeti@0");
    // No wave while a yeti walks, however long.
    advance(9000);
    EXPECT_EQ(spawns(), "yeti@0");

    // One turn of the cycle: whether the south road (object 2) is open by then, and the spawns
    // expected in the order they come.
    struct SWave
    {
        bool southOpen;
        const char* expected;
    };
    // Six rows make two turns of the three waves. The first two waves are the same in both turns,
    // so the road does not touch them; the third changes its first yeti from point 0 to point 3
    // once the road is open.
    for (const SWave& wave : {SWave{false, "yeti@1 yeti@2"}, SWave{false, "yeti@2 yeti@1"},
                              SWave{false, "yeti@0 yeti@1"}, SWave{true, "yeti@1 yeti@2"},
                              SWave{true, "yeti@2 yeti@1"}, SWave{true, "yeti@3 yeti@1"}})
    {
        if (wave.southOpen)
            setActive(2, false);
        // The wait runs on an empty map, so the last wave has to go before the next can come. It
        // also leaves just the new wave in spawns().
        killEnemies();
        ASSERT_EQ(enemyCount(), 0);
        // The limit is a little over 7000 ms, and the 100 ms on top is slack for the game's steps.
        // There is no lower bound, because part of the wait can pass inside killEnemies().
        ASSERT_LE(timeUntil([&] { return enemyCount() > 0; }, 8000), 7100u);
        EXPECT_EQ(spawns(), wave.expected);
    }
}

// Object 0 is first seen standing after 60 ms of play, so its later disappearance can only follow
// from object 1 being cleared.
TEST_F(Level31Test, TheEastGateThawsWithTheDam)
{
    buildLevel(true);
    ASSERT_TRUE(start());
    advance(60);
    EXPECT_TRUE(objectActive(0));
    setActive(1, false);
    advance(30);
    EXPECT_FALSE(objectActive(0));
    // Once only: the gate set back stays.
    setActive(0, true);
    advance(30);
    EXPECT_TRUE(objectActive(0));
}

class Level31HintsTest : public Level31Test, public ::testing::WithParamInterface<bool>
{
};

// Runs the same events with hints on and off. The crate is opened before the altar is repaired, so
// its text is already on the panel when the altar's text replaces it and the countdown begins.
// With hints off the panel stays hidden throughout, yet the altar step still has to be completed.
TEST_P(Level31HintsTest, TheAltarHintComesOnRepairAndTheCrateHintWaitsForItsTimer)
{
    const bool hints = GetParam();
    buildLevel(hints);
    ASSERT_TRUE(start());
    auto* script = scriptAs<game::QXTutorial_level31>();
    ASSERT_NE(script, nullptr);
    ASSERT_NE(altar(), nullptr);
    ASSERT_TRUE(altar()->isBroken());

    // The crate opened while the altar is still broken: its hint stays.
    setActive(3, false);
    advance(30);
    EXPECT_EQ(hudVisible("tutorial_list"), hints);
    if (hints)
    {
        EXPECT_EQ(hudText("tutorial_list"), "The crate is open.");
    }
    advance(12000);
    EXPECT_EQ(hudVisible("tutorial_list"), hints) << "no timer runs before the altar stands";
    // After twelve seconds the value is still 1, so the timer has been set going by the hint but
    // is not counting yet. With hints off it stays at 0.
    EXPECT_EQ(script->getHintTimer(), hints ? 1 : 0);

    altar()->setBroken(false);
    ASSERT_TRUE(advanceUntil([&] { return !script->isAltarHintPending(); }, 1000));
    EXPECT_EQ(hudVisible("tutorial_list"), hints);
    if (hints)
    {
        EXPECT_EQ(hudText("tutorial_list"), "The altar stands.");
    }
    // Seven seconds later the panel goes.
    advance(6900);
    // 6900 ms after the altar's hint the panel is still up; the next 120 ms bring the total to
    // 7020, just past seven seconds.
    EXPECT_EQ(hudVisible("tutorial_list"), hints);
    advance(120);
    EXPECT_FALSE(hudVisible("tutorial_list"));
    EXPECT_EQ(script->getHintTimer(), 0);
}
INSTANTIATE_TEST_SUITE_P(HintsOnAndOff, Level31HintsTest, ::testing::Bool());

// The repair comes before any game time has passed and the crate is never opened, so the altar's
// hint is shown not to depend on the crate's.
TEST_F(Level31Test, AnAltarRepairedFromTheStartGivesItsHintAtOnce)
{
    buildLevel(true);
    ASSERT_TRUE(start());
    ASSERT_NE(altar(), nullptr);
    altar()->setBroken(false);
    auto* script = scriptAs<game::QXTutorial_level31>();
    ASSERT_TRUE(advanceUntil([&] { return !script->isAltarHintPending(); }, 1000));
    EXPECT_TRUE(hudVisible("tutorial_list"));
    EXPECT_EQ(hudText("tutorial_list"), "The altar stands.");
}

// Level 31 allows two farms, level 32 one: after one order the button
// stays for the first and closes for the second.
class FarmLimitTest : public Levels31To35ScriptTest, public ::testing::WithParamInterface<std::pair<int, bool>>
{
};

TEST_P(FarmLimitTest, OneFarmOrderLeavesTheButtonOnlyBelowTheLimit)
{
    const auto [levelNumber, openAfterOne] = GetParam();
    setLevel(levelNumber);
    dialog({});
    // The number is kept because the farm order below has to name this building place.
    const int place = building("GBuildingNode", "build_place", 430, 300);
    ASSERT_TRUE(startWithFarmRule(30));
    EXPECT_EQ(run(farmOrder(place, 1)), "");
    advance(60);
    EXPECT_EQ(farmButton(), openAfterOne);
}
INSTANTIATE_TEST_SUITE_P(Levels31And32, FarmLimitTest,
                         ::testing::Values(std::pair{31, true}, std::pair{32, false}));

// ---- level 32 ----------------------------------------------------------------

class Level32Test : public Levels31To35ScriptTest
{
protected:
    // The balloons form a chain. Clearing object 0 lowers A, which carries object 1; clearing 1
    // lowers B, which carries object 2; clearing 2 lowers C, which carries the pile. The positions
    // given here are also the ones the loads return to, so the expected coordinates in the balloon
    // test depend on them.
    void buildLevel(bool hints)
    {
        setLevel(32);
        dialog({});
        setHintsSetting(hints);
        withWarriors();
        text("Monolog32_1", "The hand is open.");
        object("GObjectDamNode", "dam", 600, 200, "", false); // 0: hidden
        obstacle(650, 350);                                   // 1: on A
        obstacle(650, 500);                                   // 2: on B
        obstacle(500, 650);                                   // 3
        balloon(800, 300);                                      // 4: A
        balloon(900, 400);                                      // 5: B
        balloon(1000, 500);                                     // 6: C
        obstacle(1100, 250);                                  // 7: the den
        pickup("resource_food", 1100, 600);                   // pickup 0: on C
        enemyPoint(1200, 150);
        enemyPoint(1200, 700);
        // The node names must match the path used by hand(). The states do no more than set
        // Visible, which is enough because the tests read the name of the current state and not a
        // picture.
        levelChild(
            R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="tutorial"/></Properties>)"
            R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="golem"/></Properties>)"
            R"(<SceneNode Type="SpriteNode"><Properties><string Name="Name" Value="hand"/></Properties><States>)"
            R"(<State Name="open"><StartAnimator Type="SetProps"><bool Name="Visible" Value="true"/></StartAnimator></State>)"
            R"(<State Name="close"><StartAnimator Type="SetProps"><bool Name="Visible" Value="true"/></StartAnimator></State>)"
            R"(</States></SceneNode></SceneNode></SceneNode>)");
    }
    scene::CBaseNode* hand() const { return levelPart({"tutorial", "golem", "hand"}); }
};

// Follows each load through its whole way: hung on a platform at the start, carried down when the
// obstacle before it is cleared, and put back under the level root when the balloon itself goes
// inactive. Sinking and being done are separate events, so the "down" state alone does not release
// a load.
TEST_F(Level32Test, TheBalloonsHoldTheirLoadsAndSetThemBackWhereTheyLay)
{
    buildLevel(true);
    ASSERT_TRUE(start());
    scene::CBaseNode* root = level()->getLevelRoot();
    game::GObjectNode* object1 = mapObject(1);
    game::GObjectNode* object2 = mapObject(2);
    game::GResourceNode* pile = level()->getPickups()[0];
    // The loads ride on the platforms at their places.
    EXPECT_EQ(scene::CBaseNode::getParentOf(object1), part(mapObject(4), "img"));
    EXPECT_EQ(scene::CBaseNode::getParentOf(object2), part(mapObject(5), "img"));
    EXPECT_EQ(scene::CBaseNode::getParentOf(pile), part(mapObject(6), "img"));
    // A load on a balloon has the position of a named child of the same "img" part, "4" for the
    // obstacle and "5" for the pile. The value is therefore relative to the platform and not to
    // the level.
    EXPECT_EQ(object1->getPosition(), part(mapObject(4), "img")->findChild(core::NameId("4"), 1)->getPosition());
    EXPECT_EQ(pile->getPosition(), part(mapObject(6), "img")->findChild(core::NameId("5"), 1)->getPosition());
    EXPECT_FALSE(objectActive(7));

    // Each cleared obstacle lets its balloon sink; each balloon that is
    // done sets its load back under the level root.
    struct SStep
    {
        unsigned cleared, balloon;
    };
    // The state is checked as empty just before each clearing, so a balloon that sank one step too
    // early would be caught.
    for (const SStep& step : {SStep{0, 4}, SStep{1, 5}, SStep{2, 6}})
    {
        EXPECT_EQ(stateOf(part(mapObject(step.balloon), "img")), "");
        setActive(step.cleared, false);
        advance(30);
        EXPECT_EQ(stateOf(part(mapObject(step.balloon), "img")), "down") << "balloon " << step.balloon;
    }
    // A pivot other than zero is needed to make the correction visible, and it has to be in place
    // before the balloon is done, since the correction is made at that moment.
    object1->setPivotPoint(core::vector2df(10, 6));
    setActive(4, false);
    advance(30);
    EXPECT_EQ(scene::CBaseNode::getParentOf(object1), root);
    // The load goes to its old place plus 2, less its pivot: x = 650 + 2 - 10 = 642 and y = 350 +
    // 2 - 6 = 346. The pivot is then reset to zero, so the correction is not applied twice.
    EXPECT_EQ(object1->getPosition(), core::vector3df(650 - 8, 350 - 4, 0));
    EXPECT_EQ(object1->getPivotPoint(), core::vector2df(0, 0));
    setActive(5, false);
    advance(30);
    EXPECT_EQ(scene::CBaseNode::getParentOf(object2), root);
    // No pivot was set on this one, so just the offset of 2 remains: 652 and 502.
    EXPECT_EQ(object2->getPosition(), core::vector3df(650 + 2, 500 + 2, 0));
    setActive(6, false);
    advance(30);
    EXPECT_EQ(scene::CBaseNode::getParentOf(pile), root);
    // The pile returns to exactly the place it was given, without the offset that the obstacles
    // get.
    EXPECT_EQ(pile->getPosition(), core::vector3df(1100, 600, 0));
    // Set back once: an obstacle moved afterwards stays where it is put.
    object1->setPosition(core::vector3df(1, 1, 0));
    advance(30);
    EXPECT_EQ(object1->getPosition(), core::vector3df(1, 1, 0));
}

// The fourth obstacle has index 3. No balloon is touched, so the hidden object depends on that
// obstacle alone.
TEST_F(Level32Test, TheHiddenObstacleShowsOnceTheFourthIsCleared)
{
    buildLevel(true);
    ASSERT_TRUE(start());
    advance(30);
    EXPECT_FALSE(mapObject(0)->isVisible());
    setActive(3, false);
    advance(30);
    EXPECT_TRUE(mapObject(0)->isVisible());
}

class Level32HintsTest : public Level32Test, public ::testing::WithParamInterface<bool>
{
};

// Six seconds with the pile in place bring no golem, so it is the taking that starts the scene.
// Hiding the pile is how the test takes it. From there the script opens the hand, sends one golem
// to each of the two points, waits for two kills and then closes the hand after a delay.
TEST_P(Level32HintsTest, TakingThePileOpensTheHandForTwoGolemsAndItClosesAfterTheSecondKill)
{
    const bool hints = GetParam();
    buildLevel(hints);
    ASSERT_TRUE(start());
    auto* script = scriptAs<game::QXTutorial_level32>();
    ASSERT_NE(script, nullptr);
    ASSERT_NE(hand(), nullptr);
    advance(6000);
    EXPECT_EQ(enemyCount(), 0);
    EXPECT_EQ(stateOf(hand()), "");

    level()->getPickups()[0]->setVisible(false);
    ASSERT_TRUE(advanceUntil([&] { return !script->isHandPending(); }, 1000));
    EXPECT_EQ(stateOf(hand()), "open");
    EXPECT_EQ(spawns(), "golem@0 golem@1");
    EXPECT_EQ(hudVisible("tutorial_list"), hints);
    if (hints)
    {
        EXPECT_EQ(hudText("tutorial_list"), "The hand is open.");
        // Shown for five seconds.
        advance(4900);
        EXPECT_TRUE(hudVisible("tutorial_list"));
        // 4900 + 150 = 5050 ms, just past the five seconds.
        advance(150);
        EXPECT_FALSE(hudVisible("tutorial_list"));
    }

    killAsWarriors();
    // Makes sure the count the script waits for was reached; otherwise the flags below would say
    // nothing about the closing.
    ASSERT_GE(level()->getWarriorController()->getEnemiesKilled(), 2);
    EXPECT_FALSE(script->isKillsPending());
    // killEnemies took 3500 ms: the hand closed 3000 ms after the kills.
    EXPECT_FALSE(script->isHandClosePending());
    EXPECT_EQ(stateOf(hand()), "close");
}
INSTANTIATE_TEST_SUITE_P(HintsOnAndOff, Level32HintsTest, ::testing::Bool());

// The pile is left alone, so the hand never opens, and yetis are killed in place of golems. The
// kill count alone starts the closing, whatever was killed, and the hand goes straight to "close"
// while its opening is still pending.
TEST_F(Level32Test, TheCloseTimerStartsAtTheSecondKillEvenWithTheHandShut)
{
    buildLevel(true);
    ASSERT_TRUE(start());
    auto* script = scriptAs<game::QXTutorial_level32>();
    ASSERT_NE(script, nullptr);
    addEnemy(0, "yeti");
    addEnemy(1, "yeti");
    killAsWarriors();
    EXPECT_TRUE(script->isHandPending());
    EXPECT_FALSE(script->isHandClosePending());
    EXPECT_EQ(stateOf(hand()), "close");
}

// The panel is hidden by the time passed and not by who showed it. Here the script has shown no
// hint of its own, and a text put up at 5000 ms is gone 60 ms later.
TEST_F(Level32Test, AnyHintListIsHiddenOnceTheTimerIsPastFiveSeconds)
{
    buildLevel(true);
    ASSERT_TRUE(start());
    advance(5000);
    // Some other panel call shows the list: the next update hides it.
    level()->getTutorial()->showHintText("Monolog32_1", "teacher", 1);
    EXPECT_TRUE(hudVisible("tutorial_list"));
    advance(60);
    EXPECT_FALSE(hudVisible("tutorial_list"));
}

// This level has two map objects where the full one has eight, so the numbers of the balloons
// point at nothing. The script must still start and run, and clearing objects 0 and 1 must set
// nothing moving: object 1 stays under the level root.
TEST_F(Level32Test, AShortObjectListIsSkipped)
{
    setLevel(32);
    dialog({});
    obstacle(600, 300);
    obstacle(700, 300);
    ASSERT_TRUE(start());
    auto* script = scriptAs<game::QXTutorial_level32>();
    ASSERT_NE(script, nullptr);
    setActive(0, false);
    setActive(1, false);
    advance(300);
    EXPECT_EQ(scene::CBaseNode::getParentOf(mapObject(1)), level()->getLevelRoot());
}

// ---- level 33 ----------------------------------------------------------------

class Level33Test : public Levels31To35ScriptTest
{
protected:
    // The four obstacles form two pairs, 0 with 1 and 2 with 3. Opening the first pair sends a
    // yeti to point 2 (y = 650), opening the second sends one to point 0 (y = 150).
    void buildLevel()
    {
        setLevel(33);
        dialog({});
        for (int i = 0; i < 4; ++i)
            obstacle(600 + 100 * i, 300);
        for (int i = 0; i < 3; ++i)
            enemyPoint(1200, 150 + 250 * i);
    }
};

// One set of cleared obstacles and the spawns expected after fifteen seconds; an empty string
// means that nobody comes.
struct SLevel33Case
{
    std::vector<unsigned> cleared;
    const char* expected;
};

// GoogleTest finds this function by the argument's namespace, so it has to stay beside
// SLevel33Case. A failing case then prints as cleared {2, 3} sends "yeti@0" and not as raw bytes.
void PrintTo(const SLevel33Case& c, std::ostream* out)
{
    *out << "cleared {";
    for (size_t i = 0; i < c.cleared.size(); ++i)
        *out << (i ? ", " : "") << c.cleared[i];
    *out << "} sends \"" << c.expected << "\"";
}

class Level33RoadsTest : public Level33Test, public ::testing::WithParamInterface<SLevel33Case>
{
};

// The obstacles go before any time has passed, so the pair is already open when the fifteen
// seconds run out.
TEST_P(Level33RoadsTest, AYetiComesDownTheRoadWhosePairIsGone)
{
    buildLevel();
    ASSERT_TRUE(start());
    for (unsigned index : GetParam().cleared)
        setActive(index, false);
    advance(15000);
    EXPECT_EQ(spawns(), GetParam().expected);
}
// Clearing 1 and 2 removes two obstacles but only half of each pair, so no road opens. With all
// four gone there is still a single yeti, at point 2: the first pair is taken before the second.
INSTANTIATE_TEST_SUITE_P(Pairs, Level33RoadsTest,
                         ::testing::Values(SLevel33Case{{}, ""}, SLevel33Case{{0}, ""}, SLevel33Case{{1, 2}, ""},
                                           SLevel33Case{{0, 1}, "yeti@2"}, SLevel33Case{{2, 3}, "yeti@0"},
                                           SLevel33Case{{0, 1, 2, 3}, "yeti@2"}));

// The timer counts an empty map and is not reset when it runs out with both roads shut. It stays
// at fifteen seconds or more, stands still while an enemy walks, and is spent as soon as a pair
// opens.
TEST_F(Level33Test, AnArmedTimerSendsAtOnceWhenAPairOpensEvenWithEnemiesAbout)
{
    buildLevel();
    ASSERT_TRUE(start());
    auto* script = scriptAs<game::QXTutorial_level33>();
    ASSERT_NE(script, nullptr);
    advance(16000);
    EXPECT_GE(script->getWaveTimer(), 15000u);
    EXPECT_EQ(enemyCount(), 0);
    // An enemy walks: the timer stands, still armed.
    addEnemy(1, "yeti");
    const unsigned armed = script->getWaveTimer();
    advance(3000);
    EXPECT_EQ(script->getWaveTimer(), armed);
    setActive(2, false);
    setActive(3, false);
    advance(60);
    EXPECT_EQ(spawns(), "yeti@1 yeti@0");
    EXPECT_EQ(script->getWaveTimer(), 0u) << "no empty map since";
    // The next one needs fifteen more seconds of empty map.
    killEnemies();
    // The lower bound allows for the 3500 ms that killEnemies() takes: 15000 - 3500 = 11500, less
    // 100 ms of slack.
    const unsigned next = timeUntil([&] { return enemyCount() > 0; }, 20000);
    EXPECT_GE(next, 11400u) << "part of the 15 s ran while the enemies fell";
    EXPECT_LE(next, 15100u);
}

// ---- level 34 ----------------------------------------------------------------

class Level34Test : public Levels31To35ScriptTest
{
protected:
    // The rock has one state for each number of held switches below two, "0" and "1", and "open"
    // for both. As in level 32 the states set no more than Visible, since the tests look at the
    // state's name.
    void buildLevel(bool hints)
    {
        setLevel(34);
        dialog({});
        setHintsSetting(hints);
        text("Monolog34_1", "Hold both switches.");
        obstacle(800, 400);                                              // 0: the way past the rock
        object("GObjectStoneButtonNode", "stone_button", 600, 250);      // 1: switch A
        object("GObjectStoneButtonNode", "stone_button", 600, 550);      // 2: switch B
        object("GObjectBoxNode", "box1", 950, 400);                      // 3: the crate
        enemyPoint(1200, 150);
        levelChild(R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="rock"/></Properties>)"
                   R"(<SceneNode Type="SpriteNode"><Properties><string Name="Name" Value="img"/></Properties><States>)"
                   R"(<State Name="0"><StartAnimator Type="SetProps"><bool Name="Visible" Value="true"/></StartAnimator></State>)"
                   R"(<State Name="1"><StartAnimator Type="SetProps"><bool Name="Visible" Value="true"/></StartAnimator></State>)"
                   R"(<State Name="open"><StartAnimator Type="SetProps"><bool Name="Visible" Value="true"/></StartAnimator></State>)"
                   R"(</States></SceneNode></SceneNode>)");
    }
    scene::CBaseNode* rockImage() const { return levelPart({"rock", "img"}); }
};

TEST_F(Level34Test, TheRockShowsItsSwitchesAndOpensOnlyWithBothHeld)
{
    buildLevel(true);
    ASSERT_TRUE(start());
    auto* script = scriptAs<game::QXTutorial_level34>();
    ASSERT_NE(script, nullptr);
    ASSERT_NE(rockImage(), nullptr);
    EXPECT_EQ(spawns(), "yeti@0");
    EXPECT_FALSE(objectActive(3)) << "the crate waits behind the rock";

    // One position of the two switches and the rock state it should give.
    struct SCase
    {
        bool holdA, holdB;
        const char* state;
    };
    // Either switch alone gives "1", so the state tells how many are held and not which. The last
    // row lets both go again to check that the rock also returns to "0".
    for (const SCase& test : {SCase{false, false, "0"}, SCase{true, false, "1"}, SCase{false, true, "1"},
                              SCase{false, false, "0"}})
    {
        // A held switch is an inactive map object, hence the negation.
        setActive(1, !test.holdA);
        setActive(2, !test.holdB);
        advance(60);
        EXPECT_EQ(stateOf(rockImage()), test.state) << test.holdA << test.holdB;
        EXPECT_TRUE(script->isRockClosed());
    }
    setActive(1, false);
    setActive(2, false);
    advance(60);
    EXPECT_FALSE(script->isRockClosed());
    EXPECT_EQ(stateOf(rockImage()), "open");
    // The depth is read from the "rock" node itself, the parent of the image whose state was
    // checked above.
    EXPECT_FLOAT_EQ(levelPart({"rock"})->getPosition().z, 200.0f);
    EXPECT_TRUE(objectActive(3));
    EXPECT_LT(script->getStepTimer(), 60u) << "the timer restarts at the opening";
    // Once open it stays open, switches or not.
    setActive(1, true);
    advance(60);
    EXPECT_EQ(stateOf(rockImage()), "open");

    // The way past it opens two seconds later.
    EXPECT_TRUE(objectActive(0));
    ASSERT_TRUE(advanceUntil([&] { return !objectActive(0); }, 3000));
    // The step timer restarted at the opening, so it measures the delay directly: two seconds,
    // plus up to 60 ms until the change is noticed.
    EXPECT_GE(script->getStepTimer(), 2000u);
    EXPECT_LE(script->getStepTimer(), 2060u);
    EXPECT_TRUE(script->isObject0Switched());
}

class Level34HintsTest : public Level34Test, public ::testing::WithParamInterface<bool>
{
};

// Step 2 is the hint's time on screen and step 3 follows when it is over. The steps are passed
// with hints off as well, so the setting changes what is seen and not how the script moves on. The
// limit of 11000 ms leaves a second over the hint's ten.
TEST_P(Level34HintsTest, TheSwitchHintShowsWithItsButtonForTenSeconds)
{
    const bool hints = GetParam();
    buildLevel(hints);
    ASSERT_TRUE(start());
    auto* script = scriptAs<game::QXTutorial_level34>();
    ASSERT_NE(script, nullptr);
    ASSERT_TRUE(advanceUntil([&] { return script->getStep() == 2; }, 1000));
    EXPECT_EQ(hudVisible("tutorial_list"), hints);
    EXPECT_EQ(hudVisible("tutorial_list", "button"), hints);
    if (hints)
    {
        EXPECT_EQ(hudText("tutorial_list"), "Hold both switches.");
    }
    ASSERT_TRUE(advanceUntil([&] { return script->getStep() == 3; }, 11000));
    EXPECT_FALSE(hudVisible("tutorial_list"));
}
INSTANTIATE_TEST_SUITE_P(HintsOnAndOff, Level34HintsTest, ::testing::Bool());

// Unlike the timers that wait for an empty map, this one keeps running while yetis walk, and their
// number is looked at when it comes round. The yeti sent at the start is the one already walking
// in the first half.
TEST_F(Level34Test, AYetiEveryThirtySecondsWhileFewerThanTwoWalk)
{
    buildLevel(true);
    ASSERT_TRUE(start());
    auto* script = scriptAs<game::QXTutorial_level34>();
    ASSERT_NE(script, nullptr);
    // The wave timer runs whatever walks: one yeti, so one more comes.
    const unsigned first = timeUntil([&] { return enemyCount() == 2; }, 31000);
    EXPECT_GE(first, 29900u);
    EXPECT_LE(first, 30100u);
    EXPECT_EQ(script->getWaveTimer(), 0u);
    // Two walk: the next turn of the timer adds none.
    advance(30000);
    EXPECT_EQ(enemyCount(), 2);
    // The timer has come round and restarted although nobody was sent, so a missed turn is not
    // made up for: the next chance is a full thirty seconds away.
    EXPECT_LE(script->getWaveTimer(), 15u);
}

// ---- level 35 ----------------------------------------------------------------

class Level35Test : public Levels31To35ScriptTest
{
protected:
    // Here the load is object 0 and its balloon object 1, so the numbers differ from level 32,
    // where the balloons follow the obstacles.
    void buildLevel()
    {
        setLevel(35);
        dialog({});
        obstacle(600, 250);  // 0: on the balloon
        balloon(750, 250);     // 1
        obstacle(600, 400);  // 2
        obstacle(1000, 600); // 3: the lair
        obstacle(800, 500);  // 4: the tree
        obstacle(900, 400);  // 5: the way
        enemyPoint(1200, 150);
        enemyPoint(1200, 700);
    }
};

// Clearing object 2 only lowers the platform, and the load is checked as still riding on it. It
// comes off when the balloon goes inactive. The pivot is set to the same values as in the level 32
// test, but here it is kept and the load returns to exactly (600, 250).
TEST_F(Level35Test, TheBalloonSinksWithoutTheBarrierAndSetsItsLoadBackWhenDone)
{
    buildLevel();
    ASSERT_TRUE(start());
    game::GObjectNode* load = mapObject(0);
    scene::CBaseNode* platform = part(mapObject(1), "img");
    ASSERT_NE(platform, nullptr);
    EXPECT_EQ(scene::CBaseNode::getParentOf(load), platform);
    setActive(2, false);
    advance(30);
    EXPECT_EQ(stateOf(platform), "down");
    EXPECT_EQ(scene::CBaseNode::getParentOf(load), platform);
    load->setPivotPoint(core::vector2df(10, 6));
    setActive(1, false);
    advance(30);
    EXPECT_EQ(scene::CBaseNode::getParentOf(load), level()->getLevelRoot());
    EXPECT_EQ(load->getPosition(), core::vector3df(600, 250, 0)) << "no pivot correction on this level";
    EXPECT_EQ(load->getPivotPoint(), core::vector2df(10, 6));
}

// Covers the lair's timer in its four situations: before the player begins, with two yetis about,
// with fewer than two, and after the lair is gone. Each silent stretch lasts 40 s or more, longer
// than the 35 s interval, so a yeti sent wrongly would have time to appear.
TEST_F(Level35Test, TheLairSendsAYetiEveryThirtyFiveSecondsWhileFewerThanTwoWalkUntilItIsWrecked)
{
    buildLevel();
    ASSERT_TRUE(start());
    // Nobody comes, and the lair waits, while the player has not begun.
    advance(60000);
    EXPECT_EQ(enemyCount(), 0);
    // The first purchase sends the two yetis of the start.
    setStock(level()->getFood() + 1, level()->getWood(), level()->getGold());
    // One unit more of food was the only change, and it is enough to count as the player's
    // beginning. Both yetis must follow within 100 ms, with no wait of 35 s.
    ASSERT_TRUE(advanceUntil([&] { return enemyCount() == 2; }, 100));
    EXPECT_EQ(spawns(), "yeti@0 yeti@1");
    advance(40000);
    EXPECT_EQ(enemyCount(), 2) << "two walk: the lair waits";
    killEnemies();
    ASSERT_EQ(enemyCount(), 0);
    const unsigned wait = timeUntil([&] { return enemyCount() == 1; }, 36000);
    // There is just an upper bound, since the timer may already have run while the enemies were
    // being removed.
    EXPECT_LE(wait, 35000u);
    EXPECT_EQ(spawns(), "yeti@0");
    // One walks: the next comes 35 s later.
    const unsigned next = timeUntil([&] { return enemyCount() == 2; }, 36000);
    // This wait starts at the arrival of the last yeti, with nothing removed in between, so the
    // full interval can be checked from both sides.
    EXPECT_GE(next, 34900u);
    EXPECT_LE(next, 35100u);
    // Without the lair none come.
    setActive(3, false);
    // The map is emptied so that two walking yetis cannot be the reason why no more come; what is
    // left is the missing lair.
    killEnemies();
    advance(40000);
    EXPECT_EQ(enemyCount(), 0);
}

// Object 5 is checked as standing while object 4 is still there, then as gone within 30 ms of
// object 4 being cleared, so the way opens because of the tree and not from the start.
TEST_F(Level35Test, TheFallenTreeHoldsTheEastWay)
{
    buildLevel();
    ASSERT_TRUE(start());
    advance(30);
    EXPECT_TRUE(objectActive(5));
    setActive(4, false);
    advance(30);
    EXPECT_FALSE(objectActive(5));
}
} // namespace
