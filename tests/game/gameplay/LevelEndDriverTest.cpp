// The end of a level in the whole game on the built data: the map opens the
// first level, its teaching dialog is clicked away, the level is won, its results scene records the medal and
// the next level shows open on the map.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/EventNode.h"
#include "engine/content/Dictionary.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Utf8.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/device/KetraDevice.h"
#include "engine/io/Profile.h"
#include "engine/io/ProfileManager.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/SceneManager.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/BuildingNode.h"
#include "game/scripts/Tutorial.h"
#include "game/shell/BaseScene.h"
#include "game/shell/GameController.h"
#include "game/shell/IntroScene.h"
#include "game/shell/LevelResultsScene.h"
#include "game/shell/LogosScene.h"
#include "game/shell/ProfileNotices.h"
#include "tests/game/driver/GameDriver.h"
#include "tests/game/gameplay/BuiltDataGame.h"

using namespace ketra;
using game::test::CGameDriver;
using game::test::pressOn;
using game::test::stackText;

namespace
{

template <class T>
T* topScene(CGameDriver& game)
{
    return scene::nodeCast<T>(game.currentScene());
}

// Level 1 through the intro, as the map opens it, for a player who has
// seen the cartoon.
void openLevelOne(CGameDriver& game, game::GGamePlayScene*& level)
{
    game.device()->getProfileManager()->getActiveProfile()->setBool("Cartoon", true);
    ASSERT_TRUE(game.advanceUntil([&] { return game.currentSceneClass() == "GChoiceLevelScene"; }, 30000));
    ASSERT_TRUE(game.waitForScene(game.currentSceneName()));
    game.controller()->setLevelIndex(0);
    auto opener = core::adopt(new game::GBaseScene(content::SContentRef(), nullptr, game.controller()->getSceneManager()));
    ASSERT_TRUE(opener->openIntroScene(game::GIntroScene::MODE_LEVEL));
    ASSERT_TRUE(game.advanceUntil([&] { return topScene<game::GGamePlayScene>(game) != nullptr; }, 30000))
        << stackText(game);
    level = topScene<game::GGamePlayScene>(game);
    ASSERT_TRUE(game.waitForScene(game.currentSceneName()));
    ASSERT_NE(level->getLevelGraph(), nullptr);
}

TEST(LevelEndOnBuiltData, AWonLevelOpensItsResultsOnceAndTheMapShowsTheNextLevelOpen)
{
    const std::filesystem::path data = game::test::builtDataDir();
    if (data.empty())
        GTEST_SKIP() << "no built game data";
    const std::unique_ptr<CGameDriver> started = game::test::startWithPlayer(data, "level-end", false);
    ASSERT_TRUE(started);
    CGameDriver& game = *started;
    game::GGamePlayScene* level = nullptr;
    ASSERT_NO_FATAL_FAILURE(openLevelOne(game, level));

    // The HUD joins the level after the level was attached; its templated
    // controls (the menu button, the build buttons, the dialog buttons) are
    // filled all the same, so the running game draws them.
    for (const char* path : {"Scene/Interface/menu_button", "Scene/Interface/delete_tutorial",
                             "Scene/Interface/active_panel/farm_build", "Scene/Interface/active_panel/snow_build",
                             "Scene/Interface/tutor_panel/deleteTutor_yes"})
    {
        auto* control = scene::nodeCast<scene::CControlNode>(game.findNode(path));
        ASSERT_NE(control, nullptr) << path;
        ASSERT_NE(control->getTemplateRoot(), nullptr) << path;
        EXPECT_GT(control->getTemplateRoot()->getChildCount(), 0u) << path;
    }

    // The level starts with its teaching dialog; clicked away, the panel
    // shows its first objective.
    level->startLevel();
    game.advance(200);
    ASSERT_NE(level->getTutorial(), nullptr);
    for (int line = 0; line < 20 && level->getTutorial()->isDialogActive(); ++line)
        level->getTutorial()->onPanelClick(false);
    ASSERT_FALSE(level->getTutorial()->isDialogActive());
    game.advance(200);
    EXPECT_EQ(game.text("Scene/Interface/task1"), "Bring the native home");
    EXPECT_TRUE(game.isVisible("Scene/Interface/task1/m"));

    // The native home (the basket on his way taken), the scroll found and
    // the farm built meet the three objectives: the lines go, the level
    // ends, and four seconds later the results come.
    ASSERT_GT(level->getPickups().size(), 1u);
    level->getPickups()[1]->setVisible(false);
    level->setFirstScroll(true);
    ASSERT_FALSE(level->getBuildings().empty());
    level->completeBuilding(level->getBuildings()[0], game::BK_FARM);
    ASSERT_TRUE(game.advanceUntil([&] { return level->isLevelEnded(); }, 30000));
    EXPECT_FALSE(game.isVisible("Scene/Interface/task0"));
    const u32 ended = game.gameTime();
    ASSERT_TRUE(game.advanceUntil([&] { return topScene<game::GLevelResultsScene>(game) != nullptr; }, 10000));
    EXPECT_GE(game.gameTime() - ended, 4000u);
    auto* results = topScene<game::GLevelResultsScene>(game);
    EXPECT_TRUE(results->isLevelCompleted());
    EXPECT_EQ(results->getMedal(), 1);
    EXPECT_EQ(results->getBuildingsBuilt(), 1);
    ASSERT_TRUE(game.waitForScene(game.currentSceneName()));
    game.advance(2000);
    const std::vector<std::string> stack = game.sceneStack();
    EXPECT_EQ(std::count(stack.begin(), stack.end(), "GLevelResultsScene"), 1) << stackText(game);
    const std::vector<std::string>& cues = game.cuesPlayed();
    EXPECT_EQ(std::count(cues.begin(), cues.end(), "Level_End"), 1);

    // The profile holds the gold medal and level 2 open.
    CProfile* profile = game.device()->getProfileManager()->getActiveProfile();
    EXPECT_EQ(profile->getInt("Level1"), 1);
    EXPECT_EQ(profile->getInt("Level2"), 4);

    // Continue leads to the map with level 2 open.
    pressOn(game, results, "Scene/ContinueButton");
    ASSERT_TRUE(game.advanceUntil([&] { return game.currentSceneClass() == "GMapScene"; }, 30000));
    ASSERT_TRUE(game.waitForScene(game.currentSceneName()));
    EXPECT_TRUE(game.isVisible("Scene/2"));
    EXPECT_EQ(game.controller()->getLevelIndex(), 1);
}

// Saves made in a level (the hints switched off, an achievement) that the
// disk refuses (a file stands where the players' folder was, as a full disk
// refuses them) are told over the level, and owed until a save gets them
// onto the disk.
TEST(LevelEndOnBuiltData, SavesInALevelTheDiskRefusesAreToldOverTheLevel)
{
    const std::filesystem::path data = game::test::builtDataDir();
    if (data.empty())
        GTEST_SKIP() << "no built game data";
    const std::unique_ptr<CGameDriver> started = game::test::startWithPlayer(data, "level-saves", false);
    ASSERT_TRUE(started);
    CGameDriver& game = *started;
    game::GGamePlayScene* level = nullptr;
    ASSERT_NO_FATAL_FAILURE(openLevelOne(game, level));
    level->startLevel();
    game.advance(200);
    for (int line = 0; line < 20 && level->getTutorial()->isDialogActive(); ++line)
        level->getTutorial()->onPanelClick(false);
    game.advance(200);

    CProfileManager* profiles = game.device()->getProfileManager();
    const std::filesystem::path folder =
        std::filesystem::path(core::wideToUtf8(profiles->getUserProfilePath()).c_str()).parent_path();
    const std::filesystem::path away = folder.string() + ".away";
    std::filesystem::rename(folder, away);
    std::ofstream(folder) << "not a folder";
    // The notice names the cause and the folder's path.
    CDictionary* dictionary = getEngineRegistry()->getDictionary();
    const std::string told =
        core::wideToUtf8(dictionary->getText(core::stringc("Results_SaveFailed")) + u"\n" +
                         dictionary->formatText(core::stringc("SaveError_Cause"),
                                                dictionary->getText(core::stringc("SaveError_NoFolder")), {}, {}, {}) +
                         u"\n" + game::notices::shownPath(core::utf8ToWide(folder.string().c_str())))
            .c_str();
    const std::function<void()> changes[] = {
        [&] {
            pressOn(game, level, "Scene/Interface/delete_tutorial");
            game.advance(300);
            pressOn(game, level, "Scene/Interface/tutor_panel/deleteTutor_yes");
        },
        [&] { level->saveAchievement("achiv_artef_sun"); },
    };
    for (const auto& change : changes)
    {
        change();
        ASSERT_TRUE(game.waitForScene("NoticeScene")) << stackText(game);
        EXPECT_EQ(game.text("Scene/Question"), told);
        EXPECT_TRUE(profiles->hasUnsavedChanges());
        game.typeKey(27, 27);
        ASSERT_TRUE(game.advanceUntil([&] { return topScene<game::GGamePlayScene>(game) == level; }, 10000))
            << stackText(game);
    }
    std::filesystem::remove(folder);
    std::filesystem::rename(away, folder);
    EXPECT_TRUE(profiles->saveUnsavedProfiles());
    std::string saved = game.decodedUserProfile();
    saved.erase(std::remove(saved.begin(), saved.end(), '\0'), saved.end());
    EXPECT_NE(saved.find("<bool Name=\"TutorialActive\" Value=\"false\" />"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<bool Name=\"achiv_artef_sun\" Value=\"true\" />"), std::string::npos) << saved;
}
} // namespace
