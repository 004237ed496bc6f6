// The level runner's player mode: only what a player does with the mouse and
// keyboard is accepted, and a press reaches only what the pointer finds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

#include "engine/core/NameId.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/SceneNode.h"
#include "game/gameplay/GamePlayScene.h"
#include "tests/game/gameplay/RunnerFixture.h"
#include "tools/level-runner/LevelRunner.h"

using namespace ketra;
using game::runner::SRunnerOptions;

namespace
{
class PlayerModeRunnerTest : public game::test::CRunningLevelTest
{
protected:
    PlayerModeRunnerTest() : CRunningLevelTest("player_mode_home_") {}

    // The sample level in player mode, its nodes in their templates' looks.
    bool startPlayer()
    {
        SRunnerOptions options = this->options(game::test::kSourceData);
        options.templateFile = "scenes/TemplateCollection.kscn";
        options.player = true;
        return startRunner(options);
    }

    scene::CBaseNode* node(const char* name) const
    {
        return level()->getLevelRoot()->findChild(core::NameId(name), -1);
    }

    std::string dumped(const std::string& path) const
    {
        game::runner::JsonValue value;
        return m_runner->lookup(path, value) ? value.plainText() : "<none>";
    }
};

TEST_F(PlayerModeRunnerTest, CommandsThatSetTheStateAreRefusedBeforeAnythingRuns)
{
    const char* const lines[][2] = {
        {"stock food 5", "stock"},
        {"workers 3", "workers"},
        {"order work 6buildplace 10", "order"},
        {"add_warrior", "add_warrior"},
        {"enemy 0 ogre", "enemy"},
        {"damage enemy0 5", "damage"},
        {"freeze enemy0", "freeze"},
        {"send_warrior enemy0", "send_warrior"},
        {"heal warrior0", "heal"},
        {"repair_altar", "repair_altar"},
    };
    ASSERT_TRUE(startPlayer());
    for (const auto& [line, word] : lines)
    {
        EXPECT_EQ(play(std::string("start\ntick 15\n") + line + "\ndump\n"),
                  std::string("line 3: ") + word + " sets the level's state directly: refused in player mode");
        EXPECT_TRUE(m_runner->wasRefused()) << line;
        // Not even the lines before it ran.
        EXPECT_EQ(dumped("waitingForStart"), "true") << line;
    }
}

// Outside the player mode too a press never reaches what no one sees or a
// button turned off: the line fails, naming the node it probably meant,
// and the build menu stays open.
TEST_F(PlayerModeRunnerTest, APressOnAHiddenNodeOrADisabledButtonFailsInTheDefaultModeToo)
{
    SRunnerOptions options = this->options(game::test::kSourceData);
    options.templateFile = "scenes/TemplateCollection.kscn";
    ASSERT_TRUE(startRunner(options));
    level()->setWood(1);
    ASSERT_EQ(play("start\npress 6buildplace\nexpect hud.menu.open == true\n"), "");
    EXPECT_EQ(play("press farm\n"), "line 1: press farm: it is hidden (the build menu's farm button is farm_build)");
    EXPECT_EQ(play("press farm_build\n"), "line 1: press farm_build: it is disabled");
    EXPECT_FALSE(m_runner->wasRefused());
    EXPECT_EQ(play("expect hud.menu.open == true\nexpect farmsOrdered == 0\n"), "");
}

TEST_F(PlayerModeRunnerTest, APressOnWhatAPlayerCannotPressIsRefused)
{
    ASSERT_TRUE(startPlayer());
    ASSERT_EQ(play("start\n"), "");

    // Hidden: the field itself, and the wood pile inside a hidden group.
    node("2field")->setVisible(false);
    EXPECT_EQ(play("press 2field\n"), "line 1: press 2field: it is hidden: refused in player mode");
    EXPECT_TRUE(m_runner->wasRefused());
    node("2field")->setVisible(true);
    // The dump keys the build menu's entries by building; a press takes the
    // button's name, which the refusal gives.
    EXPECT_EQ(play("press farm\n"),
              "line 1: press farm: it is hidden: refused in player mode (the build menu's farm button is farm_build)");

    // Disabled: the fields while the build menu is open, and the farm's
    // button when the stock does not pay for it.
    level()->setWood(1);
    EXPECT_EQ(play("press 6buildplace\nexpect hud.menu.open == true\npress 2field\n"),
              "line 3: press 2field: it is disabled: refused in player mode");
    EXPECT_EQ(play("click farm_build\n"), "line 1: click farm_build: it is disabled: refused in player mode");
    EXPECT_EQ(dumped("farmsOrdered"), "0");
    ASSERT_EQ(play("mouse press 683 100\nexpect hud.menu.open == false\n"), "");

    // Under an open panel: the hint panel over the grove.
    scene::CBaseNode* panel = level()->getInterfaceScene()->findChild(core::NameId("tutorial_list"), 1);
    ASSERT_NE(panel, nullptr);
    const core::vector3df grove = node("5grove")->getPosition();
    panel->setPosition(core::vector3df(grove.x - 1080, grove.y - 260, panel->getPosition().z));
    panel->setScale(core::vector3df(4, 4, 1));
    panel->setVisible(true);
    EXPECT_EQ(play("press 5grove\n"),
              "line 1: press 5grove: it is under the open panel tutorial_list: refused in player mode");
    panel->setVisible(false);

    // Another node takes the press: the field offered the pointer first
    // lies over the other one, which the pointer cannot reach.
    scene::CBaseNode* over = node("3field");
    scene::CBaseNode* under = node("2field");
    ASSERT_EQ(over->getParent(), under->getParent());
    // The later child is offered the pointer first.
    for (u32 i = 0; i < under->getParent()->getChildCount(); ++i)
        if (under->getParent()->getChild(i) == over)
        {
            std::swap(over, under);
            break;
        }
        else if (under->getParent()->getChild(i) == under)
            break;
    over->setPosition(under->getPosition());
    const std::string underName(under->getName().getText().c_str());
    const std::string overName(over->getName().getText().c_str());
    EXPECT_EQ(play("press " + underName + "\n"), "line 1: press " + underName + ": the pointer's press there goes to " +
                                                     overName + ": refused in player mode");
    EXPECT_EQ(dumped("orders.length") + dumped("walkers.length"), "00");
    EXPECT_EQ(play("press " + overName + "\n"), "");
    EXPECT_FALSE(m_runner->wasRefused());
    EXPECT_EQ(dumped("walkers.0.target"), overName);
}

TEST_F(PlayerModeRunnerTest, APlayerWinsTheSampleLevelWithPressesThatRestOnTheirTarget)
{
    ASSERT_TRUE(startPlayer());
    EXPECT_EQ(play(R"(
start
expect runnerTime == 0
# The pointer rests 300 ms on the pile before the press.
press 4wood
expect runnerTime >= 330
expect pickups.0.unclaimed == false
press 2field
press 2field
press 2field
press 3field
press 3field
expect fields.0.marked == 3
expect fields.1.marked == 2
# The farm's button, pressed through the menu the build place opens.
press 6buildplace
click farm_build
expect farmsOrdered == 1
wait 60000 end.resultsOpened == true
expect results.completed == true
expect results.medal == 1
)"),
              "");
}

// A lair's picture stands above its point, mostly outside the node's own
// area: the pointer is aimed at the picture, and the press orders a worker.
TEST_F(PlayerModeRunnerTest, APressReachesAMapObjectWhosePictureStandsBesideItsPoint)
{
    m_data = std::make_unique<game::test::CDataFixture>(sampleCopy("player_mode_"));
    addObjects(*m_data, junctionObject("GObjectLairNode", "lair", "112;88;0"));
    putGoalOutOfReach(*m_data);
    SRunnerOptions options = this->options(m_data->dir());
    options.templateFile = "scenes/TemplateCollection.kscn";
    options.player = true;
    ASSERT_TRUE(startRunner(options));
    ASSERT_EQ(play("start\n"), "");
    // Food for the lair's work; the sample level's goal is kept out of reach.
    level()->setFood(3);
    EXPECT_EQ(play("press_object 0\nwait 2000 walkers.0.target == 1\n"), "");
    EXPECT_FALSE(m_runner->wasRefused());
}

#ifdef NIMBARA_DATA_DIR
// A level script's dialog is passed as a person passes it, a press on its
// panel for each line; once the panel is put away a press on it is refused.
TEST_F(PlayerModeRunnerTest, ADialogIsPassedByPressesOnItsPanel)
{
    SRunnerOptions options = this->options(NIMBARA_DATA_DIR);
    options.templateFile = "scenes/TemplateCollection.kscn";
    options.player = true;
    ASSERT_TRUE(startRunner(options));
    ASSERT_EQ(play("start\ntick 15\nexpect script.dialog == true\nexpect script.dialogLine == 1\n"), "");
    int presses = 0;
    while (dumped("script.dialog") == "true" && presses < 30)
    {
        ASSERT_EQ(play("press tutorial\n"), "");
        ++presses;
        if (dumped("script.dialog") == "true")
        {
            EXPECT_EQ(dumped("script.dialogLine"), std::to_string(presses + 1));
        }
    }
    EXPECT_GE(presses, 2);
    EXPECT_EQ(dumped("script.dialog"), "false");
    EXPECT_EQ(play("press tutorial\n"), "line 1: press tutorial: it is hidden: refused in player mode");
}
#endif

TEST_F(PlayerModeRunnerTest, TheProgramExitsWithTwoOnARefusal)
{
    const std::filesystem::path script = m_home / "script.txt";
    auto exitCode = [&](const char* flags) {
        const std::string command = std::string(NIMBARA_LEVEL_RUNNER) + " --data " + game::test::kSourceData.string() +
                                    " --level 1 " + flags + " --script " + script.string() + " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    std::ofstream(script) << "start\nstock food 5\nexpect stock.food == 5\n";
    EXPECT_EQ(exitCode(""), 0);
    EXPECT_EQ(exitCode("--player"), 2);
    std::ofstream(script) << "start\npress 2field\nexpect fields.0.marked == 1\n";
    EXPECT_EQ(exitCode("--player"), 0);
}
} // namespace
