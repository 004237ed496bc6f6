// The end of a level in the whole game on the built data: the map opens the
// sample level, the level is won, its results scene records the medal and
// the next level shows open on the map.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "engine/core/Cursor.h"
#include "engine/device/KetraDevice.h"
#include "engine/io/Profile.h"
#include "engine/io/ProfileManager.h"
#include "engine/scene/SceneManager.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/shell/GameController.h"
#include "game/shell/IntroScene.h"
#include "game/shell/LevelResultsScene.h"
#include "game/shell/LogosScene.h"
#include "tests/game/driver/GameDriver.h"

using namespace ketra;
using game::test::CGameDriver;

namespace
{
std::string stackText(const CGameDriver& game)
{
    std::string text;
    for (const std::string& name : game.sceneStack())
        text += name + " ";
    return text;
}

template <class T>
T* topScene(CGameDriver& game)
{
    return scene::nodeCast<T>(game.currentScene());
}

TEST(LevelEndOnBuiltData, AWonLevelOpensItsResultsOnceAndTheMapShowsTheNextLevelOpen)
{
    const std::filesystem::path data = game::test::builtDataDir();
    if (data.empty())
        GTEST_SKIP() << "no built game data";
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "buttons are hit on their pictures: OpenGL on an X display";
    game::GLogosScene::resetPreloadStages();
    game::GIntroScene::setFirstStart(true);
    CGameDriver::SOptions options;
    options.dataDir = data;
    options.name = "level-end";
    CGameDriver game(options);
    ASSERT_TRUE(game.start());
    CProfileManager* profiles = game.device()->getProfileManager();
    ASSERT_TRUE(profiles->addProfile(core::stringw(u"Robin")));
    ASSERT_TRUE(profiles->setActiveProfile(0u));
    profiles->getActiveProfile()->setBool("Cartoon", true);
    if (ICursor* cursor = game.device()->getCursorControl())
        cursor->setPosition(core::position2di(1, 1));
    ASSERT_TRUE(game.advanceUntil([&] { return game.currentSceneClass() == "GChoiceLevelScene"; }, 30000));
    ASSERT_TRUE(game.waitForScene(game.currentSceneName()));

    // Menu -> map -> level 1.
    ASSERT_TRUE(game.press("Scene/GameButton"));
    ASSERT_TRUE(game.advanceUntil([&] { return game.currentSceneClass() == "GMapScene"; }, 20000));
    ASSERT_TRUE(game.waitForScene(game.currentSceneName()));
    EXPECT_FALSE(game.isVisible("Scene/2"));
    ASSERT_TRUE(game.press("Scene/PlayButton"));
    ASSERT_TRUE(game.advanceUntil([&] { return topScene<game::GGamePlayScene>(game) != nullptr; }, 30000))
        << stackText(game);
    game::GGamePlayScene* level = topScene<game::GGamePlayScene>(game);
    ASSERT_TRUE(game.waitForScene(game.currentSceneName()));
    ASSERT_NE(level->getLevelGraph(), nullptr);

    // The level starts; the panel shows its one objective.
    level->startLevel();
    game.advance(200);
    EXPECT_EQ(game.text("Scene/Interface/task1"), "Food still to gather: 5");
    EXPECT_TRUE(game.isVisible("Scene/Interface/task1/m"));

    // Five food delivered meet it: the line goes, the level ends, and four
    // seconds later the results come.
    level->addFood(5);
    ASSERT_TRUE(game.advanceUntil([&] { return level->isLevelEnded(); }, 1000));
    EXPECT_FALSE(game.isVisible("Scene/Interface/task0"));
    ASSERT_TRUE(game.advanceUntil([&] { return topScene<game::GLevelResultsScene>(game) != nullptr; }, 10000));
    auto* results = topScene<game::GLevelResultsScene>(game);
    EXPECT_TRUE(results->isLevelCompleted());
    EXPECT_EQ(results->getMedal(), 1);
    EXPECT_EQ(results->getFoodCollected(), 5);
    EXPECT_EQ(results->getResourcesCollected(), 5);
    EXPECT_GE(game.gameTime(), 4000u);
    ASSERT_TRUE(game.waitForScene(game.currentSceneName()));
    game.advance(2000);
    const std::vector<std::string> stack = game.sceneStack();
    EXPECT_EQ(std::count(stack.begin(), stack.end(), "GLevelResultsScene"), 1);
    const std::vector<std::string>& cues = game.cuesPlayed();
    EXPECT_EQ(std::count(cues.begin(), cues.end(), "Level_End"), 1);

    // The profile holds the gold medal and level 2 open.
    CProfile* profile = profiles->getActiveProfile();
    EXPECT_EQ(profile->getInt("Level1"), 1);
    EXPECT_EQ(profile->getInt("Level2"), 4);
    EXPECT_EQ(profile->getInt("achiv_food_count"), 5);

    // Continue leads to the map with level 2 open.
    ASSERT_TRUE(game.press("Scene/ContinueButton"));
    ASSERT_TRUE(game.advanceUntil([&] { return game.currentSceneClass() == "GMapScene"; }, 30000));
    ASSERT_TRUE(game.waitForScene(game.currentSceneName()));
    EXPECT_TRUE(game.isVisible("Scene/2"));
    EXPECT_EQ(game.controller()->getLevelIndex(), 1);
}
} // namespace
