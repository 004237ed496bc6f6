// Every level of the campaign on the built data, played for 3000 frames by
// a scripted player: the opening dialog clicked away, then round after
// round presses on fields, pickups, map objects, build places, buildings,
// warriors and enemies, a building ordered from the build menu, clouds
// dropped on the map, hovers, a cancelled order and an enemy called in.
// Under the sanitizers the run must end cleanly; no stock may wrap below
// zero and no text may show a dictionary key the dictionary lacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/EventNode.h"
#include "engine/core/RefPtr.h"
#include "engine/gui/ButtonNode.h"
#include "engine/scene/SpriteNode.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/TextNode.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/BuildingNode.h"
#include "game/level/FieldNode.h"
#include "game/level/GraphMov.h"
#include "game/level/NodeParts.h"
#include "game/level/ObjectCastleNode.h"
#include "game/level/ResourceNode.h"
#include "game/objects/MapObjects.h"
#include "game/scripts/Tutorial.h"
#include "game/units/EnemyController.h"
#include "game/units/EnemyNode.h"
#include "game/units/WarriorController.h"
#include "game/units/WarriorNode.h"
#include "game/units/WeatherNode.h"
#include "tests/game/gameplay/CampaignLevels.h"
#include "tests/game/gameplay/LevelDataFixture.h"
#include "tests/game/gameplay/RunnerFixture.h"
#include "tools/level-runner/LevelRunner.h"
#include "tools/level-runner/RunnerScript.h"

using namespace ketra;
using game::runner::CLevelRunner;
using game::runner::SRunnerOptions;

namespace
{
constexpr int kRounds = 10;
constexpr int kFramesPerRound = 300;
constexpr unsigned kStepMs = 15;

// The path of a node from the level scene down ("Scene/fields/2field");
// "" when a step has no name (a node inside another's template).
std::string pathOf(const scene::CBaseNode* node, const scene::CBaseNode* root)
{
    std::string path;
    for (; node && node != root; node = node->getParent())
    {
        const std::string name = node->getName().getText().c_str();
        if (name.empty())
            return "";
        path = name + (path.empty() ? "" : "/") + path;
    }
    return path;
}

class CampaignRunnerTest : public game::test::CRunningLevelTest, public ::testing::WithParamInterface<int>
{
protected:
    CampaignRunnerTest() : CRunningLevelTest("campaign_home_") {}

    // The level of the test's parameter, opened from the built data with
    // the game's templates.
    bool startCampaignLevel()
    {
        SRunnerOptions options;
        options.dataFolder = NIMBARA_DATA_DIR;
        options.level = GetParam();
        options.stepMs = kStepMs;
        options.templateFile = "scenes/TemplateCollection.kscn";
        return startRunner(options);
    }

    // A finished press on a level control, as the scene's press handler
    // takes it; a hidden or switched-off control is not pressed.
    void press(scene::CBaseNode* node)
    {
        auto* control = scene::nodeCast<scene::CControlNode>(node);
        if (!control || !control->isEnabled())
            return;
        for (scene::CBaseNode* up = control; up; up = up->getParent())
            if (!up->isVisible())
                return;
        auto event = core::ref_ptr<CEventNodeButtonNotify>::adopt(new CEventNodeButtonNotify(control));
        level()->OnEventSceneNotifyPress(event.get());
        m_runner->tick(kStepMs);
    }

    scene::CBaseNode* hud(const char* name) const
    {
        scene::CBaseNode* interface = level()->getInterfaceScene();
        return interface ? interface->findChild(core::NameId(name), -1) : nullptr;
    }

    // What a player presses on the map, in a fixed order.
    std::vector<scene::CBaseNode*> targets() const
    {
        std::vector<scene::CBaseNode*> all;
        for (game::GFieldNode* field : level()->getFields())
            all.push_back(field);
        for (game::GResourceNode* pickup : level()->getPickups())
            all.push_back(pickup);
        for (game::GObjectNode* object : level()->getMapObjects())
            all.push_back(object);
        for (game::GBuildingNode* building : level()->getBuildings())
            all.push_back(building);
        if (level()->getCastle())
            all.push_back(level()->getCastle());
        return all;
    }
};

TEST_P(CampaignRunnerTest, AScriptedPlayerPlaysThreeThousandFramesCleanly)
{
    const int number = GetParam();
    ASSERT_TRUE(startCampaignLevel());
    ASSERT_EQ(level()->getLevelNumber(), number);
    ASSERT_EQ(play("start"), "");
    for (int line = 0; line < 20 && level()->getTutorial() && level()->getTutorial()->isDialogActive(); ++line)
        ASSERT_EQ(play("mouse up 683 300"), "");

    const char* buildButtons[] = {"farm_build", "mill_build",      "lumbercamp_build", "mine_build",
                                  "sun_build",  "lightning_build", "wind_build",       "snow_build"};
    const char* enemyKinds[] = {"ogre", "yeti", "golem", "birdman", "ent"};
    int frames = 0;
    for (int round = 0; round < kRounds; ++round)
    {
        SCOPED_TRACE("level " + std::to_string(number) + ", round " + std::to_string(round));
        const std::vector<scene::CBaseNode*> all = targets();
        const size_t count = all.size();
        // Presses on four things of the map in turn, hovering over each.
        for (size_t k = 0; k < 4 && count > 0; ++k)
        {
            scene::CBaseNode* target = all[(static_cast<size_t>(round) * 4 + k) % count];
            if (const std::string path = pathOf(target, level()); !path.empty())
            {
                ASSERT_EQ(play("hover " + path), "");
            }
            press(target);
            // A build place opens the build menu: one kind in turn.
            if (level()->isBuildMenuOpen())
                press(hud(buildButtons[(static_cast<size_t>(round) + k) % std::size(buildButtons)]));
            // The let-go closes open menus and panels.
            ASSERT_EQ(play("mouse up 683 740"), "");
        }
        // Upgrades of what stands, a recruit, warriors sent and healed.
        for (game::GBuildingNode* building : level()->getBuildings())
            if (round % 3 == 2)
                press(building->getUpgradeButton());
        if (round % 3 == 1)
            press(hud("add_warrior"));
        if (game::GEnemyController* enemies = level()->getEnemyController(); enemies && !enemies->getEnemies().empty())
            press(enemies->getEnemies()[static_cast<u32>(round) % enemies->getEnemies().size()]);
        if (game::GWarriorController* warriors = level()->getWarriorController();
            warriors && !warriors->getWarriors().empty())
            press(warriors->getWarriors()[0]);
        // Every cloud the level has is dropped on something of the map.
        std::vector<s32> kinds;
        for (game::GWeatherNode* cloud : level()->getClouds())
            if (cloud->getSprite() && std::find(kinds.begin(), kinds.end(), cloud->getWeatherKind()) == kinds.end())
                kinds.push_back(cloud->getWeatherKind());
        for (size_t k = 0; k < kinds.size() && count > 0; ++k)
            if (const std::string path = pathOf(all[(static_cast<size_t>(round) + 3 * k) % count], level());
                !path.empty())
            {
                ASSERT_EQ(play("drag " + std::to_string(kinds[k]) + " " + path), "");
            }
        if (round == 3)
        {
            // Some stock to spend, and the newest order taken back.
            level()->setFood(level()->getFood() + 30);
            level()->setWood(level()->getWood() + 20);
            level()->setGold(level()->getGold() + 20);
            ASSERT_EQ(play("rclick"), "");
        }
        if (round == 5 && level()->getLevelGraph() && !level()->getLevelGraph()->getEnemyPoints().empty())
        {
            ASSERT_EQ(play(std::string("enemy 0 ") + enemyKinds[number % std::size(enemyKinds)]), "");
        }
        m_runner->tick(static_cast<unsigned>(kFramesPerRound) * kStepMs);
        frames += kFramesPerRound;

        game::test::expectNoWrappedStockNorMissingText(level());
        if (::testing::Test::HasFailure())
            break;
    }
    EXPECT_GE(frames, 3000);
}

// The shown sprites below the node, its template's included, in no
// particular order (the headless level loads no pictures: a sprite stands
// for the picture it draws).
void collectPictures(scene::CBaseNode* node, std::vector<scene::CBaseNode*>& sprites)
{
    if (!node || !node->isVisible())
        return;
    if (scene::nodeCast<scene::CSpriteNode>(node))
        sprites.push_back(node);
    if (const auto* control = scene::nodeCast<scene::CControlNode>(node))
        collectPictures(control->getTemplateRoot(), sprites);
    for (u32 i = 0; i < node->getChildCount(); ++i)
        collectPictures(node->getChild(i), sprites);
}

std::vector<scene::CBaseNode*> drawnSprites(game::GFieldNode* field)
{
    std::vector<scene::CBaseNode*> sprites;
    collectPictures(field, sprites);
    std::sort(sprites.begin(), sprites.end());
    return sprites;
}

// Every field of the level, harvested to exhaustion by the field's own
// steps, shows each stage: its picture changes at every harvest, and only
// its ground is drawn through all stages (a fixed picture of the crops, in
// the level file or the template, would show a full field when it is not).
TEST_P(CampaignRunnerTest, EveryFieldsPictureFollowsItsStage)
{
    const int number = GetParam();
    ASSERT_TRUE(startCampaignLevel());
    ASSERT_FALSE(level()->getFields().empty());
    for (game::GFieldNode* field : level()->getFields())
    {
        const std::string name = field->getName().getText().c_str();
        SCOPED_TRACE("level " + std::to_string(number) + ", fields/" + name);
        ASSERT_EQ(field->getStage(), 0);
        std::vector<std::vector<scene::CBaseNode*>> stages{drawnSprites(field)};
        for (int harvest = 1; harvest <= 3; ++harvest)
        {
            field->showWorkerMarkers(true);
            field->getWorkPlaceName();
            field->finishHarvest();
            ASSERT_EQ(field->getStage(), harvest);
            stages.push_back(drawnSprites(field));
            EXPECT_NE(stages[harvest], stages[harvest - 1]) << "the picture stays the same at harvest " << harvest;
        }
        // Only the ground under the crops is drawn at every stage.
        scene::CBaseNode* ground = game::templatePart(field, "img");
        for (scene::CBaseNode* sprite : stages[0])
            if (sprite != ground && std::all_of(stages.begin(), stages.end(), [&](const auto& drawn) {
                    return std::find(drawn.begin(), drawn.end(), sprite) != drawn.end();
                }))
                ADD_FAILURE() << sprite->getName().getText().c_str() << " is drawn the same at every stage";
    }
}

INSTANTIATE_TEST_SUITE_P(Campaign, CampaignRunnerTest, ::testing::ValuesIn(game::test::campaignLevels()),
                         game::test::levelTestName);
} // namespace
