// The "can no longer be won" notice in the whole game on the built data,
// drawn through OpenGL: the level standing still under it is drawn once into
// the picture held under the notice's veil, which then stands for it frame
// after frame until the notice goes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/device/KetraDevice.h"
#include "engine/io/Profile.h"
#include "engine/io/ProfileManager.h"
#include "engine/scene/SceneManager.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/shell/GameController.h"
#include "tests/game/driver/DataFixture.h"
#include "tests/game/driver/GameDriver.h"
#include "tests/game/gameplay/BuiltDataGame.h"

using namespace ketra;
using game::test::CGameDriver;

namespace
{
TEST(LevelLostNoticeOnBuiltData, TheLevelUnderItIsDrawnOnceAndDrawnLiveAgainOnceItGoes)
{
    const std::filesystem::path built = game::test::builtDataDir();
    if (built.empty())
        GTEST_SKIP() << "no built game data";
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "the held picture is drawn on the OpenGL driver only";
    // The sample level asking for 4 gold where the store holds at most 3.
    const std::filesystem::path data = game::test::linkDataWithSampleFirstLevel(
        built, NIMBARA_SAMPLE_DATA, std::filesystem::current_path() / "lost_notice_data",
        R"(Type="Obj_collect_gold" Value="4")");
    ASSERT_FALSE(testing::Test::HasFailure());
    const std::unique_ptr<CGameDriver> started = game::test::startWithPlayer(data, "lost-notice", true);
    ASSERT_TRUE(started);
    CGameDriver& game = *started;
    game.device()->getProfileManager()->getActiveProfile()->setBool("Cartoon", true);
    ASSERT_TRUE(game::test::playFromTheMap(game)) << game::test::stackText(game);
    auto* level = scene::nodeCast<game::GGamePlayScene>(game.currentScene());
    ASSERT_NE(level, nullptr);
    ASSERT_TRUE(game.advanceUntil([&] { return level->startCardSeen(); }, 5000));
    game.advance(300);
    ASSERT_TRUE(game.press("Scene/Interface/start_panel/play_button"));

    // The notice comes over the level, and once it stands the level under
    // it is drawn once: fifty pictures later it has not been drawn again.
    scene::CSceneManager* scenes = game.controller()->getSceneManager();
    ASSERT_TRUE(game.waitForScene("LevelLostScene", 10000)) << game::test::stackText(game);
    ASSERT_TRUE(game.advanceUntil([&] { return scenes->isShowingHeldPicture(); }, 5000));
    const u32 draws = scenes->getHeldPictureDrawCount();
    EXPECT_GE(draws, 1u);
    game.advance(50 * 60);
    EXPECT_TRUE(scenes->isShowingHeldPicture());
    EXPECT_EQ(scenes->getHeldPictureDrawCount(), draws);

    // "Go on": the notice goes and the level is drawn live again.
    ASSERT_TRUE(game.press("Scene/NoButton"));
    ASSERT_TRUE(game.advanceUntil([&] { return game.currentScene() == level; }, 5000)) << game::test::stackText(game);
    game.advance(300);
    EXPECT_FALSE(scenes->isShowingHeldPicture());
    EXPECT_EQ(scenes->getHeldPictureDrawCount(), draws);
}
} // namespace
