#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/gameplay/GamePlayScene.h"
#include "game/level/NodeParts.h"
#include "game/objects/MapObjects.h"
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

// The sample level with a swamp on the junction (point 1), between the
// castle and the fields.
class SwampRunnerTest : public game::test::CRunningLevelTest
{
protected:
    SwampRunnerTest() : CRunningLevelTest("swamp_home_") {}

    void SetUp() override
    {
        CRunnerHomeTest::SetUp();
        m_data = std::make_unique<game::test::CDataFixture>(sampleCopy("swamp_"));
        addObjects(*m_data, junctionObject("GObjectSwampNode", "swamp", "112;64;0"));
        ASSERT_TRUE(startRunner(options(m_data->dir())));
        ASSERT_EQ(level()->getMapObjects().size(), 1u);
        m_swamp = scene::nodeCast<game::GObjectSwampNode>(level()->getMapObjects()[0]);
        ASSERT_NE(m_swamp, nullptr);
    }

    // The middle of the swamp's pool, where a cloud is dropped.
    core::vector3df overPool() const
    {
        scene::CBaseNode* pool = game::templatePart(m_swamp, "empty");
        pool->updateAbsoluteTransformation();
        const core::vector3df at = pool->getAbsolutePosition();
        const core::vector3df size = pool->getBounds();
        return core::vector3df(at.x + size.x / 2, at.y + size.y / 2, 0);
    }

    game::GObjectSwampNode* m_swamp = nullptr;
};

// The sun dries the swamp: it stays in the way while the sun works, steams
// and sounds, and is out of the way after 10000 ms; a second sun is refused.
TEST_F(SwampRunnerTest, SunDriesTheSwampAfterTenSecondsAndASecondSunIsRefused)
{
    ASSERT_EQ(play("start\nexpect objects.0.active == true\nexpect objects.0.objectType == 0\n"), "");
    game::GWeatherNode* rain = level()->createWeatherNode(game::WK_RAIN);
    EXPECT_FALSE(m_swamp->applyWeather(rain, overPool())) << "rain does not dry an ordinary swamp";
    game::GWeatherNode* sun = level()->createWeatherNode(game::WK_SUN);
    EXPECT_FALSE(m_swamp->applyWeather(sun, core::vector3df(-500, -500, 0))) << "dropped beside the pool";
    ASSERT_TRUE(m_swamp->applyWeather(sun, overPool()));
    EXPECT_EQ(m_swamp->getWeatherNode(), sun);
    EXPECT_TRUE(game::templatePart(m_swamp, "steam")->isVisible());
    EXPECT_EQ(play(R"(
expect cues contains Swamp
tick 100 x99
expect objects.0.active == true
wait 1000 objects.0.active == false
)"),
              "");
    EXPECT_EQ(m_swamp->getWeatherNode(), nullptr);
    EXPECT_FALSE(game::templatePart(m_swamp, "steam")->isVisible());
    game::GWeatherNode* second = level()->createWeatherNode(game::WK_SUN);
    EXPECT_FALSE(m_swamp->applyWeather(second, overPool())) << "a swamp takes one effect";
    EXPECT_EQ(play("tick 100 x20\nexpect objects.0.active == false\n"), "");
}

// A rain-ready swamp takes rain only while no enemy lives, and is out of
// the way at once; it refuses the sun.
TEST_F(SwampRunnerTest, RainReadySwampTakesRainAtOnceAndRefusesTheSun)
{
    ASSERT_EQ(play("start\n"), "");
    m_swamp->setRainReady(true);
    game::GWeatherNode* sun = level()->createWeatherNode(game::WK_SUN);
    EXPECT_FALSE(m_swamp->applyWeather(sun, overPool()));
    game::GWeatherNode* rain = level()->createWeatherNode(game::WK_RAIN);
    ASSERT_TRUE(m_swamp->applyWeather(rain, overPool()));
    EXPECT_FALSE(m_swamp->isActive());
    EXPECT_EQ(play("tick 100 x49\n"), "");
    EXPECT_EQ(m_swamp->getWeatherNode(), rain) << "the rain works for 5000 ms";
    EXPECT_EQ(play("tick 100 x2\nexpect objects.0.active == false\n"), "");
    EXPECT_EQ(m_swamp->getWeatherNode(), nullptr);
    EXPECT_FALSE(m_swamp->isReady());
}
} // namespace
