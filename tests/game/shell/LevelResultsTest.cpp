// The level results, driven through the real game controller: opened over
// a level as the level does it, with the results handed over by the
// setters; the texts, medal, awards and the player's profile afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/content/AtlasTexture.h"
#include "engine/content/ContentManager.h"
#include "engine/core/Cursor.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Utf8.h"
#include "engine/device/KetraDevice.h"
#include "engine/gui/ButtonNode.h"
#include "engine/io/ProfileManager.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SpriteNode.h"
#include "game/shell/GameController.h"
#include "game/shell/IntroScene.h"
#include "game/shell/LevelResultsScene.h"
#include "game/shell/LogosScene.h"
#include "game/shell/MapScene.h"
#include "game/shell/ProfileNotices.h"
#include "game/shell/StartLevelScene.h"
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
class GTestLevelScene : public GBaseScene
{
    // Carries the id of the play scene under a different name, so a check by id takes it for a
    // level while the scene files can still name it separately.
    KETRA_NODE_TYPE_IDENTITY(TypeIds::GamePlayScene, GBaseScene, "GTestLevelScene")

public:
    using GBaseScene::GBaseScene;
    // Overridden so that cloneNode receives this class and not GBaseScene; a copy made as the base
    // class would no longer carry the id declared above.
    scene::CBaseNode* clone(scene::CBaseNode* parent = nullptr,
                            scene::CSceneManager* sceneManager = nullptr) const override
    {
        return scene::cloneNode(*this, parent, sceneManager);
    }
};

// Numbers of the picture files that SetUp writes. The run goes from 8 to 26 and leaves out 18,
// which makes 18 pictures.
const int kMedalImages[] = {8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 19, 20, 21, 22, 23, 24, 25, 26};

// A text node of fixed size. Positions are strings of the form x;y;z, so the default puts it at
// the origin.
std::string resultText(const std::string& name, const std::string& at = "0;0;1")
{
    return menu::node("TextNode", menu::props(name, at, "200;30;0"));
}

// The Visible property is written only for a hidden sprite; a visible one relies on the default.
std::string sprite(const std::string& name, const std::string& at = "0;0;1", bool visible = true)
{
    return menu::node("SpriteNode", menu::props(name, at, "64;64;0",
                                                visible ? "" : "<bool Name=\"Visible\" Value=\"false\"/>"));
}

// Builds the results screen with the node names the tests look up later. The rows stand at y 372,
// 408 and 444, a step of 36, which the row check in the main test relies on. The three medals
// start hidden, so a visible one proves that the scene switched it on, and the row of slots starts
// at x 300, the base for the expected shifts.
std::string resultsScene()
{
    std::string slots;
    // Slots are 70 apart and 64 wide, so the sixth runs from 350 to 414 and fits into the 420 of
    // its parent.
    for (int i = 0; i < 6; ++i)
        slots += sprite("slot" + std::to_string(i), std::to_string(i * 70) + ";0;1");
    return menu::scene("GLevelResultsScene", "Results",
                       resultText("LevelCompleteText") + resultText("TimeText") + resultText("ResourceText", "733;372;1") +
                           resultText("BuildingsText", "733;408;1") + resultText("EnemiesText", "733;444;1") +
                           resultText("Buildings", "433;408;1") + resultText("Enemies", "433;444;1") + resultText("Award") +
                           menu::node("BaseNode", menu::props("medal", "0;0;1", "64;64;0"),
                                      sprite("gold", "0;0;1", false) + sprite("silver", "0;0;1", false) +
                                          sprite("bronze", "0;0;1", false)) +
                           menu::node("BaseNode", menu::props("achiv_medal", "300;500;1", "420;64;0"), slots) +
                           menu::button("MainMenuButton", 100, 700) + menu::button("ContinueButton", 500, 700) +
                           menu::button("RestartButton", 900, 700));
}

class LevelResults : public game::test::CMenuGameTest
{
protected:
    // The base class must run first, because everything below writes into the data it provides.
    // Several tests call this again for each of their cases, to begin every case with freshly
    // written files.
    void SetUp() override
    {
        CMenuGameTest::SetUp();
        game::test::writeLevelNeeds(*m_data);
        // The #p in a string is the place where a value goes in: for level 1 the first entry
        // becomes "Level 1 complete!".
        m_data->write("strings/Dictionary.xml", "<?xml version=\"1.0\"?>\n<Dictionary>\n"
                                                "  <s n=\"Level_Complete\">Level #p complete!</s>\n"
                                                "  <s n=\"MainMenu_WelcomeTxt\">Hello, #p!</s>\n"
                                                "</Dictionary>\n");
        m_data->write("scenes/LevelResultsScene.kscn", resultsScene());
        // Only these four levels have a scene. A new case for another level needs its number here,
        // or the wait for that level's name cannot succeed.
        for (int n : {1, 2, 49, 50})
            m_data->write("scenes/Scene" + std::to_string(n) + ".kscn",
                          menu::scene("GTestLevelScene", "Level" + std::to_string(n), ""));
        // The map has buttons for levels 1 and 2 only, named by the bare number, which is how the
        // tests address them.
        m_data->write("scenes/MapScene.kscn",
                      menu::scene("GMapScene", "Map",
                                  menu::node("SpriteNode", menu::props("arrow", "0;0;11", "28;36;0")) +
                                      menu::node("ButtonNode", menu::props("1", "100;100;5", "48;48;0")) +
                                      menu::node("ButtonNode", menu::props("2", "200;100;5", "48;48;0"))));
        // Button faces for the menus and the screens over a level.
        game::test::writeButtonTemplates(
            *m_data, {"Map_flag_button", "Map_gold_button", "Map_silver_button", "Map_bronze_button"});
        // All pictures look the same on purpose of no check: slotPictures tells them apart by file
        // name, not by pixels.
        for (int image : kMedalImages)
            m_data->writePng("images/achivments/medal/" + std::to_string(image) + ".png", 8, 8,
                             video::SColor(255, 200, 150, 50));
    }

    // The game at the main menu with player "Anna" holding the values.
    CGameDriver& start(const std::vector<std::pair<std::string, int>>& values)
    {
        // Comes first, because the lines below need the running game: its registry for the extra
        // class and its profile for the values.
        startAs(u"Anna");
        // The level files name GTestLevelScene as their class, so it has to be registered before
        // any level is loaded.
        getEngineRegistry()->getNodeFactory()->registerNodeType(u"GTestLevelScene", &createGameNode<GTestLevelScene>);
        for (const auto& [key, value] : values)
            profile()->setInt(key.c_str(), value);
        profile()->setBool("Cartoon", true);
        // The reference returned below is good only until the test resets m_driver.
        EXPECT_TRUE(waitFor("MainMenu"));
        return *m_driver;
    }

    // Plays level N through the intro, as the map does.
    bool openLevel(int number)
    {
        // The controller counts levels from 0, so level 50 is index 49.
        controller()->setLevelIndex(number - 1);
        // A throwaway scene that is never shown itself; it exists to call openIntroScene and lives
        // until the wait below is over.
        auto opener = core::adopt(new GBaseScene(content::SContentRef(), nullptr, controller()->getSceneManager()));
        return opener->openIntroScene(GIntroScene::MODE_LEVEL) && waitFor("Level" + std::to_string(number));
    }

    // Plays level N (through the intro, as the map does), then opens the
    // results over it as the level does when it is won.
    GLevelResultsScene* openResults(int number, const std::function<void(GLevelResultsScene&)>& fill,
                                    const std::string& shown = "Results")
    {
        // The same steps as in openLevel, but with each step as its own expectation, so a failure
        // shows where the way to the level broke.
        controller()->setLevelIndex(number - 1);
        auto opener = core::adopt(new GBaseScene(content::SContentRef(), nullptr, controller()->getSceneManager()));
        EXPECT_TRUE(opener->openIntroScene(GIntroScene::MODE_LEVEL));
        const std::string level = "Level" + std::to_string(number);
        EXPECT_TRUE(waitFor(level));
        // Loads the scene from its file rather than constructing it, so the nodes described by
        // resultsScene are in place before the setters run.
        auto loaded = core::adopt<content::IContentObject>(controller()->getContentManager()->getContent(
            content::CT_SCENE_NODE, core::stringw(u"scenes/LevelResultsScene.kscn"), false));
        auto* results = scene::nodeCast<GLevelResultsScene>(dynamic_cast<scene::CBaseNode*>(loaded.get()));
        // Not an ASSERT, because those return without a value and this function returns a pointer.
        // Callers assert on the result instead.
        EXPECT_NE(results, nullptr);
        if (!results)
            return nullptr;
        // The typed pointer must still denote the loaded object, not a wrongly adjusted address.
        EXPECT_EQ(static_cast<scene::CBaseNode*>(results), dynamic_cast<scene::CBaseNode*>(loaded.get()));
        // Set before fill runs, so a test could still override the index in its callback.
        results->setLevelIndex(controller()->getLevelIndex());
        fill(*results);
        // All values are handed over before this point, since the scene is opened with them.
        // Navigation starts from the level, which is the current scene at this moment.
        m_driver->currentScene()->navigateToScene(results, true, core::NameId("NavFrom"), core::NameId("NavTo"));
        // Gives up the test's own hold on the scene. The pointer returned below owns nothing and
        // is valid only while the game keeps the scene.
        loaded.reset();
        // Usually the results themselves, but a test in which a dialog opens on top passes that
        // dialog's name.
        EXPECT_TRUE(waitFor(shown));
        return results;
    }

    // The medal image numbers in the six slots ("-" for an empty slot).
    std::string slotPictures() const
    {
        // Builds six entries separated by spaces, so one string comparison covers which pictures
        // are shown and in which slots.
        std::string pictures;
        for (int i = 0; i < 6; ++i)
        {
            auto* slot = scene::nodeCast<scene::CSpriteNode>(
                m_driver->findNode("Scene/achiv_medal/slot" + std::to_string(i)));
            // A slot that is missing or is no sprite reads the same as an empty one.
            std::string name = "-";
            if (slot && slot->getAtlasTexture())
            {
                const std::string full = core::stringc(slot->getAtlasTexture()->getContentName()).c_str();
                // Cuts the bare number out of the content name: for
                // "images/achivments/medal/15.png" it takes what stands between the last slash and
                // the next dot, which is "15".
                const size_t slash = full.find_last_of('/');
                name = full.substr(slash + 1, full.find('.', slash) - slash - 1);
            }
            pictures += (i ? " " : "") + name;
        }
        return pictures;
    }
};

using Values = std::vector<std::pair<std::string, int>>;

// One run of the results: the profile before, the figures handed over, and the profile and screen
// expected afterwards.
struct SResultsCase
{
    // Goes into the trace, so a failure names the case.
    const char* what;
    // Profile values set before the game reaches the menu. For a level, 1 is gold, 2 silver, 3
    // bronze and 4 open without a medal, so a smaller number is the better result.
    Values before;
    // Counted from 1, as the player sees it; openResults turns it into the index.
    int level;
    // Uses the same scale as the stored level values, but may lie outside 1 to 4 to test how such
    // input is treated.
    int medal;
    int buildings, enemies, food, gold, rescued, repaired;
    // Lists only the keys worth checking in this case; other changes to the profile are not
    // noticed. A value of 0 also stands for a key that was never stored.
    Values after;
    const char* shownMedal; // "gold", "silver", "bronze" or "" (none, the award hidden)
    const char* slots;
    // Distance the row of slots moves to the right from x 300: 200 for one medal, 123 for three, 0
    // for none or six.
    float shift;
};

// The cases cover three rules. A stored medal is replaced only by a better one, and the next level
// is opened with 4 unless it already has a value. A counter earns a picture when it crosses a
// threshold in this level, and only the highest one crossed counts. Counters stop at the largest
// int: 2147483600 + 150 would pass 2147483647 by 103, so the maximum is stored.
TEST_F(LevelResults, ResultsRecordTheMedalTheCountersAndTheNextLevel)
{
    const std::vector<SResultsCase> cases = {
        {"a first gold", {{"Level1", 4}}, 1, 1, 3, 2, 0, 0, 0, 0,
         {{"Level1", 1}, {"Level2", 4}, {"achiv_build_count", 3}, {"achiv_war_count", 2}, {"achiv_food_count", 0}},
         "gold", "- - - - - -", 0.0f},
        {"a later silver keeps the gold", {{"Level1", 1}, {"Level2", 4}}, 1, 2, 0, 0, 0, 0, 0, 0,
         {{"Level1", 1}, {"Level2", 4}}, "silver", "- - - - - -", 0.0f},
        {"a later bronze keeps the silver", {{"Level2", 2}, {"Level3", 3}}, 2, 3, 0, 0, 0, 0, 0, 0,
         {{"Level2", 2}, {"Level3", 3}}, "bronze", "- - - - - -", 0.0f},
        {"no medal stores 4 over an open level", {{"Level1", 4}}, 1, 4, 0, 0, 0, 0, 0, 0,
         {{"Level1", 4}, {"Level2", 4}}, "", "- - - - - -", 0.0f},
        {"no medal never lowers a stored gold", {{"Level1", 1}}, 1, 4, 0, 0, 0, 0, 0, 0,
         {{"Level1", 1}}, "", "- - - - - -", 0.0f},
        {"a value outside 1-4 shows bronze and keeps a better medal", {{"Level1", 1}}, 1, 9, 0, 0, 0, 0, 0, 0,
         {{"Level1", 1}}, "bronze", "- - - - - -", 0.0f},
        {"a value outside 1-4 stores bronze over no medal", {{"Level1", 4}}, 1, -2, 0, 0, 0, 0, 0, 0,
         {{"Level1", 3}}, "bronze", "- - - - - -", 0.0f},
        {"level 49 opens level 50", {{"Level49", 4}}, 49, 1, 0, 0, 0, 0, 0, 0,
         {{"Level49", 1}, {"Level50", 4}}, "gold", "- - - - - -", 0.0f},
        {"level 50 opens nothing", {{"Level50", 4}}, 50, 2, 0, 0, 0, 0, 0, 0,
         {{"Level50", 2}, {"Level51", 0}}, "silver", "- - - - - -", 0.0f},
        {"an opened next level keeps its medal", {{"Level1", 4}, {"Level2", 2}}, 1, 3, 0, 0, 0, 0, 0, 0,
         {{"Level1", 3}, {"Level2", 2}}, "bronze", "- - - - - -", 0.0f},
        {"food 90 + 170: only the highest tier crossed", {{"achiv_food_count", 90}}, 1, 1, 0, 0, 170, 0, 0, 0,
         {{"achiv_food_count", 260}}, "gold", "15 - - - - -", 200.0f},
        {"exactly at a threshold counts, already at it does not",
         {{"achiv_gold_count", 40}, {"achiv_road_count", 10}}, 1, 1, 0, 0, 0, 10, 0, 5,
         {{"achiv_gold_count", 50}, {"achiv_road_count", 15}}, "gold", "13 - - - - -", 200.0f},
        {"three medals move the row by 123", {}, 1, 1, 10, 25, 0, 0, 5, 0,
         {{"achiv_resc_count", 5}, {"achiv_build_count", 10}, {"achiv_war_count", 25}}, "gold", "17 22 25 - - -",
         123.0f},
        {"six medals fill the row, which stays", {}, 1, 1, 50, 150, 750, 200, 25, 30,
         {{"achiv_food_count", 750}, {"achiv_war_count", 150}}, "gold", "16 11 8 20 21 24", 0.0f},
        {"counters at the largest value stay there", {{"achiv_food_count", 2147483647}, {"achiv_war_count", 2147483600}},
         1, 1, 0, 150, 777, 0, 0, 0, {{"achiv_food_count", 2147483647}, {"achiv_war_count", 2147483647}}, "gold",
         "- - - - - -", 0.0f},
    };
    for (const SResultsCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The framework runs SetUp once per test, so each further case asks for it itself;
        // otherwise it would see the data left by the case before.
        SetUp();
        start(c.before);
        GLevelResultsScene* results = openResults(c.level, [&](GLevelResultsScene& r) {
            r.setMedal(c.medal);
            // 61999.9 ms is just short of 62 seconds, so rounding would show 01:02 where 01:01 is
            // expected.
            r.setPlayTime(61999.9f);
            // The extra 7 makes the total differ from food plus gold, so a screen that added those
            // two up itself, instead of showing the total handed over, would fail.
            r.setResourcesCollected(c.food + c.gold + 7);
            r.setBuildingsBuilt(c.buildings);
            r.setEnemiesKilled(c.enemies);
            r.setFoodCollected(c.food);
            r.setGoldCollected(c.gold);
            r.setRescuedCount(c.rescued);
            r.setRepairedCount(c.repaired);
        });
        // Leaves the whole test, so the cases after a failed one are not run.
        ASSERT_NE(results, nullptr);
        CGameDriver& game = *m_driver;
        // Asks the profile in memory; the file is looked at separately below.
        for (const auto& [key, value] : c.after)
            EXPECT_EQ(profile()->getInt(key.c_str()), value) << key;
        // Written to the player's file too.
        std::string saved = game.decodedUserProfile();
        // Dropping the zero bytes turns text stored with wide characters into something a plain
        // search can match.
        saved.erase(std::remove(saved.begin(), saved.end(), '\0'), saved.end());
        // Expected in every case, also when no enemy was killed, so the counter has to be written
        // even if nothing was added to it.
        EXPECT_NE(saved.find("achiv_war_count"), std::string::npos);
        // Checks all three sprites, so a second medal left visible beside the right one is caught
        // too.
        for (const char* medal : {"gold", "silver", "bronze"})
            EXPECT_EQ(game.isVisible(std::string("Scene/medal/") + medal), std::string(medal) == c.shownMedal)
                << medal;
        // The award text goes together with the medal: it is hidden exactly in the cases that show
        // none.
        EXPECT_EQ(game.isVisible("Scene/Award"), *c.shownMedal != '\0');
        // A row with a count of 0 is hidden as a whole, label and figure alike.
        EXPECT_EQ(game.isVisible("Scene/Buildings"), c.buildings != 0);
        EXPECT_EQ(game.isVisible("Scene/BuildingsText"), c.buildings != 0);
        EXPECT_EQ(game.isVisible("Scene/Enemies"), c.enemies != 0);
        EXPECT_EQ(game.isVisible("Scene/EnemiesText"), c.enemies != 0);
        // The text of a hidden row is left unchecked, since nobody sees it.
        if (c.buildings)
        {
            EXPECT_EQ(game.text("Scene/BuildingsText"), std::to_string(c.buildings));
        }
        if (c.enemies)
        {
            EXPECT_EQ(game.text("Scene/EnemiesText"), std::to_string(c.enemies));
        }
        // The shown rows follow one another a row apart: a hidden row leaves
        // no gap, and each figure stands on its row.
        const float rowStep =
            game.findNode("Scene/BuildingsText")->getPosition().y - game.findNode("Scene/ResourceText")->getPosition().y;
        // The resource row is always the starting point, as it does not depend on any count being
        // above 0.
        float previous = game.findNode("Scene/ResourceText")->getPosition().y;
        for (const char* row : {"Scene/Buildings", "Scene/Enemies"})
            if (game.isVisible(row))
            {
                // With no buildings and 150 enemies, the enemies row has to move up from 444 to
                // 408, one step of 36 below the resource row at 372. Left in its place it would be
                // 72 away and fail.
                const float y = game.findNode(row)->getPosition().y;
                EXPECT_EQ(y - previous, rowStep) << row;
                EXPECT_EQ(game.findNode(std::string(row) + "Text")->getPosition().y, y) << row;
                // Advances only for visible rows, which is why the distance is measured from the
                // last row shown.
                previous = y;
            }
        EXPECT_EQ(game.text("Scene/ResourceText"), std::to_string(c.food + c.gold + 7));
        EXPECT_EQ(game.text("Scene/LevelCompleteText"), "Level " + std::to_string(c.level) + " complete!");
        // Milliseconds are cut, not rounded.
        EXPECT_EQ(game.text("Scene/TimeText"), "01:01");
        EXPECT_EQ(slotPictures(), c.slots);
        // Exact comparison works here because the sums, such as 300 + 123, are whole numbers that
        // a float holds without loss.
        EXPECT_EQ(game.findNode("Scene/achiv_medal")->getPosition().x, 300.0f + c.shift);
        // Ends this game before the next round's SetUp prepares the files again. The reference
        // taken above must not be used past this line.
        m_driver.reset();
    }
}

// Calls the static formatter directly, so no game is started. There is no hours field: 3605000 ms
// is 3605 seconds, shown as 60:05, and the minutes may grow to three digits as in 100:00. A
// fraction of a second is dropped, so 3599999 ms stays at 59:59, and a negative time reads as
// zero.
TEST_F(LevelResults, PlayTimeShowsWholeMinutesPastAnHour)
{
    struct SCase
    {
        float ms;
        const char* shown;
    };
    const SCase cases[] = {
        {0.0f, "00:00"},        {61999.9f, "01:01"},   {3599999.0f, "59:59"},
        {3605000.0f, "60:05"},  {3900000.0f, "65:00"}, {-5.0f, "00:00"},
        {6000000.0f, "100:00"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(std::string(core::stringc(GLevelResultsScene::formatPlayTime(c.ms)).c_str()), c.shown) << c.ms;
}

// Continue normally leads to the map, but after level 50, which opens no further level, it leads
// to the main menu. Restart must come back to the level just played; level 2 is used so that
// falling back to the first level would be noticed.
TEST_F(LevelResults, ButtonsLeadToTheMapTheMenuOrTheSameLevel)
{
    struct SCase
    {
        int level;
        const char* button;
        const char* opens;
    };
    const SCase cases[] = {
        {1, "ContinueButton", "Map"},
        {50, "ContinueButton", "MainMenu"},
        {1, "MainMenuButton", "MainMenu"},
        {2, "RestartButton", "Level2"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.button) + " after level " + std::to_string(c.level));
        SetUp();
        CGameDriver& game = start({{"Level" + std::to_string(c.level), 4}});
        ASSERT_NE(openResults(c.level, [](GLevelResultsScene& r) { r.setMedal(1); }), nullptr);
        // Escape and Enter must not leave the results. The pause of 300 gives a wrongly started
        // change of scene time to show before the name is checked.
        game.typeKey(27);
        game.typeKey(13, u'\r');
        game.advance(300);
        EXPECT_EQ(currentName(), "Results");
        ASSERT_TRUE(game.press(std::string("Scene/") + c.button));
        EXPECT_TRUE(waitFor(c.opens)) << currentName();
        m_driver.reset();
    }
}

// Follows the whole round from the main menu over the map into level 1 and back, to see that what
// the results store is what the map then displays.
TEST_F(LevelResults, TheWayBackShowsTheNextLevelOpenOnTheMap)
{
    CGameDriver& game = start({});
    ASSERT_TRUE(game.press("Scene/GameButton"));
    ASSERT_TRUE(waitFor("Map"));
    // Level 2 has to be hidden at first, or its being visible at the end would prove nothing.
    EXPECT_FALSE(game.isVisible("Scene/2"));
    ASSERT_TRUE(game.press("Scene/1"));
    ASSERT_TRUE(waitFor("Level1"));
    // Opens level 1 once more through the intro and sets index 0 again, so the results do not
    // depend on the state the map left behind.
    ASSERT_NE(openResults(1, [](GLevelResultsScene& r) { r.setMedal(2); }), nullptr);
    ASSERT_TRUE(game.press("Scene/ContinueButton"));
    ASSERT_TRUE(waitFor("Map"));
    EXPECT_TRUE(game.isVisible("Scene/2"));
    auto* first = scene::nodeCast<scene::CButtonNode>(game.findNode("Scene/1"));
    ASSERT_NE(first, nullptr);
    // The medal is read from the button's template: silver, value 2, gives the silver face.
    EXPECT_EQ(std::string(first->getTemplateName().getText().c_str()), "Map_silver_button");
    // Index 1 is level 2, so the controller has moved on from the level just won.
    EXPECT_EQ(controller()->getLevelIndex(), 1);
}

// The results scene is cut down to a single text. What goes into the profile must not depend on
// nodes being there to display it.
TEST_F(LevelResults, MissingNodesAreSkippedAndTheProfileIsStillWritten)
{
    // Replaces the file from SetUp, and has to do so before openResults loads it.
    m_data->write("scenes/LevelResultsScene.kscn", menu::scene("GLevelResultsScene", "Results", resultText("TimeText")));
    CGameDriver& game = start({});
    ASSERT_NE(openResults(1, [](GLevelResultsScene& r) {
                  r.setMedal(1);
                  r.setFoodCollected(120);
              }),
              nullptr);
    EXPECT_EQ(profile()->getInt("Level1"), 1);
    EXPECT_EQ(profile()->getInt("Level2"), 4);
    EXPECT_EQ(profile()->getInt("achiv_food_count"), 120);
    // The missing row of slots is named in the log, so a faulty scene file can still be traced
    // although the game carries on.
    EXPECT_NE(game.logText().find("\"achiv_medal\""), std::string::npos);
}
// Results the disk refuses: a dialog over them says so, the results stay in
// memory, and the next save that the disk takes holds them.
TEST_F(LevelResults, ResultsTheDiskRefusesAreToldOverTheResultsAndSavedLater)
{
    // Replaces the dictionary of SetUp with one that has the failure texts. It must be in place
    // before the game starts.
    m_data->write("strings/Dictionary.xml", "<?xml version=\"1.0\"?>\n<Dictionary>\n"
                                            "  <s n=\"Level_Complete\">Level #p complete!</s>\n"
                                            "  <s n=\"Results_SaveFailed\">Progress not saved.</s>\n"
                                            "  <s n=\"SaveError_Cause\">Cause: #p. Folder:</s>\n"
                                            "  <s n=\"SaveError_NoFolder\">no folder</s>\n"
                                            "</Dictionary>\n");
    // Starts while the folder is still usable, so the failure hits the saving of the results and
    // not the creation of the player.
    CGameDriver& game = start({});
    const std::filesystem::path user =
        std::filesystem::path(core::wideToUtf8(profiles()->getUserProfilePath()).c_str()).parent_path();
    const std::filesystem::path away = user.string() + ".away";
    // Moves the player's folder away and puts a plain file under its name. Saving then fails
    // whatever rights the user running the test has, and the folder cannot simply be created
    // again.
    std::filesystem::rename(user, away);
    {
        std::ofstream(user) << "not a folder";
    }
    // Waits for "Notice" instead of the results, because the dialog about the failed save comes to
    // lie on top of them.
    ASSERT_NE(openResults(
                  1,
                  [](GLevelResultsScene& r) {
                      r.setMedal(1);
                      r.setFoodCollected(120);
                  },
                  "Notice"),
              nullptr);
    // The dialog joins three texts: the message, the cause filled in for #p, and the folder on a
    // line of its own. The path goes through shownPath here as well, so the expectation follows
    // the form in which the game displays it.
    EXPECT_EQ(
        game.text("Scene/Question"),
        "Progress not saved.\nCause: no folder. Folder:\n" +
            std::string(core::wideToUtf8(game::notices::shownPath(core::utf8ToWide(user.string().c_str()))).c_str()));
    // The failed save must leave the profile marked as unsaved, as the later call to
    // saveUnsavedProfiles depends on it.
    EXPECT_TRUE(profiles()->hasUnsavedChanges());
    EXPECT_EQ(profile()->getInt("Level1"), 1);
    ASSERT_TRUE(game.press("Scene/NoButton"));
    ASSERT_TRUE(waitFor("Results")) << currentName();
    // Gives a second dialog the chance to appear, so the check below can tell that the player is
    // told only once.
    settle();
    EXPECT_EQ(currentName(), "Results") << "told once";
    // Closing the dialog returns to the results scene. Were it to record again at that point, the
    // counter would stand at 240.
    EXPECT_EQ(profile()->getInt("achiv_food_count"), 120) << "coming back records nothing again";

    // The plain file has to go first, as a folder cannot be renamed onto an existing file.
    std::filesystem::remove(user);
    std::filesystem::rename(away, user);
    // No level is played again in between, so what reaches the disk now can only come from the
    // values kept in memory.
    EXPECT_TRUE(profiles()->saveUnsavedProfiles());
    const std::string saved = m_driver->decodedUserProfile();
    std::string narrow;
    // Skips the zero bytes of wide characters, as the main test does, so that the attribute text
    // can be searched for.
    for (char c : saved)
        if (c)
            narrow += c;
    EXPECT_NE(narrow.find("Name=\"achiv_food_count\" Value=\"120\""), std::string::npos) << narrow;
}

// The briefing opened over a level: the level's number, Continue back to
// the level, Escape and Enter taken, the button's focus with the pointer.
TEST_F(LevelResults, BriefingNamesTheLevelAndContinueReturnsToIt)
{
    m_data->write("scenes/StartLevelScene.kscn",
                  menu::scene("GStartLevelScene", "Briefing",
                              resultText("levelNumber") + menu::button("ContinueButton", 583, 480) +
                                  menu::button("OtherButton", 100, 100)));
    struct SCase
    {
        int level;
        const char* shown;
    };
    for (const SCase& c : {SCase{1, "1"}, SCase{50, "50"}})
    {
        SCOPED_TRACE(c.level);
        SetUp();
        // Written after this round's SetUp and before the game starts, so the briefing is present
        // whatever that call does to the data.
        m_data->write("scenes/StartLevelScene.kscn",
                      menu::scene("GStartLevelScene", "Briefing",
                                  resultText("levelNumber") + menu::button("ContinueButton", 583, 480) +
                                      menu::button("OtherButton", 100, 100)));
        CGameDriver& game = start({});
        // The briefing needs a real level beneath it, since Continue has to return to one.
        ASSERT_TRUE(openLevel(c.level));
        // Opened from the level that is current now. Nothing hands the scene a number, unlike the
        // results, so it has to find the level by itself.
        ASSERT_NE(m_driver->currentScene()->navigateTo(u"scenes/StartLevelScene.kscn", true, core::NameId("NavFrom"),
                                                       core::NameId("NavTo")),
                  nullptr);
        ASSERT_TRUE(waitFor("Briefing"));
        // The index held by the controller counts from 0, so index 49 must appear as "50".
        EXPECT_EQ(game.text("Scene/levelNumber"), c.shown);
        // Neither Escape, nor Enter, nor a button other than Continue may close the briefing. All
        // three are tried before the pause, and one check of the scene's name then covers them.
        game.typeKey(27);
        game.typeKey(13, u'\r');
        ASSERT_TRUE(game.press("Scene/OtherButton"));
        game.advance(300);
        EXPECT_EQ(currentName(), "Briefing");
        auto* button = scene::nodeCast<scene::CControlNode>(game.findNode("Scene/ContinueButton"));
        ASSERT_NE(button, nullptr);
        f32 x = 0, y = 0;
        // The pointer is aimed at the centre the driver reports, so the test does not depend on
        // the button's size.
        ASSERT_TRUE(game.nodeCentre("Scene/ContinueButton", x, y));
        game.device()->getCursorControl()->setPosition(core::position2di(static_cast<s32>(x), static_cast<s32>(y)));
        // Focus follows the pointer only as the game runs on, so the test advances until it
        // changes, with 1000 as the limit.
        EXPECT_TRUE(game.advanceUntil([&] { return button->isFocused(); }, 1000));
        // A point in the corner, away from the Continue button, which must then lose its focus
        // again.
        game.device()->getCursorControl()->setPosition(core::position2di(1, 1));
        EXPECT_TRUE(game.advanceUntil([&] { return !button->isFocused(); }, 1000));
        ASSERT_TRUE(game.press("Scene/ContinueButton"));
        // The level's own name must come back, which shows that Continue leads to the level below
        // and not to the map or the menu.
        EXPECT_TRUE(waitFor("Level" + std::to_string(c.level)));
        m_driver.reset();
    }
}
} // namespace
