// A level's start card in the whole game on the built data, drawn through
// OpenGL so that its picture takes the pointer as on the player's screen:
// it takes no press before it has been on screen as long as a person takes
// to answer what appears, neither clicks made in the moment it came nor a
// press begun then and let go once it has been up for a while; the first
// press after that starts the level.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/device/KetraDevice.h"
#include "engine/io/Profile.h"
#include "engine/io/ProfileManager.h"
#include "game/gameplay/GamePlayScene.h"
#include "tests/game/driver/GameDriver.h"
#include "tests/game/gameplay/BuiltDataGame.h"

using namespace ketra;
using game::test::CGameDriver;

namespace
{
TEST(StartCardOnBuiltData, TakesOnlyAPressBegunOnceItHasBeenOnScreenAWhile)
{
    const std::filesystem::path data = game::test::builtDataDir();
    if (data.empty())
        GTEST_SKIP() << "no built game data";
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "the card's picture takes the pointer only on the OpenGL driver";
    const std::unique_ptr<CGameDriver> started = game::test::startWithPlayer(data, "start-card", true);
    ASSERT_TRUE(started);
    CGameDriver& game = *started;
    game.device()->getProfileManager()->getActiveProfile()->setBool("Cartoon", true);

    // Play on the map opens level 1.
    ASSERT_TRUE(game::test::playFromTheMap(game)) << game::test::stackText(game);
    const u32 came = game.gameTime();
    auto* level = scene::nodeCast<game::GGamePlayScene>(game.currentScene());
    ASSERT_NE(level, nullptr);
    const std::string play = "Scene/Interface/start_panel/play_button";
    f32 x = 0, y = 0;
    ASSERT_TRUE(game.nodeCentre(play, x, y));

    // Clicks on its "Play" from the moment it came, then a press begun
    // there and let go once the card has been up long enough.
    while (game.gameTime() - came < 180)
        game.click(static_cast<s32>(x), static_cast<s32>(y));
    ASSERT_FALSE(level->startCardSeen());
    game.mouseDown(static_cast<s32>(x), static_cast<s32>(y));
    ASSERT_TRUE(game.advanceUntil([&] { return level->startCardSeen(); }, 2000));
    // A quarter of a second from its first picture (the driver's frames are
    // 30 ms).
    EXPECT_GE(game.gameTime() - came, 250u);
    EXPECT_LE(game.gameTime() - came, 250u + 4 * 30);
    game.mouseUp(static_cast<s32>(x), static_cast<s32>(y));
    game.advance(300);
    EXPECT_TRUE(level->isWaitingForStart());
    EXPECT_TRUE(game.isVisible("Scene/Interface/start_panel"));
    EXPECT_NE(game.logText().find("a press made before the start card was seen is ignored"), std::string::npos);

    // The player's press once it has been seen starts the level.
    ASSERT_TRUE(game.press(play));
    ASSERT_TRUE(game.advanceUntil([&] { return !game.isVisible("Scene/Interface/start_panel"); }, 2000));
    EXPECT_FALSE(level->isWaitingForStart());
    EXPECT_NE(level->getTutorial(), nullptr);
}
} // namespace
