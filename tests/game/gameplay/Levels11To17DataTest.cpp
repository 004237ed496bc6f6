// The data of levels 11 to 17 as their scripts need it: the runner's check,
// a minute of play without a sanitizer report, and every map object, enemy
// point, graph point, level node and text the scripts bind to.
#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/Animator.h"
#include "engine/scene/ControlNode.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/level/ObjectAborigenNode.h"
#include "game/level/ObjectCastleNode.h"
#include "game/objects/MapObjects.h"
#include "game/scripts/Tutorial.h"
#include "tests/game/gameplay/LevelDataFixture.h"

using namespace ketra;

namespace
{
struct SLevels11To17Needs : game::test::SLevelRow
{
    // Map objects the script reads by index: the count, and the natives.
    unsigned objects;
    std::vector<unsigned> natives;
    std::vector<unsigned> teleports;
    unsigned pickups;
    unsigned enemyPoints;
    // A graph point the closing walk goes to (-1: none).
    int walkTarget;
    std::vector<const char*> texts;
};

const SLevels11To17Needs kLevels11To17Needs[] = {
    {{11}, 5, {0, 1, 2}, {}, 0, 2, 40, {"Dialog11_1", "Level11Title", "Level11Text", "Obj11_1"}},
    {{12}, 8, {}, {}, 0, 3, -1, {"Dialog12_1", "Monolog12_1", "Monolog12_2", "Level12Title", "Obj12_1", "Obj12_2", "Obj12_3"}},
    {{13}, 4, {}, {1, 2}, 3, 2, -1, {"Dialog13_1", "Monolog13_1", "Level13Title", "Obj13_1", "Obj13_2"}},
    {{14}, 1, {}, {}, 0, 3, -1, {"Dialog14_1", "Level14Title", "Obj14_1", "Obj14_2"}},
    {{15}, 5, {}, {}, 0, 3, -1, {"Dialog15_1", "Monolog15_1", "Level15Title", "Obj15_1", "Obj15_2"}},
    {{16}, 2, {}, {}, 0, 1, -1, {"Dialog16_1", "Level16Title", "Obj16_1", "Obj16_2"}},
    {{17}, 7, {3, 4, 5}, {}, 0, 2, 33, {"Dialog17_1", "Level17Title", "Obj17_1", "Obj17_2"}},
};

class Levels11To17DataTest : public game::test::CLevelDataTest, public ::testing::WithParamInterface<SLevels11To17Needs>
{
protected:
    Levels11To17DataTest() : CLevelDataTest("levels11to17_home_") {}
};

TEST_P(Levels11To17DataTest, TheRunnerChecksTheLevelAndPlaysAMinuteCleanly)
{
    expectTheRunnerChecksAndPlaysAMinuteCleanly(GetParam().level, false);
}

TEST_P(Levels11To17DataTest, EverythingTheScriptBindsToIsThere)
{
    const SLevels11To17Needs& needs = GetParam();
    game::GGamePlayScene* scene = openLevel(needs.level);
    ASSERT_NE(scene, nullptr);

    const auto& objects = scene->getMapObjects();
    EXPECT_GE(objects.size(), needs.objects);
    for (unsigned index : needs.natives)
        EXPECT_TRUE(index < objects.size() && scene::nodeCast<game::GObjectAborigenNode>(objects[index]) &&
                    objects[index]->getWorker())
            << "map object " << index << " is a native with its figure";
    for (unsigned index : needs.teleports)
        EXPECT_TRUE(index < objects.size() && scene::nodeCast<game::GObjectTeleportNode>(objects[index]))
            << "map object " << index << " is a teleport";
    EXPECT_GE(scene->getPickups().size(), needs.pickups);
    ASSERT_NE(scene->getLevelGraph(), nullptr);
    EXPECT_GE(scene->getLevelGraph()->getEnemyPoints().size(), needs.enemyPoints);
    ASSERT_NE(scene->getCastle(), nullptr);
    if (needs.walkTarget >= 0)
    {
        EXPECT_FALSE(scene->getLevelGraph()->findPathIds(scene->getCastle()->getPointId(), needs.walkTarget).empty())
            << "the closing walk's point " << needs.walkTarget << " is reached from the castle";
    }
    // Every route a native or a worker takes leads home.
    expectEveryObjectLeadsHome(scene);
    expectTexts(needs.texts);
}

INSTANTIATE_TEST_SUITE_P(Levels, Levels11To17DataTest, ::testing::ValuesIn(kLevels11To17Needs), game::test::levelName<SLevels11To17Needs>);

// Level 15 on its own data: pushing the block aside lifts the stone at once,
// turns the winch and opens the lift gate 5.5 seconds later.
class Level15DataTest : public game::test::CLevelDataTest
{
protected:
    Level15DataTest() : CLevelDataTest("level15_home_") {}
};

TEST_F(Level15DataTest, TheLiftRunsOnTheLevelsOwnNodes)
{
    game::GGamePlayScene* scene =
        openLevel(15, "start\nmouse up 683 300\nmouse up 683 300\nmouse up 683 300\ntick 300\n");
    ASSERT_NE(scene, nullptr);
    ASSERT_FALSE(scene->getTutorial()->isDialogActive());
    scene::CBaseNode* lift = scene->getLevelRoot()->findChild(core::NameId("tutorial"), 1);
    lift = lift ? lift->findChild(core::NameId("lift"), 1) : nullptr;
    ASSERT_NE(lift, nullptr);
    scene::CBaseNode* stone = lift->findChild(core::NameId("stone"), 1);
    ASSERT_NE(stone, nullptr);
    EXPECT_FALSE(stone->isVisible());

    // The winch beside the lift is map object 4, in a look of its own that
    // turns while the lift runs; it takes no press, also once the dialog
    // has let the map's things be pressed.
    ASSERT_GE(scene->getMapObjects().size(), 5u);
    game::GObjectNode* winch = scene->getMapObjects()[4];
    EXPECT_STREQ(winch->getName().getText().c_str(), "18winch");
    EXPECT_STREQ(winch->getTemplateName().getText().c_str(), "winch");
    EXPECT_FALSE(winch->canBeHit());
    auto turning = [winch] {
        const scene::CAnimator* state = winch->getCurrentAnimator();
        return state && state->getName() == core::NameId("work");
    };
    EXPECT_FALSE(turning());

    scene->getMapObjects()[0]->setActive(false);
    m_runner->tick(60);
    EXPECT_TRUE(stone->isVisible());
    EXPECT_TRUE(scene->getMapObjects()[1]->isActive());
    EXPECT_TRUE(turning());
    m_runner->tick(5600);
    EXPECT_FALSE(scene->getMapObjects()[1]->isActive());
    EXPECT_FALSE(turning());
}

// The block's button that calls its waiting worker home lies on the lift
// gate's picture, which is bound after the block: a player's press on the
// button still reaches it, and the worker comes home.
TEST_F(Level15DataTest, APlayerCallsTheWorkerOffTheBlockThroughItsButton)
{
    auto options = this->options(15);
    options.player = true;
    m_runner = std::make_unique<game::runner::CLevelRunner>(options);
    std::string error;
    ASSERT_TRUE(m_runner->start(error)) << error;
    ASSERT_EQ(play(*m_runner, "start\ntick 15\nmouse press 683 760\nmouse press 683 760\n"
                              "wait 2000 script.dialog == false\npress_object 0\n"
                              "wait 20000 objects.0.cancelShown == true\nexpect workersAtHome == 0\n"
                              "cancel_object 0\nwait 20000 workersAtHome == 1\n"
                              "expect objects.0.cancelShown == false\nexpect objects.0.active == true\n"),
              "");
}

// The tooltip of the block's button that calls its worker home goes with
// the button when the press hides it, though the pointer has not moved.
TEST_F(Level15DataTest, TheCallHomeTooltipGoesWithItsButton)
{
    m_runner = std::make_unique<game::runner::CLevelRunner>(options(15));
    std::string error;
    ASSERT_TRUE(m_runner->start(error)) << error;
    ASSERT_EQ(play(*m_runner, "start\ntick 15\nmouse press 683 760\nmouse press 683 760\n"
                              "wait 2000 script.dialog == false\npress_object 0\n"
                              "wait 20000 objects.0.cancelShown == true\n"),
              "");
    auto* button =
        ketra::scene::nodeCast<ketra::scene::CControlNode>(m_runner->getScene()->getMapObjects()[0]->getCancelButton());
    ASSERT_NE(button, nullptr);
    // The pointer comes to rest on the button.
    button->setHovered(true);
    ASSERT_EQ(play(*m_runner, "tick 30\nexpect hud.focus_bubble.visible == true\n"
                              "expect hud.focus_bubble.title_mid == Call the workers back\n"),
              "");
    EXPECT_EQ(play(*m_runner, "cancel_object 0\ntick 30\nexpect objects.0.cancelShown == false\n"
                              "expect hud.focus_bubble.visible == false\n"),
              "");
    EXPECT_FALSE(button->isHovered());
}
} // namespace
