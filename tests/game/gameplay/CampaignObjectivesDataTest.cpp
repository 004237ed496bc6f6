// The objectives of every level of the campaign on the built data: each one
// is still open when the level starts, so that no level's start stock (or
// anything else it begins with) meets an objective the player has to work
// for; and none is met by a tenth more food than the level starts with, so
// that a food goal always asks for real harvesting, however the level words
// it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/game/gameplay/CampaignLevels.h"
#include "tests/game/gameplay/RunnerFixture.h"
#include "tools/level-runner/LevelRunner.h"

using game::runner::JsonValue;
using game::runner::SRunnerOptions;

namespace
{
class CampaignObjectivesDataTest : public game::test::CRunningLevelTest, public ::testing::WithParamInterface<int>
{
protected:
    CampaignObjectivesDataTest() : CRunningLevelTest("campaign_objectives_home_") {}
};

TEST_P(CampaignObjectivesDataTest, NoObjectiveIsMetAtTheStartNorByATenthMoreFood)
{
    const int number = GetParam();
    SRunnerOptions options;
    options.dataFolder = NIMBARA_DATA_DIR;
    options.level = number;
    options.templateFile = "scenes/TemplateCollection.kscn";
    ASSERT_TRUE(startRunner(options));
    ASSERT_EQ(play("start\ntick 15"), "");
    JsonValue dump = m_runner->dump();
    const auto expectNoneMet = [&](const JsonValue& state, const std::string& when)
    {
        const JsonValue* objectives = state.find("objectives");
        ASSERT_NE(objectives, nullptr);
        ASSERT_GT(objectives->size(), 0u) << "level " << number << " has no objectives";
        for (size_t i = 0; i < objectives->size(); ++i)
        {
            const JsonValue* objective = objectives->at(i);
            ASSERT_NE(objective, nullptr);
            const JsonValue* complete = objective->find("complete");
            const JsonValue* text = objective->find("text");
            ASSERT_TRUE(complete && text);
            EXPECT_FALSE(complete->asBool()) << "level " << number << ": \"" << text->asText() << "\" is met " << when;
        }
    };
    expectNoneMet(dump, "at the start");

    // The most food a goal may ask for and still be met within a tenth of
    // the start stock: a goal of G food needs the start below 0.9 G, that is
    // G above start * 10 / 9, so the stock raised to that, rounded down,
    // must still leave every goal open.
    JsonValue startFood;
    ASSERT_TRUE(dump.lookup("stock.food", startFood));
    const long food = std::lround(startFood.asNumber());
    const long nearlyStart = food * 10 / 9;
    ASSERT_EQ(play("stock food " + std::to_string(nearlyStart) + "\ntick 15"), "");
    dump = m_runner->dump();
    expectNoneMet(dump, "with " + std::to_string(nearlyStart) + " food, within a tenth of the " +
                            std::to_string(food) + " the level starts with");
}

INSTANTIATE_TEST_SUITE_P(Campaign, CampaignObjectivesDataTest, ::testing::ValuesIn(game::test::campaignLevels()),
                         game::test::levelTestName);
} // namespace
