// The data of levels 41 to 43 as their scripts need it: the runner's check,
// a minute of play without a sanitizer report, no text left as a "%key%"
// and no stock run below zero, and every map object, enemy point, node and
// text the scripts bind to; level 43 played through to its end.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/gameplay/GamePlayScene.h"
#include "game/level/FieldNode.h"
#include "game/level/GraphMov.h"
#include "game/objects/ObjectNode.h"
#include "game/scripts/Tutorial.h"
#include "game/units/EnemyController.h"
#include "game/units/EnemyNode.h"
#include "game/units/MainAltarNode.h"
#include "tests/game/gameplay/LevelDataFixture.h"

using namespace ketra;

namespace
{
struct SLevels41To43Needs : game::test::SLevelRow
{
    // The map objects the script reads by index, with their classes.
    std::vector<std::pair<unsigned, const char*>> objects;
    unsigned fields;
    unsigned enemyPoints;
    bool mainAltar;
    std::vector<const char*> texts;
};

const SLevels41To43Needs kLevels41To43Needs[] = {
    {{41},
     {{0, "GObjectDamNode"}, {1, "GObjectDamNode"}, {2, "GObjectEggNode"}, {3, "GObjectEggNode"}},
     0,
     4,
     true,
     {"Level41Title", "Level41Text", "Obj41_1", "Obj41_2", "Obj41_3", "Monolog41_1", "Monolog41_2"}},
    {{42},
     {{0, "GObjectDamNode"},
      {1, "GObjectDamNode"},
      {2, "GObjectDamNode"},
      {3, "GObjectDamNode"},
      {4, "GObjectDamNode"},
      {5, "GObjectDamNode"},
      {6, "GObjectLairNode"}},
     0,
     3,
     false,
     {"Level42Title", "Level42Text", "Obj42_1", "Obj42_2"}},
    {{43},
     {{0, "GObjectDamNode"},
      {1, "GObjectAerostatNode"},
      {2, "GObjectAerostatNode"},
      {3, "GObjectDamNode"},
      {4, "GObjectDamNode"},
      {5, "GObjectDamNode"},
      {6, "GObjectDamNode"},
      {7, "GObjectDamTreeNode"},
      {8, "GObjectSwampNode"}},
     3,
     3,
     false,
     {"Level43Title", "Level43Text", "Obj43_1", "Obj43_2", "Obj43_3"}},
};

class Levels41To43DataTest : public game::test::CLevelDataTest, public ::testing::WithParamInterface<SLevels41To43Needs>
{
protected:
    Levels41To43DataTest() : CLevelDataTest("levels41to43_home_") {}
};

TEST_P(Levels41To43DataTest, TheRunnerChecksTheLevelAndPlaysAMinuteCleanly)
{
    expectTheRunnerChecksAndPlaysAMinuteCleanly(GetParam().level, true);
}

TEST_P(Levels41To43DataTest, EverythingTheScriptBindsToIsThere)
{
    const SLevels41To43Needs& needs = GetParam();
    game::GGamePlayScene* scene = openLevel(needs.level);
    ASSERT_NE(scene, nullptr);

    const auto& objects = scene->getMapObjects();
    for (const auto& [index, className] : needs.objects)
        EXPECT_TRUE(index < objects.size() &&
                    std::string(core::stringc(objects[index]->getClassName()).c_str()) == className)
            << "map object " << index << " is a " << className;
    EXPECT_GE(scene->getFields().size(), needs.fields);
    EXPECT_EQ(scene->getMainAltar() != nullptr, needs.mainAltar);
    ASSERT_NE(scene->getLevelGraph(), nullptr);
    EXPECT_GE(scene->getLevelGraph()->getEnemyPoints().size(), needs.enemyPoints);
    // Every map object can be reached from the castle.
    expectEveryObjectLeadsHome(scene);
    expectTexts(needs.texts);
    expectDialogLines(needs.level);
}

TEST_P(Levels41To43DataTest, AMinuteOfPlayLeavesNoKeyShownAndNoStockBelowZero)
{
    expectAMinuteOfPlayLeavesNoKeyShownAndNoStockBelowZero(GetParam().level);
}

INSTANTIATE_TEST_SUITE_P(Levels, Levels41To43DataTest, ::testing::ValuesIn(kLevels41To43Needs), game::test::levelName<SLevels41To43Needs>);

// Level 43 from its dialog to its end: each great golem takes the field at
// the end of its own road, the one at the tree's roots withers the tree;
// with the golems gone (the damage lines stand for the lightning tower's
// work), the rockfall cleared and the first balloon flown, the hanging
// gardens lie in their beds and bear; rain on the swamp raises the tree and
// six seconds later the scroll is found.
class Level43DataTest : public game::test::CLevelDataTest
{
protected:
    Level43DataTest() : CLevelDataTest("level43_home_") {}
};

TEST_F(Level43DataTest, APlayerSavesTheTreeAndBringsTheGardensDownWithTheLevelsStock)
{
    game::GGamePlayScene* scene =
        openLevel(43, "start\nmouse up 683 300\nmouse up 683 300\nmouse up 683 300\nmouse up 683 300\n");
    ASSERT_NE(scene, nullptr);
    ASSERT_FALSE(scene->getTutorial()->isDialogActive());
    expectNodes(scene, {{{"big_tree", "img"}, {"down", "up"}}});
    game::runner::CLevelRunner& runner = *m_runner;

    ASSERT_EQ(play(runner, "wait 20000 script.step == 2\nexpect fields.2.blocked == true\n"), "");
    const auto& enemies = scene->getEnemyController()->getEnemies();
    ASSERT_EQ(enemies.size(), 3u);
    const char* const roads[] = {"16fieldT", "19fieldX", "22fieldY"};
    for (unsigned i = 0; i < 3; ++i)
    {
        ASSERT_NE(enemies[i]->getTargetField(), nullptr);
        EXPECT_EQ(std::string(enemies[i]->getTargetField()->getName().getText().c_str()), roads[i]) << i;
    }

    EXPECT_EQ(play(runner, "damage enemy0 1000\ndamage enemy1 1000\ndamage enemy2 1000\nwait 5000 enemyCount == 0\n"
                           "wait 1000 script.step == 3\n"
                           "press_object 0\nwait 40000 objects.0.active == false\n"
                           "press_object 1\nwait 60000 objects.1.active == false\ntick 100\n"),
              "");
    for (unsigned garden : {0u, 1u})
    {
        game::GFieldNode* field = scene->getFields()[garden];
        EXPECT_EQ(scene::CBaseNode::getParentOf(field), scene->getLevelRoot()) << garden;
        EXPECT_EQ(field->getScale(), core::vector3df(1, 1, 1)) << garden;
    }
    const u32 food = scene->getFood();
    scene->orderField(scene->getFields()[0]);
    EXPECT_EQ(play(runner, "wait 60000 stock.food > " + std::to_string(food) + "\n"), "") << "the garden bears";

    EXPECT_EQ(play(runner, "drag 1 24swamp\nwait 30000 objects.8.active == false\nwait 8000 found.scrolls == 1\n"
                           "stock food 30\nwait 20000 end.started == true\n"),
              "");
}
// Level 41's main altar, repaired: its spell buttons, drawn over the altar,
// follow it among the level's nodes, so that a player's press on each of them
// casts its spell instead of falling to the altar beneath.
class Level41DataTest : public game::test::CLevelDataTest
{
protected:
    Level41DataTest() : CLevelDataTest("level41_home_") {}
};

TEST_F(Level41DataTest, APlayerCastsEverySpellOfTheRepairedAltar)
{
    auto options = this->options(41);
    options.player = true;
    m_runner = std::make_unique<game::runner::CLevelRunner>(options);
    std::string error;
    ASSERT_TRUE(m_runner->start(error)) << error;
    game::runner::CLevelRunner& runner = *m_runner;
    ASSERT_EQ(play(runner, "start\ntick 15\nmouse press 683 760\nmouse press 683 760\nmouse press 683 760\n"
                           "mouse press 683 760\nmouse press 683 760\nmouse press 683 760\n"
                           "wait 2000 script.dialog == false\nwait 10000 script.tutorial_list.visible == false\n"),
              "");
    game::GGamePlayScene* scene = runner.getScene();
    ASSERT_NE(scene->getMainAltar(), nullptr);
    const auto& roots = scene->getLevelRoot()->getChildren();
    s32 altarAt = -1;
    for (u32 i = 0; i < roots.size(); ++i)
        if (roots[i] == static_cast<scene::CBaseNode*>(scene->getMainAltar()))
            altarAt = static_cast<s32>(i);
    ASSERT_GE(altarAt, 0);
    for (const char* name : {"speedButton", "growButton", "attackButton"})
    {
        s32 buttonAt = -1;
        for (u32 i = 0; i < roots.size(); ++i)
            if (roots[i]->getName() == core::NameId(name))
                buttonAt = static_cast<s32>(i);
        EXPECT_GT(buttonAt, altarAt) << name;
    }

    // The altar's hint goes after its seven seconds.
    ASSERT_EQ(play(runner, "click 7altar\nwait 30000 mainAltar.broken == false\n"
                           "wait 2000 script.tutorial_list.visible == true\n"
                           "wait 10000 script.tutorial_list.visible == false\n"),
              "");
    for (const char* spell : {"speed", "grow", "attack"})
    {
        EXPECT_EQ(play(runner, std::string("cast ") + spell + "\n"), "") << spell;
        EXPECT_EQ(play(runner, std::string("expect mainAltar.") + spell + ".active == true\n"), "") << spell;
    }
}
} // namespace
