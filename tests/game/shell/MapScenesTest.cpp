// The map of levels, driven through the real game controller: the level
// buttons' looks from the player's level values, the selection and its
// arrow, starting a level, the bubble, the achievements and the way back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Cursor.h"
#include "engine/device/KetraDevice.h"
#include "engine/gui/ButtonNode.h"
#include "engine/io/ProfileManager.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SpriteNode.h"
#include "game/shell/Campaign.h"
#include "game/shell/GameController.h"
#include "game/shell/IntroScene.h"
#include "game/shell/LogosScene.h"
#include "game/shell/MapScene.h"
#include "tests/game/driver/GameDriver.h"
#include "tests/game/shell/MenuFixture.h"

using namespace ketra;
using namespace game;
using game::test::CDataFixture;
using game::test::CGameDriver;
namespace menu = game::test::menu;

namespace
{
// Stands in for a level: the intro opens a scene of the play scene's id.
class GTestMapLevelScene : public GBaseScene
{
    // The last string is the name by which the scene files written in SetUp ask for this class;
    // startAtMap registers the factory under the same name.
    KETRA_NODE_TYPE_IDENTITY(TypeIds::GamePlayScene, GBaseScene, "GTestLevelScene")

public:
    using GBaseScene::GBaseScene;
    scene::CBaseNode* clone(scene::CBaseNode* parent = nullptr,
                            scene::CSceneManager* sceneManager = nullptr) const override
    {
        return scene::cloneNode(*this, parent, sceneManager);
    }
};

// A level button at a place that tells its number: column (N-1) % 10,
// row (N-1) / 10.
std::string levelButton(int number)
{
    // Integer division picks the row. Level 12 has column 11 % 10 = 1 and row 11 / 10 = 1, so it
    // stands at 210;230, while level 10 ends the first row at 1090;120.
    const int x = 100 + ((number - 1) % 10) * 110;
    const int y = 120 + ((number - 1) / 10) * 110;
    // The node's name is the bare level number, which is why the tests reach it as "Scene/12".
    // Map_plain is a look that none of the level values 0 to 4 gives, so a button still showing it
    // was left alone by the map.
    return menu::node("ButtonNode", menu::props(std::to_string(number), std::to_string(x) + ";" +
                                                                            std::to_string(y) + ";5",
                                                "48;48;0",
                                                "<string Name=\"TemplateName\" Value=\"Map_plain\"/>"));
}

// Repeats the arithmetic of levelButton, depth 5 included. Change both together, or the expected
// arrow and bubble places no longer match the scene file.
core::vector3df levelButtonPosition(int number)
{
    return core::vector3df(static_cast<f32>(100 + ((number - 1) % 10) * 110),
                           static_cast<f32>(120 + ((number - 1) / 10) * 110), 5.0f);
}

// The map as the game's scene file lays it out, with the given level
// buttons (all fifty by default).
std::string mapScene(int buttons = kLevelCount)
{
    // The bubble starts hidden and holds its text as a child, reached as "Scene/bubble/text". Its
    // depth 20 and the arrow's 11 are what the position checks expect to find unchanged after the
    // map has moved them.
    std::string content = menu::node("SpriteNode", menu::props("bubble", "0;0;20", "120;44;0",
                                                               "<bool Name=\"Visible\" Value=\"false\"/>"),
                                     menu::node("TextNode", menu::props("text", "0;0;1", "120;40;0")));
    content += menu::node("SpriteNode", menu::props("arrow", "0;0;11", "28;36;0"));
    for (int n = 1; n <= buttons; ++n)
        content += levelButton(n);
    content += menu::button("PlayButton", 900, 700) + menu::button("BackButton", 100, 700) +
               menu::button("AchivmentsButton", 500, 700);
    return menu::scene("GMapScene", "Map", content,
                       menu::tintState("navTo", menu::kMenuInTint) + menu::tintState("navFrom", menu::kMenuOutTint));
}

// Fixture for the map tests. A test first writes or replaces data files, then calls startAtMap,
// which starts the game on them and walks through the main menu to the map. The level values go
// into the active profile in between, before the map is opened.
class MapScenes : public game::test::CMenuGameTest
{
protected:
    // The table tests call this again for every case, on top of the call GoogleTest makes itself,
    // so whatever is added here must stand being run repeatedly.
    void SetUp() override
    {
        CMenuGameTest::SetUp();
        game::test::writeLevelNeeds(*m_data);
        m_data->write("scenes/MapScene.kscn", mapScene());
        m_data->write("scenes/AchivmentsScene.kscn", menu::scene("GOptionsScene", "Achievements", ""));
        // The level the intro opens in its level mode.
        for (int n : {1, 2, 12})
            m_data->write("scenes/Scene" + std::to_string(n) + ".kscn",
                          menu::scene("GTestLevelScene", "Level" + std::to_string(n), ""));
        game::test::writeButtonTemplates(
            *m_data, {"Map_plain", "Map_flag_button", "Map_gold_button", "Map_silver_button", "Map_bronze_button"});
    }

    // Starts the game with player "Anna" whose level values are given
    // ("Level1".. in order; the rest as the start-up set them).
    CGameDriver& startAtMap(const std::vector<int>& levels)
    {
        startAs(u"Anna");
        // Must come before a level is opened: the scene files of levels 1, 2 and 12 name this
        // type, and a type that is not registered ends in the "no known class" error tested
        // further down.
        getEngineRegistry()->getNodeFactory()->registerNodeType(u"GTestLevelScene", &createGameNode<GTestMapLevelScene>);
        CProfile* profile = profiles()->getActiveProfile();
        // Index 0 becomes "Level1". With {1, 4} the profile gets Level1 = 1 and Level2 = 4, and
        // Level3 onwards keep their start-up values.
        for (size_t i = 0; i < levels.size(); ++i)
            profile->setInt(core::stringc("Level") + core::stringc(static_cast<s32>(i + 1)), levels[i]);
        profile->setBool("Cartoon", true);
        // EXPECT rather than ASSERT, because ASSERT needs a function returning void. A failed step
        // is therefore recorded, and the calling test still continues.
        EXPECT_TRUE(waitFor("MainMenu"));
        EXPECT_TRUE(m_driver->press("Scene/GameButton"));
        EXPECT_TRUE(waitFor("Map")) << m_driver->logText();
        return *m_driver;
    }

    // Looks at the scene that is current at the time of the call. A test that covers the map with
    // another scene has to fetch the pointer beforehand.
    GMapScene* map() const
    {
        return scene::nodeCast<GMapScene>(static_cast<scene::CBaseNode*>(m_driver->currentScene()));
    }

    std::string templateOf(int number) const
    {
        // A missing button turns into a readable text instead of a null access, so the comparison
        // in the test fails with "(no button)" in its message.
        auto* button = scene::nodeCast<scene::CButtonNode>(m_driver->findNode("Scene/" + std::to_string(number)));
        return button ? button->getTemplateName().getText().c_str() : std::string("(no button)");
    }

    core::vector3df arrowPosition() const
    {
        scene::CBaseNode* arrow = m_driver->findNode("Scene/arrow");
        // The fallback can't be mistaken for a real place, since arrowOver gives depth 11 for
        // every level.
        return arrow ? arrow->getPosition() : core::vector3df(-1, -1, -1);
    }

    // Where the arrow stands over level N.
    static core::vector3df arrowOver(int number)
    {
        // The offset applies to x and y; the depth is the arrow's own from the scene file, not the
        // button's 5. For level 2 at 210;120 this gives 220;85;11.
        core::vector3df at = levelButtonPosition(number) + core::vector3df(10.0f, -35.0f, 0.0f);
        at.z = 11.0f;
        return at;
    }

    // Takes the level number counted from 1, whereas getSelectedLevel() and getLevelIndex() count
    // from 0. A failed press leaves this helper but not the calling test.
    void pressLevel(int number) { ASSERT_TRUE(m_driver->press("Scene/" + std::to_string(number))); }
};

// One map: the level values, then what each button shows and where the
// selection ends.
struct SMapCase
{
    const char* what;
    std::vector<int> levels;               // "Level1".. ("Level1" defaults to 4)
    std::vector<std::pair<int, const char*>> looks; // level -> template ("" hidden)
    int selected;                          // zero-based
};

// The cases fix the meaning of a level value: 0 hides the button, 1 is gold, 2 silver, 3 bronze
// and 4 the flag of an open level. The selection goes to the highest level with value 4: {4, 1, 4,
// 0} has two of them, levels 1 and 3, and gives index 2. With no 4 at all it stays at index 0.
TEST_F(MapScenes, LevelValuesGiveEachButtonItsLookAndTheOpenLevelTheSelection)
{
    const std::vector<SMapCase> cases = {
        {"new player", {},
         {{1, "Map_flag_button"}, {2, ""}, {3, ""}, {49, ""}, {50, ""}},
         0},
        {"three won, the fourth open", {1, 2, 3, 4},
         {{1, "Map_gold_button"}, {2, "Map_silver_button"}, {3, "Map_bronze_button"}, {4, "Map_flag_button"},
          {5, ""}},
         3},
        {"two open levels: the higher one is selected", {4, 1, 4, 0},
         {{1, "Map_flag_button"}, {2, "Map_gold_button"}, {3, "Map_flag_button"}, {4, ""}},
         2},
        {"values outside 0-4 leave the scene file's look", {3, 7, -1, 4},
         {{1, "Map_bronze_button"}, {2, "Map_plain"}, {3, "Map_plain"}, {4, "Map_flag_button"}},
         3},
        {"every level won: nothing selected beyond level 1",
         std::vector<int>(50, 2),
         {{1, "Map_silver_button"}, {25, "Map_silver_button"}, {50, "Map_silver_button"}},
         0},
    };
    for (const SMapCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Starts each case from freshly written files; the driver of the previous case was dropped
        // at the end of the loop body.
        SetUp();
        CGameDriver& game = startAtMap(c.levels);
        ASSERT_NE(map(), nullptr);
        EXPECT_EQ(stack(), std::vector<std::string>{"Map"});
        for (const auto& [level, look] : c.looks)
        {
            SCOPED_TRACE(level);
            const std::string path = "Scene/" + std::to_string(level);
            if (*look == '\0')
                EXPECT_FALSE(game.isVisible(path));
            else
            {
                EXPECT_TRUE(game.isVisible(path));
                EXPECT_EQ(templateOf(level), look);
            }
        }
        EXPECT_EQ(map()->getSelectedLevel(), c.selected);
        EXPECT_EQ(controller()->getLevelIndex(), c.selected);
        // With every level won no open level claims the arrow, so its place is not checked there.
        // The empty() test has to come before levels[0], which doesn't exist for the new player.
        if (c.selected > 0 || c.levels.empty() || c.levels[0] == 4)
        {
            EXPECT_EQ(arrowPosition(), arrowOver(c.selected + 1));
        }
        // The map entered with its own state.
        EXPECT_EQ(game.findNode("Scene")->getTintColor().color, 0xffffffffu);
        m_driver.reset();
    }
}

// Presses on the map: which level the intro opens, or none.
struct SPressCase
{
    const char* what;
    std::vector<int> levels;
    std::vector<std::string> presses;
    const char* opened;  // the level scene that opens, or nullptr
    // Counts from 1 and is used while the map is still the current scene. If no level opens, the
    // selected index must also be this number minus 1.
    int arrowOverLevel;  // where the arrow stands after the presses
};

// A press on the level already selected starts it; a press on another one just moves the selection
// there. With {1, 3, 4} the map begins on level 3, so pressing 1 and then 2 selects twice and
// starts nothing. When all are won the selection rests on level 1, which is why that one needs a
// single press and level 12 needs two.
TEST_F(MapScenes, OnePressStartsTheSelectedLevelAndAnyOtherNeedsTwo)
{
    const std::vector<SPressCase> cases = {
        {"the open level starts at once", {}, {"1"}, "Level1", 1},
        {"a won level needs a second press", {2, 4}, {"1"}, nullptr, 1},
        {"a won level, pressed twice", {2, 4}, {"1", "1"}, "Level1", 1},
        {"another level in between moves the selection", {1, 3, 4}, {"1", "2"}, nullptr, 2},
        {"a pressed level, then Play", {2, 4}, {"1", "PlayButton"}, "Level1", 1},
        {"Play alone plays the open level", {1, 4}, {"PlayButton"}, "Level2", 2},
        {"every level won: one press on level 1 starts it", std::vector<int>(50, 1), {"1"}, "Level1", 1},
        {"every level won: level 12 needs two", std::vector<int>(50, 1), {"12", "12"}, "Level12", 12},
    };
    for (const SPressCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetUp();
        CGameDriver& game = startAtMap(c.levels);
        // Read again below just in the branch where no level opened. Once a level is open the map
        // is no longer on the stack, so the pointer must not be used there.
        GMapScene* shown = map();
        ASSERT_NE(shown, nullptr);
        for (const std::string& press : c.presses)
        {
            ASSERT_TRUE(game.press("Scene/" + press)) << press;
            settle();
            // A started level takes the map's place, and further button paths would be looked up
            // in the wrong scene.
            if (currentName() != "Map")
                break;
        }
        if (currentName() == "Map")
        {
            EXPECT_EQ(arrowPosition(), arrowOver(c.arrowOverLevel));
        }
        if (c.opened)
        {
            EXPECT_TRUE(waitFor(c.opened)) << currentName();
            EXPECT_EQ(stack(), std::vector<std::string>{c.opened});
        }
        else
        {
            EXPECT_EQ(stack(), std::vector<std::string>{"Map"});
            EXPECT_EQ(shown->getSelectedLevel(), c.arrowOverLevel - 1);
            EXPECT_EQ(controller()->getLevelIndex(), c.arrowOverLevel - 1);
        }
        m_driver.reset();
    }
}

TEST_F(MapScenes, BubbleNamesTheLevelUnderThePointer)
{
    // The text must be there before the game starts. The #p in it is where the level number goes,
    // giving "Level 12".
    m_data->write("strings/Dictionary.xml", "<?xml version=\"1.0\"?>\n<Dictionary>\n"
                                            "  <s n=\"Level\">Level #p</s>\n</Dictionary>\n");
    // All fifty are won so that button 12 is visible; for a new player it would be hidden and show
    // no bubble.
    CGameDriver& game = startAtMap(std::vector<int>(50, 1));
    f32 x = 0, y = 0;
    ASSERT_TRUE(game.nodeCentre("Scene/12", x, y));
    game.mouseMove(static_cast<s32>(x), static_cast<s32>(y));
    ASSERT_TRUE(game.advanceUntil([&] { return game.isVisible("Scene/bubble"); }, 2000));
    EXPECT_EQ(game.text("Scene/bubble/text"), "Level 12");
    // Level 12 stands at 210;230, so the bubble belongs at 215;210. As with the arrow, the depth
    // stays that of the bubble's own node, here 20.
    core::vector3df expected = levelButtonPosition(12) + core::vector3df(5.0f, -20.0f, 0.0f);
    expected.z = 20.0f;
    EXPECT_EQ(game.findNode("Scene/bubble")->getPosition(), expected);

    // Another control leaves the bubble as it is; leaving the level hides it.
    ASSERT_TRUE(game.nodeCentre("Scene/PlayButton", x, y));
    game.mouseMove(static_cast<s32>(x), static_cast<s32>(y));
    ASSERT_TRUE(game.advanceUntil([&] { return !game.isVisible("Scene/bubble"); }, 2000));
    // Hiding the bubble doesn't clear its text: the old words remain until another level is
    // pointed at.
    EXPECT_EQ(game.text("Scene/bubble/text"), "Level 12");
}

// Escape (27) and Enter (13) must neither leave the map nor start the selected level. The stack is
// compared after settle(), so that a scene change begun by a key would have time to show.
TEST_F(MapScenes, KeysDoNothingAndBackReturnsToTheMainMenu)
{
    CGameDriver& game = startAtMap({});
    game.typeKey(27);
    game.typeKey(13, u'\r');
    settle();
    EXPECT_EQ(stack(), std::vector<std::string>{"Map"});
    ASSERT_TRUE(game.press("Scene/BackButton"));
    EXPECT_TRUE(waitFor("MainMenu"));
    // The intro that led there stays beneath the menu.
    EXPECT_EQ(stack(), (std::vector<std::string>{"Intro", "MainMenu"}));
}

TEST_F(MapScenes, AchievementsOpenOverTheMapAndTheWayBackResetsTheSelection)
{
    CGameDriver& game = startAtMap({1, 4});
    // Level 2 is the open one and selected at first. This single press moves the selection to
    // level 1 without starting it, which gives the return from the achievements something to
    // reset.
    pressLevel(1);
    settle();
    EXPECT_EQ(map()->getSelectedLevel(), 0);
    // Fetched while the map is current, because map() would look at the achievements scene once
    // that lies on top.
    GMapScene* shown = map();
    ASSERT_TRUE(game.press("Scene/AchivmentsButton"));
    ASSERT_TRUE(waitFor("Achievements"));
    EXPECT_EQ(stack(), (std::vector<std::string>{"Map", "Achievements"}));
    // Asks the map node directly, as the driver's "Scene" path follows the current scene. The
    // covered map stays on the stack, dimmed to half grey.
    EXPECT_EQ(shown->findChild(core::NameId("Scene"), 1)->getTintColor().color, static_cast<u32>(0xff808080u));
    game.typeKey(27);
    ASSERT_TRUE(waitFor("Map"));
    EXPECT_EQ(shown->getSelectedLevel(), 1);
    EXPECT_EQ(controller()->getLevelIndex(), 1);
    EXPECT_EQ(arrowPosition(), arrowOver(2));
}

TEST_F(MapScenes, MissingNodesAreLoggedAndTheMapStillWorks)
{
    // Replaces the full scene written by SetUp before the game starts. What remains is two level
    // buttons, without bubble, arrow, Play or Back.
    m_data->write("scenes/MapScene.kscn", menu::scene("GMapScene", "Map", levelButton(1) + levelButton(2)));
    CGameDriver& game = startAtMap({1, 4});
    EXPECT_EQ(templateOf(1), "Map_gold_button");
    EXPECT_EQ(map()->getSelectedLevel(), 1);
    const std::string log = game.logText();
    EXPECT_NE(log.find("\"bubble\""), std::string::npos);
    EXPECT_NE(log.find("\"arrow\""), std::string::npos);
    EXPECT_NE(log.find("no button for level 3"), std::string::npos);
    // Pointing at a level would normally bring up the bubble; here there is none to show, and the
    // map must carry on. Level 2 is open and selected, so one press then starts it.
    f32 x = 0, y = 0;
    ASSERT_TRUE(game.nodeCentre("Scene/2", x, y));
    game.mouseMove(static_cast<s32>(x), static_cast<s32>(y));
    settle();
    pressLevel(2);
    EXPECT_TRUE(waitFor("Level2"));
}

// The loading screen is only a passage: without it the map says once which
// file is missing and goes on where it was asked to once the notice is
// closed; from then on the passage is skipped without a word, both ways.
TEST_F(MapScenes, WithoutTheLoadingScreenTheMapSaysSoOnceAndEveryWayStillLeadsOn)
{
    CGameDriver& game = startAtMap({1, 4});
    // Taken away once the map is up, so the steps leading here still had the file and the Back
    // button is the first to miss it.
    m_data->remove("scenes/IntroScene.kscn");
    ASSERT_TRUE(game.press("Scene/BackButton"));
    ASSERT_TRUE(waitFor("Notice")) << currentName();
    EXPECT_EQ(game.text("Scene/Question"), "Cannot be used: scenes/IntroScene.kscn.");
    ASSERT_TRUE(game.press("Scene/NoButton"));
    ASSERT_TRUE(waitFor("MainMenu")) << currentName();
    ASSERT_TRUE(game.press("Scene/GameButton"));
    ASSERT_TRUE(waitFor("Map")) << currentName();
    // Level 2 has the value 4 and is selected again on the new visit to the map, so Play opens it.
    // Each wait names the next scene directly; a second notice in between would keep that scene
    // from being reached.
    ASSERT_TRUE(game.press("Scene/PlayButton"));
    ASSERT_TRUE(waitFor("Level2")) << currentName();
}

// A level that cannot be opened, and the line the log gives for it.
struct SBrokenLevelCase
{
    const char* what;
    // Also nullptr in the "another kind" case, although that one does get a file: the test builds
    // it with menu::scene.
    const char* scene; // the level's scene file, or nullptr for none
    // Searched for as part of the whole log. The test also reads this text to decide which file to
    // prepare, so its wording matters twice.
    const char* logged;
};

TEST_F(MapScenes, ALevelThatCannotBeOpenedLeadsBackToTheMapWithThePlayerKept)
{
    const std::vector<SBrokenLevelCase> cases = {
        {"no scene file", nullptr,
         "ERR: Level file is missing or damaged (it is missing), the level is stopped: scenes/Scene2.kscn"},
        {"a scene file of no known node", "<SceneNode Type=\"NoSuchScene\"/>",
         "ERR: Level file is missing or damaged (its scene is of no known class), the level is stopped: "
         "scenes/Scene2.kscn"},
        {"a scene file that is no XML", "\x01\x02 level two",
         "ERR: Level file is missing or damaged (it is cut short or not well-formed), the level is stopped: "
         "scenes/Scene2.kscn"},
        {"a scene of another kind", nullptr,
         "ERR: Level file is missing or damaged (it holds no level), the level is stopped: scenes/Scene2.kscn"},
    };
    for (const SBrokenLevelCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetUp();
        // Three preparations: a given text overwrites the level file, the "holds no level" case
        // writes a well-formed options scene under the level's name, and otherwise the file from
        // SetUp is removed. Rewording that log line without changing the search here would turn
        // the last case into a second missing file.
        if (c.scene)
            m_data->write("scenes/Scene2.kscn", c.scene);
        else if (std::string(c.logged).find("holds no level") != std::string::npos)
            m_data->write("scenes/Scene2.kscn", menu::scene("GOptionsScene", "Level2", ""));
        else
            m_data->remove("scenes/Scene2.kscn");
        CGameDriver& game = startAtMap({1, 4});
        // Saving first brings the stored profile up to date with the values set in startAtMap. The
        // copy taken now can then be compared after the failed level, and a difference would mean
        // that the failure touched the player's data.
        ASSERT_TRUE(profiles()->saveUserProfiles());
        const std::string profileBefore = game.decodedUserProfile();
        ASSERT_FALSE(profileBefore.empty());
        pressLevel(2);

        // Through the loading screen and back to the map, which says why and
        // still works once its notice is closed.
        ASSERT_TRUE(game.advanceUntil([&] { return currentName() == "Intro"; }, 8000));
        ASSERT_TRUE(waitFor("Notice", 20000)) << currentName() << "\n" << game.logText();
        ASSERT_TRUE(game.press("Scene/NoButton"));
        ASSERT_TRUE(waitFor("Map", 20000)) << currentName() << "\n" << game.logText();
        EXPECT_NE(game.logText().find(c.logged), std::string::npos) << game.logText();
        EXPECT_EQ(game.decodedUserProfile(), profileBefore);
        // Index 1 is level 2, the one that failed: it stays selected after the return. Level 1
        // therefore needs two presses below, the first to select it and the second to start it.
        EXPECT_EQ(controller()->getLevelIndex(), 1);
        pressLevel(1);
        settle();
        pressLevel(1);
        EXPECT_TRUE(waitFor("Level1", 20000)) << currentName();
        m_driver.reset();
    }
}
} // namespace
