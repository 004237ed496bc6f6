// The map of levels on the built data, drawn by OpenGL: a level's button
// takes the pointer all over the stepping stone it stands on, not only on
// the pixels of its flag or medal, from the first frame the map is shown.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/device/KetraDevice.h"
#include "engine/io/Profile.h"
#include "engine/io/ProfileManager.h"
#include "engine/scene/ControlNode.h"
#include "game/shell/GameController.h"
#include "game/shell/IntroScene.h"
#include "game/shell/MapScene.h"
#include "tests/game/driver/GameDriver.h"
#include "tests/game/gameplay/BuiltDataGame.h"

using namespace ketra;
using game::test::CGameDriver;
using game::test::stackText;

TEST(MapStones, EachLevelsButtonTakesThePointerAllOverItsStone)
{
    const std::filesystem::path data = game::test::builtDataDir();
    if (data.empty())
        GTEST_SKIP() << "no built game data";
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display: the null video driver makes no pictures to hit";
    const std::unique_ptr<CGameDriver> game = game::test::startWithPlayer(data, "map-stones", true);
    ASSERT_TRUE(game);
    CProfile* profile = game->device()->getProfileManager()->getActiveProfile();
    profile->setBool("Cartoon", true);
    profile->setInt("Level1", 1); // won with gold: a medal
    profile->setInt("Level2", 4); // open: a flag
    ASSERT_TRUE(game->advanceUntil([&] { return game->currentSceneClass() == "GChoiceLevelScene"; }, 30000));
    ASSERT_TRUE(game->waitForScene(game->currentSceneName()));
    auto* menu = scene::nodeCast<game::GBaseScene>(game->currentScene());
    ASSERT_NO_FATAL_FAILURE(game::test::pressOn(*game, menu, "Scene/GameButton"));
    ASSERT_TRUE(game->advanceUntil([&] { return game->currentSceneClass() == "GMapScene"; }, 30000))
        << stackText(*game);
    ASSERT_TRUE(game->waitForScene(game->currentSceneName()));

    for (const char* level : {"1", "2"})
    {
        auto* button = scene::nodeCast<scene::CControlNode>(game->findNode(std::string("Scene/") + level));
        ASSERT_NE(button, nullptr) << level;
        // The stone lies under the button's lower half: its left and right
        // ends and its front edge.
        for (const core::vector2df& local : {core::vector2df(3, 40), core::vector2df(45, 40), core::vector2df(24, 49)})
        {
            core::vector3df point(local.x, local.y, 0);
            button->getAbsoluteTransformation().transformVector(point);
            EXPECT_TRUE(button->hitTest(core::vector2df(point.x, point.y)))
                << "level " << level << " at " << local.x << "," << local.y;
        }
    }
}

// A player's click: the press held over a frame before it is let go.
void clickOn(CGameDriver& game, const std::string& path)
{
    f32 x = 0;
    f32 y = 0;
    ASSERT_TRUE(game.nodeCentre(path, x, y)) << path;
    game.mouseMove(static_cast<s32>(x), static_cast<s32>(y));
    game.mouseDown(static_cast<s32>(x), static_cast<s32>(y));
    game.frame();
    game.mouseUp(static_cast<s32>(x), static_cast<s32>(y));
}

// After a level the results' Continue opens the map through the loading
// screen, where notices (an achievement, a file that could not be saved)
// may wait.  A stone clicked as soon as the map shows, or as soon as the
// notice over it is closed, chooses that level for Play, not the one the
// map had picked.
TEST(MapStones, AStoneClickedAsSoonAsTheMapShowsIsChosen)
{
    const std::filesystem::path data = game::test::builtDataDir();
    if (data.empty())
        GTEST_SKIP() << "no built game data";
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display: the null video driver makes no pictures to hit";
    const std::unique_ptr<CGameDriver> game = game::test::startWithPlayer(data, "map-first-frame", true);
    ASSERT_TRUE(game);
    CProfile* profile = game->device()->getProfileManager()->getActiveProfile();
    profile->setBool("Cartoon", true);
    profile->setInt("Level1", 1); // won: a medal
    profile->setInt("Level2", 2); // won
    profile->setInt("Level3", 4); // open: the map's pick
    ASSERT_TRUE(game->advanceUntil([&] { return game->currentSceneClass() == "GChoiceLevelScene"; }, 30000));
    ASSERT_TRUE(game->waitForScene(game->currentSceneName()));
    auto* menu = scene::nodeCast<game::GBaseScene>(game->currentScene());
    ASSERT_TRUE(menu->openIntroScene(game::GIntroScene::MODE_MAP));
    ASSERT_TRUE(game->advanceUntil([&] { return game->currentSceneClass() == "GMapScene"; }, 30000))
        << stackText(*game);
    auto* map = scene::nodeCast<game::GMapScene>(game->currentScene());
    ASSERT_NE(map, nullptr);

    ASSERT_NO_FATAL_FAILURE(clickOn(*game, "Scene/1"));
    ASSERT_TRUE(game->waitForScene("MapScene")) << stackText(*game);
    EXPECT_EQ(map->getSelectedLevel(), 0) << "on the map's first frame";
    EXPECT_EQ(game->controller()->getLevelIndex(), 0) << "on the map's first frame";

    game->controller()->tell(core::stringw(u"A notice over the map"));
    ASSERT_TRUE(game->controller()->tellNext(map));
    ASSERT_TRUE(game->waitForScene("NoticeScene")) << stackText(*game);
    ASSERT_TRUE(game->press("Scene/NoButton"));
    ASSERT_TRUE(game->advanceUntil([&] { return game->currentScene() == map; }, 3000)) << stackText(*game);
    ASSERT_NO_FATAL_FAILURE(clickOn(*game, "Scene/2"));
    ASSERT_TRUE(game->waitForScene("MapScene")) << stackText(*game);
    EXPECT_EQ(map->getSelectedLevel(), 1) << "while the notice fades";
    EXPECT_EQ(game->controller()->getLevelIndex(), 1) << "while the notice fades";
}
