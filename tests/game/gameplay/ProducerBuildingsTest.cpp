/*
 * Checks the farm, mill, lumber camp and mine by building them on a running sample level and
 * comparing levels, delivery amounts, visible template parts, buttons, tooltip and cues with
 * tables of expected values. A test first calls startLevel(), which starts the runner and fills
 * the tooltip, then creates buildings through make() or build(), or has the level file place them.
 * Small readers turn visible parts and texts into strings, so that one comparison covers both what
 * is shown and what is hidden. Time passes either by calling update() on a building with
 * milliseconds or by letting play() run a script on the level. The tooltip and the marker belong
 * to the scene and are shared by the buildings of a test, so the loops deselect or unfocus one
 * building before they go on to the next.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/content/ContentManager.h"
#include "engine/core/NameId.h"
#include "engine/core/RefPtr.h"
#include "engine/gui/ButtonNode.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "engine/scene/TextNode.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/FarmNode.h"
#include "game/level/LumberCampNode.h"
#include "game/level/MineNode.h"
#include "game/level/NodeParts.h"
#include "game/level/ObjectCastleNode.h"
#include "game/shell/GameController.h"
#include "tests/game/driver/DataFixture.h"
#include "tests/game/gameplay/RunnerFixture.h"
#include "tools/level-runner/LevelRunner.h"

using namespace ketra;
using game::runner::CLevelRunner;
using game::runner::SRunnerOptions;

namespace
{
using game::test::kSourceData;

// Each character is cut down to one char, so the result matches the source only for plain ASCII
// text such as "x 5" or "GFarmNode". A wider character would lose its upper bits. Empty text gives
// an empty string.
std::string narrowText(const core::stringw& text)
{
    std::string out;
    for (const c16* c = text.c_str(); *c; ++c)
        out += static_cast<char>(*c);
    return out;
}

// The farm, mill, lumber camp and mine on the sample level, built from the
// game's own templates, with the HUD's tooltip filled in as the level's
// interface has it.
class ProducerBuildingsTest : public game::test::CRunningLevelTest
{
protected:
    ProducerBuildingsTest() : CRunningLevelTest("producers_home_") {}

    // Starts the sample level as level number `level`; false with a test
    // failure when it does not start.
    bool startLevel(int level = 1, const std::filesystem::path& data = kSourceData)
    {
        // The scene file stays the same whatever the level number, so a test that passes 31
        // instead of 30 changes nothing but the number the buildings see.
        SRunnerOptions options;
        options.dataFolder = data.string();
        options.level = level;
        options.sceneFile = "scenes/Scene1.kscn";
        options.stepMs = 15;
        if (!startRunner(options))
            return false;
        // The runner gives the level the game's templates.
        if (!scene()->getSceneManager()->getTemplateCollection())
        {
            // ADD_FAILURE records the failure and lets the function go on to its return value; the
            // ASSERT macros return without a value and would not compile in a function returning
            // bool.
            ADD_FAILURE() << "no template collection";
            return false;
        }
        // Needs the running scene, because the tooltip being filled is the scene's own node.
        // Skipped when the templates are missing, since the test then ends at its ASSERT_TRUE.
        fillFocusBubble();
        return true;
    }

    // Valid only while m_runner holds a runner: call startLevel() first, and keep no scene or
    // building pointer across m_runner.reset().
    game::GGamePlayScene* scene() const { return m_runner->getScene(); }

    // The tooltip's parts: title, count and the four resource icons.
    void fillFocusBubble()
    {
        scene::CBaseNode* bubble = scene()->getFocusBubble();
        ASSERT_NE(bubble, nullptr);
        for (const char* name : {"title", "title_mid", "inc_count_text"})
        {
            // The bubble is passed as the parent and keeps the new node after the local pointer
            // goes out of scope, which is why bubbleText() can find it by name later.
            auto text = core::adopt(new scene::CTextNode(content::SContentRef(), bubble, bubble->getSceneManager()));
            text->setName(core::NameId(name));
        }
        // The icons hang one step deeper, below "res_img_left", because bubbleIcons() walks the
        // children of that node and reports the visible ones.
        auto icons = core::adopt(new scene::CBaseNode(content::SContentRef(), bubble, bubble->getSceneManager()));
        icons->setName(core::NameId("res_img_left"));
        for (const char* name : {"food", "wood", "gold", "ppl"})
        {
            auto icon =
                core::adopt(new scene::CBaseNode(content::SContentRef(), icons.get(), icons->getSceneManager()));
            icon->setName(core::NameId(name));
        }
    }

    // The building class its template name asks for.
    game::GBuildingNode* build(const char* templateName)
    {
        // Any name other than "lumbercamp" and "mine" ends up as a GFarmNode. That is right for
        // both "farm" and "mill", which share the class and differ in their template name; a new
        // template with its own class needs a branch here.
        const std::string name(templateName);
        if (name == "lumbercamp")
            return make<game::GLumberCampNode>(templateName);
        if (name == "mine")
            return make<game::GMineNode>(templateName);
        return make<game::GFarmNode>(templateName);
    }

    // A building of the class on the level map at (400, 300), named by its
    // point id 6, bound to the level.
    template <class T>
    T* make(const char* templateName)
    {
        // Repeated calls put further buildings on the same spot with the same name "6", so tests
        // must hold on to the returned pointer instead of looking a building up by name or place.
        scene::CBaseNode* levelRoot = scene()->getLevelRoot();
        auto node = core::adopt(new T(content::SContentRef(), levelRoot, scene()->getSceneManager()));
        // Template, name and position are set before init() binds the node to the level. The tests
        // rely on this: the button names end in the point id 6 and the button places are counted
        // from (400, 300).
        node->setTemplateName(core::NameId(templateName));
        node->setName(core::NameId("6"));
        node->setPosition(core::vector3df(400, 300, 0));
        node->init(scene());
        // Brings the absolute position up to date without waiting for a frame; the selection test
        // reads it right after the building is made.
        node->updateAbsoluteTransformation();
        return node.get(); // the level holds it
    }

    // A part the template does not have counts as not shown. EXPECT_FALSE therefore passes both
    // for a hidden part and for a missing one, while EXPECT_TRUE proves that the part exists.
    static bool shown(const game::GBuildingNode* building, const char* name)
    {
        scene::CBaseNode* part = game::templatePart(building, name);
        return part && part->isVisible();
    }

    // Looks for the child below the named part, not in the whole building, since short names like
    // "1" and "2" mean something only within their part, here "hit".
    static bool shownIn(const game::GBuildingNode* building, const char* name, const char* child)
    {
        scene::CBaseNode* part = game::templatePart(building, name);
        scene::CBaseNode* node = part ? part->findChild(core::NameId(child), 1) : nullptr;
        return node && node->isVisible();
    }

    // The digits shown, e.g. "num1".
    static std::string digits(const game::GBuildingNode* building)
    {
        // The names are tried in a fixed order and joined by a space, so a building showing two
        // digits at once gives "num0 num2" and fails a comparison with a single digit.
        std::string out;
        for (const char* name : {"num0", "num1", "num2"})
            if (shown(building, name))
                out += out.empty() ? name : std::string(" ") + name;
        return out;
    }

    static std::string textOf(const game::GBuildingNode* building, const char* part)
    {
        scene::CBaseNode* holder = game::templatePart(building, part);
        auto* text = holder ? scene::nodeCast<scene::CTextNode>(holder->findChild(core::NameId("text"), 1)) : nullptr;
        return text ? narrowText(text->getText()) : "<none>";
    }

    // A missing text and a hidden one both read "<hidden>", so a stale string left in a hidden
    // node is not mistaken for something the player sees.
    std::string bubbleText(const char* name) const
    {
        auto* text = scene::nodeCast<scene::CTextNode>(scene()->getFocusBubble()->findChild(core::NameId(name), 1));
        return text && text->isVisible() ? narrowText(text->getText()) : "<hidden>";
    }

    // Names are joined without a separator: food and wood together would read "foodwood". A result
    // of exactly "food" thus proves that one icon is visible and the other three are not.
    std::string bubbleIcons() const
    {
        std::string out;
        scene::CBaseNode* icons = scene()->getFocusBubble()->findChild(core::NameId("res_img_left"), 1);
        for (u32 i = 0; icons && i < icons->getChildCount(); ++i)
            if (icons->getChild(i)->isVisible())
                out += icons->getChild(i)->getName().getText().c_str();
        return out;
    }
};

// Farm and mill are one class with the same type id, 1165, so the kind is what tells them apart. A
// building made by the test starts at level 1 delivering 3, unlike a farm or lumber camp placed by
// the level file, which starts at 0.
TEST_F(ProducerBuildingsTest, KindsTypesAndStartValues)
{
    ASSERT_TRUE(startLevel());
    game::GFarmNode* farm = make<game::GFarmNode>("farm");
    game::GFarmNode* mill = make<game::GFarmNode>("mill");
    game::GLumberCampNode* camp = make<game::GLumberCampNode>("lumbercamp");
    game::GMineNode* mine = make<game::GMineNode>("mine");
    struct Case
    {
        game::GBuildingNode* building;
        s32 kind;
        TypeId type;
        const char* className;
    };
    // All four buildings exist side by side on the same point, so the loop also shows that making
    // one does not disturb the values of another.
    for (const Case& c : {Case{farm, game::BK_FARM, 1165, "GFarmNode"}, Case{mill, game::BK_MILL, 1165, "GFarmNode"},
                          Case{camp, game::BK_LUMBER_CAMP, 1181, "GLumberCampNode"},
                          Case{mine, game::BK_MINE, 1185, "GMineNode"}})
    {
        EXPECT_EQ(c.building->getKind(), c.kind) << c.className;
        EXPECT_EQ(c.building->getTypeId(), c.type);
        EXPECT_EQ(narrowText(c.building->getClassName()), c.className);
        EXPECT_EQ(c.building->getLevel(), 1);
        EXPECT_EQ(c.building->getDeliveryAmount(), 3);
        EXPECT_EQ(c.building->getPointId(), 6);
        EXPECT_FALSE(c.building->isBuildPlace());
        EXPECT_EQ(c.building->getWorker(), nullptr);
        EXPECT_FALSE(c.building->applyWeather(nullptr, core::vector3df()));
        EXPECT_EQ(digits(c.building), "num1") << c.className;
    }
    EXPECT_TRUE(mill->isMill());
    EXPECT_FALSE(farm->isMill());
}

// The expected places are absolute, counted from the building at (400, 300): the farm's upgrade
// button is offset by (50, -45), the mill's by (100, 45), the lumber camp's by (120, 50) and the
// mine's by (100, 20).
TEST_F(ProducerBuildingsTest, ButtonsStandBesideTheBuildingHiddenAndNamedByItsPoint)
{
    ASSERT_TRUE(startLevel());
    struct Case
    {
        const char* templateName;
        const char* upgradeName;
        f32 x, y;
        bool deleteButton;
    };
    const Case cases[] = {
        {"farm", "upgrade_farm6", 450, 255, false},
        {"mill", "upgrade_farm6", 500, 345, true},
        {"lumbercamp", "upgrade_lumber6", 520, 350, true},
        {"mine", "upgrade_mine6", 500, 320, true},
    };
    for (const Case& c : cases)
    {
        game::GBuildingNode* building = build(c.templateName);
        scene::CButtonNode* upgrade = building->getUpgradeButton();
        ASSERT_NE(upgrade, nullptr) << c.templateName;
        EXPECT_EQ(std::string(upgrade->getName().getText().c_str()), c.upgradeName);
        // The button is a child of the level root, not of the building, which is why its position
        // is compared in level coordinates.
        EXPECT_EQ(upgrade->getParent(), scene()->getLevelRoot());
        EXPECT_EQ(upgrade->getPosition(), core::vector3df(c.x, c.y, 100)) << c.templateName;
        EXPECT_EQ(std::string(upgrade->getTemplateName().getText().c_str()), "upgrade_button");
        EXPECT_FALSE(upgrade->isVisible());
        scene::CButtonNode* remove = building->getDeleteButton();
        // Compares presence with the table, so both a missing button and an unexpected one stop
        // the test. The farm has none and leaves the loop body just below.
        ASSERT_EQ(remove != nullptr, c.deleteButton) << c.templateName;
        if (!remove)
            continue;
        // Mill and mine use the "delete_lumber" name as well; only the number at the end comes
        // from the building's point.
        EXPECT_EQ(std::string(remove->getName().getText().c_str()), "delete_lumber6");
        EXPECT_EQ(remove->getPosition(), core::vector3df(c.x, c.y + 30, 100)) << c.templateName;
        EXPECT_EQ(std::string(remove->getTemplateName().getText().c_str()), "delete_button");
        EXPECT_FALSE(remove->isVisible());
        // Bound again, the building keeps its buttons.
        building->init(scene());
        EXPECT_EQ(building->getUpgradeButton(), upgrade);
    }
}

// From the starting level 1 one upgrade leads to level 2 and lifts the amount from 3 to 5. The
// second call must return false and leave level, digit and yield text untouched.
TEST_F(ProducerBuildingsTest, UpgradeRaisesTheAmountOnceAndChangesTheLook)
{
    ASSERT_TRUE(startLevel());
    struct Case
    {
        const char* templateName;
        const char* yieldPart; // null: no yield text
    };
    const Case cases[] = {
        {"farm", nullptr},
        {"mill", "addFood"},
        {"lumbercamp", "addWood"},
        {"mine", "addGold"},
    };
    for (const Case& c : cases)
    {
        game::GBuildingNode* building = build(c.templateName);
        // The "hit" part holds one child per look, "1" and "2". Checking both after the upgrade
        // makes sure the old look goes away when the new one appears.
        EXPECT_TRUE(shownIn(building, "hit", "1")) << c.templateName;
        EXPECT_TRUE(building->upgrade()) << c.templateName;
        EXPECT_EQ(building->getLevel(), 2);
        EXPECT_EQ(building->getDeliveryAmount(), 5);
        EXPECT_EQ(digits(building), "num2") << c.templateName;
        EXPECT_FALSE(shownIn(building, "hit", "1"));
        EXPECT_TRUE(shownIn(building, "hit", "2"));
        if (c.yieldPart)
        {
            EXPECT_EQ(textOf(building, c.yieldPart), "+5") << c.templateName;
        }
        // At level 2 nothing more changes.
        EXPECT_FALSE(building->upgrade()) << c.templateName;
        EXPECT_EQ(building->getLevel(), 2);
        EXPECT_EQ(digits(building), "num2");
        if (c.yieldPart)
        {
            EXPECT_EQ(textOf(building, c.yieldPart), "+5");
        }
    }
}

TEST_F(ProducerBuildingsTest, SetLevelTakesZeroToTwoAndShowsItsDigit)
{
    ASSERT_TRUE(startLevel());
    struct Case
    {
        const char* templateName;
        s32 level;
        s32 expectedLevel;
        s32 amount;
        const char* digits;
    };
    // Setting a level directly gives an amount equal to the level, so level 2 means 2 here and not
    // the 5 that upgrade() brings. The values 3 and -1 lie outside 0 to 2 and are ignored: the
    // fresh building stays at level 1 with amount 3 and "num1".
    const Case cases[] = {
        {"farm", 0, 0, 0, "num0"},
        {"farm", 2, 2, 2, "num2"},
        {"farm", 3, 1, 3, "num1"},
        {"farm", -1, 1, 3, "num1"},
        {"lumbercamp", 0, 0, 0, "num0"},
        {"lumbercamp", 3, 1, 3, "num1"},
        // The mine hides only "num1": a shown "num2" would stay.
        {"mine", 0, 0, 0, "num0"},
        {"mine", 2, 2, 2, "num2"},
    };
    for (const Case& c : cases)
    {
        game::GBuildingNode* building = build(c.templateName);
        building->setLevel(c.level);
        EXPECT_EQ(building->getLevel(), c.expectedLevel) << c.templateName << " " << c.level;
        EXPECT_EQ(building->getDeliveryAmount(), c.amount) << c.templateName << " " << c.level;
        EXPECT_EQ(digits(building), c.digits) << c.templateName << " " << c.level;
    }
    game::GMineNode* mine = make<game::GMineNode>("mine");
    // Switched on by hand to get two digits: setLevel(0) then hides "num1" and shows "num0", but
    // leaves "num2" standing.
    game::showPart(mine, "num2", true);
    mine->setLevel(0);
    EXPECT_EQ(digits(mine), "num0 num2");
}

TEST_F(ProducerBuildingsTest, FarmAtLevelZeroUpgradesTwiceAndBringsOneWorkerEachTime)
{
    ASSERT_TRUE(startLevel());
    game::GObjectCastleNode* castle = scene()->getCastle();
    ASSERT_NE(castle, nullptr);
    game::GFarmNode* farm = make<game::GFarmNode>("farm");
    farm->setLevel(0);
    // Far longer than the worker delay, so a worker waiting to leave would have shown up by now.
    farm->update(5000);
    EXPECT_EQ(castle->getWorkerCount(), 1) << "a farm placed by the level brings no worker by itself";
    ASSERT_TRUE(farm->upgrade());
    EXPECT_EQ(farm->getLevel(), 1);
    // The worker leaves 399 ms after the upgrade.
    farm->update(398);
    EXPECT_EQ(castle->getWorkerCount(), 1);
    farm->update(1);
    EXPECT_EQ(castle->getWorkerCount(), 2);
    farm->update(5000);
    EXPECT_EQ(castle->getWorkerCount(), 2);
    ASSERT_TRUE(farm->upgrade());
    // One step of 400 ms passes the 399 ms delay and must release a single worker, taking the
    // count from 2 to 3.
    farm->update(400);
    EXPECT_EQ(castle->getWorkerCount(), 3);
    EXPECT_FALSE(farm->upgrade());
    farm->update(5000);
    EXPECT_EQ(castle->getWorkerCount(), 3);
    // Each new worker walks in from the farm and is counted in at home.
    ASSERT_EQ(castle->getBuildingWorkers().size(), 2u);
    // The worker count rises as soon as a worker leaves the farm, while he is still on his way.
    // The script below lets both newcomers arrive, after which the three are at home and nobody is
    // walking.
    EXPECT_EQ(castle->getBuildingWorkers()[0]->state, game::WS_GOING_HOME);
    EXPECT_EQ(play("start\ntick 30 x300\nexpect workersAtHome == 3\nexpect walkers.length == 0\n"), "");
}

// Buildings the level file places: a farm and a lumber camp start at level
// 0 with nothing to deliver, a mine at level 1; none of them takes loads.
TEST_F(ProducerBuildingsTest, BuildingsPlacedByTheLevelStartLowAndTakeNoLoads)
{
    // Works on a copy, so the edited scene file does not touch the sample data the other tests
    // start from.
    auto data = game::test::CDataFixture::copyOf(kSourceData, "producers_placed");
    auto placed = [](const char* type, const char* name, const char* templateName) {
        return std::string(R"(<SceneNode Type=")") + type + R"("><Properties><string Name="Name" Value=")" + name +
               R"("/><vector3d Name="Position" Value="420;450;0"/><string Name="TemplateName" Value=")" +
               templateName + R"("/></Properties></SceneNode>)";
    };
    // The nodes go right behind the properties of the "buildings" group, which makes them its
    // children. Their names begin with the point id, so "1farm" is expected to report point 1.
    replaceIn(data.assets() / "scenes" / "Scene1.kscn", R"(<string Name="Name" Value="buildings"/></Properties>)",
              R"(<string Name="Name" Value="buildings"/></Properties>)" + placed("GFarmNode", "1farm", "farm") +
                  placed("GLumberCampNode", "1camp", "lumbercamp") + placed("GMineNode", "1mine", "mine"));
    ASSERT_TRUE(startLevel(1, data.dir()));
    game::GBuildingNode* farm = nullptr;
    game::GBuildingNode* camp = nullptr;
    game::GBuildingNode* mine = nullptr;
    // Sorted out by kind rather than by index, so the test does not depend on the order in which
    // the level lists its buildings.
    for (game::GBuildingNode* building : scene()->getBuildings())
    {
        if (building->getKind() == game::BK_FARM)
            farm = building;
        else if (building->getKind() == game::BK_LUMBER_CAMP)
            camp = building;
        else if (building->getKind() == game::BK_MINE)
            mine = building;
    }
    ASSERT_NE(farm, nullptr);
    ASSERT_NE(camp, nullptr);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(farm->getPointId(), 1);
    EXPECT_EQ(farm->getLevel(), 0);
    EXPECT_EQ(farm->getDeliveryAmount(), 0);
    EXPECT_EQ(digits(farm), "num0");
    EXPECT_EQ(camp->getLevel(), 0);
    EXPECT_EQ(camp->getDeliveryAmount(), 0);
    EXPECT_EQ(mine->getLevel(), 1);
    EXPECT_EQ(mine->getDeliveryAmount(), 3);
    EXPECT_EQ(scene()->getMill(), nullptr);
    EXPECT_EQ(scene()->getLumberCamp(), nullptr);
    EXPECT_EQ(scene()->getMine(), nullptr);
    // The level task runs the farm: no worker until it is upgraded, then one.
    EXPECT_EQ(play("start\ntick 30 x100\nexpect workers == 1\n"), "");
    // Level 0 to 1 brings one worker: the count goes from 1 to 2 while he is walking, and
    // workersAtHome follows once he has arrived.
    ASSERT_TRUE(farm->upgrade());
    EXPECT_EQ(play("tick 30 x20\nexpect workers == 2\ntick 30 x300\nexpect workersAtHome == 2\n"
                   "expect walkers.length == 0\n"),
              "");
}

TEST_F(ProducerBuildingsTest, TwoFarmUpgradesWithinTheDelayBringTwoWorkers)
{
    ASSERT_TRUE(startLevel());
    game::GObjectCastleNode* castle = scene()->getCastle();
    game::GFarmNode* farm = make<game::GFarmNode>("farm");
    farm->setLevel(0);
    ASSERT_TRUE(farm->upgrade());
    // Leaves the first worker's 399 ms unfinished, so the second upgrade finds him still waiting
    // and two are pending.
    farm->update(200);
    ASSERT_TRUE(farm->upgrade());
    EXPECT_EQ(farm->getPendingWorkers(), 2u);
    // The timer starts again with the second upgrade; its worker follows
    // one delay after the first.
    farm->update(398);
    EXPECT_EQ(castle->getWorkerCount(), 1);
    farm->update(1);
    EXPECT_EQ(castle->getWorkerCount(), 2);
    farm->update(398);
    EXPECT_EQ(castle->getWorkerCount(), 2);
    // The second worker leaves 399 ms after the first, 998 ms after the first upgrade: 200 + 399 +
    // 399.
    farm->update(1);
    EXPECT_EQ(castle->getWorkerCount(), 3);
    EXPECT_EQ(farm->getPendingWorkers(), 0u);
    farm->update(5000);
    EXPECT_EQ(castle->getWorkerCount(), 3);
}

TEST_F(ProducerBuildingsTest, SelectionShowsButtonsPlaysTheCueAndPlacesTheMarker)
{
    ASSERT_TRUE(startLevel());
    struct Case
    {
        const char* templateName;
        const char* cue;
        core::vector3df marker;
    };
    const Case cases[] = {
        {"farm", "Press_House", {0, 10, 0}},
        {"mill", "Press_Mill", {50, 85, 0}},
        {"lumbercamp", "Press_Lumbercamp", {70, 105, 5}},
        {"mine", "Press_Mine", {45, 40, 0}},
    };
    scene::CBaseNode* marker = scene()->getActiveBuildingMarker();
    ASSERT_NE(marker, nullptr);
    for (const Case& c : cases)
    {
        game::GBuildingNode* building = build(c.templateName);
        // The count before the selection proves that a new cue was played; looking at the last cue
        // alone could pick up one from an earlier step.
        const size_t cues = m_runner->getCuesPlayed().size();
        building->setSelected(true);
        ASSERT_GT(m_runner->getCuesPlayed().size(), cues) << c.templateName;
        EXPECT_EQ(m_runner->getCuesPlayed().back(), c.cue);
        EXPECT_TRUE(marker->isVisible());
        // In the level's own coordinates: the scene manager's place and
        // scale taken out of the absolute position.
        const core::vector3df at = building->getAbsolutePosition();
        const core::vector3df origin = building->getSceneManager()->getPosition();
        const core::vector3df scale = building->getSceneManager()->getScale();
        EXPECT_FLOAT_EQ(marker->getPosition().x, at.x / scale.x - origin.x / scale.x + c.marker.x) << c.templateName;
        EXPECT_FLOAT_EQ(marker->getPosition().y, at.y / scale.y + c.marker.y) << c.templateName;
        // The depth is the table's offset alone, without the building's own z: 5 for the lumber
        // camp and 0 for the others.
        EXPECT_FLOAT_EQ(marker->getPosition().z, c.marker.z) << c.templateName;
        EXPECT_TRUE(building->getUpgradeButton()->isVisible());
        if (building->getDeleteButton())
        {
            EXPECT_TRUE(building->getDeleteButton()->isVisible());
        }
        building->setSelected(false);
        EXPECT_FALSE(marker->isVisible());
        EXPECT_FALSE(building->getUpgradeButton()->isVisible());
        // At level 2 the upgrade button is left as it is.
        building->upgrade();
        // The button was hidden by the deselection before, and selecting a level 2 building does
        // not show it again, so it stays hidden.
        building->setSelected(true);
        EXPECT_FALSE(building->getUpgradeButton()->isVisible()) << c.templateName;
        building->setSelected(false);
    }
}

TEST_F(ProducerBuildingsTest, HoverShowsTheYieldOfProcessingBuildingsOnly)
{
    ASSERT_TRUE(startLevel());
    scene::CBaseNode* bubble = scene()->getFocusBubble();
    // Kept to show that hovering over a producer leaves the cursor alone; it is compared after
    // each setFocused(true).
    const s32 cursor = scene()->getCursorKind();

    game::GFarmNode* farm = make<game::GFarmNode>("farm");
    farm->setFocused(true);
    EXPECT_TRUE(shown(farm, "hit"));
    EXPECT_FALSE(bubble->isVisible()) << "a farm has no tooltip";
    EXPECT_EQ(scene()->getCursorKind(), cursor);
    farm->setFocused(false);
    EXPECT_FALSE(shown(farm, "hit"));

    struct Case
    {
        const char* templateName;
        bool upgraded;
        const char* title;
        const char* count;
        const char* icon;
        core::vector3df at;
    };
    // The places are again counted from (400, 300): (65, 50) for mill and lumber camp, (35, 10)
    // for the mine. Only the mill is upgraded first, so its count reads "x 5" and the others "x
    // 3", which shows that the tooltip follows the current amount.
    const Case cases[] = {
        {"mill", true, "Mill", "x 5", "food", {465, 350, 5100}},
        {"lumbercamp", false, "Lumber camp", "x 3", "wood",
         {465, 350, 5100}},
        {"mine", false, "Mine", "x 3", "gold", {435, 310, 5100}},
    };
    for (const Case& c : cases)
    {
        game::GBuildingNode* building = build(c.templateName);
        if (c.upgraded)
            building->upgrade();
        // A price shown before left the count red; a yield reads in black.
        auto* count = scene::nodeCast<scene::CTextNode>(bubble->findChild(core::NameId("inc_count_text"), 1));
        ASSERT_NE(count, nullptr);
        // Set anew for each building, because the text node is shared and the previous case has
        // already turned it black.
        count->setTintColor(video::SColor(255, 255, 0, 0));
        building->setFocused(true);
        EXPECT_EQ(count->getTintColor().color, video::SColor(255, 0, 0, 0).color) << c.templateName;
        EXPECT_TRUE(building->getFocusedFlag());
        EXPECT_TRUE(bubble->isVisible()) << c.templateName;
        EXPECT_EQ(bubble->getPosition(), c.at) << c.templateName;
        EXPECT_EQ(bubbleText("title"), c.title);
        EXPECT_EQ(bubbleText("inc_count_text"), c.count);
        // The yield tooltip uses "title" and leaves "title_mid" hidden.
        EXPECT_EQ(bubbleText("title_mid"), "<hidden>");
        EXPECT_EQ(bubbleIcons(), c.icon);
        EXPECT_EQ(scene()->getCursorKind(), cursor);
        building->setFocused(false);
        EXPECT_FALSE(bubble->isVisible());
    }
}

TEST_F(ProducerBuildingsTest, WinterLooksOnLevelsThirtyOneToForty)
{
    struct Case
    {
        int level;
        bool snow;
    };
    // Tests both ends of the range from either side: 31 and 40 have snow, their neighbours 30 and
    // 41 do not.
    for (const Case& c : {Case{30, false}, Case{31, true}, Case{40, true}, Case{41, false}})
    {
        ASSERT_TRUE(startLevel(c.level));
        EXPECT_EQ(shown(make<game::GFarmNode>("farm"), "snow"), c.snow) << c.level;
        EXPECT_EQ(shown(make<game::GFarmNode>("mill"), "snow"), c.snow) << c.level;
        EXPECT_EQ(shown(make<game::GLumberCampNode>("lumbercamp"), "snow"), c.snow) << c.level;
        // The mine has no winter look.
        EXPECT_FALSE(shown(make<game::GMineNode>("mine"), "snow")) << c.level;
        // Drops the running level before the next number is started. The buildings made above go
        // with it, so nothing may hold on to them.
        m_runner.reset();
    }
}
} // namespace
