// The objectives of every level of the campaign on the built data: each one
// is still open when the level starts, so that no level's start stock (or
// anything else it begins with) meets an objective the player has to work
// for.
#include <gtest/gtest.h>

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

TEST_P(CampaignObjectivesDataTest, NoObjectiveIsMetAtTheStart)
{
    const int number = GetParam();
    SRunnerOptions options;
    options.dataFolder = NIMBARA_DATA_DIR;
    options.level = number;
    options.templateFile = "scenes/TemplateCollection.kscn";
    ASSERT_TRUE(startRunner(options));
    ASSERT_EQ(play("start\ntick 15"), "");
    const JsonValue dump = m_runner->dump();
    const JsonValue* objectives = dump.find("objectives");
    ASSERT_NE(objectives, nullptr);
    ASSERT_GT(objectives->size(), 0u) << "level " << number << " has no objectives";
    for (size_t i = 0; i < objectives->size(); ++i)
    {
        const JsonValue* objective = objectives->at(i);
        ASSERT_NE(objective, nullptr);
        const JsonValue* complete = objective->find("complete");
        const JsonValue* text = objective->find("text");
        ASSERT_TRUE(complete && text);
        EXPECT_FALSE(complete->asBool()) << "level " << number << ": \"" << text->asText()
                                         << "\" is met at the start";
    }
}

INSTANTIATE_TEST_SUITE_P(Campaign, CampaignObjectivesDataTest, ::testing::ValuesIn(game::test::campaignLevels()),
                         game::test::levelTestName);
} // namespace
