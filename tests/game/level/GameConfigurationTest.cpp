/*
 * Feeds small XML texts to the game configuration loader and checks the fields it leaves behind.
 * Most cases are table rows: the row's body is wrapped in a Level element, loaded into a new
 * configuration and handed to the row's own check function. Separate tests cover the console
 * warnings, the end of the Level element and null input. The built-in values are spelled out in
 * defaultsExcept, which the default checks go through, so a changed default has to be changed
 * there too. No case shares a reader or a configuration with another.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/level/GameConfiguration.h"
#include "tests/game/level/LevelTestSupport.h"

using namespace ketra;
using game::GGameConfiguration;

namespace
{
// One row of the loading table. The check is a plain function pointer, so a lambda used for it
// must not capture anything.
struct ConfigCase
{
    const char* name;
    const char* body; // inside <Level>
    // Checks on the loaded configuration.
    bool (*check)(const GGameConfiguration&);
};

// Compares floats exactly. That works because the values used here are small whole numbers, which
// f32 holds without rounding; an expected 0.1 would need more care.
bool sameVector(const core::vector3df& v, f32 x, f32 y, f32 z)
{
    return v.x == x && v.y == y && v.z == z;
}

// Every value at its default, except the cost vector skip points to.
bool defaultsExcept(const GGameConfiguration& c, const core::vector3df* skip)
{
    // Skip is matched by address, not by value, so it must point into this same configuration. The
    // address of a field in a copy would exempt nothing.
    const core::vector3df* costs[] = {&c.farm1Cost, &c.farm2Cost, &c.mill1Cost, &c.mill2Cost,
                                      &c.mine1Cost, &c.mine2Cost, &c.lumbercamp1Cost, &c.lumbercamp2Cost,
                                      &c.sunTower1Cost, &c.sunTower2Cost, &c.lightningTower1Cost,
                                      &c.lightningTower2Cost, &c.windTower1Cost, &c.windTower2Cost,
                                      &c.snowTower1Cost, &c.snowTower2Cost};
    // In the "farm1 alone" row farm1Cost holds 5;0;2 and is passed over, while the other fifteen
    // costs must still be 1;2;3.
    for (const core::vector3df* cost : costs)
        if (cost != skip && !sameVector(*cost, 1, 2, 3))
            return false;
    // The second lumbercamp earns 1 like the first, whereas the second farm, mill and mine earn 2.
    return c.farm1Income == 1 && c.farm2Income == 2 && c.mill1Income == 1 && c.mill2Income == 2 &&
           c.mine1Income == 1 && c.mine2Income == 2 && c.lumbercamp1Income == 1 && c.lumbercamp2Income == 1 &&
           c.workerSpeedRun == 1.5f && c.workerSpeedWalk == 1.0f && c.workerSpeedPanic == 2.0f &&
           c.sunTowerDamage == 30 && c.sunTowerPeriod == 2000 && c.windTowerDamage == 50 &&
           c.windTowerPeriod == 3000 && c.snowTowerDamage == 30 && c.snowTowerPeriod == 2000 &&
           c.lightningTowerDamage == 40 && c.lightningTowerPeriod == 1000;
}

bool allDefaults(const GGameConfiguration& c)
{
    return defaultsExcept(c, nullptr);
}

// A key that is present with the wrong element type does not keep its default: the field becomes
// zero. An unknown key leaves every field alone, and sun_tower_damage counts as unknown although a
// sunTowerDamage field exists, so that field stays at 30 instead of 99.
const ConfigCase kCases[] = {
    {"no Properties element", "", allDefaults},
    {"empty Properties element", "<Properties></Properties>", allDefaults},
    {"farm1 alone",
     R"(<Properties><vector3d Name="farm1" Value="5;0;2"/></Properties>)",
     [](const GGameConfiguration& c) { return sameVector(c.farm1Cost, 5, 0, 2) && defaultsExcept(c, &c.farm1Cost); }},
    {"every typed key",
     R"(<Properties><float Name="worker_speed_run" Value="3.5"/><float Name="worker_speed_panic" Value="4"/>
        <vector3d Name="snow_tower2" Value="7;8;9"/><int Name="lumbercamp2_income" Value="6"/>
        <int Name="mine1_income" Value="-2"/></Properties>)",
     [](const GGameConfiguration& c) {
         // The income of -2 is stored as written, unlike a negative cost. The walking speed is not
         // in the body, so its 1.0 shows that the neighbouring speed keys do not touch it.
         return c.workerSpeedRun == 3.5f && c.workerSpeedPanic == 4.0f && sameVector(c.snowTower2Cost, 7, 8, 9) &&
                c.lumbercamp2Income == 6 && c.mine1Income == -2 && c.workerSpeedWalk == 1.0f;
     }},
    {"cost written as int reads as zero",
     R"(<Properties><int Name="farm1" Value="5"/></Properties>)",
     [](const GGameConfiguration& c) { return sameVector(c.farm1Cost, 0, 0, 0); }},
    {"speed written as vector reads as zero",
     R"(<Properties><vector3d Name="worker_speed_walk" Value="1;2;3"/></Properties>)",
     [](const GGameConfiguration& c) { return c.workerSpeedWalk == 0.0f; }},
    {"income written as float reads as zero",
     R"(<Properties><float Name="farm2_income" Value="7"/></Properties>)",
     [](const GGameConfiguration& c) { return c.farm2Income == 0; }},
    {"second Properties overrides only its keys",
     R"(<Properties><vector3d Name="mill1" Value="4;4;4"/><int Name="farm1_income" Value="9"/></Properties>
        <Group><Properties><int Name="farm1_income" Value="3"/></Properties></Group>)",
     [](const GGameConfiguration& c) { return sameVector(c.mill1Cost, 4, 4, 4) && c.farm1Income == 3; }},
    {"unknown keys and tower names change nothing",
     R"(<Properties><float Name="sun_tower_damage" Value="99"/><int Name="farm3" Value="1"/></Properties>)",
     allDefaults},
};

class GameConfigurationCases : public ::testing::TestWithParam<ConfigCase>
{
};

TEST_P(GameConfigurationCases, LoadsAsDocumented)
{
    const ConfigCase& c = GetParam();
    auto reader = game::test::readerOver(std::string("<?xml version=\"1.0\"?><Level>") + c.body + "</Level>");
    auto configuration = core::ref_ptr<GGameConfiguration>::adopt(new GGameConfiguration());
    configuration->loadGameConfiguration(reader.get());
    // The check returns only a bool, so the row name is printed to tell which expectation failed.
    EXPECT_TRUE(c.check(*configuration)) << c.name;
}

// Without this line the test above would have no rows to run on.
INSTANTIATE_TEST_SUITE_P(Table, GameConfigurationCases, ::testing::ValuesIn(kCases));

// Speeds and prices that mean nothing are said in one line each and get a
// safe value: the built-in speed, or nothing to pay for that resource.
TEST(GameConfiguration, UnusableValuesAreReportedAndMadeSafe)
{
    // The line field is the complete console output expected while loading; an empty one means the
    // value must be accepted silently.
    struct SCase
    {
        const char* property;
        const char* line;
        bool (*check)(const GGameConfiguration&);
    };
    // A speed of 0 is reported but kept, while -2 is replaced. The text 1e39 is beyond the largest
    // f32, about 3.4e38, so it arrives as infinity and is replaced as well. Costs are corrected
    // per component: 4;-5;6 becomes 4;0;6, with the usable 4 and 6 untouched.
    const SCase cases[] = {
        {R"(<float Name="worker_speed_walk" Value="0"/>)", "WRN: Game configuration: the speed \"worker_speed_walk\" is 0\n",
         [](const GGameConfiguration& c) { return c.workerSpeedWalk == 0.0f; }},
        {R"(<float Name="worker_speed_run" Value="-2"/>)",
         "WRN: Game configuration: \"worker_speed_run\" is -2, not a speed; the built-in 1.5 is used\n",
         [](const GGameConfiguration& c) { return c.workerSpeedRun == 1.5f; }},
        {R"(<float Name="worker_speed_panic" Value="1e39"/>)",
         "WRN: Game configuration: \"worker_speed_panic\" is inf, not a speed; the built-in 2 is used\n",
         [](const GGameConfiguration& c) { return c.workerSpeedPanic == 2.0f; }},
        {R"(<vector3d Name="mill2" Value="4;-5;6"/>)",
         "WRN: Game configuration: \"mill2\" costs less than nothing (4;-5;6); 4;0;6 is used\n",
         [](const GGameConfiguration& c) { return sameVector(c.mill2Cost, 4, 0, 6); }},
        {R"(<vector3d Name="sun_tower1" Value="-1;-1;-1"/>)",
         "WRN: Game configuration: \"sun_tower1\" costs less than nothing (-1;-1;-1); 0;0;0 is used\n",
         [](const GGameConfiguration& c) { return sameVector(c.sunTower1Cost, 0, 0, 0); }},
        {R"(<float Name="worker_speed_walk" Value="0.5"/>)", "",
         [](const GGameConfiguration& c) { return c.workerSpeedWalk == 0.5f; }},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.property);
        auto reader = game::test::readerOver(std::string("<Level><Properties>") + c.property + "</Properties></Level>");
        GGameConfiguration configuration;
        // Capturing starts after the reader and the configuration exist, so the text compared
        // comes from loading alone. Each capture must be ended by GetCapturedStdout before the
        // next pass, since googletest allows one stdout capture at a time.
        testing::internal::CaptureStdout();
        configuration.loadGameConfiguration(reader.get());
        std::string said = testing::internal::GetCapturedStdout();
        said.erase(std::remove(said.begin(), said.end(), '\r'), said.end()); // console lines end in "\r\n"
        EXPECT_EQ(said, c.line);
        EXPECT_TRUE(c.check(configuration));
    }
}

TEST(GameConfiguration, StopsAtTheClosingLevelTag)
{
    // The Properties element follows the closing Level tag but is still inside Root. If loading
    // ran on to the end of the document, farm1 would become 9;9;9.
    auto reader = game::test::readerOver(
        R"(<Root><Level></Level><Properties><vector3d Name="farm1" Value="9;9;9"/></Properties></Root>)");
    GGameConfiguration configuration;
    configuration.loadGameConfiguration(reader.get());
    EXPECT_TRUE(sameVector(configuration.farm1Cost, 1, 2, 3));
}

TEST(GameConfiguration, MissingFileKeepsDefaults)
{
    GGameConfiguration configuration;
    // Both entry points get null, and the one check after them covers both: neither call may alter
    // a field.
    EXPECT_FALSE(configuration.loadFromFile(nullptr));
    configuration.loadGameConfiguration(nullptr);
    EXPECT_TRUE(allDefaults(configuration));
}
} // namespace
