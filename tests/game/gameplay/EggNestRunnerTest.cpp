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

// The sample level (castle 0, junction 1, fields 2 and 3) with an egg nest
// on the junction.
class EggNestRunnerTest : public game::test::CRunningLevelTest
{
protected:
    EggNestRunnerTest() : CRunningLevelTest("egg_home_") {}

    void SetUp() override
    {
        CRunnerHomeTest::SetUp();
        m_data = std::make_unique<game::test::CDataFixture>(sampleCopy("egg_"));
        addObjects(*m_data, junctionObject("GObjectEggNode", "egg", "80;64;0"));
        putGoalOutOfReach(*m_data);
        ASSERT_TRUE(startRunner(options(m_data->dir())));
        m_nest = dynamic_cast<game::GObjectEggNode*>(m_runner->getScene()->getMapObjects()[0]);
        ASSERT_NE(m_nest, nullptr);
    }

    bool shown(const char* part) const
    {
        const scene::CBaseNode* node = templatePart(m_nest, part);
        return node && node->isVisible();
    }

    // Breaks the whole nest open with one worker.
    void breakOpen()
    {
        ASSERT_EQ(play(R"(
start
stock food 3
stock gold 0
press_object 0
tick 30
expect stock.food == 0
expect objects.0.marker == true
wait 30000 objects.0.active == false
)"),
                  "");
    }

    game::GObjectEggNode* m_nest = nullptr;
};

// With 2 food the whole nest refuses the click with "Need_Resource" and
// shows its price in red; with 3 it takes the click, the castle takes the
// food, and after the work the nest lies open with three eggs: inactive for
// the objectives at once, the take cursor over it and a bubble of gold.
TEST_F(EggNestRunnerTest, BrokenOpenForThreeFoodAndThenOffersGold)
{
    ASSERT_EQ(play("start\nstock food 2\n"), "");
    m_nest->setFocused(true);
    EXPECT_EQ(play(R"(
expect hud.focus_bubble.visible == true
expect hud.focus_bubble.title == Egg nest
expect hud.focus_bubble.inc_count_text == 3
expect hud.focus_bubble.inc_count_text_tint == FFFF0000
expect hud.focus_bubble.res_img == food
expect cursor.kind == 3
press_object 0
expect cues contains Need_Resource
tick 30
expect orders.length == 0
expect objects.0.marker == false
)"),
              "");
    m_nest->setFocused(false);
    breakOpen();
    EXPECT_FALSE(shown("full"));
    EXPECT_TRUE(shown("img3"));
    EXPECT_FALSE(shown("g1"));
    EXPECT_EQ(m_nest->getEggsLeft(), 3);
    m_nest->setFocused(true);
    EXPECT_EQ(play(R"(
expect cursor.kind == 1
expect hud.focus_bubble.visible == true
expect hud.focus_bubble.title == Gold
expect hud.focus_bubble.inc_text == Brings:
expect hud.focus_bubble.inc_count_text == 3
expect hud.focus_bubble.inc_count_text_tint == FF000000
expect hud.focus_bubble.res_img == gold
)"),
              "");
}

// Three trips bring exactly 3 gold, the pictures pass 2, 1 and 0 eggs, and
// the empty nest shows no bubble and refuses clicks.  With one egg left and
// a trip under way a further click is refused.
TEST_F(EggNestRunnerTest, ThreeTripsGiveExactlyThreeGold)
{
    breakOpen();
    ASSERT_EQ(play("workers 3\nwait 20000 workersAtHome == 3\npress_object 0\ntick 30\npress_object 0\ntick 30\n"
                   "press_object 0\ntick 30\n"),
              "");
    EXPECT_TRUE(shown("g1"));
    EXPECT_TRUE(shown("g2"));
    EXPECT_TRUE(shown("g3"));
    // All three eggs are spoken for.
    EXPECT_FALSE(m_nest->onClick());
    ASSERT_EQ(play("wait 30000 objects.0.marker == false\nwait 30000 workersAtHome == 3\nexpect stock.gold == 3\n"),
              "");
    EXPECT_EQ(m_nest->getEggsLeft(), 0);
    EXPECT_TRUE(m_nest->isAllTaken());
    EXPECT_TRUE(shown("img0"));
    for (const char* part : {"img3", "img2", "img1", "g1", "g2", "g3"})
        EXPECT_FALSE(shown(part)) << part;
    EXPECT_FALSE(m_nest->onClick());
    m_nest->setFocused(true);
    EXPECT_FALSE(m_runner->getScene()->getFocusBubble()->isVisible());
    ASSERT_EQ(play("tick 3000\nexpect stock.gold == 3\n"), "");
}

// A carrier knocked out on the way releases his marker, so another trip
// can be ordered; the nest never hands out more eggs than it holds.
TEST_F(EggNestRunnerTest, KnockedOutCarrierFreesHisMarker)
{
    breakOpen();
    ASSERT_EQ(play("wait 30000 workersAtHome == 1\npress_object 0\ntick 30\nwait 1000 walkers.length == 1\n"), "");
    EXPECT_TRUE(shown("g1"));
    game::GObjectCastleNode* castle = m_runner->getScene()->getCastle();
    ASSERT_FALSE(castle->getFieldWorkers().empty());
    castle->onWorkerHit(castle->getFieldWorkers()[0]);
    EXPECT_FALSE(shown("g1"));
    ASSERT_EQ(play("wait 30000 workersAtHome == 1\nexpect stock.gold == 0\npress_object 0\ntick 30\n"
                   "expect objects.0.marker == true\nwait 30000 workersAtHome == 1\n"),
              "");
    EXPECT_EQ(m_nest->getEggsLeft(), 2);
    EXPECT_TRUE(shown("img2"));
    EXPECT_EQ(m_runner->getScene()->getGold(), 1u);
}
} // namespace
