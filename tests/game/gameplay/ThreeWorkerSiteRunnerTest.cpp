#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "game/gameplay/GamePlayScene.h"
#include "game/level/CastlePeopleNode.h"
#include "game/level/FieldNode.h"
#include "game/level/GraphMov.h"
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

// The sample level (castle 0, junction 1, fields 2 and 3) with a
// three-worker site on the junction.
class ThreeWorkerSiteRunnerTest : public game::test::CRunningLevelTest
{
protected:
    ThreeWorkerSiteRunnerTest() : CRunningLevelTest("sites_home_") {}

    // A copy of the sample level whose "objects" group holds the given
    // nodes; its graph is also written for the given level number.
    static game::test::CDataFixture withObjects(const std::string& nodes, int level = 1)
    {
        auto data = sampleCopy("sites_");
        addObjects(data, nodes);
        // The food the site eats must not win the level.
        putGoalOutOfReach(data);
        if (level != 1)
            std::filesystem::copy_file(data.assets() / "scenes" / "Level1Graph.xml",
                                       data.assets() / "scenes" / ("Level" + std::to_string(level) + "Graph.xml"),
                                       std::filesystem::copy_options::overwrite_existing);
        return data;
    }

    static std::string object(const std::string& cls, const std::string& templateName,
                              const std::string& children = "")
    {
        return R"(<SceneNode Type=")" + cls +
               R"("><Properties><string Name="Name" Value="1"/><vector3d Name="Position" Value="420;450;0"/><vector3d Name="Bounds" Value="112;88;0"/><string Name="TemplateName" Value=")" +
               templateName + R"("/></Properties>)" + children + "</SceneNode>";
    }

    // Ticks until the test holds; the game time it took, or -1 after the
    // limit.
    template <typename Test> static int ticksUntil(CLevelRunner& runner, int limitMs, Test test)
    {
        for (int ms = 0; ms <= limitMs; ms += 15)
        {
            if (test())
                return ms;
            runner.tick(15);
        }
        return -1;
    }
};

// One worker breaks the lair in 20000 ms of work (plus what each unit's
// dropped excess adds) and pays exactly 10 food; three workers, or one
// worker under the speed spell, take about a third of that and pay the
// same.  The finished lair no longer stands in the way, refuses clicks,
// shows its last picture and sends its workers home.
TEST_F(ThreeWorkerSiteRunnerTest, LairPaysTenFoodAndThreeWorkersAreThreeTimesFaster)
{
    struct SCase
    {
        int workers;
        bool speedSpell;
        int minMs;
        int maxMs;
    };
    const SCase cases[] = {{1, false, 20000, 20200}, {3, false, 6600, 7100}};
    int times[2] = {0, 0};
    for (int c = 0; c < 2; ++c)
    {
        const SCase& test = cases[c];
        SCOPED_TRACE(test.workers);
        auto data = withObjects(object("GObjectLairNode", "lair"));
        CLevelRunner runner(options(data.dir()));
        ASSERT_TRUE(started(runner));
        auto* lair = dynamic_cast<game::GObjectLairNode*>(runner.getScene()->getMapObjects()[0]);
        ASSERT_NE(lair, nullptr);
        std::string presses;
        for (int i = 0; i < test.workers; ++i)
            presses += "press_object 0\n";
        ASSERT_EQ(play(runner, "start\nstock food 100\nworkers " + std::to_string(test.workers) + "\n" + presses + R"(
expect objects.0.objectType == 3
expect objects.0.img == 1
tick 30
expect objects.0.markers == )" + std::to_string(test.workers) + R"(
expect objects.0.requested == )" + std::to_string(test.workers) + R"(
wait 20000 objects.0.working >= 1
expect objects.0.started == true
expect objects.0.cancelShown == true
expect objects.0.cancelName == clear_button1
)"),
                  "");
        const int took = ticksUntil(runner, 40000, [&] { return !lair->isActive(); });
        ASSERT_GE(took, 0);
        times[c] = took;
        EXPECT_GE(took, test.minMs);
        EXPECT_LE(took, test.maxMs);
        EXPECT_EQ(play(runner, R"(
expect stock.food == 90
expect objects.0.unitsLeft == 0
expect objects.0.img == 4
expect objects.0.inputAllowed == false
expect objects.0.markers == 0
expect objects.0.working == 0
expect objects.0.assigned == 0
expect objects.0.cancelShown == false
expect walkers.0.state == GoingHome
wait 20000 workersAtHome == )" + std::to_string(test.workers) + R"(
expect stock.food == 90
)"),
                  "");
        // A broken lair takes no more clicks.
        EXPECT_FALSE(lair->onClick());
    }
    const double ratio = static_cast<double>(times[0]) / times[1];
    EXPECT_GT(ratio, 2.8);
    EXPECT_LT(ratio, 3.2);
}

// The speed spell lets one worker work three times as fast.
TEST_F(ThreeWorkerSiteRunnerTest, SpeedSpellTriplesOneWorkersPace)
{
    ASSERT_TRUE(startOn(withObjects(object("GObjectLairNode", "lair"))));
    CLevelRunner& runner = *m_runner;
    game::GObjectNode* lair = runner.getScene()->getMapObjects()[0];
    ASSERT_EQ(play(runner, "start\nstock food 100\npress_object 0\nwait 20000 objects.0.working == 1\n"), "");
    runner.getScene()->getLevelGraph()->workSpeedFactor = 3;
    const int took = ticksUntil(runner, 40000, [&] { return !lair->isActive(); });
    EXPECT_GE(took, 6600);
    EXPECT_LE(took, 6900);
    EXPECT_EQ(runner.getScene()->getFood(), 90u);
}

// With the stock empty while two workers work, both go home and the markers
// go; the bar and the remaining work wait where they stopped, and the next
// workers carry on from there.  A click on an empty stock is refused with
// "Need_Resource".
TEST_F(ThreeWorkerSiteRunnerTest, EmptyStockSendsWorkersHomeAndTheWorkWaits)
{
    ASSERT_TRUE(startOn(withObjects(object("GObjectLairNode", "lair"))));
    CLevelRunner& runner = *m_runner;
    auto* lair = dynamic_cast<game::GObjectLairNode*>(runner.getScene()->getMapObjects()[0]);
    ASSERT_NE(lair, nullptr);
    ASSERT_EQ(play(runner, R"(
start
stock food 1
workers 2
press_object 0
press_object 0
wait 20000 objects.0.working == 2
wait 5000 stock.food == 0
wait 100 objects.0.working == 0
expect objects.0.markers == 0
expect objects.0.assigned == 0
expect objects.0.requested == 0
expect objects.0.unitsLeft == 9
expect objects.0.active == true
expect walkers.0.state == GoingHome
expect walkers.1.state == GoingHome
)"),
              "");
    const int remaining = lair->getRemainingWork();
    EXPECT_LT(remaining, 20000);
    const scene::CBaseNode* timing = templatePart(lair, "timing");
    ASSERT_NE(timing, nullptr);
    EXPECT_TRUE(timing->isVisible());
    ASSERT_EQ(play(runner, R"(
tick 3000
expect objects.0.remaining == )" + std::to_string(remaining) + R"(
press_object 0
expect cues contains Need_Resource
tick 30
expect orders.length == 0
stock food 100
press_object 0
wait 20000 objects.0.working == 1
expect objects.0.total == 20000
)"),
              "");
    EXPECT_LE(lair->getRemainingWork(), remaining);
    EXPECT_GT(lair->getRemainingWork(), remaining - 200);
}

// The cancel button beside the site, pressed as the player presses it,
// sends every worker home and hides itself when the last one has left.
TEST_F(ThreeWorkerSiteRunnerTest, CancelButtonSendsAllWorkersHome)
{
    ASSERT_TRUE(startOn(withObjects(object("GObjectLairNode", "lair"))));
    CLevelRunner& runner = *m_runner;
    EXPECT_EQ(play(runner, R"(
start
stock food 100
workers 3
press_object 0
press_object 0
tick 30
wait 20000 objects.0.working == 2
expect objects.0.cancelShown == true
click Scene/clear_button1
expect objects.0.working == 0
expect objects.0.assigned == 0
expect objects.0.markers == 0
expect objects.0.cancelShown == false
expect walkers.0.state == GoingHome
expect walkers.1.state == GoingHome
expect objects.0.active == true
)"),
              "");
}

// On levels 31 to 40 the lair wears snow until its second stage; the
// stages follow the remaining work only from their expected state.
TEST_F(ThreeWorkerSiteRunnerTest, WinterLairLosesItsSnowAtTheSecondStage)
{
    auto data = withObjects(object("GObjectLairNode", "lair"), 35);
    CLevelRunner runner(sampleAsLevel(data.dir(), 35));
    ASSERT_TRUE(started(runner));
    auto* lair = dynamic_cast<game::GObjectLairNode*>(runner.getScene()->getMapObjects()[0]);
    ASSERT_NE(lair, nullptr);
    const scene::CBaseNode* snow = templatePart(lair, "snow");
    ASSERT_NE(snow, nullptr);
    EXPECT_TRUE(snow->isVisible());
    ASSERT_EQ(play(runner, "start\nstock food 100\npress_object 0\nwait 20000 objects.0.working == 1\n"), "");
    struct SStage
    {
        int below;
        const char* state;
        bool snow;
    };
    for (const SStage& stage : {SStage{15000, "2", true}, SStage{10000, "3", false}, SStage{5000, "4", false}})
    {
        ASSERT_GE(ticksUntil(runner, 30000, [&] { return lair->getRemainingWork() <= stage.below; }), 0);
        EXPECT_EQ(std::string(lair->getImageState().c_str()), stage.state) << stage.below;
        EXPECT_EQ(snow->isVisible(), stage.snow) << stage.below;
    }
}

// A worker who left the site without the castle telling it (his job taken
// away under him) no longer holds a slot: the site lets go of him in its
// next step instead of counting him on.  A worker arriving while an earlier
// one has left takes the free slot and never pushes a present worker out.
TEST_F(ThreeWorkerSiteRunnerTest, SlotsNeverKeepWorkersWhoHaveGone)
{
    ASSERT_TRUE(startOn(withObjects(object("GObjectLairNode", "lair"))));
    CLevelRunner& runner = *m_runner;
    auto* lair = dynamic_cast<game::GObjectLairNode*>(runner.getScene()->getMapObjects()[0]);
    game::GObjectCastleNode* castle = runner.getScene()->getCastle();
    ASSERT_EQ(play(runner, "start\nstock food 100\nworkers 3\npress_object 0\npress_object 0\ntick 30\n"
                           "wait 20000 objects.0.working == 2\n"),
              "");
    game::GCastlePeopleNode* first = lair->getSlot(0);
    game::GCastlePeopleNode* second = lair->getSlot(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    // The first is hit by an enemy: his slot is freed, the second keeps his.
    castle->onWorkerHit(first);
    EXPECT_EQ(lair->getWorkingWorkers(), 1);
    EXPECT_EQ(lair->getSlot(0), nullptr);
    EXPECT_EQ(lair->getSlot(1), second);
    ASSERT_EQ(play(runner, "press_object 0\ntick 30\nwait 20000 objects.0.working == 2\n"), "");
    EXPECT_EQ(lair->getSlot(1), second);
    ASSERT_NE(lair->getSlot(0), nullptr);
    EXPECT_NE(lair->getSlot(0), second);

    // The second's job is taken from under him without a word to the site.
    second->state = game::WS_GOING_HOME;
    second->targetBuilding = nullptr;
    ASSERT_EQ(play(runner, "tick 60\n"), "");
    EXPECT_EQ(lair->getWorkingWorkers(), 1);
    EXPECT_EQ(lair->getSlot(1), nullptr);
}
// The stone block: one or two workers wait at it, shielded from enemies,
// and nothing moves; the third arrival starts the push in the same step.
// The pushers ride under the block, 3000 ms later the block is out of the
// way and its picture gone, the pushers face "right_bottom" with no prefix,
// and 500 ms after that they are back under the castle and walk home.  With
// a "left" part the pushers stand on pos4 to pos6 and face "right_top".
TEST_F(ThreeWorkerSiteRunnerTest, StoneBlockIsPushedAwayByThreeWorkers)
{
    const std::string push =
        R"(<States><State Name="work"><Animator Type="KeyFrame"><Properties><vector3d Name="Position" Value="420;450;0"/></Properties><KeyFrame t="0" Value0="420;450;0"/><KeyFrame t="3000" Value0="480;420;0"/></Animator></State></States>)";
    struct SCase
    {
        bool left;
        const char* facing;
        const char* spots[3];
    };
    for (const SCase& test : {SCase{false, "left_top", {"pos1", "pos2", "pos3"}},
                              SCase{true, "right_top", {"pos4", "pos5", "pos6"}}})
    {
        SCOPED_TRACE(test.facing);
        const std::string left =
            test.left ? R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="left"/></Properties></SceneNode>)"
                      : "";
        auto data = withObjects(object("GObjectStoneBlockNode", "stone_block", left + push));
        CLevelRunner runner(options(data.dir()));
        ASSERT_TRUE(started(runner));
        auto* block = dynamic_cast<game::GObjectStoneBlockNode*>(runner.getScene()->getMapObjects()[0]);
        ASSERT_NE(block, nullptr);
        game::GObjectCastleNode* castle = runner.getScene()->getCastle();
        ASSERT_EQ(play(runner, R"(
start
stock food 0
workers 3
press_object 0
press_object 0
tick 30
expect objects.0.markers == 2
wait 20000 objects.0.working == 2
expect walkers.0.direction == )" + std::string(test.facing) + R"(
expect walkers.0.prefix == push_
expect walkers.0.shielded == true
expect walkers.1.shielded == true
expect objects.0.cancelShown == true
tick 3000
expect objects.0.active == true
expect objects.0.pushing == false
expect objects.0.working == 2
)"),
                  "");
        // An enemy's reach passes over the waiting pushers.
        for (game::GCastlePeopleNode* walker : castle->getBuildingWorkers())
            EXPECT_TRUE(walker->shielded);
        ASSERT_EQ(play(runner, "press_object 0\nwait 20000 objects.0.pushing == true\n"), "");
        EXPECT_FALSE(block->getCancelButton()->isVisible());
        for (int i = 0; i < 3; ++i)
        {
            game::GCastlePeopleNode* worker = block->getSlot(static_cast<u32>(i));
            ASSERT_NE(worker, nullptr);
            EXPECT_EQ(worker->getParent(), block);
            const scene::CBaseNode* spot = templatePart(block, test.spots[i]);
            ASSERT_NE(spot, nullptr);
            EXPECT_FLOAT_EQ(worker->getPosition().x, spot->getPosition().x);
            EXPECT_FLOAT_EQ(worker->getPosition().y, spot->getPosition().y);
            EXPECT_FLOAT_EQ(worker->getPosition().z, 15.0f);
        }
        game::GCastlePeopleNode* pusher = block->getSlot(0);
        const int pushed = ticksUntil(runner, 10000, [&] { return !block->isActive(); });
        EXPECT_GE(pushed, 2900);
        EXPECT_LE(pushed, 3100);
        EXPECT_EQ(play(runner, R"(
expect objects.0.imgShown == false
expect objects.0.pushDone == true
expect objects.0.settingDown == true
expect walkers.0.direction == right_bottom
expect walkers.0.prefix == ""
expect walkers.2.direction == right_bottom
)"),
                  "");
        EXPECT_EQ(pusher->getParent(), block);
        const int setDown = ticksUntil(runner, 2000, [&] { return !block->isPushDone(); });
        EXPECT_GE(setDown, 400);
        EXPECT_LE(setDown, 600);
        EXPECT_EQ(pusher->getParent(), castle);
        EXPECT_FALSE(pusher->shielded);
        EXPECT_EQ(play(runner, R"(
expect objects.0.settingDown == false
expect objects.0.working == 0
expect objects.0.assigned == 0
expect objects.0.requested == 0
expect objects.0.markers == 0
expect walkers.0.state == GoingHome
expect walkers.1.state == GoingHome
expect walkers.2.state == GoingHome
wait 20000 workersAtHome == 3
# The block stays pushed away once its pushers have left it.
expect objects.0.pushDone == true
expect objects.0.active == false
)"),
                  "");
        // A pushed block takes no second job.
        EXPECT_FALSE(block->onClick());
    }
}

// Cancelled before the third worker comes, the block sends the waiting
// workers home unshielded and clears its markers.
TEST_F(ThreeWorkerSiteRunnerTest, StoneBlockCancelledBeforeTheThirdSendsTheWaitingHome)
{
    ASSERT_TRUE(startOn(withObjects(object("GObjectStoneBlockNode", "stone_block"))));
    CLevelRunner& runner = *m_runner;
    auto* block = dynamic_cast<game::GObjectStoneBlockNode*>(runner.getScene()->getMapObjects()[0]);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(play(runner, R"(
start
workers 2
press_object 0
press_object 0
tick 30
wait 20000 objects.0.working == 2
click Scene/clear_button1
expect objects.0.working == 0
expect objects.0.markers == 0
expect objects.0.requested == 0
expect objects.0.active == true
expect walkers.0.state == GoingHome
expect walkers.0.shielded == false
expect walkers.1.shielded == false
)"),
              "");
}

// The ent boss roots a field every 25000 ms while it stands, workers or
// none: the rooted field loses its growth and its workers and is usable
// again.  A field an enemy is holding is never let go by the ent.
TEST_F(ThreeWorkerSiteRunnerTest, EntBossRootsAFreeFieldButNeverFreesAHeldOne)
{
    for (const bool held : {false, true})
    {
        SCOPED_TRACE(held ? "held" : "free");
        auto data = withObjects(object("GObjectEntBossNode", "ent_boss"));
        CLevelRunner runner(options(data.dir()));
        ASSERT_TRUE(started(runner));
        auto* ent = dynamic_cast<game::GObjectEntBossNode*>(runner.getScene()->getMapObjects()[0]);
        ASSERT_NE(ent, nullptr);
        const auto& fields = runner.getScene()->getFields();
        ASSERT_FALSE(fields.empty());
        ASSERT_EQ(play(runner, "start\n"), "");
        if (held)
            for (game::GFieldNode* field : fields)
                field->block(core::stringc("ogre"), true);
        auto attackedYet = [&] {
            const auto& cues = runner.getCuesPlayed();
            return std::find(cues.begin(), cues.end(), "Boss_Ogr") != cues.end();
        };
        const int attacked = ticksUntil(runner, 30000, attackedYet);
        ASSERT_GE(attacked, 24000);
        EXPECT_LE(attacked, 25100);
        int rooted = 0;
        for (game::GFieldNode* field : fields)
        {
            EXPECT_EQ(field->isBlocked(), held);
            rooted += field->isRooted() ? 1 : 0;
        }
        EXPECT_EQ(rooted, held ? 0 : 1);
        EXPECT_EQ(ent->getTargetField(), nullptr);
    }
}
} // namespace
