// The map of levels starts every level in the whole game on the built data:
// with every level open in the player's profile, the presses on a level's
// button select it and start it through the intro, the level's scene opens
// and its start card starts its own script, and the game menu leads back to
// the map through the main menu. The null driver keeps the many level
// starts cheap; it makes no textures to hit, so each press is handed to the
// top scene as its press handler receives it.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "engine/core/EventNode.h"
#include "engine/core/RefPtr.h"
#include "engine/device/KetraDevice.h"
#include "engine/io/Profile.h"
#include "engine/io/ProfileManager.h"
#include "engine/scene/ControlNode.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/scripts/Tutorial.h"
#include "game/shell/BaseScene.h"
#include "game/shell/Campaign.h"
#include "game/shell/IntroScene.h"
#include "game/shell/LogosScene.h"
#include "game/shell/MapScene.h"
#include "tests/game/driver/GameDriver.h"
#include "tests/game/gameplay/BuiltDataGame.h"

using namespace ketra;
using game::test::CGameDriver;
using game::test::stackText;

namespace
{
struct SLevelRange
{
    int first;
    int last;
};

void PrintTo(const SLevelRange& range, std::ostream* out)
{
    *out << "levels " << range.first << "-" << range.last;
}

class MapLevelsDriverTest : public ::testing::TestWithParam<SLevelRange>
{
protected:
    // Waits until the scene of the class is the top one and takes input.
    bool reach(const char* sceneClass)
    {
        return m_game->advanceUntil([&] { return m_game->currentSceneClass() == sceneClass; }, 30000) &&
               m_game->waitForScene(m_game->currentSceneName());
    }

    // The player's press on a control of the top scene.
    void press(const std::string& path)
    {
        auto* scene = scene::nodeCast<game::GBaseScene>(m_game->currentScene());
        ASSERT_NE(scene, nullptr) << stackText(*m_game);
        ASSERT_TRUE(m_game->isVisible(path)) << path;
        ASSERT_NO_FATAL_FAILURE(game::test::pressOn(*m_game, scene, path));
        m_game->frame();
    }

    std::unique_ptr<CGameDriver> m_game;
};

TEST_P(MapLevelsDriverTest, EachLevelsButtonStartsTheLevelWithItsScript)
{
    const std::filesystem::path data = game::test::builtDataDir();
    if (data.empty())
        GTEST_SKIP() << "no built game data";
    m_game = game::test::startWithPlayer(data, "map-levels-" + std::to_string(GetParam().first), false);
    ASSERT_TRUE(m_game);
    CProfile* profile = m_game->device()->getProfileManager()->getActiveProfile();
    profile->setBool("Cartoon", true);
    for (int level = 1; level <= game::kLevelCount; ++level)
        profile->setInt(core::stringc(("Level" + std::to_string(level)).c_str()), game::GMapScene::LEVEL_GOLD);
    ASSERT_TRUE(reach("GChoiceLevelScene"));

    for (int number = GetParam().first; number <= GetParam().last; ++number)
    {
        SCOPED_TRACE("level " + std::to_string(number));
        // A level whose scene is not in the data set yet cannot be started
        // (the intro says so in the log and stays): it is passed over.
        if (!std::filesystem::exists(data / "assets" / "scenes" / ("Scene" + std::to_string(number) + ".kscn")))
            continue;
        ASSERT_NO_FATAL_FAILURE(press("Scene/GameButton"));
        ASSERT_TRUE(reach("GMapScene")) << stackText(*m_game);
        auto* map = scene::nodeCast<game::GMapScene>(m_game->currentScene());
        ASSERT_NE(map, nullptr);
        // The first press selects the level, the second starts it.
        const std::string button = "Scene/" + std::to_string(number);
        if (map->getSelectedLevel() != number - 1)
        {
            ASSERT_NO_FATAL_FAILURE(press(button));
            ASSERT_EQ(map->getSelectedLevel(), number - 1);
            ASSERT_EQ(m_game->currentSceneClass(), "GMapScene");
        }
        ASSERT_NO_FATAL_FAILURE(press(button));
        ASSERT_TRUE(reach("GGamePlayScene")) << stackText(*m_game);
        auto* level = scene::nodeCast<game::GGamePlayScene>(m_game->currentScene());
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->getLevelNumber(), number);
        ASSERT_TRUE(m_game->advanceUntil([&] { return level->startCardSeen(); }, 5000));
        ASSERT_NO_FATAL_FAILURE(press("Scene/Interface/start_panel"));
        ASSERT_TRUE(m_game->advanceUntil([&] { return level->getTutorial() != nullptr; }, 5000));
        EXPECT_EQ(level->getTutorial()->getScriptLevel(), number);

        // Back to the map: the game menu, the main menu and its game button.
        ASSERT_NO_FATAL_FAILURE(press("Scene/Interface/menu_button"));
        ASSERT_TRUE(reach("GGameMenuScene")) << stackText(*m_game);
        ASSERT_NO_FATAL_FAILURE(press("Scene/MainMenuButton"));
        ASSERT_TRUE(reach("GQuitScene")) << stackText(*m_game);
        ASSERT_NO_FATAL_FAILURE(press("Scene/MainMenuButton"));
        ASSERT_TRUE(reach("GChoiceLevelScene")) << stackText(*m_game);
    }
    // Every file a level load asks for is in the data set (the pictures
    // of an atlas page, which the null driver makes no textures of, are
    // named without a folder).
    const std::string log = m_game->logText();
    const std::string notFound = "Content file not found: ";
    for (size_t at = log.find(notFound); at != std::string::npos; at = log.find(notFound, at + 1))
    {
        const size_t from = at + notFound.size();
        size_t to = log.find('\n', from);
        for (const char* next : {"WRN: ", "INF: ", "ERR: "})
            to = std::min(to, log.find(next, from));
        const std::string name = log.substr(from, to == std::string::npos ? std::string::npos : to - from);
        EXPECT_EQ(name.find('/'), std::string::npos) << notFound << name;
    }
}

// Ten levels a test, so that the ranges run side by side.
INSTANTIATE_TEST_SUITE_P(Levels, MapLevelsDriverTest,
                         ::testing::Values(SLevelRange{1, 10}, SLevelRange{11, 20}, SLevelRange{21, 30},
                                           SLevelRange{31, 40}, SLevelRange{41, 50}),
                         [](const ::testing::TestParamInfo<SLevelRange>& info) {
                             return "Levels" + std::to_string(info.param.first) + "To" +
                                    std::to_string(info.param.last);
                         });
} // namespace
