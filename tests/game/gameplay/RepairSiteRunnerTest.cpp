#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game/gameplay/GamePlayScene.h"
#include "game/level/FieldNode.h"
#include "game/level/NodeParts.h"
#include "game/objects/MapObjects.h"
#include "game/objects/WeatherTerrain.h"
#include "game/units/WeatherNode.h"
#include "tests/game/driver/DataFixture.h"
#include "tests/game/gameplay/RunnerFixture.h"
#include "tools/level-runner/LevelRunner.h"

using namespace ketra;
using game::runner::CLevelRunner;
using game::runner::SRunnerOptions;

namespace
{
using game::test::kSourceData;

// The sample level with one repair or break site on the junction (point 1)
// and stock enough for any of them.
class RepairSiteRunnerTest : public game::test::CRunningLevelTest
{
public:
    bool shown(const char* part) const
    {
        const scene::CBaseNode* node = game::templatePart(m_site, part);
        return node && node->isVisible();
    }

protected:
    RepairSiteRunnerTest() : CRunningLevelTest("repair_home_") {}

    void open(const char* className, const char* templateName)
    {
        m_data = std::make_unique<game::test::CDataFixture>(sampleCopy("repair_"));
        addObjects(*m_data, junctionObject(className, templateName, "112;88;0"));
        // The food a site eats must not win the level.
        putGoalOutOfReach(*m_data);
        ASSERT_TRUE(startRunner(options(m_data->dir())));
        ASSERT_EQ(level()->getMapObjects().size(), 1u);
        m_site = dynamic_cast<game::GThreeWorkerSite*>(level()->getMapObjects()[0]);
        ASSERT_NE(m_site, nullptr);
        ASSERT_EQ(play("start\nstock food 100\nstock gold 100\n"), "");
    }

    // A change of "img": the new state and the remaining work before and
    // after the tick that made it.
    struct SStage
    {
        std::string state;
        s32 before;
        s32 after;
    };

    // Sends three workers and ticks until the site is done, noting each
    // change of "img".
    void finishWithThreeWorkers(std::vector<SStage>& stages)
    {
        ASSERT_EQ(play("workers 3\npress_object 0\npress_object 0\npress_object 0\n"
                       "wait 20000 objects.0.working == 3\n"),
                  "");
        std::string state = m_site->getImageState().c_str();
        for (int ms = 0; ms < 60000 && m_site->isActive(); ms += 15)
        {
            const s32 before = m_site->getRemainingWork();
            m_runner->tick(15);
            const std::string now = m_site->getImageState().c_str();
            if (now != state)
                stages.push_back({now, before, m_site->getRemainingWork()});
            state = now;
        }
        ASSERT_FALSE(m_site->isActive()) << "not done within a minute";
    }

    game::GThreeWorkerSite* m_site = nullptr;
};

// Every site pays exactly its units of its resource, passes its picture's
// stages only at their thresholds (the wooden gates skip 15000), and on
// completion stops blocking with its own finishing touches.
struct SSiteCase
{
    const char* className;
    const char* templateName;
    const char* resource;
    s32 units;
    std::vector<std::pair<std::string, s32>> stages; // new "img" state, remaining work threshold
    s32 repaired;                                    // the scene's repaired objects after it
    bool clickableAfter;                             // the crystal stays clickable
    std::function<void(const RepairSiteRunnerTest&)> finish;

    friend void PrintTo(const SSiteCase& c, std::ostream* out) { *out << c.templateName; }
};

class RepairSiteStages : public RepairSiteRunnerTest, public ::testing::WithParamInterface<SSiteCase>
{
};

TEST_P(RepairSiteStages, PaysItsUnitsPassesItsStagesAndStopsBlocking)
{
    const SSiteCase& c = GetParam();
    open(c.className, c.templateName);
    EXPECT_EQ(play(std::string("expect objects.0.unitsLeft == ") + std::to_string(c.units) + "\n"), "");
    std::vector<SStage> stages;
    finishWithThreeWorkers(stages);
    ASSERT_EQ(stages.size(), c.stages.size());
    for (size_t i = 0; i < stages.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(stages[i].state, c.stages[i].first);
        // Taken in the step that reached the threshold.
        EXPECT_GT(stages[i].before, c.stages[i].second);
        EXPECT_LE(stages[i].after, c.stages[i].second);
    }
    EXPECT_EQ(play(std::string("expect stock.") + c.resource + " == " + std::to_string(100 - c.units) +
                   "\nexpect objects.0.unitsLeft == 0\nexpect objects.0.active == false\n"
                   "expect objects.0.markers == 0\nexpect totals.repaired == " +
                   std::to_string(c.repaired) + "\nexpect objects.0.inputAllowed == " +
                   (c.clickableAfter ? "true" : "false") + "\nwait 20000 workersAtHome == 3\n"),
              "");
    EXPECT_FALSE(shown("timing"));
    if (c.finish)
        c.finish(*this);
}

INSTANTIATE_TEST_SUITE_P(
    Sites, RepairSiteStages,
    ::testing::Values(
        SSiteCase{"GObjectStatueNode", "statue", "food", 20, {{"2", 30000}, {"3", 20000}, {"4", 10000}}, 1, false, {}},
        SSiteCase{"GObjectCrystalNode",
                  "crystal",
                  "gold",
                  20,
                  {{"2", 30000}, {"3", 20000}, {"4", 10000}},
                  1,
                  true,
                  [](const RepairSiteRunnerTest& t) { EXPECT_FALSE(t.shown("hit")); }},
        SSiteCase{"GObjectBigBridgeNode", "bridge7_1", "gold", 10, {}, 0, false,
                  [](const RepairSiteRunnerTest& t) {
                      EXPECT_FALSE(t.shown("empty"));
                      EXPECT_TRUE(t.shown("full"));
                  }},
        SSiteCase{"GObjectWoodGatesNode",
                  "wood_gates",
                  "food",
                  20,
                  {{"2", 35000}, {"3", 30000}, {"4", 25000}, {"5", 20000}, {"6", 10000}},
                  0,
                  false,
                  {}}),
    [](const auto& info) { return std::string(info.param.templateName); });

// The crystal refuses the sun while it is broken; repaired, each sun cloud
// brings every exhausted field back after 3000 ms, one cloud at a time.
TEST_F(RepairSiteRunnerTest, ARepairedCrystalTakesTheSunAndRestoresTheFields)
{
    open("GObjectCrystalNode", "crystal");
    scene::CBaseNode* img = game::templatePart(m_site, "img");
    ASSERT_NE(img, nullptr);
    auto overImg = [img]() {
        game::refreshPlace(img);
        core::vector3df middle(img->getBounds().x / 2, img->getBounds().y / 2, 0);
        img->getAbsoluteTransformation().transformVector(middle);
        return middle;
    };
    game::GWeatherNode* early = level()->createWeatherNode(game::WK_SUN);
    EXPECT_FALSE(m_site->applyWeather(early, overImg())) << "broken: no sun";
    std::vector<SStage> stages;
    finishWithThreeWorkers(stages);

    game::GFieldNode* field = level()->getFields()[0];
    auto exhaust = [&] {
        field->block(core::stringc(""), true);
        field->unblock();
        m_runner->tick(30);
        ASSERT_EQ(field->getStage(), 3);
    };
    exhaust();
    game::GWeatherNode* rain = level()->createWeatherNode(game::WK_RAIN);
    EXPECT_FALSE(m_site->applyWeather(rain, overImg())) << "only the sun";
    game::GWeatherNode* sun = level()->createWeatherNode(game::WK_SUN);
    EXPECT_FALSE(m_site->applyWeather(sun, core::vector3df(-300, -300, 0))) << "beside the crystal";
    ASSERT_TRUE(m_site->applyWeather(sun, overImg()));
    game::GWeatherNode* second = level()->createWeatherNode(game::WK_SUN);
    EXPECT_FALSE(m_site->applyWeather(second, overImg())) << "one cloud at a time";
    m_runner->tick(2700);
    EXPECT_EQ(field->getStage(), 3) << "the sun works 3000 ms";
    ASSERT_EQ(play("wait 1000 objects.0.cloud == false\n"), "");
    EXPECT_NE(field->getStage(), 3);

    exhaust();
    ASSERT_TRUE(m_site->applyWeather(second, overImg())) << "the next sun is taken";
    ASSERT_EQ(play("wait 4000 objects.0.cloud == false\n"), "");
    EXPECT_NE(field->getStage(), 3);
}
} // namespace
