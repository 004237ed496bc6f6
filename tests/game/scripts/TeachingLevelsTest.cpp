// The teaching levels' scripts (levels 1 to 3) walked step by step on small
// levels built by the script fixture: their timings, their branches and what
// they show with hints on and off.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/EventNode.h"
#include "engine/core/RefPtr.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/BuildingNode.h"
#include "game/level/FieldNode.h"
#include "game/level/GraphMov.h"
#include "game/level/NodeParts.h"
#include "game/level/ResourceNode.h"
#include "game/objects/ObjectNode.h"
#include "game/scripts/TutorialLevel1.h"
#include "game/scripts/TutorialLevel2.h"
#include "game/scripts/TutorialLevel3.h"
#include "game/units/WeatherNode.h"
#include "game/units/WeatherTowerNode.h"
#include "tests/game/scripts/ScriptFixture.h"

using namespace ketra;

namespace
{
// The figure of a native or locked worker standing on the map.
const std::string kFigure =
    R"(<SceneNode Type="GPeopleNode"><Properties><string Name="Name" Value="worker"/></Properties></SceneNode>)"
    R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="bubble"/></Properties></SceneNode>)";

class TeachingLevelsTest : public game::test::CScriptFixture
{
protected:
    // Opens the level, clicks its two-line dialog away and runs one tick:
    // the script stands at step 1 or beyond.
    bool startPastDialog()
    {
        dialog({"One", "Two"});
        if (!start())
            return false;
        clickPanel();
        clickPanel();
        return script() && !script()->isDialogActive();
    }

    int step() const { return script()->getStep(); }
    // One run of the level's task (it runs every 30 ms).
    void oneTick() { advance(30); }
    game::GResourceNode* pickupAt(unsigned i) const { return level()->getPickups()[i]; }
    game::GFieldNode* fieldAt(unsigned i) const { return level()->getFields()[i]; }
    void take(unsigned pickup) { pickupAt(pickup)->setVisible(false); }
    bool arrowShown() const { return hudVisible("arrow_tutorial"); }
    // Advances until the script stands at the step; false after 60 s.
    bool reach(int wanted) { return advanceUntil([&] { return step() == wanted; }); }

    // A rain cloud dropped on the middle of the field's drop zone.
    bool rainOn(game::GFieldNode* field)
    {
        game::GWeatherNode* cloud = level()->createWeatherNode(game::WK_RAIN);
        scene::CBaseNode* zone = game::templatePart(field, "zone");
        if (!cloud || !zone)
            return false;
        field->updateAbsoluteTransformation();
        zone->updateAbsoluteTransformation();
        core::vector3df middle(zone->getBounds().x / 2, zone->getBounds().y / 2, 0);
        zone->getAbsoluteTransformation().transformVector(middle);
        return field->applyWeather(cloud, middle);
    }
};

// ---- level 1 ----

class Level1Test : public TeachingLevelsTest
{
protected:
    void SetUp() override
    {
        TeachingLevelsTest::SetUp();
        setLevel(1);
        object("GObjectBoxNode", "box1", 820, 520);                  // map object 0
        object("GObjectAborigenNode", "aborigenController", 690, 520, kFigure); // map object 1: the native
        pickup("artef_rain", 950, 520, false);                         // pickup 0, shown by the box
        pickup("resource_food", 560, 520);                             // pickup 1
        pickup("resource_food", 720, 650);                             // pickup 2
        pickup("artef_svitok", 420, 390);                              // pickup 3: the scroll
        pickup("resource_wood", 560, 650);                             // pickup 4
        // field 0, with the pictures of its three growth stages
        field("pumpkin_field", 590, 380,
              R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="farm1"/></Properties></SceneNode>)"
              R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="farm2"/></Properties></SceneNode>)"
              R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="farm3"/></Properties></SceneNode>)");
        field("tree_field", 760, 330, " ");                            // field 1
        field("mine_field", 930, 300, " ");                            // field 2
        building("GBuildingNode", "build_place", 270, 330);            // building 0
        property("bool", "farm_button", "false");
        for (const char* key : {"Monolog1_1", "Monolog1_7", "Monolog1_8", "Monolog1_9", "Monolog1_10", "Monolog1_12"})
            text(key, std::string("text of ") + key);
    }

    game::QXTutorial_level1* script1() const { return scriptAs<game::QXTutorial_level1>(); }

    // Walks from the start to step 14: pickups 1, 3 and 4 taken, the native
    // home, the box opened and the artefact taken.
    void walkToTheAltar()
    {
        ASSERT_TRUE(startPastDialog());
        take(1);
        ASSERT_TRUE(reach(7)) << step();
        take(3);
        ASSERT_TRUE(reach(10)) << step();
        EXPECT_TRUE(level()->hasScroll(0));
        take(4);
        ASSERT_TRUE(reach(12)) << step();
        setActive(0, false);
        ASSERT_TRUE(reach(13)) << step();
        EXPECT_TRUE(pickupAt(0)->isVisible());
        take(0);
        ASSERT_TRUE(reach(14)) << step();
    }

    // From step 14: the altar's event, rain on field 0, its regrowth and
    // one harvest with the given gold in the stock.
    void walkToTheHarvest(unsigned gold)
    {
        script1()->onEvent(62);
        ASSERT_EQ(step(), 15);
        ASSERT_TRUE(rainOn(fieldAt(0)));
        ASSERT_TRUE(reach(16)) << step();
        EXPECT_FALSE(arrowShown());
        ASSERT_TRUE(reach(17)) << step();
        setStock(0, 0, gold);
        fieldAt(0)->showWorkerMarkers(true);
        fieldAt(0)->finishHarvest();
        ASSERT_EQ(fieldAt(0)->getStage(), 1);
    }
};

TEST_F(Level1Test, TheFirstFieldStartsUsedUpAndTheFirstHintPointsAtPickup1)
{
    // While the opening dialog calls it dry, the field shows no pumpkins.
    dialog({"One", "Two"});
    ASSERT_TRUE(start());
    ASSERT_TRUE(script()->isDialogActive());
    for (const char* stage : {"farm1", "farm2", "farm3"})
        EXPECT_FALSE(game::templatePart(fieldAt(0), stage)->isVisible()) << stage;
    clickPanel();
    clickPanel();
    ASSERT_FALSE(script()->isDialogActive());
    EXPECT_EQ(fieldAt(0)->getStage(), 3);
    EXPECT_FALSE(fieldAt(0)->isBlocked());
    oneTick();
    EXPECT_EQ(step(), 2);
    EXPECT_TRUE(hudVisible("tutorial_list"));
    EXPECT_EQ(hudText("tutorial_list"), "text of Monolog1_1");
    EXPECT_TRUE(arrowShown());
    // The arrow stands at pickup 1 + (20, 0), at its depth.
    const core::vector3df at = hud("arrow_tutorial")->getPosition();
    EXPECT_FLOAT_EQ(at.x, pickupAt(1)->getPosition().x + 20);
    EXPECT_FLOAT_EQ(at.y, pickupAt(1)->getPosition().y);
    EXPECT_FLOAT_EQ(at.z, 5050);
    // The basket taken, the hint and its arrow go: nothing points at the
    // empty road.
    take(1);
    oneTick();
    EXPECT_EQ(step(), 3);
    EXPECT_FALSE(hudVisible("tutorial_list"));
    EXPECT_FALSE(arrowShown());
}

// The hint arrow pulses: its 700 ms loop grows it by a quarter and back,
// smoothly (not a jump to its full size that it then holds), again and
// again.
TEST_F(Level1Test, TheHintArrowPulsesWhileItPoints)
{
    ASSERT_TRUE(startPastDialog());
    oneTick();
    ASSERT_TRUE(arrowShown());
    scene::CBaseNode* arrow = hud("arrow_tutorial");
    float smallest = 10, largest = 0;
    int samples = 0, between = 0, full = 0;
    for (int ms = 0; ms < 1500; ms += 15)
    {
        advance(15);
        const float scale = arrow->getScale().x;
        smallest = std::min(smallest, scale);
        largest = std::max(largest, scale);
        ++samples;
        between += scale > 1.05f && scale < 1.2f;
        full += scale >= 1.2f;
    }
    EXPECT_LT(smallest, 1.05f);
    EXPECT_GT(largest, 1.2f);
    // Growing and shrinking most of the time, near its full size briefly.
    EXPECT_GT(between, samples / 3) << between << " of " << samples;
    EXPECT_LT(full, samples / 3) << full << " of " << samples;
    // Still pulsing after two loops.
    float later = 0;
    for (int ms = 0; ms < 700; ms += 15)
    {
        advance(15);
        later = std::max(later, arrow->getScale().x);
    }
    EXPECT_GT(later, 1.2f);
}

TEST_F(Level1Test, TheWholeWalkWithGoldStoredAtStep17SkipsTheMineHint)
{
    walkToTheAltar();
    walkToTheHarvest(1);
    oneTick();
    EXPECT_EQ(step(), 19);
    EXPECT_EQ(script1()->getGoldAtStep17(), 1u);
    oneTick();
    EXPECT_EQ(step(), 20);
    EXPECT_TRUE(farmButton());
    EXPECT_EQ(hudText("tutorial_list"), "text of Monolog1_10");
    build(0, game::BK_FARM);
    ASSERT_TRUE(reach(21));
    EXPECT_EQ(hudText("tutorial_list"), "text of Monolog1_12");
    EXPECT_FALSE(arrowShown());
    // The closing hint goes after 4000 ms.
    advance(3900);
    EXPECT_EQ(step(), 21);
    ASSERT_TRUE(reach(22));
    EXPECT_FALSE(hudVisible("tutorial_list"));
}

TEST_F(Level1Test, WithoutGoldAtStep17TheMineHintComesAndStep19WaitsForGold)
{
    walkToTheAltar();
    walkToTheHarvest(0);
    oneTick();
    EXPECT_EQ(step(), 18);
    oneTick();
    EXPECT_EQ(step(), 19);
    EXPECT_EQ(hudText("tutorial_list"), "text of Monolog1_9");
    EXPECT_TRUE(arrowShown());
    advance(3000);
    EXPECT_EQ(step(), 19);
    setStock(0, 0, 1);
    oneTick();
    EXPECT_EQ(step(), 20);
    EXPECT_EQ(hudText("tutorial_list"), "text of Monolog1_10");
}

// The altar's event jumps to step 15 from wherever the level is; a second
// event changes nothing.
TEST_F(Level1Test, TheFirstAltarEventJumpsToStep15AndASecondIsIgnored)
{
    ASSERT_TRUE(startPastDialog());
    oneTick();
    ASSERT_EQ(step(), 2);
    script1()->onEvent(53);
    EXPECT_EQ(step(), 2);
    script1()->onEvent(62);
    EXPECT_EQ(step(), 15);
    EXPECT_FALSE(script1()->isWaitingForAltar());
    EXPECT_EQ(hudText("tutorial_list"), "text of Monolog1_7");
    EXPECT_TRUE(arrowShown());
    ASSERT_TRUE(rainOn(fieldAt(0)));
    ASSERT_TRUE(reach(16));
    script1()->onEvent(62);
    EXPECT_EQ(step(), 16);
}

// With hints off the steps run the same, nothing is shown, and the farm
// button opens only through the box (or at step 19 with stored gold).
TEST_F(Level1Test, WithHintsOffStep18LeavesTheFarmButtonToTheBox)
{
    setHintsSetting(false);
    ASSERT_TRUE(startPastDialog());
    oneTick();
    EXPECT_EQ(step(), 2);
    EXPECT_FALSE(hudVisible("tutorial_list"));
    EXPECT_FALSE(arrowShown());
    script1()->onEvent(62);
    ASSERT_EQ(step(), 15);
    EXPECT_FALSE(hudVisible("tutorial_list"));
    ASSERT_TRUE(rainOn(fieldAt(0)));
    ASSERT_TRUE(reach(17));
    fieldAt(0)->showWorkerMarkers(true);
    fieldAt(0)->finishHarvest();
    ASSERT_TRUE(reach(19));
    EXPECT_FALSE(farmButton());
    EXPECT_FALSE(hudVisible("tutorial_list"));
    // The box opens: the artefact shows and the farm button opens.
    setActive(0, false);
    oneTick();
    EXPECT_TRUE(farmButton());
    EXPECT_TRUE(pickupAt(0)->isVisible());
    EXPECT_FALSE(script1()->isPickupRevealPending());
}

TEST_F(Level1Test, WithHintsOffStoredGoldAtStep17OpensTheFarmButton)
{
    setHintsSetting(false);
    ASSERT_TRUE(startPastDialog());
    oneTick();
    script1()->onEvent(62);
    ASSERT_TRUE(rainOn(fieldAt(0)));
    ASSERT_TRUE(reach(17));
    setStock(0, 0, 2);
    fieldAt(0)->showWorkerMarkers(true);
    fieldAt(0)->finishHarvest();
    ASSERT_TRUE(reach(20));
    EXPECT_TRUE(farmButton());
    EXPECT_FALSE(hudVisible("tutorial_list"));
}

// The artefact in the box is shown once: taken after an early opening, it
// does not come back when the level reaches step 12.
TEST_F(Level1Test, TheBoxShowsItsArtefactOnlyOnce)
{
    ASSERT_TRUE(startPastDialog());
    oneTick();
    setActive(0, false);
    oneTick();
    ASSERT_TRUE(pickupAt(0)->isVisible());
    take(0);
    take(1);
    ASSERT_TRUE(reach(7));
    take(3);
    take(4);
    ASSERT_TRUE(advanceUntil([&] { return step() >= 13; }));
    advance(300);
    EXPECT_FALSE(pickupAt(0)->isVisible());
}

// A build place leaves the building list while its farm is under way; the
// script, which looks building 0 up every tick at step 20, waits without a
// word (the place is no missing part of the level) and goes on once the
// farm stands.
TEST_F(Level1Test, ABuildPlaceUnderWayIsWaitedForWithoutAWord)
{
    walkToTheAltar();
    walkToTheHarvest(1);
    ASSERT_TRUE(reach(20));
    game::GBuildingNode* place = level()->getBuildings()[0];
    auto press = core::ref_ptr<CEventNodeButtonNotify>::adopt(new CEventNodeButtonNotify(place));
    level()->OnEventSceneNotifyPress(press.get());
    level()->orderBuilding(game::BK_FARM);
    ASSERT_TRUE(level()->getBuildings().empty());
    ::testing::internal::CaptureStdout();
    advance(600);
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(log.find("is not in the level"), std::string::npos) << log;
    EXPECT_EQ(step(), 20);
    level()->completeBuilding(place, game::BK_FARM);
    EXPECT_TRUE(reach(21));
}

// ---- level 2 ----

class Level2Test : public TeachingLevelsTest
{
protected:
    void SetUp() override
    {
        TeachingLevelsTest::SetUp();
        setLevel(2);
        object("GObjectBoxNode", "box1", 820, 570);                      // 0: hides pickup 0
        object("GObjectBoxNode", "box1", 720, 360);                      // 1: hides pickup 1
        object("GObjectDamNode", "dam", 560, 480);                       // 2: the dam
        object("GObjectLockedWorkerNode", "lockWorkerController", 360, 270, kFigure); // 3: the locked worker
        object("GObjectBridgeNode", "bridge3", 860, 480);                // 4
        pickup("artef_rain", 930, 640, false);
        pickup("resource_wood", 840, 300, false);
        pickup("resource_food", 1250, 720);  // 2: far away, keeps a worker busy
        field("pumpkin_field", 500, 610, " ");
        building("GBuildingNode", "build_place", 990, 350);
        building("GBuildingNode", "build_place", 1110, 560);
        for (const char* key : {"Dialog2_1_1", "Dialog2_1_2", "Monolog2_6"})
            text(key, std::string("text of ") + key);
    }

    game::QXTutorial_level2* script2() const { return scriptAs<game::QXTutorial_level2>(); }
};

// Steps 3 to 6: the two mouse hints, each closing after 5000 ms, with
// their icons; the text's alignment is put back at the end.
TEST_F(Level2Test, TheMouseHintsCloseByThemselvesAfter5000msEach)
{
    ASSERT_TRUE(startPastDialog());
    ASSERT_TRUE(reach(3));  // the locked worker is home: two workers
    ASSERT_TRUE(reach(4));
    EXPECT_EQ(hudText("tutorial_list"), "text of Dialog2_1_1");
    EXPECT_TRUE(hudVisible("tutorial_list", "mouse_left"));
    EXPECT_TRUE(hudVisible("tutorial_list", "farm"));
    advance(4800);
    EXPECT_EQ(step(), 4);
    EXPECT_TRUE(hudVisible("tutorial_list"));
    ASSERT_TRUE(advanceUntil([&] { return !hudVisible("tutorial_list"); }, 400));
    EXPECT_EQ(step(), 4);
    oneTick();
    EXPECT_EQ(step(), 5);
    EXPECT_EQ(hudText("tutorial_list"), "text of Dialog2_1_2");
    EXPECT_FALSE(hudVisible("tutorial_list", "mouse_left"));
    EXPECT_TRUE(hudVisible("tutorial_list", "mouse_right"));
    advance(4800);
    EXPECT_EQ(step(), 5);
    ASSERT_TRUE(reach(6));
    EXPECT_FALSE(hudVisible("tutorial_list"));
    EXPECT_FALSE(hudVisible("tutorial_list", "mouse_right"));
}

TEST_F(Level2Test, WithHintsOffTheMouseStepsPassWithoutAHint)
{
    setHintsSetting(false);
    ASSERT_TRUE(startPastDialog());
    ASSERT_TRUE(reach(5));
    EXPECT_FALSE(hudVisible("tutorial_list"));
    advance(4900);
    EXPECT_EQ(step(), 5);
    ASSERT_TRUE(reach(7));
}

TEST_F(Level2Test, TheAltarEventCountsOnlyAtStep14)
{
    ASSERT_TRUE(startPastDialog());
    ASSERT_TRUE(reach(7));
    script2()->onEvent(62);
    EXPECT_EQ(step(), 7);
    EXPECT_TRUE(script2()->isWaitingForAltar());
    // Food for the dam: the arrow points at it; the dam broken and both
    // boxes opened show both pickups.
    setStock(6, 0, 0);
    ASSERT_TRUE(reach(8));
    setActive(2, false);
    setActive(0, false);
    setActive(1, false);
    ASSERT_TRUE(reach(13));
    EXPECT_TRUE(pickupAt(0)->isVisible());
    EXPECT_TRUE(pickupAt(1)->isVisible());
    take(0);
    ASSERT_TRUE(reach(14));
    script2()->onEvent(62);
    EXPECT_EQ(step(), 15);
    setActive(4, false);
    ASSERT_TRUE(reach(17));
    // Step 18 waits more than 1000 ms, then for a mine on either place.
    advance(1100);
    EXPECT_EQ(step(), 18);
    build(1, game::BK_MINE);
    oneTick();
    EXPECT_EQ(step(), 19);
    EXPECT_EQ(hudText("tutorial_list"), "text of Monolog2_6");
    advance(3900);
    EXPECT_EQ(step(), 19);
    ASSERT_TRUE(reach(20));
    EXPECT_FALSE(hudVisible("tutorial_list"));
}

// The farm button is open only while no farm order stands: an order
// closes it, a refunded order opens it again.
TEST_F(Level2Test, AFarmOrderClosesTheFarmButtonAndARefundOpensIt)
{
    startStock(0, 9, 0);
    ASSERT_TRUE(startPastDialog());
    oneTick();
    EXPECT_TRUE(farmButton());
    // The castle's worker goes for the far pickup: the farm order waits in
    // the queue, where a right click can take it back.
    const std::string far = level()->getPickups()[2]->getName().getText().c_str();
    ASSERT_EQ(run("order pickup " + far + " 0"), "");
    const std::string place = level()->getBuildings()[0]->getName().getText().c_str();
    ASSERT_EQ(run("click " + place + "\nclick farm_build\nexpect farmsOrdered == 1"), "");
    oneTick();
    EXPECT_FALSE(farmButton());
    ASSERT_EQ(run("rclick\nexpect farmsOrdered == 0"), "");
    oneTick();
    EXPECT_TRUE(farmButton());
}

// ---- level 3 ----

class Level3Test : public TeachingLevelsTest
{
protected:
    void SetUp() override
    {
        TeachingLevelsTest::SetUp();
        setLevel(3);
        object("GObjectBoxNode", "box1", 460, 470);  // 0: shows pickup 0
        for (int i = 1; i <= 12; ++i)
        {
            if (i == 7)
                object("GObjectAborigenNode", "aborigenController", 860, 470, kFigure);
            else if (i == 3 || i == 12)
                object("GObjectSwampNode", "swamp", 300 + 60 * i, 330);
            else
                object("GObjectBoxNode", "box1", 300 + 60 * i, 250);
        }
        pickup("artef_sun", 590, 250, false);
        building("GBuildingNode", "build_place", 330, 210);
        altars(R"(<SceneNode Type="GWeatherTowerNode"><Properties><string Name="Name" Value="altar_sun"/>)"
               R"(<vector3d Name="Position" Value="190;600;0"/><string Name="TemplateName" Value="weathertower1"/>)"
               R"(</Properties></SceneNode>)");
        // The point ids up to 27 exist; the next object stands on point 28.
        while (point(100, 100) < 27)
        {
        }
        object("GObjectBoxNode", "box1", 1110, 150);  // 13, on point 28
        for (const char* key : {"Monolog3_3", "Monolog3_5"})
            text(key, std::string("text of ") + key);
    }

    // The level's script in place of the fixture's, made after the object
    // on point 28 got its level name "28".
    game::QXTutorial_level3* startLevel3()
    {
        if (!startPastDialog())
            return nullptr;
        level()->getMapObjects()[13]->setName(core::NameId("28"));
        auto script = core::ref_ptr<game::QXTutorial_level3>::adopt(
            new game::QXTutorial_level3(content::SContentRef(), nullptr, nullptr));
        useScript(script.get());
        clickPanel();
        clickPanel();
        return script.get();
    }

    game::GWeatherTowerNode* sunAltar() const { return level()->findSunAltar(); }
};

TEST_F(Level3Test, TheObjectNamed28UnlocksTheSunAltarsOnce)
{
    game::QXTutorial_level3* script = startLevel3();
    ASSERT_NE(script, nullptr);
    ASSERT_EQ(script->getUnlockObject(), level()->getMapObjects()[13]);
    ASSERT_NE(sunAltar(), nullptr);
    EXPECT_TRUE(sunAltar()->isLocked());
    advance(300);
    EXPECT_FALSE(script->isSunUnlocked());
    setActive(13, false);
    oneTick();
    EXPECT_TRUE(script->isSunUnlocked());
    EXPECT_FALSE(sunAltar()->isLocked());
    // Locked again, the altar stays locked: the unlock happened once.
    sunAltar()->setLocked(true);
    advance(300);
    EXPECT_TRUE(sunAltar()->isLocked());
}

TEST_F(Level3Test, TheStepsRunFromTheNativeToTheMill)
{
    game::QXTutorial_level3* script = startLevel3();
    ASSERT_NE(script, nullptr);
    // The native's way home is free: he runs home on his own.
    ASSERT_TRUE(reach(5)) << step();
    setActive(0, false);
    ASSERT_TRUE(reach(7));
    EXPECT_TRUE(pickupAt(0)->isVisible());
    take(0);
    ASSERT_TRUE(reach(8));
    // The hint on map object 3 comes after more than 7000 ms.
    advance(6900);
    EXPECT_EQ(step(), 8);
    ASSERT_TRUE(reach(9));
    EXPECT_EQ(hudText("tutorial_list"), "text of Monolog3_3");
    EXPECT_TRUE(arrowShown());
    advance(4900);
    EXPECT_EQ(step(), 9);
    ASSERT_TRUE(reach(12));
    EXPECT_FALSE(hudVisible("tutorial_list"));
    setActive(12, false);
    oneTick();
    EXPECT_EQ(step(), 13);
    EXPECT_EQ(hudText("tutorial_list"), "text of Monolog3_5");
    build(0, game::BK_MILL);
    oneTick();
    EXPECT_EQ(step(), 14);
    EXPECT_FALSE(hudVisible("tutorial_list"));
    EXPECT_FALSE(arrowShown());
}

TEST_F(Level3Test, AMillBuiltEarlyGetsNoMillHint)
{
    game::QXTutorial_level3* script = startLevel3();
    ASSERT_NE(script, nullptr);
    build(0, game::BK_MILL);
    setActive(0, false);
    ASSERT_TRUE(reach(7)) << step();
    take(0);
    ASSERT_TRUE(reach(12)) << step();
    setActive(12, false);
    oneTick();
    EXPECT_EQ(step(), 13);
    EXPECT_FALSE(hudVisible("tutorial_list"));
    oneTick();
    EXPECT_EQ(step(), 14);
}
} // namespace
