// The scripts of levels 36 to 40 on small levels written for each case: the
// yeti clocks and when they hold still, level 37's crate on the drift and
// its cleared objects, level 38's fight and its twenty kills, level 39's
// red teleports.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Animator.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/NodeParts.h"
#include "game/objects/MapObjects.h"
#include "game/objects/ObjectNode.h"
#include "game/scripts/TutorialLevel36.h"
#include "game/scripts/TutorialLevel37.h"
#include "game/scripts/TutorialLevel38.h"
#include "game/scripts/TutorialLevel39.h"
#include "game/scripts/TutorialLevel40.h"
#include "game/units/EnemyController.h"
#include "game/units/EnemyNode.h"
#include "game/units/WarriorController.h"
#include "tests/game/scripts/ScriptFixture.h"

using namespace ketra;

namespace
{
class Levels36To40ScriptTest : public game::test::CScriptFixture
{
protected:
    int cave(int x, int y) { return object("GObjectLairNode", "lair", x, y); }
    int kills() const { return level()->getWarriorController()->getEnemiesKilled(); }
};

// ---- level 36 ----------------------------------------------------------------

TEST_F(Levels36To40ScriptTest, Level36CaveClockHoldsWhileTwoYetisWalkAndStopsWithTheCave)
{
    setLevel(36);
    dialog({});
    cave(1000, 300); // map object 0
    enemyPoint(1200, 150);
    enemyPoint(1200, 650);
    ASSERT_TRUE(start());
    auto* script = scriptAs<game::QXTutorial_level36>();
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->getStep(), 1) << "no dialog: the step the dialog sets";
    EXPECT_EQ(enemyCount(), 2);

    // Two on the map: the clock does not move.
    advance(30000);
    EXPECT_EQ(timer(), 0u);
    EXPECT_EQ(enemyCount(), 2);

    killAllNow();
    const unsigned first = timeUntil([&] { return enemyCount() == 1; }, 25000);
    EXPECT_GE(first, 19000u);
    EXPECT_LE(first, 20100u);
    EXPECT_LT(timer(), 100u);

    // Ten seconds with one yeti, then a second one holds the clock...
    advance(10000);
    const unsigned held = timer();
    EXPECT_GE(held, 9900u);
    ASSERT_NE(addEnemy(0, "yeti"), nullptr);
    advance(30000);
    EXPECT_EQ(timer(), held);
    EXPECT_EQ(enemyCount(), 2);
    // ... and the clock goes on from there once the map empties.
    killAllNow();
    const unsigned rest = timeUntil([&] { return enemyCount() == 1; }, 25000);
    EXPECT_LE(rest, 20000u - held + 200u);

    // Without the cave no yeti comes however long the map stays empty.
    setActive(0, false);
    killAllNow();
    advance(60000);
    EXPECT_EQ(enemyCount(), 0);
}

// ---- level 37 ----------------------------------------------------------------

class Level37Test : public Levels36To40ScriptTest
{
protected:
    // The drift's picture with the place "4" the crate rides at, and the
    // state it sinks to.
    static std::string driftImg(bool withPlace)
    {
        return std::string(R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="img"/><vector3d Name="Position" Value="0;-36;0"/></Properties>)"
                           R"(<States><State Name="down"><StartAnimator Type="SetProps"><vector3d Name="Position" Value="0;-16;0"/></StartAnimator></State></States>)") +
               (withPlace ? R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="4"/><vector3d Name="Position" Value="5;-8;0"/></Properties></SceneNode>)"
                          : "") +
               "</SceneNode>";
    }
    void buildLevel(bool withPlace = true)
    {
        setLevel(37);
        dialog({});
        object("GObjectBoxNode", "box1", 930, 240);                     // 0: the crate
        object("GObjectDamNode", "dam", 820, 260, driftImg(withPlace)); // 1: the drift carrying it
        obstacle(820, 600, false);                                      // 2: hidden until 3 is cleared
        obstacle(680, 430);                                             // 3
        cave(1070, 250);                                                // 4
        cave(1070, 600);                                                // 5
        for (int i = 0; i < 6; ++i)
            enemyPoint(1200, 120 + 100 * i);
    }
    scene::CBaseNode* driftPart(const char* name) const { return game::templatePart(mapObject(1), name); }
};

TEST_F(Level37Test, TheCrateRidesOnTheDriftUntilTheDriftIsDugAway)
{
    buildLevel();
    ASSERT_TRUE(start());
    auto* script = scriptAs<game::QXTutorial_level37>();
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(enemyCount(), 2);
    game::GObjectNode* crate = mapObject(0);
    scene::CBaseNode* img = driftPart("img");
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(scene::CBaseNode::getParentOf(crate), img);
    EXPECT_EQ(crate->getPosition(), core::vector3df(5, -8, 0));
    EXPECT_EQ(script->getCarried().savedPosition, core::vector3df(930, 240, 0));
    EXPECT_EQ(script->getCarried().savedParent, level()->getLevelRoot());

    // The heap dug away: the drift sinks; the crate still rides on it.
    setActive(2, false);
    advance(60);
    EXPECT_TRUE(script->isCarrierDown());
    EXPECT_EQ(std::string(img->getCurrentAnimator() ? img->getCurrentAnimator()->getName().getText().c_str() : ""),
              "down");
    EXPECT_EQ(scene::CBaseNode::getParentOf(crate), img);

    // The drift gone: the crate is back at its own place, once.
    setActive(1, false);
    advance(60);
    EXPECT_TRUE(script->isObjectBack());
    EXPECT_EQ(scene::CBaseNode::getParentOf(crate), level()->getLevelRoot());
    EXPECT_EQ(crate->getPosition(), core::vector3df(930, 240, 0));
    crate->setPosition(core::vector3df(1, 2, 0));
    advance(60);
    EXPECT_EQ(crate->getPosition(), core::vector3df(1, 2, 0));
}

TEST_F(Level37Test, ClearedObjectsUncoverTheHeapAndEachCaveSendsOnePair)
{
    buildLevel();
    ASSERT_TRUE(start());
    killAllNow();
    EXPECT_FALSE(mapObject(2)->isVisible());

    setActive(3, false);
    advance(60);
    EXPECT_TRUE(mapObject(2)->isVisible());
    EXPECT_FALSE(scriptAs<game::QXTutorial_level37>()->isObjectShownPending());

    // Each cave answers once with its pair, from its own two points.
    struct SCase
    {
        unsigned cave;
        int firstPoint;
    };
    for (const SCase& c : {SCase{4, 2}, SCase{5, 4}})
    {
        SCOPED_TRACE(c.cave);
        setActive(c.cave, false);
        advance(60);
        ASSERT_EQ(enemyCount(), 2);
        const auto& enemies = level()->getEnemyController()->getEnemies();
        ASSERT_GE(enemies.size(), 2u);
        const game::GEnemyNode* first = enemies[enemies.size() - 2];
        EXPECT_EQ(first->getSpawnIndex(), c.firstPoint);
        EXPECT_EQ(enemies.getLast()->getSpawnIndex(), c.firstPoint + 1);
        EXPECT_EQ(std::string(first->getKindName().c_str()), "yeti");
        advance(5000);
        EXPECT_EQ(enemyCount(), 2) << "one pair per cave";
        killAllNow();
    }
    advance(30000);
    EXPECT_EQ(enemyCount(), 0);
}

TEST_F(Level37Test, ADriftWithoutItsPlaceLeavesTheCrateWhereItIs)
{
    buildLevel(false);
    ASSERT_TRUE(start());
    auto* script = scriptAs<game::QXTutorial_level37>();
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(scene::CBaseNode::getParentOf(mapObject(0)), level()->getLevelRoot());
    EXPECT_EQ(mapObject(0)->getPosition(), core::vector3df(930, 240, 0));
    setActive(1, false);
    advance(60);
    EXPECT_FALSE(script->isObjectBack());
    EXPECT_EQ(scene::CBaseNode::getParentOf(mapObject(0)), level()->getLevelRoot());
}

// ---- level 38 ----------------------------------------------------------------

class Level38Test : public Levels36To40ScriptTest
{
protected:
    void buildLevel()
    {
        setLevel(38);
        dialog({});
        withWarriors();
        startStock(100, 0, 0);
        for (int i = 0; i < 3; ++i)
            enemyPoint(1200, 150 + 250 * i);
    }
};

TEST_F(Level38Test, OnlyTheFirstYetiComesUntilThePlayerHasAWarrior)
{
    buildLevel();
    ASSERT_TRUE(start());
    auto* script = scriptAs<game::QXTutorial_level38>();
    ASSERT_NE(script, nullptr);
    advance(30000);
    EXPECT_EQ(enemyCount(), 1);
    EXPECT_FALSE(script->isFightStarted());
    EXPECT_EQ(timer(), 0u);

    ASSERT_EQ(run("add_warrior"), "");
    ASSERT_TRUE(advanceUntil([&] { return level()->getWarriorController()->getWarriorCount() > 0; }, 20000));
    advance(15);
    EXPECT_TRUE(script->isFightStarted());
    EXPECT_EQ(enemyCount(), 3) << "two more at once";
}

TEST_F(Level38Test, TheFirstKillStartsTheFightAndTriplesComeUntilTheTwentiethKill)
{
    buildLevel();
    ASSERT_TRUE(start());
    auto* script = scriptAs<game::QXTutorial_level38>();
    ASSERT_NE(script, nullptr);
    level()->killAllEnemies();
    ASSERT_EQ(kills(), 1);
    ASSERT_TRUE(advanceUntil([&] { return script->isFightStarted(); }, 1000));
    ASSERT_TRUE(advanceUntil([&] { return enemyCount() == 2; }, 5000)) << enemyCount();

    // Two on the map: no wave.
    advance(10000);
    EXPECT_EQ(enemyCount(), 2);
    EXPECT_EQ(timer(), 0u);

    // Every empty map brings three yetis 3 seconds later, until the
    // twentieth kill.
    while (kills() < 20)
    {
        killAllNow();
        if (kills() >= 20)
            break;
        const unsigned wait = timeUntil([&] { return enemyCount() > 0; }, 5000);
        ASSERT_LE(wait, 3000u);
        advance(15);
        ASSERT_EQ(enemyCount(), 3);
    }
    advance(20000);
    EXPECT_EQ(enemyCount(), 0);
}

TEST_F(Level38Test, OneYetiLeftLetsTheNextThreeCome)
{
    buildLevel();
    ASSERT_TRUE(start());
    level()->killAllEnemies();
    ASSERT_TRUE(advanceUntil([&] { return enemyCount() == 2; }, 5000));
    // One of the two falls: one left on the map lets the clock run.
    level()->getEnemyController()->getEnemies().getLast()->takeDamage(100000);
    ASSERT_TRUE(advanceUntil([&] { return enemyCount() == 1; }, 5000));
    const unsigned wait = timeUntil([&] { return enemyCount() == 4; }, 5000);
    EXPECT_LE(wait, 3000u);
}

// ---- level 39 ----------------------------------------------------------------

class Level39Test : public Levels36To40ScriptTest
{
protected:
    void buildLevel()
    {
        setLevel(39);
        dialog({});
        cave(1100, 180);                                            // 0
        obstacle(1060, 300);                                        // 1
        object("GObjectTeleportNode", "teleport_break", 720, 430);  // 2
        object("GObjectTeleportNode", "teleport_break", 960, 430);  // 3
        enemyPoint(1240, 130);
    }
    bool glows(unsigned index, const char* colour) const
    {
        scene::CBaseNode* anim = game::templatePart(mapObject(index), "anim");
        scene::CBaseNode* glow = anim ? anim->findChild(core::NameId(colour), 1) : nullptr;
        return glow && glow->isVisible();
    }
};

TEST_F(Level39Test, BothTeleportsGlowRedAndOnlyTheFirstIsBroken)
{
    buildLevel();
    ASSERT_TRUE(start());
    auto* first = scene::nodeCast<game::GObjectTeleportNode>(mapObject(2));
    auto* second = scene::nodeCast<game::GObjectTeleportNode>(mapObject(3));
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->isBroken());
    EXPECT_FALSE(second->isBroken());
    for (unsigned index : {2u, 3u})
    {
        EXPECT_TRUE(glows(index, "red")) << index;
        EXPECT_FALSE(glows(index, "yellow")) << index;
    }
    EXPECT_EQ(enemyCount(), 0) << "no yeti at the start";
}

TEST_F(Level39Test, TheCaveWakesWithTheDriftGoneAndWaitsForAnEmptyMap)
{
    buildLevel();
    ASSERT_TRUE(start());
    // The drift still stands: no clock.
    advance(40000);
    EXPECT_EQ(timer(), 0u);
    EXPECT_EQ(enemyCount(), 0);

    setActive(1, false);
    const unsigned first = timeUntil([&] { return enemyCount() == 1; }, 30000);
    EXPECT_GE(first, 27900u);
    EXPECT_LE(first, 28100u);

    // The clock passes 28 seconds with the yeti still there: nothing, and it
    // keeps counting; the first update with an empty map brings the next.
    advance(35000);
    EXPECT_EQ(enemyCount(), 1);
    EXPECT_GE(timer(), 34000u);
    level()->killAllEnemies();
    ASSERT_TRUE(advanceUntil([&] { return enemyCount() == 1; }, 5000));
    EXPECT_LT(timer(), 5000u);

    // The cave broken: no more.
    setActive(0, false);
    killAllNow();
    advance(60000);
    EXPECT_EQ(enemyCount(), 0);
}

// ---- level 40 ----------------------------------------------------------------

class Level40Test : public Levels36To40ScriptTest
{
protected:
    void buildLevel(const std::vector<std::string>& lines)
    {
        setLevel(40);
        dialog(lines);
        withWarriors();
        enemyPoint(1200, 430);
        enemyPoint(1180, 640);
    }
};

TEST_F(Level40Test, TheYetisAndTheClockWaitForTheDialogAndThenForThePlayersFirstMove)
{
    buildLevel({"The last pass.", "Will more come?"});
    ASSERT_TRUE(start());
    ASSERT_TRUE(script()->isDialogActive());
    advance(60000);
    EXPECT_EQ(timer(), 0u);
    EXPECT_EQ(enemyCount(), 0);
    clickPanel();
    clickPanel();
    ASSERT_FALSE(script()->isDialogActive());
    // A newcomer reading the map: nobody comes and the pass does not look.
    advance(120000);
    EXPECT_EQ(timer(), 0u);
    EXPECT_EQ(enemyCount(), 0);
    // The first warrior trained: the two yetis set out from their points,
    // far beyond the edge, and nobody meets them there.
    EXPECT_EQ(run("add_warrior"), "");
    ASSERT_TRUE(advanceUntil([&] { return enemyCount() == 2; }, 100));
    EXPECT_EQ(spawns(), "yeti@0 yeti@1");
    advance(3000);
    EXPECT_GE(timer(), 2900u);
    for (game::GEnemyNode* yeti : level()->getEnemyController()->getEnemies())
    {
        EXPECT_EQ(yeti->getOpponent(), nullptr);
        EXPECT_EQ(yeti->getHealth(), yeti->getMaxHealth());
    }
}

TEST_F(Level40Test, EveryFiftySecondsOneYetiWhileFewerThanTwoWalk)
{
    buildLevel({});
    ASSERT_TRUE(start());
    // The player's first purchase sends the two yetis of the start.
    setStock(level()->getFood() + 1, level()->getWood(), level()->getGold());
    ASSERT_TRUE(advanceUntil([&] { return enemyCount() == 2; }, 100));
    // The first look finds the two yetis of the start: the period passes
    // without a yeti and the clock starts again.
    ASSERT_TRUE(advanceUntil([&] { return timer() >= 49000; }, 50000));
    ASSERT_TRUE(advanceUntil([&] { return timer() < 1000; }, 2000));
    EXPECT_EQ(enemyCount(), 2);

    // One of them falls: the next look, 50 seconds after the last, sends one.
    const unsigned sinceLook = timer();
    level()->getEnemyController()->getEnemies().getLast()->takeDamage(100000);
    const unsigned fall = timeUntil([&] { return enemyCount() == 1; }, 5000);
    const unsigned wait = timeUntil([&] { return enemyCount() == 2; }, 51000);
    EXPECT_GE(sinceLook + fall + wait, 49900u);
    EXPECT_LE(sinceLook + fall + wait, 50100u);
    EXPECT_LT(timer(), 100u);

    // Two on the map again: the following looks pass.
    advance(120000);
    EXPECT_EQ(enemyCount(), 2);
}
} // namespace
