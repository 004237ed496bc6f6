/*
 * Plays scripts of clicks, ticks and "expect" lines on the sample level and checks what the build
 * menu shows, charges, orders and gives back, together with the start card, the game menu, the
 * hint switch, warriors and the main altar. A test starts a level runner, plays a script that has
 * to come back as "", and then often goes on with the same runner, whose level keeps its state
 * between scripts. Where a press is not the point, a test calls the level scene directly to
 * finish, upgrade or pull down a building. Tests that need other prices, flags or nodes edit a
 * copy of the sample data first. Scripts that act on the map put the start card away first, since
 * the map is locked under it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/NameId.h"
#include "engine/device/KetraDevice.h"
#include "engine/io/Profile.h"
#include "engine/io/ProfileManager.h"
#include "engine/scene/TextNode.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/BuildingNode.h"
#include "tests/game/driver/DataFixture.h"
#include "tests/game/gameplay/RunnerFixture.h"
#include "tools/level-runner/LevelRunner.h"

using namespace ketra;
using game::runner::CLevelRunner;
using game::runner::SRunnerOptions;

namespace
{
using game::test::kSourceData;

// The build place 6 of the sample level (at 420, 300), its build menu and the
// buildings that take its place.  Prices of the sample configuration (gold;
// wood; food): farm 0;2;0 (upgrade 2;4;0), mill 2;3;0, mine 0;5;5.
class BuildMenuRunnerTest : public game::test::CRunningLevelTest
{
protected:
    BuildMenuRunnerTest() : CRunningLevelTest("buildmenu_home_") {}

    static SRunnerOptions options(const std::filesystem::path& data = kSourceData, int level = 1)
    {
        return sampleAsLevel(data, level);
    }
    // The base fixture's hook, answered with the same options the tests give their own runners, at
    // level 1.
    SRunnerOptions optionsFor(const std::filesystem::path& data) const override { return options(data); }

    // A copy of the sample data with a text of one file replaced.
    static game::test::CDataFixture withChange(const std::string& tag, const char* file, const std::string& from,
                                               const std::string& to)
    {
        auto data = sampleCopy(tag + "_");
        // The change goes into the copy, so the shared sample data stays as the other tests expect
        // it. It works on raw text, so `from` is spelled just as the file spells it, quotes and
        // spacing included.
        replaceIn(data.assets() / "scenes" / file, from, to);
        return data;
    }

    // Searches the level's current building list on each call instead of keeping a pointer,
    // because finishing or pulling down a building puts another node in its place: "6buildplace"
    // is found under that name before the work and as "6" after it. Gives nullptr when no entry
    // has the name.
    static game::GBuildingNode* building(CLevelRunner& runner, const char* name)
    {
        for (game::GBuildingNode* entry : runner.getScene()->getBuildings())
            if (entry->getName() == core::NameId(name))
                return entry;
        return nullptr;
    }
};

TEST_F(BuildMenuRunnerTest, StartPanelShowsTheLevelAndItsFirstPressStartsIt)
{
    CLevelRunner runner(options());
    ASSERT_TRUE(started(runner));
    // The field is clicked twice with only the card's going in between: the first click leaves the
    // order list empty, the second sends a walker. The start stock of 3 gold, 2 wood and 0 food
    // comes from the level file, and the gold is checked on the panel's text too.
    EXPECT_EQ(play(runner, R"(
# The stock the level file gives, the card shown, the map locked.
expect stock.gold == 3
expect stock.wood == 2
expect stock.food == 0
expect hud.gold_text == 3
expect hud.start_panelVisible == true
expect buildings.0.enabled == false
# Nothing under the card takes a press: the field is not harvested and the
# card stays.
click 2field
expect waitingForStart == true
expect hud.start_panelVisible == true
expect orders.length == 0
# The card's press puts it away and opens the map to the player.
click start_panel
expect waitingForStart == false
expect hud.start_panelVisible == false
expect buildings.0.enabled == true
click 2field
expect walkers.0.target == 2field
)"),
              "");
    // The card is only hidden by now, its nodes are still in the interface scene, so its texts can
    // be read after the script.
    game::GGamePlayScene* level = runner.getScene();
    scene::CBaseNode* start = level->getInterfaceScene()->findChild(core::NameId("start_panel"), 1);
    ASSERT_NE(start, nullptr);
    auto textOf = [start](const char* name) {
        auto* text = scene::nodeCast<scene::CTextNode>(start->findChild(core::NameId(name), 1));
        return text ? std::string(core::stringc(text->getText()).c_str()) : std::string("<none>");
    };
    EXPECT_EQ(textOf("level"), "Episode 1");
    EXPECT_EQ(textOf("title"), "The Valley Wakes");
    EXPECT_NE(textOf("text"), "");
    // Only the last level keeps its closing card for later.
    EXPECT_FALSE(level->isFinalPicturePending());
}

TEST_F(BuildMenuRunnerTest, ReleaseOnTheCardItselfStartsTheLevelWithoutAnOrder)
{
    // The 100 ms tick after the start leaves time for an order made by mistake to show in the
    // stock, which has to stay at the level's own 3 gold and 2 wood.
    CLevelRunner runner(options());
    ASSERT_TRUE(started(runner));
    // A release whose press was not made on the card (it began on the
    // screen before) leaves the card; a press on the card's "Play" button,
    // which no level node takes, puts the card away and starts the level;
    // nothing is paid.
    EXPECT_EQ(play(runner, R"(
expect hud.start_panelVisible == true
mouse up 683 556
expect waitingForStart == true
expect hud.start_panelVisible == true
mouse press 683 556
expect waitingForStart == false
expect hud.start_panelVisible == false
expect buildings.0.enabled == true
tick 100
expect stock.gold == 3
expect stock.wood == 2
)"),
              "");
}

TEST_F(BuildMenuRunnerTest, OnlyTheLastLevelKeepsItsClosingCard)
{
    // Both runs use the same sample data and differ only in the level number, so the answer
    // depends on the number alone; 49 is the neighbour that shows the limit lies at 50.
    for (int number : {49, 50})
    {
        CLevelRunner runner(options(kSourceData, number));
        ASSERT_TRUE(started(runner));
        EXPECT_EQ(runner.getScene()->isFinalPicturePending(), number == 50) << number;
    }
}

// Farm price 0 gold, 2 wood, 0 food.
TEST_F(BuildMenuRunnerTest, FarmIsOrderedAtExactlyItsPriceAndRefusedOneWoodBelow)
{
    struct Case
    {
        const char* wood;
        // Script lines played once the menu is open: what the entry shows, the press on it, and
        // the state it leaves.
        const char* after;
    };
    // With 2 wood the price is met exactly: 2 - 2 leaves 0, gold stays at 3 because the farm costs
    // none, and the ordered place leaves the building list. With 1 wood the press changes nothing:
    // the wood is kept, the place stays selected and listed, and neither an order nor a walker
    // appears.
    const Case cases[] = {
        {"2", R"(
expect hud.menu.farm.enabled == true
expect hud.menu.farm.name == farm_build
click farm_build
expect stock.wood == 0
expect stock.gold == 3
expect farmsOrdered == 1
expect selected == ""
expect buildings.length == 0
expect walkers.0.target == 6buildplace
expect walkers.0.kind == 0
expect walkers.0.job == building
)"},
        {"1", R"(
expect hud.menu.farm.enabled == false
expect hud.menu.farm.woodTint == red
click farm_build
expect stock.wood == 1
expect farmsOrdered == 0
expect selected == 6buildplace
expect buildings.0.name == 6buildplace
expect orders.length == 0
expect walkers.length == 0
)"},
    };
    for (const Case& c : cases)
    {
        // A fresh level for each case, since an accepted order spends stock and takes the place
        // off the list.
        CLevelRunner runner(options());
        ASSERT_TRUE(started(runner));
        // Only the wood is set; gold and food stay at what the level file gives.
        EXPECT_EQ(play(runner, std::string("click start_panel\nstock wood ") + c.wood + R"(
click 6buildplace
expect hud.menu.open == true
expect hud.menu.visible == true
expect selected == 6buildplace
expect cues contains Panel
)" + c.after),
                  "")
            << c.wood;
    }
}

// The build menu fades in when a place is pressed and out when it closes,
// through the tints between rather than at once.
TEST_F(BuildMenuRunnerTest, TheMenuFadesInAndOutThroughItsTints)
{
    CLevelRunner runner(options());
    ASSERT_TRUE(started(runner));
    scene::CSceneNode* hud = runner.getScene()->getInterfaceScene();
    ASSERT_NE(hud, nullptr);
    scene::CBaseNode* panel = hud->findChild(core::NameId("active_panel"));
    ASSERT_NE(panel, nullptr);
    // 75 ms lands inside the fade. The limits 0x20 and 0xe0 (32 and 224 of 255) rule out a menu
    // that jumps straight to hidden or full, yet leave room for the fade's length: a straight fade
    // from 0 to 255 would pass with any length from about 86 to 597 ms.
    ASSERT_EQ(play(runner, "click start_panel\nclick 6buildplace\ntick 75\n"), "");
    const u32 opening = panel->getTintColor().getAlpha();
    EXPECT_GT(opening, 0x20u) << "half way in";
    EXPECT_LT(opening, 0xe0u) << "half way in";
    // The menu has had 275 ms to open when the press at (683, 100), away from its entries, closes
    // it. The open flag drops at once while the panel is still fading, so the tint has to be read
    // separately, 75 ms later.
    ASSERT_EQ(
        play(runner,
             "tick 200\nexpect hud.menu.open == true\nmouse press 683 100\nexpect hud.menu.open == false\ntick 75\n"),
        "");
    const u32 closing = panel->getTintColor().getAlpha();
    EXPECT_GT(closing, 0x20u) << "half way out";
    EXPECT_LT(closing, 0xe0u) << "half way out";
}

// What an open menu shows for the farm entry at a stock, by the farm's price.
TEST_F(BuildMenuRunnerTest, MenuTintsEachCostByTheStockAndEnablesOnlyWhatThePricePays)
{
    // The four texts list gold, wood and food in that order. The price keeps the semicolons of the
    // configuration file because it is pasted into it; the others are split at spaces by the
    // streams below.
    struct Case
    {
        const char* price; // gold;wood;food of "farm1"
        const char* stock; // gold wood food
        bool enabled;
        const char* texts; // gold wood food as shown
        const char* tints; // gold wood food
    };
    // A stock equal to the price is enough (3 2 1 for 3;2;1), and one short resource closes the
    // entry while only its own cost turns red. Fractions count in full here: 2 gold does not pay
    // 2.5, although the charge itself is truncated. The shown cost keeps its fraction as well.
    const Case cases[] = {
        {"3;2;1", "3 2 1", true, "3 2 1", "black black black"},
        {"3;2;1", "3 1 1", false, "3 2 1", "black red black"},
        {"3;2;1", "2 2 0", false, "3 2 1", "red black red"},
        {"2.5;0;0", "2 0 0", false, "2.5 0 0", "red black black"},
        {"2.5;0;0", "3 0 0", true, "2.5 0 0", "black black black"},
        {"0;0;0", "0 0 0", true, "0 0 0", "black black black"},
        {"10;0;0.25", "10 0 1", true, "10 0 0.25", "black black black"},
    };
    for (const Case& c : cases)
    {
        // Declared before the runner, so the copied data outlives it: locals are destroyed in
        // reverse order.
        auto data = withChange("tints", "GameConfiguration.xml", R"(Name="farm1" Value="0;2;0")",
                               std::string("Name=\"farm1\" Value=\"") + c.price + "\"");
        CLevelRunner runner(options(data.dir()));
        ASSERT_TRUE(started(runner));
        std::istringstream stock(c.stock), texts(c.texts), tints(c.tints);
        std::string gold, wood, food;
        stock >> gold >> wood >> food;
        // The stock is set before the place is clicked, because opening the menu is what brings
        // its entries up to date with the new price and stock.
        std::string script = "click start_panel\nstock gold " + gold + "\nstock wood " + wood + "\nstock food " + food +
                             "\nclick 6buildplace\nexpect hud.menu.farm.enabled == " + (c.enabled ? "true" : "false") +
                             "\nexpect hud.menu.farm.closed == false\n" + "expect hud.menu.farm.bubble == true\n";
        // The order of this list has to match the order inside the case's texts and tints, since
        // each pass takes the next word from both streams.
        for (const char* cost : {"gold", "wood", "food"})
        {
            std::string text, tint;
            texts >> text;
            tints >> tint;
            script += std::string("expect hud.menu.farm.") + cost + " == " + text + "\n";
            script += std::string("expect hud.menu.farm.") + cost + "Tint == " + tint + "\n";
        }
        EXPECT_EQ(play(runner, script), "") << c.price << " at " << c.stock;
    }
}

TEST_F(BuildMenuRunnerTest, PriceIsChargedTruncatedAndTheMenuFollowsTheStockOnlyWhileOpen)
{
    // 2.7 tells truncation from rounding: a charge of 2 leaves 1 of the 3 gold, a rounded charge
    // of 3 would leave none. The entry still compares with the full 2.7, so the remaining 1 gold
    // shows it red.
    auto data = withChange("fraction", "GameConfiguration.xml", R"(Name="farm1" Value="0;2;0")",
                           R"(Name="farm1" Value="2.7;0;0")");
    // The copy is handed over to the fixture, which starts its own runner on it; the local `data`
    // must not be used after this, and the play() calls without a runner go to that level.
    ASSERT_TRUE(startOn(std::move(data)));
    EXPECT_EQ(play(R"(
click start_panel
# Closed: the entries keep what the last refresh gave them.
expect hud.menu.open == false
expect hud.menu.farm.gold == 0
click 6buildplace
expect hud.menu.farm.gold == 2.7
expect hud.menu.farm.enabled == true
click farm_build
# 3 gold less 2: the refresh after the spend shows the farm red and closed.
expect stock.gold == 1
expect hud.menu.farm.goldTint == red
expect hud.menu.farm.enabled == false
)"),
              "");
}

TEST_F(BuildMenuRunnerTest, EntriesTheLevelDoesNotOfferStayClosedWhateverTheStock)
{
    // The start food property serves as an anchor: it is replaced by itself followed by the button
    // flags, so the level's stock is unchanged and only the farm is offered.
    auto data = withChange("flags", "Level1Graph.xml", R"(<int Name="startFood" Value="0"/>)",
                           R"(<int Name="startFood" Value="0"/><bool Name="farm_button" Value="true"/>)"
                           R"(<bool Name="mill_button" Value="false"/><bool Name="mine_button" Value="false"/>)"
                           R"(<bool Name="lumbercamp_button" Value="false"/><bool Name="sun_button" Value="false"/>)"
                           R"(<bool Name="lightning_button" Value="false"/><bool Name="wind_button" Value="false"/>)"
                           R"(<bool Name="snow_button" Value="false"/>)");
    ASSERT_TRUE(startOn(std::move(data)));
    // 100 of each resource is far above the prices, so an entry that stays closed is closed by its
    // flag and not by the stock.
    std::string script = "click start_panel\nstock gold 100\nstock wood 100\nstock food 100\n";
    // The first pass adds no command and checks the entries while the menu is still closed; the
    // second opens it and repeats the same checks, so the refresh on opening must not bring back
    // an entry the level does not offer.
    for (const char* phase : {"", "click 6buildplace\n"})
    {
        script += phase;
        script += "expect hud.menu.farm.closed == false\nexpect hud.menu.farm.enabled == true\n";
        for (const char* entry : {"mill", "mine", "lumbercamp", "sun", "lightning", "wind", "snow"})
            script += std::string("expect hud.menu.") + entry + ".closed == true\nexpect hud.menu." + entry +
                      ".enabled == false\nexpect hud.menu." + entry + ".bubble == false\n";
    }
    // The menu is open by now, so the press really reaches the mill's entry: nothing is charged
    // and the place stays selected.
    script += "click mill_build\nexpect stock.gold == 100\nexpect selected == 6buildplace\n";
    EXPECT_EQ(play(script), "");
}

TEST_F(BuildMenuRunnerTest, CancelledMillOrderGivesItsPriceBackAndOpensTheEntryAgain)
{
    CLevelRunner runner(options());
    ASSERT_TRUE(started(runner));
    // The first tick hands one harvest to the worker, so two harvests and the mill are left
    // waiting and the mill stands at index 2. Its price is taken on ordering: 2 gold and 3 wood
    // fall to 0. After 200 ticks of 30 ms (6 s) the first food is home and the second harvest is
    // under way, which leaves one harvest and the mill. The right click removes the mill, not the
    // harvest, and restores exactly 2 gold and 3 wood.
    EXPECT_EQ(play(runner, R"(
click start_panel
# The only worker has three harvests to do, so the mill order waits.
order harvest 2field 0
order harvest 2field 0
order harvest 2field 0
tick 30
stock gold 2
stock wood 3
click 6buildplace
expect hud.menu.mill.closed == false
click mill_build
expect stock.gold == 0
expect stock.wood == 0
expect orders.length == 3
expect orders.2.target == 6buildplace
expect orders.2.kind == 1
expect buildings.length == 0
# The mill is one per level: while ordered, the next refresh (here the
# first food brought home) closes its entry.
tick 30 x200
expect stock.food == 1
expect orders.length == 2
expect hud.menu.mill.closed == true
expect hud.menu.mill.enabled == false
expect hud.menu.mill.bubble == false
rclick
expect orders.length == 1
expect orders.0.target == 2field
expect stock.gold == 2
expect stock.wood == 3
expect buildings.0.name == 6buildplace
expect buildings.0.enabled == true
expect hud.menu.mill.closed == false
expect hud.menu.mill.enabled == true
)"),
              "");
}

TEST_F(BuildMenuRunnerTest, BuildButtonWithNothingSelectedOrdersNothing)
{
    CLevelRunner runner(options());
    ASSERT_TRUE(started(runner));
    game::GGamePlayScene* level = runner.getScene();
    ASSERT_EQ(play(runner, "click start_panel\n"), "");
    // Called directly because without a selected place there is no open menu to press. The level's
    // 2 wood is exactly the farm's price, so a refusal can only come from the missing selection.
    level->orderBuilding(game::BK_FARM);
    EXPECT_EQ(play(runner, "expect stock.wood == 2\nexpect orders.length == 0\nexpect farmsOrdered == 0\n"), "");
}

// A worker finishing the job replaces the place by the building at its
// offset; pulling it down leaves a free place where the old one stood.
TEST_F(BuildMenuRunnerTest, CompletedBuildingStandsAtItsOffsetAndDemolitionRestoresThePlace)
{
    struct Case
    {
        s32 kind;
        const char* templateName;
        float x, y;         // where the building stands
        const char* refund; // stock after the demolition, from 0 0 0
        int builtAfter;     // buildings-built count after the demolition
        const char* link;   // the scene's link that the building becomes
    };
    // Positions are offsets from the place at (420, 300): the mine stands 5 right and 15 up, the
    // mill 50 up, the farm 30 right and 20 down. Refunds are the first prices, except for the
    // farm, which gives back nothing of its 2 wood and stays in the buildings-built count.
    const Case cases[] = {
        {game::BK_MINE, "mine", 425, 285, "0 5 5", 0, "mine"},
        {game::BK_MILL, "mill", 420, 250, "2 3 0", 0, "mill"},
        {game::BK_LUMBER_CAMP, "lumbercamp", 400, 230, "2 0 3", 0, "lumberCamp"},
        {game::BK_FARM, "farm", 450, 320, "0 0 0", 1, ""},
        {game::BK_SUN_TOWER, "sun_tower", 470, 260, "5 5 0", 0, ""},
        {game::BK_SNOW_TOWER, "snow_tower", 470, 260, "5 5 2", 0, ""},
        {game::BK_LIGHTNING_TOWER, "lightning_tower", 480, 260, "6 4 0", 0, ""},
    };
    for (const Case& c : cases)
    {
        CLevelRunner runner(options());
        ASSERT_TRUE(started(runner));
        game::GGamePlayScene* level = runner.getScene();
        // With the stock at zero, whatever is there after the demolition is the refund itself.
        ASSERT_EQ(play(runner, "click start_panel\nstock gold 0\nstock wood 0\nstock food 0\n"), "");
        game::GBuildingNode* place = building(runner, "6buildplace");
        ASSERT_NE(place, nullptr);
        // Finishes the building with no order and no worker, so no price is paid and no walking
        // time has to be played.
        level->completeBuilding(place, c.kind);
        // Kinds without a link of their own have an empty text here and add no line. For the
        // others the link holds the building's name, "6".
        const std::string link = c.link[0] ? std::string("expect ") + c.link + " == 6\n" : std::string();
        // std::to_string writes a float with six decimals (425 becomes "425.000000"), so the
        // position lines rely on "expect" comparing numbers by value and not as text.
        EXPECT_EQ(play(runner, std::string("expect buildings.length == 1\nexpect buildings.0.name == 6\n") +
                                   "expect buildings.0.template == " + c.templateName +
                                   "\nexpect buildings.0.kind == " + std::to_string(c.kind) +
                                   "\nexpect buildings.0.x == " + std::to_string(c.x) +
                                   "\nexpect buildings.0.y == " + std::to_string(c.y) +
                                   "\nexpect buildings.0.buildPlace == false\nexpect totals.buildingsBuilt == 1\n" +
                                   "expect cues contains Building_Ready\n" + link),
                  "")
            << c.templateName;

        // Looked up again by its new name: `place` was replaced by this node and must not be used
        // any more.
        game::GBuildingNode* built = building(runner, "6");
        ASSERT_NE(built, nullptr);
        level->demolishBuilding(built);
        std::istringstream refund(c.refund);
        std::string gold, wood, food;
        refund >> gold >> wood >> food;
        // The links of mill, mine and lumber camp are checked for each kind, so the one that was
        // set must be cleared. The restored place keeps the short name "6" and does not become
        // "6buildplace" again, which is why the order below clicks on 6.
        EXPECT_EQ(play(runner, "expect buildings.length == 1\nexpect buildings.0.name == 6\n"
                               "expect buildings.0.template == build_place\nexpect buildings.0.buildPlace == true\n"
                               "expect buildings.0.x == 420\nexpect buildings.0.y == 300\n"
                               "expect buildings.0.looks contains break\nexpect cues contains Tree_Falling\n"
                               "expect mill == \"\"\nexpect mine == \"\"\nexpect lumberCamp == \"\"\n"
                               "expect stock.gold == " +
                                   gold + "\nexpect stock.wood == " + wood + "\nexpect stock.food == " + food +
                                   "\nexpect totals.buildingsBuilt == " + std::to_string(c.builtAfter) + "\n"),
                  "")
            << c.templateName;
        // The new place takes a new order from the menu.
        EXPECT_EQ(play(runner, "stock wood 2\nclick 6\nexpect selected == 6\nexpect hud.menu.open == true\n"
                               "click farm_build\nexpect stock.wood == 0\nexpect farmsOrdered == 1\n"),
                  "")
            << c.templateName;
    }
}

TEST_F(BuildMenuRunnerTest, OnePerLevelBuildingClosesItsEntryUntilItIsPulledDown)
{
    CLevelRunner runner(options());
    ASSERT_TRUE(started(runner));
    game::GGamePlayScene* level = runner.getScene();
    // 9 of each covers the mine's price of 5 wood and 5 food, so the closed entry cannot be blamed
    // on the stock.
    ASSERT_EQ(play(runner, "click start_panel\nstock gold 9\nstock wood 9\nstock food 9\n"), "");
    level->completeBuilding(building(runner, "6buildplace"), game::BK_MINE);
    EXPECT_EQ(play(runner, "expect hud.menu.mine.closed == true\nexpect hud.menu.mine.enabled == false\n"
                           "expect hud.menu.mine.bubble == false\n"),
              "");
    // The mine is gone from the level after this, and the click on the freed place opens a menu
    // that offers it again.
    level->demolishBuilding(building(runner, "6"));
    EXPECT_EQ(play(runner, "click 6\nexpect hud.menu.mine.closed == false\nexpect hud.menu.mine.enabled == true\n"),
              "");
}

TEST_F(BuildMenuRunnerTest, DemolishedMillAtLevelTwoGivesBackItsFirstPrice)
{
    CLevelRunner runner(options());
    ASSERT_TRUE(started(runner));
    game::GGamePlayScene* level = runner.getScene();
    ASSERT_EQ(play(runner, "click start_panel\nstock gold 0\nstock wood 0\nstock food 0\n"), "");
    level->completeBuilding(building(runner, "6buildplace"), game::BK_MILL);
    game::GBuildingNode* mill = building(runner, "6");
    ASSERT_NE(mill, nullptr);
    // Raises the level without going through the upgrade, so no upgrade price touches the stock
    // and the refund can be read from zero.
    mill->setLevel(2);
    level->demolishBuilding(mill);
    // "mill1" is 2 gold and 3 wood; "mill2" would be 4 and 6.
    EXPECT_EQ(play(runner, "expect stock.gold == 2\nexpect stock.wood == 3\nexpect totals.buildingsBuilt == 0\n"), "");
}

// Farm upgrade price: 2 gold, 4 wood, 0 food.
TEST_F(BuildMenuRunnerTest, UpgradeIsPaidAtExactlyItsPriceAndRefusedOneGoldShort)
{
    struct Case
    {
        const char* gold;
        const char* after; // gold wood after the press
    };
    // The wood is 4 in both cases, exactly enough, so the gold alone decides: 2 - 2 and 4 - 4
    // leave nothing, while 1 gold is refused and leaves 1 and 4.
    const Case cases[] = {{"2", "0 0"}, {"1", "1 4"}};
    for (const Case& c : cases)
    {
        CLevelRunner runner(options());
        ASSERT_TRUE(started(runner));
        game::GGamePlayScene* level = runner.getScene();
        ASSERT_EQ(play(runner, std::string("click start_panel\nstock gold ") + c.gold + "\nstock wood 4\n"), "");
        // Costs nothing here, so the stock set above is still whole when the upgrade is asked for.
        level->completeBuilding(building(runner, "6buildplace"), game::BK_FARM);
        // Read after the farm is finished, so refreshes caused by that are not counted. The last
        // check wants the count unchanged exactly when the upgrade is refused.
        const u32 refreshes = level->getBuildMenuRefreshes();
        level->upgradeBuilding(building(runner, "6"));
        std::istringstream after(c.after);
        std::string gold, wood;
        after >> gold >> wood;
        EXPECT_EQ(play(runner, "expect stock.gold == " + gold + "\nexpect stock.wood == " + wood + "\n"), "") << c.gold;
        // A refused upgrade changes nothing, not even the menus.
        EXPECT_EQ(level->getBuildMenuRefreshes() == refreshes, std::string(c.gold) == "1") << c.gold;
    }
}

TEST_F(BuildMenuRunnerTest, MenuButtonOpensTheGameMenu)
{
    CLevelRunner runner(options());
    ASSERT_TRUE(started(runner));
    // The 20 ticks of 30 ms give the level 600 ms to get from the click to the change of scene.
    EXPECT_EQ(play(runner, "click start_panel\nclick menu_button\ntick 30 x20\n"
                           "expect cues contains ButtonClick\nexpect navigations contains GameMenuScene\n"),
              "");
}

TEST_F(BuildMenuRunnerTest, HintsCanBeSwitchedOffForGoodFromTheLevel)
{
    CLevelRunner runner(options());
    ASSERT_TRUE(started(runner));
    CProfileManager* profiles = getDevice()->getProfileManager();
    // A profile already there under this name is used again; it is added only when missing.
    ASSERT_TRUE(profiles->hasProfile(u"Tess") || profiles->addProfile(u"Tess"));
    ASSERT_TRUE(profiles->setActiveProfile(u"Tess"));
    // Switched on first, so the false read at the end can only come from the "yes" press.
    profiles->getActiveProfile()->setBool("TutorialActive", true);
    // The question locks the map while it is shown, and either answer has to unlock it. "No" comes
    // first, so the question must also be able to open a second time.
    EXPECT_EQ(play(runner, R"(
click start_panel
click delete_tutorial
expect hud.tutor_panelVisible == true
expect buildings.0.enabled == false
click deleteTutor_no
expect hud.tutor_panelVisible == false
expect buildings.0.enabled == true
click delete_tutorial
click deleteTutor_yes
expect hud.tutor_panelVisible == false
expect buildings.0.enabled == true
)"),
              "");
    EXPECT_FALSE(profiles->getActiveProfile()->getBool("TutorialActive"));
    // Loads the profiles again and looks the profile up anew, so the last check sees the stored
    // value and not just the one changed in memory.
    ASSERT_TRUE(profiles->loadUserProfiles());
    ASSERT_NE(profiles->findProfile(u"Tess"), nullptr);
    EXPECT_FALSE(profiles->findProfile(u"Tess")->getBool("TutorialActive"));
}
} // namespace

namespace
{
// The whole way by presses: the menu's order, the worker's job, the
// building's own buttons.
TEST_F(BuildMenuRunnerTest, PressesBuildAMillUpgradeItAndPullItDown)
{
    CLevelRunner runner(options());
    ASSERT_TRUE(started(runner));
    // The stock can be followed by hand: 10 gold and 10 wood less the mill's 2 and 3 leave 8 and
    // 7, the upgrade's 4 and 6 leave 4 and 1, and the demolition adds 2 and 3 for 6 and 4. The 400
    // ticks of 30 ms are 12 s for the worker to walk there and build.
    EXPECT_EQ(play(runner, R"(
click start_panel
stock gold 10
stock wood 10
click 6buildplace
click mill_build
expect stock.gold == 8
expect stock.wood == 7
tick 30 x400
expect mill == 6
expect buildings.length == 1
expect buildings.0.template == mill
expect buildings.0.x == 420
expect buildings.0.y == 250
expect totals.buildingsBuilt == 1
expect cues contains Building_Ready
expect hud.menu.mill.closed == true
click 6
expect selected == 6
# "mill2" is 4 gold and 6 wood.
click upgrade_farm6
expect stock.gold == 4
expect stock.wood == 1
expect buildings.0.level == 2
# Pulled down: "mill1" (2 gold, 3 wood) comes back and the place is free.
click delete_lumber6
expect stock.gold == 6
expect stock.wood == 4
expect mill == ""
expect buildings.0.template == build_place
expect buildings.0.x == 420
expect buildings.0.y == 300
expect totals.buildingsBuilt == 0
expect selected == ""
expect hud.del_bubbleVisible == false
expect hud.active_buildingVisible == false
)"),
              "");
    // The mill's buttons went with it.
    EXPECT_EQ(runner.getScene()->getLevelRoot()->findChild(core::NameId("delete_lumber6"), -1), nullptr);
    EXPECT_EQ(runner.getScene()->getLevelRoot()->findChild(core::NameId("upgrade_farm6"), -1), nullptr);
}

TEST_F(BuildMenuRunnerTest, FarmBuiltByAWorkerBringsTheCastleAnotherWorker)
{
    CLevelRunner runner(options());
    ASSERT_TRUE(started(runner));
    // The level's own 2 wood pays for the farm. The castle still has one worker after the order
    // and gains the second only once the farm stands; the count of ordered farms stays at 1 after
    // completion.
    EXPECT_EQ(play(runner, R"(
click start_panel
click 6buildplace
click farm_build
expect workers == 1
tick 30 x400
expect buildings.0.template == farm
expect buildings.0.x == 450
expect buildings.0.y == 320
expect farmsOrdered == 1
expect workers == 2
)"),
              "");
}
} // namespace

namespace
{
// The sample level with the two unit controllers and a main altar beside the
// castle, its spell buttons spelled out.
class BuildMenuUnitsTest : public BuildMenuRunnerTest
{
protected:
    static game::test::CDataFixture unitsData();
};

// Builds the data by text insertion: each replacement repeats its anchor and adds nodes around it,
// so what was there stays. The altar takes three matching pieces: a map point "7altar", the altar
// node of the same name and position, and a graph edge from the castle's point 0 to point 7.
game::test::CDataFixture BuildMenuUnitsTest::unitsData()
{
    auto data = sampleCopy("units_");
    const auto scenes = data.assets() / "scenes";
    // A bare named node whose only setting is its visibility, standing in for a picture or marker
    // of the altar.
    auto part = [](const std::string& name, bool visible) {
        return R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value=")" + name +
               R"("/><bool Name="Visible" Value=")" + (visible ? "true" : "false") + R"("/></Properties></SceneNode>)";
    };
    // The buttons are 40 wide and set 50 apart (x of -50, 0 and 50), so they do not overlap and a
    // click meets just one of them. Each carries its own "timing" child.
    auto button = [&](const std::string& name, int x) {
        return R"(<SceneNode Type="ButtonNode"><Properties><string Name="Name" Value=")" + name +
               R"("/><vector3d Name="Position" Value=")" + std::to_string(x) +
               R"(;-60;0"/><vector3d Name="Bounds" Value="40;40;0"/></Properties>)" + part("timing", true) +
               "</SceneNode>";
    };
    replaceIn(
        scenes / "Scene1.kscn",
        R"(<string Name="Name" Value="6buildplace"/><vector3d Name="Position" Value="420;300;0"/></Properties></SceneNode>)",
        R"(<string Name="Name" Value="6buildplace"/><vector3d Name="Position" Value="420;300;0"/></Properties></SceneNode>)"
        R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="7altar"/><vector3d Name="Position" Value="300;650;0"/></Properties></SceneNode>)");
    // Inserted right after the properties of "buildings", which makes the altar a child of that
    // node; its parts and three spell buttons are nested inside it in turn.
    replaceIn(
        scenes / "Scene1.kscn", R"(<string Name="Name" Value="buildings"/></Properties>)",
        R"(<string Name="Name" Value="buildings"/></Properties>)"
        R"(<SceneNode Type="GMainAltarNode"><Properties><string Name="Name" Value="7altar"/><vector3d Name="Position" Value="300;650;0"/><vector3d Name="Bounds" Value="96;96;0"/><string Name="TemplateName" Value="altar_main"/></Properties>)" +
            part("img", true) + part("img_broken", false) + part("anim", false) + part("hit", false) +
            part("dust", false) + part("g1", false) + part("n1", false) + button("speedButton", -50) +
            button("growButton", 0) + button("attackButton", 50) + "</SceneNode>");
    // The anchor includes the closing tag of "altars", so the two controllers become siblings
    // after it and not its children.
    replaceIn(
        scenes / "Scene1.kscn", R"(<string Name="Name" Value="altars"/></Properties></SceneNode>)",
        R"(<string Name="Name" Value="altars"/></Properties></SceneNode>)"
        R"(<SceneNode Type="GEnemyController"><Properties><string Name="Name" Value="enemyController"/></Properties></SceneNode>)"
        R"(<SceneNode Type="GWarriorController"><Properties><string Name="Name" Value="warriorController"/></Properties></SceneNode>)");
    // Without this edge point 7 would have no connection in the graph, and the repair worker needs
    // a way there from the castle.
    replaceIn(scenes / "Level1Graph.xml", R"(<warriorP point="1"/>)",
              R"(<warriorP point="1"/><edge ID1="0" ID2="7"/>)");
    return data;
}

TEST_F(BuildMenuUnitsTest, CastleRecruitsAWarriorForFiveFoodAndNotForFour)
{
    ASSERT_TRUE(startOn(unitsData()));
    CLevelRunner& runner = *m_runner;
    // The castle is selected once and both presses use that selection, so the refused press at 4
    // food must leave it standing. At 5 food the price is met exactly and nothing remains.
    EXPECT_EQ(play(runner, R"(
click start_panel
click 0castle
expect selected == 0castle
stock food 4
click add_warrior
expect warriorCount == 0
expect stock.food == 4
stock food 5
click add_warrior
expect warriorCount == 1
expect stock.food == 0
)"),
              "");
}

TEST_F(BuildMenuUnitsTest, MainAltarTakesItsRepairOrderAndCastsTheSpellOfItsButton)
{
    ASSERT_TRUE(startOn(unitsData()));
    CLevelRunner& runner = *m_runner;
    // The repair is tried one wood short and then at its exact price of 3. The "repair_altar"
    // command mends the altar at once instead of playing the worker's way, and the spell button is
    // pressed only after that. The spell is checked by its active flag and by its effect, a work
    // speed factor above 1.
    EXPECT_EQ(play(runner, R"(
click start_panel
expect mainAltar.broken == true
# Without the 3 wood of the repair nothing is ordered.
stock wood 2
click 7altar
expect selected == 7altar
expect orders.length == 0
expect walkers.length == 0
stock wood 3
click 7altar
expect walkers.0.target == 7altar
expect walkers.0.kind == 4
repair_altar
expect mainAltar.broken == false
expect mainAltar.speed.active == false
click speedButton
expect mainAltar.speed.active == true
expect workSpeedFactor > 1
)"),
              "");
}
} // namespace
