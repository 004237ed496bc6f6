#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "game/gameplay/GamePlayScene.h"
#include "game/level/BuildingNode.h"
#include "game/level/NodeParts.h"
#include "tests/game/driver/DataFixture.h"
#include "tests/game/gameplay/RunnerFixture.h"
#include "tools/level-runner/LevelRunner.h"

using game::runner::CLevelRunner;
using game::runner::SRunnerOptions;

namespace
{
using game::test::kSourceData;

// The sample level played with the game's template collection loaded, as the
// game itself loads it before a level opens.  The build place at 420;300
// spells its look out in the level file (a 128x96 sprite centred on the
// node, over -64..64, -48..48), which is its area over its template's look.
class TemplateHitRunnerTest : public game::test::CRunnerHomeTest
{
protected:
    TemplateHitRunnerTest() : CRunnerHomeTest("template_hit_home_") {}

    static SRunnerOptions options()
    {
        SRunnerOptions result;
        result.dataFolder = kSourceData.string();
        result.level = 1;
        result.sceneFile = "scenes/Scene1.kscn";
        result.templateFile = "scenes/TemplateCollection.kscn";
        return result;
    }
};

TEST_F(TemplateHitRunnerTest, SpelledOutNodeWithAnEmptyTemplateIsHitOnItsLookOnly)
{
    // Points in the node's own frame (window pixels follow the level's
    // placement on the screen).
    struct Case
    {
        const char* where;
        float x, y;
        bool hits;
    };
    const Case cases[] = {
        // On the look, outside the node's own bounds.
        {"look top left", -30, -20, true},
        // On the look and the own bounds.
        {"look bottom right", 50, 30, true},
        // Inside the node's own bounds, beside the look.
        {"own bounds only", 100, 70, false},
        {"own bounds right edge", 120, 20, false},
    };
    for (const Case& c : cases)
    {
        CLevelRunner runner(options());
        ASSERT_TRUE(started(runner));
        ASSERT_EQ(play(runner, "start\n"), "") << c.where;
        game::GBuildingNode* place = nullptr;
        for (game::GBuildingNode* building : runner.getScene()->getBuildings())
            if (building->isBuildPlace())
                place = building;
        ASSERT_NE(place, nullptr);
        // The template collection gave it an instance; the look spelled out
        // in the level file is still its area.
        ASSERT_NE(place->getTemplateRoot(), nullptr) << c.where;
        place->updateAbsoluteTransformation();
        ketra::core::vector3df at(c.x, c.y, 0);
        place->getAbsoluteTransformation().transformVector(at);
        ASSERT_EQ(play(runner, "mouse press " + std::to_string(static_cast<int>(at.x)) + " " +
                                   std::to_string(static_cast<int>(at.y)) + "\n"),
                  "")
            << c.where;
        EXPECT_EQ(runner.getScene()->getSelectedBuilding() == place, c.hits) << c.where;
        const auto& cues = runner.getCuesPlayed();
        EXPECT_EQ(std::find(cues.begin(), cues.end(), "Panel") != cues.end(), c.hits) << c.where;
    }
}

// The runner's own press on the node aims at its look and selects it.
TEST_F(TemplateHitRunnerTest, PressOnTheNodeNameSelectsIt)
{
    CLevelRunner runner(options());
    ASSERT_TRUE(started(runner));
    ASSERT_EQ(play(runner, "start\npress 6buildplace\n"), "");
    ASSERT_NE(runner.getScene()->getSelectedBuilding(), nullptr);
    EXPECT_TRUE(runner.getScene()->getSelectedBuilding()->isBuildPlace());
}
} // namespace
