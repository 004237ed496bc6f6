#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/SoundNode.h"
#include "engine/core/EventInput.h"
#include "engine/core/EventSystem.h"
#include "engine/core/NameId.h"
#include "engine/core/RefPtr.h"
#include "engine/device/KetraDevice.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/FieldNode.h"
#include "game/level/GraphMov.h"
#include "game/level/LevelObjectives.h"
#include "game/level/ObjectCastleNode.h"
#include "game/objects/MapObjects.h"
#include "game/units/TowerNode.h"
#include "game/units/WeatherNode.h"
#include "game/units/EnemyController.h"
#include "game/units/MainAltarNode.h"
#include "game/units/WarriorController.h"
#include "tests/game/driver/DataFixture.h"
#include "tests/game/gameplay/RunnerFixture.h"
#include "tools/level-runner/LevelRunner.h"

using namespace ketra;
using game::runner::CLevelRunner;
using game::runner::JsonValue;
using game::runner::SRunnerOptions;

namespace
{
using game::test::kSourceData;

// The sample level (castle 0, junction 1, fields 2 and 3, a wood pile 4 in
// front of the grove 5, a build place 6) with an enemy point 7 behind the
// build place (7-6-1 leads to the fields and the castle), the two unit
// controllers, and a main altar at point 8 beside the castle.
class CombatRunnerTest : public game::test::CRunningLevelTest
{
protected:
    CombatRunnerTest() : CRunningLevelTest("combat_home_") {}

    // A player's level with a warrior on patrol and an ogre walking in.
    void meetAnOgreInPlayerMode(CLevelRunner& runner)
    {
        ASSERT_TRUE(started(runner));
        ASSERT_EQ(play(runner, "start\ntick 60\n"), "");
        warriors(runner)->addWarrior();
        ASSERT_TRUE(enemies(runner)->addEnemyOfKind(0, "ogre"));
        ASSERT_EQ(play(runner, "tick 1500\n"), "");
    }

    game::test::CDataFixture combatData(int enemyTiming = -10000, int level = 1, bool enemyPointAtCastle = false)
    {
        auto data = sampleCopy("combat_");
        const auto scenes = data.assets() / "scenes";
        replaceIn(scenes / "Scene1.kscn", R"(<string Name="Name" Value="6buildplace"/><vector3d Name="Position" Value="420;300;0"/></Properties></SceneNode>)",
                  R"(<string Name="Name" Value="6buildplace"/><vector3d Name="Position" Value="420;300;0"/></Properties></SceneNode>)"
                  R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="7enemy"/><vector3d Name="Position" Value="700;250;0"/></Properties></SceneNode>)"
                  R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="8altar"/><vector3d Name="Position" Value="300;650;0"/></Properties></SceneNode>)");
        const std::string part = R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="NAME"/><bool Name="Visible" Value="VISIBLE"/></Properties></SceneNode>)";
        auto partOf = [&](const std::string& name, bool visible) {
            std::string text = part;
            text.replace(text.find("NAME"), 4, name);
            text.replace(text.find("VISIBLE"), 7, visible ? "true" : "false");
            return text;
        };
        auto button = [&](const std::string& name, int x) {
            return R"(<SceneNode Type="ButtonNode"><Properties><string Name="Name" Value=")" + name +
                   R"("/><vector3d Name="Position" Value=")" + std::to_string(x) +
                   R"(;-60;0"/><vector3d Name="Bounds" Value="40;40;0"/></Properties>)" + partOf("timing", true) +
                   "</SceneNode>";
        };
        replaceIn(scenes / "Scene1.kscn", R"(<string Name="Name" Value="buildings"/></Properties>)",
                  R"(<string Name="Name" Value="buildings"/></Properties>)"
                  R"(<SceneNode Type="GMainAltarNode"><Properties><string Name="Name" Value="8altar"/><vector3d Name="Position" Value="300;650;0"/><vector3d Name="Bounds" Value="96;96;0"/><string Name="TemplateName" Value="altar_main"/></Properties>)" +
                      partOf("img", true) + partOf("img_broken", false) + partOf("anim", false) + partOf("hit", false) +
                      partOf("dust", false) + partOf("g1", false) + partOf("n1", false) + button("speedButton", -50) +
                      button("growButton", 0) + button("attackButton", 50) + "</SceneNode>");
        replaceIn(scenes / "Scene1.kscn", R"(<string Name="Name" Value="altars"/></Properties></SceneNode>)",
                  R"(<string Name="Name" Value="altars"/></Properties></SceneNode>)"
                  R"(<SceneNode Type="GEnemyController"><Properties><string Name="Name" Value="enemyController"/></Properties></SceneNode>)"
                  R"(<SceneNode Type="GWarriorController"><Properties><string Name="Name" Value="warriorController"/></Properties></SceneNode>)");
        const auto graph = scenes / "Level1Graph.xml";
        replaceIn(graph, R"(<warriorP point="1"/>)",
                  R"(<warriorP point="1"/><edge ID1="6" ID2="7"/><edge ID1="0" ID2="8"/><enemyP point="7" active_point="6"/>)");
        replaceIn(graph, R"(<int Name="enemy_timing" Value="-10000"/>)",
                  R"(<int Name="enemy_timing" Value=")" + std::to_string(enemyTiming) + R"("/>)");
        // A second enemy point on the castle's own point.
        if (enemyPointAtCastle)
            replaceIn(graph, R"(<enemyP point="7" active_point="6"/>)",
                      R"(<enemyP point="7" active_point="6"/><enemyP point="0" active_point="0"/>)");
        if (level != 1)
        {
            std::filesystem::copy_file(graph, scenes / ("Level" + std::to_string(level) + "Graph.xml"),
                                       std::filesystem::copy_options::overwrite_existing);
        }
        return data;
    }

    // The combat level with the ogre boss at point 9 and the dragon at point
    // 10, each on a leaf of the junction, a sun tower at point 11, and the
    // objective to kill the ogre boss.
    game::test::CDataFixture bossData()
    {
        auto data = combatData();
        const auto scenes = data.assets() / "scenes";
        replaceIn(scenes / "Scene1.kscn", R"(<string Name="Name" Value="8altar"/><vector3d Name="Position" Value="300;650;0"/></Properties></SceneNode>)",
                  R"(<string Name="Name" Value="8altar"/><vector3d Name="Position" Value="300;650;0"/></Properties></SceneNode>)"
                  R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="9ogre"/><vector3d Name="Position" Value="420;620;0"/></Properties></SceneNode>)"
                  R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="10dragon"/><vector3d Name="Position" Value="300;380;0"/></Properties></SceneNode>)"
                  R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="11sun"/><vector3d Name="Position" Value="680;560;0"/></Properties></SceneNode>)");
        auto part = [](const std::string& name, bool visible) {
            return R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value=")" + name +
                   R"("/><bool Name="Visible" Value=")" + (visible ? "true" : "false") + R"("/></Properties></SceneNode>)";
        };
        const std::string bar = R"(<SceneNode Type="ControlNode"><Properties><string Name="Name" Value="timing"/></Properties>)"
                                R"(<SceneNode Type="SpriteNode"><Properties><string Name="Name" Value="full"/><vector3d Name="Bounds" Value="100;8;0"/></Properties></SceneNode></SceneNode>)";
        const std::string ogre =
            R"(<SceneNode Type="GObjectOgreBossNode"><Properties><string Name="Name" Value="9ogre"/><vector3d Name="Position" Value="420;620;0"/><vector3d Name="Bounds" Value="96;96;0"/><string Name="TemplateName" Value="ogre_boss"/></Properties>)" +
            part("worker", true) + part("bullet", false) + part("blast", false) + part("smoke", false) + bar +
            part("shadow", true) + part("g1", false) + part("g2", false) + part("n1", false) + part("hit", false) +
            "</SceneNode>";
        const std::string dragon =
            R"(<SceneNode Type="GObjectDragonNode"><Properties><string Name="Name" Value="10dragon"/><vector3d Name="Position" Value="300;380;0"/><vector3d Name="Bounds" Value="96;96;0"/><string Name="TemplateName" Value="dragon"/></Properties>)" +
            part("worker", true) + part("bullet", false) + part("blast", false) + bar + part("hit", false) + "</SceneNode>";
        replaceIn(scenes / "Scene1.kscn", R"(<string Name="Name" Value="objects"/></Properties></SceneNode>)",
                  R"(<string Name="Name" Value="objects"/></Properties>)" + ogre + dragon + "</SceneNode>");
        replaceIn(scenes / "Scene1.kscn", R"(<string Name="Name" Value="buildings"/></Properties>)",
                  R"(<string Name="Name" Value="buildings"/></Properties>)"
                  R"(<SceneNode Type="GTowerNode"><Properties><string Name="Name" Value="11sun"/><vector3d Name="Position" Value="680;560;0"/><vector3d Name="Bounds" Value="64;96;0"/><string Name="TemplateName" Value="sun_tower"/></Properties></SceneNode>)");
        const auto graph = scenes / "Level1Graph.xml";
        replaceIn(graph, R"(<edge ID1="0" ID2="8"/>)",
                  R"(<edge ID1="0" ID2="8"/><edge ID1="1" ID2="9"/><edge ID1="1" ID2="10"/><edge ID1="1" ID2="11"/>)");
        replaceIn(graph, R"(<Objective Type="Obj_collect_food" Value="5" InfoStr="obj_food_5"/>)",
                  R"(<Objective Type="Obj_kill_big_ogre" Value="1" InfoStr="obj_food_5"/>)");
        return data;
    }

    static SRunnerOptions options(const std::filesystem::path& data, int level = 1)
    {
        SRunnerOptions result;
        result.dataFolder = data.string();
        result.level = level;
        result.sceneFile = "scenes/Scene1.kscn";
        result.templateFile = "scenes/TemplateCollection.kscn";
        return result;
    }
    static SRunnerOptions options(const game::test::CDataFixture& data, int level = 1)
    {
        return options(data.dir(), level);
    }
    SRunnerOptions optionsFor(const std::filesystem::path& data) const override { return options(data); }

    static std::string value(const CLevelRunner& runner, const std::string& path)
    {
        JsonValue found;
        return runner.lookup(path, found) ? found.plainText() : std::string("<none>");
    }

    // Ticks until the condition holds; false when it did not within the
    // limit (level time, not wall time).
    static bool tickUntil(CLevelRunner& runner, const std::function<bool()>& condition, unsigned limitMs = 60000)
    {
        for (unsigned spent = 0; spent <= limitMs; spent += 15)
        {
            if (condition())
                return true;
            runner.tick(15);
        }
        return condition();
    }

    static game::GEnemyController* enemies(CLevelRunner& runner) { return runner.getScene()->getEnemyController(); }
    static game::GWarriorController* warriors(CLevelRunner& runner)
    {
        return runner.getScene()->getWarriorController();
    }
    static game::GEnemyNode* enemy(CLevelRunner& runner, u32 index)
    {
        const auto& list = enemies(runner)->getEnemies();
        return index < list.size() ? list[index] : nullptr;
    }
};

TEST_F(CombatRunnerTest, TimedOgresComeEveryEnemyTimingFromTheEnemyPoint)
{
    ASSERT_TRUE(startOn(combatData(15000)));
    CLevelRunner& runner = *m_runner;
    EXPECT_EQ(play(runner, R"(
start
expect enemyCount == 0
tick 14970
expect enemies.length == 0
tick 60
expect enemies.length == 1
expect enemies.0.name == enemy0
expect enemies.0.kind == ogre
expect enemies.0.template == ogre
expect enemies.0.health == 100
expect enemies.0.damage == 12
expect enemies.0.speed == 1
expect enemies.0.spawnPoint == 0
expect enemies.0.from == 7
expect enemies.0.targetCode == 13
expect enemyCount == 1
tick 14940
expect enemies.length == 1
tick 60
expect enemies.length == 2
expect enemies.1.name == enemy1
expect enemyCount == 2
)"),
              "");
}

TEST_F(CombatRunnerTest, NoTimedEnemiesWhenTheTimingIsMinusTenThousand)
{
    ASSERT_TRUE(startOn(combatData(-10000)));
    CLevelRunner& runner = *m_runner;
    EXPECT_EQ(play(runner, R"(
start
tick 15 x6000
expect enemies.length == 0
expect enemySpawnCountdown == -10000
)"),
              "");
}

// Each kind with its template, health, damage, speed and super flag; an
// unknown kind text is an ogre that keeps its text.
TEST_F(CombatRunnerTest, KindsSpawnWithTheirTemplateHealthDamageAndSpeed)
{
    struct SCase
    {
        const char* kind;
        const char* templateName;
        int health;
        int damage;
        double speed;
        bool isSuper;
    };
    const SCase cases[] = {
        {"ogre", "ogre", 100, 16, 1.5, false},        {"birdman", "birdman", 100, 15, 2.5, false},
        {"ent", "ent", 180, 22, 1.0, false},          {"yeti", "yeti", 200, 20, 1.2, false},
        {"golem", "golem", 150, 300, 1.0, false},     {"supergolem", "golem", 200, 300, 1.0, true},
        {"superent", "ent", 300, 20, 1.0, true},      {"troll", "ogre", 100, 16, 1.5, false},
    };
    ASSERT_TRUE(startOn(combatData()));
    CLevelRunner& runner = *m_runner;
    ASSERT_EQ(play(runner, "start"), "");
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.kind);
        ASSERT_EQ(play(runner, std::string("enemy 0 ") + c.kind), "");
        game::GEnemyNode* spawned = enemies(runner)->getEnemies()[enemies(runner)->getEnemies().size() - 1];
        EXPECT_EQ(std::string(spawned->getKindName().c_str()), c.kind);
        EXPECT_EQ(std::string(spawned->getTemplateName().getText().c_str()), c.templateName);
        EXPECT_EQ(spawned->getHealth(), c.health);
        EXPECT_EQ(spawned->getMaxHealth(), c.health);
        EXPECT_EQ(spawned->getDamage(), c.damage);
        EXPECT_FLOAT_EQ(spawned->getSpeed(), static_cast<float>(c.speed));
        EXPECT_EQ(spawned->isSuper(), c.isSuper);
        // The look came from the kind's template.
        ASSERT_NE(spawned->getTemplateRoot(), nullptr);
        EXPECT_NE(spawned->getTemplateRoot()->findChild(core::NameId("zone"), 1), nullptr);
    }
    EXPECT_EQ(enemies(runner)->getEnemyCount(), 8);
    // An enemy point the level does not have adds nothing.
    EXPECT_NE(play(runner, "enemy 1 ogre"), "");
    EXPECT_EQ(enemies(runner)->getEnemyCount(), 8);
}

TEST_F(CombatRunnerTest, OgreBlocksAFreeFieldCancelsItsOrdersAndRelaxesAfterThreeSeconds)
{
    ASSERT_TRUE(startOn(combatData()));
    CLevelRunner& runner = *m_runner;
    ASSERT_EQ(play(runner, "start\nenemy 0 ogre"), "");
    game::GEnemyNode* ogre = enemy(runner, 0);
    ASSERT_NE(ogre, nullptr);
    game::GFieldNode* field = ogre->getTargetField();
    ASSERT_NE(field, nullptr);
    const std::string name = field->getName().getText().c_str();
    // Workers are ordered to the field the ogre heads for: one goes, the
    // other orders wait for him.
    ASSERT_EQ(play(runner, "order harvest " + name + " 0\norder harvest " + name + " 0\ntick 60"), "");
    game::GObjectCastleNode* castle = runner.getScene()->getCastle();
    ASSERT_EQ(castle->getFieldWorkers().size(), 1u);

    ASSERT_TRUE(tickUntil(runner, [&] { return ogre->getState() == game::ES_AT_TARGET; }));
    EXPECT_TRUE(field->isBlocked());
    EXPECT_TRUE(ogre->holdsField());
    EXPECT_EQ(std::string(ogre->getAnimationPrefix().c_str()), "work_");
    // Every job there is cancelled: queued orders dropped, workers home.
    for (game::GCastlePeopleNode* record : castle->getOrders())
        EXPECT_NE(record->targetField, field);
    for (game::GCastlePeopleNode* walker : castle->getFieldWorkers())
        EXPECT_EQ(walker->state, game::WS_GOING_HOME);

    // Settles 3000 ms after it arrived, and stays.
    ASSERT_TRUE(tickUntil(runner, [&] { return ogre->getAtTargetTimer() >= 2900; }, 4000));
    EXPECT_EQ(std::string(ogre->getAnimationPrefix().c_str()), "work_");
    ASSERT_TRUE(tickUntil(runner, [&] { return ogre->getAtTargetTimer() == -1; }, 200));
    EXPECT_EQ(std::string(ogre->getAnimationPrefix().c_str()), "before_relax");
    EXPECT_EQ(std::string(ogre->getDirectionName().c_str()), "");
    runner.tick(10000);
    EXPECT_EQ(ogre->getState(), game::ES_AT_TARGET);
    EXPECT_TRUE(field->isBlocked());
}

// The only worker is out on the other field while the player queues work
// on the field an ogre heads for: the ogre takes it, the queued orders go
// and so do the markers they showed, so nobody is promised to the field.
TEST_F(CombatRunnerTest, OrdersQueuedOnAFieldAnOgreTakesLeaveNoMarkers)
{
    ASSERT_TRUE(startOn(combatData()));
    CLevelRunner& runner = *m_runner;
    ASSERT_EQ(play(runner, "start\nenemy 0 ogre"), "");
    game::GEnemyNode* ogre = enemy(runner, 0);
    ASSERT_NE(ogre, nullptr);
    game::GFieldNode* field = ogre->getTargetField();
    ASSERT_NE(field, nullptr);
    const std::string name = field->getName().getText().c_str();
    const std::string other = name == "2field" ? "3field" : "2field";
    ASSERT_EQ(play(runner, "order harvest " + other + " 0\ntick 60"), "");
    game::GObjectCastleNode* castle = runner.getScene()->getCastle();
    ASSERT_EQ(castle->getWorkersAtHome(), 0u);
    ASSERT_EQ(play(runner, "order harvest " + name + " 0\norder harvest " + name + " 0\ntick 60"), "");
    ASSERT_EQ(castle->getOrders().size(), 2u);
    ASSERT_EQ(field->getMarkedWorkers(), 2);

    // The ogre's arrival, before the worker is back.
    field->block(core::stringc("ogre"), false);
    castle->cancelFieldOrders(field->getPointId());
    EXPECT_EQ(castle->getOrders().size(), 0u);
    EXPECT_EQ(field->getMarkedWorkers(), 0);
    EXPECT_EQ(field->getPlacedWorkers(), 0);
}

TEST_F(CombatRunnerTest, GolemWalksToTheCastlePointAndBackAgainAndAgain)
{
    ASSERT_TRUE(startOn(combatData()));
    CLevelRunner& runner = *m_runner;
    EXPECT_EQ(play(runner, R"(
start
enemy 0 golem
expect enemies.0.targetCode == 14
expect enemies.0.from == 7
expect enemies.0.to == 0
)"),
              "");
    game::GEnemyNode* golem = enemy(runner, 0);
    ASSERT_TRUE(tickUntil(runner, [&] { return golem->getState() == game::ES_RETURNING; }));
    EXPECT_EQ(golem->getFromPoint(), 0);
    EXPECT_EQ(golem->getToPoint(), 7);
    ASSERT_TRUE(tickUntil(runner, [&] { return golem->getState() == game::ES_WALKING; }));
    EXPECT_EQ(golem->getFromPoint(), 7);
    EXPECT_EQ(golem->getToPoint(), 0);
    EXPECT_EQ(golem->getTargetCode(), game::ETC_CASTLE);
    for (game::GFieldNode* field : runner.getScene()->getFields())
        EXPECT_FALSE(field->isBlocked());
}

// A yeti leaves its field after 3000 ms; when another enemy holds that field
// later, the yeti's death does not free it.
TEST_F(CombatRunnerTest, DyingEnemyFreesOnlyTheFieldItHolds)
{
    ASSERT_TRUE(startOn(combatData()));
    CLevelRunner& runner = *m_runner;
    ASSERT_EQ(play(runner, "start\nenemy 0 yeti"), "");
    game::GEnemyNode* yeti = enemy(runner, 0);
    game::GFieldNode* field = yeti->getTargetField();
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(tickUntil(runner, [&] { return yeti->getState() == game::ES_AT_TARGET; }));
    ASSERT_TRUE(field->isBlocked());
    ASSERT_TRUE(tickUntil(runner, [&] { return yeti->getState() == game::ES_RETURNING; }, 4000));
    EXPECT_FALSE(yeti->holdsField());
    EXPECT_EQ(yeti->getTargetField(), field);
    // Someone else holds the field now.
    field->unblock();
    field->block(core::stringc("ogre"), false);
    ASSERT_EQ(play(runner, "damage enemy0 1000"), "");
    EXPECT_EQ(yeti->getState(), game::ES_DYING);
    EXPECT_TRUE(field->isBlocked());
}

TEST_F(CombatRunnerTest, DyingOnItsFieldFreesIt)
{
    ASSERT_TRUE(startOn(combatData()));
    CLevelRunner& runner = *m_runner;
    ASSERT_EQ(play(runner, "start\nenemy 0 ogre"), "");
    game::GEnemyNode* ogre = enemy(runner, 0);
    game::GFieldNode* field = ogre->getTargetField();
    ASSERT_TRUE(tickUntil(runner, [&] { return ogre->getState() == game::ES_AT_TARGET; }));
    ASSERT_TRUE(field->isBlocked());
    EXPECT_EQ(play(runner, R"(
damage enemy0 60
expect enemies.0.health == 40
expect enemies.0.timing == true
damage enemy0 60
expect enemies.0.state == 3
expect enemies.0.prefix == death_
expect enemyCount == 0
expect enemiesKilled == 1
# A dying enemy takes no more damage and counts no second kill.
damage enemy0 60
expect enemies.0.health == -20
expect enemiesKilled == 1
tick 2880
expect enemies.length == 1
tick 150
expect enemies.length == 0
)"),
              "");
    EXPECT_FALSE(field->isBlocked());
}

TEST_F(CombatRunnerTest, FrostHalvesTheSpeedForFourSecondsAndASecondFrostOnlyRenewsTheTime)
{
    ASSERT_TRUE(startOn(combatData()));
    CLevelRunner& runner = *m_runner;
    EXPECT_EQ(play(runner, R"(
start
enemy 0 ogre
freeze enemy0
expect enemies.0.frozen == true
expect enemies.0.speed == 0.75
tick 2010
freeze enemy0
expect enemies.0.speed == 0.75
tick 3900
expect enemies.0.frozen == true
tick 200
expect enemies.0.frozen == false
expect enemies.0.speed == 1.5
)"),
              "");
}

TEST_F(CombatRunnerTest, AddWarriorMakesTheStagesWarriorAndSendsItToTheWarriorPoint)
{
    struct SCase
    {
        int level;
        const char* templateName;
        int health;
    };
    for (const SCase& c : {SCase{1, "warrior", 100}, SCase{10, "warrior", 100}, SCase{11, "warrior_lvl2", 130},
                           SCase{30, "warrior_lvl2", 130}, SCase{31, "warrior_lvl3", 200}, SCase{50, "warrior_lvl3", 200}})
    {
        SCOPED_TRACE(c.level);
        auto data = combatData(-10000, c.level);
        CLevelRunner runner(options(data, c.level));
        ASSERT_TRUE(started(runner));
        EXPECT_EQ(play(runner, std::string(R"(
start
add_warrior
expect warriorCount == 1
expect warriors.0.name == warrior0
expect warriors.0.template == )") + c.templateName + R"(
expect warriors.0.health == )" + std::to_string(c.health) + R"(
expect warriors.0.maxHealth == )" + std::to_string(c.health) + R"(
expect warriors.0.state == 0
expect warriors.0.speed == 1.5
expect warriors.0.to == 1
expect cues contains Add_Warrior
)"),
                  "");
    }
}

TEST_F(CombatRunnerTest, WarriorEngagesAnEnemyInItsZoneAndTheKillCountsOnce)
{
    ASSERT_TRUE(startOn(combatData()));
    CLevelRunner& runner = *m_runner;
    ASSERT_EQ(play(runner, "start\nadd_warrior\ntick 3000\nenemy 0 ogre"), "");
    game::GWarriorNode* warrior = warriors(runner)->getWarriors()[0];
    game::GEnemyNode* ogre = enemy(runner, 0);
    ASSERT_TRUE(tickUntil(runner, [&] { return warrior->getState() == game::WRS_FIGHTING; }));
    EXPECT_EQ(warrior->getEnemy(), ogre);
    EXPECT_EQ(ogre->getOpponent(), warrior);
    EXPECT_EQ(ogre->getState(), game::ES_FIGHTING);
    EXPECT_TRUE(warrior->isEngaged());
    EXPECT_EQ(std::string(warrior->getAnimationPrefix().c_str()), "work_");
    // Three blows of 40 kill the ogre; it hits back for 16 a second.
    ASSERT_TRUE(tickUntil(runner, [&] { return warrior->getState() == game::WRS_PATROLLING; }, 5000));
    EXPECT_EQ(ogre->getState(), game::ES_DYING);
    EXPECT_EQ(warriors(runner)->getEnemiesKilled(), 1);
    EXPECT_LT(warrior->getHealth(), 100);
    EXPECT_GT(warrior->getHealth(), 0);
    EXPECT_EQ(warrior->getEnemy(), nullptr);
    EXPECT_FALSE(warrior->isEngaged());
    runner.tick(5000);
    EXPECT_EQ(enemies(runner)->getEnemies().size(), 0u);
    EXPECT_EQ(warriors(runner)->getEnemiesKilled(), 1);
}

// A tower's shot kills the enemy between the warrior's blows: the warrior's
// next blow finds it dying and ends the fight, and the kill counts once.
TEST_F(CombatRunnerTest, KillByATowerDuringAFightCountsOnce)
{
    ASSERT_TRUE(startOn(combatData()));
    CLevelRunner& runner = *m_runner;
    ASSERT_EQ(play(runner, "start\nadd_warrior\ntick 3000\nenemy 0 yeti"), "");
    game::GWarriorNode* warrior = warriors(runner)->getWarriors()[0];
    ASSERT_TRUE(tickUntil(runner, [&] { return warrior->getState() == game::WRS_FIGHTING; }));
    EXPECT_EQ(play(runner, R"(
damage enemy0 1000
expect enemiesKilled == 1
tick 1200
expect warriors.0.state == 0
expect enemiesKilled == 1
)"),
              "");
}

TEST_F(CombatRunnerTest, KnockedOutWarriorRunsHomeHealsTenSecondsAndComesBack)
{
    ASSERT_TRUE(startOn(combatData()));
    CLevelRunner& runner = *m_runner;
    ASSERT_EQ(play(runner, "start\nadd_warrior\ntick 3000\nenemy 0 golem"), "");
    game::GWarriorNode* warrior = warriors(runner)->getWarriors()[0];
    ASSERT_TRUE(tickUntil(runner, [&] { return warrior->getState() == game::WRS_FIGHTING; }));
    // The golem's first blow (300) knocks the warrior out.
    ASSERT_TRUE(tickUntil(runner, [&] { return warrior->getState() == game::WRS_RUNNING_HOME; }, 1100));
    EXPECT_EQ(value(runner, "warriors.0.health"), "100");
    EXPECT_EQ(value(runner, "warriors.0.prefix"), "fast_");
    EXPECT_EQ(value(runner, "warriors.0.speed"), "8");
    EXPECT_EQ(value(runner, "warriors.0.healthSign"), "true");
    EXPECT_EQ(value(runner, "warriors.0.timing"), "false");
    EXPECT_NEAR(std::stod(value(runner, "warriors.0.bar")), 0.4, 1e-5);
    EXPECT_EQ(value(runner, "enemies.0.state"), "0");
    EXPECT_GE(count(runner.getCuesPlayed(), "Warrior_Scary"), 1);
    ASSERT_TRUE(tickUntil(runner, [&] { return warrior->getState() == game::WRS_HEALING; }, 5000));
    EXPECT_FALSE(warrior->isVisible());
    ASSERT_TRUE(tickUntil(runner, [&] { return warrior->getWaitTimer() >= 9900; }, 10000));
    EXPECT_EQ(warrior->getState(), game::WRS_HEALING);
    ASSERT_TRUE(tickUntil(runner, [&] { return warrior->getState() == game::WRS_PATROLLING; }, 200));
    EXPECT_TRUE(warrior->isVisible());
    EXPECT_EQ(value(runner, "warriors.0.healthSign"), "false");
    EXPECT_EQ(value(runner, "warriors.0.bar"), "40");
    EXPECT_EQ(value(runner, "warriors.0.health"), "100");
}

// Sent home by the player, a warrior heals 1500 ms hidden in the castle; an
// enemy that appears at the castle meanwhile starts no fight with it.
TEST_F(CombatRunnerTest, HealingWarriorStartsNoFightAndComesOutAfterTheQuickHeal)
{
    ASSERT_TRUE(startOn(combatData(-10000, 1, true)));
    CLevelRunner& runner = *m_runner;
    ASSERT_EQ(play(runner, "start\nadd_warrior"), "");
    game::GWarriorNode* warrior = warriors(runner)->getWarriors()[0];
    // At full health the press does nothing.
    ASSERT_EQ(play(runner, "heal warrior0\nexpect warriors.0.state == 0"), "");
    warriors(runner)->damageWarrior(warrior, 10);
    ASSERT_EQ(play(runner, "heal warrior0\nexpect warriors.0.state == 3\nexpect warriors.0.quickHeal == true"), "");
    ASSERT_TRUE(tickUntil(runner, [&] { return warrior->getState() == game::WRS_HEALING; }));
    EXPECT_FALSE(warrior->isVisible());
    // An ogre comes out at the castle's point, inside the hidden warrior's
    // reach.
    ASSERT_EQ(play(runner, "enemy 1 ogre"), "");
    game::GEnemyNode* ogre = enemy(runner, 0);
    runner.tick(300);
    EXPECT_EQ(warrior->getState(), game::WRS_HEALING);
    EXPECT_NE(ogre->getState(), game::ES_FIGHTING);
    ASSERT_TRUE(tickUntil(runner, [&] { return warrior->isVisible(); }, 1500));
    EXPECT_EQ(warrior->getHealth(), warrior->getMaxHealth());
    EXPECT_NE(warrior->getState(), game::WRS_HEALING);
}

// The enemy a warrior runs to is killed and taken off the level before the
// warrior arrives: the warrior goes back to patrolling (and, under the
// sanitizers, reads nothing that was freed).
TEST_F(CombatRunnerTest, WarriorSentToAnEnemyThatIsRemovedMeanwhileGoesBackToPatrol)
{
    ASSERT_TRUE(startOn(combatData()));
    CLevelRunner& runner = *m_runner;
    ASSERT_EQ(play(runner, "start\nadd_warrior\nenemy 0 ogre\nsend_warrior enemy0"), "");
    game::GWarriorNode* warrior = warriors(runner)->getWarriors()[0];
    EXPECT_EQ(warrior->getState(), game::WRS_RUNNING_TO_ENEMY);
    EXPECT_EQ(value(runner, "enemies.0.g1"), "true");
    EXPECT_EQ(value(runner, "warriors.0.speed"), "8");
    ASSERT_EQ(play(runner, "damage enemy0 1000\ntick 3100\nexpect enemies.length == 0"), "");
    ASSERT_TRUE(tickUntil(runner, [&] { return warrior->getState() == game::WRS_PATROLLING; }));
    EXPECT_EQ(warrior->getEnemy(), nullptr);
    EXPECT_EQ(warriors(runner)->getEnemiesKilled(), 1);
}

// The enemy a warrior runs to (walking, or settled on the field it took)
// dies on his way and still lies there when he arrives: he goes back to
// patrolling at walking pace and leaves the dying enemy alone.
TEST_F(CombatRunnerTest, WarriorSentToAnEnemyThatDiesOnHisWayGoesBackToPatrol)
{
    auto data = combatData();
    for (const bool settled : {false, true})
    {
        CLevelRunner runner(options(data));
        ASSERT_TRUE(started(runner));
        ASSERT_EQ(play(runner, "start\nadd_warrior\nenemy 0 ogre"), "");
        game::GEnemyNode* ogre = enemy(runner, 0);
        if (settled)
        {
            ASSERT_TRUE(tickUntil(runner, [&] { return ogre->getState() == game::ES_AT_TARGET; }));
        }
        ASSERT_EQ(play(runner, "send_warrior enemy0\ndamage enemy0 1000"), "");
        game::GWarriorNode* warrior = warriors(runner)->getWarriors()[0];
        ASSERT_TRUE(ogre->isDying());
        ASSERT_EQ(warrior->getState(), game::WRS_RUNNING_TO_ENEMY) << settled;
        ASSERT_TRUE(tickUntil(runner, [&] { return warrior->getState() != game::WRS_RUNNING_TO_ENEMY; }, 2500));
        // He came while the enemy still lay dying on the level.
        ASSERT_EQ(enemy(runner, 0), ogre) << settled;
        EXPECT_EQ(warrior->getState(), game::WRS_PATROLLING) << settled;
        EXPECT_EQ(warrior->getSpeed(), 1.5f) << settled;
        EXPECT_EQ(warrior->getAnimationPrefix(), core::stringc()) << settled;
        EXPECT_FALSE(warrior->isEngaged()) << settled;
        EXPECT_EQ(warrior->getEnemy(), nullptr) << settled;
        // Nor does he take it up while it lies there.
        bool fought = false;
        EXPECT_TRUE(tickUntil(runner, [&] {
            fought = fought || warrior->getState() == game::WRS_FIGHTING;
            return enemy(runner, 0) != ogre;
        }, 3500));
        EXPECT_FALSE(fought) << settled;
        EXPECT_EQ(warriors(runner)->getEnemiesKilled(), 1) << settled;
    }
}

// The level is won while one warrior fights an ogre and another runs at a
// second one: the end kills both ogres and stops the units.  The warriors
// let the bodies go and fall silent, however long the won level stays
// drawn beneath its results.
TEST_F(CombatRunnerTest, LevelWonDuringAFightLeavesTheWarriorsSilentAndFreeOfTheBodies)
{
    ASSERT_TRUE(startOn(combatData()));
    CLevelRunner& runner = *m_runner;
    ASSERT_EQ(play(runner, "start\nadd_warrior\ntick 3000\nenemy 0 ogre"), "");
    game::GWarriorNode* fighter = warriors(runner)->getWarriors()[0];
    ASSERT_TRUE(tickUntil(runner, [&] { return fighter->getState() == game::WRS_FIGHTING; }));
    ASSERT_EQ(play(runner, "add_warrior\nenemy 0 ogre\nsend_warrior enemy1"), "");
    game::GWarriorNode* runnerUp = warriors(runner)->getWarriors()[1];
    ASSERT_EQ(runnerUp->getState(), game::WRS_RUNNING_TO_ENEMY);
    ASSERT_EQ(fighter->getState(), game::WRS_FIGHTING);
    ASSERT_TRUE(fighter->getSoundNode()->isPlaying());

    ASSERT_EQ(play(runner, "stock food 5\nwait 1000 end.started == true\nexpect enemiesKilled == 2"), "");
    const long asked = count(runner.getCuesPlayed(), "Warrior_Attack");
    ASSERT_EQ(play(runner, "wait 10000 end.resultsOpened == true\ntick 20000"), "");
    EXPECT_EQ(count(runner.getCuesPlayed(), "Warrior_Attack"), asked);
    for (game::GWarriorNode* warrior : warriors(runner)->getWarriors())
    {
        SCOPED_TRACE(warrior->getName().getText().c_str());
        EXPECT_FALSE(warrior->getSoundNode()->isPlaying());
        EXPECT_EQ(warrior->getState(), game::WRS_PATROLLING);
        EXPECT_FALSE(warrior->isEngaged());
        EXPECT_EQ(warrior->getEnemy(), nullptr);
    }
}

// While the build menu is open the warriors, like the enemies, take no
// presses; closing it gives them back, however often input was switched off.
TEST_F(CombatRunnerTest, WarriorsFollowTheLevelInputSwitch)
{
    ASSERT_TRUE(startOn(combatData()));
    CLevelRunner& runner = *m_runner;
    ASSERT_EQ(play(runner, "start\nadd_warrior\nadd_warrior\nenemy 0 ogre"), "");
    game::GGamePlayScene* level = runner.getScene();
    const auto& list = warriors(runner)->getWarriors();
    ASSERT_EQ(list.size(), 2u);
    auto unitsHittable = [&](bool expected) {
        for (game::GWarriorNode* warrior : list)
            EXPECT_EQ(warrior->canBeHit(), expected) << warrior->getName().getText().c_str();
        EXPECT_EQ(enemy(runner, 0)->canBeHit(), expected);
    };
    unitsHittable(true);
    ASSERT_EQ(play(runner, "press 6buildplace\nexpect selected == 6buildplace"), "");
    unitsHittable(false);
    level->setObjectsEnabled(false);
    unitsHittable(false);
    level->setObjectsEnabled(true);
    unitsHittable(true);
}

TEST_F(CombatRunnerTest, PressOnABirdmanOnlyShowsTheRefusal)
{
    ASSERT_TRUE(startOn(combatData()));
    CLevelRunner& runner = *m_runner;
    EXPECT_EQ(play(runner, R"(
start
add_warrior
enemy 0 birdman
send_warrior enemy0
expect warriors.0.state == 0
expect enemies.0.g1 == false
)"),
              "");
}

TEST_F(CombatRunnerTest, SpeedSpellStopsAtTwentySecondsAndIsReadyAtForty)
{
    ASSERT_TRUE(startOn(combatData()));
    CLevelRunner& runner = *m_runner;
    EXPECT_EQ(play(runner, R"(
start
expect mainAltar.broken == true
expect mainAltar.speed.shown == false
repair_altar
expect mainAltar.broken == false
expect mainAltar.speed.shown == true
expect mainAltar.grow.shown == false
expect mainAltar.attack.shown == false
expect totals.repaired == 1
cast speed
expect workSpeedFactor == 3
expect mainAltar.speed.active == true
expect mainAltar.speed.enabled == false
expect cues contains Skill_Work
)"),
              "");
    // The cool-down counts by whole updates (every 30 ms).
    runner.tick(19905);
    EXPECT_EQ(count(runner.getCuesPlayed(), "Skill_Stop"), 0);
    EXPECT_EQ(value(runner, "workSpeedFactor"), "3");
    runner.tick(90);
    EXPECT_EQ(count(runner.getCuesPlayed(), "Skill_Stop"), 1);
    EXPECT_EQ(value(runner, "workSpeedFactor"), "1");
    runner.tick(19905);
    EXPECT_EQ(count(runner.getCuesPlayed(), "Skill_Ready"), 0);
    EXPECT_EQ(value(runner, "mainAltar.speed.active"), "true");
    runner.tick(90);
    EXPECT_EQ(count(runner.getCuesPlayed(), "Skill_Ready"), 1);
    EXPECT_EQ(value(runner, "mainAltar.speed.active"), "false");
    EXPECT_EQ(value(runner, "mainAltar.speed.enabled"), "true");
    EXPECT_EQ(count(runner.getCuesPlayed(), "Skill_Stop"), 1);
}

// The broken altar takes a repair order only with 3 wood and no worker on
// the way; a worker repairs it for 3 wood and its spell buttons show.
TEST_F(CombatRunnerTest, BrokenAltarIsRepairedByAWorkerForThreeWood)
{
    ASSERT_TRUE(startOn(combatData()));
    CLevelRunner& runner = *m_runner;
    ASSERT_EQ(play(runner, "start\nstock wood 2"), "");
    game::GMainAltarNode* altar = runner.getScene()->getMainAltar();
    ASSERT_NE(altar, nullptr);
    EXPECT_EQ(altar->getKind(), 4);
    EXPECT_FALSE(altar->canOrderRepair());
    ASSERT_EQ(play(runner, "stock wood 3"), "");
    ASSERT_TRUE(altar->canOrderRepair());
    runner.getScene()->getCastle()->orderWork(altar, altar->getKind());
    runner.tick(60);
    // The worker is on his way: no second order.
    EXPECT_FALSE(altar->canOrderRepair());
    EXPECT_EQ(value(runner, "stock.wood"), "0");
    ASSERT_TRUE(tickUntil(runner, [&] { return !altar->isBroken(); }, 20000));
    EXPECT_EQ(value(runner, "totals.repaired"), "1");
    EXPECT_EQ(value(runner, "mainAltar.speed.shown"), "true");
    EXPECT_FALSE(altar->canOrderRepair());
}

TEST_F(CombatRunnerTest, SpellsOfferedByLevelNumber)
{
    struct SCase
    {
        int level;
        bool grow;
        bool attack;
    };
    for (const SCase& c : {SCase{30, false, false}, SCase{31, true, false}, SCase{40, true, false}, SCase{41, true, true}})
    {
        SCOPED_TRACE(c.level);
        auto data = combatData(-10000, c.level);
        CLevelRunner runner(options(data, c.level));
        ASSERT_TRUE(started(runner));
        ASSERT_EQ(play(runner, "start\nrepair_altar"), "");
        EXPECT_EQ(value(runner, "mainAltar.speed.shown"), "true");
        EXPECT_EQ(value(runner, "mainAltar.grow.shown"), c.grow ? "true" : "false");
        EXPECT_EQ(value(runner, "mainAltar.attack.shown"), c.attack ? "true" : "false");
    }
}

TEST_F(CombatRunnerTest, AttackSpellStrikesEveryLivingEnemyAndIsReadyAfterThirtySeconds)
{
    auto data = combatData(-10000, 41);
    CLevelRunner runner(options(data, 41));
    ASSERT_TRUE(started(runner));
    EXPECT_EQ(play(runner, R"(
start
repair_altar
enemy 0 ogre
enemy 0 golem
enemy 0 superent
cast attack
expect enemies.0.state == 3
expect enemies.1.state == 3
expect enemies.2.state == 3
expect enemiesKilled == 3
expect golemsKilled == 1
expect mainAltar.attack.active == true
)"),
              "");
    // A bolt strikes where each enemy stands; the fourth stays idle, and
    // all of them are gone a second later.
    scene::CSceneNode* hud = runner.getScene()->getInterfaceScene();
    scene::CBaseNode* lightning = hud ? hud->findChild(core::NameId("lightning"), 1) : nullptr;
    ASSERT_NE(lightning, nullptr);
    for (u32 i = 0; i < 4; ++i)
    {
        scene::CBaseNode* strike = lightning->findChild(core::NameId(("strike" + std::to_string(i + 1)).c_str()), 1);
        ASSERT_NE(strike, nullptr);
        EXPECT_EQ(strike->isVisible(), i < 3) << i;
        if (i < 3)
        {
            game::GEnemyNode* struck = enemy(runner, i);
            struck->updateAbsoluteTransformation();
            strike->updateAbsoluteTransformation();
            EXPECT_NEAR(strike->getAbsolutePosition().x, struck->getAbsolutePosition().x, 0.01f) << i;
            EXPECT_NEAR(strike->getAbsolutePosition().y, struck->getAbsolutePosition().y, 0.01f) << i;
        }
    }
    runner.tick(1000);
    for (u32 i = 0; i < lightning->getChildCount(); ++i)
        EXPECT_FALSE(lightning->getChild(i)->isVisible()) << i;
    runner.tick(28910);
    EXPECT_EQ(count(runner.getCuesPlayed(), "Skill_Ready"), 0);
    runner.tick(90);
    EXPECT_EQ(count(runner.getCuesPlayed(), "Skill_Ready"), 1);
    EXPECT_EQ(value(runner, "mainAltar.attack.enabled"), "true");
}

// An enemy calls first between 5000 and 8000 ms after it came, then every
// 7000 to 10000 ms; a dying one is silent.
TEST_F(CombatRunnerTest, EnemyCallsEveryFewSecondsUntilItDies)
{
    ASSERT_TRUE(startOn(combatData()));
    CLevelRunner& runner = *m_runner;
    ASSERT_EQ(play(runner, "start\nenemy 0 yeti"), "");
    game::GGamePlayScene* level = runner.getScene();
    const u32 spawned = level->getElapsed();
    auto calls = [&] { return count(runner.getCuesPlayed(), "Yeti"); };
    ASSERT_TRUE(tickUntil(runner, [&] { return calls() == 1; }, 9000));
    const u32 first = level->getElapsed();
    EXPECT_GE(first - spawned, 4970u);
    EXPECT_LE(first - spawned, 8060u);
    ASSERT_TRUE(tickUntil(runner, [&] { return calls() == 2; }, 11000));
    const u32 second = level->getElapsed();
    EXPECT_GE(second - first, 6970u);
    EXPECT_LE(second - first, 10060u);
    ASSERT_EQ(play(runner, "damage enemy0 1000"), "");
    runner.tick(2900);
    EXPECT_EQ(calls(), 2);
}

// A worker sent to the field an ogre comes to meets it within its reach
// before the ogre arrives: he is hit and runs home.
TEST_F(CombatRunnerTest, OgreHitsTheWorkerInItsReachAndHeRunsHome)
{
    ASSERT_TRUE(startOn(combatData()));
    CLevelRunner& runner = *m_runner;
    // The ogre needs about 12 s to its field; the worker is sent so that he
    // works there when it comes.
    ASSERT_EQ(play(runner, "start\nenemy 0 ogre\ntick 8000"), "");
    game::GEnemyNode* ogre = enemy(runner, 0);
    const std::string name = ogre->getTargetField()->getName().getText().c_str();
    ASSERT_EQ(play(runner, "order harvest " + name + " 0\ntick 60"), "");
    game::GObjectCastleNode* castle = runner.getScene()->getCastle();
    ASSERT_EQ(castle->getFieldWorkers().size(), 1u);
    // The castle drops its record once he is home: keep him for the checks.
    core::ref_ptr<game::GCastlePeopleNode> worker(castle->getFieldWorkers()[0]);
    ASSERT_TRUE(tickUntil(runner, [&] { return worker->fled || ogre->getState() == game::ES_AT_TARGET; }, 8000));
    EXPECT_TRUE(worker->fled);
    EXPECT_EQ(worker->state, game::WS_GOING_HOME);
    EXPECT_GE(count(runner.getCuesPlayed(), "Scary"), 1);
}

// A worker sent out and an enemy that comes in the same frame are far
// apart (the castle and the enemy point): he is not hit, though neither of
// them has been drawn where it stands yet.
TEST_F(CombatRunnerTest, WorkerSentOutInTheFrameAnEnemyComesIsNotHitByIt)
{
    ASSERT_TRUE(startOn(combatData(3000)));
    CLevelRunner& runner = *m_runner;
    ASSERT_EQ(play(runner, "start"), "");
    // The order waits for the castle's next frame, the one in which the
    // timed ogre comes.
    ASSERT_TRUE(tickUntil(runner, [&] { return enemies(runner)->getSpawnCountdown() <= 30; }, 5000));
    ASSERT_EQ(enemies(runner)->getEnemyCount(), 0);
    ASSERT_EQ(play(runner, "order harvest 2field 0"), "");
    game::GObjectCastleNode* castle = runner.getScene()->getCastle();
    ASSERT_TRUE(tickUntil(runner, [&] { return enemies(runner)->getEnemyCount() > 0; }, 100));
    ASSERT_EQ(castle->getFieldWorkers().size(), 1u) << "the worker went out in the ogre's first frame";
    core::ref_ptr<game::GCastlePeopleNode> worker(castle->getFieldWorkers()[0]);
    EXPECT_FALSE(worker->fled);
    EXPECT_EQ(worker->state, game::WS_GOING_OUT);
    EXPECT_EQ(count(runner.getCuesPlayed(), "Scary"), 0);
    ASSERT_EQ(play(runner, "tick 300"), "");
    EXPECT_FALSE(worker->fled);
    EXPECT_EQ(worker->state, game::WS_GOING_OUT);
}

// A player presses the figures of enemies and warriors: a press on an ogre
// sends the warrior after it, a press on the wounded warrior sends him home
// to heal.
TEST_F(CombatRunnerTest, APlayerPressesTheFiguresOfAnEnemyAndAWarrior)
{
    auto data = combatData();
    SRunnerOptions playerOptions = options(data);
    playerOptions.player = true;
    CLevelRunner runner(playerOptions);
    ASSERT_NO_FATAL_FAILURE(meetAnOgreInPlayerMode(runner));
    game::GWarriorNode* warrior = warriors(runner)->getWarriors()[0];
    ASSERT_EQ(warrior->getState(), game::WRS_PATROLLING);

    EXPECT_EQ(play(runner, "click enemy0\n"), "");
    EXPECT_FALSE(runner.wasRefused());
    EXPECT_EQ(warrior->getState(), game::WRS_RUNNING_TO_ENEMY);

    ASSERT_TRUE(tickUntil(runner, [&] { return enemies(runner)->getEnemyCount() == 0; }, 30000));
    ASSERT_TRUE(tickUntil(runner, [&] { return warrior->getState() == game::WRS_PATROLLING; }, 5000));
    ASSERT_LT(warrior->getHealth(), warrior->getMaxHealth());
    EXPECT_EQ(play(runner, "click warrior0\n"), "");
    EXPECT_FALSE(runner.wasRefused());
    EXPECT_EQ(warrior->getState(), game::WRS_RUNNING_HOME);
}

// The mouse as the level gets it: where the pointer went and where the
// left button went down, each with the game time it came at.
class CPointerRecorder : public IEventHandler
{
public:
    struct SEntry
    {
        bool down;
        s32 x, y;
        u32 at;
    };
    CPointerRecorder() { m_categoryMask = EC_ALL; }
    bool onEvent(CEvent* event) override
    {
        if (auto* update = eventCast<CEventSystemFlowUpdate>(event))
            time += update->elapsed;
        else if (auto* move = eventCast<CEventInputMouseMove>(event))
            entries.push_back({false, move->x, move->y, time});
        else if (auto* down = eventCast<CEventInputMouseLeftDown>(event))
            entries.push_back({true, down->x, down->y, time});
        return false;
    }
    u32 time = 0;
    std::vector<SEntry> entries;
};

// A player's press on a walking enemy aims at the middle of its figure, so
// the pointer is still on the figure after resting there, and the button
// goes down where the pointer rested 300 ms.
TEST_F(CombatRunnerTest, APlayersPressOnAWalkingEnemyRestsWhereItPresses)
{
    auto data = combatData();
    SRunnerOptions playerOptions = options(data);
    playerOptions.player = true;
    CLevelRunner runner(playerOptions);
    ASSERT_NO_FATAL_FAILURE(meetAnOgreInPlayerMode(runner));
    game::GEnemyNode* ogre = enemy(runner, 0);
    ASSERT_EQ(ogre->getState(), game::ES_WALKING);

    CPointerRecorder recorder;
    getDevice()->registerEventHandler(&recorder, -100);
    const std::string result = play(runner, "click enemy0\n");
    getDevice()->unregisterEventHandler(&recorder);
    EXPECT_EQ(result, "");
    EXPECT_EQ(warriors(runner)->getWarriors()[0]->getState(), game::WRS_RUNNING_TO_ENEMY);

    const auto down = std::find_if(recorder.entries.begin(), recorder.entries.end(),
                                   [](const CPointerRecorder::SEntry& entry) { return entry.down; });
    ASSERT_NE(down, recorder.entries.end());
    ASSERT_NE(down, recorder.entries.begin());
    const CPointerRecorder::SEntry& rested = *std::prev(down);
    EXPECT_EQ(rested.x, down->x);
    EXPECT_EQ(rested.y, down->y);
    EXPECT_GE(down->at - rested.at, 300u);
    // One move onto the figure: the walking ogre did not leave the pointer.
    EXPECT_EQ(std::count_if(recorder.entries.begin(), down,
                            [](const CPointerRecorder::SEntry& entry) { return !entry.down; }),
              1);
}

game::GObjectOgreBossNode* ogreBoss(CLevelRunner& runner)
{
    for (game::GObjectNode* object : runner.getScene()->getMapObjects())
        if (auto* boss = scene::nodeCast<game::GObjectOgreBossNode>(object))
            return boss;
    return nullptr;
}

game::GObjectDragonNode* dragonBoss(CLevelRunner& runner)
{
    for (game::GObjectNode* object : runner.getScene()->getMapObjects())
        if (auto* boss = scene::nodeCast<game::GObjectDragonNode>(object))
            return boss;
    return nullptr;
}

// With nobody fighting it, the ogre boss throws at a random free field
// 10000 ms after the start and then every 10500 ms (500 ms to aim, 400 ms
// of flight): the field loses its crop and is usable again.  Towers kill it
// and its objective is met.
TEST_F(CombatRunnerTest, OgreBossRuinsAFreeFieldEveryTenAndAHalfSecondsAndDiesToTowers)
{
    ASSERT_TRUE(startOn(bossData()));
    CLevelRunner& runner = *m_runner;
    ASSERT_EQ(play(runner, "start"), "");
    game::GObjectOgreBossNode* boss = ogreBoss(runner);
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->getHealth(), 1500);
    EXPECT_TRUE(boss->isActive());
    game::GGamePlayScene* level = runner.getScene();

    std::vector<u32> launches;
    for (int shot = 0; shot < 2; ++shot)
    {
        ASSERT_TRUE(tickUntil(runner, [&] { return boss->getLaunchCount() != 0; }, 12000));
        game::GFieldNode* field = boss->getTargetField();
        ASSERT_NE(field, nullptr);
        EXPECT_FALSE(field->isBlocked());
        ASSERT_TRUE(tickUntil(runner, [&] { return boss->getExplosionCount() != 0; }, 1000));
        launches.push_back(level->getElapsed());
        ASSERT_TRUE(tickUntil(runner, [&] { return boss->getExplosionCount() == 0; }, 1000));
        EXPECT_EQ(field->getStage(), 3);
        EXPECT_FALSE(field->isBlocked());
        EXPECT_EQ(boss->getTargetField(), nullptr);
    }
    EXPECT_NEAR(static_cast<double>(launches[0]), 10500.0, 30.0);
    EXPECT_NEAR(static_cast<double>(launches[1] - launches[0]), 10500.0, 30.0);
    EXPECT_GE(count(runner.getCuesPlayed(), "Fireball_Hit"), 1);
    EXPECT_GE(count(runner.getCuesPlayed(), "Boss_Ogr"), 1);

    // Tower shots: half its health halves its bar; the rest kills it.
    game::ILevelObjective* objective = (*level->getLevelGraph()->getObjectives())[0];
    EXPECT_FALSE(objective->isComplete(level));
    EXPECT_FALSE(boss->takeDamage(750));
    scene::CBaseNode* bar = boss->findChild(core::NameId("timing"), 1)->findChild(core::NameId("full"), 1);
    EXPECT_FLOAT_EQ(bar->getBounds().x, 50.0f);
    EXPECT_TRUE(boss->takeDamage(750));
    EXPECT_FALSE(boss->isActive());
    EXPECT_FALSE(boss->findChild(core::NameId("timing"), 1)->isVisible());
    EXPECT_TRUE(boss->takeDamage(30));
    EXPECT_TRUE(objective->isComplete(level));
    // A dead boss throws nothing more.
    runner.tick(12000);
    EXPECT_EQ(boss->getLaunchCount(), 0u);
}

// Two warriors sent against the ogre boss take the two attacker places; its
// next fireball knocks out the first one, who leaves his place.
TEST_F(CombatRunnerTest, OgreBossAimsAtItsFirstAttackerAndKnocksHimOut)
{
    ASSERT_TRUE(startOn(bossData()));
    CLevelRunner& runner = *m_runner;
    ASSERT_EQ(play(runner, "start\nadd_warrior\ntick 3000"), "");
    game::GObjectOgreBossNode* boss = ogreBoss(runner);
    game::GWarriorNode* warrior = warriors(runner)->getWarriors()[0];
    ASSERT_TRUE(boss->onClick());
    warriors(runner)->sendWarriorToBoss(boss);
    EXPECT_EQ(warrior->getState(), game::WRS_RUNNING_TO_BOSS);
    EXPECT_TRUE(boss->findChild(core::NameId("g1"), 1)->isVisible());
    EXPECT_EQ(warrior->getTargetOffset(), core::vector3df(-5, 10, 0));
    ASSERT_TRUE(tickUntil(runner, [&] { return warrior->getState() == game::WRS_FIGHTING_BOSS; }, 5000));
    EXPECT_EQ(boss->getAttackerCount(), 1);
    EXPECT_EQ(boss->getAttacker(0), warrior);
    ASSERT_TRUE(tickUntil(runner, [&] { return boss->getHealth() <= 1460; }, 2100));
    ASSERT_TRUE(tickUntil(runner, [&] { return boss->getVictim() == warrior; }, 12000));
    ASSERT_TRUE(tickUntil(runner, [&] { return warrior->getState() == game::WRS_RUNNING_HOME; }, 1000));
    EXPECT_EQ(boss->getAttackerCount(), 0);
    EXPECT_EQ(boss->getAttacker(0), nullptr);
    EXPECT_FALSE(boss->findChild(core::NameId("g1"), 1)->isVisible());
    EXPECT_GE(count(runner.getCuesPlayed(), "Delete_Target"), 1);
}

// The dragon aims at the first tower that holds a cloud.  The player
// demolishes that tower while the fireball flies: the fireball lands on
// nothing (and, under the sanitizers, touches no freed tower).
TEST_F(CombatRunnerTest, DragonTargetDemolishedDuringTheFlightIsLeftAlone)
{
    for (bool demolish : {false, true})
    {
        SCOPED_TRACE(demolish ? "demolished" : "standing");
        auto data = bossData();
        CLevelRunner runner(options(data));
        ASSERT_TRUE(started(runner));
        ASSERT_EQ(play(runner, "start"), "");
        game::GGamePlayScene* level = runner.getScene();
        game::GObjectDragonNode* dragon = dragonBoss(runner);
        ASSERT_NE(dragon, nullptr);
        game::GTowerNode* tower = nullptr;
        for (game::GBuildingNode* building : level->getBuildings())
            if (auto* found = scene::nodeCast<game::GTowerNode>(building))
                tower = found;
        ASSERT_NE(tower, nullptr);
        // The cloud is put on the tower shortly before the dragon attacks
        // (a tower's cloud lasts 10000 ms).
        ASSERT_TRUE(tickUntil(runner, [&] { return dragon->getAttackCount() >= 9000; }, 11000));
        game::GWeatherNode* cloud = level->createWeatherNode(game::WK_SUN);
        tower->setWeatherNode(cloud);
        cloud->applyCloud(10000);
        ASSERT_TRUE(tickUntil(runner, [&] { return dragon->getLaunchCount() != 0; }, 11000));
        EXPECT_EQ(dragon->getTargetTower(), tower);
        EXPECT_EQ(dragon->getTargetField(), nullptr);
        ASSERT_TRUE(tickUntil(runner, [&] { return dragon->getExplosionCount() != 0; }, 2000));
        if (demolish)
        {
            // As the delete button does: the building leaves the level's
            // list and the map, and nothing else holds it.
            tower->removeWeatherEffect();
            auto& buildings = const_cast<core::array<game::GBuildingNode*>&>(level->getBuildings());
            for (u32 i = 0; i < buildings.size(); ++i)
                if (buildings[i] == tower)
                    buildings.erase(i);
            tower->removeFromParent();
            tower = nullptr;
        }
        ASSERT_TRUE(tickUntil(runner, [&] { return dragon->getExplosionCount() == 0; }, 1000));
        EXPECT_EQ(dragon->getTargetTower(), nullptr);
        if (!demolish)
        {
            EXPECT_EQ(tower->getWeatherNode(), nullptr);
        }
        EXPECT_GE(count(runner.getCuesPlayed(), "Boss_Dragon"), 1);
        runner.tick(100);
    }
}
} // namespace
