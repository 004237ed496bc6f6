#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/RefPtr.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SpriteNode.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/objects/MapObjects.h"
#include "game/scripts/Tutorial.h"
#include "game/shell/GameController.h"
#include "game/units/EnemyController.h"
#include "game/units/EnemyNode.h"
#include "game/units/TowerNode.h"
#include "game/units/WarriorController.h"
#include "game/units/WeatherNode.h"
#include "game/units/WeatherTowerNode.h"
#include "tests/game/driver/DataFixture.h"
#include "tests/game/gameplay/RunnerFixture.h"
#include "tools/level-runner/LevelRunner.h"

using namespace ketra;
using game::runner::CLevelRunner;
using game::runner::SRunnerOptions;

namespace
{
using game::test::kSourceData;

// A level script that only keeps the codes of the events it is sent.
class CEventRecorder : public game::QXTutorial
{
public:
    using QXTutorial::QXTutorial;
    using QXTutorial::onEvent;
    void onEvent(ketra::s32 code) override { events.push_back(code); }
    std::vector<ketra::s32> events;
};

// The sample level with weather added: altars, an unlocking artefact, a
// sun tower on the build place's row, an enemy controller and a warrior
// controller.
class WeatherRunnerTest : public game::test::CRunningLevelTest
{
protected:
    WeatherRunnerTest() : CRunningLevelTest("weather_home_") {}

    static std::string node(const char* cls, const char* name, const char* at, const char* templateName)
    {
        return std::string(R"(<SceneNode Type=")") + cls + R"("><Properties><string Name="Name" Value=")" + name +
               R"("/><vector3d Name="Position" Value=")" + at + R"(;0"/><string Name="TemplateName" Value=")" +
               templateName + R"("/></Properties></SceneNode>)";
    }

    // Altars: "altar_sun" unlocked by the artefact "sun", "altar_rain"
    // locked.  Buildings: the given towers.
    static game::test::CDataFixture weatherLevel(const std::string& towers, const std::string& objects = "")
    {
        auto data = sampleCopy("weather_");
        const auto scene = data.assets() / "scenes" / "Scene1.kscn";
        replaceIn(scene, R"(<string Name="Name" Value="artefact"/></Properties></SceneNode>)",
                  R"(<string Name="Name" Value="artefact"/></Properties>)"
                  R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="sun"/></Properties></SceneNode>)"
                  "</SceneNode>");
        replaceIn(scene, R"(<string Name="Name" Value="altars"/></Properties></SceneNode>)",
                  R"(<string Name="Name" Value="altars"/></Properties>)" +
                      node("GWeatherTowerNode", "altar_sun", "300;150", "weathertower1") +
                      node("GWeatherTowerNode", "altar_rain", "150;150", "weathertower1") + "</SceneNode>");
        replaceIn(scene, R"(<string Name="Name" Value="buildings"/></Properties>)",
                  R"(<string Name="Name" Value="buildings"/></Properties>)" + towers);
        replaceIn(scene, R"(<string Name="Name" Value="objects"/></Properties></SceneNode>)",
                  R"(<string Name="Name" Value="objects"/></Properties>)" + objects + "</SceneNode>" +
                      R"(<SceneNode Type="GEnemyController"><Properties><string Name="Name" Value="enemyController"/></Properties></SceneNode>)"
                      R"(<SceneNode Type="GWarriorController"><Properties><string Name="Name" Value="warriorController"/></Properties></SceneNode>)");
        replaceIn(data.assets() / "scenes" / "Level1Graph.xml", R"(<warriorP point="1"/>)",
                  R"(<warriorP point="1"/><enemyP point="1" active_point="1"/>)");
        return data;
    }

    static game::GTowerNode* tower(game::GGamePlayScene* level, const char* name)
    {
        for (game::GBuildingNode* building : level->getBuildings())
            if (building->getName() == core::NameId(name))
                return scene::nodeCast<game::GTowerNode>(building);
        return nullptr;
    }

    // The window point over the middle of a part of a node's look.
    static core::vector3df over(game::GBuildingNode* node, const char* part)
    {
        scene::CBaseNode* look = node->getTemplateRoot()->findChild(core::NameId(part), 1);
        const core::vector3df at = look->getAbsolutePosition();
        return at + core::vector3df(look->getBounds().x / 2, look->getBounds().y / 2, 0);
    }

    // A new ogre at the level's enemy point; it stays there.
    static game::GEnemyNode* standingEnemy(CLevelRunner& runner)
    {
        game::GEnemyNode* enemy = runner.getScene()->getEnemyController()->addEnemyOfKind(0, "ogre");
        if (!enemy)
            return nullptr;
        enemy->setSpeed(0);
        runner.tick(30);
        return enemy;
    }

    // Makes the tower's range area small and moves it so that its middle
    // lies on the node.
    static void centreZoneOn(game::GTowerNode* tower, scene::CBaseNode* target)
    {
        scene::CBaseNode* zone = tower->getTemplateRoot()->findChild(core::NameId("zone"), 1);
        zone->setBounds(core::vector3df(60, 60, 0));
        const core::vector3df goal = target->getAbsolutePosition();
        for (int pass = 0; pass < 2; ++pass)
        {
            zone->updateAbsoluteTransformation();
            const core::vector3df middle = zone->getAbsolutePosition() +
                                           core::vector3df(zone->getBounds().x / 2, zone->getBounds().y / 2, 0);
            core::vector3df local = zone->getPosition();
            local.x += goal.x - middle.x;
            local.y += goal.y - middle.y;
            zone->setPosition(local);
        }
        zone->updateAbsoluteTransformation();
    }

    static bool inZone(game::GTowerNode* tower, scene::CBaseNode* target)
    {
        scene::CBaseNode* zone = tower->getTemplateRoot()->findChild(core::NameId("zone"), 1);
        const core::vector3df at = target->getAbsolutePosition();
        return zone->isPointInside(core::vector2df(at.x, at.y));
    }
};

// The unlocked sun altar charges its first cloud over 5000 ms, growing it
// from nothing, announces it once and holds it; the locked rain altar makes
// no cloud until it is unlocked, and then starts at the next update.
TEST_F(WeatherRunnerTest, AltarChargesOnceAndALockedAltarWaitsForItsUnlock)
{
    ASSERT_TRUE(startOn(weatherLevel("")));
    CLevelRunner& runner = *m_runner;
    game::GGamePlayScene* level = runner.getScene();
    game::GWeatherTowerNode* sun = level->findSunAltar();
    game::GWeatherTowerNode* rain = level->findRainAltar();
    ASSERT_NE(sun, nullptr);
    ASSERT_NE(rain, nullptr);
    EXPECT_FALSE(sun->isLocked());
    EXPECT_TRUE(rain->isLocked());
    EXPECT_EQ(sun->getChargeTime(), 5000);

    EXPECT_EQ(play(runner, "start"), "");
    // A script of the test's own takes the level's events.
    auto recorder = core::ref_ptr<CEventRecorder>::adopt(new CEventRecorder(content::SContentRef(), nullptr, nullptr));
    level->setTutorial(recorder.get());
    EXPECT_EQ(play(runner, R"(
tick 30
expect clouds.length == 1
expect clouds.0.weather == 3
expect clouds.0.flying == false
expect altars.1.charging == true
)"),
              "");
    game::GWeatherNode* cloud = level->getClouds()[0];
    EXPECT_EQ(sun->getWeatherNode(), cloud);
    EXPECT_LT(cloud->getSprite()->getScale().x, 0.05f);
    runner.tick(2490);
    EXPECT_NEAR(cloud->getSprite()->getScale().x, 0.5f, 0.02f);
    EXPECT_EQ(count(runner.getCuesPlayed(), "Weather_Ready"), 0);

    runner.tick(2520);
    EXPECT_EQ(count(runner.getCuesPlayed(), "Weather_Ready"), 1);
    EXPECT_FALSE(sun->isCharging());
    EXPECT_TRUE(cloud->isFlying());
    EXPECT_TRUE(cloud->isHeld());
    EXPECT_EQ(cloud->getSprite()->getScale().x, 1.0f);
    ASSERT_EQ(level->getTutorial(), recorder.get());
    const auto& events = recorder->events;
    EXPECT_EQ(std::count(events.begin(), events.end(), 62), 1);

    // A held cloud never drifts back: nothing more is announced.
    runner.tick(20000);
    EXPECT_EQ(count(runner.getCuesPlayed(), "Weather_Ready"), 1);
    EXPECT_EQ(level->getClouds().size(), 1u);

    // The locked altar shows no hint and makes nothing until unlocked.
    EXPECT_FALSE(rain->isCharging());
    level->unlockRainAltars();
    runner.tick(30);
    ASSERT_EQ(level->getClouds().size(), 2u);
    EXPECT_EQ(level->getClouds()[1]->getWeatherKind(), game::WK_RAIN);
    EXPECT_TRUE(rain->isCharging());
    runner.tick(5100);
    EXPECT_EQ(count(runner.getCuesPlayed(), "Weather_Ready"), 2);
}

// A drifting cloud is handed back to its altar after 2000 ms of drifting,
// and waits there again.
TEST_F(WeatherRunnerTest, DriftingCloudReturnsToItsAltarAfterTwoSeconds)
{
    ASSERT_TRUE(startOn(weatherLevel("")));
    CLevelRunner& runner = *m_runner;
    game::GGamePlayScene* level = runner.getScene();
    level->startLevel();
    runner.tick(5100);
    ASSERT_EQ(level->getClouds().size(), 1u);
    game::GWeatherNode* cloud = level->getClouds()[0];
    ASSERT_TRUE(cloud->isHeld());
    const core::vector3df home = cloud->getSprite()->getPosition();

    cloud->setHeld(false);
    cloud->placeAt(core::vector2di(700, 400));
    cloud->launchThrough(745, 445);
    runner.tick(990);
    EXPECT_FALSE(cloud->isHeld());
    EXPECT_NE(cloud->getSprite()->getPosition(), home);
    runner.tick(1200);
    EXPECT_TRUE(cloud->isHeld());
    EXPECT_EQ(cloud->getSprite()->getPosition().x, home.x);
    EXPECT_EQ(cloud->getSprite()->getPosition().y, home.y);
}

// A sun cloud on a sun tower: the tower shoots every 2000 ms at the first
// enemy inside its zone only, a kill is counted once, and after 10000 ms
// the cloud is gone and the sun altar charges the next one.
TEST_F(WeatherRunnerTest, SunTowerShootsEnemiesInItsZoneEveryTwoSecondsForTenSeconds)
{
    ASSERT_TRUE(startOn(weatherLevel(node("GTowerNode", "7", "600;150", "sun_tower"))));
    CLevelRunner& runner = *m_runner;
    game::GGamePlayScene* level = runner.getScene();
    game::GTowerNode* sunTower = tower(level, "7");
    ASSERT_NE(sunTower, nullptr);
    EXPECT_EQ(sunTower->getKind(), game::BK_SUN_TOWER);
    EXPECT_EQ(sunTower->getDamage(), 30);
    EXPECT_EQ(sunTower->getShotInterval(), 2000);

    level->startLevel();
    runner.tick(5100);
    ASSERT_EQ(level->getClouds().size(), 1u);
    game::GWeatherNode* cloud = level->getClouds()[0];

    // One ogre walks off, out of the zone (listed first); one stays in it.
    game::GEnemyNode* outside = standingEnemy(runner);
    ASSERT_NE(outside, nullptr);
    outside->setSpeed(1.5f);
    runner.tick(6000);
    game::GEnemyNode* inside = standingEnemy(runner);
    ASSERT_NE(inside, nullptr);
    centreZoneOn(sunTower, inside);
    ASSERT_TRUE(inZone(sunTower, inside));
    ASSERT_FALSE(inZone(sunTower, outside));
    ASSERT_EQ(inside->getHealth(), 100);
    const s32 outsideHealth = outside->getHealth();

    // The dragged cloud is dropped on the tower's badge.
    cloud->setFlying(false);
    cloud->setHeld(false);
    ASSERT_TRUE(sunTower->applyWeather(cloud, over(sunTower, "num1")));
    EXPECT_TRUE(cloud->isWorking());
    EXPECT_EQ(count(runner.getCuesPlayed(), "Use_Sun"), 1);

    runner.tick(30);
    EXPECT_EQ(sunTower->getShotsFired(), 1u);
    EXPECT_EQ(inside->getHealth(), 70);
    EXPECT_EQ(outside->getHealth(), outsideHealth);
    EXPECT_EQ(count(runner.getCuesPlayed(), "Tower_Attack_Sun"), 1);
    runner.tick(1950);
    EXPECT_EQ(sunTower->getShotsFired(), 1u);
    runner.tick(90);
    EXPECT_EQ(sunTower->getShotsFired(), 2u);
    EXPECT_EQ(inside->getHealth(), 40);
    runner.tick(2040);
    EXPECT_EQ(sunTower->getShotsFired(), 3u);
    EXPECT_EQ(inside->getHealth(), 10);
    runner.tick(2040);
    EXPECT_EQ(sunTower->getShotsFired(), 4u);
    EXPECT_EQ(inside->getAnimationPrefix(), "death_");
    EXPECT_EQ(level->getWarriorController()->getEnemiesKilled(), 1);
    // Another unit finishing the same enemy does not count it again.
    EXPECT_FALSE(level->getWarriorController()->countKill(inside));
    EXPECT_EQ(level->getWarriorController()->getEnemiesKilled(), 1);
    // The dying enemy is no target, the one outside never is: the tower
    // searches again after each shot interval.
    runner.tick(1900);
    EXPECT_EQ(sunTower->getShotsFired(), 4u);
    EXPECT_EQ(outside->getHealth(), outsideHealth);
    EXPECT_EQ(count(runner.getCuesPlayed(), "Tower_Attack_Sun"), 4);

    // Ten seconds after the drop the cloud is removed, once: the altar
    // charges exactly one new cloud.
    runner.tick(1850);
    EXPECT_EQ(sunTower->getWeatherNode(), cloud);
    EXPECT_TRUE(cloud->isWorking());
    runner.tick(150);
    EXPECT_EQ(sunTower->getWeatherNode(), nullptr);
    ASSERT_EQ(level->getClouds().size(), 1u);
    EXPECT_NE(level->getClouds()[0], cloud);
    EXPECT_TRUE(level->findSunAltar()->isCharging());
    runner.tick(3000);
    EXPECT_EQ(level->getClouds().size(), 1u);
    EXPECT_EQ(sunTower->getWeatherNode(), nullptr);
    EXPECT_EQ(sunTower->getShotsFired(), 4u);
}

// A script names a part of a control's look by its path under the control:
// a cloud dragged onto the tower's badge ("7/num1") arms the tower, one let
// go over the middle of the tower's picture does not.
TEST_F(WeatherRunnerTest, ScriptDragsACloudOntoAPartOfTheTowersLook)
{
    struct Case
    {
        const char* target;
        bool armed;
    };
    for (const Case& c : {Case{"7/num1", true}, Case{"7", false}})
    {
        auto data = weatherLevel(node("GTowerNode", "7", "600;150", "sun_tower"));
        CLevelRunner runner(options(data.dir()));
        ASSERT_TRUE(started(runner));
        game::GTowerNode* sunTower = tower(runner.getScene(), "7");
        ASSERT_NE(sunTower, nullptr);
        ASSERT_EQ(play(runner, "start\ntick 5100\ndrag 3 " + std::string(c.target) + "\n"), "") << c.target;
        EXPECT_EQ(sunTower->getWeatherNode() != nullptr, c.armed) << c.target;
    }
    // A name that is neither a child nor a part of the look is still an error.
    ASSERT_TRUE(startOn(weatherLevel(node("GTowerNode", "7", "600;150", "sun_tower"))));
    CLevelRunner& runner = *m_runner;
    EXPECT_NE(play(runner, "start\ntick 5100\ndrag 3 7/nothing\n"), "");
}

// A tower takes only a cloud of its own weather, dropped on its badge, and
// only while it holds none; a tower with a cloud shoots a boss when no
// enemy is in reach.
TEST_F(WeatherRunnerTest, TowerRefusesTheWrongCloudAndShootsTheBossWithoutEnemies)
{
    auto data = weatherLevel(node("GTowerNode", "7", "600;150", "sun_tower") +
                                 node("GTowerNode", "8", "900;150", "wind_tower"),
                             node("GObjectOgreBossNode", "5", "880;450", "ogre_boss"));
    ASSERT_TRUE(startOn(std::move(data)));
    game::GGamePlayScene* level = m_runner->getScene();
    game::GTowerNode* sunTower = tower(level, "7");
    game::GTowerNode* windTower = tower(level, "8");
    ASSERT_NE(sunTower, nullptr);
    ASSERT_NE(windTower, nullptr);
    EXPECT_EQ(windTower->getKind(), game::BK_WIND_TOWER);
    // Bound before the map objects, the towers still know the boss.
    ASSERT_EQ(level->getMapObjects().size(), 1u);
    EXPECT_EQ(sunTower->getBoss(), level->getMapObjects()[0]);

    level->startLevel();
    m_runner->tick(5100);
    game::GWeatherNode* sun = level->getClouds()[0];
    sun->setFlying(false);
    EXPECT_FALSE(windTower->applyWeather(sun, over(windTower, "num1")));
    EXPECT_FALSE(sunTower->applyWeather(sun, over(sunTower, "img") + core::vector3df(0, -40, 0)));
    EXPECT_EQ(sunTower->getWeatherNode(), nullptr);
    ASSERT_TRUE(sunTower->applyWeather(sun, over(sunTower, "num1")));
    // Already taken: no second taker, and no second cloud on the tower.
    EXPECT_FALSE(sunTower->applyWeather(sun, over(sunTower, "num1")));
    game::GWeatherNode* other = level->createWeatherNode(game::WK_SUN);
    EXPECT_FALSE(sunTower->applyWeather(other, over(sunTower, "num1")));

    auto* boss = scene::nodeCast<game::GObjectOgreBossNode>(level->getMapObjects()[0]);
    ASSERT_NE(boss, nullptr);
    const f32 health = boss->getHealth();
    m_runner->tick(30);
    EXPECT_EQ(boss->getHealth(), health - 30);
    EXPECT_EQ(count(m_runner->getCuesPlayed(), "Tower_Attack_Sun"), 1);
    // A boss that no longer stands is not shot: the wait runs without a cue.
    boss->setActive(false);
    m_runner->tick(2040);
    EXPECT_EQ(boss->getHealth(), health - 30);
    EXPECT_EQ(count(m_runner->getCuesPlayed(), "Tower_Attack_Sun"), 1);

    // Deleting the tower ends its cloud at once.
    sunTower->removeWeatherEffect();
    EXPECT_EQ(sunTower->getWeatherNode(), nullptr);
    EXPECT_TRUE(level->findSunAltar()->isCharging());
}

// A tower of level 0 neither shoots nor runs its cloud's time down; levels
// above 2 are refused and a level-2 tower is not upgraded.
TEST_F(WeatherRunnerTest, TowerLevelsGateTheWorkAndTheBadges)
{
    ASSERT_TRUE(startOn(weatherLevel(node("GTowerNode", "7", "600;150", "sun_tower"))));
    CLevelRunner& runner = *m_runner;
    game::GGamePlayScene* level = runner.getScene();
    game::GTowerNode* sunTower = tower(level, "7");
    ASSERT_NE(sunTower, nullptr);
    level->startLevel();
    runner.tick(5100);
    game::GWeatherNode* cloud = level->getClouds()[0];
    game::GEnemyNode* enemy = standingEnemy(runner);
    ASSERT_NE(enemy, nullptr);
    centreZoneOn(sunTower, enemy);
    const s32 health = enemy->getHealth();
    ASSERT_TRUE(sunTower->applyWeather(cloud, over(sunTower, "num1")));
    sunTower->setLevel(0);
    runner.tick(12000);
    EXPECT_EQ(sunTower->getShotsFired(), 0u);
    EXPECT_EQ(enemy->getHealth(), health);
    EXPECT_EQ(sunTower->getWeatherNode(), cloud);

    sunTower->setLevel(3);
    EXPECT_EQ(sunTower->getLevel(), 0);
    EXPECT_TRUE(sunTower->upgrade());
    EXPECT_TRUE(sunTower->upgrade());
    EXPECT_EQ(sunTower->getLevel(), 2);
    EXPECT_FALSE(sunTower->upgrade());
    EXPECT_EQ(sunTower->getLevel(), 2);
    scene::CControlNode* look = sunTower->getTemplateRoot();
    EXPECT_FALSE(look->findChild(core::NameId("num1"), 1)->isVisible());
    EXPECT_TRUE(look->findChild(core::NameId("num2"), 1)->isVisible());
}

// The cloud's look comes from the template of its weather, or from
// "emptyCloud" when the collection lacks it or the code is unknown.
TEST_F(WeatherRunnerTest, CloudTemplatesFallBackToTheEmptyCloud)
{
    CLevelRunner runner(options(kSourceData));
    ASSERT_TRUE(started(runner));
    game::GGamePlayScene* level = runner.getScene();
    scene::CSceneManager* manager = game::GGameController::getInstance()->getSceneManager();
    auto kept = core::ref_ptr<scene::CTemplateCollectionNode>(manager->getTemplateCollection());

    auto templates = core::ref_ptr<scene::CTemplateCollectionNode>::adopt(
        new scene::CTemplateCollectionNode(content::SContentRef(), nullptr, manager));
    for (const char* name : {"emptyCloud", "sun"})
    {
        auto look = core::adopt(new scene::CBaseNode(content::SContentRef(), templates.get(), manager));
        look->setName(core::NameId(name));
        auto marker = core::adopt(new scene::CBaseNode(content::SContentRef(), look.get(), manager));
        marker->setName(core::NameId((std::string("look_") + name).c_str()));
    }
    manager->setTemplateCollection(templates.get());
    const struct
    {
        s32 weather;
        const char* look;
    } cases[] = {{3, "look_sun"}, {0, "look_emptyCloud"}, {1, "look_emptyCloud"}, {6, "look_emptyCloud"},
                 {7, "look_emptyCloud"}, {9, "look_emptyCloud"}, {-1, "look_emptyCloud"}};
    for (const auto& row : cases)
    {
        game::GWeatherNode* cloud = level->createWeatherNode(row.weather);
        EXPECT_NE(cloud->getSprite()->findChild(core::NameId(row.look), 1), nullptr) << row.weather;
        EXPECT_EQ(cloud->getSprite()->getChildCount(), 1u) << row.weather;
    }
    manager->setTemplateCollection(kept.get());
}

// Visual nodes are named "weather" + a number that counts every cloud since
// the game started, across levels.
TEST_F(WeatherRunnerTest, CloudNumbersGoOnAcrossLevels)
{
    const u32 first = game::GWeatherNode::getNextCloudNumber();
    {
        CLevelRunner runner(options(kSourceData));
        ASSERT_TRUE(started(runner));
        game::GWeatherNode* a = runner.getScene()->createWeatherNode(game::WK_SUN);
        game::GWeatherNode* b = runner.getScene()->createWeatherNode(game::WK_RAIN);
        EXPECT_EQ(a->getSpriteName(), core::NameId(("weather" + std::to_string(first)).c_str()));
        EXPECT_EQ(b->getSpriteName(), core::NameId(("weather" + std::to_string(first + 1)).c_str()));
    }
    CLevelRunner runner(options(kSourceData));
    ASSERT_TRUE(started(runner));
    game::GWeatherNode* c = runner.getScene()->createWeatherNode(game::WK_SNOW);
    EXPECT_EQ(c->getSpriteName(), core::NameId(("weather" + std::to_string(first + 2)).c_str()));
}

// The effect bar starts 72 pixels wide, shrinks with the remaining time and
// reports the end at the update that brings the time to 0; finishing hides
// it, sets the cloud drifting again and leaves a 10-pixel stub.
TEST_F(WeatherRunnerTest, EffectBarShrinksAndEndsWhenTheTimeIsOut)
{
    CLevelRunner runner(options(kSourceData));
    ASSERT_TRUE(started(runner));
    game::GWeatherNode* cloud = runner.getScene()->createWeatherNode(game::WK_RAIN);
    scene::CBaseNode* full = cloud->getSprite()->findChild(core::NameId("timing_full"), 1);
    scene::CBaseNode* empty = cloud->getSprite()->findChild(core::NameId("timing_empty"), 1);
    scene::CBaseNode* effect = cloud->getSprite()->findChild(core::NameId("effect"), 1);
    ASSERT_NE(full, nullptr);
    ASSERT_NE(empty, nullptr);
    ASSERT_NE(effect, nullptr);
    cloud->setFlying(false);
    cloud->applyCloud(50);
    EXPECT_TRUE(full->isVisible());
    EXPECT_TRUE(empty->isVisible());
    EXPECT_TRUE(effect->isVisible());
    EXPECT_EQ(std::count(runner.getCuesPlayed().begin(), runner.getCuesPlayed().end(), "Use_Rain"), 1);
    EXPECT_FALSE(cloud->updateEffectTimer(0));
    EXPECT_EQ(full->getBounds().x, 72.0f);
    EXPECT_FALSE(cloud->updateEffectTimer(25));
    EXPECT_EQ(full->getBounds().x, 36.0f);
    EXPECT_EQ(full->getBounds().y, 14.0f);
    EXPECT_TRUE(cloud->updateEffectTimer(25));
    EXPECT_EQ(full->getBounds().x, 0.0f);
    cloud->finishEffect();
    EXPECT_FALSE(full->isVisible());
    EXPECT_FALSE(empty->isVisible());
    EXPECT_FALSE(effect->isVisible());
    EXPECT_TRUE(cloud->isFlying());
    EXPECT_FALSE(cloud->isHeld());
    EXPECT_FALSE(cloud->isWorking());
    EXPECT_EQ(full->getBounds().x, 10.0f);
}
} // namespace
