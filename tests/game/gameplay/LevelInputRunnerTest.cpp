/*
 * Plays scripted input against a running level and checks how the scene answers to hovers, keys,
 * loss of window focus, dropped clouds and figures waiting for a clear road. A test usually copies
 * the sample data, edits the scene text, and only then hands the copy to startOn, because the
 * level is built from those edited files. Tests that need no edits build their own CLevelRunner on
 * kSourceData. Script lines go through play, which gives back an empty string when every step and
 * expectation held. What a script cannot express is checked on the scene's nodes directly, or by
 * sending the scene the notifications the engine would send.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/EventNode.h"
#include "engine/core/EventSystem.h"
#include "engine/core/NameId.h"
#include "engine/core/RefPtr.h"
#include "engine/device/KetraDevice.h"
#include "engine/scene/Animator.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/NodeFactory.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/FieldNode.h"
#include "game/level/ObjectAborigenNode.h"
#include "game/level/ResourceNode.h"
#include "game/units/EnemyController.h"
#include "game/units/EnemyNode.h"
#include "game/units/PeopleNode.h"
#include "game/units/WarriorController.h"
#include "game/units/WarriorNode.h"
#include "game/level/NodeParts.h"
#include "game/objects/ObjectNode.h"
#include "game/units/TowerNode.h"
#include "game/units/WeatherNode.h"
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

// A tower that takes any dropped cloud while it holds none (whether another
// target holds the cloud or not), and counts the offers it gets.  With `removesCloud` it uses the cloud up at once.
class GTestTowerNode : public game::GTowerNode
{
    KETRA_TYPE_IDENTITY(9101, GTowerNode, "GTestTowerNode", "GTestTowerNode")
public:
    GTestTowerNode(const content::SContentRef& ref, scene::CBaseNode* parent, scene::CSceneManager* manager)
        : GTowerNode(ref, parent, manager)
    {
    }
    scene::CBaseNode* clone(scene::CBaseNode* parent = nullptr,
                            scene::CSceneManager* manager = nullptr) const override
    {
        return scene::cloneNode(*this, parent, manager);
    }
    // Answers true only when the tower took the cloud, and the drop tests rely on that answer to
    // see whether the next tower gets asked. A tower that already holds a cloud refuses without
    // touching the offered one.
    bool applyWeather(game::GWeatherNode* cloud, const core::vector3df&) override
    {
        // Counted before the refusal below, so a refused offer shows up in the number as well.
        ++offers;
        if (getWeatherNode())
            return false;
        setWeatherNode(cloud);
        cloud->applyCloud(10000);
        if (removesCloud)
        {
            // The tower lets go of its pointer before the level removes the cloud, so it does not
            // keep referring to a cloud that is no longer in the level. The answer is still true,
            // since the cloud was taken.
            setWeatherNode(nullptr);
            getGameScene()->removeWeatherNode(cloud);
        }
        return true;
    }

    // Summed over both towers in the overlap test: a total of 1 after one drop proves that the
    // second tower was not even asked.
    int offers = 0;
    // Off by default; a test turns it on after the level has started and before it drops the
    // cloud.
    bool removesCloud = false;
};

// The hittable look of a plain control in a test level.
const std::string kLook =
    R"(<SceneNode Type="SpriteNode"><Properties><string Name="Name" Value="look"/><vector3d Name="Bounds" Value="40;40;0"/></Properties></SceneNode>)";

// Registered with the node factory under the type name used in the scene text, which is how a
// GTestTowerNode element becomes this class. The node is made with neither parent nor manager.
scene::CBaseNode* createTestTower(const content::SContentRef& ref)
{
    return new GTestTowerNode(ref, nullptr, nullptr);
}

// Natives, locked workers, tooltips, the level's keys and mouse, and clouds
// dropped on the map, played on variants of the sample level (castle 0,
// junction 1, fields 2 and 3, a wood pile 4 in front of the grove 5, a
// build place 6).
class LevelInputRunnerTest : public game::test::CRunningLevelTest
{
protected:
    LevelInputRunnerTest() : CRunningLevelTest("input_home_") {}

    static std::string text(const CLevelRunner& runner, const std::string& path)
    {
        JsonValue value;
        return runner.lookup(path, value) ? value.plainText() : "<none>";
    }

    static game::test::CDataFixture copy(const std::string& what) { return sampleCopy(what + "_"); }

    // Puts level nodes into a group of the sample level.
    static void addToGroup(const game::test::CDataFixture& data, const char* group, const std::string& nodes)
    {
        // Matches the group only if its name is the last property before the closing tag. The new
        // nodes go in directly behind that tag, so they become the first children of the group,
        // ahead of those already there.
        const std::string opened = std::string(R"(<string Name="Name" Value=")") + group + R"("/></Properties>)";
        replaceIn(data.assets() / "scenes" / "Scene1.kscn", opened, opened + nodes);
    }

    // A native or locked worker standing at a point, with its figure and
    // its waiting bubble.
    static std::string figure(const char* type, const std::string& name, const char* at, const char* templateName)
    {
        // The point is passed as "x;y" and the depth is added here: "880;450" becomes the position
        // "880;450;0". The children must be called "worker" and "bubble", because the tests look
        // up the bubble by that name and reach the walking figure through getWorker.
        return std::string(R"(<SceneNode Type=")") + type + R"("><Properties><string Name="Name" Value=")" + name +
               R"("/><vector3d Name="Position" Value=")" + at +
               R"(;0"/><vector3d Name="Bounds" Value="48;64;0"/><string Name="TemplateName" Value=")" + templateName +
               R"("/></Properties>)"
               R"(<SceneNode Type="GPeopleNode"><Properties><string Name="Name" Value="worker"/></Properties></SceneNode>)"
               R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="bubble"/></Properties></SceneNode>)"
               R"(</SceneNode>)";
    }

    static std::string native(const std::string& name, const char* at)
    {
        return figure("GObjectAborigenNode", name, at, "aborigenController");
    }

    static std::string lockedWorker(const std::string& name, const char* at)
    {
        return figure("GObjectLockedWorkerNode", name, at, "lockWorkerController");
    }

    // Takes its point as "x;y" like the figures do, but has no worker and no bubble, since it only
    // stands in the way.
    static std::string dam(const std::string& name, const char* at)
    {
        return R"(<SceneNode Type="GObjectDamNode"><Properties><string Name="Name" Value=")" + name +
               R"("/><vector3d Name="Position" Value=")" + at +
               R"(;0"/><vector3d Name="Bounds" Value="64;64;0"/><string Name="TemplateName" Value="dam"/></Properties></SceneNode>)";
    }

    // Hover and unhover notifications of a node of the level or its HUD, as
    // the engine sends them to the scene; the handler's answer.
    static bool hover(CLevelRunner& runner, const char* name, bool entering)
    {
        // The notification goes straight to the scene's handler, so neither the pointer position
        // nor a picture under it matters. A name that is not in the level fails the test and gives
        // false, which a caller that ignores the answer would otherwise not notice.
        game::GGamePlayScene* level = runner.getScene();
        scene::CBaseNode* node = level->getLevelRoot()->findChild(core::NameId(name), -1);
        EXPECT_NE(node, nullptr) << name;
        if (!node)
            return false;
        if (entering)
        {
            // The entered node is the second argument and the left one the first; the other side
            // is null. The event is held in a local because the handler gets only a raw pointer to
            // it.
            auto event = core::adopt(new CEventNodeHoveredNotify(nullptr, node));
            return level->OnEventSceneNotifyHover(event.get());
        }
        auto event = core::adopt(new CEventNodeUnhoveredNotify(node, nullptr));
        return level->OnEventSceneNotifyUnhover(event.get());
    }

    // Looks through the level's map objects and gives the first one with this name, or null when
    // there is none, so callers check the result after casting it.
    static game::GObjectNode* object(CLevelRunner& runner, const char* name)
    {
        for (game::GObjectNode* object : runner.getScene()->getMapObjects())
            if (object->getName() == core::NameId(name))
                return object;
        return nullptr;
    }
};

// Follows two figures from waiting to arrival: blocked by the pile, way clear but still standing,
// running, home. Each stage is checked before the next begins, so a figure that starts too early
// or skips a stage is caught.
TEST_F(LevelInputRunnerTest, NativeAndLockedWorkerRunOnlyOnceThePileOnTheirRouteIsFetched)
{
    // Both wait at the grove; the wood pile lies on their way home.
    auto data = copy("natives");
    addToGroup(data, "objects", native("5native", "880;450") + lockedWorker("5locked", "880;450"));
    ASSERT_TRUE(startOn(std::move(data)));
    // The level lists the locked worker as object 0 and the native as object 1, although the
    // native was inserted first, so the indexes below do not follow the order in the scene text.
    // The 40 updates of 30 give both figures ample time to start if the pile did not hold them.
    ASSERT_EQ(play(R"(
expect objects.0.name == 5locked
expect objects.1.name == 5native
expect objects.1.objectType == 6
expect objects.0.objectType == 7
expect objects.1.active == false
expect objects.1.kind == 43
start
tick 30 x40
expect objects.1.routeBlocked == true
expect objects.1.running == false
expect objects.0.running == false
expect workers == 1
# The castle's worker fetches the pile; nobody runs before it is gone.
order pickup 4wood 2
)"),
              "");
    // Both kinds share the base GObjectRunnerNode, which is enough for the route, the run and the
    // arrival. The kind-specific results need the derived types and are cast further down.
    game::GObjectRunnerNode* nativeFigure = dynamic_cast<game::GObjectRunnerNode*>(object(*m_runner, "5native"));
    game::GObjectRunnerNode* lockedFigure = dynamic_cast<game::GObjectRunnerNode*>(object(*m_runner, "5locked"));
    ASSERT_NE(nativeFigure, nullptr);
    ASSERT_NE(lockedFigure, nullptr);
    scene::CBaseNode* pile = level()->getPickups()[0];
    int updates = 0;
    // The limit of 2000 updates keeps a pile that is never fetched from hanging the test; the
    // assertion after the loop then fails instead.
    while (pile->isVisible() && updates < 2000)
    {
        // Checked before every update while the pile is still visible, so a start during the
        // worker's walk to the pile cannot slip by.
        ASSERT_FALSE(nativeFigure->isRunning());
        ASSERT_FALSE(lockedFigure->isRunning());
        m_runner->tick(30);
        ++updates;
    }
    ASSERT_FALSE(pile->isVisible());
    // A later update's check finds the way clear; the update after it
    // starts both walks at once.
    for (int i = 0; i < 10 && nativeFigure->isRouteBlocked(); ++i)
    {
        ASSERT_FALSE(nativeFigure->isRunning());
        m_runner->tick(15);
    }
    // The two states are separate: the route is reported clear in one update and the run begins in
    // a later one. Both figures must be seen standing in between.
    ASSERT_FALSE(nativeFigure->isRouteBlocked());
    EXPECT_FALSE(nativeFigure->isRunning());
    EXPECT_FALSE(lockedFigure->isRouteBlocked());
    // Ends with the first update in which the native runs. The locked worker may not have started
    // before that, and right after the loop it must be running too.
    for (int i = 0; i < 10 && !nativeFigure->isRunning(); ++i)
    {
        EXPECT_FALSE(lockedFigure->isRunning());
        m_runner->tick(15);
    }
    EXPECT_TRUE(nativeFigure->isRunning());
    EXPECT_TRUE(lockedFigure->isRunning());
    // The cue list is searched as one text, so it is enough that some cue played so far contains
    // "Aborigen".
    EXPECT_NE(std::string(text(*m_runner, "cues")).find("Aborigen"), std::string::npos);
    EXPECT_EQ(nativeFigure->getWorker()->getSpeed(), 8.0f);
    // The waiting bubble disappears when the run begins, not on arrival.
    EXPECT_FALSE(nativeFigure->findChild(core::NameId("bubble"), 1)->isVisible());
    // The two kinds run with different animations: the native's names get the prefix "run_", the
    // locked worker's get none.
    EXPECT_EQ(nativeFigure->getWorker()->getAnimationPrefix(), core::stringc("run_"));
    EXPECT_EQ(lockedFigure->getWorker()->getAnimationPrefix(), core::stringc(""));

    // Home: the native counts as rescued, the locked worker as one more
    // worker at home; the figures disappear.
    ASSERT_EQ(text(*m_runner, "workers"), "1");
    // Waits for the slower of the two, with at most 400 updates of 30, which is 12000 in level
    // time. The assertions below tell which figure is missing if the limit is reached.
    for (int i = 0; i < 400 && !(nativeFigure->hasArrived() && lockedFigure->hasArrived()); ++i)
        m_runner->tick(30);
    ASSERT_TRUE(nativeFigure->hasArrived());
    ASSERT_TRUE(lockedFigure->hasArrived());
    EXPECT_TRUE(dynamic_cast<game::GObjectAborigenNode*>(nativeFigure)->isRescued());
    EXPECT_TRUE(dynamic_cast<game::GObjectLockedWorkerNode*>(lockedFigure)->isFreed());
    EXPECT_EQ(text(*m_runner, "totals.rescued"), "1");
    // The count goes from 1 to 2 through the locked worker alone. The native raises totals.rescued
    // instead, so the two counters must not be mixed up.
    EXPECT_EQ(text(*m_runner, "workers"), "2");
    EXPECT_FALSE(nativeFigure->getWorker()->isVisible());
    EXPECT_FALSE(lockedFigure->getWorker()->isVisible());
    // Arrived figures are done: later updates change nothing.
    EXPECT_FALSE(nativeFigure->update(30));
    // Once the castle's own worker is back, both are at home.
    m_runner->tick(30 * 300);
    // Read again after a further 9000 of level time: neither counter may grow a second time for
    // figures that have already arrived.
    EXPECT_EQ(text(*m_runner, "totals.rescued"), "1");
    EXPECT_EQ(text(*m_runner, "workers"), "2");
    EXPECT_EQ(text(*m_runner, "workersAtHome"), "2");
}

// The same two-step start as with the pile, but held up by an active map object. Here single
// updates are enough to see each step.
TEST_F(LevelInputRunnerTest, ActiveMapObjectOnTheRouteHoldsTheNativeUntilItIsCleared)
{
    // A closed dam at the junction; the native stands on the free field 3.
    auto data = copy("dam_native");
    // The digit in front of each name is the number of the map point where the object stands: the
    // dam at junction 1, the native at field 3.
    addToGroup(data, "objects", dam("1dam", "420;450") + native("3native", "560;580"));
    // The stock cannot pay the dam before every field: no food goal, which
    // would be told lost at once.
    putGoalOutOfReach(data);
    ASSERT_TRUE(startOn(std::move(data)));
    ASSERT_EQ(play("start\ntick 30 x20\n"), "");
    auto* waiting = dynamic_cast<game::GObjectAborigenNode*>(object(*m_runner, "3native"));
    ASSERT_NE(waiting, nullptr);
    // Blocked, standing and not reached belong together at this stage; isReached only turns true
    // with the start of the run.
    EXPECT_TRUE(waiting->isRouteBlocked());
    EXPECT_FALSE(waiting->isRunning());
    EXPECT_FALSE(waiting->isReached());

    // The dam is switched off by hand, so the test needs neither a worker nor the price of
    // clearing it.
    object(*m_runner, "1dam")->setActive(false);
    // This one update only notices that the way is clear. The native still stands after it and
    // starts in the next update.
    m_runner->tick(30);
    EXPECT_FALSE(waiting->isRouteBlocked());
    EXPECT_FALSE(waiting->isRunning());
    EXPECT_FALSE(waiting->isReached());
    m_runner->tick(30);
    EXPECT_TRUE(waiting->isRunning());
    // Reached from the start of his run on, and still once he is home.
    EXPECT_TRUE(waiting->isReached());
    EXPECT_FALSE(waiting->isRescued());
    // At most 400 updates, so a native that gets stuck fails the assertion on arrival instead of
    // looping without end.
    for (int i = 0; i < 400 && !waiting->hasArrived(); ++i)
        m_runner->tick(30);
    EXPECT_TRUE(waiting->hasArrived());
    EXPECT_TRUE(waiting->isRescued());
    EXPECT_TRUE(waiting->isReached());
    EXPECT_EQ(text(*m_runner, "totals.rescued"), "1");
    // A native changes no worker count.
    EXPECT_EQ(text(*m_runner, "workers"), "1");
}

// Covers the case in which no path exists at all, as opposed to a path that is blocked: the native
// must neither run nor count as arrived.
TEST_F(LevelInputRunnerTest, NativeWithoutAnyRouteToTheCastleKeepsWaiting)
{
    // Point 6 holds the build place; the native stands on an eighth point
    // that no edge reaches.
    auto data = copy("lost_native");
    // The replacement repeats the text it matched and adds the new point behind it, so the
    // existing points 0 to 6 stay as they are and the island becomes point 7.
    replaceIn(data.assets() / "scenes" / "Scene1.kscn",
              R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="6buildplace"/><vector3d Name="Position" Value="420;300;0"/></Properties></SceneNode>)",
              R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="6buildplace"/><vector3d Name="Position" Value="420;300;0"/></Properties></SceneNode>)"
              R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="7island"/><vector3d Name="Position" Value="1200;200;0"/></Properties></SceneNode>)");
    addToGroup(data, "objects", native("7native", "1200;200"));
    ASSERT_TRUE(startOn(std::move(data)));
    // 40 updates of 30 are 1200 of level time, far more than the two updates a native needs to
    // start once its way is clear.
    ASSERT_EQ(play("start\ntick 30 x40\n"), "");
    auto* lost = dynamic_cast<game::GObjectRunnerNode*>(object(*m_runner, "7native"));
    ASSERT_NE(lost, nullptr);
    EXPECT_FALSE(lost->isRunning());
    EXPECT_FALSE(lost->hasArrived());
    EXPECT_EQ(text(*m_runner, "totals.rescued"), "0");
}

// One table drives all hover targets: each row names a node, what must hold while it is hovered
// and what must hold after it is left. The rows run in one level, so a tooltip that one row leaves
// behind would spoil the next.
TEST_F(LevelInputRunnerTest, HoveringLevelNodesAndButtonsShowsTheirTooltips)
{
    // HUD buttons and the level's special places, all hoverable.
    auto data = copy("hover");
    // Takes the point as "x;y" and adds the depth 50. The look goes in as a child node, followed
    // by any further children such as the "hit" picture.
    auto control = [](const char* name, const char* at, const std::string& children = "") {
        return std::string(R"(<SceneNode Type="ControlNode"><Properties><string Name="Name" Value=")") + name +
               R"("/><vector3d Name="Position" Value=")" + at + R"(;50"/><vector3d Name="Bounds" Value="40;40;0"/></Properties>)" +
               kLook + children + "</SceneNode>";
    };
    // Starts invisible, so that its becoming visible can only come from the hover.
    const std::string hit = R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="hit"/><bool Name="Visible" Value="false"/></Properties></SceneNode>)";
    // The buttons are put in front of the level_text element by matching its opening text and
    // writing it back behind them. The special places below go in front of the artefact node in
    // the same way.
    replaceIn(data.assets() / "scenes" / "Interface.kscn", R"(<SceneNode Type="TextNode"><Properties><string Name="Name" Value="level_text"/>)",
              control("speedButton", "1100;600") + control("growButton", "1150;600") + control("attackButton", "1200;600") +
                  R"(<SceneNode Type="TextNode"><Properties><string Name="Name" Value="level_text"/>)");
    replaceIn(data.assets() / "scenes" / "Scene1.kscn", R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="artefact"/>)",
              control("rock", "100;100") + control("crot", "200;100") + control("immune_ogre", "300;100") +
                  control("cave23", "400;100", hit) + control("big_tree", "500;100", hit) +
                  R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="artefact"/>)");
    ASSERT_TRUE(startOn(std::move(data)));
    ASSERT_EQ(play("start\n"), "");

    struct Case
    {
        // Looked up by name below the level root, which also finds the nodes of the HUD.
        const char* node;
        // Each line lacks the word "expect", which expectAll adds.
        const char* expectWhileHovered; // runner expectations, one per line
        const char* expectAfterLeaving;
    };
    // Tooltip positions are offset from the node by an amount that depends on the target.
    // speedButton stands at 1100;600 and its bubble at 1130;605, immune_ogre at x 300 has its
    // bubble at 400, big_tree at 500;100 has it at 480;50, and rock at 100;100 has it right on its
    // own point. The "shown" value names the visible parts of the bubble, so it also proves that
    // the other parts are hidden.
    const Case cases[] = {
        {"speedButton",
         "hud.focus_bubble.visible == true\nhud.focus_bubble.x == 1130\nhud.focus_bubble.y == 605\n"
         "hud.focus_bubble.z == 5100\nhud.focus_bubble.shown == title_mid\nhud.focus_bubble.title_mid == Hurry the workers\n",
         "hud.focus_bubble.visible == false\n"},
        {"growButton", "hud.focus_bubble.title_mid == Let the fields grow again\nhud.focus_bubble.x == 1180\n",
         "hud.focus_bubble.visible == false\n"},
        {"attackButton", "hud.focus_bubble.title_mid == Strike every enemy\n", "hud.focus_bubble.visible == false\n"},
        {"add_warrior",
         "hud.focus_bubble.visible == true\nhud.focus_bubble.shown == title inc_text inc_count_text res_img\n"
         "hud.focus_bubble.title == Train a warrior\nhud.focus_bubble.inc_text == Needs:\n"
         "hud.focus_bubble.inc_count_text == 5\nhud.focus_bubble.res_img == food\n",
         "hud.focus_bubble.visible == false\n"},
        {"6buildplace",
         "hud.focus_bubble.visible == true\nhud.focus_bubble.title_mid == A place to build\ncursor.kind == 3\n"
         "cues contains Hit\n",
         "hud.focus_bubble.visible == false\ncursor.kind == 0\n"},
        {"2field", "hud.focus_bubble.visible == true\nhud.focus_bubble.x == 610\nhud.focus_bubble.y == 360\ncursor.kind == 1\n",
         "hud.focus_bubble.visible == false\ncursor.kind == 0\n"},
        {"4wood", "hud.focus_bubble.x == 735\nhud.focus_bubble.y == 450\ncursor.kind == 1\n",
         "hud.focus_bubble.visible == false\ncursor.kind == 0\n"},
        {"rock", "hud.focus_bubble.x == 100\nhud.focus_bubble.y == 100\nhud.focus_bubble.title_mid == A great rock across the road\ncursor.kind == 2\n",
         "hud.focus_bubble.visible == false\ncursor.kind == 0\n"},
        {"crot", "hud.focus_bubble.x == 200\nhud.focus_bubble.title_mid == Someone needs help here\n",
         "hud.focus_bubble.visible == false\n"},
        {"immune_ogre", "hud.focus_bubble.x == 400\nhud.focus_bubble.title_mid == Spells cannot hurt this ogre\n",
         "hud.focus_bubble.visible == false\n"},
        {"cave23", "hud.focus_bubble.x == 400\nhud.focus_bubble.title_mid == A cave the ents come out of\ncursor.kind == 2\n",
         "hud.focus_bubble.visible == false\ncursor.kind == 0\n"},
        // No enemy alive: the tree asks for rain.
        {"big_tree", "hud.focus_bubble.x == 480\nhud.focus_bubble.y == 50\nhud.focus_bubble.title_mid == Water the great tree with rain\n",
         "hud.focus_bubble.visible == false\n"},
    };
    game::GGamePlayScene* level = m_runner->getScene();
    // Turns "a\nb\n" into the two script lines "expect a" and "expect b"; the newline at the end
    // adds no empty third line. The node name is attached to a failure, since many rows share the
    // same expectations.
    auto expectAll = [&](const char* lines, const char* node) {
        std::string script, line;
        for (std::istringstream in(lines); std::getline(in, line);)
            script += "expect " + line + "\n";
        EXPECT_EQ(play(script), "") << node;
    };
    for (const Case& c : cases)
    {
        scene::CBaseNode* node = level->getLevelRoot()->findChild(core::NameId(c.node), -1);
        ASSERT_NE(node, nullptr) << c.node;
        // Level things are hovered with the pointer; the plain test controls
        // have no picture to hit, so their notifications are sent as the
        // engine sends them.
        const bool byPointer = scene::nodeCast<game::GBuildingNode>(node) != nullptr;
        // Only buildings go through the runner's hover command. The same choice is made again on
        // leaving, so that each node is left in the way it was entered.
        if (byPointer)
            ASSERT_EQ(play(std::string("hover ") + c.node + "\n"), "") << c.node;
        else
        {
            auto hovered = core::adopt(new CEventNodeHoveredNotify(nullptr, node));
            EXPECT_TRUE(level->OnEventSceneNotifyHover(hovered.get())) << c.node;
        }
        expectAll(c.expectWhileHovered, c.node);
        if (byPointer)
            ASSERT_EQ(play(std::string("unhover ") + c.node + "\n"), "") << c.node;
        else
        {
            // The same node is now on the left side of the notification, and nothing is entered in
            // its place.
            auto left = core::adopt(new CEventNodeUnhoveredNotify(node, nullptr));
            // Special places answer false although they hid the tooltip.
            EXPECT_FALSE(level->OnEventSceneNotifyUnhover(left.get())) << c.node;
        }
        expectAll(c.expectAfterLeaving, c.node);
    }

    // The cave shows its "hit" look while hovered, and loses it after.
    scene::CBaseNode* cave = level->getLevelRoot()->findChild(core::NameId("cave23"), 1);
    ASSERT_NE(cave, nullptr);
    // Hovered a second time, because the loop has already left the cave and its picture is hidden
    // again by now.
    auto hovered = core::adopt(new CEventNodeHoveredNotify(nullptr, cave));
    level->OnEventSceneNotifyHover(hovered.get());
    EXPECT_TRUE(cave->findChild(core::NameId("hit"), 1)->isVisible());
    auto left = core::adopt(new CEventNodeUnhoveredNotify(cave, nullptr));
    level->OnEventSceneNotifyUnhover(left.get());
    EXPECT_FALSE(cave->findChild(core::NameId("hit"), 1)->isVisible());
}
TEST_F(LevelInputRunnerTest, WarriorPriceTurnsRedBelowFiveFood)
{
    // Runs on the sample data itself, since nothing in the scene has to be edited for this test.
    CLevelRunner runner(options(kSourceData));
    ASSERT_TRUE(started(runner));
    struct Case
    {
        // Sets the food in stock before the hover; the price is 5 in every row.
        unsigned food;
        const char* tint;
    };
    // 4 and 5 lie on the two sides of the price, 0 and 60 far from it. The order makes the
    // expected colour change from row to row, red, black, red, black, so a tint left over from the
    // hover before would be noticed.
    for (const Case c : {Case{4, "FFFF0000"}, Case{5, "FF000000"}, Case{0, "FFFF0000"}, Case{60, "FF000000"}})
    {
        // The stock is changed while the button is not hovered, so the tint has to be worked out
        // anew when the tooltip opens.
        ASSERT_EQ(play(runner, "stock food " + std::to_string(c.food) + "\n"), "");
        hover(runner, "add_warrior", true);
        // The castle's warrior button: the price stands just above it.
        scene::CBaseNode* button = runner.getScene()->getLevelRoot()->findChild(core::NameId("add_warrior"), -1);
        ASSERT_NE(button, nullptr);
        // Goes through JsonValue so that the expected number is written the same way as the one
        // read from the runner. The bubble stands 5 to the right of the button and 10 above it.
        EXPECT_EQ(text(runner, "hud.focus_bubble.x"), JsonValue(static_cast<double>(button->getPosition().x + 5)).plainText());
        EXPECT_EQ(text(runner, "hud.focus_bubble.y"), JsonValue(static_cast<double>(button->getPosition().y - 10)).plainText());
        EXPECT_EQ(text(runner, "hud.focus_bubble.inc_count_text_tint"), c.tint) << c.food;
        EXPECT_EQ(text(runner, "hud.focus_bubble.inc_count_text"), "5") << c.food;
        hover(runner, "add_warrior", false);
        EXPECT_EQ(text(runner, "hud.focus_bubble.visible"), "false") << c.food;
    }
}

// Checks three conditions for the info bubble: the menu is open, the level offers the building,
// and the building has something to show. After that it checks how a mouse release closes the
// menu.
TEST_F(LevelInputRunnerTest, BuildButtonsShowTheirIncomeOnlyWhileTheMenuIsOpenAndOffered)
{
    // A build menu with an "open" state, two buttons, one of them closed in
    // this level, and its info bubble.
    auto data = copy("build_bubble");
    auto button = [](const char* name, const char* at) {
        return std::string(R"(<SceneNode Type="ControlNode"><Properties><string Name="Name" Value=")") + name +
               R"("/><vector3d Name="Position" Value=")" + at + R"(;1"/><vector3d Name="Bounds" Value="40;40;0"/></Properties>)" +
               kLook + "</SceneNode>";
    };
    // Builds a named node with optional children inside it, so the calls can be nested to make the
    // bubble with its parts.
    auto part = [](const char* type, const char* name, const std::string& children = "") {
        return std::string(R"(<SceneNode Type=")") + type + R"("><Properties><string Name="Name" Value=")" + name +
               R"("/></Properties>)" + children + "</SceneNode>";
    };
    // All four pictures are present, so the checks on res_img_left prove that exactly the one for
    // the building is shown.
    const std::string pictures = part("BaseNode", "food") + part("BaseNode", "wood") + part("BaseNode", "gold") +
                                 part("BaseNode", "ppl");
    // The tint is the same white at both key frames, so the animation changes nothing to look at.
    // It only gives the "open" and "close" states an animator whose name can be read.
    const std::string state = R"(<Animator Type="KeyFrame"><Properties><color Name="TintColor" Value="ffffffff"/></Properties><KeyFrame t="0" Value0="ffffffff"/><KeyFrame t="30" Value0="ffffffff"/></Animator>)";
    // The two markers start out opposite: close_mill is visible and close_farm is not, which fits
    // a level that offers the farm but not the mill. The bubble starts hidden, so it is seen only
    // if a hover shows it.
    const std::string panel =
        std::string(R"(<SceneNode Type="ControlNode"><Properties><string Name="Name" Value="active_panel"/><vector3d Name="Position" Value="0;0;60"/></Properties>)") +
        "<States><State Name=\"open\">" + state + "</State><State Name=\"close\">" + state + "</State></States>" +
        button("farm_build", "100;600") + button("lightning_build", "200;600") + button("mill_build", "300;600") +
        R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="close_mill"/></Properties></SceneNode>)" +
        R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="close_farm"/><bool Name="Visible" Value="false"/></Properties></SceneNode>)" +
        R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="bubble"/><bool Name="Visible" Value="false"/></Properties>)" +
        part("TextNode", "title") + part("TextNode", "title_mid") + part("TextNode", "inc_count_text") +
        part("BaseNode", "res_img_left", pictures) + "</SceneNode></SceneNode>";
    // The level does not offer the mill.
    replaceIn(data.assets() / "scenes" / "Level1Graph.xml", R"(<int Name="startFood" Value="0"/>)",
              R"(<int Name="startFood" Value="0"/><bool Name="mill_button" Value="false"/>)");
    // In place of the HUD's own build menu (the whole element).
    {
        // Done by hand instead of with replaceIn, because the whole element has to go, and its
        // inner text is not known here.
        const std::filesystem::path file = data.assets() / "scenes" / "Interface.kscn";
        std::ifstream in(file);
        std::stringstream buffer;
        buffer << in.rdbuf();
        std::string content = buffer.str();
        const size_t begin = content.find(R"(<SceneNode Type="ControlNode"><Properties><string Name="Name" Value="active_panel"/>)");
        ASSERT_NE(begin, std::string::npos);
        // The line break and the two spaces pick out the closing tag on the element's own level;
        // nested closing tags are indented further and do not match. This depends on the file
        // keeping its present indentation.
        const std::string closing = "\n  </SceneNode>";
        const size_t end = content.find(closing, begin);
        // Stops here if the layout of the file has changed, before a wrong position is used to cut
        // the text.
        ASSERT_NE(end, std::string::npos);
        // The length runs from the opening tag to the end of the closing tag, so that no stray
        // closing tag is left behind the new panel.
        content.replace(begin, end + closing.size() - begin, panel);
        std::ofstream(file) << content;
    }
    ASSERT_TRUE(startOn(std::move(data)));
    ASSERT_EQ(play("start\n"), "");
    // The menu is not open: the buttons fall through and show nothing.
    EXPECT_TRUE(hover(*m_runner, "farm_build", true));
    EXPECT_EQ(text(*m_runner, "hud.build_bubble.visible"), "false");
    // Answers true here, and so do the later leaves of the farm and mill buttons, unlike the HUD
    // buttons and special places in the tooltip test.
    EXPECT_TRUE(hover(*m_runner, "farm_build", false));
    // Pressing the build place opens the menu, which is the only thing that differs from the hover
    // just tried.
    ASSERT_EQ(play("press 6buildplace\n"), "");
    hover(*m_runner, "farm_build", true);
    // The farm button stands at 100;600, so the bubble is offset by 30 and 10. A house brings one
    // more person, hence "+ 1" with the ppl picture and no other.
    EXPECT_EQ(play(R"(
expect hud.build_bubble.visible == true
expect hud.build_bubble.x == 130
expect hud.build_bubble.y == 610
expect hud.build_bubble.z == 5000
expect hud.build_bubble.shown == title inc_count_text res_img_left
expect hud.build_bubble.title == House
expect hud.build_bubble.inc_count_text == + 1
expect hud.build_bubble.res_img_left == ppl
)"),
              "");
    EXPECT_TRUE(hover(*m_runner, "farm_build", false));
    EXPECT_EQ(text(*m_runner, "hud.build_bubble.visible"), "false");
    hover(*m_runner, "lightning_build", true);
    // A tower has no income, so only the middle title is shown. The count and the picture left by
    // the farm must be hidden again, which the "shown" line proves.
    EXPECT_EQ(play(R"(
expect hud.build_bubble.z == 5006
expect hud.build_bubble.shown == title_mid
expect hud.build_bubble.title_mid == Lightning tower
)"),
              "");
    hover(*m_runner, "lightning_build", false);
    // The mill is closed in this level: no bubble, and leaving still hides it.
    EXPECT_TRUE(hover(*m_runner, "mill_build", true));
    // The farm's and the tower's bubbles were shown just before, so this also proves that neither
    // of them comes back for a closed button.
    EXPECT_EQ(text(*m_runner, "hud.build_bubble.visible"), "false");
    EXPECT_TRUE(hover(*m_runner, "mill_build", false));
    EXPECT_EQ(text(*m_runner, "hud.build_bubble.visible"), "false");
    struct Case
    {
        // Passed straight to showBuildInfo, without a button.
        s32 kind;
        const char* title;
        const char* count;
        const char* picture;
    };
    for (const Case& c : {Case{game::BK_MILL, "Mill", "x 3", "food"}, Case{game::BK_LUMBER_CAMP, "Lumber camp", "x 3", "wood"},
                          Case{game::BK_MINE, "Mine", "x 3", "gold"}})
    {
        // Calling the scene directly goes past the check of whether the level offers the building.
        // That is why the mill shows its line here although its button is closed in this level.
        m_runner->getScene()->showBuildInfo(c.kind);
        EXPECT_EQ(text(*m_runner, "hud.build_bubble.title"), c.title);
        EXPECT_EQ(text(*m_runner, "hud.build_bubble.inc_count_text"), c.count);
        EXPECT_EQ(text(*m_runner, "hud.build_bubble.res_img_left"), c.picture);
    }
    // The main altar has no income line: everything stays hidden.
    m_runner->getScene()->showBuildInfo(game::BK_MAIN_ALTAR);
    // The rows before left the title, the count and a picture visible, so an empty list means that
    // the call hid them all.
    EXPECT_EQ(text(*m_runner, "hud.build_bubble.shown"), "");

    // Any release closes the open menu, unmarks the build place and lets
    // the level take input again.
    game::GGamePlayScene* level = m_runner->getScene();
    scene::CBaseNode* menu = level->getInterfaceScene()->findChild(core::NameId("active_panel"), 1);
    scene::CBaseNode* marker = level->getActiveBuildingMarker();
    ASSERT_NE(marker, nullptr);
    EXPECT_TRUE(marker->isVisible());
    // While the menu is open the fields cannot be hit, which keeps a click meant for the menu from
    // reaching the map behind it.
    EXPECT_FALSE(level->getFields()[0]->canBeHit());
    // Remembers how many cues were played so far, because opening the menu may have added some;
    // only the ones after this point are counted below.
    const size_t cues = m_runner->getCuesPlayed().size();
    ASSERT_EQ(play("mouse up 5 5\n"), "");
    ASSERT_NE(menu->getCurrentAnimator(), nullptr);
    // The closing is seen by the name of the state's animator, which the replaced panel supplies.
    EXPECT_EQ(menu->getCurrentAnimator()->getName(), core::NameId("close"));
    EXPECT_TRUE(level->getFields()[0]->canBeHit());
    EXPECT_FALSE(marker->isVisible());
    ASSERT_GT(m_runner->getCuesPlayed().size(), cues);
    EXPECT_EQ(m_runner->getCuesPlayed().back(), "Panel");
    // Closed: a second release plays nothing.
    ASSERT_EQ(play("mouse up 5 5\n"), "");
    EXPECT_EQ(m_runner->getCuesPlayed().back(), "Panel");
    // This count is what proves that the second release was silent. The last cue would be "Panel"
    // in either case.
    EXPECT_EQ(std::count(m_runner->getCuesPlayed().begin() + static_cast<long>(cues), m_runner->getCuesPlayed().end(),
                         "Panel"),
              1);
}

TEST_F(LevelInputRunnerTest, EscapeOpensTheGameMenuAndOtherKeysDoNothing)
{
    CLevelRunner runner(options(kSourceData));
    ASSERT_TRUE(started(runner));
    // The keys 13 and 32 get an update of their own before the check, so a late reaction to them
    // would be seen. Only key 27 may open a screen, and only one.
    EXPECT_EQ(play(runner, R"(
start
key 13
key 32
tick 30
expect navigations.length == 0
key 27
tick 30
expect navigations.length == 1
expect navigations.0 == scenes/GameMenuScene.kscn
)"),
              "");
}

// A screen opened over the level while the pointer rests on a field, by
// the player (the game menu) or by the level itself (the notice that it can
// no longer be won), takes the pointer: the field is no longer hovered and
// its tooltip goes, although the pointer has not moved.
TEST_F(LevelInputRunnerTest, AScreenOpenedOverTheLevelTakesTheFieldsTooltipAway)
{
    // Each row opens a different screen, but the state before and the checks after are the same
    // for both.
    struct SCase
    {
        const char* screen;
        const char* opening; // runner lines that open it
        const char* shown;   // the scenes then
    };
    const SCase cases[] = {
        {"the game menu", "key 27\n", R"(["Level1","GameMenuScene"])"},
        // One field harvested bare leaves 3 in store and 3 in the other
        // field; a food less leaves 5 within reach of the 6 asked.
        {"the notice", "stock food 2\nwait 1000 levelLost == true\n", R"(["Level1","LevelLostScene"])"},
    };
    for (const SCase& c : cases)
    {
        // Names the row in every failure below, since both rows run through the same lines.
        SCOPED_TRACE(c.screen);
        // Every row starts from a fresh copy and a new level, because the screen opened by the row
        // before would still lie over the old one.
        auto data = copy("over_level");
        const auto graph = data.assets() / "scenes" / "Level1Graph.xml";
        // The goal has to be 6 for the second row. With the original 5, the 2 in store and the 3
        // in the other field would still be enough and the notice would not come.
        replaceIn(graph, R"(Type="Obj_collect_food" Value="5")", R"(Type="Obj_collect_food" Value="6")");
        replaceIn(graph, R"(<bool Name="level_script" Value="false"/>)",
                  R"(<bool Name="level_script" Value="false"/><bool Name="mill_button" Value="false"/>)");
        ASSERT_TRUE(startOn(std::move(data)));
        // Harvests field 2 completely and waits until the food has arrived, then rests the pointer
        // on field 3. The wait is limited to 60000, so a harvest that fails ends the test.
        ASSERT_EQ(play("start\npress 2field\npress 2field\npress 2field\nwait 60000 stock.food == 3\n"
                       "hover 3field\nexpect hud.focus_bubble.visible == true\n"),
                  "");
        auto* field =
            scene::nodeCast<scene::CControlNode>(level()->getLevelRoot()->findChild(core::NameId("3field"), -1));
        ASSERT_NE(field, nullptr);
        // Makes sure the field really is hovered first; without this the last check could pass
        // with nothing having changed.
        ASSERT_TRUE(field->isHovered());
        // No mouse command comes between the hover and these checks, so the tooltip and the cursor
        // can only change because of the new screen.
        EXPECT_EQ(play(std::string(c.opening) + "tick 30\nexpect scenes == " + c.shown +
                       "\nexpect hud.focus_bubble.visible == false\nexpect cursor.kind == 0\n"),
                  "");
        EXPECT_FALSE(field->isHovered());
    }
}

TEST_F(LevelInputRunnerTest, LosingTheWindowFocusPausesTheLevelUnderTheGameMenu)
{
    CLevelRunner runner(options(kSourceData));
    ASSERT_TRUE(started(runner));
    // Shows that the clock does run before the focus is lost, which gives meaning to the
    // standstill checked below.
    ASSERT_EQ(play(runner, "start\ntick 300\nexpect elapsed == 300\n"), "");
    // The event is only posted here, so the script lets an update pass before it looks for the
    // menu.
    getDevice()->postEvent(new CEventSystemFlowWindowActivate(0));
    // The limit of 330 allows for the one update of 30 in which the menu opens. The 3000 after it
    // must not count at all, or elapsed would be far above the limit.
    ASSERT_EQ(play(runner, R"(
tick 30
expect navigations.0 == scenes/GameMenuScene.kscn
tick 3000
expect elapsed <= 330
)"),
              "");
    // The level's clock stands still for as long as the window is away.
    const std::string elapsed = text(runner, "elapsed");
    // A second long update compares exact values, which the limit above could not do. The menu
    // must not be opened again either.
    runner.tick(3000);
    EXPECT_EQ(text(runner, "elapsed"), elapsed);
    EXPECT_EQ(text(runner, "navigations.length"), "1");
    // Gives the focus back, so the test does not end with the device's window still marked as
    // inactive.
    getDevice()->postEvent(new CEventSystemFlowWindowActivate(1));
}

TEST_F(LevelInputRunnerTest, CloudDroppedOnTwoOverlappingTowersIsTakenByOneOnly)
{
    ASSERT_NE(getEngineRegistry()->getNodeFactory(), nullptr);
    // Must come before startOn: the level looks up the type names of its nodes while it is loaded,
    // and the two towers are written into the scene under this one.
    getEngineRegistry()->getNodeFactory()->registerNodeType(core::stringw(u"GTestTowerNode"), &createTestTower);
    auto data = copy("towers");
    // Both towers get the same position and bounds, so any point that hits one also hits the
    // other.
    auto tower = [](const char* name) {
        return std::string(R"(<SceneNode Type="GTestTowerNode"><Properties><string Name="Name" Value=")") + name +
               R"("/><vector3d Name="Position" Value="700;200;0"/><vector3d Name="Bounds" Value="96;128;0"/><string Name="TemplateName" Value="sun_tower"/></Properties></SceneNode>)";
    };
    addToGroup(data, "buildings", tower("7tower") + tower("8tower"));
    ASSERT_TRUE(startOn(std::move(data)));
    game::GGamePlayScene* level = m_runner->getScene();
    ASSERT_EQ(play("start\n"), "");
    // Kept in the order of the level's building list. The checks below expect the first of them to
    // be offered the cloud first.
    std::vector<GTestTowerNode*> towers;
    for (game::GBuildingNode* building : level->getBuildings())
        if (auto* test = dynamic_cast<GTestTowerNode*>(building))
            towers.push_back(test);
    ASSERT_EQ(towers.size(), 2u);

    // Starts a drag the way the engine reports it: the cloud's sprite, not the cloud itself,
    // receives the focus. The cloud is set flying first, so that the check after the pick-up sees
    // the flight being stopped.
    auto pickUp = [&](game::GWeatherNode* cloud) {
        cloud->setFlying(true);
        auto focused = core::adopt(new CEventNodeFocusedNotify(nullptr, cloud->getSprite()));
        EXPECT_TRUE(level->OnEventSceneNotifyFocused(focused.get()));
    };

    game::GWeatherNode* first = level->createWeatherNode(game::WK_SUN);
    pickUp(first);
    EXPECT_EQ(level->getDraggedCloud(), first);
    EXPECT_FALSE(first->isFlying());
    // During a drag the fields cannot be hit, so the release does not reach them as a click. They
    // can be hit again once the cloud is dropped.
    EXPECT_FALSE(level->getFields()[0]->canBeHit());
    // Dragging carries the cloud's sprite with the pointer, above the map.
    ASSERT_EQ(play("mouse move 740 260\n"), "");
    // Compared with toScenePoint, since the mouse works in window points and the sprite in scene
    // points. The depth 2000 is what keeps the sprite above the map.
    const core::vector3df dragged = first->getSprite()->getPosition();
    const core::vector3df expected = level->toScenePoint(740, 260);
    EXPECT_EQ(dragged.x, expected.x);
    EXPECT_EQ(dragged.y, expected.y);
    EXPECT_EQ(dragged.z, 2000.0f);
    ASSERT_EQ(play("mouse up 745 265\n"), "");
    EXPECT_EQ(level->getDraggedCloud(), nullptr);
    // Exactly one tower holds it; the other was never asked.
    EXPECT_EQ(towers[0]->getWeatherNode(), first);
    EXPECT_EQ(towers[1]->getWeatherNode(), nullptr);
    // A refusal would count as an offer too, so the sum of 1 means that the scene stopped asking
    // after the first tower accepted.
    EXPECT_EQ(towers[0]->offers + towers[1]->offers, 1);
    EXPECT_FALSE(first->isFlying());
    EXPECT_TRUE(level->getFields()[0]->canBeHit());

    // The next cloud goes to the tower still free.
    game::GWeatherNode* second = level->createWeatherNode(game::WK_SUN);
    // The same release point hits the same two towers. The first now refuses because it holds a
    // cloud, and the scene has to go on to the other one.
    pickUp(second);
    ASSERT_EQ(play("mouse up 745 265\n"), "");
    EXPECT_EQ(towers[0]->getWeatherNode(), first);
    EXPECT_EQ(towers[1]->getWeatherNode(), second);

    // Nobody takes a third: it drifts on, free again.
    game::GWeatherNode* third = level->createWeatherNode(game::WK_SUN);
    pickUp(third);
    ASSERT_EQ(play("mouse up 745 265\n"), "");
    EXPECT_TRUE(third->isFlying());
    EXPECT_EQ(level->getDraggedCloud(), nullptr);
    // A cloud held by a tower stays in the level's list: two are held and one drifts.
    EXPECT_EQ(level->getClouds().size(), 3u);

    // Removing a cloud the level does not hold changes nothing.
    auto stray = core::adopt(new game::GWeatherNode(content::SContentRef(), nullptr, nullptr, game::WK_RAIN));
    // This cloud was made without the level and is owned by the local here, so the level must
    // neither drop one of its own three nor touch this one.
    level->removeWeatherNode(stray.get());
    EXPECT_EQ(level->getClouds().size(), 3u);
}

// The cloud disappears while the scene is still handling its release, so the scene has to finish
// the drag without the cloud being in the level any more.
TEST_F(LevelInputRunnerTest, TowerThatUsesTheDroppedCloudUpAtOnceEndsTheDragCleanly)
{
    // Registered here as well, so that this test also works when it is run on its own.
    getEngineRegistry()->getNodeFactory()->registerNodeType(core::stringw(u"GTestTowerNode"), &createTestTower);
    auto data = copy("tower_uses_cloud");
    addToGroup(data, "buildings",
               R"(<SceneNode Type="GTestTowerNode"><Properties><string Name="Name" Value="7tower"/><vector3d Name="Position" Value="700;200;0"/><vector3d Name="Bounds" Value="96;128;0"/><string Name="TemplateName" Value="sun_tower"/></Properties></SceneNode>)");
    ASSERT_TRUE(startOn(std::move(data)));
    game::GGamePlayScene* level = m_runner->getScene();
    ASSERT_EQ(play("start\n"), "");
    GTestTowerNode* tower = nullptr;
    for (game::GBuildingNode* building : level->getBuildings())
        if (auto* test = dynamic_cast<GTestTowerNode*>(building))
            tower = test;
    ASSERT_NE(tower, nullptr);
    // Switched on only now, because the scene text creates the tower with the default.
    tower->removesCloud = true;
    game::GWeatherNode* cloud = level->createWeatherNode(game::WK_RAIN);
    auto focused = core::adopt(new CEventNodeFocusedNotify(nullptr, cloud->getSprite()));
    level->OnEventSceneNotifyFocused(focused.get());
    ASSERT_EQ(play("mouse up 745 265\n"), "");
    EXPECT_EQ(tower->offers, 1);
    EXPECT_TRUE(level->getClouds().empty());
    // The cloud pointer of the test is not used after the drop, since the tower has removed the
    // cloud from the level. The scene must have forgotten it as well, and the map must take input
    // again.
    EXPECT_EQ(level->getDraggedCloud(), nullptr);
    EXPECT_TRUE(level->getFields()[0]->canBeHit());
}
} // namespace

namespace
{
// Enemies and warriors show their health bars while hovered: an enemy
// (attack cursor) unless it is dying, a warrior (heal cursor) unless it is
// fighting.
TEST_F(LevelInputRunnerTest, HoveredUnitsShowTheirHealthBars)
{
    auto data = copy("units_hover");
    const auto scenes = data.assets() / "scenes";
    // Adds point 7 behind the existing points, as a place for the enemies to come from.
    replaceIn(scenes / "Scene1.kscn",
              R"(<string Name="Name" Value="6buildplace"/><vector3d Name="Position" Value="420;300;0"/></Properties></SceneNode>)",
              R"(<string Name="Name" Value="6buildplace"/><vector3d Name="Position" Value="420;300;0"/></Properties></SceneNode>)"
              R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="7enemy"/><vector3d Name="Position" Value="700;250;0"/></Properties></SceneNode>)");
    // The controllers are not part of the sample scene text used here, so they are added as nodes
    // behind the altars group. The assertions after the start check that the level has found them.
    replaceIn(scenes / "Scene1.kscn", R"(<string Name="Name" Value="altars"/></Properties></SceneNode>)",
              R"(<string Name="Name" Value="altars"/></Properties></SceneNode>)"
              R"(<SceneNode Type="GEnemyController"><Properties><string Name="Name" Value="enemyController"/></Properties></SceneNode>)"
              R"(<SceneNode Type="GWarriorController"><Properties><string Name="Name" Value="warriorController"/></Properties></SceneNode>)");
    // Joins point 7 to the build place 6 and makes it the enemies' starting point, so that the
    // ogres have a road.
    replaceIn(scenes / "Level1Graph.xml", R"(<warriorP point="1"/>)",
              R"(<warriorP point="1"/><edge ID1="6" ID2="7"/><enemyP point="7" active_point="6"/>)");
    ASSERT_TRUE(startOn(std::move(data)));
    // Two ogres are needed: one is hovered while healthy, the other is used for the dying case.
    ASSERT_EQ(play("start\nenemy 0 ogre\nenemy 0 ogre\nadd_warrior\ntick 30\n"), "");
    game::GGamePlayScene* level = m_runner->getScene();
    ASSERT_NE(level->getEnemyController(), nullptr);
    ASSERT_NE(level->getWarriorController(), nullptr);
    ASSERT_EQ(level->getEnemyController()->getEnemies().size(), 2u);
    ASSERT_EQ(level->getWarriorController()->getWarriors().size(), 1u);

    // Like the fixture's hover, but takes the node itself, since the units are reached through
    // their controllers and the two ogres are of the same kind.
    auto hoverUnit = [&](scene::CBaseNode* unit, bool entering) {
        if (entering)
        {
            auto event = core::adopt(new CEventNodeHoveredNotify(nullptr, unit));
            return level->OnEventSceneNotifyHover(event.get());
        }
        auto event = core::adopt(new CEventNodeUnhoveredNotify(unit, nullptr));
        return level->OnEventSceneNotifyUnhover(event.get());
    };
    auto bar = [](scene::CControlNode* unit) { return game::templatePart(unit, "timing"); };

    game::GEnemyNode* ogre = level->getEnemyController()->getEnemies()[0];
    ASSERT_NE(bar(ogre), nullptr);
    // Hidden by hand first, so that the bar can only become visible through the hover. The
    // warrior's bar is treated the same way.
    bar(ogre)->setVisible(false);
    EXPECT_TRUE(hoverUnit(ogre, true));
    EXPECT_TRUE(bar(ogre)->isVisible());
    EXPECT_EQ(level->getCursorKind(), game::CK_ATTACK);
    EXPECT_TRUE(hoverUnit(ogre, false));
    EXPECT_FALSE(bar(ogre)->isVisible());

    game::GWarriorNode* warrior = level->getWarriorController()->getWarriors()[0];
    ASSERT_NE(bar(warrior), nullptr);
    // A fighting warrior would not show its bar on hover, so the checks below would fail for
    // another reason without this condition.
    ASSERT_NE(warrior->getState(), game::WRS_FIGHTING);
    bar(warrior)->setVisible(false);
    EXPECT_TRUE(hoverUnit(warrior, true));
    EXPECT_TRUE(bar(warrior)->isVisible());
    EXPECT_EQ(level->getCursorKind(), game::CK_HEAL);
    EXPECT_TRUE(hoverUnit(warrior, false));
    EXPECT_FALSE(bar(warrior)->isVisible());
    EXPECT_EQ(level->getCursorKind(), game::CK_NORMAL);

    // A dying enemy shows nothing.
    game::GEnemyNode* second = level->getEnemyController()->getEnemies()[1];
    // Far more damage than the ogre is expected to survive; the next line makes sure that it is
    // dying and not merely hurt.
    second->takeDamage(100000);
    ASSERT_TRUE(second->isDying());
    bar(second)->setVisible(false);
    // The bar and the cursor are both put back to their resting state, so any change after this
    // comes from hovering the dying enemy.
    level->setCursor(game::CK_NORMAL);
    hoverUnit(second, true);
    EXPECT_FALSE(bar(second)->isVisible());
    EXPECT_EQ(level->getCursorKind(), game::CK_NORMAL);
}
} // namespace

namespace
{
// A cloud dropped where nothing takes it drifts on along a line chosen by
// where it was let go: from the left edge, to the left, down-right, up-left,
// or thrown through the release point.
TEST_F(LevelInputRunnerTest, CloudLetGoOverEmptyGroundDriftsOnByWhereItWasDropped)
{
    // Each case drops a fresh cloud at a window point and reads the direction from the start and
    // end of the cloud's flight line. The window points are computed, so the cases lie just beyond
    // the limits whatever the layout's scale is.
    CLevelRunner runner(options(kSourceData));
    ASSERT_TRUE(started(runner));
    ASSERT_EQ(play(runner, "start\n"), "");
    game::GGamePlayScene* level = runner.getScene();
    // The window point of a level point, by the layout's offset and scale.
    const f32 origin = level->toScenePoint(0, 0).x;
    const f32 scaleX = 1000.0f / (level->toScenePoint(1000, 0).x - origin);
    const f32 scaleY = 1000.0f / level->toScenePoint(0, 1000).y;
    // The reverse of toScenePoint, rounded up to the first whole window point that is not before
    // the level point. With origin 0 and a scale of 0.5, level x 701 gives 350.5 and so 351, which
    // is level x 702. Taking 1 off lands just before the limit.
    auto windowX = [&](f32 levelX) { return static_cast<int>(std::ceil((levelX - origin) * scaleX)); };
    auto windowY = [&](f32 levelY) { return static_cast<int>(std::ceil(levelY * scaleY)); };
    enum Line
    {
        FromLeftEdge,
        Leftwards,
        DownRight,
        UpLeft,
        Through
    };
    struct Case
    {
        int x;
        int y;
        Line line;
    };
    // The points next to the visible edges and to the heights 100 and 659 test the limits from
    // outside; 4000 and 40 lie well beyond them. A drop just past the right edge goes left, but
    // one very far to the right starts again from the left edge.
    const Case cases[] = {
        {windowX(level->getVisibleLeftEdge()) - 1, windowY(400), FromLeftEdge},
        {windowX(4000), windowY(400), FromLeftEdge},
        {windowX(level->getVisibleRightEdge()) + 1, windowY(400), Leftwards},
        {windowX(700), windowY(100) - 1, DownRight},
        {windowX(700), windowY(40), DownRight},
        {windowX(700), windowY(659) + 1, UpLeft},
        {windowX(600), windowY(400), Through},
    };
    for (const Case& c : cases)
    {
        game::GWeatherNode* cloud = level->createWeatherNode(game::WK_WIND);
        cloud->setFlying(true);
        auto focused = core::adopt(new CEventNodeFocusedNotify(nullptr, cloud->getSprite()));
        level->OnEventSceneNotifyFocused(focused.get());
        // Without a running drag the release would do nothing to the cloud, and the checks would
        // read the line it was created with.
        ASSERT_EQ(level->getDraggedCloud(), cloud);
        ASSERT_EQ(play(runner, "mouse up " + std::to_string(c.x) + " " + std::to_string(c.y) + "\n"), "");
        const std::string where = std::to_string(c.x) + "," + std::to_string(c.y);
        EXPECT_EQ(level->getDraggedCloud(), nullptr) << where;
        EXPECT_TRUE(cloud->isFlying()) << where;
        const core::vector3df start = cloud->getSegmentStart();
        const core::vector3df end = cloud->getSegmentEnd();
        const f32 dx = end.x - start.x;
        const f32 dy = end.y - start.y;
        switch (c.line)
        {
        case FromLeftEdge:
            // The line starts at the left end of the flight range, not at the release point, and
            // runs level to the right.
            EXPECT_EQ(start.x, cloud->getFlightXMin()) << where;
            EXPECT_EQ(dy, 0.0f) << where;
            EXPECT_GT(dx, 0.0f) << where;
            break;
        case Leftwards:
            EXPECT_EQ(dy, 0.0f) << where;
            EXPECT_LT(dx, 0.0f) << where;
            break;
        case DownRight:
            EXPECT_GT(dx, 0.0f) << where;
            // Scene y grows downwards, so a positive difference means the cloud sinks. A drop near
            // the top therefore leads back into the picture, and one near the bottom leads up
            // again.
            EXPECT_GT(dy, 0.0f) << where;
            break;
        case UpLeft:
            EXPECT_LT(dx, 0.0f) << where;
            EXPECT_LT(dy, 0.0f) << where;
            break;
        case Through:
            // Thrown through the point 45 beyond the release (the line
            // starts 40 before that).
            EXPECT_EQ(start.x, std::trunc(level->toScenePoint(c.x, c.y).x + 45) - 40) << where;
            // The sum is cut to a whole number before the 40 is taken off. A release at scene y
            // 400.6 gives 445.6, then 445, and a start at 405.
            EXPECT_EQ(start.y, std::trunc(level->toScenePoint(c.x, c.y).y + 45) - 40) << where;
            break;
        }
    }
}
} // namespace

namespace
{
// The level's own towers: two sun towers standing on the same spot take a
// dropped sun cloud one at a time.
TEST_F(LevelInputRunnerTest, TwoOverlappingSunTowersTakeOneDroppedCloudEach)
{
    auto data = copy("real_towers");
    // The tower needs its parts here: num1 is the area that a cloud is dropped on, with bounds of
    // its own, and "hit" starts hidden.
    auto tower = [](const char* name) {
        return std::string(R"(<SceneNode Type="GTowerNode"><Properties><string Name="Name" Value=")") + name +
               R"("/><vector3d Name="Position" Value="700;200;0"/><vector3d Name="Bounds" Value="96;128;0"/><string Name="TemplateName" Value="sun_tower"/></Properties>)"
               R"(<SceneNode Type="SpriteNode"><Properties><string Name="Name" Value="num1"/><vector3d Name="Bounds" Value="96;128;0"/></Properties></SceneNode>)"
               R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="hit"/><bool Name="Visible" Value="false"/></Properties></SceneNode>)"
               "</SceneNode>";
    };
    addToGroup(data, "buildings", tower("7tower") + tower("8tower"));
    ASSERT_TRUE(startOn(std::move(data)));
    ASSERT_EQ(play("start\ntick 30\n"), "");
    game::GGamePlayScene* level = m_runner->getScene();
    std::vector<game::GTowerNode*> towers;
    for (game::GBuildingNode* building : level->getBuildings())
        if (auto* found = scene::nodeCast<game::GTowerNode>(building))
            towers.push_back(found);
    ASSERT_EQ(towers.size(), 2u);
    // The window point in the middle of the towers' drop area.
    scene::CBaseNode* area = game::templatePart(towers[0], "num1");
    ASSERT_NE(area, nullptr);
    // The transformation is brought up to date before it is read below, so that the drop point
    // fits the tower's present place.
    area->updateAbsoluteTransformation();
    // Starts from the middle in the area's own coordinates, 48;64 for bounds of 96;128, and the
    // transformation turns it into the window point.
    core::vector3df middle(area->getBounds().x / 2, area->getBounds().y / 2, 0);
    area->getAbsoluteTransformation().transformVector(middle);
    const std::string drop = "mouse up " + std::to_string(static_cast<int>(middle.x)) + " " +
                             std::to_string(static_cast<int>(middle.y)) + "\n";

    // Goes through creation, pick-up and release in one step. The cloud's kind is asked from the
    // tower, so a refusal cannot come from a cloud of the wrong kind.
    auto dropCloud = [&]() {
        game::GWeatherNode* cloud = level->createWeatherNode(towers[0]->getCloudKind());
        cloud->setFlying(true);
        auto focused = core::adopt(new CEventNodeFocusedNotify(nullptr, cloud->getSprite()));
        level->OnEventSceneNotifyFocused(focused.get());
        EXPECT_EQ(play(drop), "");
        return cloud;
    };
    game::GWeatherNode* first = dropCloud();
    // Each comparison adds 1 when it holds, so the sum counts the towers holding the cloud. Which
    // of the two takes it is left open; 0 and 2 are both wrong.
    const int holding = (towers[0]->getWeatherNode() == first) + (towers[1]->getWeatherNode() == first);
    EXPECT_EQ(holding, 1);
    // A taken cloud works for its tower and no longer flies, so it must not drift on as a cloud
    // dropped on empty ground would.
    EXPECT_TRUE(first->isWorking());
    EXPECT_FALSE(first->isFlying());

    game::GWeatherNode* second = dropCloud();
    EXPECT_EQ((towers[0]->getWeatherNode() == second) + (towers[1]->getWeatherNode() == second), 1);
    // Rules out that the second cloud simply replaced the first in the same tower and left the
    // other one empty-handed or with the same cloud.
    EXPECT_NE(towers[0]->getWeatherNode(), towers[1]->getWeatherNode());
    EXPECT_EQ(level->getDraggedCloud(), nullptr);
}
} // namespace
