// The scripts of levels 41 to 43 on small levels written for each case:
// level 41's egg hint and its seven seconds with hints on and off, its
// golems on cleared objects and by turns on an empty map, its altar hint;
// level 42's objects switched off in pairs and the den's golem after 14
// seconds of empty map; the farm limit of three.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/TextNode.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/objects/ObjectNode.h"
#include "game/scripts/TutorialLevel41.h"
#include "game/scripts/TutorialLevel42.h"
#include "game/units/EnemyController.h"
#include "game/units/EnemyNode.h"
#include "game/units/MainAltarNode.h"
#include "tests/game/scripts/ScriptFixture.h"

using namespace ketra;

namespace
{
class Levels41To43ScriptTest : public game::test::CScriptFixture
{
protected:
    int obstacle(int x, int y) { return object("GObjectDamNode", "dam", x, y); }
    game::GObjectNode* mapObject(unsigned index) const { return level()->getMapObjects()[index]; }
    bool objectActive(unsigned index) const { return mapObject(index)->isActive(); }
    unsigned timer() const { return script()->getStepTimer(); }
    // The enemies on the map as "kind@point", in the order they came.
    std::string spawns() const
    {
        std::string out;
        const auto& enemies = level()->getEnemyController()->getEnemies();
        for (unsigned i = 0; i < enemies.size(); ++i)
            out += (out.empty() ? "" : " ") + std::string(enemies[i]->getKindName().c_str()) + "@" +
                   std::to_string(enemies[i]->getSpawnIndex());
        return out;
    }
    // Level time in runner steps until the condition holds (or past the limit).
    unsigned timeUntil(const std::function<bool()>& condition, unsigned limitMs)
    {
        unsigned spent = 0;
        while (!condition() && spent <= limitMs)
        {
            advance(15);
            spent += 15;
        }
        return spent;
    }
    // Every enemy falls; waits until the last one has left the map.
    void killAllNow()
    {
        level()->killAllEnemies();
        ASSERT_TRUE(advanceUntil([&] { return enemyCount() == 0; }, 5000));
    }
    scene::CTextNode* hintText() const { return scene::nodeCast<scene::CTextNode>(hud("tutorial_list", "text")); }
};

// ---- level 41
// ----------------------------------------------------------------

class Level41Test : public Levels41To43ScriptTest
{
protected:
    void buildLevel(bool hints)
    {
        setLevel(41);
        dialog({});
        setHintsSetting(hints);
        text("Monolog41_1", "The altar stands.");
        text("Monolog41_2", "Eggs are gold.");
        obstacle(700, 250); // 0
        obstacle(700, 600); // 1
        building("GMainAltarNode", "altar_main", 500, 250);
        for (int i = 0; i < 4; ++i)
            enemyPoint(1200, 120 + 160 * i);
    }
    game::QXTutorial_level41* script41() const { return scriptAs<game::QXTutorial_level41>(); }
    game::GMainAltarNode* altar() const { return level()->getMainAltar(); }
};

class Level41HintsTest : public Level41Test, public ::testing::WithParamInterface<bool>
{
};

TEST_P(Level41HintsTest, TheEggHintStaysSevenSecondsAndThePanelIsPutBackEvenWithHintsOff)
{
    const bool hints = GetParam();
    buildLevel(hints);
    ASSERT_TRUE(start());
    ASSERT_NE(script41(), nullptr);
    ASSERT_NE(hintText(), nullptr);
    ASSERT_NE(hud("tutorial_list", "egg"), nullptr);
    ASSERT_EQ(script()->getStep(), 1);
    if (!hints)
    {
        // As another hint may have left them: the script puts them back all the
        // same.
        hintText()->setVerticalAlignment(0);
        hud("tutorial_list", "egg")->setVisible(true);
    }

    ASSERT_TRUE(advanceUntil([&] { return script()->getStep() == 2; }, 200));
    EXPECT_EQ(hudVisible("tutorial_list"), hints);
    EXPECT_EQ(hudVisible("tutorial_list", "egg"), true);
    EXPECT_EQ(hintText()->getVerticalAlignment(), 0);
    if (hints)
        EXPECT_EQ(hudText("tutorial_list"), "Eggs are gold.");

    // Seven seconds of the step timer, which has run since the first update
    // and was not restarted by the hint.
    ASSERT_TRUE(advanceUntil([&] { return script()->getStep() != 2 || timer() >= 6950; }, 8000));
    EXPECT_EQ(script()->getStep(), 2);
    EXPECT_EQ(hudVisible("tutorial_list"), hints);
    EXPECT_EQ(hudVisible("tutorial_list", "egg"), true);
    ASSERT_TRUE(advanceUntil([&] { return script()->getStep() == 3; }, 200));
    EXPECT_GE(timer(), 7000u);
    EXPECT_LT(timer(), 7060u);
    EXPECT_FALSE(hudVisible("tutorial_list"));
    EXPECT_FALSE(hudVisible("tutorial_list", "egg"));
    EXPECT_EQ(hintText()->getVerticalAlignment(), 2);
}

TEST_P(Level41HintsTest, TheAltarHintComesInTheFirstUpdateAfterTheRepairAndGoesSevenSecondsLater)
{
    const bool hints = GetParam();
    buildLevel(hints);
    ASSERT_TRUE(start());
    auto* script = script41();
    ASSERT_NE(script, nullptr);
    ASSERT_NE(altar(), nullptr);
    ASSERT_TRUE(altar()->isBroken());
    advance(8000);
    EXPECT_TRUE(script->isAltarHintPending());
    EXPECT_FALSE(hudVisible("tutorial_list"));
    EXPECT_EQ(script->getHintTimer(), 0);

    altar()->setBroken(false);
    ASSERT_TRUE(advanceUntil([&] { return !script->isAltarHintPending(); }, 200));
    EXPECT_EQ(hudVisible("tutorial_list"), hints);
    EXPECT_EQ(script->getHintTimer() != 0, hints) << "a hint timer runs only for a shown hint";
    if (hints)
        EXPECT_EQ(hudText("tutorial_list"), "The altar stands.");
    advance(6900);
    EXPECT_EQ(hudVisible("tutorial_list"), hints);
    advance(120);
    EXPECT_FALSE(hudVisible("tutorial_list"));
    EXPECT_EQ(script->getHintTimer(), 0);
}
INSTANTIATE_TEST_SUITE_P(HintsOnAndOff, Level41HintsTest, ::testing::Bool());

TEST_F(Level41Test, EachClearedObjectWakesItsGolemOnce)
{
    buildLevel(true);
    ASSERT_TRUE(start());
    auto* script = script41();
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(spawns(), "golem@0 golem@1");

    struct SCase
    {
        unsigned object;
        const char* added;
    };
    for (const SCase& c : {SCase{1, "golem@0 golem@1 golem@3"}, SCase{0, "golem@0 golem@1 golem@3 golem@2"}})
    {
        SCOPED_TRACE(c.object);
        setActive(c.object, false);
        advance(60);
        EXPECT_TRUE(script->isGolemAdded(static_cast<int>(c.object)));
        EXPECT_EQ(spawns(), c.added);
        // Set back and cleared again: no second golem.
        setActive(c.object, true);
        advance(60);
        setActive(c.object, false);
        advance(60);
        EXPECT_EQ(spawns(), c.added);
    }
}

TEST_F(Level41Test, AnEmptyMapBringsAGolemAtOnceByTurnsFromPointsZeroAndOne)
{
    buildLevel(true);
    ASSERT_TRUE(start());
    auto* script = script41();
    ASSERT_NE(script, nullptr);
    EXPECT_FALSE(script->isAlternatePoint());
    for (int expectedPoint : {0, 1, 0, 1})
    {
        SCOPED_TRACE(expectedPoint);
        const auto& enemies = level()->getEnemyController()->getEnemies();
        const std::string last = enemies.getLast()->getName().getText().c_str();
        level()->killAllEnemies();
        // The golem comes in the script's first look at the empty map: the
        // map is seen empty for at most one period of the level's update
        // (two runner steps).
        unsigned emptySteps = 0;
        ASSERT_TRUE(advanceUntil(
            [&]
            {
                if (enemyCount() == 0)
                    ++emptySteps;
                return enemyCount() == 1 && enemies.getLast()->getName().getText().c_str() != last &&
                       !enemies.getLast()->isDying();
            },
            6000));
        EXPECT_LE(emptySteps, 2u);
        EXPECT_EQ(enemies.getLast()->getSpawnIndex(), expectedPoint);
        EXPECT_EQ(std::string(enemies.getLast()->getKindName().c_str()), "golem");
        EXPECT_EQ(script->isAlternatePoint(), expectedPoint == 0);
        // One golem on the map: nothing more comes.
        advance(3000);
        EXPECT_EQ(enemyCount(), 1);
    }
}

// ---- level 42
// ----------------------------------------------------------------

class Level42Test : public Levels41To43ScriptTest
{
protected:
    void buildLevel()
    {
        setLevel(42);
        dialog({});
        for (int i = 0; i < 6; ++i)
            obstacle(650 + 120 * (i % 3),
                     250 + 300 * (i / 3));            // 0-2 and their far ends 3-5
        object("GObjectLairNode", "lair", 1050, 400); // 6: the den
        for (int i = 0; i < 3; ++i)
            enemyPoint(1250, 150 + 250 * i);
    }
    game::QXTutorial_level42* script42() const { return scriptAs<game::QXTutorial_level42>(); }
};

TEST_F(Level42Test, ThreeGolemsAndEachClearedObjectTakesItsPartnerOnce)
{
    buildLevel();
    ASSERT_TRUE(start());
    auto* script = script42();
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(spawns(), "golem@0 golem@1 golem@2");
    advance(60);
    for (unsigned partner : {3u, 4u, 5u})
        EXPECT_TRUE(objectActive(partner)) << partner;

    struct SCase
    {
        unsigned cleared;
        unsigned partner;
    };
    for (const SCase& c : {SCase{1, 4}, SCase{0, 3}, SCase{2, 5}})
    {
        SCOPED_TRACE(c.cleared);
        setActive(c.cleared, false);
        advance(60);
        EXPECT_FALSE(objectActive(c.partner));
        EXPECT_TRUE(script->isSwitchDone(c.partner));
        // Once only: the partner set back stays.
        setActive(c.partner, true);
        advance(60);
        EXPECT_TRUE(objectActive(c.partner));
    }
    EXPECT_TRUE(objectActive(6)) << "the den is nobody's partner";
}

TEST_F(Level42Test, TheDenSendsAGolemOnlyAfterFourteenSecondsOfEmptyMapOnceObjectOneIsGone)
{
    buildLevel();
    ASSERT_TRUE(start());
    auto* script = script42();
    ASSERT_NE(script, nullptr);
    killAllNow();
    // Object 1 still stands: the map may stay empty for good.
    advance(30000);
    EXPECT_EQ(enemyCount(), 0);
    EXPECT_FALSE(script->isGolemWatchArmed());

    setActive(1, false);
    advance(60);
    EXPECT_TRUE(script->isGolemWatchArmed());
    EXPECT_LT(timer(), 100u) << "arming restarts the timer";

    // Ten quiet seconds, then an enemy on the map restarts the wait.
    advance(10000);
    ASSERT_NE(addEnemy(1, "golem"), nullptr);
    advance(60);
    EXPECT_EQ(timer(), 0u);
    advance(20000);
    EXPECT_EQ(timer(), 0u) << "no clock while an enemy walks";
    EXPECT_EQ(enemyCount(), 1);
    killAllNow();
    const unsigned wait = timeUntil([&] { return enemyCount() == 1; }, 16000);
    EXPECT_GE(wait, 13940u);
    EXPECT_LE(wait, 14060u);
    EXPECT_EQ(spawns().substr(spawns().rfind(' ') + 1), "golem@0");
    advance(60);
    EXPECT_EQ(timer(), 0u) << "the new golem restarts the wait";

    // The den broken: no more golems however long the map stays empty.
    setActive(6, false);
    killAllNow();
    advance(30000);
    EXPECT_EQ(enemyCount(), 0);
}

// ---- the farm limit
// ------------------------------------------------------------

// Three farms may be ordered on these levels: the button stays after two
// orders and closes with the third.
class FarmLimitOfThreeTest : public Levels41To43ScriptTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(FarmLimitOfThreeTest, TheThirdFarmOrderClosesTheButton)
{
    setLevel(GetParam());
    dialog({});
    std::vector<int> places;
    for (int i = 0; i < 3; ++i)
        places.push_back(building("GBuildingNode", "build_place", 430 + 140 * i, 300));
    for (int i = 0; i < 4; ++i)
        enemyPoint(1250, 120 + 160 * i);
    property("bool", "farm_button", "false");
    startStock(0, 100, 0);
    ASSERT_TRUE(start());
    ASSERT_TRUE(advanceUntil([&] { return level()->getLevelGraph()->farmButton; }, 1000))
        << "the first update applies the rule";
    for (int order = 1; order <= 3; ++order)
    {
        SCOPED_TRACE(order);
        EXPECT_EQ(run("click " + std::to_string(places[order - 1]) +
                      "build_place\nclick farm_build\nexpect farmsOrdered == " + std::to_string(order)),
                  "");
        // A click beside the menu closes it and the map takes presses again.
        clickPanel();
        advance(60);
        EXPECT_EQ(level()->getLevelGraph()->farmButton, order < 3);
    }
}
INSTANTIATE_TEST_SUITE_P(Levels41And42, FarmLimitOfThreeTest, ::testing::Values(41, 42));
} // namespace
