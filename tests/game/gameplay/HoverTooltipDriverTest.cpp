// The tooltips of a level in the whole game on the built data, hovered with
// the pointer: a tooltip goes when the pointer leaves its control, also when
// the panel holding the control was hidden while the pointer was over it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/scene/ControlNode.h"
#include "engine/scene/SceneNode.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/BuildingNode.h"
#include "game/scripts/Tutorial.h"
#include "game/shell/GameController.h"
#include "tests/game/driver/GameDriver.h"
#include "tests/game/gameplay/BuiltDataGame.h"

using namespace ketra;
using game::test::CGameDriver;
using game::test::stackText;

namespace
{
// The driver's path of a node: the names from below the level scene down
// to it.
std::string tooltipPathOf(const scene::CBaseNode* node)
{
    std::string path;
    for (; node && !scene::nodeCast<const game::GGamePlayScene>(node); node = node->getParent())
        path = std::string(node->getName().getText().c_str()) + (path.empty() ? "" : "/") + path;
    return path;
}

TEST(HoverTooltipOnBuiltData, ABuildButtonsBubbleGoesWhenThePointerLeavesItAfterTheMenuClosedUnderIt)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "the pointer hits pictures: OpenGL on an X display";
    const std::filesystem::path data = game::test::builtDataDir();
    if (data.empty())
        GTEST_SKIP() << "no built game data";
    const std::unique_ptr<CGameDriver> started = game::test::startWithPlayer(data, "hover-tooltip", true);
    ASSERT_TRUE(started);
    CGameDriver& game = *started;
    game.device()->getProfileManager()->getActiveProfile()->setBool("Cartoon", true);
    ASSERT_TRUE(game.advanceUntil([&] { return game.currentSceneClass() == "GChoiceLevelScene"; }, 30000));
    ASSERT_TRUE(game.waitForScene(game.currentSceneName()));

    // Level 2, whose build menu offers buildings, through the intro as the
    // map opens it; its teaching dialog clicked away.
    game.controller()->setLevelIndex(1);
    auto opener =
        core::adopt(new game::GBaseScene(content::SContentRef(), nullptr, game.controller()->getSceneManager()));
    ASSERT_TRUE(opener->openIntroScene(game::GIntroScene::MODE_LEVEL));
    ASSERT_TRUE(
        game.advanceUntil([&] { return scene::nodeCast<game::GGamePlayScene>(game.currentScene()) != nullptr; }, 30000))
        << stackText(game);
    auto* level = scene::nodeCast<game::GGamePlayScene>(game.currentScene());
    ASSERT_TRUE(game.waitForScene(game.currentSceneName()));
    level->startLevel();
    game.advance(200);
    if (game::QXTutorial* tutorial = level->getTutorial())
        for (int line = 0; line < 20 && tutorial->isDialogActive(); ++line)
            tutorial->onPanelClick(false);
    game.advance(200);
    game::GBuildingNode* place = nullptr;
    for (game::GBuildingNode* building : level->getBuildings())
        if (building->isBuildPlace() && !place)
            place = building;
    ASSERT_NE(place, nullptr);
    const std::string placePath = tooltipPathOf(place);
    const std::string bubble = "Scene/Interface/active_panel/bubble";

    // The build menu of a place; the pointer over the button of a building
    // the level offers shows its bubble.
    game::test::pressOn(game, level, placePath);
    game.advance(300);
    ASSERT_TRUE(level->isBuildMenuOpen());
    std::string button;
    for (const char* kind : {"farm", "mill", "mine", "lumbercamp", "sun", "wind", "snow", "lightning"})
        if (button.empty() && !game.isVisible(std::string("Scene/Interface/active_panel/close_") + kind))
            button = std::string("Scene/Interface/active_panel/") + kind + "_build";
    ASSERT_FALSE(button.empty()) << "every building is closed in level 2";
    f32 x = 0, y = 0;
    ASSERT_TRUE(game.nodeCentre(button, x, y));
    game.mouseMove(static_cast<s32>(x), static_cast<s32>(y));
    ASSERT_TRUE(game.advanceUntil([&] { return game.isVisible(bubble); }, 2000));

    // A click there closes the menu under the pointer; then the pointer
    // leaves while the menu is hidden.
    game.click(static_cast<s32>(x), static_cast<s32>(y));
    ASSERT_TRUE(game.advanceUntil([&] { return !game.isVisible("Scene/Interface/active_panel"); }, 2000));
    game.mouseMove(683, 20);
    game.advance(100);

    // The menu opened again, the pointer away from its buttons: no bubble.
    game::test::pressOn(game, level, placePath);
    game.advance(300);
    ASSERT_TRUE(level->isBuildMenuOpen());
    EXPECT_FALSE(game.isVisible(bubble));
    auto* control = scene::nodeCast<scene::CControlNode>(game.findNode(button));
    ASSERT_NE(control, nullptr);
    EXPECT_FALSE(control->isHovered());
}
} // namespace
