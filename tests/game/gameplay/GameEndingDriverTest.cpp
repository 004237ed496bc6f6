// The end of the whole game on the built data: a player who has won every
// level but the last starts it from the map, wins it, and the closing panel
// shows the ending picture, the menu logo and the closing text; the next
// press opens the results, whose Continue leads to the main menu.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/content/AtlasTexture.h"
#include "engine/device/KetraDevice.h"
#include "engine/io/Profile.h"
#include "engine/io/ProfileManager.h"
#include "engine/scene/SpriteNode.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/shell/Campaign.h"
#include "game/shell/GameController.h"
#include "game/shell/IntroScene.h"
#include "game/shell/LevelResultsScene.h"
#include "game/shell/LogosScene.h"
#include "tests/TestPaths.h"
#include "tests/game/driver/DataFixture.h"
#include "tests/game/driver/GameDriver.h"
#include "tests/game/gameplay/BuiltDataGame.h"

using namespace ketra;
using game::test::CDataFixture;
using game::test::CGameDriver;

namespace
{
namespace fs = std::filesystem;

const fs::path kSampleLevel = fs::path(KETRA_SOURCE_DIR) / "tests" / "game" / "gameplay" / "sample";

// The content name of the picture a sprite shows ("" without one).
std::string pictureOf(CGameDriver& game, const std::string& path)
{
    auto* sprite = scene::nodeCast<scene::CSpriteNode>(game.findNode(path));
    if (!sprite || !sprite->getAtlasTexture())
        return "";
    return core::stringc(sprite->getAtlasTexture()->getContentName()).c_str();
}

TEST(GameEndingOnBuiltData, WinningTheLastLevelShowsTheEndingThenItsResultsThenTheMainMenu)
{
    const fs::path built = game::test::builtDataDir();
    if (built.empty())
        GTEST_SKIP() << "no built game data";
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "the pictures need the OpenGL driver";
    // The last level is the small sample level (without a script), so the
    // test wins it at once.
    CDataFixture data = CDataFixture::copyOf(built, "game_ending");
    fs::copy_file(kSampleLevel / "Scene1.kscn", data.assets() / "scenes" / "Scene50.kscn",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(kSampleLevel / "Level1Graph.xml", data.assets() / "scenes" / "Level50Graph.xml",
                  fs::copy_options::overwrite_existing);

    const std::unique_ptr<CGameDriver> started = game::test::startWithPlayer(data.dir(), "game-ending", true);
    ASSERT_TRUE(started);
    CGameDriver& game = *started;
    CProfile* profile = game.device()->getProfileManager()->getActiveProfile();
    profile->setBool("Cartoon", true);
    for (int level = 1; level < game::kLevelCount; ++level)
        profile->setInt(core::stringc(("Level" + std::to_string(level)).c_str()), 1);
    profile->setInt(core::stringc(("Level" + std::to_string(game::kLevelCount)).c_str()), 4);

    // Play on the map starts the open level.
    ASSERT_TRUE(game::test::playFromTheMap(game)) << game::test::stackText(game);
    ASSERT_TRUE(game.waitForScene(game.currentSceneName()));
    auto* level = scene::nodeCast<game::GGamePlayScene>(game.currentScene());
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->getLevelNumber(), 50);
    EXPECT_TRUE(level->isFinalPicturePending());

    // The start card goes with the first press once it has been seen; the
    // objective is met.
    ASSERT_TRUE(game.isVisible("Scene/Interface/start_panel"));
    ASSERT_TRUE(game.advanceUntil([&] { return level->startCardSeen(); }, 5000));
    ASSERT_TRUE(game.press("Scene/Interface/start_panel"));
    ASSERT_TRUE(game.advanceUntil([&] { return !game.isVisible("Scene/Interface/start_panel"); }, 5000));
    level->addFood(5);
    ASSERT_TRUE(game.advanceUntil([&] { return level->isLevelEnded(); }, 10000));
    const u32 ended = game.gameTime();

    // Four seconds later the closing panel: the ending picture, the logo,
    // the closing text and the Continue button, and nothing else of the
    // start card or the HUD's menu button.
    ASSERT_TRUE(game.advanceUntil([&] { return game.isVisible("Scene/Interface/start_panel"); }, 10000));
    EXPECT_GE(game.gameTime() - ended, 4000u);
    EXPECT_EQ(pictureOf(game, "Scene/Interface/start_panel/bg"), "images/bg/end.jpg");
    EXPECT_EQ(pictureOf(game, "Scene/Interface/start_panel/img"), "logos/Main_Menu_Logo.png");
    EXPECT_TRUE(game.isVisible("Scene/Interface/start_panel/img"));
    EXPECT_TRUE(game.isVisible("Scene/Interface/start_panel/50lvl"));
    EXPECT_EQ(game.text("Scene/Interface/start_panel/50lvl"), "The whole kingdom is saved! Thank you for playing.");
    EXPECT_EQ(game.text("Scene/Interface/start_panel/play_button/text"), "Continue");
    for (const char* hidden : {"level", "title", "text"})
        EXPECT_FALSE(game.isVisible(std::string("Scene/Interface/start_panel/") + hidden)) << hidden;
    EXPECT_FALSE(game.isVisible("Scene/Interface/menu_button"));
    EXPECT_TRUE(level->isWaitingForStart());
    EXPECT_EQ(game.logText().find("Closing panel picture not found"), std::string::npos);

    // The panel waits for the player.
    game.advance(3000);
    EXPECT_EQ(game.currentSceneClass(), "GGamePlayScene");

    // A press on Continue: the results of the last level, and their
    // Continue leads to the main menu.
    ASSERT_TRUE(game.press("Scene/Interface/start_panel/play_button"));
    ASSERT_TRUE(game.advanceUntil([&] { return game.currentSceneClass() == "GLevelResultsScene"; }, 10000));
    ASSERT_TRUE(game.waitForScene(game.currentSceneName()));
    auto* results = scene::nodeCast<game::GLevelResultsScene>(game.currentScene());
    ASSERT_NE(results, nullptr);
    EXPECT_TRUE(results->isLevelCompleted());
    EXPECT_EQ(game.controller()->getLevelIndex(), 49);
    ASSERT_TRUE(game.press("Scene/ContinueButton"));
    ASSERT_TRUE(game.advanceUntil([&] { return game.currentSceneClass() == "GChoiceLevelScene"; }, 30000));
    EXPECT_TRUE(game.waitForScene(game.currentSceneName()));
}
} // namespace
