// The scripts of levels 18 to 24 on small levels written for each case: the
// frame gate, the balloon and the natives who board it, the ship's stops,
// the ents woken by cleared objects, the great tree with hints on and off,
// and the ents that come while the map is empty.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "engine/scene/Animator.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/CastlePeopleNode.h"
#include "game/level/NodeParts.h"
#include "game/level/ObjectCastleNode.h"
#include "game/level/ObjectAborigenNode.h"
#include "game/objects/ObjectAerostatNode.h"
#include "game/objects/ObjectSwampNode.h"
#include "game/objects/ObjectTeleportNode.h"
#include "game/scripts/TutorialLevel18.h"
#include "game/scripts/TutorialLevel19.h"
#include "game/scripts/TutorialLevel20.h"
#include "game/scripts/TutorialLevel21.h"
#include "game/scripts/TutorialLevel22.h"
#include "game/scripts/TutorialLevel23.h"
#include "game/scripts/TutorialLevel24.h"
#include "game/units/EnemyController.h"
#include "game/units/EnemyNode.h"
#include "game/units/PeopleNode.h"
#include "game/units/WarriorController.h"
#include "tests/game/scripts/ScriptFixture.h"

using namespace ketra;

namespace
{
// A node named `name` under the level root, hidden, with the given states.
std::string levelNode(const std::string& name, const std::string& states = "", bool visible = false,
                      const std::string& children = "")
{
    // The Visible property is written for a hidden node alone, and the States element is left out
    // when there are no states, so levelNode("stone_block") gives a bare hidden node. The children
    // are ready-made XML, which lets one levelNode call nest inside another, as the great tree
    // does with its "img".
    return R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value=")" + name + R"("/>)" +
           (visible ? "" : R"(<bool Name="Visible" Value="false"/>)") + R"(</Properties>)" +
           (states.empty() ? "" : "<States>" + states + "</States>") + children + "</SceneNode>";
}

// A state that moves the node to x over ms (ms 0: at once) and may chain on.
std::string moveState(const std::string& name, int x, int ms, const std::string& next = "")
{
    // Only x varies: 700 gives the position "700;300;0".
    const std::string to = std::to_string(x) + ";300;0";
    // This branch returns before next is looked at, so a state with ms 0 does not chain on even if
    // a next state is passed.
    if (ms == 0)
        return R"(<State Name=")" + name + R"("><StartAnimator Type="SetProps"><vector3d Name="Position" Value=")" + to +
               R"("/></StartAnimator></State>)";
    // The slide starts at x 0 and not where the node stands. For example, "work1" with x 300, ms
    // 300 and next "stop2" runs from 0 to 300 in 300 ms and then enters "stop2".
    return R"(<State Name=")" + name + R"(")" + (next.empty() ? "" : R"( NextState=")" + next + R"(")") +
           R"(><Animator Type="KeyFrame"><Properties><vector3d Name="Position" Value="0;300;0"/></Properties><KeyFrame t="0" Value0="0;300;0"/><KeyFrame t=")" +
           std::to_string(ms) + R"(" Value0=")" + to + R"("/></Animator></State>)";
}

class Levels18To24ScriptTest : public game::test::CScriptFixture
{
protected:
    scene::CBaseNode* rootChild(const char* name, const char* child = nullptr) const
    {
        // A missing first node gives null without a search for the child. With no child name the
        // first node itself is the result.
        scene::CBaseNode* node = level()->getLevelRoot()->findChild(core::NameId(name), 1);
        return node && child ? node->findChild(core::NameId(child), 1) : node;
    }
};

// ---- the frame gate ------------------------------------------------------------

TEST_F(Levels18To24ScriptTest, Level18CountsTimeOnlyOnceItsDialogIsOver)
{
    setLevel(18);
    dialog({"Hear me!", "We hear you."});
    ASSERT_TRUE(start());
    auto* script = scriptAs<game::QXTutorial_level18>();
    ASSERT_NE(script, nullptr);
    EXPECT_TRUE(script->isDialogActive());
    EXPECT_EQ(speakers("tutorial"), "ogreboss");
    EXPECT_EQ(speakers("tutorial_right"), "teacher");
    advance(3000);
    // Three seconds pass with the dialog open, and the step timer has not moved.
    EXPECT_EQ(script->getStepTimer(), 0u);
    // One click for each of the two dialog lines; the second closes the dialog.
    clickPanel();
    clickPanel();
    ASSERT_FALSE(script->isDialogActive());
    advance(1500);
    // The 1500 ms are counted from the closing of the dialog. Had the earlier 3000 ms been
    // included, the timer would read about 4500.
    EXPECT_GE(script->getStepTimer(), 1470u);
    EXPECT_LE(script->getStepTimer(), 1530u);
    EXPECT_EQ(enemyCount(), 0);
}

// ---- level 19 ----------------------------------------------------------------

class Level19Test : public Levels18To24ScriptTest
{
protected:
    // The tests address map objects by index, and the index follows the order of these calls. An
    // object added in the middle shifts the later ones, and the script looks at fixed numbers too.
    // Call this before start().
    void buildLevel()
    {
        setLevel(19);
        dialog({});
        withWarriors();
        // The balloon rises on its own state "up2" once all are aboard.
        object("GObjectAerostatNode", "aerostat", 600, 300,
               "<States>" + moveState("up1", 700, 500, "down1") + moveState("down1", 800, 500) +
                   moveState("up2", 1400, 3000) + "</States>"); // 0
        native(380, 560);                                           // 1
        native(400, 600);                                           // 2
        native(420, 640);                                           // 3
        obstacle(700, 200);                                         // 4: hides the stone block
        obstacle(800, 200);                                         // 5: holds 6 shut
        object("GObjectStoneGatesNode", "stone_gates", 900, 200);   // 6
        enemyPoint(1250, 150);
        // The natives' figures and the balloon are sent to kHillPoint, so the level needs points
        // up to that number.
        pointsUpTo(game::QXTutorial_level19::kHillPoint, 1000, 120);
        levelChild(levelNode("stone_block"));
    }
    game::QXTutorial_level19* script() const { return scriptAs<game::QXTutorial_level19>(); }
    scene::CBaseNode* seat(const char* name) const
    {
        // The seats are looked up in the balloon the script has found, so this is for use after
        // start().
        return game::templatePart(script()->getAerostat(), name);
    }
};

TEST_F(Level19Test, HoldsTheEndAndSendsAnOgreAfterTheDialogStarts)
{
    buildLevel();
    // Replaces the empty dialog set by buildLevel, so it has to come after that call and before
    // start().
    dialog({"Three natives wait.", "Let us go."});
    ASSERT_TRUE(start());
    ASSERT_NE(script(), nullptr);
    EXPECT_TRUE(script()->isDialogActive());
    EXPECT_EQ(speakers("tutorial"), "teacher");
    EXPECT_EQ(speakers("tutorial_right"), "monkey");
    // The first ogre is already on the map while the dialog is still open.
    EXPECT_EQ(enemyCount(), 1);
    EXPECT_FALSE(level()->isLevelMayEnd());
    ASSERT_NE(script()->getAerostat(), nullptr);
    // While the dialog is up nothing is watched.
    setActive(4, false);
    advance(300);
    // Object 4 was cleared 300 ms ago, yet the block is still hidden, because the open dialog
    // holds back the check.
    EXPECT_FALSE(rootChild("stone_block")->isVisible());
}

TEST_F(Level19Test, TheTreeUncoversTheStoneBlockAndTheDamOpensTheGateOnce)
{
    buildLevel();
    ASSERT_TRUE(start());
    ASSERT_NE(script(), nullptr);
    advance(60);
    // The block must still be hidden and the gate shut after some play, so the changes below come
    // from the cleared objects and not from the start.
    EXPECT_FALSE(rootChild("stone_block")->isVisible());
    EXPECT_TRUE(objectActive(6));
    setActive(4, false);
    advance(30);
    EXPECT_TRUE(rootChild("stone_block")->isVisible());
    EXPECT_FALSE(script()->isStoneBlockPending());
    // The two triggers are independent: clearing object 4 uncovers the block but leaves the gate
    // to object 5.
    EXPECT_TRUE(objectActive(6));
    setActive(5, false);
    advance(30);
    EXPECT_FALSE(objectActive(6));
    // Once only: the gate shut again by someone else stays shut.
    setActive(6, true);
    advance(60);
    EXPECT_TRUE(objectActive(6));
}

TEST_F(Level19Test, TheFirstCarriedWorkerIsSetDownOnTheHillAndOnlyOnce)
{
    buildLevel();
    ASSERT_TRUE(start());
    game::GObjectAerostatNode* balloon = script()->getAerostat();
    ASSERT_NE(balloon, nullptr);
    // Kept so that the next check can show the script leaves the balloon's own landing point alone
    // until a worker is aboard.
    const s32 ownPoint = balloon->getLandingPoint();
    advance(300);
    EXPECT_EQ(balloon->getLandingPoint(), ownPoint) << "no worker aboard yet";
    EXPECT_FALSE(script()->isLandingPointSet());

    ASSERT_EQ(run("workers 1\npress_object 0"), "");
    // The worker first has to get to the balloon, hence the long limit. Once he is aboard the
    // script has just 100 ms to set the landing point.
    ASSERT_TRUE(advanceUntil([&] { return balloon->getCarriedWorker() != nullptr; }, 30000));
    ASSERT_TRUE(advanceUntil([&] { return script()->isLandingPointSet(); }, 100));
    EXPECT_EQ(balloon->getLandingPoint(), game::QXTutorial_level19::kHillPoint);
    // Changed once: a later change stands while the worker is still aboard.
    balloon->setLandingPoint(3);
    advance(60);
    // Had the script set the point on each update, it would be back at kHillPoint after these 60
    // ms.
    EXPECT_EQ(balloon->getLandingPoint(), 3);
}

TEST_F(Level19Test, NativesBoardOneAfterAnotherOnlyOnceTheBalloonHasFlown)
{
    buildLevel();
    ASSERT_TRUE(start());
    ASSERT_NE(script(), nullptr);
    // The boarding uses the same walk-off class as the closing walks of other levels. Slot i pairs
    // a native with his figure, and here slots 0 to 2 stand for map objects 1 to 3 in that order.
    const game::CNativesWalkOff& boarding = script()->getBoarding();
    ASSERT_NE(boarding.getFigure(0), nullptr);
    ASSERT_NE(boarding.getFigure(2), nullptr);
    EXPECT_EQ(boarding.getNative(0), level()->getMapObjects()[1]);
    EXPECT_EQ(boarding.getNative(2), level()->getMapObjects()[3]);

    // Home while the balloon still stands: nobody leaves.
    ASSERT_TRUE(advanceUntil([&] { return boarding.allRescued(); }, 30000));
    // The wait is twice the 1500 ms that separate two figures, so a boarding that did not wait for
    // the balloon would have begun by now.
    advance(3000);
    EXPECT_FALSE(boarding.wasSent(0));

    // Clearing object 0 stands in for the balloon's flight; with all natives home it is the last
    // condition for the boarding.
    setActive(0, false);
    ASSERT_TRUE(advanceUntil([&] { return boarding.wasSent(0); }, 100));
    EXPECT_TRUE(boarding.getFigure(0)->isVisible());
    // The rescued natives are in the castle, so their figures set out from the castle's point.
    EXPECT_EQ(boarding.getFigure(0)->getStartId(), level()->getCastle()->getPointId());
    EXPECT_EQ(boarding.getFigure(0)->getTargetId(), game::QXTutorial_level19::kHillPoint);
    // The step timer starts anew when the first figure leaves. The second leaves at 1500 and the
    // third at 3000 on that same count, without another reset between them.
    EXPECT_LE(script()->getStepTimer(), 30u);
    EXPECT_FALSE(boarding.wasSent(1));
    ASSERT_TRUE(advanceUntil([&] { return boarding.wasSent(1); }, 2000));
    EXPECT_GE(script()->getStepTimer(), 1500u);
    EXPECT_LE(script()->getStepTimer(), 1530u);
    ASSERT_TRUE(advanceUntil([&] { return boarding.wasSent(2); }, 2000));
    EXPECT_GE(script()->getStepTimer(), 3000u);
    EXPECT_LE(script()->getStepTimer(), 3030u);
    EXPECT_EQ(boarding.getFigure(2)->getTargetId(), game::QXTutorial_level19::kHillPoint);

    // Each arrival seats one passenger.
    ASSERT_TRUE(advanceUntil([&] { return !boarding.getFigure(0)->isVisible(); }, 30000));
    // A figure is hidden on arrival, and at that moment the matching passenger in the balloon is
    // shown.
    EXPECT_TRUE(seat("aborigen")->isVisible());
    EXPECT_EQ(stateOf(seat("aborigen")), "work");
    ASSERT_TRUE(advanceUntil([&] { return !boarding.getFigure(1)->isVisible(); }, 30000));
    EXPECT_TRUE(seat("aborigen1")->isVisible());
    // The third seat stays empty until its own native arrives, even with the other two taken.
    EXPECT_FALSE(seat("aborigen2")->isVisible());
    ASSERT_TRUE(advanceUntil([&] { return script()->isBoardingDone(); }, 30000));
    EXPECT_FALSE(boarding.getFigure(2)->isVisible());
    EXPECT_TRUE(seat("aborigen2")->isVisible());
    // The third arrival finishes the boarding: the balloon enters "up2" and its shadow "up", while
    // the end of the level is still held.
    EXPECT_EQ(stateOf(script()->getAerostat()), "up2");
    EXPECT_EQ(stateOf(seat("shadow")), "up");
    EXPECT_FALSE(level()->isLevelMayEnd());

    // The level may end five seconds after the third has boarded.
    const unsigned wait = timeUntil([&] { return level()->isLevelMayEnd(); }, 8000);
    // Measured from the moment the boarding is done: 5000 ms, give or take 50.
    EXPECT_GE(wait, 4950u);
    EXPECT_LE(wait, 5050u);
}

// ---- level 20 ----------------------------------------------------------------

class Level20Test : public Levels18To24ScriptTest
{
protected:
    // The teleports take indices 0 and 1, so the objects the ship waits for are 2, 3 and 4, for
    // the second, third and fourth stop.
    void buildLevel()
    {
        setLevel(20);
        dialog({});
        teleport(600, 400); // 0
        teleport(600, 200); // 1
        obstacle(400, 600); // 2
        obstacle(600, 600); // 3
        obstacle(800, 600); // 4
        // Each "work" state slides for 300 ms to the next stop's place and chains into it: "work1"
        // ends at x 300, where "stop2" puts the ship. "work4" names no next state, so the ship
        // remains in it and a test can wait for it without a race.
        const std::string states = moveState("stop1", 100, 0) + moveState("work1", 300, 300, "stop2") +
                                   moveState("stop2", 300, 0) + moveState("work2", 500, 300, "stop3") +
                                   moveState("stop3", 500, 0) + moveState("work3", 700, 300, "stop4") +
                                   moveState("stop4", 700, 0) + moveState("work4", 1500, 300);
        // The ship sits under a visible "tutorial" node and begins in "stop1" through its
        // DefaultState. Both nodes must be in the level before start(), as the script looks the
        // ship up there.
        levelChild(levelNode("tutorial", "", true,
                             R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="ship"/><string Name="DefaultState" Value="stop1"/></Properties><States>)" +
                                 states + "</States></SceneNode>"));
    }
    scene::CBaseNode* ship() const { return rootChild("tutorial", "ship"); }
};

TEST_F(Level20Test, GreenTeleportsTheFirstBrokenAndTheEndHeld)
{
    buildLevel();
    ASSERT_TRUE(start());
    auto* script = scriptAs<game::QXTutorial_level20>();
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->getShip(), ship());
    EXPECT_EQ(glowOf(0), "green");
    EXPECT_EQ(glowOf(1), "green");
    // Both teleports glow alike, but just the first one starts out broken.
    EXPECT_TRUE(scene::nodeCast<game::GObjectTeleportNode>(level()->getMapObjects()[0])->isBroken());
    EXPECT_FALSE(scene::nodeCast<game::GObjectTeleportNode>(level()->getMapObjects()[1])->isBroken());
    EXPECT_FALSE(level()->isLevelMayEnd());
}

// The first stop has no object of its own, so the ship leaves it unprompted. The later stops pair
// with map objects 2, 3 and 4, and the ship looks at the object of the stop where it rests.
TEST_F(Level20Test, TheShipLeavesItsFirstStopAtOnceAndEachLaterOneOnceItsObjectIsCleared)
{
    buildLevel();
    ASSERT_TRUE(start());
    // The ship rests at "stop1" until the script's first look.
    ASSERT_TRUE(advanceUntil([&] { return stateOf(ship()) == "work1"; }, 100));
    ASSERT_TRUE(advanceUntil([&] { return stateOf(ship()) == "stop2"; }, 2000));
    // Far longer than the 300 ms of a slide, so the ship is really held and not merely between two
    // states.
    advance(5000);
    EXPECT_EQ(stateOf(ship()), "stop2") << "the object of the second stop stands";
    // A later stop's object cleared early does not move the ship on.
    setActive(3, false);
    advance(60);
    EXPECT_EQ(stateOf(ship()), "stop2");
    setActive(2, false);
    ASSERT_TRUE(advanceUntil([&] { return stateOf(ship()) == "work2"; }, 100));
    // The third stop's object is already gone: the ship goes straight on.
    ASSERT_TRUE(advanceUntil([&] { return stateOf(ship()) == "work3"; }, 2000));
    ASSERT_TRUE(advanceUntil([&] { return stateOf(ship()) == "stop4"; }, 2000));
    advance(3000);
    EXPECT_EQ(stateOf(ship()), "stop4");
    EXPECT_FALSE(level()->isLevelMayEnd());
    setActive(4, false);
    ASSERT_TRUE(advanceUntil([&] { return stateOf(ship()) == "work4"; }, 100));
    // The end is released when the ship leaves its fourth stop, not when it arrives: the last
    // slide takes 300 ms and at most 100 have passed.
    EXPECT_TRUE(level()->isLevelMayEnd());
}

// Once the goals are met the ship waits at no stop, cleared or not, and the
// end is held only while it sails to its last one.
TEST_F(Level20Test, OnceTheGoalsAreMetTheShipSailsPastEveryStop)
{
    buildLevel();
    ASSERT_TRUE(start());
    // The goals are met while the ship is held at a stop, so the test also covers releasing a ship
    // that is already waiting.
    ASSERT_TRUE(advanceUntil([&] { return stateOf(ship()) == "stop2"; }, 2000));
    meetTheOpenGoal();
    ASSERT_TRUE(advanceUntil([&] { return level()->isLevelEnded(); }, 1000));
    ASSERT_TRUE(advanceUntil([&] { return stateOf(ship()) == "work2"; }, 100));
    ASSERT_TRUE(advanceUntil([&] { return stateOf(ship()) == "work3"; }, 2000));
    ASSERT_TRUE(advanceUntil([&] { return stateOf(ship()) == "work4"; }, 2000));
    EXPECT_TRUE(level()->isLevelMayEnd());
    // None of the three objects was cleared, so it was the met goals alone that moved the ship on.
    EXPECT_TRUE(objectActive(2) && objectActive(3) && objectActive(4));
}

// ---- level 21 ----------------------------------------------------------------

struct SClearCase
{
    // Map object to clear. In the cases below, 0 and 3 wake an ent at the enemy point of the same
    // number, while 4 and 6 show the pickup numbered four less, so 6 gives pickup 2.
    unsigned object;
    int enemies;          // on the map afterwards
    int spawnPoint;       // of the ent, -1: none
    int pickupShown;      // -1: none
};

// GoogleTest finds this overload through the argument's namespace and uses it to name the case in
// its messages, so it has to stay in the same namespace as SClearCase.
void PrintTo(const SClearCase& c, std::ostream* out)
{
    *out << "object " << c.object;
}

class Level21Test : public Levels18To24ScriptTest, public ::testing::WithParamInterface<SClearCase>
{
protected:
    void buildLevel()
    {
        setLevel(21);
        dialog({});
        for (int i = 0; i < 4; ++i)
            obstacle(500 + 60 * i, 200); // 0-3: each wakes an ent
        for (int i = 0; i < 3; ++i)
            object("GObjectBoxNode", "box", 500 + 60 * i, 650); // 4-6: each gives a pickup
        // The pickups start hidden, so a visible one afterwards is the script's doing. Their order
        // matters: pickup i belongs to object 4 + i.
        pickup("resource_wood", 500, 600, false);
        pickup("resource_gold", 560, 600, false);
        pickup("resource_food", 620, 600, false);
        for (int i = 0; i < 4; ++i)
            enemyPoint(1250, 150 + 150 * i);
    }
};

TEST_P(Level21Test, AClearedObjectWakesItsEntOrGivesItsPickupOnce)
{
    const SClearCase& c = GetParam();
    buildLevel();
    ASSERT_TRUE(start());
    auto* script = scriptAs<game::QXTutorial_level21>();
    ASSERT_NE(script, nullptr);
    advance(60);
    // No ent is on the map before the clearing, so the later count comes from the cleared object
    // alone.
    EXPECT_EQ(enemyCount(), 0);
    setActive(c.object, false);
    advance(30);
    EXPECT_TRUE(script->isDone(c.object));
    EXPECT_EQ(enemyCount(), c.enemies);
    if (c.spawnPoint >= 0)
    {
        // The size is asserted first because the next line reads element 0, which must not happen
        // on an empty list.
        ASSERT_EQ(level()->getEnemyController()->getEnemies().size(), 1u);
        EXPECT_EQ(level()->getEnemyController()->getEnemies()[0]->getSpawnIndex(), c.spawnPoint);
    }
    // With pickupShown at -1 no index matches, so all three pickups must be hidden. Otherwise
    // exactly the named one shows.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(level()->getPickups()[i]->isVisible(), i == c.pickupShown) << "pickup " << i;
    // Brought back and cleared again: nothing more.
    setActive(c.object, true);
    // The script gets an update with the object standing, so the second clearing is a change it
    // could react to.
    advance(30);
    setActive(c.object, false);
    advance(30);
    EXPECT_EQ(enemyCount(), c.enemies);
}

// The first and last object of each group: 0 and 3 for the ents, 4 and 6 for the pickups.
INSTANTIATE_TEST_SUITE_P(Objects, Level21Test,
                         ::testing::Values(SClearCase{0, 1, 0, -1}, SClearCase{3, 1, 3, -1}, SClearCase{4, 0, -1, 0},
                                           SClearCase{6, 0, -1, 2}));

// ---- level 22 ----------------------------------------------------------------

class Level22Test : public Levels18To24ScriptTest, public ::testing::WithParamInterface<bool>
{
protected:
    // Map object numbers follow the order of the calls, and fields have their own list, where the
    // one by the tree is number 2. The texts and the hints setting must be in place before
    // start().
    void buildLevel(bool hints)
    {
        setLevel(22);
        dialog({});
        setHintsSetting(hints);
        withWarriors();
        text("Monolog22_1", "The tree withers.");
        text("Water_big_tree", "Water it.");
        obstacle(500, 200);                                                       // 0
        object("GObjectBridgeNode", "bridge3", 560, 200, "", false);              // 1: hidden
        teleport(620, 400);                                                       // 2
        teleport(820, 400);                                                       // 3
        object("GObjectSwampNode", "swamp", 900, 250);                            // 4
        field("pumpkin_field", 400, 300, "");
        field("pumpkin_field", 400, 560, "");
        field("pumpkin_field", 700, 650, "");                                     // 2: by the tree
        for (int i = 0; i < 3; ++i)
            enemyPoint(1250, 150 + 200 * i);
        // Both states of the tree share this half-second tint. The tests tell them apart by state
        // name, so the colours carry no meaning.
        const std::string tint = R"(<Animator Type="KeyFrame"><Properties><color Name="TintColor" Value="ffffffff"/></Properties><KeyFrame t="0" Value0="ffffffff"/><KeyFrame t="500" Value0="ff808080"/></Animator>)";
        levelChild(levelNode("big_tree", "", true,
                             levelNode("img", R"(<State Name="down">)" + tint + R"(</State><State Name="up">)" + tint +
                                                  "</State>",
                                       true)));
    }
    game::QXTutorial_level22* script() const { return scriptAs<game::QXTutorial_level22>(); }
    scene::CBaseNode* tree() const { return rootChild("big_tree", "img"); }
};

TEST_F(Level22Test, ThreeGreatEntsRedTeleportsAndARainReadySwamp)
{
    buildLevel(true);
    ASSERT_TRUE(start());
    ASSERT_NE(script(), nullptr);
    EXPECT_EQ(enemyCount(), 3);
    EXPECT_EQ(script()->getStep(), 1) << "the dialog sets the first step";
    EXPECT_EQ(glowOf(2), "red");
    EXPECT_EQ(glowOf(3), "red");
    // As on the other teleport levels, the first of the pair starts broken and the second whole.
    EXPECT_TRUE(scene::nodeCast<game::GObjectTeleportNode>(level()->getMapObjects()[2])->isBroken());
    EXPECT_FALSE(scene::nodeCast<game::GObjectTeleportNode>(level()->getMapObjects()[3])->isBroken());
    EXPECT_TRUE(scene::nodeCast<game::GObjectSwampNode>(level()->getMapObjects()[4])->isRainReady());

    // Clearing the log jam swaps it for the bridge.
    EXPECT_FALSE(level()->getMapObjects()[1]->isVisible());
    setActive(0, false);
    advance(30);
    // The swap hides object 0 and shows object 1, which buildLevel created hidden.
    EXPECT_FALSE(level()->getMapObjects()[0]->isVisible());
    EXPECT_TRUE(level()->getMapObjects()[1]->isVisible());
    EXPECT_FALSE(script()->isSwapPending());
}

TEST_P(Level22Test, TheGreatTreeWithersAndStandsAgainWithHintsOnOrOff)
{
    const bool hints = GetParam();
    buildLevel(hints);
    ASSERT_TRUE(start());
    ASSERT_NE(script(), nullptr);
    advance(3000);
    // Three seconds of play do not leave step 1; it takes the blocked field below.
    ASSERT_EQ(script()->getStep(), 1);
    // Blocking the field by the tree is what makes it wither and moves the script from step 1 to
    // step 2.
    level()->getFields()[2]->block("ent", false);
    ASSERT_TRUE(advanceUntil([&] { return script()->getStep() == 2; }, 100));
    EXPECT_EQ(stateOf(tree()), "down");
    EXPECT_EQ(hudVisible("tutorial_list"), hints);
    // With hints off the steps and the tree still advance, but no text is shown and no timer is
    // started.
    EXPECT_EQ(script()->getHintTimer() != 0, hints) << "a hint timer runs only for a shown hint";
    if (hints)
    {
        EXPECT_EQ(hudText("tutorial_list"), "The tree withers.");
    }
    // The hint goes after seven seconds; the ents still stand.
    advance(6900);
    // The step was reached at most 100 ms before this was noticed, so 6900 ms more stays within
    // the seven seconds. The extra 200 ms below then goes past them.
    EXPECT_EQ(hudVisible("tutorial_list"), hints);
    advance(200);
    EXPECT_FALSE(hudVisible("tutorial_list"));
    // The hint running out does not advance the script; step 3 waits for the ents to be gone.
    EXPECT_EQ(script()->getStep(), 2);

    killEnemies();
    ASSERT_EQ(enemyCount(), 0);
    EXPECT_EQ(script()->getStep(), 3);
    EXPECT_EQ(hudVisible("tutorial_list"), hints);
    if (hints)
    {
        EXPECT_EQ(hudText("tutorial_list"), "Water it.");
    }
    // No timer: the text stays until the tree stands again.
    advance(9000);
    // Nine seconds is longer than the seven of a timed hint, so a timer started by mistake would
    // have hidden this text.
    EXPECT_EQ(hudVisible("tutorial_list"), hints);
    EXPECT_EQ(script()->getHintTimer(), 0);

    // Clearing the swamp raises the tree again. It also takes the second text away, which no timer
    // would do.
    setActive(4, false);
    ASSERT_TRUE(advanceUntil([&] { return script()->getStep() == 4; }, 100));
    EXPECT_EQ(stateOf(tree()), "up");
    EXPECT_FALSE(hudVisible("tutorial_list"));
    EXPECT_FALSE(level()->hasScroll(0));
    // The scroll comes 4000 ms of play later, not 8000.
    const unsigned wait = timeUntil([&] { return level()->hasScroll(0); }, 9000);
    // The count starts when step 4 is noticed, which can be slightly after it was set, so the
    // lower bound gives more room than the upper.
    EXPECT_GE(wait, 3945u);
    EXPECT_LE(wait, 4035u);
    EXPECT_EQ(script()->getStep(), 5);
}

// Runs the test with hints off and with hints on; the steps, the tree and the scroll must come out
// the same.
INSTANTIATE_TEST_SUITE_P(HintsOnAndOff, Level22Test, ::testing::Bool());

// ---- level 23 ----------------------------------------------------------------

TEST_F(Levels18To24ScriptTest, Level23SendsAnEntAfterEightSecondsOfEmptyMapUntilTheTenthKill)
{
    setLevel(23);
    dialog({});
    withWarriors();
    enemyPoint(1250, 300);
    ASSERT_TRUE(start());
    auto* script = scriptAs<game::QXTutorial_level23>();
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(enemyCount(), 1);
    // With an ent on the map the timer stands.
    advance(20000);
    EXPECT_EQ(enemyCount(), 1);
    // The timer reads 0 after 20 seconds, so the eight seconds cannot be saved up while an ent
    // walks.
    EXPECT_EQ(script->getStepTimer(), 0u);

    game::GWarriorController* warriors = level()->getWarriorController();
    ASSERT_NE(warriors, nullptr);
    // Each pass fells the one ent on the map and then waits for its successor.
    while (warriors->getEnemiesKilled() < 10)
    {
        const s32 killed = warriors->getEnemiesKilled();
        killEnemies();
        // A kill that did not count would keep the loop going without end; the assertion leaves
        // the test instead.
        ASSERT_EQ(warriors->getEnemiesKilled(), killed + 1);
        ASSERT_EQ(enemyCount(), 0);
        // After the tenth kill no successor comes, so waiting for one would just run into the
        // limit.
        if (warriors->getEnemiesKilled() == 10)
            break;
        // The next one comes 8000 ms after the map emptied.
        const unsigned before = script->getStepTimer();
        // Part of the eight seconds has already passed while the fallen ent was taken off. With
        // 500 on the timer the wait should be about 7500, so the two are added before the check.
        const unsigned wait = timeUntil([&] { return enemyCount() == 1; }, 10000);
        EXPECT_GE(before + wait, 7950u);
        EXPECT_LE(before + wait, 8050u);
    }
    // After the tenth kill the map stays empty while the timer grows.
    advance(30000);
    EXPECT_EQ(enemyCount(), 0);
    // The timer is no longer reset after the tenth kill, so it passes the 8000 that used to bring
    // an ent, and the map still stays empty.
    EXPECT_GE(script->getStepTimer(), 30000u);
}

// ---- level 24 ----------------------------------------------------------------

class Level24Test : public Levels18To24ScriptTest
{
protected:
    // Object 0 is the source of the ents, 1 and 2 are the dam and the gate it opens, and 3 and 4
    // are the teleports. The tests and the script rely on this order.
    void buildLevel()
    {
        setLevel(24);
        dialog({});
        withWarriors();
        obstacle(1000, 200);                                       // 0: the ents' hollow tree
        obstacle(500, 600);                                        // 1
        object("GObjectStoneGatesNode", "stone_gates", 600, 600); // 2
        teleport(500, 300);                                        // 3
        teleport(800, 300);                                        // 4
        enemyPoint(1250, 300);
        // Starts hidden; the script shows it when object 0 is cleared.
        levelChild(levelNode("stone_block"));
    }
};

TEST_F(Level24Test, BlueTeleportsAndTheDamOpensTheGate)
{
    buildLevel();
    ASSERT_TRUE(start());
    auto* script = scriptAs<game::QXTutorial_level24>();
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(enemyCount(), 1);
    EXPECT_EQ(glowOf(3), "blue");
    EXPECT_EQ(glowOf(4), "blue");
    EXPECT_TRUE(scene::nodeCast<game::GObjectTeleportNode>(level()->getMapObjects()[3])->isBroken());
    EXPECT_FALSE(scene::nodeCast<game::GObjectTeleportNode>(level()->getMapObjects()[4])->isBroken());
    advance(60);
    EXPECT_TRUE(objectActive(2));
    setActive(1, false);
    advance(30);
    // Clearing the dam switches the gate off within one short step, and the done flag records that
    // the switch has happened.
    EXPECT_FALSE(objectActive(2));
    EXPECT_TRUE(script->isSwitchDone());
}

TEST_F(Level24Test, TheHollowTreeSendsAnEntAfterThirtySecondsOfEmptyMapAndTheScrollEndsIt)
{
    buildLevel();
    ASSERT_TRUE(start());
    auto* script = scriptAs<game::QXTutorial_level24>();
    ASSERT_NE(script, nullptr);
    // While an ent is on the map no other comes, however long it stays.
    advance(45000);
    EXPECT_EQ(enemyCount(), 1);
    // Felled between two half minutes of the level's clock: the next ent
    // comes thirty seconds after, not at the next half minute.
    // (killEnemies lets the fallen ent's death play out first.)
    killEnemies();
    ASSERT_EQ(enemyCount(), 0);
    const unsigned before = script->getStepTimer();
    // A timer that had kept running since the start would be past 45000 here. A small value shows
    // that the count began when the map emptied.
    EXPECT_LE(before, 3550u);
    const unsigned wait = timeUntil([&] { return enemyCount() == 1; }, 31000);
    // The time already on the timer is added to the wait: with 3000 gone, the ent is due about
    // 27000 ms later.
    EXPECT_GE(before + wait, 29950u);
    EXPECT_LE(before + wait, 30050u);

    // The tree is cleared: the scroll, the stone block, and no ent any more.
    EXPECT_FALSE(rootChild("stone_block")->isVisible());
    setActive(0, false);
    ASSERT_TRUE(advanceUntil([&] { return level()->hasScroll(0); }, 100));
    // The scroll and the stone block come together from the one clearing of object 0.
    EXPECT_TRUE(rootChild("stone_block")->isVisible());
    EXPECT_FALSE(script->isScrollPending());
    killEnemies();
    // The ent that was left has just been felled, so the map is empty, and 65 seconds is more than
    // twice the usual thirty. With the tree cleared, none comes.
    advance(65000);
    EXPECT_EQ(enemyCount(), 0);
}
} // namespace
