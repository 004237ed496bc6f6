// A whole game started on the built data set for the driver tests of this
// folder: first start of the logos and intro, player "Robin" made active.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/EventNode.h"
#include "engine/core/RefPtr.h"
#include "engine/device/KetraDevice.h"
#include "engine/io/Profile.h"
#include "engine/io/ProfileManager.h"
#include "engine/scene/ControlNode.h"
#include "game/shell/BaseScene.h"
#include "game/shell/IntroScene.h"
#include "game/shell/LogosScene.h"
#include "tests/game/driver/GameDriver.h"

namespace game::test
{
// The scene stack, bottom first, for failure messages.
inline std::string stackText(const CGameDriver& game)
{
    std::string text;
    for (const std::string& name : game.sceneStack())
        text += name + " ";
    return text;
}

// Starts the game on `data` with a fresh player made active; null when the
// game did not start or the player could not be made (the test has failed).
inline std::unique_ptr<CGameDriver> startWithPlayer(const std::filesystem::path& data, const std::string& name,
                                                    bool openGL)
{
    GLogosScene::resetPreloadStages();
    GIntroScene::setFirstStart(true);
    CGameDriver::SOptions options;
    options.dataDir = data;
    options.name = name;
    options.openGL = openGL;
    options.frameMs = 30;
    auto game = std::make_unique<CGameDriver>(options);
    const bool started = game->start();
    EXPECT_TRUE(started);
    if (!started)
        return nullptr;
    ketra::CProfileManager* profiles = game->device()->getProfileManager();
    const bool added = profiles->addProfile(ketra::core::stringw(u"Robin"));
    EXPECT_TRUE(added);
    const bool active = added && profiles->setActiveProfile(profiles->getProfileCount() - 1);
    EXPECT_TRUE(active);
    if (!active || !profiles->getActiveProfile())
        return nullptr;
    return game;
}

// From the main menu through the map, whose Play opens the player's open
// level: true once the level's scene is the current one.
inline bool playFromTheMap(CGameDriver& game)
{
    const auto reach = [&game](const char* sceneClass) {
        return game.advanceUntil([&] { return game.currentSceneClass() == sceneClass; }, 30000);
    };
    return reach("GChoiceLevelScene") && game.waitForScene(game.currentSceneName()) &&
           game.press("Scene/GameButton") && reach("GMapScene") && game.waitForScene(game.currentSceneName()) &&
           game.press("Scene/PlayButton") && reach("GGamePlayScene");
}

// The player's press on a control, handed to its scene as the press
// handler receives it (the null driver hits no pictures).
inline void pressOn(CGameDriver& game, GBaseScene* scene, const std::string& path)
{
    auto* control = ketra::scene::nodeCast<ketra::scene::CControlNode>(game.findNode(path));
    ASSERT_NE(control, nullptr) << path;
    auto press = ketra::core::ref_ptr<ketra::CEventNodeButtonNotify>::adopt(new ketra::CEventNodeButtonNotify(control));
    scene->OnEventSceneNotifyPress(press.get());
}
} // namespace game::test
