// The map of levels on the built data, drawn by OpenGL: a level's button
// takes the pointer all over the stepping stone it stands on, not only on
// the pixels of its flag or medal, from the first frame the map is shown.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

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

namespace
{
// The game drawn by OpenGL on the built data, at the main menu of a player
// who has seen the cartoon and holds the given level values ("Level1"..).
class MapStones : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_data = game::test::builtDataDir();
        if (m_data.empty())
            GTEST_SKIP() << "no built game data";
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no display: the null video driver makes no pictures to hit";
    }

    void startAtTheMenu(const std::string& name, const std::vector<s32>& levels)
    {
        driver = game::test::startWithPlayer(m_data, name, true);
        ASSERT_TRUE(driver);
        CProfile* profile = driver->device()->getProfileManager()->getActiveProfile();
        profile->setBool("Cartoon", true);
        for (size_t i = 0; i < levels.size(); ++i)
            profile->setInt(("Level" + std::to_string(i + 1)).c_str(), levels[i]);
        ASSERT_TRUE(driver->advanceUntil([&] { return driver->currentSceneClass() == "GChoiceLevelScene"; }, 30000));
        ASSERT_TRUE(driver->waitForScene(driver->currentSceneName()));
    }

    std::unique_ptr<CGameDriver> driver;

private:
    std::filesystem::path m_data;
};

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

TEST_F(MapStones, EachLevelsButtonTakesThePointerAllOverItsStone)
{
    ASSERT_NO_FATAL_FAILURE(startAtTheMenu("map-stones", {1, 4})); // a medal (won with gold), a flag (open)
    auto* menu = scene::nodeCast<game::GBaseScene>(driver->currentScene());
    ASSERT_NO_FATAL_FAILURE(game::test::pressOn(*driver, menu, "Scene/GameButton"));
    ASSERT_TRUE(driver->advanceUntil([&] { return driver->currentSceneClass() == "GMapScene"; }, 30000))
        << stackText(*driver);
    ASSERT_TRUE(driver->waitForScene(driver->currentSceneName()));

    for (const char* level : {"1", "2"})
    {
        auto* button = scene::nodeCast<scene::CControlNode>(driver->findNode(std::string("Scene/") + level));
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

// After a level the results' Continue opens the map through the loading
// screen, where notices (an achievement, a file that could not be saved)
// may wait.  A stone clicked as soon as the map shows, or as soon as the
// notice over it is closed, chooses that level for Play, not the one the
// map had picked.
TEST_F(MapStones, AStoneClickedAsSoonAsTheMapShowsIsChosen)
{
    ASSERT_NO_FATAL_FAILURE(startAtTheMenu("map-first-frame", {1, 2, 4})); // two won, level 3 the map's pick
    auto* menu = scene::nodeCast<game::GBaseScene>(driver->currentScene());
    ASSERT_TRUE(menu->openIntroScene(game::GIntroScene::MODE_MAP));
    ASSERT_TRUE(driver->advanceUntil([&] { return driver->currentSceneClass() == "GMapScene"; }, 30000))
        << stackText(*driver);
    auto* map = scene::nodeCast<game::GMapScene>(driver->currentScene());
    ASSERT_NE(map, nullptr);

    ASSERT_NO_FATAL_FAILURE(clickOn(*driver, "Scene/1"));
    ASSERT_TRUE(driver->waitForScene("MapScene")) << stackText(*driver);
    EXPECT_EQ(map->getSelectedLevel(), 0) << "on the map's first frame";
    EXPECT_EQ(driver->controller()->getLevelIndex(), 0) << "on the map's first frame";

    driver->controller()->tell(core::stringw(u"A notice over the map"));
    ASSERT_TRUE(driver->controller()->tellNext(map));
    ASSERT_TRUE(driver->waitForScene("NoticeScene")) << stackText(*driver);
    ASSERT_TRUE(driver->press("Scene/NoButton"));
    ASSERT_TRUE(driver->advanceUntil([&] { return driver->currentScene() == map; }, 3000)) << stackText(*driver);
    ASSERT_NO_FATAL_FAILURE(clickOn(*driver, "Scene/2"));
    ASSERT_TRUE(driver->waitForScene("MapScene")) << stackText(*driver);
    EXPECT_EQ(map->getSelectedLevel(), 1) << "while the notice fades";
    EXPECT_EQ(driver->controller()->getLevelIndex(), 1) << "while the notice fades";
}
} // namespace
