#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/RefPtr.h"
#include "game/level/BuildingNode.h"
#include "game/units/WeatherNode.h"

using namespace ketra;

namespace
{
core::ref_ptr<game::GWeatherNode> makeCloud()
{
    return core::ref_ptr<game::GWeatherNode>::adopt(
        new game::GWeatherNode(content::SContentRef(), nullptr, nullptr, game::WK_SUN));
}

bool insideFlight(const game::GWeatherNode& cloud, const core::vector3df& at)
{
    const f32 slack = 0.01f;
    return std::isfinite(at.x) && std::isfinite(at.y) && at.x >= cloud.getFlightXMin() - slack &&
           at.x <= cloud.getFlightXMax() + slack && at.y >= cloud.getFlightYMin() - slack &&
           at.y <= cloud.getFlightYMax() + slack;
}

struct SLaunch
{
    const char* name;
    std::function<void(game::GWeatherNode&, const core::vector2di&)> launch;
};

const SLaunch kLaunches[] = {
    {"through", [](game::GWeatherNode& c, const core::vector2di& p) { c.launchThrough(p.x + 45, p.y + 45); }},
    {"upLeft", [](game::GWeatherNode& c, const core::vector2di&) { c.launchUpLeft(); }},
    {"downRight", [](game::GWeatherNode& c, const core::vector2di&) { c.launchDownRight(); }},
    {"rightLine", [](game::GWeatherNode& c, const core::vector2di&) { c.launchRightLine(); }},
    {"leftLine", [](game::GWeatherNode& c, const core::vector2di&) { c.launchLeftLine(); }},
};

// Release points inside the flight rectangle, on its walls and corners and
// far outside it (the drop area is larger than where clouds fly).
const core::vector2di kReleases[] = {
    {600, 400}, {175, 70},  {1184, 690}, {175, 690}, {1184, 70}, {176, 400}, {1183, 400},
    {600, 71},  {600, 689}, {0, 0},      {60, 760},  {1366, 0},  {4000, 300}, {-300, 900},
    {700, 100}, {700, 659}, {220, 110},  {1140, 650}};
} // namespace

// Whatever the launch and the release point, 10000 drift steps keep the
// cloud inside the flight rectangle and never give a position that is not
// a number.
TEST(WeatherDrift, EveryLaunchStaysInsideTheFlightRectangle)
{
    for (const SLaunch& launch : kLaunches)
        for (const core::vector2di& release : kReleases)
        {
            auto cloud = makeCloud();
            // Each throw continues from the last segment: throw twice.
            for (int throwNumber = 0; throwNumber < 2; ++throwNumber)
            {
                cloud->placeAt(release);
                launch.launch(*cloud, release);
                for (int step = 0; step < 10000; ++step)
                {
                    cloud->flyStep(15);
                    const core::vector3df at = cloud->getFlightPosition();
                    ASSERT_TRUE(insideFlight(*cloud, at))
                        << launch.name << " from " << release.x << "," << release.y << " step " << step << ": "
                        << at.x << "," << at.y;
                }
            }
        }
}

// A throw straight down from the start of the last segment is moved 10
// pixels to the left: clouds never fly plumb.
TEST(WeatherDrift, PlumbThrowIsTurnedAside)
{
    auto cloud = makeCloud();
    cloud->placeAt(core::vector2di(600, 400));
    cloud->launchDownRight();
    const core::vector3df start = cloud->getSegmentStart();
    cloud->launchThrough(static_cast<s32>(start.x) + 40, 600);
    EXPECT_NE(cloud->getSegmentEnd().x, cloud->getSegmentStart().x);
    for (int step = 0; step < 3000; ++step)
    {
        cloud->flyStep(15);
        ASSERT_TRUE(insideFlight(*cloud, cloud->getFlightPosition()));
    }
}

// The fly timer reports once per 2000 ms of drifting, in the step that
// reaches it, and the cloud does not move in that step; a held cloud never
// reports.
TEST(WeatherDrift, FlyTimerReportsEveryTwoSecondsAndNeverWhileHeld)
{
    auto cloud = makeCloud();
    cloud->placeAt(core::vector2di(600, 400));
    cloud->launchDownRight();
    int reports = 0;
    for (int step = 0; step < 199; ++step)
        reports += cloud->flyStep(10) ? 1 : 0;
    EXPECT_EQ(reports, 0);
    const core::vector3df before = cloud->getFlightPosition();
    EXPECT_TRUE(cloud->flyStep(10));
    EXPECT_EQ(cloud->getFlightPosition(), before);
    EXPECT_FALSE(cloud->flyStep(10));
    EXPECT_NE(cloud->getFlightPosition(), before);

    cloud->setHeld(true);
    for (int step = 0; step < 1000; ++step)
        EXPECT_FALSE(cloud->flyStep(10));
}

// Weather codes name their cloud template; unknown codes the empty cloud.
TEST(WeatherDrift, TemplateNamesOfTheWeatherCodes)
{
    const std::vector<std::string> names = {"emptyCloud", "rain", "lightning", "sun",
                                            "wind",       "snow", "peremsun",  "slepRain"};
    for (s32 code = 0; code < 8; ++code)
        EXPECT_EQ(game::GWeatherNode::templateNameOf(code), names[code]);
    EXPECT_EQ(std::string(game::GWeatherNode::templateNameOf(8)), "emptyCloud");
    EXPECT_EQ(std::string(game::GWeatherNode::templateNameOf(-3)), "emptyCloud");
}
