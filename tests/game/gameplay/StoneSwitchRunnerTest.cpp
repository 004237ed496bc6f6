#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/gameplay/GamePlayScene.h"
#include "game/level/NodeParts.h"
#include "game/level/ObjectCastleNode.h"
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

// The sample level with three stone buttons on points 7, 8 and 9 off the
// junction, and the passages each test puts on points 10 and 11.
class StoneSwitchRunnerTest : public game::test::CRunningLevelTest
{
protected:
    StoneSwitchRunnerTest() : CRunningLevelTest("switch_home_") {}

    static std::string object(const std::string& cls, const std::string& name, const std::string& position,
                              const std::string& templateName, const std::string& children = "")
    {
        return R"(<SceneNode Type=")" + cls + R"("><Properties><string Name="Name" Value=")" + name +
               R"("/><vector3d Name="Position" Value=")" + position +
               R"("/><string Name="TemplateName" Value=")" + templateName + R"("/></Properties>)" + children +
               "</SceneNode>";
    }
    static std::string button(const std::string& point, const std::string& position)
    {
        return object("GObjectStoneButtonNode", point, position, "stone_button");
    }
    static std::string buttons()
    {
        return button("7", "300;600;0") + button("8", "420;640;0") + button("9", "520;660;0");
    }
    static std::string sprite(const std::string& name, const std::string& position, const std::string& bounds)
    {
        return R"(<SceneNode Type="SpriteNode"><Properties><string Name="Name" Value=")" + name +
               R"("/><vector3d Name="Position" Value=")" + position + R"("/><vector3d Name="Bounds" Value=")" + bounds +
               R"("/><bool Name="Visible" Value="false"/></Properties></SceneNode>)";
    }
    static std::string place(int n, const std::string& position)
    {
        return R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value=")" + std::to_string(n) +
               R"("/><vector3d Name="Position" Value=")" + position + R"("/></Properties></SceneNode>)";
    }
    // A stone bridge at 700;400 with its waiting places 1 to 7 at 10 px
    // steps, and zones given in its own coordinates.
    static std::string bridge(const std::string& panic = "", const std::string& problem = "")
    {
        std::string children;
        for (int n = 1; n <= 7; ++n)
            children += place(n, std::to_string(n * 10) + ";5;0");
        if (!panic.empty())
            children += sprite("panicZone", panic, "80;80;0");
        if (!problem.empty())
            children += sprite("problemZone", problem, "80;80;0");
        return object("GObjectStoneBridgeNode", "10", "700;400;0", "stone_bridge1", children);
    }
    static std::string gates() { return object("GObjectStoneGatesNode", "11", "700;200;0", "stone_gates"); }

    void startWith(const std::string& nodes)
    {
        m_data = std::make_unique<game::test::CDataFixture>(sampleCopy("switch_"));
        addObjects(*m_data, nodes);
        const auto scenes = m_data->assets() / "scenes";
        const char* const points[][2] = {{"7", "300;600;0"}, {"8", "420;640;0"}, {"9", "520;660;0"},
                                          {"10", "700;400;0"}, {"11", "700;200;0"}};
        std::string positions;
        for (const auto& point : points)
            positions += R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value=")" +
                         std::string(point[0]) + R"(point"/><vector3d Name="Position" Value=")" + point[1] +
                         R"("/></Properties></SceneNode>)";
        replaceIn(scenes / "Scene1.kscn",
                  R"(<string Name="Name" Value="6buildplace"/><vector3d Name="Position" Value="420;300;0"/></Properties></SceneNode>)",
                  R"(<string Name="Name" Value="6buildplace"/><vector3d Name="Position" Value="420;300;0"/></Properties></SceneNode>)" +
                      positions);
        replaceIn(scenes / "Level1Graph.xml", R"(<warriorP point="1"/>)",
                  R"(<warriorP point="1"/><edge ID1="1" ID2="7"/><edge ID1="1" ID2="8"/><edge ID1="1" ID2="9"/>)"
                  R"(<edge ID1="4" ID2="10"/><edge ID1="6" ID2="11"/>)");
        ASSERT_TRUE(startRunner(options(m_data->dir())));
        ASSERT_EQ(play("start\n"), "");
        // Enough workers to hold three buttons at once.
        while (level()->getCastle()->getWorkerCount() < 4)
            level()->getCastle()->addWorker();
    }

    template <class T>
    T* objectNamed(const char* name) const
    {
        for (game::GObjectNode* object : level()->getMapObjects())
            if (object->getName() == core::NameId(name))
                return scene::nodeCast<T>(object);
        return nullptr;
    }
    game::GObjectStoneButtonNode* buttonAt(const char* point) const
    {
        return objectNamed<game::GObjectStoneButtonNode>(point);
    }

    // Sends a worker to a free button and waits until he stands on it.
    std::string hold(const char* point)
    {
        game::GObjectStoneButtonNode* target = buttonAt(point);
        if (!target)
            return std::string("no button ") + point;
        level()->orderObject(target);
        for (int i = 0; i < 2000 && !target->getStandingWorker(); ++i)
            if (std::string error = play("tick 15\n"); !error.empty())
                return error;
        return target->getStandingWorker() ? std::string() : std::string("nobody stands on ") + point;
    }
};

// One held button raises the bridge's first half; a release before the
// second button is held lets it down; two held at once open it for good,
// and letting them go changes nothing.
TEST_F(StoneSwitchRunnerTest, TwoHeldButtonsOpenTheBridgeAndAnEarlyReleaseClosesIt)
{
    startWith(buttons() + bridge());
    auto* bridgeNode = objectNamed<game::GObjectStoneBridgeNode>("10");
    ASSERT_NE(bridgeNode, nullptr);
    game::GObjectStoneButtonNode* first = buttonAt("7");
    ASSERT_EQ(hold("7"), "");
    EXPECT_FALSE(first->isActive()) << "a held button no longer blocks";
    EXPECT_FALSE(game::templatePart(first, "g1")->isVisible());
    EXPECT_EQ(bridgeNode->getStage(), 1);
    EXPECT_TRUE(game::templatePart(bridgeNode, "img1")->isVisible());
    EXPECT_TRUE(bridgeNode->isActive());

    // A click on the held button sends its worker home and orders nobody.
    level()->orderObject(first);
    EXPECT_EQ(play("tick 30\nexpect orders.length == 0\nexpect walkers.0.state == GoingHome\nexpect cues contains "
                   "Delete_Target\n"),
              "");
    EXPECT_EQ(first->getStandingWorker(), nullptr);
    EXPECT_TRUE(first->isActive());
    EXPECT_EQ(bridgeNode->getStage(), 0);
    EXPECT_FALSE(game::templatePart(bridgeNode, "img1")->isVisible());

    // The next click orders a worker again; with a second button held the
    // bridge opens for good, and both workers leave the switches at once.
    ASSERT_EQ(hold("7"), "");
    level()->orderObject(buttonAt("8"));
    for (int i = 0; i < 2000 && bridgeNode->getStage() != 2; ++i)
        ASSERT_EQ(play("tick 15\n"), "");
    EXPECT_EQ(bridgeNode->getStage(), 2);
    EXPECT_FALSE(bridgeNode->isActive());
    EXPECT_TRUE(game::templatePart(bridgeNode, "img2")->isVisible());
    for (const char* point : {"7", "8"})
    {
        EXPECT_EQ(buttonAt(point)->getStandingWorker(), nullptr) << point;
        EXPECT_TRUE(buttonAt(point)->isActive()) << point;
    }
    EXPECT_EQ(play("expect walkers.0.state == GoingHome\nexpect walkers.1.state == GoingHome\n"
                   "wait 30000 workersAtHome == 2\n"),
              "");
    // A switch of an open passage sends nobody to stand on it.
    level()->orderObject(buttonAt("8"));
    level()->orderObject(first);
    EXPECT_EQ(play("tick 30\nexpect orders.length == 0\nexpect workersAtHome == 2\n"), "");
    EXPECT_EQ(bridgeNode->getStage(), 2) << "an open bridge stays open";
    EXPECT_FALSE(bridgeNode->isActive());
}

// Three held buttons raise the gates stage by stage; the gates stop
// blocking 1500 ms after the third press.  With a bridge and gates on one
// level, the buttons act on whichever comes first in the map-object list
// (the level file's last child).
TEST_F(StoneSwitchRunnerTest, ThreeHeldButtonsOpenTheGatesAfterTheirDust)
{
    startWith(buttons() + bridge() + gates());
    auto* gatesNode = objectNamed<game::GObjectStoneGatesNode>("11");
    auto* bridgeNode = objectNamed<game::GObjectStoneBridgeNode>("10");
    ASSERT_NE(gatesNode, nullptr);
    ASSERT_EQ(level()->getMapObjects()[0], gatesNode) << "the last child comes first";
    ASSERT_EQ(hold("7"), "");
    ASSERT_EQ(hold("8"), "");
    EXPECT_EQ(gatesNode->getStage(), 2);
    EXPECT_EQ(bridgeNode->getStage(), 0) << "only the first passage is raised";
    ASSERT_EQ(hold("9"), "");
    EXPECT_EQ(gatesNode->getStage(), 3);
    EXPECT_TRUE(game::templatePart(gatesNode, "dust1")->isVisible());
    EXPECT_TRUE(gatesNode->isActive());
    EXPECT_EQ(play("tick 100 x14\n"), "");
    EXPECT_TRUE(gatesNode->isActive()) << "the dust still settles";
    EXPECT_EQ(play("wait 200 objects.0.active == false\n"), "");
    EXPECT_FALSE(game::templatePart(gatesNode, "img")->isVisible());
    EXPECT_TRUE(game::templatePart(gatesNode, "anim")->isVisible());
    // Open for good, the gates need no switch held: the three workers walk
    // home and the switches are free.
    for (const char* point : {"7", "8", "9"})
        EXPECT_EQ(buttonAt(point)->getStandingWorker(), nullptr) << point;
    EXPECT_EQ(play("wait 30000 workersAtHome == 3\n"), "");
    level()->orderObject(buttonAt("9"));
    EXPECT_EQ(play("tick 30\n"), "");
    EXPECT_EQ(gatesNode->getStage(), 3) << "open gates stay open";
}

// A worker who stood on a button for its whole time (900000 ms) walks home
// and the button lets its passage down, as if he had been sent home; the
// button then takes a new worker.
TEST_F(StoneSwitchRunnerTest, AWorkerWhoseTimeRunsOutLeavesTheButtonFree)
{
    startWith(buttons() + bridge());
    auto* bridgeNode = objectNamed<game::GObjectStoneBridgeNode>("10");
    game::GObjectStoneButtonNode* first = buttonAt("7");
    ASSERT_EQ(hold("7"), "");
    EXPECT_EQ(play("tick 10000 x89\nexpect walkers.0.state == Working\n"), "");
    EXPECT_EQ(first->getStandingWorker(), level()->getCastle()->getBuildingWorkers()[0]);
    EXPECT_EQ(play("tick 10000\nwait 100 walkers.0.state == GoingHome\n"), "");
    EXPECT_EQ(first->getStandingWorker(), nullptr);
    EXPECT_TRUE(first->isActive());
    EXPECT_EQ(bridgeNode->getStage(), 0);
    EXPECT_EQ(hold("7"), "");
    EXPECT_EQ(bridgeNode->getStage(), 1);
}

// A worker sent home or hit while on his way to a button frees it too: the
// marker goes and the next click orders again.
TEST_F(StoneSwitchRunnerTest, AWorkerCalledBackOnHisWayFreesTheButton)
{
    startWith(buttons() + bridge());
    game::GObjectStoneButtonNode* first = buttonAt("7");
    level()->orderObject(first);
    EXPECT_EQ(play("wait 300 walkers.length == 1\nexpect walkers.0.state == GoingOut\nexpect objects.3.marker == true\n"), "");
    EXPECT_FALSE(first->onClick()) << "refused while a worker is on his way";
    game::GObjectCastleNode* castle = level()->getCastle();
    castle->sendWorkerHome(castle->getBuildingWorkers()[0]);
    EXPECT_FALSE(game::templatePart(first, "g1")->isVisible());
    EXPECT_TRUE(first->onClick());
}

// While closed the bridge sends home the workers who walk into its panic
// zone, unless they are shielded, and holds the workers walking home who
// come into its problem zone on its waiting places, the seventh shared by
// all from then on; an opened bridge lets them go.
TEST_F(StoneSwitchRunnerTest, TheClosedBridgeSendsBackHoldsWorkersAndCountsItsPlaces)
{
    // The panic zone covers the pickup at point 4 (720;450).
    startWith(buttons() + bridge("-20;10;0"));
    auto* bridgeNode = objectNamed<game::GObjectStoneBridgeNode>("10");
    game::GObjectCastleNode* castle = level()->getCastle();
    EXPECT_EQ(play("order pickup 4wood 2\nwait 8000 walkers.0.state == GoingHome\nexpect pickups.0.visible == true\n"),
              "")
        << "sent home before he reached the pile";
    EXPECT_EQ(bridgeNode->getStage(), 0);
    EXPECT_NE(castle, nullptr);

    startWith(buttons() + bridge("-20;10;0"));
    bridgeNode = objectNamed<game::GObjectStoneBridgeNode>("10");
    castle = level()->getCastle();
    EXPECT_EQ(play("order pickup 4wood 2\nwait 1000 walkers.0.state == GoingOut\n"), "");
    castle->getFieldWorkers()[0]->shielded = true;
    EXPECT_EQ(play("wait 8000 walkers.0.state != GoingOut\n"), "");
    EXPECT_EQ(play("expect walkers.0.state == GoingHome\nexpect pickups.0.visible == false\n"), "")
        << "the shielded worker took the pickup";

    // The problem zone covers the way home from the pickup: the worker is
    // held on the first place until the bridge opens.
    startWith(buttons() + bridge("", "-20;10;0"));
    bridgeNode = objectNamed<game::GObjectStoneBridgeNode>("10");
    EXPECT_EQ(play("order pickup 4wood 2\nwait 8000 walkers.0.state == Held\n"), "");
    EXPECT_EQ(bridgeNode->getPlaceCounter(), 2);
    EXPECT_EQ(play("tick 100 x10\nexpect walkers.0.state == Held\nexpect walkers.0.x == 710\n"), "");
    bridgeNode->open();
    bridgeNode->open();
    EXPECT_EQ(play("tick 30\nexpect walkers.0.state == GoingHome\n"), "");
    for (int n = 3; n <= 9; ++n)
        bridgeNode->takeWorkPosition();
    const core::vector3df seventh = bridgeNode->takeWorkPosition();
    EXPECT_EQ(bridgeNode->getPlaceCounter(), 7);
    EXPECT_FLOAT_EQ(seventh.x, 770);
    EXPECT_FLOAT_EQ(seventh.y, 405);
}

// The fly button blocks until its image settles into "stop_down"; one whose
// image plays nothing keeps blocking and does not fail.
TEST_F(StoneSwitchRunnerTest, TheFlyButtonStopsBlockingWhenItsImageSettles)
{
    startWith(object("GObjectFlyButtonNode", "11", "700;200;0", "fly_button") +
              object("GObjectFlyButtonNode", "10", "700;400;0", "fly_button"));
    auto* still = objectNamed<game::GObjectFlyButtonNode>("11");
    ASSERT_NE(still, nullptr);
    game::templatePart(still, "img")->clearStates();
    EXPECT_EQ(play("expect objects.0.kind == 22\nexpect objects.0.active == true\nexpect objects.1.active == true\n"
                   "tick 100 x90\nexpect objects.0.active == true\n"
                   "wait 3000 objects.0.active == false\nexpect objects.1.active == true\n"),
              "");
}
} // namespace
