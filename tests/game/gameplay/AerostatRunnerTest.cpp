#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "game/gameplay/GamePlayScene.h"
#include "game/level/CastlePeopleNode.h"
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

// The sample level (castle 0, junction 1, fields 2 and 3) with a balloon on
// the junction whose flight rises for 2000 ms and comes down for 2000 ms.
class AerostatRunnerTest : public game::test::CRunningLevelTest
{
protected:
    AerostatRunnerTest() : CRunningLevelTest("aerostat_home_") {}

    void SetUp() override
    {
        CRunnerHomeTest::SetUp();
        m_data = std::make_unique<game::test::CDataFixture>(sampleCopy("aerostat_"));
        const std::string flight =
            R"(<States><State Name="up1" NextState="down1"><Animator Type="KeyFrame"><Properties><vector3d Name="Position" Value="420;450;0"/></Properties><KeyFrame t="0" Value0="420;450;0"/><KeyFrame t="2000" Value0="420;300;0"/></Animator></State>)"
            R"(<State Name="down1"><Animator Type="KeyFrame"><Properties><vector3d Name="Position" Value="420;300;0"/></Properties><KeyFrame t="0" Value0="420;300;0"/><KeyFrame t="2000" Value0="420;450;0"/></Animator></State></States>)";
        addObjects(*m_data, junctionObject("GObjectAerostatNode", "aerostat", "80;120;0", flight));
        putGoalOutOfReach(*m_data);
        ASSERT_TRUE(startRunner(options(m_data->dir())));
        m_balloon = dynamic_cast<game::GObjectAerostatNode*>(m_runner->getScene()->getMapObjects()[0]);
        ASSERT_NE(m_balloon, nullptr);
    }

    // Orders the flight and waits until the worker is in the basket.
    game::GCastlePeopleNode* board()
    {
        EXPECT_EQ(play("start\nstock food 0\nstock wood 0\nstock gold 0\npress_object 0\ntick 30\n"
                       "expect objects.0.marker == true\n"),
                  "");
        for (int ms = 0; ms < 30000 && !m_balloon->getCarriedWorker(); ms += 15)
            m_runner->tick(15);
        return m_balloon->getCarriedWorker();
    }

    game::GObjectAerostatNode* m_balloon = nullptr;
};

// The price is one worker: the bubble shows "1" with the people picture in
// black, and the click needs no stock.  The worker leaves the map on
// boarding, and 1600 ms after the balloon begins to come down it is done
// and the worker walks home from the landing point; a landed balloon shows
// no bubble and takes no second worker.
TEST_F(AerostatRunnerTest, CarriesItsWorkerAndSetsHimDownOnce)
{
    ASSERT_EQ(play("start\nstock food 0\n"), "");
    m_balloon->setFocused(true);
    EXPECT_EQ(play(R"(
expect hud.focus_bubble.visible == true
expect hud.focus_bubble.title == Balloon
expect hud.focus_bubble.inc_count_text == 1
expect hud.focus_bubble.inc_count_text_tint == FF000000
expect hud.focus_bubble.res_img == ppl
expect cursor.kind == 2
)"),
              "");
    m_balloon->setFocused(false);
    m_balloon->setLandingPoint(3);
    game::GCastlePeopleNode* worker = board();
    ASSERT_NE(worker, nullptr);
    EXPECT_FALSE(worker->isVisible());
    EXPECT_FALSE(templatePart(m_balloon, "g1")->isVisible());
    EXPECT_TRUE(templatePart(m_balloon, "worker")->isVisible());
    int downAt = -1;
    int releasedAt = -1;
    for (int ms = 0; ms < 10000 && releasedAt < 0; ms += 15)
    {
        m_runner->tick(15);
        if (downAt < 0 && m_balloon->isDownSeen())
            downAt = ms;
        if (worker->isVisible())
            releasedAt = ms;
    }
    ASSERT_GE(downAt, 0);
    ASSERT_GE(releasedAt, 0);
    EXPECT_GE(releasedAt - downAt, 1550);
    EXPECT_LE(releasedAt - downAt, 1700);
    EXPECT_FALSE(m_balloon->isActive());
    EXPECT_EQ(m_balloon->getCarriedWorker(), nullptr);
    EXPECT_TRUE(m_balloon->hasCarried());
    EXPECT_EQ(worker->state, game::WS_GOING_HOME);
    EXPECT_EQ(worker->getStartId(), 3);
    EXPECT_FALSE(templatePart(m_balloon, "worker")->isVisible());
    ASSERT_EQ(play("wait 30000 workersAtHome == 1\n"), "");
    m_balloon->setFocused(true);
    EXPECT_FALSE(m_runner->getScene()->getFocusBubble()->isVisible());
    EXPECT_FALSE(m_balloon->onClick());
}

// Called home before the landing, the worker comes back into view at once
// and walks home; the landing later finds no one in the basket and sets no
// one free a second time (the worker is long home and gone by then).
TEST_F(AerostatRunnerTest, WorkerCalledHomeBeforeLandingIsFreedOnce)
{
    game::GCastlePeopleNode* worker = board();
    ASSERT_NE(worker, nullptr);
    m_runner->getScene()->getCastle()->sendWorkerHome(worker);
    EXPECT_TRUE(worker->isVisible());
    EXPECT_EQ(worker->state, game::WS_GOING_HOME);
    EXPECT_EQ(m_balloon->getCarriedWorker(), nullptr);
    EXPECT_EQ(play("wait 30000 workersAtHome == 1\nwait 10000 objects.0.active == false\ntick 300\n"
                   "expect workersAtHome == 1\nexpect walkers.length == 0\n"),
              "");
}
} // namespace
