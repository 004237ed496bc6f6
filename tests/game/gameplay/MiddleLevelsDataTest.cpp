#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/NameId.h"
#include "engine/scene/SceneNode.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/level/ObjectAborigenNode.h"
#include "game/level/ResourceNode.h"
#include "game/objects/MapObjects.h"
#include "game/scripts/Tutorial.h"
#include "game/units/EnemyController.h"
#include "game/units/MainAltarNode.h"
#include "game/units/WarriorController.h"
#include "tests/game/gameplay/LevelDataFixture.h"

using namespace ketra;

namespace
{
// What the script of a level binds to in its level's data.
struct SMiddleLevelsNeeds : game::test::SLevelRow
{
    // Map objects by index and the class each must be of.
    std::vector<std::pair<unsigned, std::function<bool(game::GObjectNode*)>>> objects;
    unsigned pickups;     // entries the pickup list must have
    unsigned buildings;   // entries the building list must have
    unsigned enemyPoints; // enemy points the script sends ogres to
    bool mainAltar;
    std::vector<std::string> keys; // dictionary keys of its dialog and hints
};

template <class T> bool is(game::GObjectNode* object)
{
    return scene::nodeCast<T>(object) != nullptr;
}

std::vector<SMiddleLevelsNeeds> levelNeeds()
{
    auto any = [](game::GObjectNode* object) { return object != nullptr; };
    return {
        {{4}, {}, 1, 0, 2, false, {"Dialog4_1", "Monolog4_1", "Monolog4_3_0", "Monolog4_3", "Monolog4_4"}},
        {{5}, {{0, any}, {1, any}}, 4, 1, 2, false, {"Dialog5_1", "Monolog5_1", "Monolog5_2", "Monolog5_3"}},
        {{6},
         {{0, is<game::GObjectLairNode>}, {1, any}, {2, any}, {3, any}, {4, any}, {5, is<game::GObjectAborigenNode>}},
         0,
         0,
         2,
         false,
         {"Dialog6_1", "Monolog6_1", "Monolog6_2"}},
        {{7}, {{0, any}, {1, any}, {2, any}, {3, any}}, 0, 0, 2, false, {"Dialog7_1"}},
        {{8}, {{0, is<game::GObjectLairNode>}}, 0, 0, 1, true, {"Dialog8_1", "Monolog8_1"}},
        {{9}, {{0, any}, {1, any}}, 0, 0, 2, true, {"Dialog9_1"}},
        {{10}, {}, 0, 0, 2, false, {"Dialog10_1"}},
    };
}

class MiddleLevelsDataTest : public game::test::CLevelDataTest, public ::testing::WithParamInterface<SMiddleLevelsNeeds>
{
protected:
    MiddleLevelsDataTest() : CLevelDataTest("middle_levels_home_") {}
};

// The runner's own check finds every name a level file must have.
TEST_P(MiddleLevelsDataTest, RunnerCheckPasses)
{
    expectRunnerCheckPasses(GetParam().level, NIMBARA_DATA_DIR);
}

// Every list entry, node and enemy point the level's script binds to is in
// the level's data, the level plays for a while, and its texts exist.
TEST_P(MiddleLevelsDataTest, ScriptFindsWhatItBindsToAndTheLevelPlays)
{
    const SMiddleLevelsNeeds& needs = GetParam();
    game::runner::CLevelRunner runner(options(needs.level, NIMBARA_DATA_DIR));
    ASSERT_TRUE(started(runner));
    game::GGamePlayScene* level = runner.getScene();
    ASSERT_NE(level, nullptr);
    level->startLevel();
    ASSERT_NE(level->getTutorial(), nullptr);
    // The opening dialog is clicked through.
    for (int line = 0; line < 20 && level->getTutorial()->isDialogActive(); ++line)
        level->getTutorial()->onPanelClick(false);
    EXPECT_FALSE(level->getTutorial()->isDialogActive());
    EXPECT_EQ(level->getTutorial()->getScriptLevel(), needs.level);

    const auto& objects = level->getMapObjects();
    for (const auto& [index, fits] : needs.objects)
    {
        ASSERT_LT(index, objects.size()) << "level " << needs.level;
        EXPECT_TRUE(fits(objects[index])) << "level " << needs.level << " map object " << index;
    }
    EXPECT_GE(level->getPickups().size(), needs.pickups);
    EXPECT_GE(level->getBuildings().size(), needs.buildings);
    ASSERT_NE(level->getLevelGraph(), nullptr);
    EXPECT_GE(level->getLevelGraph()->getEnemyPoints().size(), needs.enemyPoints);
    EXPECT_NE(level->getEnemyController(), nullptr);
    EXPECT_NE(level->getWarriorController(), nullptr);
    EXPECT_EQ(level->getMainAltar() != nullptr, needs.mainAltar);
    // Every enemy point and warrior point is a point of the graph joined to
    // the castle's.
    const s32 castlePoint = 0;
    for (const auto& point : level->getLevelGraph()->getEnemyPoints())
        EXPECT_FALSE(level->getLevelGraph()->findPathIds(point.x, castlePoint).empty())
            << "level " << needs.level << " enemy point " << point.x;
    for (s32 point : level->getLevelGraph()->getWarriorPoints())
        EXPECT_FALSE(level->getLevelGraph()->findPathIds(point, castlePoint).empty());

    expectTexts(needs.keys);

    // A minute of play with the script's ogres about.
    runner.tick(60000);
    EXPECT_FALSE(level->isResultsOpened());
}

INSTANTIATE_TEST_SUITE_P(Levels4To10, MiddleLevelsDataTest, ::testing::ValuesIn(levelNeeds()),
                         game::test::levelName<SMiddleLevelsNeeds>);
} // namespace
