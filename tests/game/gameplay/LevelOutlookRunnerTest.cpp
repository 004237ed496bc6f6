// A level whose stock can no longer reach the food its goal asks to hold
// says so on screen at that moment, and never says it of a level that can
// still be won.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/game/gameplay/RunnerFixture.h"

namespace
{
class LevelOutlookRunnerTest : public game::test::CRunningLevelTest
{
protected:
    LevelOutlookRunnerTest() : CRunningLevelTest("outlook_home_") {}

    // The sample level (two pumpkin fields of three harvests, 3 gold, one
    // build place) asking to hold `goal` food, with or without the mill.
    bool startWith(int goal, bool mill, bool player = false, const std::string& objects = "",
                   const std::string& pickups = "")
    {
        game::test::CDataFixture data = sampleCopy("outlook_");
        if (!objects.empty())
            addObjects(data, objects);
        if (!pickups.empty())
            replaceIn(data.assets() / "scenes" / "Scene1.kscn",
                      R"(<string Name="Name" Value="resource"/></Properties>)",
                      R"(<string Name="Name" Value="resource"/></Properties>)" + pickups);
        const auto graph = data.assets() / "scenes" / "Level1Graph.xml";
        replaceIn(graph, R"(Type="Obj_collect_food" Value="5")",
                  R"(Type="Obj_collect_food" Value=")" + std::to_string(goal) + "\"");
        if (!mill)
            replaceIn(graph, R"(<bool Name="level_script" Value="false"/>)",
                      R"(<bool Name="level_script" Value="false"/><bool Name="mill_button" Value="false"/>)");
        m_runner.reset();
        m_data = std::make_unique<game::test::CDataFixture>(std::move(data));
        game::runner::SRunnerOptions options = this->options(m_data->dir());
        options.templateFile = "scenes/TemplateCollection.kscn";
        options.player = player;
        return startRunner(options);
    }

    // The sample level played as level 46, where the main altar's grow spell
    // renews the fields once a worker mends the altar for 3 wood: the altar
    // stands broken beside the castle, the grove and the wood pile are gone,
    // the stock starts with 8 gold and 6 wood, and the goal asks for 40 food,
    // more than the fields' 30 through an upgraded mill.
    bool startWithBrokenAltar()
    {
        game::test::CDataFixture data = sampleCopy("outlook_altar_");
        const auto scenes = data.assets() / "scenes";
        const auto graph = scenes / "Level1Graph.xml";
        replaceIn(graph, R"(Type="Obj_collect_food" Value="5")", R"(Type="Obj_collect_food" Value="40")");
        replaceIn(graph, R"(<int Name="startWood" Value="2"/>)", R"(<int Name="startWood" Value="6"/>)");
        replaceIn(graph, R"(<int Name="startGold" Value="3"/>)", R"(<int Name="startGold" Value="8"/>)");
        replaceIn(graph, R"(<warriorP point="1"/>)", R"(<warriorP point="1"/><edge ID1="0" ID2="7"/>)");
        std::filesystem::copy_file(graph, scenes / "Level46Graph.xml",
                                   std::filesystem::copy_options::overwrite_existing);
        const auto scene = scenes / "Scene1.kscn";
        replaceIn(
            scene,
            R"(<SceneNode Type="GFieldNode"><Properties><string Name="Name" Value="5grove"/><vector3d Name="Position" Value="880;450;0"/><string Name="TemplateName" Value="tree_field"/></Properties></SceneNode>)",
            "");
        replaceIn(
            scene,
            R"(<SceneNode Type="GResourceNode"><Properties><string Name="Name" Value="4wood"/><vector3d Name="Position" Value="720;450;0"/><string Name="TemplateName" Value="resource_wood"/></Properties></SceneNode>)",
            "");
        replaceIn(
            scene, R"(<string Name="Name" Value="artefact"/>)",
            R"(<string Name="Name" Value="7altar"/><vector3d Name="Position" Value="300;650;0"/></Properties></SceneNode>)"
            R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="artefact"/>)");
        replaceIn(
            scene, R"(<string Name="Name" Value="buildings"/></Properties>)",
            R"(<string Name="Name" Value="buildings"/></Properties>)"
            R"(<SceneNode Type="GMainAltarNode"><Properties><string Name="Name" Value="7altar"/><vector3d Name="Position" Value="300;650;0"/><vector3d Name="Bounds" Value="96;96;0"/><string Name="TemplateName" Value="altar_main"/></Properties></SceneNode>)");
        m_runner.reset();
        m_data = std::make_unique<game::test::CDataFixture>(std::move(data));
        game::runner::SRunnerOptions options = sampleAsLevel(m_data->dir(), 46);
        options.templateFile = "scenes/TemplateCollection.kscn";
        return startRunner(options);
    }
};

TEST_F(LevelOutlookRunnerTest, TheLevelIsCalledLostExactlyWhenItsFieldsAndMillCannotReachTheGoal)
{
    struct SCase
    {
        int goal;
        bool mill;
        bool lost;
        const char* told; // the counts the notice names
    };
    // Without a mill each harvest brings 1; a mill the gold pays (2) brings
    // 3, an upgraded one (2 + 4 gold more than the level has) would bring 5.
    const SCase cases[] = {
        {6, false, false, ""},
        {7, false, true, "at most 6 food can still be brought in, and the goal asks the store to hold 7"},
        {7, true, false, ""},
        {18, true, false, ""},
        {19, true, true, "at most 18 food"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE("goal " + std::to_string(c.goal) + (c.mill ? " with the mill" : " without the mill"));
        ASSERT_TRUE(startWith(c.goal, c.mill));
        // The judge speaks on the level's first update, or not at all.
        EXPECT_EQ(play(std::string("start\ntick 1000\nexpect levelLost == ") + (c.lost ? "true" : "false") +
                       "\nexpect scenes == " + (c.lost ? R"(["Level1","LevelLostScene"])" : R"(["Level1"])") + "\n"),
                  "");
        if (c.lost)
            EXPECT_EQ(play(std::string("expect lostNotice contains ") + c.told + "\n"), "");
    }
}

TEST_F(LevelOutlookRunnerTest, ABuildingCountsWhatPullingItDownGivesBack)
{
    struct SCase
    {
        const char* stock;
        const char* building;
        const char* until; // the building stands and its worker is home
        bool lost;
        const char* within;
    };
    // Goal 10.  A lumber camp (2 gold, 3 food) on the only place gives its
    // price and the place back: 3 food, and 3 gold for a mill that brings 3
    // a harvest, 21 in all.  A farm has no delete control: the 3 food in
    // store and a harvest bringing 1, 9 in all, told as soon as a worker
    // takes the order.  The mill's own 2 gold back never pays for its
    // upgrade (4): with 2 gold left it brings 3 a harvest, 18 in all.
    const SCase cases[] = {
        {"stock food 3\n", "lumbercamp", "wait 30000 buildings contains lumbercamp\nwait 30000 walkers == []\n", false,
         "21"},
        {"stock food 3\n", "farm", "wait 30000 levelLost == true\n", true, "9"},
        {"stock gold 4\nstock wood 3\n", "mill", "wait 30000 buildings contains mill\nwait 30000 walkers == []\n",
         false, "18"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.building);
        ASSERT_TRUE(startWith(10, true));
        EXPECT_EQ(play(std::string("start\n") + c.stock + "press 6buildplace\nclick " + c.building + "_build\n" +
                       c.until + "expect levelLost == " + (c.lost ? "true" : "false") +
                       "\nexpect foodObtainable == " + c.within + "\n"),
                  "");
    }
}

TEST_F(LevelOutlookRunnerTest, TheWoodToMendTheMainAltarCountsWhatBuildingsGiveBack)
{
    struct SCase
    {
        const char* play;
        bool lost;
    };
    // Mended, the altar grows the fields back without end; 3 wood mend it.
    // Without them the fields bring 30 through an upgraded mill.
    const SCase cases[] = {
        {"stock wood 3\n", false},
        {"stock wood 2\n", true},
        // A wind tower standing gives 6 wood back when it is pulled down.
        {"press 6buildplace\nclick wind_build\nwait 30000 buildings contains wind_tower\nstock wood 0\n", false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.play);
        ASSERT_TRUE(startWithBrokenAltar());
        EXPECT_EQ(play(std::string("start\nexpect mainAltar.broken == true\n") + c.play +
                       "tick 1000\nexpect levelLost == " + (c.lost ? "true" : "false") + "\n"),
                  "");
        if (c.lost)
            EXPECT_EQ(play("expect lostNotice contains at most 30 food\n"), "");
        else
            EXPECT_EQ(play("expect foodObtainable == -1\n"), "");
    }
}

TEST_F(LevelOutlookRunnerTest, FoodHiddenUnderAnObjectStillStandingCounts)
{
    // Goal 7 without the mill: the fields bring 6, and a food pickup hidden
    // at the junction shows once the box standing there is opened.
    const std::string hidden =
        R"(<SceneNode Type="GResourceNode"><Properties><string Name="Name" Value="1food"/><vector3d Name="Position" Value="420;450;0"/><string Name="TemplateName" Value="resource_food"/><bool Name="Visible" Value="false"/></Properties></SceneNode>)";
    for (const bool box : {true, false})
    {
        SCOPED_TRACE(box ? "under the box" : "nothing over it");
        ASSERT_TRUE(startWith(7, false, false, box ? junctionObject("GObjectBoxNode", "box1", "80;64;0") : "", hidden));
        EXPECT_EQ(play(std::string("start\ntick 1000\nexpect levelLost == ") + (box ? "false" : "true") + "\n"), "");
    }
}

TEST_F(LevelOutlookRunnerTest, TheNoticeComesAtTheMomentTheStockFallsShort)
{
    ASSERT_TRUE(startWith(6, false));
    // One field harvested bare: 3 in store, 3 more in the other field.
    EXPECT_EQ(play("start\npress 2field\npress 2field\npress 2field\n"
                   "wait 60000 stock.food == 3\n"
                   "expect levelLost == false\n"
                   // One food less leaves 5 within reach of the 6 asked.
                   "stock food 2\nwait 1000 levelLost == true\n"
                   "expect lostNotice contains at most 5 food\n"),
              "");
}

TEST_F(LevelOutlookRunnerTest, ThePlayerGoesOnOrRestartsFromTheNotice)
{
    ASSERT_TRUE(startWith(7, false, true));
    // Go on: the notice closes and is not shown again; the level plays on.
    EXPECT_EQ(play("start\nwait 1000 levelLost == true\npress NoButton\n"
                   "wait 2000 scenes == [\"Level1\"]\n"
                   "press 2field\nwait 30000 stock.food == 1\n"
                   "expect scenes == [\"Level1\"]\n"),
              "");
    ASSERT_TRUE(startWith(7, false, true));
    EXPECT_EQ(play("start\nwait 1000 levelLost == true\npress ReplayButton\n"
                   "wait 5000 navigations contains IntroScene\n"),
              "");
}
#ifdef NIMBARA_DATA_DIR
// Two campaign openings whose levels tell the player instead of growing food
// back: the yetis' ice on both fields after the cave is paid, and harvests
// taken before a mill after the east rockfall is paid.
TEST_F(LevelOutlookRunnerTest, CampaignOpeningsThatStrandTheLevelAreTold)
{
    struct SCase
    {
        int level;
        const char* opening;
        const char* told;
    };
    const SCase cases[] = {
        {36, "press_object 0\npress_object 0\npress_object 0\n", "the goal asks the store to hold 15"},
        {42, "press_object 1\npress 2fieldN\npress 2fieldN\npress 3fieldS\n", "the goal asks the store to hold 30"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE("level " + std::to_string(c.level));
        game::runner::SRunnerOptions options;
        options.dataFolder = NIMBARA_DATA_DIR;
        options.level = c.level;
        options.templateFile = "scenes/TemplateCollection.kscn";
        options.player = true;
        ASSERT_TRUE(startRunner(options));
        std::string script = "start\ntick 15\n";
        for (int line = 0; line < 6; ++line)
            script += "mouse press 683 760\n";
        EXPECT_EQ(play(script + "wait 2000 script.dialog == false\n" + c.opening +
                       "wait 300000 levelLost == true\n"
                       "expect lostNotice contains " +
                       c.told + "\n"),
                  "");
    }
}
#endif
} // namespace
