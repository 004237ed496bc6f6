// A level whose stock can no longer reach the food, gold or wood its goal
// asks to hold says so on screen at that moment, and never says it of a
// level that can still be won.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/game/gameplay/RunnerFixture.h"

namespace
{
// A case of a table that sets one thing up before the level is judged: what
// is given (a stock's count, or the script of a purchase) and what the notice
// says ("": the level stays open).
struct SGivenCase
{
    const char* given;
    const char* told;
};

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

    // A level of the campaign in the data of `folder`.
    bool startCampaignLevel(const std::string& folder, int level, bool player)
    {
        game::runner::SRunnerOptions options;
        options.dataFolder = folder;
        options.level = level;
        options.templateFile = "scenes/TemplateCollection.kscn";
        options.player = player;
        return startRunner(options);
    }

    // A campaign level's start with its opening dialog's `lines` passed by
    // `click` each: the dialog is waited for to close, or must be closed at
    // once.
    static std::string pastTheDialog(int lines, bool waited = true, const char* click = "mouse press 683 760\n")
    {
        std::string script = "start\ntick 15\n";
        for (int line = 0; line < lines; ++line)
            script += click;
        return script + (waited ? "wait 2000 script.dialog == false\n" : "expect script.dialog == false\n");
    }

    // The end of a case: with a notice `told`, the level is called lost by
    // then and says so; with none (""), the level stays open.  `within`
    // milliseconds are waited for the verdict (0: it stands at once).
    static std::string verdict(const char* told, int within = 0)
    {
        const std::string ms = std::to_string(within);
        if (*told)
            return (within ? "wait " + ms + " levelLost == true\n" : std::string("expect levelLost == true\n")) +
                   "expect lostNotice contains " + told + "\n";
        return (within ? "tick " + ms + "\n" : std::string()) + "expect levelLost == false\n";
    }

    // The broken main altar of level 48, on the sample level's junction.
    static std::string mainAltarOfLevel48()
    {
        std::ifstream in(game::test::kSourceData / "assets" / "scenes" / "Scene48.kscn");
        std::stringstream buffer;
        buffer << in.rdbuf();
        const std::string scene = buffer.str();
        const std::string open = "<SceneNode ";
        const std::string close = "</SceneNode>";
        const size_t start = scene.find(R"(<SceneNode Type="GMainAltarNode">)");
        if (start == std::string::npos)
            return "";
        size_t at = start;
        int depth = 1;
        do
        {
            const size_t next = scene.find(open, at + 1);
            const size_t end = scene.find(close, at + 1);
            if (end == std::string::npos)
                return "";
            if (next != std::string::npos && next < end)
            {
                ++depth;
                at = next;
            }
            else
            {
                --depth;
                at = end;
            }
        } while (depth > 0);
        std::string node = scene.substr(start, at + close.size() - start);
        const std::string name = R"(Value="17altar")";
        const size_t named = node.find(name);
        if (named != std::string::npos)
            node.replace(named, name.size(), R"(Value="1altar")");
        return node;
    }

    // The sample level with `goal` beside its food goal; the grove stays
    // trees or becomes a mine field, the wood pile may be a gold piece;
    // `change`: a text of a file of the level ("Level1Graph.xml",
    // "Scene1.kscn") and what takes its place.
    struct SChange
    {
        std::string file, from, to;
    };
    bool startWithGoal(const std::string& goal, bool groveIsMine, bool goldPile = false,
                       const std::vector<SChange>& changes = {})
    {
        game::test::CDataFixture data = sampleCopy("outlook_");
        replaceIn(data.assets() / "scenes" / "Level1Graph.xml", R"(InfoStr="obj_food_5"/>)",
                  R"(InfoStr="obj_food_5"/><Objective )" + goal + R"( InfoStr="obj_food_5"/>)");
        for (const SChange& change : changes)
            replaceIn(data.assets() / "scenes" / change.file, change.from, change.to);
        if (groveIsMine)
            replaceIn(data.assets() / "scenes" / "Scene1.kscn", R"(Value="tree_field")", R"(Value="mine_field")");
        if (goldPile)
            replaceIn(data.assets() / "scenes" / "Scene1.kscn", R"(Value="resource_wood")", R"(Value="resource_gold")");
        m_runner.reset();
        m_data = std::make_unique<game::test::CDataFixture>(std::move(data));
        game::runner::SRunnerOptions options = this->options(m_data->dir());
        options.templateFile = "scenes/TemplateCollection.kscn";
        return startRunner(options);
    }

    // A weather altar of the sample level ("rain", "wind"), locked unless the
    // level's data unlocks it; and the artefact on the map whose delivery
    // unlocks it.
    static std::vector<SChange> altar(const std::string& weather, bool unlocked)
    {
        const std::string altars = R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="altars"/></Properties>)";
        std::vector<SChange> changes{
            {"Scene1.kscn", altars,
             altars + R"(<SceneNode Type="GWeatherTowerNode"><Properties><string Name="Name" Value="altar_)" + weather +
                 R"("/><vector3d Name="Position" Value="360;610;0"/><string Name="TemplateName" Value="weathertower1"/></Properties></SceneNode>)"}};
        const std::string group = R"(<string Name="Name" Value="artefact"/></Properties>)";
        if (unlocked)
            changes.push_back({"Scene1.kscn", group,
                               group + R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value=")" + weather +
                                   R"("/></Properties></SceneNode>)"});
        return changes;
    }
    // At the junction (point 1), or on the new road below (points 7 to 9).
    static SChange artefactOnTheMap(const std::string& weather, int point = 1)
    {
        const std::string group = R"(<string Name="Name" Value="resource"/></Properties>)";
        const std::string at = point == 1 ? "420;450;0" : std::to_string(420 + 140 * (point - 6)) + ";200;0";
        return {"Scene1.kscn", group,
                group + R"(<SceneNode Type="GResourceNode"><Properties><string Name="Name" Value=")" +
                    std::to_string(point) + R"(artefact"/><vector3d Name="Position" Value=")" + at +
                    R"("/><string Name="TemplateName" Value="artef_)" + weather + R"("/></Properties></SceneNode>)"};
    }

    // A map object standing on a new road out of the sample level's
    // junction: point 7 next to the junction, 8 behind it, 9 behind that.
    struct SRoadObject
    {
        int point;
        const char* nodeClass;
        const char* templateName;
        const char* bounds;
    };
    static std::string roadObject(const SRoadObject& object)
    {
        const std::string at = std::to_string(420 + 140 * (object.point - 6)) + ";200;0";
        const std::string open = R"(<SceneNode Type=")" + std::string(object.nodeClass) +
                                 R"("><Properties><string Name="Name" Value=")" + std::to_string(object.point) +
                                 R"(road"/><vector3d Name="Position" Value=")" + at +
                                 R"("/><vector3d Name="Bounds" Value=")" + object.bounds +
                                 R"("/><string Name="TemplateName" Value=")" + object.templateName + R"("/></Properties>)";
        // A native or a locked worker walks as its "worker" figure.
        const bool figure = std::string(object.nodeClass) == "GObjectAborigenNode" ||
                            std::string(object.nodeClass) == "GObjectLockedWorkerNode";
        return open +
               (figure ? R"(<SceneNode Type="GPeopleNode"><Properties><string Name="Name" Value="worker"/></Properties></SceneNode>)"
                         R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="bubble"/></Properties></SceneNode>)"
                       : "") +
               "</SceneNode>";
    }

    // The sample level without its mill (each harvest brings 1: the fields
    // hold 6 food) whose goals are `goals`, with the road's objects, a
    // warrior controller, and the changes made.
    bool startWithGoals(const std::string& goals, const std::vector<SRoadObject>& road,
                        const std::vector<SChange>& changes)
    {
        game::test::CDataFixture data = sampleCopy("outlook_");
        const auto scene = data.assets() / "scenes" / "Scene1.kscn";
        const auto graph = data.assets() / "scenes" / "Level1Graph.xml";
        replaceIn(graph, R"(<Objective Type="Obj_collect_food" Value="5" InfoStr="obj_food_5"/>)", goals);
        replaceIn(graph, R"(<bool Name="level_script" Value="false"/>)",
                  R"(<bool Name="level_script" Value="false"/><bool Name="mill_button" Value="false"/>)");
        std::string points, edges, objects;
        for (int point = 7; point <= 9; ++point)
        {
            points += R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value=")" + std::to_string(point) +
                      R"(road"/><vector3d Name="Position" Value=")" + std::to_string(420 + 140 * (point - 6)) +
                      R"(;200;0"/></Properties></SceneNode>)";
            edges += R"(<edge ID1=")" + std::to_string(point == 7 ? 1 : point - 1) + R"(" ID2=")" +
                     std::to_string(point) + R"("/>)";
        }
        for (const SRoadObject& object : road)
            objects += roadObject(object);
        replaceIn(scene, R"(<vector3d Name="Position" Value="420;300;0"/></Properties></SceneNode>)",
                  R"(<vector3d Name="Position" Value="420;300;0"/></Properties></SceneNode>)" + points);
        replaceIn(graph, R"(<warriorP point="1"/>)", R"(<warriorP point="1"/>)" + edges);
        addObjects(data, objects);
        replaceIn(scene, R"(<string Name="Name" Value="altars"/></Properties></SceneNode>)",
                  R"(<string Name="Name" Value="altars"/></Properties></SceneNode>)"
                  R"(<SceneNode Type="GWarriorController"><Properties><string Name="Name" Value="warriorController"/></Properties></SceneNode>)");
        for (const SChange& change : changes)
            replaceIn(data.assets() / "scenes" / change.file, change.from, change.to);
        m_runner.reset();
        m_data = std::make_unique<game::test::CDataFixture>(std::move(data));
        game::runner::SRunnerOptions options = this->options(m_data->dir());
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
        {7, false, true, "from now on the store can hold at most 6 food, and the goal asks it to hold 7"},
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
        {
            EXPECT_EQ(play(std::string("expect lostNotice contains ") + c.told + "\n"), "");
        }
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
    // Without them the mill (3 wood) cannot be paid either, and the fields
    // bring their 6 harvests one food each.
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
            EXPECT_EQ(play("expect lostNotice contains the store can hold at most 6 food,\n"), "");
        else
            EXPECT_EQ(play("expect foodObtainable == -1\n"), "");
    }
}

TEST_F(LevelOutlookRunnerTest, FoodNotYetShownCounts)
{
    // Goal 7 without the mill: the fields bring 6, and a food pickup hidden
    // at the junction shows once the box standing there is opened, or once
    // a script brings it out: it counts either way.  The box stands on the
    // way to the fields: its 3 food are paid out of 3 held.
    const std::string hidden =
        R"(<SceneNode Type="GResourceNode"><Properties><string Name="Name" Value="1food"/><vector3d Name="Position" Value="420;450;0"/><string Name="TemplateName" Value="resource_food"/><bool Name="Visible" Value="false"/></Properties></SceneNode>)";
    for (const bool box : {true, false})
    {
        SCOPED_TRACE(box ? "under the box" : "nothing over it");
        ASSERT_TRUE(startWith(7, false, false, box ? junctionObject("GObjectBoxNode", "box1", "80;64;0") : "", hidden));
        EXPECT_EQ(play(std::string("start\n") + (box ? "stock food 3\n" : "") + "tick 1000\nexpect levelLost == false\n"),
                  "");
    }
    // Without it, 6 of 7 is told.
    ASSERT_TRUE(startWith(7, false));
    EXPECT_EQ(play("start\ntick 1000\nexpect levelLost == true\n"), "");
}

TEST_F(LevelOutlookRunnerTest, ABuildingOnTheOnlyPlaceCountsForThePlaceAndThePriceItGivesBack)
{
    // 18 food is within reach through a mill the 3 gold pay.  A lumber camp
    // on the only build place takes 2 gold and 3 food; pulling it down gives
    // them back with the place, where the mill can still go: 6 harvests at
    // 3 and the camp's 3 food.
    ASSERT_TRUE(startWith(18, true));
    EXPECT_EQ(play("start\nstock food 3\nclick 6buildplace\nclick lumbercamp_build\nexpect stock.gold == 1\n"
                   "wait 120000 buildings.0.template == lumbercamp\n"
                   "wait 60000 foodObtainable == 21\nexpect levelLost == false\n"),
              "");
}

TEST_F(LevelOutlookRunnerTest, GoldAndWoodGoalsAreLostOnlyWhenNoFieldNorLumberCampCanReachThem)
{
    const SChange noCamp{"Level1Graph.xml", "</Properties>",
                         R"(<bool Name="lumbercamp_button" Value="false"/></Properties>)"};
    const SChange richer{"Level1Graph.xml", R"(<int Name="startGold" Value="3"/>)", R"(<int Name="startGold" Value="6"/>)"};
    const std::vector<SChange> rainAltar = altar("rain", true);
    const std::vector<SChange> lockedRainAltar = altar("rain", false);
    std::vector<SChange> rainArtefact = lockedRainAltar;
    rainArtefact.push_back(artefactOnTheMap("rain"));
    const SChange hiddenPile{"Scene1.kscn", R"(<string Name="TemplateName" Value="resource_wood"/>)",
                             R"(<string Name="TemplateName" Value="resource_wood"/><bool Name="Visible" Value="false"/>)"};
    struct SCase
    {
        const char* goal;
        bool groveIsMine;
        std::vector<SChange> changes;
        const char* told; // "": the level stays open
    };
    // The level holds 3 gold and 2 wood, a wood pile of 1 and a grove of
    // three harvests; its build place takes a lumber camp (2 gold, 3 food)
    // whose loads bring 3, or 5 once upgraded (4 gold more, 6 food more).
    const SCase cases[] = {
        {R"(Type="Obj_collect_gold" Value="4")", false, {},
         "from now on the store can hold at most 3 gold, and the goal asks it to hold 4"},
        {R"(Type="Obj_collect_gold" Value="4")", true, {}, ""},
        // The grove's three harvests at 1 each, without a lumber camp.
        {R"(Type="Obj_collect_wood" Value="6")", false, {noCamp}, ""},
        {R"(Type="Obj_collect_wood" Value="7")", false, {noCamp},
         "from now on the store can hold at most 6 wood, and the goal asks it to hold 7"},
        // At 3 each through a camp the 3 gold pay but cannot upgrade.
        {R"(Type="Obj_collect_wood" Value="12")", false, {}, ""},
        {R"(Type="Obj_collect_wood" Value="13")", false, {},
         "from now on the store can hold at most 12 wood, and the goal asks it to hold 13"},
        // 6 gold pay the camp and its upgrade: 5 each.
        {R"(Type="Obj_collect_wood" Value="18")", false, {richer}, ""},
        {R"(Type="Obj_collect_wood" Value="19")", false, {richer},
         "from now on the store can hold at most 18 wood, and the goal asks it to hold 19"},
        // A rain altar grows the grove back again and again; without a
        // grove it has nothing to grow.  A locked one grows nothing while
        // nothing can unlock it; its artefact on the map can.
        {R"(Type="Obj_collect_wood" Value="100")", false, rainAltar, ""},
        {R"(Type="Obj_collect_wood" Value="13")", false, lockedRainAltar,
         "from now on the store can hold at most 12 wood, and the goal asks it to hold 13"},
        {R"(Type="Obj_collect_wood" Value="100")", false, rainArtefact, ""},
        {R"(Type="Obj_collect_wood" Value="4")", true, rainAltar,
         "from now on the store can hold at most 3 wood, and the goal asks it to hold 4"},
        // A pile not yet shown on the map counts as one shown: a script or
        // an object may bring it out.
        {R"(Type="Obj_collect_wood" Value="3")", true, {hiddenPile}, ""},
        // No grove: the stock and the pile.
        {R"(Type="Obj_collect_wood" Value="4")", true, {},
         "from now on the store can hold at most 3 wood, and the goal asks it to hold 4"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.goal) + (c.groveIsMine ? ", the grove a mine field " : " ") +
                     (c.changes.empty() ? "" : c.changes.back().to));
        ASSERT_TRUE(startWithGoal(c.goal, c.groveIsMine, false, c.changes));
        const bool lost = *c.told != 0;
        EXPECT_EQ(play(std::string("start\ntick 1000\nexpect levelLost == ") + (lost ? "true" : "false") + "\n"), "");
        if (lost)
        {
            EXPECT_EQ(play(std::string("expect lostNotice contains ") + c.told + "\n"), "");
        }
    }
}

TEST_F(LevelOutlookRunnerTest, AnArtefactCarriedHomeStillUnlocksItsAltar)
{
    // A locked rain altar grows the grove back once its artefact is home: with
    // the stock back at 2 wood while a worker carries it home, the 13 asked
    // (12 at most without the altar) stay within reach.  An artefact of
    // another weather unlocks nothing here.
    for (const std::string weather : {"rain", "wind"})
    {
        SCOPED_TRACE(weather + " artefact");
        std::vector<SChange> changes = altar("rain", false);
        changes.push_back(artefactOnTheMap(weather));
        ASSERT_TRUE(startWithGoal(R"(Type="Obj_collect_wood" Value="13")", false, false, changes));
        const std::string carried = "start\nstock wood 12\npress 1artefact\nwait 30000 walkers.0.state == GoingHome\n"
                                    "stock wood 2\ntick 15\n";
        if (weather == "rain")
            EXPECT_EQ(play(carried + "expect levelLost == false\nwait 30000 walkers == []\nexpect levelLost == false\n"),
                      "");
        else
            EXPECT_EQ(play(carried + "wait 1000 levelLost == true\n"), "");
    }
}

TEST_F(LevelOutlookRunnerTest, AnAltarToMendIsLostOnlyWhenItsThreeWoodCanNoLongerBeHad)
{
    // The broken main altar of a later level on the sample level's junction;
    // the grove is a mine field, so the wood is the 2 in store and the pile.
    const std::string node = mainAltarOfLevel48();
    ASSERT_FALSE(node.empty()) << "level 48 has no main altar";
    const SChange mainAltar{"Scene1.kscn", R"(<string Name="Name" Value="buildings"/></Properties>)",
                        R"(<string Name="Name" Value="buildings"/></Properties>)" + node};
    for (const bool woodPile : {true, false})
    {
        SCOPED_TRACE(woodPile ? "with the wood pile" : "the pile gold");
        ASSERT_TRUE(startWithGoal(R"(Type="Obj_repair_altar" Value="1")", true, !woodPile, {mainAltar}));
        EXPECT_EQ(play(std::string("start\ntick 1000\nexpect mainAltar.broken == true\nexpect levelLost == ") +
                       (woodPile ? "false" : "true") + "\n"),
                  "");
        if (!woodPile)
        {
            EXPECT_EQ(play("expect lostNotice contains from now on at most 2 wood can be had, the store's own counted, and mending the main altar takes 3\n"),
                      "");
        }
    }
}

TEST_F(LevelOutlookRunnerTest, GoldSpentOnABuildingCountsForWhatPullingItDownGivesBack)
{
    // 3 gold in store and a piece of 1 on the map reach the 4 asked.
    ASSERT_TRUE(startWithGoal(R"(Type="Obj_collect_gold" Value="4")", false, true));
    // The mill takes 2 of the 3 gold: dropping the order gives them back,
    // and so does pulling the mill down once it stands.
    EXPECT_EQ(play("start\nstock wood 3\nclick 6buildplace\nclick mill_build\nexpect stock.gold == 1\n"
                   "tick 1000\nexpect levelLost == false\n"
                   "wait 120000 buildings.0.template == mill\n"
                   // Once its builder is home the bound is the stock, the
                   // piece and the mill's first price.
                   "wait 60000 goldObtainable == 4\nexpect levelLost == false\n"
                   "stock gold 0\nwait 1000 levelLost == true\n"
                   "expect lostNotice contains from now on the store can hold at most 3 gold, and the goal asks it to hold 4\n"),
              "");
}

TEST_F(LevelOutlookRunnerTest, EachKindOfGoalIsLostOnceWhatItStillTakesCanNoLongerBeHad)
{
    using R = SRoadObject;
    const R tree{0, "GObjectDamTreeNode", "dam_tree", "96;64;0"};   // 3 gold
    const R bridge{0, "GObjectBridgeNode", "bridge3", "112;56;0"};  // 5 wood
    const R dam{0, "GObjectDamNode", "dam", "96;72;0"};             // 6 food
    const R barrier{0, "GObjectDamNode", "barrier2", "96;72;0"};    // 6 food
    const R box{0, "GObjectBoxNode", "box1", "64;60;0"};            // 3 food
    const R lair{0, "GObjectLairNode", "lair", "112;88;0"};         // 10 food
    const R nest{0, "GObjectEggNode", "egg", "80;64;0"};            // 3 food
    const R balloon{0, "GObjectAerostatNode", "aerostat", "80;120;0"};
    const R native{0, "GObjectAborigenNode", "aborigenController", "48;64;0"};
    const R worker{0, "GObjectLockedWorkerNode", "lockWorkerController", "48;64;0"};
    auto at = [](R object, int point) {
        object.point = point;
        return object;
    };
    auto with = [](std::vector<SChange> changes, const std::vector<SChange>& more) {
        changes.insert(changes.end(), more.begin(), more.end());
        return changes;
    };
    auto goal = [](const char* type, int value, const char* text) {
        return std::string(R"(<Objective Type=")") + type + R"(" Value=")" + std::to_string(value) +
               R"(" InfoStr=")" + text + R"("/>)";
    };
    const SChange groveIsMine{"Scene1.kscn", R"(Value="tree_field")", R"(Value="mine_field")"};
    const SChange oneFieldIsGrove{"Scene1.kscn", R"(Value="pumpkin_field")", R"(Value="tree_field")"};
    const SChange groveBehindPoint7{"Level1Graph.xml", R"(<edge ID1="4" ID2="5"/>)", R"(<edge ID1="7" ID2="5"/>)"};
    // Enemies come from the road's far end.
    const std::vector<SChange> enemies{
        {"Level1Graph.xml", R"(<warriorP point="1"/>)", R"(<warriorP point="1"/><enemyP point="9" active_point="8"/>)"},
        {"Scene1.kscn", R"(<string Name="Name" Value="altars"/></Properties></SceneNode>)",
         R"(<string Name="Name" Value="altars"/></Properties></SceneNode>)"
         R"(<SceneNode Type="GEnemyController"><Properties><string Name="Name" Value="enemyController"/></Properties></SceneNode>)"}};
    const SChange noTowers{"Level1Graph.xml", "</Properties>",
                           R"(<bool Name="sun_button" Value="false"/><bool Name="lightning_button" Value="false"/>)"
                           R"(<bool Name="wind_button" Value="false"/><bool Name="snow_button" Value="false"/></Properties>)"};
    struct SCase
    {
        const char* kind;
        std::string goals;
        std::vector<R> road;
        std::vector<SChange> changes;
        // The stock with which the level can still be won, then the one
        // with which it no longer can, and what the notice then says.
        const char* open;
        const char* lost;
        const char* told;
    };
    // Without the mill the fields bring in 6 food; the level holds 3 gold,
    // no mine field, and 2 wood, the pile's 1 and the grove's 3.  Nothing
    // else is spent, so the stock the case sets decides.
    const SCase cases[] = {
        {"natives behind a priced obstacle", goal("Obj_save_some_aborigen", 1, "Obj19_1"),
         {at(tree, 7), at(native, 8)}, {}, "stock gold 3\n", "stock gold 2\n",
         "Bring 1 natives home: that still takes 3 gold, and from now on at most 2 gold can be had, the store's own counted."},
        {"a locked worker", goal("Obj_save_worker", 1, "obj2_worker"), {at(bridge, 7), at(worker, 8)},
         {groveIsMine}, "stock wood 4\n", "stock wood 3\n",
         "that still takes 5 wood, and from now on at most 4 wood can be had, the store's own counted."},
        {"a dam behind a box", goal("Obj_break_dam", 1, "obj9_dam"), {at(box, 7), at(dam, 8)}, {},
         "stock food 3\n", "stock food 2\n",
         "Break the dam: that still takes 9 food, and from now on at most 8 food can be had, the store's own counted."},
        {"bridges", goal("Obj_repair_bridges", 2, "Obj12_2"), {at(bridge, 7), at(bridge, 8)}, {groveIsMine},
         "stock wood 9\n", "stock wood 8\n", "that still takes 10 wood, and from now on at most 9 wood"},
        {"barriers", goal("Obj_repair_bridges_dam", 1, "Obj20_1"), {at(box, 7), at(barrier, 8)}, {},
         "stock food 3\n", "stock food 2\n", "that still takes 9 food, and from now on at most 8 food"},
        // Both lairs, or either.
        {"some lairs", goal("Obj_break_some_lair", 2, "Obj26_2"), {at(lair, 7), at(lair, 8)}, {},
         "stock food 14\n", "stock food 13\n", "Break 2 dens: that still takes 20 food, and from now on at most 19 food"},
        {"a lair", goal("Obj_break_lair", 1, "obj6_lair"), {at(lair, 7), at(lair, 8)}, {}, "stock food 4\n",
         "stock food 3\n", "that still takes 10 food, and from now on at most 9 food"},
        {"egg nests", goal("Obj_break_some_eggs", 1, "Obj41_2"), {at(dam, 7), at(nest, 8)}, {}, "stock food 3\n",
         "stock food 2\n", "that still takes 9 food, and from now on at most 8 food"},
        {"the balloon", goal("Obj_fly_aerostat", 1, "Obj19_2"), {at(tree, 7), at(balloon, 8)}, {},
         "stock gold 3\n", "stock gold 2\n", "Fly the balloon: that still takes 3 gold, and from now on at most 2 gold"},
        {"a building", goal("Obj_build_sun_tower", 1, "obj5_tower"), {}, {}, "stock gold 5\n", "stock gold 4\n",
         "Build a sun tower: that still takes 5 gold, and from now on at most 4 gold"},
        {"warriors", goal("Obj_add_some_warrior", 2, "Obj28_2"), {}, {}, "stock food 4\n", "stock food 3\n",
         "that still takes 10 food, and from now on at most 9 food"},
        // No warrior, no tower: the first warrior's food; one field is a grove.
        {"kills", goal("Obj_kill_enemy", 1, "obj5_kill"), {}, {noTowers, oneFieldIsGrove}, "stock food 2\n",
         "stock food 1\n", "that still takes 5 food, and from now on at most 4 food"},
        // The only enemy stands behind a bridge: the warrior reaches it once
        // the bridge's 5 wood is paid.
        {"kills behind a bridge", goal("Obj_kill_enemy", 1, "obj5_kill"), {at(bridge, 7)},
         {groveIsMine,
          {"Level1Graph.xml", R"(<warriorP point="1"/>)", R"(<warriorP point="1"/><enemyP point="9" active_point="8"/>)"},
          {"Scene1.kscn", R"(Value="warriorController"/></Properties></SceneNode>)",
           R"(Value="warriorController"/></Properties></SceneNode><SceneNode Type="GEnemyController"><Properties>)"
           R"(<string Name="Name" Value="enemyController"/></Properties></SceneNode>)"}},
         "stock wood 4\nadd_warrior\nenemy 0 ogre\n", "stock wood 3\n", "that still takes 5 wood, and from now on at most 4 wood"},
        // The same with the grove behind the bridge too and a rain altar
        // that grows groves back: the grove's wood comes only once the
        // bridge stands, so it never pays the bridge, however it regrows.
        {"kills behind a bridge with the regrowing grove behind it", goal("Obj_kill_enemy", 1, "obj5_kill"),
         {at(bridge, 7)},
         with({groveBehindPoint7,
               {"Level1Graph.xml", R"(<warriorP point="1"/>)", R"(<warriorP point="1"/><enemyP point="9" active_point="8"/>)"},
               {"Scene1.kscn", R"(Value="warriorController"/></Properties></SceneNode>)",
                R"(Value="warriorController"/></Properties></SceneNode><SceneNode Type="GEnemyController"><Properties>)"
                R"(<string Name="Name" Value="enemyController"/></Properties></SceneNode>)"}},
              altar("rain", true)),
         "stock wood 4\nadd_warrior\nenemy 0 ogre\n", "stock wood 3\n", "that still takes 5 wood, and from now on at most 4 wood"},
        // Two bridges before the enemy and the regrowing grove between them:
        // its wood pays the second bridge, once the stock and the pile have
        // paid the first.
        {"kills behind two bridges with the regrowing grove between them", goal("Obj_kill_enemy", 1, "obj5_kill"),
         {at(bridge, 7), at(bridge, 8)},
         with({groveBehindPoint7,
               {"Level1Graph.xml", R"(<warriorP point="1"/>)", R"(<warriorP point="1"/><enemyP point="9" active_point="8"/>)"},
               {"Scene1.kscn", R"(Value="warriorController"/></Properties></SceneNode>)",
                R"(Value="warriorController"/></Properties></SceneNode><SceneNode Type="GEnemyController"><Properties>)"
                R"(<string Name="Name" Value="enemyController"/></Properties></SceneNode>)"}},
              altar("rain", true)),
         "stock wood 4\nadd_warrior\nenemy 0 ogre\n", "stock wood 3\n", "that still takes 10 wood, and from now on at most 4 wood"},
        // Towers are offered and a wind altar serves the wind tower, but the
        // gold no longer pays it (4).
        {"kills with towers out of reach", goal("Obj_kill_enemy", 1, "obj5_kill"), {},
         with({oneFieldIsGrove}, altar("wind", true)), "stock food 1\nstock gold 4\n", "stock gold 3\n",
         "that still takes 5 food, and from now on at most 4 food"},
        // A tower fights only with a cloud of its weather: without an altar,
        // or with one locked for good, all the gold in the world buys no
        // kill; the altar's artefact on the map unlocks it.
        {"kills with towers but no cloud", goal("Obj_kill_enemy", 1, "obj5_kill"), {}, {oneFieldIsGrove},
         "stock gold 9\nstock food 2\n", "stock food 1\n", "that still takes 5 food, and from now on at most 4 food"},
        {"kills with towers and a locked altar", goal("Obj_kill_enemy", 1, "obj5_kill"), {},
         with({oneFieldIsGrove}, altar("wind", false)), "stock gold 9\nstock food 2\n", "stock food 1\n",
         "that still takes 5 food, and from now on at most 4 food"},
        {"kills with towers and a locked altar's artefact", goal("Obj_kill_enemy", 1, "obj5_kill"), {},
         with({oneFieldIsGrove, artefactOnTheMap("wind")}, altar("wind", false)), "stock food 1\nstock gold 4\n",
         "stock gold 3\n", "that still takes 5 food, and from now on at most 4 food"},
        // The dam shares the tree with the native's way home: it is paid once.
        {"goals sharing an obstacle", goal("Obj_break_dam", 1, "obj9_dam") + goal("Obj_save_aborigen", 1, "obj3_native"),
         {at(tree, 7), at(dam, 8), at(native, 9)}, {}, "stock gold 3\n", "stock gold 2\n",
         "The goals still open take 3 gold, 3 of it for this one: Break the dam. From now on at most 2 gold can be had, the store's own counted."},
        // Food held for one goal may be spent on another once it is met.
        {"holding and spending", goal("Obj_collect_food", 9, "Obj20_2") + goal("Obj_break_dam", 1, "obj9_dam"),
         {at(dam, 7)}, {}, "stock food 3\n", "stock food 2\n",
         "from now on the store can hold at most 8 food, and the goal asks it to hold 9"},
        // Food to hold at one moment: a field behind a dam brings in only
        // what it holds beyond the dam's food, here nothing.
        {"holding with a field behind a dam", goal("Obj_collect_food", 4, "Obj20_2"), {at(dam, 7)},
         {{"Level1Graph.xml", R"(<edge ID1="1" ID2="3"/>)", R"(<edge ID1="7" ID2="3"/>)"}}, "stock food 1\n",
         "stock food 0\n", "from now on the store can hold at most 3 food, and the goal asks it to hold 4"},
        // The grove, a mine field or trees, behind a fallen tree: its gold
        // or wood counts only while the tree's 3 gold can still be paid.
        {"a mine field behind a priced obstacle", goal("Obj_collect_gold", 4, "Obj20_2"), {at(tree, 7)},
         {groveIsMine, groveBehindPoint7}, "stock gold 3\n", "stock gold 2\n",
         "from now on the store can hold at most 2 gold, and the goal asks it to hold 4"},
        {"a grove behind a priced obstacle", goal("Obj_collect_wood", 4, "Obj20_2"), {at(tree, 7)},
         {groveBehindPoint7}, "stock gold 3\n", "stock gold 2\n",
         "from now on the store can hold at most 3 wood, and the goal asks it to hold 4"},
        // A grove behind a bridge: its own wood comes only once the bridge
        // (5 wood) stands, so the stock and the pile pay for it or nothing
        // does.
        {"a grove behind a bridge its own wood would pay", goal("Obj_collect_wood", 5, "Obj20_2"), {at(bridge, 7)},
         {groveBehindPoint7}, "stock wood 4\n", "stock wood 3\n",
         "from now on the store can hold at most 4 wood, and the goal asks it to hold 5"},
        // An ogre sits on a field until it is driven off: its harvests count
        // only while a warrior can still be paid out of the other field.
        {"a field an ogre sits on", goal("Obj_collect_food", 4, "Obj20_2"), {}, enemies,
         "stock food 2\nenemy 0 ogre\nwait 60000 enemies.0.holdsField == true\n", "stock food 0\n",
         "from now on the store can hold at most 3 food, and the goal asks it to hold 4"},
        // A locked rain altar grows the fields back only once its artefact
        // is home, and the artefact lies behind a fallen tree (3 gold).
        {"a locked altar whose artefact lies behind a price", goal("Obj_collect_food", 7, "Obj20_2"), {at(tree, 7)},
         with(altar("rain", false), {artefactOnTheMap("rain", 8)}), "stock gold 3\n", "stock gold 2\n",
         "from now on the store can hold at most 6 food, and the goal asks it to hold 7"},
        // The box before both fields is paid once for the two, and neither
        // field's harvests pay it: short of its 3 food, the store keeps what
        // it holds.
        {"holding with both fields behind a box", goal("Obj_collect_food", 6, "Obj20_2"), {at(box, 7)},
         {{"Level1Graph.xml", R"(<edge ID1="1" ID2="2"/>)", R"(<edge ID1="7" ID2="2"/>)"},
          {"Level1Graph.xml", R"(<edge ID1="1" ID2="3"/>)", R"(<edge ID1="7" ID2="3"/>)"}},
         "stock food 3\n", "stock food 2\n", "the store can hold at most 2 food"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.kind);
        ASSERT_TRUE(startWithGoals(c.goals, c.road, c.changes));
        EXPECT_EQ(play(std::string("start\n") + c.open + "tick 1000\nexpect levelLost == false\n" + c.lost +
                       "tick 1000\nexpect levelLost == true\nexpect lostNotice contains " + c.told + "\n"),
                  "");
    }
}

TEST_F(LevelOutlookRunnerTest, AGoalsBuildingIsLostOnceNoPlaceIsLeftForIt)
{
    // A lumber camp on the only place may still be pulled down for the
    // mine; a farm cannot.
    for (const bool farm : {false, true})
    {
        SCOPED_TRACE(farm ? "a farm" : "a lumber camp");
        ASSERT_TRUE(startWithGoals(R"(<Objective Type="Obj_build_mine" Value="1" InfoStr="obj2_mine"/>)", {},
                                   {{"Level1Graph.xml", R"(<int Name="startFood" Value="0"/>)",
                                     R"(<int Name="startFood" Value="9"/>)"}}));
        const std::string building = farm ? "farm" : "lumbercamp";
        EXPECT_EQ(play("start\nstock wood 9\npress 6buildplace\nclick " + building + "_build\nwait 60000 buildings contains " +
                       building + "\nwait 30000 walkers == []\ntick 1000\nexpect levelLost == " + (farm ? "true" : "false") + "\n"),
                  "");
        if (farm)
        {
            EXPECT_EQ(play("expect lostNotice contains Build a mine: no build place is left for it.\n"), "");
        }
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
// Campaign openings whose levels tell the player instead of growing food
// back: the yetis' ice on both fields after the cave is paid, harvests
// taken before a mill after the east rockfall is paid, a rockfall whose food
// the field behind a dam cannot win back, and two farms that leave the mill
// only the wood behind a rockfall; and openings that
// spend what a goal still takes: the farm's upgrade takes the gold of the
// fallen tree before a native, the lumber camp's upgrade all the gold, two
// warriors the food of the dam and the dens, or the food of a dam where the
// wood left cannot pay the mill that would double the last harvests.
TEST_F(LevelOutlookRunnerTest, CampaignOpeningsThatStrandTheLevelAreTold)
{
    struct SCase
    {
        int level;
        int dialogLines;
        const char* opening;
        const char* told;
    };
    const SCase cases[] = {
        {36, 6, "press_object 0\npress_object 0\npress_object 0\n", "the goal asks it to hold 15"},
        {42, 6, "press_object 1\npress 2fieldN\npress 2fieldN\npress 3fieldS\n", "the goal asks it to hold 30"},
        // The north rockfall paid first: the rich field beyond the south
        // dam pays back only 3 food more than the dam's 6.
        {42, 6, "press_object 0\n", "from now on the store can hold at most 27 food, and the goal asks it to hold 30"},
        // Two farms leave too little wood for the mill; the grove's wood
        // lies behind the north rockfall, paid in food.
        {42, 6,
         "press 4build1\nclick farm_build\nmouse up 683 760\npress 5build2\nclick farm_build\nmouse up 683 760\n",
         "from now on the store can hold at most 27 food, and the goal asks it to hold 30"},
        {11, 8,
         "press 4buildN\nclick farm_build\nmouse up 683 760\npress 19grove\nwait 60000 buildings contains farm\n"
         "wait 60000 stock.wood >= 4\nclick Interface/4\nclick upgrade_farm4\nmouse up 683 760\n",
         "Bring 3 natives home: that still takes 3 gold, and from now on at most 1 gold can be had, the store's own counted."},
        {25, 4,
         "press 4build1\nclick lumbercamp_build\nmouse up 683 760\nwait 60000 buildings contains lumbercamp\n"
         "wait 30000 walkers == []\nclick Interface/4\nclick upgrade_lumber4\nmouse up 683 760\n",
         "Bring 3 natives home: that still takes 3 gold, and from now on at most 2 gold can be had, the store's own counted."},
        {26, 4, "press 0castle\nclick add_warrior\npress 0castle\nclick add_warrior\n",
         "The goals still open take 26 food, 26 of it for this one: Break 2 dens. From now on at most 25 food"},
        // (Level 31's dam, barrier and main altar paid first stranded it
        // while it started with 12 food; with 17 the stock still pays a
        // warrior, and the tower that no altar serves there is weighed by
        // the small levels' rows above.)
        // Nothing pressed for a minute: the yetis freeze both home fields,
        // and the east field's rock takes two workers on its switches, a
        // farm's worker whose wood leaves the mill unpaid.
        {34, 4, "", "from now on the store can hold at most 23 food, and the goal asks it to hold 25"},
        {17, 4,
         "press 0castle\nclick add_warrior\nmouse up 683 760\npress 2fieldN\npress 3fieldS\npress 2fieldN\n"
         "press 3fieldS\nwait 60000 stock.food >= 5\npress 0castle\nclick add_warrior\n",
         "The goals still open take 6 food, 6 of it for this one: Bring 3 natives home. From now on at most 2 food"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE("level " + std::to_string(c.level));
        ASSERT_TRUE(startCampaignLevel(NIMBARA_DATA_DIR, c.level, true));
        EXPECT_EQ(play(pastTheDialog(c.dialogLines) + c.opening + verdict(c.told, 300000)), "");
    }
}

// Level 12's grove lies behind a tree of 3 gold, and its ten wood need the
// lumber camp (2 gold) by the grove: the level's 5 gold pay both, while a
// farm's upgrade (2 gold) leaves 3, which pay the tree or the camp, never
// both.  The farm alone leaves the level open.
TEST_F(LevelOutlookRunnerTest, ALumberCampIsPaidOutOfWhatTheWayToItsGroveLeaves)
{
    struct SCase
    {
        bool upgrade;
        const char* told; // "": the level stays open
    };
    const SCase cases[] = {
        {true, "from now on the store can hold at most 5 wood, and the goal asks it to hold 10"},
        {false, ""},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.upgrade ? "the farm upgraded" : "the farm alone");
        ASSERT_TRUE(startCampaignLevel(NIMBARA_DATA_DIR, 12, true));
        std::string script = pastTheDialog(5) + "press 3build1\nclick farm_build\nmouse up 683 760\n"
                                                "wait 60000 workers == 2\n";
        // The upgrade is paid at once, and the farm's builder on his way home
        // gives nothing back: the notice comes at once.
        if (c.upgrade)
            script += "press 3\nclick upgrade_farm3\nmouse up 683 760\n";
        EXPECT_EQ(play(script + "tick 1000\n" + verdict(c.told)), "");
    }
}

// An enemy no worker gets past until a warrior has beaten it: level 25's
// ent, once it has rooted the grove and both fields (the only worker stands
// on a switch meanwhile), walks to and fro before the castle door and sends
// home every worker on his way out: the two dams' 12 food and a warrior's 5
// are 17.  The stock holds the 3 wood the rooted grove no longer gives, so
// that the farm, its upgrade and the bridge are paid.
// A worker who ends a priced job sets out for the next order from where he
// stands.  With the dams ordered while the ent roots the last field and a
// second worker, one stands on a switch and the other works at the near dam
// when the ent starts pacing before the door: he goes on to the far dam
// without passing it, so the 4 food held need no warrior.  With the one
// worker on the switch nobody past the door takes the two orders held, and
// their 12 food and a warrior's 5 are more than the 16 to be had.
TEST_F(LevelOutlookRunnerTest, AnEnemyPacingBeforeTheCastleDoorTakesAWarrior)
{
    // The ent (the third enemy) heads for the castle once no field is left
    // to it.
    const std::string pacing = "press_object 5\nwait 300000 enemies.2.targetCode == 14\ntick 3000\n";
    const std::string damsOrdered = "press_object 5\nwait 300000 fields.1.looks contains roots\npress 10dam\n"
                                    "press 13damC\nwait 300000 enemies.2.targetCode == 14\ntick 3000\n"
                                    "expect stock.food == 4\n";
    const char* const short17 =
        "The goals still open take 17 food, 12 of it for this one: Bring 3 natives home. From now on at most 16 food";
    struct SCase
    {
        const char* kind;
        std::string play; // after the stock's food and wood are set
        const char* told; // "": the level stays open
    };
    const SCase cases[] = {
        {"16 food", "stock food 16\nstock wood 11\n" + pacing, short17},
        {"17 food", "stock food 17\nstock wood 11\n" + pacing, ""},
        {"the dams ordered, 2 workers", "stock food 16\nstock wood 11\nworkers 2\n" + damsOrdered, ""},
        {"the dams ordered, 1 worker", "stock food 16\nstock wood 11\nworkers 1\n" + damsOrdered, short17},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.kind);
        ASSERT_TRUE(startCampaignLevel(NIMBARA_DATA_DIR, 25, false));
        EXPECT_EQ(play(pastTheDialog(4) + c.play + verdict(c.told)), "");
    }
}

// Level 25's stone gates rise only while a worker stands on each of its three
// switches: the castle's one worker needs the farm (2 wood) and its upgrade
// (2 gold, 4 wood), and native A's way home needs the bridge (5 wood) that
// shows only once the fallen tree before it is cleared.  A warrior bought
// and the ent left to root the grove leave the start stock's 8 wood, 3 short;
// with 3 more the level stays open.  A farm ordered at once is the only one
// the level lets the player order: its order may still be dropped and the
// farm bought again, so its worker and upgrade still count.
TEST_F(LevelOutlookRunnerTest, AGoalThatTakesSeveralWorkersAtOnceTakesTheFarmsThatBringThem)
{
    const std::string rooted = "press 0castle\nclick add_warrior\nmouse up 683 760\n"
                               "wait 120000 fields.2.looks contains roots\n";
    struct SCase
    {
        const char* kind;
        std::string opening;
        const char* told; // "": the level stays open
    };
    const SCase cases[] = {
        {"the grove rooted", rooted,
         "Raise the stone gates takes 3 workers at one time: once their farms are paid, at most 2 wood can be had, "
         "the store's own counted, and the goals still open take 5."},
        {"the grove rooted, 3 wood more", "stock wood 11\n" + rooted, ""},
        {"the farm ordered", "press 4build1\nclick farm_build\nmouse up 683 760\n", ""},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.kind);
        ASSERT_TRUE(startCampaignLevel(NIMBARA_DATA_DIR, 25, false));
        EXPECT_EQ(play(pastTheDialog(4) + c.opening + verdict(c.told, 5000)), "");
    }
}

// Levels 35 and 40 after one harvest press: the yetis ice the home fields,
// and with no field left they can reach (the others lie behind objects that
// only a worker passing them opens) they pace before the castle door and
// strike every worker sent out.  The food past the door then comes in only
// once a warrior's 5 food drives them off; a warrior at hand leaves the
// level open.  On level 34 two farms bring the third worker, who holds one
// of the rock's two switches: the other lies past the door, so the east
// field's 3 food come only after the warrior's 5.  With the one worker on a
// switch and a farm ordered, the farm's 2 wood and the mill's 3 come out of
// the same 4: the east field's 3 food at the plain load, after the warrior's
// 5, leave the store at 22 of 25.
TEST_F(LevelOutlookRunnerTest, FoodPastTheCastleDoorTakesWhatDrivesItsKeepersOffFirst)
{
    struct SCase
    {
        int level;
        int dialogLines;
        const char* opening;
        bool warrior;
        const char* told; // "": the level stays open
    };
    const char* twoFarmsAndASwitch = "press 4build1\nclick farm_build\nmouse up 683 760\npress 5build2\n"
                                     "click farm_build\nmouse up 683 760\npress 2fieldN\npress 2fieldN\n"
                                     "press_object 2\n";
    const char* oneWorkerOnASwitchAndAFarm = "press 2fieldN\npress 3fieldS\npress_object 2\npress_object 1\n"
                                             "press 4build1\nclick farm_build\nmouse up 683 760\n";
    const SCase cases[] = {
        {35, 6, "press 18fieldE\n", false,
         "Yetis walk before the castle door and strike every worker sent out: once what drives them off is paid, the "
         "store can hold at most 20 food from then on, and the goal asks it to hold 25."},
        {35, 6, "press 18fieldE\n", true, ""},
        {40, 6, "press 2fieldN\n", false, "Yetis walk before the castle door"},
        {40, 6, "press 2fieldN\n", true, ""},
        {34, 4, twoFarmsAndASwitch, false, "Yetis walk before the castle door"},
        {34, 4, twoFarmsAndASwitch, true, ""},
        {34, 4, oneWorkerOnASwitchAndAFarm, false, "from now on the store can hold at most 22 food, and the goal asks it to hold 25"},
        {34, 4, oneWorkerOnASwitchAndAFarm, true, ""},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE("level " + std::to_string(c.level) + (c.warrior ? " with a warrior" : ""));
        ASSERT_TRUE(startCampaignLevel(NIMBARA_DATA_DIR, c.level, false));
        EXPECT_EQ(play(pastTheDialog(c.dialogLines, false) + (c.warrior ? "add_warrior\n" : "") + c.opening +
                       verdict(c.told, 180000)),
                  "");
    }
}

// Level 34's east field lies behind a rock that opens only while workers hold
// both its switches at once.  A minute's wait lets the yetis freeze both home
// fields: with the castle's one worker, the second is a farm's, whose 2 wood
// leave the mill (3) unpaid, and the field brings 3 of the 5 food still
// wanted; a castle of two workers opens the rock and the mill pays.
TEST_F(LevelOutlookRunnerTest, AWayThatTwoWorkersOpenTogetherTakesTwoWorkers)
{
    for (const bool twoWorkers : {false, true})
    {
        SCOPED_TRACE(twoWorkers ? "two workers" : "one worker");
        ASSERT_TRUE(startCampaignLevel(NIMBARA_DATA_DIR, 34, false));
        const std::string opening = std::string("start\ntick 15\n") + (twoWorkers ? "workers 2\n" : "") +
                                    "press tutorial\npress tutorial\npress tutorial\npress tutorial\n"
                                    "wait 2000 script.dialog == false\n";
        if (twoWorkers)
            EXPECT_EQ(play(opening + "tick 60000\nexpect fields.1.stage == 3\nexpect fields.2.stage == 3\n"
                                     "expect levelLost == false\nexpect foodObtainable == 29\n"),
                      "");
        else
            EXPECT_EQ(play(opening + "wait 65000 levelLost == true\nexpect lostNotice contains from now on the store can hold at "
                                     "most 23 food, and the goal asks it to hold 25\n"),
                      "");
    }
}

// The sample level with the mill, no lumber camp, and its south field behind
// a bridge (5 wood): 6 wood can be had (2 held, the pile's 1, the grove's
// 3), too few for the mill (3) and the bridge at once.  The mill put up
// first brings 9 food from the north field, and pulled down then gives its
// 3 wood back for the bridge: the south field adds 3, 12 in all.
TEST_F(LevelOutlookRunnerTest, AMillPulledDownAfterItsHarvestsPaysTheWayToTheRest)
{
    const std::vector<SChange> changes{
        {"Level1Graph.xml", R"(<bool Name="mill_button" Value="false"/>)", R"(<bool Name="lumbercamp_button" Value="false"/>)"},
        {"Level1Graph.xml", R"(<edge ID1="1" ID2="3"/>)", R"(<edge ID1="7" ID2="3"/>)"}};
    struct SCase
    {
        int goal;
        const char* verdict;
    };
    const SCase cases[] = {
        {12, "expect levelLost == false\n"},
        {13, "expect levelLost == true\nexpect lostNotice contains from now on the store can hold at most 12 food, and "
             "the goal asks it to hold 13\n"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE("goal " + std::to_string(c.goal));
        ASSERT_TRUE(startWithGoals(R"(<Objective Type="Obj_collect_food" Value=")" + std::to_string(c.goal) +
                                       R"(" InfoStr="obj_food_5"/>)",
                                   {{7, "GObjectBridgeNode", "bridge3", "112;56;0"}}, changes));
        EXPECT_EQ(play(std::string("start\ntick 1000\n") + c.verdict), "");
    }
}

// Level 34 again, with the mill put up at once, or ordered while the one
// worker stands on a switch (dropping that order gives back its first price
// alone): the wood the farm's worker needs comes back only by giving the mill
// up, so the east field brings one food a harvest and the stock stops at 23;
// with two workers at the castle the rock opens without a farm and the mill
// stays.
TEST_F(LevelOutlookRunnerTest, AFieldWhoseWayTakesTheMillsOwnPriceCountsHarvestsWithoutIt)
{
    const std::string standing = "press 4build1\nclick mill_build\nmouse up 683 760\n"
                                 "wait 30000 mill == 4\nwait 30000 walkers == []\n";
    const std::string ordered = "press 8switchB\nwait 30000 walkers.0.state == Working\n"
                                "press 4build1\nclick mill_build\nmouse up 683 760\n";
    const char* const lost = "expect levelLost == true\nexpect lostNotice contains from now on the store can hold "
                             "at most 23 food, and the goal asks it to hold 25\n";
    const char* const open = "expect levelLost == false\nexpect foodObtainable == 29\n";
    struct SCase
    {
        const char* kind;
        std::string opening;
        const char* workers;
        const char* verdict;
    };
    const SCase cases[] = {
        {"a mill standing, one worker", standing, "", lost},
        {"a mill standing, two workers", standing, "workers 2\n", open},
        {"a mill ordered, one worker", ordered, "", lost},
        {"a mill ordered, two workers", ordered, "workers 2\n", open},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.kind);
        ASSERT_TRUE(startCampaignLevel(NIMBARA_DATA_DIR, 34, false));
        EXPECT_EQ(play(std::string("start\ntick 15\n") + c.workers +
                       "press tutorial\npress tutorial\npress tutorial\npress tutorial\n"
                       "wait 2000 script.dialog == false\n" + c.opening +
                       "wait 65000 fields.1.stage == 3\nwait 65000 fields.2.stage == 3\ntick 1000\n" + c.verdict),
                  "");
    }
}

// Level 34 with its one worker held on a switch while a lumber camp and a
// farm wait behind him: dropping both orders gives back 3 food and the
// farm's 2 wood (its first price: a building is only ordered to be built).
// The farm's worker and the mill both take wood, 4 in reach: either, never
// both, so the east field brings 3 food through no mill and the stock stops
// at 23.  Three more wood pay both.
TEST_F(LevelOutlookRunnerTest, TheFarmAWayNeedsAndTheMillShareOneBudget)
{
    struct SCase
    {
        const char* stock;
        const char* verdict;
    };
    const SCase cases[] = {
        {"", "wait 65000 levelLost == true\nexpect lostNotice contains from now on the store can hold at most 23 "
             "food, and the goal asks it to hold 25\n"},
        {"stock wood 5\n", "wait 65000 fields.1.stage == 3\nwait 65000 fields.2.stage == 3\ntick 1000\n"
                            "expect levelLost == false\n"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(*c.stock ? "three more wood" : "the level's wood");
        ASSERT_TRUE(startCampaignLevel(NIMBARA_DATA_DIR, 34, false));
        EXPECT_EQ(play(pastTheDialog(4, true, "press tutorial\n") +
                       "press 8switchB\nwait 30000 walkers.0.state == Working\n"
                       "press 5build2\nclick lumbercamp_build\npress 4build1\nclick farm_build\n" +
                       c.stock + c.verdict),
                  "");
    }
}

// Level 34 with three warriors bought, the one worker on a switch and a farm
// queued behind him: 5 food, 4 gold, 2 wood.  The farm's worker and the mill
// share one wood budget, but not at one time: the farm's order dropped gives
// its 2 wood back for the mill, the home fields' six harvests through it make
// 23, and the mill pulled down pays the farm.  The rock stays open once both
// switches were held together, so the two workers leave them to harvest the
// east field at one food a harvest: 26, and the level is won without a
// notice.  Two food less leave at most 24.
TEST_F(LevelOutlookRunnerTest, AMillPulledDownPaysTheFarmWhoseWorkerOpensTheRock)
{
    const std::string opening = "start\ntick 15\npress tutorial\npress tutorial\npress tutorial\npress tutorial\n"
                                "wait 2000 script.dialog == false\n"
                                "press 0castle\nclick add_warrior\npress 0castle\nclick add_warrior\n"
                                "press 0castle\nclick add_warrior\npress_object 1\n"
                                "wait 30000 walkers.0.state == Working\npress 5build2\nclick farm_build\n"
                                "mouse up 683 760\nwait 90000 enemies.0.x < 1300\nclick warrior0\nclick enemy0\n"
                                "wait 60000 enemiesKilled >= 1\n";
    // Warriors meet the next yeti while the mill goes up, so that no load
    // is dropped on the way home.
    const std::string won = "tick 1000\nexpect levelLost == false\nrclick\npress_object 1\n"
                            "press 4build1\nclick mill_build\nmouse up 683 760\n"
                            "wait 90000 enemies.0.x < 1100\nclick warrior1\nclick enemy1\nclick warrior2\nclick enemy1\n"
                            "wait 60000 mill == 4\nwait 60000 enemiesKilled >= 2\n"
                            "press 3fieldS\npress 3fieldS\npress 3fieldS\npress 2fieldN\npress 2fieldN\npress 2fieldN\n"
                            "wait 90000 stock.food >= 23\nwait 30000 walkers == []\n"
                            "press 4\nclick delete_lumber4\npress 5build2\nclick farm_build\nwait 60000 workers == 2\n"
                            "press_object 1\npress_object 2\nwait 60000 objects.0.active == false\n"
                            "press_object 1\npress_object 2\npress 12fieldE\npress 12fieldE\npress 12fieldE\n"
                            "wait 90000 stock.food >= 25\nwait 240000 end.resultsOpened == true\n"
                            "expect levelLost == false\n";
    struct SCase
    {
        const char* kind;
        const char* stock;
        std::string verdict;
    };
    const SCase cases[] = {
        {"the line's stock", "", won},
        {"two food less", "stock food 3\n",
         "wait 5000 levelLost == true\nexpect lostNotice contains from now on the store can hold at most 24 food, "
         "and the goal asks it to hold 25\n"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.kind);
        ASSERT_TRUE(startCampaignLevel(NIMBARA_DATA_DIR, 34, false));
        EXPECT_EQ(play(opening + "expect stock.food == 5\nexpect stock.wood == 2\nexpect farmsOrdered == 1\n" +
                       c.stock + c.verdict),
                  "");
    }
}

// Level 21 after the south-west tree, a warrior and a farm on the north
// place (7 food, 3 gold): once the ents have rooted the grove and the east
// field, the mill's 3 wood come only with the middle box's wood, and the box
// takes 3 of the food the goal asks the store to hold: 4 food and six
// harvests through the mill make 22 of 25.  With one wood more the mill is
// paid without the box and the harvests reach 25.
TEST_F(LevelOutlookRunnerTest, APickupABoxHidesComesOnlyAfterTheBoxIsPaid)
{
    // What sets the case up (the wood in store) and what the notice says.
    const SGivenCase cases[] = {
        {"2", "from now on the store can hold at most 22 food, and the goal asks it to hold 25"},
        {"3", ""},
    };
    for (const SGivenCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.given) + " wood");
        ASSERT_TRUE(startCampaignLevel(NIMBARA_DATA_DIR, 21, false));
        EXPECT_EQ(play(pastTheDialog(4, true, "press tutorial\n") +
                       "press_object 1\npress 0castle\nclick add_warrior\npress 4build1\nclick farm_build\n"
                       "stock wood " +
                       c.given + "\nwait 150000 fields.3.looks contains roots\n" + verdict(c.told, 10000)),
                  "");
    }
}

// Level 50 sends its next enemy only while one stands or none, and its
// birdman and golem fall only to the main altar's attack spell (the golem's
// first blow knocks out any warrior).  The grove is spent from the start:
// the altar's 3 wood come from the stock's 8 alone.  A farm (2 wood) leaves
// them; its upgrade (4 wood more) does not, and then the two stand for
// good, so that the ogre is the last enemy any warrior may still beat.
TEST_F(LevelOutlookRunnerTest, AKillGoalIsLostOnceTheWoodForTheAttackSpellIsGone)
{
    for (const bool upgraded : {false, true})
    {
        SCOPED_TRACE(upgraded ? "the farm upgraded" : "the farm alone");
        ASSERT_TRUE(startCampaignLevel(NIMBARA_DATA_DIR, 50, false));
        const std::string opening = pastTheDialog(4) + "press 19build3\nclick farm_build\nmouse up 683 760\n"
                                                       "wait 30000 buildings contains farm\n";
        if (upgraded)
            EXPECT_EQ(play(opening + "press 19\nclick upgrade_farm19\nmouse up 683 760\nexpect stock.wood == 2\n"
                                     "tick 1000\nexpect levelLost == true\nexpect lostNotice contains Defeat 5 enemies: "
                                     "too few enemies are left, and no more will come.\n"),
                      "");
        else
            EXPECT_EQ(play(opening + "expect stock.wood == 6\ntick 60000\nexpect levelLost == false\n"), "");
    }
}

// Level 28's ents come only while their den stands, and the ogre, the
// birdman and two ents walk in at the start.  Once the den is broken before
// any is driven off, a kill goal the enemies left can meet stays open; one asking
// more is told at once.
TEST_F(LevelOutlookRunnerTest, AKillGoalIsLostOnceTooFewEnemiesAreLeftAndNoneWillCome)
{
    struct SCase
    {
        int goal;
        const char* told; // empty: never told
    };
    const SCase cases[] = {
        {3, ""}, // as the level asks
        {5, "Drive off 5 enemies: too few enemies are left, and no more will come."},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE("goal " + std::to_string(c.goal));
        game::test::CDataFixture data =
            game::test::CDataFixture::copyOf(NIMBARA_DATA_DIR, "outlook_kills_" + std::to_string(c.goal));
        replaceIn(data.assets() / "scenes" / "Level28Graph.xml", R"(Type="Obj_kill_enemy" Value="3")",
                  R"(Type="Obj_kill_enemy" Value=")" + std::to_string(c.goal) + "\"");
        m_runner.reset();
        m_data = std::make_unique<game::test::CDataFixture>(std::move(data));
        ASSERT_TRUE(startCampaignLevel(m_data->dir().string(), 28, true));
        const std::string opening = pastTheDialog(4) + "press_object 0\n";
        if (*c.told)
            EXPECT_EQ(play(opening + "wait 60000 levelLost == true\nexpect enemiesKilled == 0\n"
                                     "expect lostNotice contains " + c.told + "\n"),
                      "");
        else
            EXPECT_EQ(play(opening + "wait 60000 objects.0.active == false\ntick 1000\n"
                                     "expect enemyCount == 4\nexpect levelLost == false\n"),
                      "");
    }
}

// Level 31 sends its next yeti wave only onto an empty map.  Here the player
// opens the crate and the barrier, mends the altar, buys a warrior and is
// left a food short of the dam: the yetis ice every field, and one walks the
// east road behind the gate, which thaws only with the dam (6 food) while 5
// food is left and nothing bears.
// That yeti never leaves, so no wave comes again and the warrior drives off
// one more at most.  With the dam's food in the store it may still be met.
TEST_F(LevelOutlookRunnerTest, AKillGoalIsLostOnceEnemiesNothingCanKillKeepTheNextOnesAway)
{
    for (const bool damPaid : {false, true})
    {
        SCOPED_TRACE(damPaid ? "the dam's food held" : "a food short of the dam");
        ASSERT_TRUE(startCampaignLevel(NIMBARA_DATA_DIR, 31, false));
        const std::string opening = pastTheDialog(4) +
                                    "wait 10000 runnerTime >= 6075\npress_object 3\n"
                                    "wait 20000 runnerTime >= 17520\npress 7altar\nmouse up 683 760\n"
                                    "wait 20000 runnerTime >= 28770\npress_object 2\n"
                                    "wait 20000 runnerTime >= 36405\npress 0castle\nclick add_warrior\n"
                                    "mouse up 683 760\n";
        if (damPaid)
            EXPECT_EQ(play(opening + "stock food 6\ntick 120000\nexpect levelLost == false\n"), "");
        else
            EXPECT_EQ(play(opening + "stock food 5\nwait 120000 levelLost == true\nexpect stock.food == 5\n"
                                     "expect lostNotice contains Drive off 8 yetis: too few enemies are left, "
                                     "and no more will come.\n"),
                      "");
    }
}

// Level 28 after a warrior, a mill, a farm and the den ordered while the
// ents walk in: the ents root every field but the one the birdman last went
// for, which it never goes for again, so it walks to and fro before the
// castle door for good, and no warrior fights a birdman.  Every worker sent
// past it is struck: the den is out of reach.  A worker sent to the rooted
// mine as the birdman turns back from its field is past the door when it
// starts pacing: he clears the roots, the birdman goes for the mine, and
// the level is told nothing.  A goal the castle meets alone (a second
// warrior, in the last case's data) is still told nothing.
TEST_F(LevelOutlookRunnerTest, AGoalBehindTheCastleDoorIsLostWhileAnEnemyNothingCanDriveOffPacesThere)
{
    struct SCase
    {
        const char* name;
        bool denGoal;
        const char* rest;
    };
    const SCase cases[] = {
        {"the den to break", true,
         "wait 300000 levelLost == true\nexpect stock.food >= 10\n"
         "expect lostNotice contains Break the ents' den: an enemy nothing can drive off walks before the castle "
         "door for good\n"},
        // The birdman is the second enemy while the ent of the grove stands.
        {"the den to break, the mine's roots cleared", true,
         "wait 300000 fields.2.looks contains roots\nwait 60000 enemies.1.state == 6\npress 10mine\n"
         "wait 30000 enemies.1.to == 0\nexpect walkers.0.target == 10mine\nexpect levelLost == false\n"
         "wait 30000 fields.3.blocked == true\nexpect levelLost == false\n"},
        {"two warriors to recruit", false,
         "wait 300000 enemiesKilled >= 3\ntick 30000\nexpect levelLost == false\n"
         "press 0castle\nclick add_warrior\nwait 10000 levelEnded == true\n"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        game::test::CDataFixture data = game::test::CDataFixture::copyOf(
            NIMBARA_DATA_DIR, c.denGoal ? "outlook_door_den" : "outlook_door_warriors");
        if (!c.denGoal)
            replaceIn(data.assets() / "scenes" / "Level28Graph.xml", R"(Type="Obj_break_lair" Value="1")",
                      R"(Type="Obj_add_some_warrior" Value="2")");
        m_runner.reset();
        m_data = std::make_unique<game::test::CDataFixture>(std::move(data));
        ASSERT_TRUE(startCampaignLevel(m_data->dir().string(), 28, true));
        const std::string opening =
            pastTheDialog(4) + "wait 10000 runnerTime >= 7035\npress 12fieldE\n"
                               "wait 10000 runnerTime >= 8820\npress 0castle\nclick add_warrior\nmouse up 683 760\n"
                               "wait 20000 runnerTime >= 20280\npress 7build4\nclick mill_build\nmouse up 683 760\n"
                               "wait 20000 runnerTime >= 30570\npress_object 0\n"
                               "wait 20000 runnerTime >= 37350\npress 4build1\nclick farm_build\nmouse up 683 760\n"
                               "wait 20000 runnerTime >= 42975\npress_object 0\n";
        EXPECT_EQ(play(opening + c.rest), "");
    }
}

// Level 45 asks for 3 kills: its two ogres of the north road walk in, the
// third ogre waits behind the fallen tree (3 gold), and its golems, whose
// first blow knocks out any warrior, no tower can fight there (no altar).
// With the tree's gold the third ogre counts; without it the goal is told.
TEST_F(LevelOutlookRunnerTest, AnEnemyCountsForAKillGoalOnlyWhereSomethingCanStillKillIt)
{
    struct SCase
    {
        const char* gold;
        const char* told; // empty: never told
    };
    const SCase cases[] = {
        {"3", ""},
        {"2", "Defeat 3 enemies: too few enemies are left, and no more will come."},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string("gold ") + c.gold);
        ASSERT_TRUE(startCampaignLevel(NIMBARA_DATA_DIR, 45, false));
        // The opening dialog's four lines.
        EXPECT_EQ(
            play(pastTheDialog(4, true, "press tutorial\n") + "stock gold " + c.gold + "\n" + verdict(c.told, 1000)),
            "");
    }
}

// Level 32's two golems come once, when the pile is taken, and their first
// blow knocks out any warrior: only the lightning tower (6 gold) fells them,
// and no mine field lies on the map.  Before the pile is taken the goal is
// told once the gold held can no longer pay for the tower; once the golems
// are out with the mill standing (2 gold back when pulled down), 4 gold held
// still pays for it and 3 never will.
TEST_F(LevelOutlookRunnerTest, GolemsOnlyATowerFellsAreLostOnceTheTowersGoldCanNoLongerBeHad)
{
    struct SCase
    {
        bool golemsOut;
        const char* gold;
        const char* told; // empty: never told
    };
    const SCase cases[] = {
        {false, "6", ""},
        {false, "5", "Defeat 2 golems: too few enemies are left that can still be defeated, and nothing here can "
                     "defeat those still to come."},
        {true, "4", ""},
        {true, "3", "Defeat 2 golems: too few enemies are left, and no more will come."},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.golemsOut ? "golems out, " : "at the start, ") + "gold " + c.gold);
        ASSERT_TRUE(startCampaignLevel(NIMBARA_DATA_DIR, 32, false));
        std::string opening = pastTheDialog(4);
        if (c.golemsOut)
        {
            // The mill, then the barrier, the dams and the balloons in the
            // order each lowers the next, and the pile the last one sets down.
            opening += "stock food 60\npress 4build1\nclick mill_build\nmouse up 683 760\n"
                       "press_object 3\nwait 60000 objects.3.active == false\nwait 5000 objects.0.visible == true\n";
            for (const char* pair : {"0 4", "1 5", "2 6"})
                opening += std::string("press_object ") + pair[0] + "\nwait 60000 objects." + pair[0] +
                           ".active == false\ntick 3000\npress_object " + pair[2] + "\nwait 60000 objects." +
                           pair[2] + ".active == false\ntick 500\n";
            opening += "click 18food\nwait 60000 pickups.0.visible == false\nwait 30000 enemyCount == 2\n";
        }
        opening += "expect levelLost == false\nstock gold " + std::string(c.gold) + "\n";
        EXPECT_EQ(play(opening + verdict(c.told, 10000)), "");
    }
}

// Level 47 sends only birdmen once its three ogres are out, one for each
// charm broken, and no warrior fights a birdman: six kills take the attack
// spell, whose altar is mended with 3 wood, and the level's only grove is
// bare.  With 2 wood and nothing standing to pull down for more the goal is
// told at once; with 3 it stays open.
TEST_F(LevelOutlookRunnerTest, AKillGoalIsLostWhenNothingCanKillTheOnlyKindStillToCome)
{
    struct SCase
    {
        const char* wood;
        const char* told; // empty: never told
    };
    const SCase cases[] = {
        {"3", ""},
        {"2", "Defeat 6 enemies: too few enemies are left that can still be defeated, and nothing here can defeat "
              "those still to come."},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string("wood ") + c.wood);
        ASSERT_TRUE(startCampaignLevel(NIMBARA_DATA_DIR, 47, false));
        // The opening dialog's eight lines.
        EXPECT_EQ(
            play(pastTheDialog(8) + "expect enemyCount == 3\nstock wood " + c.wood + "\n" + verdict(c.told, 10000)),
            "");
    }
}
#endif
} // namespace

// Level 45 with its two north ogres beaten: the last enemy a warrior can
// beat is the ogre behind the fallen tree (3 gold; the golems knock out any
// warrior and no more enemies come), and the fifteen wood take the lumber
// camp and its upgrade (6 gold) from five wood and the grove's three
// harvests.  Each can be paid on its own out of 6 gold, but not both: once
// the wood is in, pulling the camp down gives back 2 gold.  With 7 gold both
// are paid.
TEST_F(LevelOutlookRunnerTest, AGoalOfHoldingAndAGoalsPriceShareOneBudget)
{
    // What sets the case up (the gold in store) and what the notice says.
    const SGivenCase cases[] = {
        {"6", "Defeat 3 enemies: that still takes 3 gold, and from now on at most 2 gold can be had"},
        {"7", ""},
    };
    for (const SGivenCase& c : cases)
    {
        SCOPED_TRACE(std::string("gold ") + c.given);
        ASSERT_TRUE(startCampaignLevel(NIMBARA_DATA_DIR, 45, false));
        EXPECT_EQ(play(pastTheDialog(4) +
                       "damage enemy0 1000\ndamage enemy1 1000\nadd_warrior\n"
                       "wait 10000 enemiesKilled == 2\nstock food 6\nstock wood 5\nstock gold " +
                       c.given + "\ntick 1000\n" + verdict(c.told)),
                  "");
    }
}

// Level 18 after a warrior, a farm and its upgrade: 3 food, 5 gold and 2
// wood, one short of the mill, whose wood lies behind the dam (6 food).  Five
// castle-field harvests at one pumpkin each pay the dam and leave the level
// open: the tree's gold and the wood pile pay the mill, the last castle
// harvest through it and the basket the lumber camp, the grove through the
// camp and the mill pulled down fill the wood store, the mill again with its
// upgrade (gold from the mine) brings the three east harvests in at five,
// and the camp pulled down gives its 3 food back: 21.  The sixth harvest
// taken without the mill is gone for it.
TEST_F(LevelOutlookRunnerTest, ACastleHarvestTakenWithoutTheMillIsGoneForItsGoal)
{
    struct SCase
    {
        int harvests;
        const char* verdict;
    };
    const SCase cases[] = {
        {5, "expect levelLost == false\npress 6dam\ntick 1000\nwait 60000 objects.0.active == false\ntick 2000\n"
            "expect levelLost == false\n"},
        {6, "expect levelLost == true\nexpect lostNotice contains from now on the store can hold at most 19 food, "
            "and the goal asks it to hold 20\n"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.harvests) + " harvests");
        ASSERT_TRUE(startCampaignLevel(NIMBARA_DATA_DIR, 18, true));
        std::string script = pastTheDialog(4) +
                             "press 0castle\nclick add_warrior\nmouse up 683 760\n"
                             "press 4build1\nclick farm_build\nmouse up 683 760\nwait 60000 workers == 2\n"
                             "wait 60000 walkers == []\npress 4\nclick upgrade_farm4\nmouse up 683 760\n"
                             "wait 60000 workers == 3\n";
        for (int harvest = 0; harvest < c.harvests; ++harvest)
            script += harvest < 3 ? "press 2fieldN\n" : "press 3fieldS\n";
        script += "wait 120000 stock.food >= " + std::to_string(3 + c.harvests) + "\ntick 1000\n";
        EXPECT_EQ(play(script + c.verdict), "");
    }
}

// Level 18 after a warrior, a farm and its upgrade (3 food, 5 gold, 2 wood)
// with two build places free stays open.  A farm on one of them takes the
// wood and leaves one place for both the mill and the lumber camp: the dam
// (6 food) is paid before the east field, the grove and the wood pile bear,
// a mill first is paid with grove harvests at one wood each, a camp first
// with castle harvests at one food each, and however the two take turns on
// the place, once the store has held the twelve wood it holds at most 13
// food.  Only the food of one order beside the wood of the other (or the
// dam paid out of the harvests behind it) fills both.
TEST_F(LevelOutlookRunnerTest, OnePlaceForTheMillAndTheCampCannotFillBothStores)
{
    // What sets the case up (a purchase, or none) and what the notice says.
    const SGivenCase cases[] = {
        {"", ""},
        {"press 14build3\nclick farm_build\nmouse up 683 760\n",
         "once the store has held what the other goals ask, it can hold at most 13 food from then on, and the goal "
         "asks it to hold 20"},
    };
    for (const SGivenCase& c : cases)
    {
        SCOPED_TRACE(*c.given ? "a farm on the third place" : "two places free");
        ASSERT_TRUE(startCampaignLevel(NIMBARA_DATA_DIR, 18, true));
        EXPECT_EQ(play(pastTheDialog(4) +
                       "press 0castle\nclick add_warrior\nmouse up 683 760\n"
                       "press 4build1\nclick farm_build\nmouse up 683 760\nwait 60000 workers == 2\n"
                       "wait 60000 walkers == []\npress 4\nclick upgrade_farm4\nmouse up 683 760\n"
                       "wait 60000 workers == 3\nexpect stock.wood == 2\n" +
                       c.given + verdict(c.told, 10000)),
                  "");
    }
}
