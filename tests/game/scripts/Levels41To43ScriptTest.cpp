// The scripts of levels 41 to 43 on small levels written for each case:
// level 41's egg hint and its seven seconds with hints on and off, its
// golems on cleared objects and by turns on an empty map, its altar hint;
// level 42's objects switched off in pairs and the den's golem after 14
// seconds of empty map; level 43's great golems, each sent out while its
// own gate lies open, its two hanging fields on their balloons and its
// great tree; the farm limit of three.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/scene/Animator.h"
#include "engine/scene/TextNode.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/FieldNode.h"
#include "game/level/GraphMov.h"
#include "game/objects/ObjectNode.h"
#include "game/objects/ObjectSwampNode.h"
#include "game/scripts/TutorialLevel41.h"
#include "game/scripts/TutorialLevel42.h"
#include "game/scripts/TutorialLevel43.h"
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
    {
        EXPECT_EQ(hudText("tutorial_list"), "Eggs are gold.");
    }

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
    {
        EXPECT_EQ(hudText("tutorial_list"), "The altar stands.");
    }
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

// ---- level 43
// ----------------------------------------------------------------

class Level43Test : public Levels41To43ScriptTest
{
protected:
    // The rockfall (0), the two balloons (1, 2), the four gates (3-6), an
    // obstacle (7) and the swamp (8); the hanging fields (0, 1), the field
    // at the tree (2) and one more (3).  Enemy points 0, 1 and 2 lie on the
    // gates given (on the level, 4, 5 and 6): a great golem that sets out
    // from a gate finds a field only while that gate lies open.
    void buildLevel(const std::vector<std::string>& lines = {}, std::array<unsigned, 3> spawnGates = {4, 5, 6})
    {
        setLevel(43);
        dialog(lines);
        withWarriors();
        obstacle(560, 430);                                  // 0
        object("GObjectAerostatNode", "aerostat", 700, 250); // 1
        object("GObjectAerostatNode", "aerostat", 700, 600); // 2
        std::vector<int> gates;
        for (int i = 0; i < 4; ++i)
            gates.push_back(obstacle(900 + 100 * i, 430)); // 3-6
        obstacle(400, 650);                                // 7
        object("GObjectSwampNode", "swamp", 1150, 300);    // 8
        field("pumpkin_field", 650, 300, "");
        field("pumpkin_field", 650, 560, "");
        field("pumpkin_field", 1050, 200, ""); // 2: at the tree's roots
        field("pumpkin_field", 1050, 650, "");
        for (unsigned gate : spawnGates)
            enemyPointOn(gates[gate - 3]);
        levelChild(bigTreeNode());
    }
    game::QXTutorial_level43* script43() const { return scriptAs<game::QXTutorial_level43>(); }
    game::GFieldNode* fieldAt(unsigned index) const { return level()->getFields()[index]; }
    static scene::CBaseNode* part(const game::GObjectNode* object, const char* name)
    {
        scene::CBaseNode* root = object ? object->getTemplateRoot() : nullptr;
        return root ? root->findChild(core::NameId(name), 1) : nullptr;
    }
    static scene::CBaseNode* child(const scene::CBaseNode* node, const char* name)
    {
        return node ? node->findChild(core::NameId(name), 1) : nullptr;
    }
    scene::CBaseNode* tree() const { return child(child(level()->getLevelRoot(), "big_tree"), "img"); }
};

// The gates' flags at the moment each great golem sets out, read from the
// golems' choices: a golem that starts on a gate which stands finds no field
// and makes for the castle (14); one on a gate that lies open takes a field
// (13).  Each golem goes while its own gate (4, 5, 6 in turn) lies open and
// the other three stand.
struct SGateCase
{
    const char* name;
    std::array<unsigned, 3> spawnGates;
    std::array<int, 3> targets;
};

void PrintTo(const SGateCase& c, std::ostream* out)
{
    *out << c.name;
}

class Level43GateTest : public Level43Test, public ::testing::WithParamInterface<SGateCase>
{
};

TEST_P(Level43GateTest, EachGreatGolemSetsOutWhileOnlyItsOwnGateLiesOpen)
{
    const SGateCase& c = GetParam();
    buildLevel({}, c.spawnGates);
    ASSERT_TRUE(start());
    ASSERT_NE(script43(), nullptr);
    EXPECT_EQ(spawns(), "supergolem@0 supergolem@1 supergolem@2");
    const auto& enemies = level()->getEnemyController()->getEnemies();
    ASSERT_EQ(enemies.size(), 3u);
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_EQ(enemies[i]->getTargetCode(), c.targets[i]) << "golem " << i << " from gate " << c.spawnGates[i];
    // All four gates lie open once the golems are under way.
    for (unsigned gate = 3; gate <= 6; ++gate)
        EXPECT_FALSE(objectActive(gate)) << gate;
}

INSTANTIATE_TEST_SUITE_P(InitFlagSequence, Level43GateTest,
                         ::testing::Values(SGateCase{"OwnGates", {4, 5, 6}, {13, 13, 13}},
                                           SGateCase{"NextGates", {5, 6, 4}, {14, 14, 14}},
                                           SGateCase{"FormerGates", {6, 4, 5}, {14, 14, 14}},
                                           SGateCase{"TheFord", {3, 3, 3}, {14, 14, 14}}),
                         [](const ::testing::TestParamInfo<SGateCase>& info) { return std::string(info.param.name); });

TEST_F(Level43Test, TheOtherObjectsStandTheSwampTakesRainAndTheWarriorOpensTheDialog)
{
    buildLevel({"Golems!", "The tree!"});
    ASSERT_TRUE(start());
    auto* script = script43();
    ASSERT_NE(script, nullptr);
    for (unsigned other : {0u, 1u, 2u, 7u, 8u})
        EXPECT_TRUE(objectActive(other)) << other;
    EXPECT_TRUE(scene::nodeCast<game::GObjectSwampNode>(mapObject(8))->isRainReady());
    EXPECT_EQ(speakers("tutorial"), "warrior");
    EXPECT_EQ(speakers("tutorial_right"), "teacher");
    EXPECT_EQ(script->getBigTree().getSwampIndex(), 8u);
    EXPECT_EQ(script->getBigTree().getDelayMs(), 6000u);
}

TEST_F(Level43Test, TheBalloonsHoldTheFieldsSmallAndTheFirstBalloonsFlightSetsBothDown)
{
    buildLevel();
    ASSERT_TRUE(start());
    auto* script = script43();
    ASSERT_NE(script, nullptr);
    game::GFieldNode* fieldA = fieldAt(0);
    game::GFieldNode* fieldB = fieldAt(1);
    // The level's set-up has put every field under the level root.
    scene::CBaseNode* fields = level()->getLevelRoot();
    for (unsigned i : {0u, 1u})
    {
        SCOPED_TRACE(i);
        game::GFieldNode* carried = fieldAt(i);
        scene::CBaseNode* img = part(mapObject(1 + i), "img");
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(scene::CBaseNode::getParentOf(carried), img);
        EXPECT_EQ(carried->getPosition(), child(img, "6")->getPosition());
        EXPECT_EQ(carried->getScale(), core::vector3df(0.7f, 0.7f, 1.0f));
    }
    EXPECT_EQ(script->getGardenA().savedParent, fields);
    EXPECT_EQ(script->getGardenA().savedPosition, core::vector3df(650, 300, 0));
    EXPECT_EQ(script->getGardenB().savedPosition, core::vector3df(650, 560, 0));

    // The rockfall cleared: both balloons sink, once.
    EXPECT_EQ(stateOf(part(mapObject(1), "img")), "");
    setActive(0, false);
    advance(60);
    EXPECT_TRUE(script->areCarriersDown());
    EXPECT_EQ(stateOf(part(mapObject(1), "img")), "down");
    EXPECT_EQ(stateOf(part(mapObject(2), "img")), "down");

    // The second balloon's flight alone sets nothing down.
    setActive(2, false);
    advance(60);
    EXPECT_FALSE(script->areFieldsBack());
    EXPECT_EQ(scene::CBaseNode::getParentOf(fieldB), part(mapObject(2), "img"));

    // The first one's sets both down, each by its pivot and its own nudge.
    fieldA->setPivotPoint(core::vector2df(10, 20));
    fieldB->setPivotPoint(core::vector2df(4, 6));
    setActive(1, false);
    advance(60);
    EXPECT_TRUE(script->areFieldsBack());
    EXPECT_EQ(scene::CBaseNode::getParentOf(fieldA), fields);
    EXPECT_EQ(scene::CBaseNode::getParentOf(fieldB), fields);
    EXPECT_EQ(fieldA->getPosition(), core::vector3df(650 - (10 - 3), 300 - (20 - 3), 0));
    EXPECT_EQ(fieldB->getPosition(), core::vector3df(650 - (4 + 1), 560 - (6 + 7), 0));
    for (game::GFieldNode* back : {fieldA, fieldB})
    {
        EXPECT_EQ(back->getPivotPoint(), core::vector2df(0, 0));
        EXPECT_EQ(back->getScale(), core::vector3df(1, 1, 1));
    }
    // Once only: a field moved afterwards stays where it is put.
    fieldA->setPosition(core::vector3df(1, 1, 0));
    setActive(1, true);
    advance(60);
    setActive(1, false);
    advance(60);
    EXPECT_EQ(fieldA->getPosition(), core::vector3df(1, 1, 0));
}

TEST_F(Level43Test, TheFieldsComeDownWithTheFirstBalloonWhateverTheSecondDoes)
{
    buildLevel();
    ASSERT_TRUE(start());
    auto* script = script43();
    ASSERT_NE(script, nullptr);
    // The first balloon flies before the rockfall is even cleared, while
    // the second still stands.
    setActive(1, false);
    advance(60);
    EXPECT_TRUE(script->areFieldsBack());
    EXPECT_FALSE(script->areCarriersDown());
    EXPECT_TRUE(objectActive(2));
    scene::CBaseNode* fields = level()->getLevelRoot();
    EXPECT_EQ(scene::CBaseNode::getParentOf(fieldAt(0)), fields);
    EXPECT_EQ(scene::CBaseNode::getParentOf(fieldAt(1)), fields);
    EXPECT_EQ(fieldAt(0)->getPosition(), core::vector3df(650 + 3, 300 + 3, 0));
    EXPECT_EQ(fieldAt(1)->getPosition(), core::vector3df(650 - 1, 560 - 7, 0));
}

TEST_F(Level43Test, AHangingFieldTakesNoWorkerUntilItsBalloonHasSetItInItsBed)
{
    buildLevel();
    ASSERT_TRUE(start());
    ASSERT_NE(script43(), nullptr);
    // While the balloons hold the gardens, an order for either (a press on
    // the garden under its balloon) sends nobody to its empty bed, even
    // with the rockfall cleared and the balloons down: the garden shows
    // its refusal sign.
    setActive(0, false);
    advance(60);
    for (int round = 0; round < 2; ++round)
    {
        for (unsigned i : {0u, 1u})
            level()->orderField(fieldAt(i));
        advance(3000);
        for (unsigned i : {0u, 1u})
        {
            EXPECT_EQ(fieldAt(i)->getMarkedWorkers(), 0) << i;
            EXPECT_EQ(fieldAt(i)->getPlacedWorkers(), 0) << i;
            EXPECT_EQ(fieldAt(i)->getRefusals(), static_cast<unsigned>(round + 1)) << i;
        }
    }
    // The first balloon's flight sets both down: now they take workers.
    setActive(1, false);
    advance(60);
    ASSERT_TRUE(script43()->areFieldsBack());
    for (unsigned i : {0u, 1u})
    {
        level()->orderField(fieldAt(i));
        EXPECT_TRUE(advanceUntil([&] { return fieldAt(i)->getMarkedWorkers() > 0; }, 3000)) << i;
    }
}

TEST_F(Level43Test, TheGreatTreeWithersOnItsFieldAndTheScrollComesSixSecondsAfterTheSwamp)
{
    buildLevel({"Golems!", "The tree!"});
    ASSERT_TRUE(start());
    auto* script = script43();
    ASSERT_NE(script, nullptr);
    // The dialog holds the tree's steps.
    fieldAt(2)->block("golem", false);
    advance(1000);
    EXPECT_EQ(stateOf(tree()), "");
    clickPanel();
    clickPanel();
    ASSERT_FALSE(script->isDialogActive());
    ASSERT_TRUE(advanceUntil([&] { return script->getStep() == 2; }, 100));
    EXPECT_EQ(stateOf(tree()), "down");
    EXPECT_FALSE(hudVisible("tutorial_list")) << "no hint on this level";

    advance(3000);
    EXPECT_EQ(script->getStep(), 2) << "the golems still walk";
    killEnemies();
    ASSERT_TRUE(advanceUntil([&] { return script->getStep() == 3; }, 100));
    setActive(0, false);
    setActive(7, false);
    advance(3000);
    EXPECT_EQ(script->getStep(), 3) << "only the swamp raises the tree";
    setActive(8, false);
    ASSERT_TRUE(advanceUntil([&] { return script->getStep() == 4; }, 100));
    EXPECT_EQ(stateOf(tree()), "up");
    EXPECT_FALSE(level()->hasScroll(0));
    const unsigned wait = timeUntil([&] { return level()->hasScroll(0); }, 7000);
    EXPECT_GE(wait, 5940u);
    EXPECT_LE(wait, 6060u);
    EXPECT_EQ(script->getStep(), 5);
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
    ASSERT_TRUE(startWithFarmRule(100));
    for (int order = 1; order <= 3; ++order)
    {
        SCOPED_TRACE(order);
        EXPECT_EQ(run(farmOrder(places[order - 1], order)), "");
        // A click beside the menu closes it and the map takes presses again.
        clickPanel();
        advance(60);
        EXPECT_EQ(farmButton(), order < 3);
    }
}
INSTANTIATE_TEST_SUITE_P(Levels41To43, FarmLimitOfThreeTest, ::testing::Values(41, 42, 43));
} // namespace
