// The data of levels 36 to 40 as their scripts need it: the runner's check,
// a minute of play without a sanitizer report, no text left as a "%key%"
// and no stock run below zero, and every map object, enemy point and text
// the scripts bind to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Animator.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/level/NodeParts.h"
#include "game/objects/MapObjects.h"
#include "game/scripts/TutorialLevel37.h"
#include "tests/game/gameplay/LevelDataFixture.h"

using namespace ketra;

namespace
{
struct SLevels36To40Needs : game::test::SLevelRow
{
    // Map objects the script reads by index: the count, the teleports and
    // the caves (lairs) among them.
    unsigned objects;
    std::vector<unsigned> teleports;
    std::vector<unsigned> caves;
    unsigned enemyPoints;
    std::vector<const char*> texts;
};

const SLevels36To40Needs kLevels36To40Needs[] = {
    {{36}, 1, {}, {0}, 2, {"Dialog36_1", "Level36Title", "Level36Text", "Obj36_1", "Obj36_2"}},
    {{37}, 6, {}, {4, 5}, 6, {"Dialog37_1", "Level37Title", "Level37Text", "Obj37_1", "Obj37_2"}},
    {{38}, 0, {}, {}, 3, {"Dialog38_1", "Level38Title", "Level38Text", "Obj38_1"}},
    {{39}, 4, {2, 3}, {0}, 1, {"Dialog39_1", "Level39Title", "Level39Text", "Obj39_1", "Obj39_2"}},
    {{40}, 0, {}, {}, 2, {"Dialog40_1", "Level40Title", "Level40Text", "Obj40_1", "Obj40_2"}},
};

class Levels36To40DataTest : public game::test::CLevelDataTest, public ::testing::WithParamInterface<SLevels36To40Needs>
{
protected:
    Levels36To40DataTest() : CLevelDataTest("levels36to40_home_") {}
};

TEST_P(Levels36To40DataTest, TheRunnerChecksTheLevelAndPlaysAMinuteCleanly)
{
    expectTheRunnerChecksAndPlaysAMinuteCleanly(GetParam().level, true);
}

TEST_P(Levels36To40DataTest, EverythingTheScriptBindsToIsThere)
{
    const SLevels36To40Needs& needs = GetParam();
    game::GGamePlayScene* scene = openLevel(needs.level);
    ASSERT_NE(scene, nullptr);

    const auto& objects = scene->getMapObjects();
    EXPECT_GE(objects.size(), needs.objects);
    for (unsigned index : needs.teleports)
        EXPECT_TRUE(index < objects.size() && scene::nodeCast<game::GObjectTeleportNode>(objects[index]))
            << "map object " << index << " is a teleport";
    for (unsigned index : needs.caves)
        EXPECT_TRUE(index < objects.size() && scene::nodeCast<game::GObjectLairNode>(objects[index]))
            << "map object " << index << " is a cave";
    ASSERT_NE(scene->getLevelGraph(), nullptr);
    EXPECT_GE(scene->getLevelGraph()->getEnemyPoints().size(), needs.enemyPoints);
    // Every map object can be reached from the castle.
    expectEveryObjectLeadsHome(scene);
    expectTexts(needs.texts);
    expectDialogLines(needs.level);
}

TEST_P(Levels36To40DataTest, AMinuteOfPlayLeavesNoKeyShownAndNoStockBelowZero)
{
    expectAMinuteOfPlayLeavesNoKeyShownAndNoStockBelowZero(GetParam().level);
}

INSTANTIATE_TEST_SUITE_P(Levels, Levels36To40DataTest, ::testing::ValuesIn(kLevels36To40Needs), game::test::levelName<SLevels36To40Needs>);

// Level 37 on its own data: the crate rides on the drift's place "4" and
// comes down to its own place when the drift is dug away.
class Level37DataTest : public game::test::CLevelDataTest
{
protected:
    Level37DataTest() : CLevelDataTest("level37_home_") {}
};

TEST_F(Level37DataTest, TheCrateRidesOnTheDriftOfTheLevelsOwnData)
{
    game::GGamePlayScene* scene = openLevel(37);
    ASSERT_NE(scene, nullptr);
    auto* script = dynamic_cast<game::QXTutorial_level37*>(scene->getTutorial());
    ASSERT_NE(script, nullptr);
    const auto& objects = scene->getMapObjects();
    ASSERT_GE(objects.size(), 6u);
    EXPECT_TRUE(script->getCarried().isCarried());
    scene::CBaseNode* img = game::templatePart(objects[1], "img");
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(scene::CBaseNode::getParentOf(objects[0]), img);
    EXPECT_FALSE(objects[2]->isVisible()) << "the heap shows once the gate drift is gone";

    // Past the dialog: the gate drift gone shows the heap; the heap gone
    // settles the drift; the drift gone brings the crate down.
    for (int click = 0; click < 8 && script->isDialogActive(); ++click)
        script->onPanelClick(false);
    ASSERT_FALSE(script->isDialogActive());
    objects[3]->setActive(false);
    m_runner->tick(60);
    EXPECT_TRUE(objects[2]->isVisible());
    objects[2]->setActive(false);
    m_runner->tick(60);
    ASSERT_NE(img->getCurrentAnimator(), nullptr);
    EXPECT_EQ(std::string(img->getCurrentAnimator()->getName().getText().c_str()), "down");
    objects[1]->setActive(false);
    m_runner->tick(60);
    EXPECT_EQ(scene::CBaseNode::getParentOf(objects[0]), scene->getLevelRoot());
    EXPECT_EQ(objects[0]->getPosition(), script->getCarried().savedPosition);
}
} // namespace
