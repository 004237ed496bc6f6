#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "game/gameplay/GamePlayScene.h"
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

// The sample level (castle 0, junction 1, fields 2 and 3, a wood pile 4
// before the grove 5) with map objects added to its "objects" group.
class MapObjectRunnerTest : public game::test::CRunningLevelTest
{
protected:
    MapObjectRunnerTest() : CRunningLevelTest("objects_home_") {}

    // A copy of the sample level whose "objects" group holds the given
    // scene-file nodes.
    static game::test::CDataFixture withObjects(const std::string& nodes)
    {
        auto data = sampleCopy("objects_");
        addObjects(data, nodes);
        return data;
    }

    static std::string object(const char* cls, const char* name, const char* at, const char* templateName)
    {
        return std::string(R"(<SceneNode Type=")") + cls + R"("><Properties><string Name="Name" Value=")" + name +
               R"("/><vector3d Name="Position" Value=")" + at +
               R"(;0"/><vector3d Name="Bounds" Value="64;64;0"/><string Name="TemplateName" Value=")" +
               templateName + R"("/></Properties></SceneNode>)";
    }
};

// An active dam on the junction stands between the castle and the fields:
// the order is blocked, the dam's hint arrow points at it and the order is
// dropped; once the dam is open the same order goes through.
TEST_F(MapObjectRunnerTest, ActiveObjectOnTheRouteBlocksTheOrderAndShowsItsArrow)
{
    auto data = withObjects(object("GObjectDamNode", "1", "420;450", "dam"));
    // The stock cannot pay the dam before every field: no food goal, which
    // would be told lost at once.
    putGoalOutOfReach(data);
    ASSERT_TRUE(startOn(std::move(data)));
    game::GGamePlayScene* level = m_runner->getScene();
    ASSERT_EQ(level->getMapObjects().size(), 1u);
    game::GObjectNode* dam = level->getMapObjects()[0];
    EXPECT_EQ(dam->getPointId(), 1);
    EXPECT_EQ(dam->getObjectType(), game::OT_DAM);

    EXPECT_EQ(play(R"(
start
expect objects.0.active == true
order harvest 2field 0
expect orders.0.blocked == true
expect hud.arrow_top.x == 455
expect hud.arrow_top.y == 460
tick 30
expect orders.length == 0
expect walkers.length == 0
expect cues contains Delete_Target
)"),
              "");

    dam->setActive(false);
    EXPECT_EQ(play(R"(
order harvest 2field 0
expect orders.0.blocked == false
tick 30
expect walkers.0.target == 2field
)"),
              "");
}

// An object without a place of its own for the hint arrow (a broken
// teleport) blocks the order too, and the arrow points at the middle of its
// top.
TEST_F(MapObjectRunnerTest, BlockerWithoutItsOwnArrowPlaceBlocksAndShowsTheArrowOverIt)
{
    auto data = withObjects(object("GObjectTeleportNode", "1", "420;450", "teleport"));
    ASSERT_TRUE(startOn(std::move(data)));
    auto* teleport = scene::nodeCast<game::GObjectTeleportNode>(level()->getMapObjects()[0]);
    ASSERT_NE(teleport, nullptr);
    teleport->setBroken(true);
    EXPECT_EQ(play(R"(
start
order harvest 3field 0
expect orders.0.blocked == true
expect hud.arrow_top.x == 452
expect hud.arrow_top.y == 466
expect hud.arrow_top.visible == true
)"),
              "");
}

// The repair's dust rises while the worker hammers at a broken teleport and
// goes with the repair: the mended teleport shows its whole picture and its
// glow alone.
TEST_F(MapObjectRunnerTest, AMendedTeleportsRepairDustSettles)
{
    auto data = withObjects(object("GObjectTeleportNode", "1", "420;450", "teleport_break"));
    ASSERT_TRUE(startOn(std::move(data)));
    auto* teleport = scene::nodeCast<game::GObjectTeleportNode>(level()->getMapObjects()[0]);
    ASSERT_NE(teleport, nullptr);
    teleport->setBroken(true);
    teleport->onWorkStarted();
    EXPECT_EQ(play(R"(
start
tick 300
expect objects.0.looks contains dust_break
)"),
              "");
    teleport->setBroken(false);
    EXPECT_EQ(play(R"(
tick 3000
expect objects.0.looks == img anim
)"),
              "");
}
} // namespace
