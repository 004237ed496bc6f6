#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "game/gameplay/GamePlayScene.h"
#include "game/level/NodeParts.h"
#include "game/objects/MapObjects.h"
#include "tests/game/driver/DataFixture.h"
#include "tests/game/gameplay/RunnerFixture.h"
#include "tools/level-runner/LevelRunner.h"

using namespace ketra;
using game::runner::CLevelRunner;
using game::runner::SRunnerOptions;

namespace
{
using game::test::kSourceData;

// The sample level (castle 0 at 210;500, junction 1 at 420;450, fields 2
// and 3 beyond it) with an enemy point on the castle, the unit controllers
// and teleports.  A teleport stands on the road point it serves and its
// zone lies around that point.  Teleport "20" catches walkers half-way
// between the castle and the junction, teleport "21" on the junction
// itself, which every way out of the castle crosses.
class TeleportRunnerTest : public game::test::CRunningLevelTest
{
protected:
    TeleportRunnerTest() : CRunningLevelTest("teleport_home_") {}

    static std::string teleport(const std::string& name, const std::string& position, bool visible = true)
    {
        return R"(<SceneNode Type="GObjectTeleportNode"><Properties><string Name="Name" Value=")" + name +
               R"("/><vector3d Name="Position" Value=")" + position +
               R"("/><vector3d Name="Bounds" Value="120;100;0"/><string Name="TemplateName" Value="teleport_break"/>)" +
               (visible ? "" : R"(<bool Name="Visible" Value="false"/>)") + "</Properties></SceneNode>";
    }
    static std::string halfWay(bool visible = true) { return teleport("20", "315;475;0", visible); }
    static std::string onJunction(const std::string& name = "21") { return teleport(name, "420;450;0"); }

    game::test::CDataFixture withObjects(const std::string& nodes)
    {
        auto data = sampleCopy("teleport_");
        addObjects(data, nodes);
        const auto scenes = data.assets() / "scenes";
        replaceIn(scenes / "Scene1.kscn", R"(<string Name="Name" Value="altars"/></Properties></SceneNode>)",
                  R"(<string Name="Name" Value="altars"/></Properties></SceneNode>)"
                  R"(<SceneNode Type="GEnemyController"><Properties><string Name="Name" Value="enemyController"/></Properties></SceneNode>)"
                  R"(<SceneNode Type="GWarriorController"><Properties><string Name="Name" Value="warriorController"/></Properties></SceneNode>)");
        replaceIn(scenes / "Level1Graph.xml", R"(<warriorP point="1"/>)",
                  R"(<warriorP point="1"/><enemyP point="0" active_point="0"/>)");
        // Wood paid for a repair must not end the level; neither may food.
        putGoalOutOfReach(data);
        return data;
    }

    void startWith(const std::string& nodes)
    {
        m_data = std::make_unique<game::test::CDataFixture>(withObjects(nodes));
        ASSERT_TRUE(startRunner(options(m_data->dir())));
    }

    game::GObjectTeleportNode* teleportNamed(const char* name) const
    {
        for (game::GObjectNode* object : level()->getMapObjects())
            if (object->getName() == core::NameId(name))
                return scene::nodeCast<game::GObjectTeleportNode>(object);
        return nullptr;
    }
};

struct SCarryCase
{
    const char* name;
    bool firstVisible;
    const char* speedInside;
};

// A worker on his way to a field is hidden at the first teleport zone and
// runs at the teleport's pace (his own when that teleport's node is
// hidden), and shows again at the next zone at his own pace.  A fresh
// teleport carries at once: nothing needs to wake it.
TEST_F(TeleportRunnerTest, AWorkerIsHiddenBetweenTwoZonesAndKeepsHisSpeed)
{
    const SCarryCase cases[] = {{"shown", true, "100"}, {"hidden node", false, "8"}};
    for (const SCarryCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        startWith(halfWay(c.firstVisible) + onJunction());
        EXPECT_EQ(play(std::string(R"(
start
expect objects.0.active == false
expect objects.1.active == false
order harvest 2field 0
wait 1000 walkers.length == 1
expect walkers.0.hidden == false
expect walkers.0.speed == 8
wait 3000 walkers.0.hidden == true
expect walkers.0.zone == 20
expect walkers.0.speed == )") + c.speedInside + R"(
expect walkers.0.x < 420
wait 3000 walkers.0.hidden == false
expect walkers.0.zone == 21
expect walkers.0.speed == 8
expect walkers.0.state == GoingOut
)"),
                  "");
    }
}

// A teleport on the road from the junction to the pickup, 60 px off the
// road to the north field: a worker on that road passes it shown and at
// his own pace, and stands on the field, not beyond it.
TEST_F(TeleportRunnerTest, AWalkerOnAnotherRoadBesideATeleportIsNotCarried)
{
    startWith(teleport("22", "540;450;0"));
    std::string script = "start\norder harvest 2field 0\nwait 1000 walkers.length == 1\n";
    for (int i = 0; i < 60; ++i)
        script += "tick 30\nexpect walkers.0.hidden == false\nexpect walkers.0.speed == 8\nexpect walkers.0.zone == -1\n";
    script += "wait 5000 walkers.0.state == Working\nexpect walkers.0.hidden == false\n";
    EXPECT_EQ(play(script), "");
}

// A walker that stays in one zone is switched once; once out of it, the
// same zone switches him again: shown there on his way out, he is hidden
// there on his way home.
TEST_F(TeleportRunnerTest, AWalkerInsideAZoneIsSwitchedOnlyOnceAndAgainAfterLeavingIt)
{
    startWith(halfWay() + onJunction());
    EXPECT_EQ(play(R"(
start
order harvest 2field 0
wait 3000 walkers.0.zone == 21
expect walkers.0.hidden == false
tick 15 x2
expect walkers.0.hidden == false
wait 3000 walkers.0.zone == -1
wait 20000 walkers.0.state == GoingHome
wait 5000 walkers.0.zone == 21
expect walkers.0.hidden == true
expect walkers.0.speed == 100
)"),
              "");
}

// Enemies and warriors are carried the same way; a frozen enemy comes out
// at his frozen pace and takes his own pace back when the frost ends.
TEST_F(TeleportRunnerTest, EnemiesFrozenOrNotAndWarriorsAreCarriedToo)
{
    startWith(halfWay() + onJunction());
    EXPECT_EQ(play(R"(
start
enemy 0 ogre
expect enemies.0.speed == 1.5
wait 5000 enemies.0.hidden == true
expect enemies.0.speed == 100
wait 3000 enemies.0.hidden == false
expect enemies.0.speed == 1.5
)"),
              "");
    startWith(halfWay() + onJunction());
    EXPECT_EQ(play(R"(
start
enemy 0 ogre
freeze enemy0
expect enemies.0.speed == 0.75
wait 3000 enemies.0.hidden == true
expect enemies.0.speed == 100
wait 3000 enemies.0.hidden == false
expect enemies.0.speed == 0.75
wait 4000 enemies.0.frozen == false
expect enemies.0.speed == 1.5
)"),
              "");
    startWith(halfWay() + onJunction());
    EXPECT_EQ(play(R"(
start
add_warrior
wait 5000 warriors.0.hidden == true
wait 5000 warriors.0.hidden == false
expect warriors.0.zone == 21
)"),
              "");
}

// A broken gate takes nobody in, but an enemy (whose way no broken gate
// blocks) that a working gate took in comes out there, shown and at his
// own pace, instead of staying unseen for good.
TEST_F(TeleportRunnerTest, ABrokenTeleportLetsOutWhomItsPartnerTookIn)
{
    startWith(halfWay() + onJunction());
    game::GObjectTeleportNode* gate = teleportNamed("21");
    ASSERT_NE(gate, nullptr);
    gate->setBroken(true);
    EXPECT_EQ(play(R"(
start
enemy 0 ogre
wait 5000 enemies.0.hidden == true
expect enemies.0.zone == 20
wait 3000 enemies.0.hidden == false
expect enemies.0.zone == 21
expect enemies.0.speed == 1.5
)"),
              "");
}

// A broken teleport blocks the way until it is repaired for 3 wood: two
// wood only shows the need sign, three order a worker who hammers for
// 10000 ms; the repaired teleport still blocks for 1000 ms and then
// carries walkers again.
TEST_F(TeleportRunnerTest, ABrokenTeleportIsRepairedForThreeWoodAndWakesUpASecondLater)
{
    startWith(onJunction("1"));
    game::GObjectTeleportNode* gate = teleportNamed("1");
    ASSERT_NE(gate, nullptr);
    gate->setBroken(true);
    gate->setColour(1);
    EXPECT_TRUE(game::templatePart(gate, "img_broken")->isVisible());
    EXPECT_FALSE(game::templatePart(gate, "img")->isVisible());
    EXPECT_FALSE(game::templatePart(gate, "anim")->isVisible());
    ASSERT_EQ(play(R"(
start
stock wood 2
expect objects.0.active == true
expect objects.0.broken == true
order harvest 2field 0
tick 30
expect orders.length == 0
expect walkers.length == 0
)"),
              "")
        << "a broken teleport on the way blocks the order";
    gate->setFocused(true);
    EXPECT_EQ(play(R"(
expect hud.focus_bubble.visible == true
expect hud.focus_bubble.title == Broken teleport
expect hud.focus_bubble.inc_count_text == 3
expect hud.focus_bubble.inc_count_text_tint == FFFF0000
expect hud.focus_bubble.res_img == wood
expect cursor.kind == 3
)"),
              "");
    level()->orderObject(gate);
    EXPECT_TRUE(game::templatePart(gate, "n1")->isVisible()) << "the need sign";
    EXPECT_EQ(play("tick 30\nexpect orders.length == 0\nexpect walkers.length == 0\nstock wood 3\n"), "");
    level()->orderObject(gate);
    EXPECT_EQ(play(R"(
tick 30
expect stock.wood == 0
expect objects.0.marker == true
wait 5000 walkers.0.state == Working
expect cues contains Hammer_Stone
)"),
              "");
    EXPECT_TRUE(game::templatePart(gate, "dust_break")->isVisible());
    gate->setFocused(true);
    EXPECT_EQ(play("expect hud.focus_bubble.visible == false\nexpect cursor.kind == 0\n"), "")
        << "no bubble while the worker is on it";
    EXPECT_EQ(play(R"(
tick 100 x98
expect objects.0.broken == true
wait 300 objects.0.broken == false
expect objects.0.marker == false
expect objects.0.active == true
tick 100 x9
expect objects.0.active == true
wait 150 objects.0.active == false
)"),
              "");
    EXPECT_TRUE(game::templatePart(gate, "img")->isVisible());
    EXPECT_FALSE(game::templatePart(gate, "img_broken")->isVisible());
    EXPECT_TRUE(game::templatePart(gate, "anim")->isVisible());
    EXPECT_TRUE(game::templatePart(gate, "anim")->findChild(core::NameId("red"), 1)->isVisible());
    gate->setFocused(true);
    EXPECT_EQ(play("expect hud.focus_bubble.visible == false\nexpect cursor.kind == 2\n"), "");
    EXPECT_FALSE(gate->onClick()) << "a working teleport takes no repair";
}
} // namespace
