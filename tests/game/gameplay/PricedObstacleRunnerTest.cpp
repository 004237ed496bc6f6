#include <gtest/gtest.h>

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

// The sample level (castle 0, junction 1, fields 2 and 3) with one priced
// obstacle on the junction.
class PricedObstacleRunnerTest : public game::test::CRunningLevelTest
{
protected:
    PricedObstacleRunnerTest() : CRunningLevelTest("priced_home_") {}

    // A copy of the sample level whose "objects" group holds the given
    // nodes.
    static game::test::CDataFixture withObjects(const std::string& nodes)
    {
        auto data = sampleCopy("priced_");
        addObjects(data, nodes);
        // Food paid for an obstacle must not win the level.
        putGoalOutOfReach(data);
        return data;
    }

    static std::string object(const std::string& cls, const std::string& name, const std::string& templateName,
                              const std::string& rotation = "0")
    {
        return R"(<SceneNode Type=")" + cls + R"("><Properties><string Name="Name" Value=")" + name +
               R"("/><vector3d Name="Position" Value="420;450;0"/><vector3d Name="Rotation" Value="0;0;)" + rotation +
               R"("/><vector3d Name="Bounds" Value="64;64;0"/><string Name="TemplateName" Value=")" + templateName +
               R"("/></Properties></SceneNode>)";
    }
};

struct SPricedCase
{
    const char* cls;
    const char* templateName;
    const char* resource;
    int price;
    const char* title;
    bool hiddenWhenOpen;
    int repairs;
};

const SPricedCase kCases[] = {
    {"GObjectDamNode", "dam", "food", 6, "Stone dam", true, 0},
    {"GObjectDamNode", "barrier2", "food", 6, "Barrier", true, 0},
    {"GObjectDamTreeNode", "dam_tree", "gold", 3, "Fallen tree", true, 0},
    {"GObjectBridgeNode", "bridge3", "wood", 5, "Bridge", false, 1},
    {"GObjectBoxNode", "box1", "food", 3, "Old box", false, 0},
};

// One below the price the click is refused with "Need_Resource" and the
// price in red; at exactly the price it is accepted, the castle takes the
// price once, and after the work the obstacle no longer blocks: the dam
// and the tree are gone, the bridge counts a repair, and an opened object
// takes no more clicks.
TEST_F(PricedObstacleRunnerTest, AcceptedAtItsPriceRefusedOneBelowAndOpenedAfterItsWork)
{
    for (const SPricedCase& c : kCases)
    {
        SCOPED_TRACE(c.templateName);
        auto data = withObjects(object(c.cls, "1", c.templateName));
        CLevelRunner runner(options(data.dir()));
        ASSERT_TRUE(started(runner));
        const std::string res = c.resource;
        const std::string price = std::to_string(c.price);
        const std::string below = std::to_string(c.price - 1);
        game::GObjectNode* obstacle = runner.getScene()->getMapObjects()[0];
        ASSERT_EQ(play(runner, "start\nstock food 0\nstock wood 0\nstock gold 0\nstock " + res + " " + below + "\n"),
                  "");
        // The bubble shows the price in red while the stock is short.
        obstacle->setFocused(true);
        EXPECT_EQ(play(runner, R"(
expect hud.focus_bubble.visible == true
expect hud.focus_bubble.title == )" + std::string(c.title) + R"(
expect hud.focus_bubble.inc_count_text == )" + price + R"(
expect hud.focus_bubble.inc_count_text_tint == FFFF0000
expect hud.focus_bubble.res_img == )" + res + R"(
expect cursor.kind == 3
)"),
                  "");
        // The scene's handling of a press on the obstacle.
        runner.getScene()->orderObject(obstacle);
        EXPECT_EQ(play(runner, R"(
expect cues contains Need_Resource
tick 30
expect orders.length == 0
expect walkers.length == 0
expect objects.0.marker == false
stock )" + res + " " + price + "\n"),
                  "");
        obstacle->setFocused(false);
        obstacle->setFocused(true);
        EXPECT_EQ(play(runner, R"(
expect hud.focus_bubble.inc_count_text_tint == FF000000
)"),
                  "");
        runner.getScene()->orderObject(obstacle);
        EXPECT_EQ(play(runner, R"(
tick 30
expect objects.0.marker == true
expect stock.)" + res + R"( == 0
expect objects.0.active == true
wait 60000 objects.0.active == false
expect objects.0.visible == )" + (c.hiddenWhenOpen ? "false" : "true") + R"(
expect objects.0.marker == false
expect totals.repaired == )" + std::to_string(c.repairs) + R"(
expect stock.)" + res + R"( == 0
)"),
                  "");
        // An opened object refuses the click and shows no bubble.
        runner.getScene()->setFood(100);
        runner.getScene()->setWood(100);
        runner.getScene()->setGold(100);
        EXPECT_FALSE(obstacle->onClick());
        obstacle->setFocused(true);
        EXPECT_FALSE(runner.getScene()->getFocusBubble()->isVisible());
        obstacle->setEnabled(true);
        if (!c.hiddenWhenOpen)
        {
            EXPECT_FALSE(obstacle->canBeHit());
        }
    }
}

// A cancelled order gives the whole price back; two obstacles clicked in
// the same frame with the stock for one never drive the stock below zero:
// the second order is refused when the castle takes them up.
TEST_F(PricedObstacleRunnerTest, CancelRefundsAndTwoClicksInOneFrameNeverOverdraw)
{
    ASSERT_TRUE(startOn(withObjects(object("GObjectDamNode", "1", "dam") + object("GObjectBoxNode", "1", "box1"))));
    CLevelRunner& runner = *m_runner;
    game::GGamePlayScene* level = runner.getScene();
    ASSERT_EQ(level->getMapObjects().size(), 2u);
    game::GObjectNode* box = level->getMapObjects()[0];
    game::GObjectNode* dam = level->getMapObjects()[1];
    ASSERT_EQ(dam->getKind(), 23);
    ASSERT_EQ(box->getKind(), 10);
    game::GObjectCastleNode* castle = level->getCastle();
    ASSERT_NE(castle, nullptr);

    EXPECT_EQ(play(runner, "start\nstock food 6\n"), "");
    // Both accepted in one frame: each click alone finds enough food.
    level->orderObject(dam);
    level->orderObject(box);
    EXPECT_EQ(play(runner, R"(
tick 30
expect stock.food >= 0
expect walkers.length == 1
expect walkers.0.target == 1
)"),
              "");
    EXPECT_EQ(level->getFood(), 3u); // the box, taken up first, was paid; the dam was refused
    EXPECT_TRUE(templatePart(box, "g1")->isVisible());
    EXPECT_FALSE(templatePart(dam, "g1")->isVisible());

    // Called back before the worker gets there: the price comes back.
    ASSERT_EQ(castle->getBuildingWorkers().size(), 1u);
    castle->sendWorkerHome(castle->getBuildingWorkers()[0]);
    EXPECT_EQ(level->getFood(), 6u);
    EXPECT_FALSE(templatePart(box, "g1")->isVisible());
}

// A bridge laid with a turn keeps its marker and need sign upright.
TEST_F(PricedObstacleRunnerTest, TurnedBridgeKeepsItsMarkersUpright)
{
    ASSERT_TRUE(startOn(withObjects(object("GObjectBridgeNode", "1", "bridge3", "30"))));
    CLevelRunner& runner = *m_runner;
    game::GObjectNode* bridge = runner.getScene()->getMapObjects()[0];
    for (const char* name : {"g1", "n1"})
    {
        scene::CBaseNode* part = templatePart(bridge, name);
        ASSERT_NE(part, nullptr) << name;
        EXPECT_FLOAT_EQ(part->getRotation().z, -30.0f) << name;
    }
}
} // namespace
