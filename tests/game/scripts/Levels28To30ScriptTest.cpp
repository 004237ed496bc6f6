// The scripts of levels 28 to 30 on small levels written for each case: the
// four enemies of level 28 and its ent that waits for a quiet map, its farm
// limit; level 29's great ents, rain-ready swamp and great tree; level 30's
// stores under cleared objects and its ent looked for once a minute.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "engine/scene/Animator.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/FieldNode.h"
#include "game/level/GraphMov.h"
#include "game/objects/ObjectSwampNode.h"
#include "game/scripts/TutorialLevel28.h"
#include "game/scripts/TutorialLevel29.h"
#include "game/scripts/TutorialLevel30.h"
#include "game/units/EnemyController.h"
#include "game/units/EnemyNode.h"
#include "tests/game/scripts/ScriptFixture.h"

using namespace ketra;

namespace
{
class Levels28To30ScriptTest : public game::test::CScriptFixture
{
protected:
    void enemyPoints(int count)
    {
        for (int i = 0; i < count; ++i)
            enemyPoint(1250, 120 + 150 * i);
    }
};

// ---- level 28
// ----------------------------------------------------------------

class Level28Test : public Levels28To30ScriptTest
{
protected:
    game::QXTutorial_level28* buildAndStart(const std::vector<std::string>& lines = {})
    {
        setLevel(28);
        dialog(lines);
        withWarriors();
        object("GObjectLairNode", "lair", 1000, 600); // 0: the ents' den
        enemyPoints(4);
        if (!start())
            return nullptr;
        return scriptAs<game::QXTutorial_level28>();
    }
};

TEST_F(Level28Test, FourEnemiesComeAtOnceAndTheDialogHoldsTheWait)
{
    auto* script = buildAndStart({"Four at once!", "Warriors first."});
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(spawns(true), "ogre@0 birdman@1 ent@2 ent@3");
    EXPECT_TRUE(script->isDialogActive());
    EXPECT_EQ(speakers("tutorial"), "teacher");
    EXPECT_EQ(speakers("tutorial_right"), "monkey");
    advance(20000);
    EXPECT_EQ(script->getStepTimer(), 0u);
    clickPanel();
    clickPanel();
    ASSERT_FALSE(script->isDialogActive());
    // Four on the map: the wait stands.
    advance(20000);
    EXPECT_EQ(enemyCount(), 4);
    EXPECT_EQ(script->getStepTimer(), 0u);
}

TEST_F(Level28Test, AnEntComesAfterFifteenSecondsWithAtMostOneEnemyAboutUntilTheDenIsBroken)
{
    auto* script = buildAndStart();
    ASSERT_NE(script, nullptr);
    // The map empties, then two walk in: the wait stands while they are about.
    killEnemies();
    ASSERT_NE(addEnemy(0), nullptr);
    ASSERT_NE(addEnemy(1), nullptr);
    const u32 paused = script->getStepTimer();
    EXPECT_LT(paused, 15000u);
    advance(20000);
    EXPECT_EQ(enemyCount(), 2);
    EXPECT_EQ(script->getStepTimer(), paused);

    // One about: the wait runs on, and an ent comes from the den's side.
    killEnemies();
    ASSERT_NE(addEnemy(0), nullptr);
    const u32 before = script->getStepTimer();
    const unsigned wait = timeUntil([&] { return enemyCount() == 2; }, 16000);
    EXPECT_GE(before + wait, 14950u);
    EXPECT_LE(before + wait, 15050u);
    EXPECT_EQ(spawns(true), "ogre@0 ent@2");
    EXPECT_EQ(script->getStepTimer(), 0u);
    advance(20000);
    EXPECT_EQ(enemyCount(), 2) << "two about: the next one waits";
    EXPECT_EQ(script->getStepTimer(), 0u);

    // The den is broken: no more ents, however quiet the map.
    setActive(0, false);
    killEnemies();
    advance(40000);
    EXPECT_EQ(enemyCount(), 0);
}

TEST_F(Level28Test, OneFarmOrderLeavesTheFarmButtonOpenBelowTheLimitOfThree)
{
    setLevel(28);
    dialog({});
    object("GObjectLairNode", "lair", 1000, 600);
    enemyPoints(4);
    const int place = building("GBuildingNode", "build_place", 430, 300);
    ASSERT_TRUE(startWithFarmRule(30));
    EXPECT_EQ(run(farmOrder(place, 1)), "");
    advance(60);
    EXPECT_TRUE(farmButton());
}

// ---- level 29
// ----------------------------------------------------------------

TEST_F(Levels28To30ScriptTest, Level29WithersAndRaisesItsGreatTreeWithoutAHintAndFindsTheScrollSixSecondsLater)
{
    setLevel(29);
    dialog({"Another great tree!", "Three great ents."});
    withWarriors();
    text("Water_big_tree", "Water it.");
    object("GObjectSwampNode", "swamp", 900, 250); // 0
    object("GObjectDamNode", "dam", 600, 430);     // 1: the ford
    field("pumpkin_field", 400, 300, "");
    field("pumpkin_field", 400, 560, "");
    field("pumpkin_field", 800, 200, ""); // 2: at the tree's roots
    enemyPoints(3);
    const std::string tint =
        R"(<Animator Type="KeyFrame"><Properties><color Name="TintColor" Value="ffffffff"/></Properties><KeyFrame t="0" Value0="ffffffff"/><KeyFrame t="500" Value0="ff808080"/></Animator>)";
    levelChild(R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="big_tree"/></Properties>)"
               R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="img"/></Properties><States>)"
               R"(<State Name="down">)" +
               tint + R"(</State><State Name="up">)" + tint + "</State></States></SceneNode></SceneNode>");
    ASSERT_TRUE(start());
    auto* script = scriptAs<game::QXTutorial_level29>();
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(spawns(true), "great superent@0 great superent@1 great superent@2");
    EXPECT_TRUE(scene::nodeCast<game::GObjectSwampNode>(level()->getMapObjects()[0])->isRainReady());
    EXPECT_EQ(speakers("tutorial"), "monkey");
    EXPECT_EQ(speakers("tutorial_right"), "warrior");
    EXPECT_EQ(script->getBigTree().getSwampIndex(), 0u);
    scene::CBaseNode* tree =
        level()->getLevelRoot()->findChild(core::NameId("big_tree"), 1)->findChild(core::NameId("img"), 1);

    // The dialog holds the tree's steps.
    level()->getFields()[2]->block("ent", false);
    advance(1000);
    EXPECT_EQ(stateOf(tree), "");
    clickPanel();
    clickPanel();
    ASSERT_FALSE(script->isDialogActive());
    ASSERT_TRUE(advanceUntil([&] { return script->getStep() == 2; }, 100));
    EXPECT_EQ(stateOf(tree), "down");
    EXPECT_FALSE(hudVisible("tutorial_list"));

    killEnemies();
    EXPECT_EQ(script->getStep(), 3);
    EXPECT_FALSE(hudVisible("tutorial_list")) << "no hint on this level";
    setActive(1, false);
    advance(3000);
    EXPECT_EQ(script->getStep(), 3) << "only the swamp raises the tree";
    setActive(0, false);
    ASSERT_TRUE(advanceUntil([&] { return script->getStep() == 4; }, 100));
    EXPECT_EQ(stateOf(tree), "up");
    const unsigned wait = timeUntil([&] { return level()->hasScroll(0); }, 7000);
    EXPECT_GE(wait, 5940u);
    EXPECT_LE(wait, 6030u);
    EXPECT_EQ(script->getStep(), 5);
}

// ---- level 30
// ----------------------------------------------------------------

class Level30Test : public Levels28To30ScriptTest
{
protected:
    game::QXTutorial_level30* buildAndStart()
    {
        setLevel(30);
        dialog({});
        withWarriors();
        object("GObjectLairNode", "lair", 1100, 200);        // 0: the den
        object("GObjectDamTreeNode", "dam_tree", 700, 250);  // 1
        object("GObjectBoxNode", "box", 860, 600);           // 2
        object("GObjectDamTreeNode", "dam_tree", 1000, 250); // 3
        pickup("resource_wood", 700, 260, false);
        pickup("resource_gold", 860, 610, false);
        pickup("resource_food", 1000, 260, false);
        enemyPoints(1);
        if (!start())
            return nullptr;
        return scriptAs<game::QXTutorial_level30>();
    }
    std::string shownPickups() const
    {
        std::string out;
        for (unsigned i = 0; i < 3; ++i)
            out += level()->getPickups()[i]->isVisible() ? "1" : "0";
        return out;
    }
};

struct SStoreCase
{
    unsigned object;
    const char* shown; // pickups 0-2 after the object is cleared
};

void PrintTo(const SStoreCase& c, std::ostream* out)
{
    *out << "object " << c.object << " shows " << c.shown;
}

class Level30StoreTest : public Level30Test, public ::testing::WithParamInterface<SStoreCase>
{
};

TEST_P(Level30StoreTest, AClearedHidingPlaceUncoversItsStoreOnce)
{
    const SStoreCase& c = GetParam();
    auto* script = buildAndStart();
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(spawns(true), "ent@0");
    advance(60);
    EXPECT_EQ(shownPickups(), "000");
    setActive(c.object, false);
    advance(30);
    EXPECT_EQ(shownPickups(), c.shown);
    EXPECT_TRUE(script->isDone(c.object - 1));
    // Taken, then the object brought back and cleared again: nothing more.
    level()->getPickups()[c.object - 1]->setVisible(false);
    setActive(c.object, true);
    advance(30);
    setActive(c.object, false);
    advance(30);
    EXPECT_EQ(shownPickups(), "000");
    EXPECT_TRUE(script->isDenStanding()) << "only map object 0 is the den";
}

INSTANTIATE_TEST_SUITE_P(Stores, Level30StoreTest,
                         ::testing::Values(SStoreCase{1, "100"}, SStoreCase{2, "010"}, SStoreCase{3, "001"}));

TEST_F(Level30Test, OnceAMinuteAnEntComesWhileTheDenStandsAndFewerThanFourAreAbout)
{
    auto* script = buildAndStart();
    ASSERT_NE(script, nullptr);
    ASSERT_EQ(enemyCount(), 1);
    // The first look, a minute in: one on the map, so one more comes.
    unsigned wait = timeUntil([&] { return enemyCount() == 2; }, 61000);
    EXPECT_GE(wait, 59950u);
    EXPECT_LE(wait, 60050u);
    EXPECT_EQ(spawns(true), "ent@0 ent@0");
    EXPECT_LT(script->getStepTimer(), 100u);

    // Four about at the next look: none comes, and the timer starts over.
    ASSERT_NE(addEnemy(0, "ent"), nullptr);
    ASSERT_NE(addEnemy(0, "ent"), nullptr);
    advance(59000);
    EXPECT_EQ(enemyCount(), 4);
    ASSERT_TRUE(advanceUntil([&] { return script->getStepTimer() < 100; }, 2000));
    EXPECT_EQ(enemyCount(), 4);

    // Three about: the look after that sends one.
    killEnemies();
    ASSERT_NE(addEnemy(0, "ent"), nullptr);
    ASSERT_NE(addEnemy(0, "ent"), nullptr);
    ASSERT_NE(addEnemy(0, "ent"), nullptr);
    ASSERT_TRUE(advanceUntil([&] { return enemyCount() == 4; }, 61000));

    // The den is broken: the looks go on, but no ent comes.
    setActive(0, false);
    killEnemies();
    advance(130000);
    EXPECT_FALSE(script->isDenStanding());
    EXPECT_EQ(enemyCount(), 0);
    EXPECT_LT(script->getStepTimer(), 60000u);
}
} // namespace
