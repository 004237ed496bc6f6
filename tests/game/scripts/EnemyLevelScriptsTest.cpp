// The scripts of levels 4 to 10 walked step by step on small levels: their
// timings, their hints (with the player's hints setting on and off), what
// they do to the level and the level data they skip when it is missing.
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/BaseNode.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/BuildingNode.h"
#include "game/level/GraphMov.h"
#include "game/level/ResourceNode.h"
#include "game/level/ObjectAborigenNode.h"
#include "game/objects/MapObjects.h"
#include "game/objects/ObjectNode.h"
#include "game/units/MainAltarNode.h"
#include "game/scripts/LevelScript.h"
#include "game/scripts/Tutorial.h"
#include "game/scripts/TutorialLevel10.h"
#include "game/scripts/TutorialLevel4.h"
#include "game/scripts/TutorialLevel5.h"
#include "game/scripts/TutorialLevel6.h"
#include "game/scripts/TutorialLevel8.h"
#include "game/units/EnemyController.h"
#include "game/units/EnemyNode.h"
#include "game/units/WeatherTowerNode.h"
#include "tests/game/scripts/ScriptFixture.h"

using namespace ketra;

namespace
{
// A state of level 4's mole paw leaves its mark in the paw's x position.
const char* const kMole =
    R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="crot"/></Properties>)"
    R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="hand"/></Properties><States>)"
    R"(<State Name="left"><StartAnimator Type="SetProps"><vector3d Name="Position" Value="1;0;0"/></StartAnimator></State>)"
    R"(<State Name="right"><StartAnimator Type="SetProps"><vector3d Name="Position" Value="2;0;0"/></StartAnimator></State>)"
    R"(<State Name="up"><StartAnimator Type="SetProps"><vector3d Name="Position" Value="3;0;0"/></StartAnimator></State>)"
    R"(</States></SceneNode></SceneNode>)";

class EnemyLevelScriptsTest : public game::test::CScriptFixture
{
protected:
    int step() const { return script()->getStep(); }
    // Ticks until the step changes; false when it did not within the limit.
    bool nextStep(unsigned limitMs = 60000)
    {
        const int before = step();
        return advanceUntil([&] { return step() != before; }, limitMs);
    }
    // Updates until the step changes: the timer on the update before and
    // after the change is added (the timer as the step's test saw it).
    struct SChange
    {
        unsigned before = 0;
        unsigned seen = 0;
    };
    SChange stepChange(unsigned limitMs = 60000)
    {
        SChange change;
        const int from = step();
        for (unsigned spent = 0; spent < limitMs && step() == from; spent += 15)
        {
            const unsigned timerBefore = timer();
            const unsigned elapsedBefore = level()->getElapsed();
            advance(15);
            if (step() != from)
            {
                change.before = timerBefore;
                change.seen = timerBefore + (level()->getElapsed() - elapsedBefore);
            }
        }
        return change;
    }
    std::string hint() const { return hudVisible("tutorial_list") ? hudText("tutorial_list") : std::string(); }
    bool arrowShown() const { return hudVisible("arrow_tutorial"); }
    core::vector3df arrowAt() const { return hud("arrow_tutorial")->getPosition(); }
    float handMark() const
    {
        scene::CBaseNode* crot = level()->getLevelRoot()->findChild(core::NameId("crot"), 1);
        return crot->findChild(core::NameId("hand"), 1)->getPosition().x;
    }
    // Enemy points far away, so that the ogres of the opening stay on the
    // road for the whole test.
    void farEnemyPoints(int count)
    {
        for (int i = 0; i < count; ++i)
            enemyPoint(20000, 300 + 200 * i);
    }
    void hideHintTexts(int level, std::initializer_list<const char*> keys)
    {
        (void)level;
        for (const char* key : keys)
            text(key, std::string("hint ") + key);
    }
};

class Level4ScriptTest : public EnemyLevelScriptsTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        EnemyLevelScriptsTest::SetUp();
        setLevel(4);
        withWarriors();
        farEnemyPoints(2);
        pickup("artef_unknown", 700, 650, false); // pickup 0, shown by step 9
        levelChild(kMole);
        dialog({});
        hideHintTexts(4, {"Monolog4_1", "Monolog4_3_0", "Monolog4_3", "Monolog4_4"});
        setHintsSetting(GetParam());
    }
};

// The whole walk of level 4: the level may not end before the unknown
// artefact is home, the mole waves on the shared timer at 7000 and 11000 ms,
// step 6 passes on food spent before the warrior stands.  With hints off
// the steps go the same way and nothing of the hints shows.
TEST_P(Level4ScriptTest, WalksItsStepsAndHoldsTheEndUntilTheArtefactIsHome)
{
    const bool hints = GetParam();
    ASSERT_TRUE(start());
    auto* script = scriptAs<game::QXTutorial_level4>();
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(enemyCount(), 2);
    EXPECT_FALSE(level()->isLevelMayEnd());
    EXPECT_EQ(step(), 1);
    const float start = handMark();

    // Step 1 waits until the timer is above 2000 ms.
    const SChange first = stepChange(3000);
    EXPECT_EQ(step(), 2);
    EXPECT_LE(first.before, 2000u);
    EXPECT_GT(first.seen, 2000u);
    EXPECT_EQ(hint(), hints ? "hint Monolog4_1" : "");
    EXPECT_EQ(arrowShown(), hints);
    if (hints)
    {
        EXPECT_EQ(arrowAt(), core::vector3df(210 + 50, 500 + 50, 5050));
    }
    // The paw waits for 7000 ms of one step.
    EXPECT_EQ(handMark(), start);
    ASSERT_TRUE(nextStep());
    EXPECT_EQ(step(), 3);
    EXPECT_EQ(hint(), "");
    EXPECT_EQ(arrowShown(), hints); // pointed again, small
    ASSERT_TRUE(nextStep());
    ASSERT_TRUE(nextStep());
    EXPECT_EQ(step(), 5);
    EXPECT_EQ(timer(), 0u);
    EXPECT_FALSE(script->hasPlayedLeftHand());

    // Step 5 waits for food and lets the timer run: the mole's paw goes
    // left on the update that brings the timer to 7000 ms and right at
    // 11000 ms, once each.
    bool early = false;
    ASSERT_TRUE(advanceUntil([&] {
        early = early || (timer() < 7000 && script->hasPlayedLeftHand());
        return script->hasPlayedLeftHand();
    }));
    EXPECT_FALSE(early);
    EXPECT_GE(timer(), 7000u);
    EXPECT_LT(timer(), 7030u + 30u);
    EXPECT_FALSE(script->hasPlayedRightHand());
    oneUpdate();
    EXPECT_EQ(handMark(), 1.0f);
    ASSERT_TRUE(advanceUntil([&] {
        early = early || (timer() < 11000 && script->hasPlayedRightHand());
        return script->hasPlayedRightHand();
    }));
    EXPECT_FALSE(early);
    EXPECT_GE(timer(), 11000u);
    EXPECT_LT(timer(), 11060u);
    oneUpdate();
    EXPECT_EQ(handMark(), 2.0f);
    EXPECT_EQ(step(), 5);

    setStock(5, 0, 0);
    oneUpdate();
    EXPECT_EQ(step(), 6);
    EXPECT_EQ(hint(), hints ? "hint Monolog4_3_0" : "");
    // The food is spent (as on a warrior) before any warrior stands.
    setStock(4, 0, 0);
    oneUpdate();
    EXPECT_EQ(step(), 7);
    EXPECT_EQ(hint(), "");
    advance(1000);
    EXPECT_EQ(step(), 7);
    EXPECT_EQ(run("add_warrior"), "");
    advanceUntil([&] { return step() == 8; }, 1000);
    EXPECT_EQ(step(), 8);
    EXPECT_EQ(hint(), hints ? "hint Monolog4_3" : "");

    // One ogre falls: one is left.
    EXPECT_EQ(run("damage enemy0 1000"), "");
    ASSERT_TRUE(advanceUntil([&] { return enemyCount() == 1; }, 20000));
    oneUpdate();
    EXPECT_EQ(step(), 9);
    EXPECT_EQ(hint(), hints ? "hint Monolog4_4" : "");
    EXPECT_FALSE(level()->getPickups()[0]->isVisible());

    // The last one falls: the chest shows and the mole points up.
    killEnemies();
    ASSERT_TRUE(advanceUntil([&] { return step() == 10; }, 20000));
    EXPECT_TRUE(level()->getPickups()[0]->isVisible());
    oneUpdate();
    EXPECT_EQ(handMark(), 3.0f);
    EXPECT_EQ(arrowShown(), hints);
    EXPECT_FALSE(level()->isLevelMayEnd());

    // The chest is taken; the level may end only once it is home.
    level()->getPickups()[0]->setVisible(false);
    oneUpdate();
    EXPECT_EQ(step(), 11);
    advance(3000);
    EXPECT_EQ(step(), 11);
    EXPECT_FALSE(level()->isLevelMayEnd());
    level()->setUnknownArtefactFound();
    oneUpdate();
    EXPECT_EQ(step(), 12);
    EXPECT_TRUE(level()->isLevelMayEnd());
    EXPECT_EQ(script->getWarningCount(), 0u);
}

// A player who trains the warrior at once and drives off both ogres before
// the steps reach the food still gets the chest.
TEST_P(Level4ScriptTest, AWarriorTrainedAtOnceAndBothOgresDownStillShowTheChest)
{
    ASSERT_TRUE(start());
    setStock(5, 0, 0);
    EXPECT_EQ(run("add_warrior"), "");
    killEnemies();
    ASSERT_TRUE(advanceUntil([&] { return level()->getPickups()[0]->isVisible(); }, 40000));
    EXPECT_EQ(step(), 10);
    EXPECT_FALSE(level()->isLevelMayEnd());
}

INSTANTIATE_TEST_SUITE_P(HintsOnAndOff, Level4ScriptTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; });

// While the opening dialog shows the level stands: no step, no timer.
TEST_F(EnemyLevelScriptsTest, Level4StandsWhileItsDialogShows)
{
    setLevel(4);
    withWarriors();
    farEnemyPoints(2);
    pickup("artef_unknown", 700, 650, false);
    levelChild(kMole);
    dialog({"Grr.", "Go away."});
    ASSERT_TRUE(start());
    EXPECT_TRUE(script()->isDialogActive());
    EXPECT_FALSE(level()->isLevelMayEnd());
    advance(5000);
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(timer(), 0u);
    clickPanel();
    clickPanel();
    EXPECT_FALSE(script()->isDialogActive());
    EXPECT_EQ(step(), 1);
    const SChange first = stepChange(3000);
    EXPECT_EQ(step(), 2);
    EXPECT_GT(first.seen, 2000u);
}

// A level 4 without its mole, its chest or a warrior controller: the
// script skips what is missing with a warning and still walks its steps.
TEST_F(EnemyLevelScriptsTest, Level4WithoutItsMoleAndChestWarnsAndGoesOn)
{
    setLevel(4);
    farEnemyPoints(1); // ogre at 1 is refused: no such enemy point
    dialog({});
    ASSERT_TRUE(start());
    auto* script = scriptAs<game::QXTutorial_level4>();
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(enemyCount(), 1);
    advanceUntil([&] { return step() == 5; }, 30000);
    advance(11100);
    EXPECT_TRUE(script->hasPlayedRightHand());
    EXPECT_GE(script->getWarningCount(), 1u);
    setStock(5, 0, 0);
    oneUpdate();
    setStock(0, 0, 0);
    oneUpdate();
    EXPECT_EQ(step(), 7);
}

class Level5ScriptTest : public EnemyLevelScriptsTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        EnemyLevelScriptsTest::SetUp();
        setLevel(5);
        m_far = object("GObjectDamNode", "dam_cave", 900, 300);  // map object 0
        m_dam = object("GObjectDamNode", "dam", 800, 300);       // map object 1
        for (int i = 0; i < 4; ++i)
            pickup("resource_wood", 300 + 40 * i, 650); // pickups 0-3
        m_place = building("GBuildingNode", "build_place", 430, 300); // building 0
        farEnemyPoints(2);
        artefact(R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="sun"/></Properties></SceneNode>)");
        altars(R"(<SceneNode Type="GWeatherTowerNode"><Properties><string Name="Name" Value="altar_sun"/><vector3d Name="Position" Value="110;290;0"/><string Name="TemplateName" Value="weathertower1"/></Properties></SceneNode>)");
        dialog({});
        hideHintTexts(5, {"Monolog5_1", "Monolog5_2", "Monolog5_3"});
        startStock(20, 20, 20);
        setHintsSetting(GetParam());
    }
    int m_far = 0, m_dam = 0, m_place = 0;
};

// Level 5: the fourth pickup leads from step 1 straight to step 3 (there
// is no step 2), the build place is pointed at, a sun tower brings the sun
// altar's hint; clearing map object 1 takes map object 0 out of the way.
TEST_P(Level5ScriptTest, WalksFromThePickupToTheSunTower)
{
    const bool hints = GetParam();
    ASSERT_TRUE(start());
    ASSERT_NE(scriptAs<game::QXTutorial_level5>(), nullptr);
    EXPECT_EQ(enemyCount(), 2);
    EXPECT_EQ(step(), 1);
    advance(3000);
    EXPECT_EQ(step(), 1);

    level()->getPickups()[3]->setVisible(false);
    oneUpdate();
    EXPECT_EQ(step(), 3);
    oneUpdate();
    EXPECT_EQ(step(), 4);
    EXPECT_EQ(timer(), 0u);
    const SChange fourth = stepChange(2000);
    EXPECT_EQ(step(), 5);
    EXPECT_LT(fourth.before, 1000u);
    EXPECT_GE(fourth.seen, 1000u);
    const SChange fifth = stepChange(3000);
    EXPECT_EQ(step(), 6);
    EXPECT_LT(fifth.before, 2000u);
    EXPECT_GE(fifth.seen, 2000u);
    EXPECT_EQ(hint(), hints ? "hint Monolog5_1" : "");
    EXPECT_EQ(arrowShown(), hints);
    if (hints)
    {
        EXPECT_EQ(arrowAt(), core::vector3df(430 + 35, 300, 5050));
    }
    const SChange sixth = stepChange(7000);
    EXPECT_EQ(step(), 7);
    EXPECT_LT(sixth.before, 6000u);
    EXPECT_GE(sixth.seen, 6000u);
    EXPECT_EQ(hint(), "");
    advance(5000);
    EXPECT_EQ(step(), 7);

    // A worker builds a sun tower on the place: the sun altar's hint.
    EXPECT_EQ(run("click " + std::to_string(m_place) + "build_place\nclick sun_build"), "");
    ASSERT_TRUE(advanceUntil([&] { return step() == 8; }, 30000));
    EXPECT_EQ(level()->getBuildings()[0]->getKind(), game::BK_SUN_TOWER);
    EXPECT_EQ(hint(), hints ? "hint Monolog5_2" : "");
    // The sun altar's own arrow points at it: at the middle of the top of
    // its 100x100 stone standing at 110, 290.
    const core::vector3df onTheStone(110 + 50, 290 + 20 + 12.5f, 4000);
    if (hints)
        EXPECT_EQ(hud("arrow_top")->getPosition(), onTheStone);
    else
        EXPECT_NE(hud("arrow_top")->getPosition(), onTheStone);
    const SChange eighth = stepChange(6000);
    EXPECT_EQ(step(), 9);
    EXPECT_LT(eighth.before, 5000u);
    EXPECT_GE(eighth.seen, 5000u);
    EXPECT_EQ(hint(), "");

    // The dam is cleared: its far half goes with it.
    EXPECT_TRUE(level()->getMapObjects()[0]->isActive());
    setActive(1, false);
    oneUpdate();
    EXPECT_FALSE(level()->getMapObjects()[0]->isActive());
}

// A lumber camp built at any time after the dialog gives its hint once and
// starts the step timer again; the hint closes itself 6000 ms later.
TEST_P(Level5ScriptTest, ALumberCampGivesItsHintOnceAndRestartsTheTimer)
{
    const bool hints = GetParam();
    ASSERT_TRUE(start());
    level()->getPickups()[3]->setVisible(false);
    advanceUntil([&] { return step() == 5; }, 5000);
    advance(1500);
    EXPECT_EQ(step(), 5);
    auto* script = scriptAs<game::QXTutorial_level5>();
    EXPECT_FALSE(script->isLumberHintShown());
    EXPECT_EQ(run("click " + std::to_string(m_place) + "build_place\nclick lumbercamp_build"), "");
    ASSERT_TRUE(advanceUntil([&] { return script->isLumberHintShown(); }, 30000));
    EXPECT_EQ(level()->getBuildings()[0]->getKind(), game::BK_LUMBER_CAMP);
    EXPECT_EQ(timer(), 0u);
    EXPECT_EQ(hint(), hints ? "hint Monolog5_3" : "");
    // The timer started again: step 5 needs its 2000 ms from here.
    const int stepAtHint = step();
    advance(1900);
    EXPECT_EQ(step(), stepAtHint);
    // The hint closes itself after 6000 ms and never comes back.
    ASSERT_TRUE(advanceUntil([&] { return hint() != "hint Monolog5_3"; }, 6100));
    EXPECT_FALSE(advanceUntil([&] { return hint() == "hint Monolog5_3"; }, 20000));
}

INSTANTIATE_TEST_SUITE_P(HintsOnAndOff, Level5ScriptTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; });

// Levels 7 and 9 take the far half of a dam out of the way with its near
// half; level 9 does it once, from its one step.
TEST_F(EnemyLevelScriptsTest, Level7SwitchesOffEachFarHalfWithItsDam)
{
    setLevel(7);
    for (int i = 0; i < 4; ++i)
        object("GObjectDamNode", i % 2 ? "dam" : "dam_cave", 700 + 60 * i, 300);
    farEnemyPoints(2);
    dialog({});
    ASSERT_TRUE(start());
    EXPECT_EQ(enemyCount(), 2);
    auto active = [this](unsigned i) { return level()->getMapObjects()[i]->isActive(); };
    advance(1000);
    EXPECT_TRUE(active(0) && active(2));
    setActive(3, false);
    oneUpdate();
    EXPECT_TRUE(active(0));
    EXPECT_FALSE(active(2));
    setActive(1, false);
    oneUpdate();
    EXPECT_FALSE(active(0));
    // Once only: an object made active again stays so.
    setActive(0, true);
    oneUpdate();
    EXPECT_TRUE(active(0));
}

TEST_F(EnemyLevelScriptsTest, Level9SwitchesOffMapObject1OnceMapObject0IsCleared)
{
    setLevel(9);
    object("GObjectDamNode", "dam", 700, 300);      // map object 0
    object("GObjectDamNode", "dam_cave", 780, 300); // map object 1
    farEnemyPoints(2);
    dialog({});
    ASSERT_TRUE(start());
    EXPECT_EQ(enemyCount(), 2);
    EXPECT_EQ(step(), 1);
    advance(1000);
    EXPECT_TRUE(level()->getMapObjects()[1]->isActive());
    setActive(0, false);
    oneUpdate();
    EXPECT_EQ(step(), 31);
    EXPECT_FALSE(level()->getMapObjects()[1]->isActive());
}

// Level 10 keeps two ogres coming, the next one at the other of the first
// two enemy points, on the tick after one falls.
TEST_F(EnemyLevelScriptsTest, Level10BringsTheNextOgreAtTheOtherPoint)
{
    setLevel(10);
    farEnemyPoints(2);
    dialog({});
    ASSERT_TRUE(start());
    auto* script = scriptAs<game::QXTutorial_level10>();
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(enemyCount(), 2);
    oneUpdate();
    EXPECT_EQ(enemyCount(), 2);
    EXPECT_TRUE(script->isNextAtFirstPoint());

    EXPECT_EQ(run("damage enemy1 1000"), "");
    ASSERT_TRUE(advanceUntil([&] { return !script->isNextAtFirstPoint(); }, 20000));
    EXPECT_EQ(enemyCount(), 2);
    const auto& enemies = level()->getEnemyController()->getEnemies();
    EXPECT_EQ(enemies.getLast()->getSpawnIndex(), 0);
    EXPECT_EQ(run("damage " + std::string(enemies.getLast()->getName().getText().c_str()) + " 1000"), "");
    ASSERT_TRUE(advanceUntil([&] { return script->isNextAtFirstPoint(); }, 20000));
    EXPECT_EQ(level()->getEnemyController()->getEnemies().getLast()->getSpawnIndex(), 1);
}

// The farm limit of level 10: one farm order; the first pass applies the
// rule at once, an order closes the farm button, its refund opens it.
TEST_F(EnemyLevelScriptsTest, Level10AllowsOneFarmOrder)
{
    setLevel(10);
    farEnemyPoints(2);
    const int place = building("GBuildingNode", "build_place", 430, 300);
    property("bool", "farm_button", "false");
    startStock(0, 10, 0);
    dialog({});
    ASSERT_TRUE(start());
    const unsigned refreshes = level()->getBuildMenuRefreshes();
    oneUpdate();
    EXPECT_TRUE(farmButton());
    EXPECT_GT(level()->getBuildMenuRefreshes(), refreshes);
    EXPECT_EQ(run(farmOrder(place, 1)), "");
    oneUpdate();
    EXPECT_FALSE(farmButton());
}
// Levels 6 and 8: the lair of map object 0 sends its first ogre when a
// worker is given a place at it, and while it stands another on the step
// timer's 35-second rhythm.
class LairLevelScriptsTest : public EnemyLevelScriptsTest, public ::testing::WithParamInterface<bool>
{
protected:
    static std::string lairParts()
    {
        return R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="img"/></Properties></SceneNode>)"
               R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="dust"/></Properties></SceneNode>)";
    }
    static std::string nativeParts()
    {
        return R"(<SceneNode Type="GPeopleNode"><Properties><string Name="Name" Value="worker"/></Properties></SceneNode>)"
               R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="bubble"/></Properties></SceneNode>)";
    }
    game::GObjectLairNode* lair() const { return scene::nodeCast<game::GObjectLairNode>(level()->getMapObjects()[0]); }
    // Sends a worker to the lair and waits until he holds a place there.
    bool workerToLair(int lairPoint)
    {
        if (!run("order work " + std::to_string(lairPoint) + "lair 26").empty())
            return false;
        return lair() && advanceUntil([this] { return lair()->getAssignedWorkers() != 0; }, 5000);
    }
    // Level time until the enemy count reaches `count`; -1 when it did not
    // within the limit.
    long timeUntilEnemies(int count, unsigned limitMs)
    {
        const unsigned from = level()->getElapsed();
        return advanceUntil([&] { return enemyCount() == count; }, limitMs)
                   ? static_cast<long>(level()->getElapsed() - from)
                   : -1;
    }
};

class Level6ScriptTest : public LairLevelScriptsTest
{
protected:
    // The native stands near the castle, or so far that he never arrives
    // within a test.
    void build(bool nativeNear)
    {
        setLevel(6);
        m_lair = object("GObjectLairNode", "lair", 900, 200, lairParts()); // map object 0
        object("GObjectDamTreeNode", "dam_tree", 700, 200);                // 1
        object("GObjectDamNode", "dam_cave", 780, 420);                    // 2
        object("GObjectDamNode", "dam", 700, 420);                         // 3
        object("GObjectBoxNode", "box", 330, 650);                         // 4
        object("GObjectAborigenNode", "aborigenController", nativeNear ? 400 : 90000, 600, nativeParts()); // 5
        farEnemyPoints(2);
        altars(R"(<SceneNode Type="GWeatherTowerNode"><Properties><string Name="Name" Value="altar_rain"/><vector3d Name="Position" Value="110;280;0"/><string Name="TemplateName" Value="weathertower1"/></Properties></SceneNode>)");
        dialog({});
        hideHintTexts(6, {"Monolog6_1", "Monolog6_2"});
        setHintsSetting(GetParam());
    }
    int m_lair = 0;
};

// Level 6's two timed steps; the lair's first ogre when a worker takes a
// place at it; the rhythm runs on the steps' own timer, so that the steps'
// resets delay the next ogre; two ogres about hold it back.
TEST_P(Level6ScriptTest, TheLairRhythmRunsOnTheSharedStepTimer)
{
    build(false);
    const bool hints = GetParam();
    ASSERT_TRUE(start());
    EXPECT_EQ(enemyCount(), 1); // ogre at 1
    EXPECT_EQ(step(), 1);
    advance(1500);
    // A worker at the lair: an ogre at once, and the step timer starts again.
    ASSERT_TRUE(workerToLair(m_lair));
    oneUpdate();
    EXPECT_TRUE(scriptAs<game::QXTutorial_level6>()->isLairOgreSent());
    EXPECT_EQ(enemyCount(), 2);
    EXPECT_LT(timer(), 100u);
    const unsigned lairOgreAt = level()->getElapsed();
    EXPECT_EQ(run("damage enemy0 1000"), "");

    // Step 1 needs 3000 ms from the lair's reset, step 2 4000 ms more.
    const SChange first = stepChange(4000);
    EXPECT_EQ(step(), 2);
    EXPECT_GE(first.seen, 3000u);
    EXPECT_EQ(hint(), hints ? "hint Monolog6_1" : "");
    stepChange(5000);
    EXPECT_EQ(step(), 3);
    EXPECT_EQ(hint(), "");
    EXPECT_EQ(enemyCount(), 1);

    // The next ogre: 35 s after step 2's reset, 42 s after the first one.
    EXPECT_GT(timeUntilEnemies(2, 60000), 0);
    const unsigned since = level()->getElapsed() - lairOgreAt;
    EXPECT_GE(since, 42000u);
    EXPECT_LT(since, 43000u);
    EXPECT_LT(timer(), 100u);

    // Two about: the next 35 s bring none, and the timer starts over.
    EXPECT_EQ(timeUntilEnemies(3, 36000), -1);
    EXPECT_EQ(enemyCount(), 2);
    EXPECT_LT(timer(), 2000u);
}

// The native's rescue brings the lair hint with its picture, its panel
// beside the goals panel; the dam's far half goes with it; the box opens
// the rain altars, once.
TEST_P(Level6ScriptTest, TheNativeTheDamAndTheBox)
{
    build(true);
    const bool hints = GetParam();
    ASSERT_TRUE(start());
    ASSERT_TRUE(advanceUntil([&] { return step() == 3; }, 10000));
    auto* native = scene::nodeCast<game::GObjectAborigenNode>(level()->getMapObjects()[5]);
    ASSERT_NE(native, nullptr);
    ASSERT_TRUE(advanceUntil([&] { return step() == 4; }, 60000));
    EXPECT_TRUE(native->isRescued());
    EXPECT_EQ(hint(), hints ? "hint Monolog6_2" : "");
    EXPECT_TRUE(hudVisible("tutorial_list", "lair"));
    // The hint panel, moved left for this level, leaves the goals free.
    const scene::CBaseNode* list = hud("tutorial_list");
    const scene::CBaseNode* goals = hud("task_panel");
    ASSERT_TRUE(list && goals);
    EXPECT_GE(list->getPosition().x, goals->getPosition().x + goals->getBounds().x);
    const SChange fourth = stepChange(5000);
    EXPECT_EQ(step(), 5);
    EXPECT_GE(fourth.seen, 4000u);
    EXPECT_EQ(hint(), "");

    game::GWeatherTowerNode* rain = level()->findRainAltar();
    ASSERT_NE(rain, nullptr);
    EXPECT_TRUE(rain->isLocked());
    setActive(3, false);
    oneUpdate();
    EXPECT_FALSE(level()->getMapObjects()[2]->isActive());
    EXPECT_TRUE(rain->isLocked());
    setActive(4, false);
    oneUpdate();
    EXPECT_FALSE(rain->isLocked());
    EXPECT_FALSE(scriptAs<game::QXTutorial_level6>()->isRainUnlockPending());
}

INSTANTIATE_TEST_SUITE_P(HintsOnAndOff, Level6ScriptTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; });

class Level8ScriptTest : public LairLevelScriptsTest
{
protected:
    void SetUp() override
    {
        LairLevelScriptsTest::SetUp();
        setLevel(8);
        m_lair = object("GObjectLairNode", "lair", 900, 200, lairParts()); // map object 0
        building("GMainAltarNode", "altar_main", 600, 250,
                 R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="img"/></Properties></SceneNode>)"
                 R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="img_broken"/></Properties></SceneNode>)");
        farEnemyPoints(1);
        dialog({});
        text("Monolog8_1", "hint Monolog8_1");
        setHintsSetting(GetParam());
    }
    int m_lair = 0;
};

// Level 8: the lair's first ogre moves the level to step 32, where an ogre
// comes every 35 s only while none is about; the repaired main altar's hint
// shows for 5 s; the grow spell stays unavailable.
TEST_P(Level8ScriptTest, TheLairAndTheAltarHint)
{
    const bool hints = GetParam();
    ASSERT_TRUE(start());
    ASSERT_NE(level()->getMainAltar(), nullptr);
    EXPECT_FALSE(level()->getMainAltar()->isGrowAvailable());
    EXPECT_EQ(enemyCount(), 0);
    advance(40000);
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(enemyCount(), 0);
    ASSERT_TRUE(workerToLair(m_lair));
    oneUpdate();
    EXPECT_EQ(step(), 32);
    EXPECT_EQ(enemyCount(), 1);
    // One about: the next 35 s bring none.
    EXPECT_EQ(timeUntilEnemies(2, 36000), -1);
    EXPECT_EQ(run("damage enemy0 1000"), "");
    ASSERT_GE(timeUntilEnemies(0, 20000), 0);
    EXPECT_GT(timeUntilEnemies(1, 36000), 0);
    EXPECT_EQ(step(), 32);

    // The altar is repaired: its hint for 5 s.
    advance(1000);
    EXPECT_EQ(hint(), "");
    EXPECT_EQ(run("repair_altar"), "");
    oneUpdate();
    EXPECT_EQ(hint(), hints ? "hint Monolog8_1" : "");
    advance(4800);
    EXPECT_EQ(hint(), hints ? "hint Monolog8_1" : "");
    auto* script = scriptAs<game::QXTutorial_level8>();
    EXPECT_TRUE(script->isHintClosePending());
    ASSERT_TRUE(advanceUntil([&] { return !script->isHintClosePending(); }, 400));
    EXPECT_EQ(hint(), "");
}

INSTANTIATE_TEST_SUITE_P(HintsOnAndOff, Level8ScriptTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; });
} // namespace
