// Screens opened over other screens, in the whole game on the built data:
// the game menu over the first level (by Escape and by the HUD's menu
// button), the confirmations, options and achievements over the menu, the
// results over the won level and the achievements over the map.  The frame
// draws the render entries of every open scene by depth, so a screen is
// drawn above the ones beneath it only when each of its entries lies deeper
// than every entry of theirs; the screens beneath stay drawn.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <memory>
#include <string>

#include "engine/core/Utf8.h"
#include "engine/device/KetraDevice.h"
#include "engine/io/Profile.h"
#include "engine/io/ProfileManager.h"
#include "engine/scene/RenderEntry.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/BuildingNode.h"
#include "game/scripts/Tutorial.h"
#include "game/shell/GameController.h"
#include "game/shell/IntroScene.h"
#include "tests/game/driver/GameDriver.h"
#include "tests/game/gameplay/BuiltDataGame.h"

using namespace ketra;
using game::test::CGameDriver;
using game::test::stackText;

namespace
{
struct SDrawnDepths
{
    f32 lowest = std::numeric_limits<f32>::max();
    f32 highest = -std::numeric_limits<f32>::max();
    u32 entries = 0;
};

SDrawnDepths drawnDepths(scene::CBaseNode* scene)
{
    scene::RenderList list;
    scene->collectRenderList(list);
    SDrawnDepths depths;
    for (u32 i = 0; i < list.size(); ++i)
    {
        depths.lowest = std::min(depths.lowest, list[i].depth);
        depths.highest = std::max(depths.highest, list[i].depth);
        ++depths.entries;
    }
    return depths;
}

// Every open scene that is drawn lies wholly above the scenes opened before
// it; `drawn` names the scenes (by class, bottom first) that must be drawn.
void expectDrawnInStackOrder(CGameDriver& game, const std::vector<std::string>& drawn)
{
    scene::CSceneManager* manager = game.controller()->getSceneManager();
    std::vector<std::string> seen;
    std::string below;
    f32 ceiling = -std::numeric_limits<f32>::max();
    for (u32 i = 0; i < manager->getChildCount(); ++i)
    {
        scene::CBaseNode* scene = manager->getChild(i);
        const SDrawnDepths depths = drawnDepths(scene);
        if (depths.entries == 0)
            continue;
        const std::string name = core::wideToUtf8(scene->getClassName()).c_str();
        seen.push_back(name);
        EXPECT_GT(depths.lowest, ceiling)
            << name << " is drawn partly under " << below << " (" << stackText(game) << ")";
        ceiling = depths.highest;
        below = name;
    }
    EXPECT_EQ(seen, drawn) << stackText(game);
}

class ScreenStackDriverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::filesystem::path data = game::test::builtDataDir();
        if (data.empty())
            GTEST_SKIP() << "no built game data";
        m_game = game::test::startWithPlayer(
            data, "screen-stack-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()),
            false);
        ASSERT_TRUE(m_game);
        m_game->device()->getProfileManager()->getActiveProfile()->setBool("Cartoon", true);
        ASSERT_TRUE(reach("GChoiceLevelScene"));
    }

    // Waits until the scene of the class is the top one and takes input.
    bool reach(const char* sceneClass)
    {
        return m_game->advanceUntil([&] { return m_game->currentSceneClass() == sceneClass; }, 30000) &&
               m_game->waitForScene(m_game->currentSceneName());
    }

    void press(const std::string& path)
    {
        auto* scene = scene::nodeCast<game::GBaseScene>(m_game->currentScene());
        ASSERT_NE(scene, nullptr) << stackText(*m_game);
        ASSERT_NO_FATAL_FAILURE(game::test::pressOn(*m_game, scene, path));
        m_game->frame();
    }

    // Opens a scene from the top one by a press and checks what is drawn;
    // then goes back by the press of `back`.
    void openAndReturn(const std::string& button, const char* opens, const std::vector<std::string>& drawn,
                       const std::string& back, const char* returnsTo)
    {
        SCOPED_TRACE(button);
        ASSERT_NO_FATAL_FAILURE(press(button));
        ASSERT_TRUE(reach(opens)) << stackText(*m_game);
        expectDrawnInStackOrder(*m_game, drawn);
        ASSERT_NO_FATAL_FAILURE(press(back));
        ASSERT_TRUE(reach(returnsTo)) << stackText(*m_game);
    }

    game::GGamePlayScene* openLevel1()
    {
        m_game->controller()->setLevelIndex(0);
        auto opener =
            core::adopt(new game::GBaseScene(content::SContentRef(), nullptr, m_game->controller()->getSceneManager()));
        EXPECT_TRUE(opener->openIntroScene(game::GIntroScene::MODE_LEVEL));
        if (!reach("GGamePlayScene"))
            return nullptr;
        return scene::nodeCast<game::GGamePlayScene>(m_game->currentScene());
    }

    std::unique_ptr<CGameDriver> m_game;
};

TEST_F(ScreenStackDriverTest, TheGameMenuAndWhatItOpensAreDrawnAboveTheLevelWhichStaysDrawn)
{
    game::GGamePlayScene* level = openLevel1();
    ASSERT_NE(level, nullptr) << stackText(*m_game);
    const std::vector<std::string> menuOverLevel = {"GGamePlayScene", "GGameMenuScene"};

    // Escape over the start card.
    m_game->typeKey(27);
    ASSERT_TRUE(reach("GGameMenuScene")) << stackText(*m_game);
    expectDrawnInStackOrder(*m_game, menuOverLevel);
    ASSERT_NO_FATAL_FAILURE(press("Scene/ResumeButton"));
    ASSERT_TRUE(reach("GGamePlayScene")) << stackText(*m_game);

    // The HUD's menu button while the teaching dialog shows its speakers,
    // the HUD's highest layer.
    level->startLevel();
    m_game->advance(200);
    ASSERT_NE(level->getTutorial(), nullptr);
    ASSERT_TRUE(level->getTutorial()->isDialogActive());
    ASSERT_NO_FATAL_FAILURE(press("Scene/Interface/menu_button"));
    ASSERT_TRUE(reach("GGameMenuScene")) << stackText(*m_game);
    expectDrawnInStackOrder(*m_game, menuOverLevel);

    // What the menu opens stands over the menu and the level.
    struct SOpened
    {
        const char* button;
        const char* opens;
        const char* back;
    };
    for (const SOpened& c : {SOpened{"Scene/RestartButton", "GQuitScene", "Scene/NoButton"},
                             SOpened{"Scene/ExitButton", "GQuitScene", "Scene/NoButton"},
                             SOpened{"Scene/MainMenuButton", "GQuitScene", "Scene/NoButton"},
                             SOpened{"Scene/OptionsButton", "GOptionsScene", "Scene/BackButton"},
                             SOpened{"Scene/AchivementsButton", "GAchivmentsScene", "Scene/BackButton"}})
        ASSERT_NO_FATAL_FAILURE(
            openAndReturn(c.button, c.opens, {"GGamePlayScene", "GGameMenuScene", c.opens}, c.back, "GGameMenuScene"));

    // Back in the level, won: the results stand over it.
    ASSERT_NO_FATAL_FAILURE(press("Scene/ResumeButton"));
    ASSERT_TRUE(reach("GGamePlayScene")) << stackText(*m_game);
    for (int line = 0; line < 20 && level->getTutorial()->isDialogActive(); ++line)
        level->getTutorial()->onPanelClick(false);
    level->getPickups()[1]->setVisible(false);
    level->setFirstScroll(true);
    level->completeBuilding(level->getBuildings()[0], game::BK_FARM);
    ASSERT_TRUE(reach("GLevelResultsScene")) << stackText(*m_game);
    expectDrawnInStackOrder(*m_game, {"GGamePlayScene", "GLevelResultsScene"});
}

TEST_F(ScreenStackDriverTest, TheAchievementsAreDrawnAboveTheMap)
{
    ASSERT_NO_FATAL_FAILURE(press("Scene/GameButton"));
    ASSERT_TRUE(reach("GMapScene")) << stackText(*m_game);
    ASSERT_NO_FATAL_FAILURE(openAndReturn("Scene/AchivmentsButton", "GAchivmentsScene",
                                          {"GMapScene", "GAchivmentsScene"}, "Scene/BackButton", "GMapScene"));
}
} // namespace
