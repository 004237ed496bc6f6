// The whole game in this process (the game driver, OpenGL) on an X display
// of the test's own, with the display's real pointer: the pointer moves
// onto a thing of the level as a hand moves it, rests there while the game
// runs its updates (its tooltip and cursor come), and the press comes where
// the pointer then is.  The driver hands the game no window messages: the
// test passes it the pointer's moves and presses itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/device/KetraDeviceWin32.h"
#include "engine/platform/Window.h"
#include "engine/scene/SceneNode.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/NodeParts.h"
#include "game/level/ResourceNode.h"
#include "game/scripts/Tutorial.h"
#include "game/shell/GameController.h"
#include "tests/game/gameplay/BuiltDataGame.h"
#include "tests/game/player/PlayerSession.h"

using namespace ketra;
using namespace game::test;

namespace
{
class RestingPress : public TPlayerTest<>
{
protected:
    void SetUp() override { setUpPlayer("player_shots"); }
};

// Where the display's pointer is, as `xdotool getmouselocation` says.
bool pointerOnScreen(int& x, int& y)
{
    FILE* pipe = popen("xdotool getmouselocation", "r");
    if (!pipe)
        return false;
    const int read = std::fscanf(pipe, "x:%d y:%d", &x, &y);
    pclose(pipe);
    return read == 2;
}

// The middle of a pickup's picture, in window pixels.
void pictureCentre(scene::CControlNode* pickup, s32& x, s32& y)
{
    scene::CBaseNode* area = pickup;
    if (scene::CControlNode* root = game::filledTemplateRoot(pickup))
        if (scene::CBaseNode* picture = root->findChild(core::NameId("img"), 1))
            area = picture;
    pickup->updateAbsoluteTransformation();
    const core::vector3df bounds = area->getBounds();
    core::vector3df middle(bounds.x / 2, bounds.y / 2, 0);
    area->getAbsoluteTransformation().transformVector(middle);
    x = static_cast<s32>(middle.x);
    y = static_cast<s32>(middle.y);
}

TEST_F(RestingPress, APressAfterThePointerRestedOnTheBasketSendsAWorker)
{
    const std::unique_ptr<CGameDriver> started = startWithPlayer(m_data, "resting-press", true);
    ASSERT_TRUE(started);
    CGameDriver& game = *started;
    game.device()->getProfileManager()->getActiveProfile()->setBool("Cartoon", true);
    ASSERT_TRUE(game.advanceUntil([&] { return game.currentSceneClass() == "GChoiceLevelScene"; }, 30000));
    ASSERT_TRUE(game.waitForScene(game.currentSceneName()));

    // Level 1 through the intro, as the map opens it; its teaching dialog
    // clicked away.
    game.controller()->setLevelIndex(0);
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
        {
            tutorial->onPanelClick(false);
            game.advance(100);
        }
    game.advance(300);

    game::GResourceNode* basket = nullptr;
    for (game::GResourceNode* pickup : level->getPickups())
        if (pickup->getName() == core::NameId("2basket"))
            basket = pickup;
    ASSERT_NE(basket, nullptr);
    ASSERT_TRUE(basket->isUnclaimed());
    s32 x = 0, y = 0;
    pictureCentre(basket, x, y);
    auto* device = static_cast<CKetraDeviceWin32*>(game.device());
    ASSERT_NE(device->getWindow(), nullptr);
    s32 left = 0, top = 0;
    device->getWindow()->getPosition(left, top);

    // The hand puts the pointer on the basket; the window reports the move.
    xdotool("mousemove " + std::to_string(left + x) + " " + std::to_string(top + y));
    game.mouseMove(x, y);
    ASSERT_TRUE(game.advanceUntil([&] { return basket->isHovered() && basket->getFocusedFlag(); }, 2000));
    // It rests there: the game runs on, its tooltip shows, the pointer stays.
    game.advance(600);
    int pointerX = 0, pointerY = 0;
    ASSERT_TRUE(pointerOnScreen(pointerX, pointerY));
    EXPECT_EQ(pointerX, left + x);
    EXPECT_EQ(pointerY, top + y);
    EXPECT_TRUE(game.isVisible("Scene/Interface/focus_bubble"));

    // The button goes down and up where the pointer is.
    game.mouseDown(pointerX - left, pointerY - top);
    game.mouseUp(pointerX - left, pointerY - top);
    ASSERT_TRUE(game.advanceUntil([&] { return !basket->isUnclaimed(); }, 2000)) << "the press on the basket was lost";
}
} // namespace
