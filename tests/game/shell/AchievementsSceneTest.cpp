// The achievements, driven through the real game controller and opened
// from the map: the medals, titles and counts from the player's counters,
// the target bubble, the page switching with the artefacts, the way back
// and a scene file that lacks nodes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Cursor.h"
#include "engine/core/EventNode.h"
#include "engine/device/KetraDevice.h"
#include "engine/io/ProfileManager.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SpriteNode.h"
#include "game/shell/AchivmentsScene.h"
#include "game/shell/GameController.h"
#include "game/shell/IntroScene.h"
#include "game/shell/LogosScene.h"
#include "tests/game/driver/GameDriver.h"
#include "tests/game/shell/MenuFixture.h"

using namespace ketra;
using namespace game;
using game::test::CDataFixture;
using game::test::CGameDriver;
namespace menu = game::test::menu;

namespace
{
// These are the scene file's spelling of the colours that the page tests compare as 0xff00ff00 and
// 0xffff0000, so a change here needs the same change there.
const char* const kOnTint = "ff00ff00";
const char* const kOffTint = "ffff0000";
// The two tints differ only in the top byte: 0xff for a medal that is lit, 0x32 (50 of 255) for
// one shown faint. litMedals turns them into "1" and "0".
const u32 kEarned = 0xffffffffu;
const u32 kUnearned = 0x32ffffffu;
// The order matters, because the page test's list of expected visibility is indexed by it. The
// names serve both as node names on page 2 and as endings of the "achiv_artef_" profile keys used
// in the tests.
const char* const kArtefacts[] = {"sun", "rain", "wind", "lightning", "snow"};

std::string achievementText(const std::string& name, const std::string& at = "0;0;2")
{
    return menu::node("TextNode", menu::props(name, at, "200;30;0"));
}

// A page with its "img" that marks the state it played by its tint.
std::string page(int number, int depth, const std::string& content)
{
    // The depth goes into the third coordinate of the position, which depthOf reads back to tell
    // the page in front from those behind. The marker picture cannot be hit, so it does not
    // compete with the page's own nodes for the pointer.
    return menu::node("BaseNode",
                      menu::props(std::to_string(number) + "_flag", "0;100;" + std::to_string(depth), "1366;600;0"),
                      menu::node("SpriteNode", menu::props("img", "0;0;0", "10;10;0",
                                                           "<bool Name=\"CanBeHit\" Value=\"false\"/>"),
                                 "<States>" + menu::tintState("on", kOnTint) + menu::tintState("off", kOffTint) +
                                     "</States>") +
                          content);
}

// The achievements as the game's file lays them out; `leaveOut` names
// page-1 nodes the file lacks.
std::string achievementsScene(const std::vector<std::string>& leaveOut = {}, bool withPage2 = true)
{
    // Compares whole names, so leaving out "farm_title" still keeps "farm_title_count". Only the
    // counter rows of page 1 ask it; the bubble is written regardless, and page 2 has its own
    // switch.
    auto kept = [&](const std::string& name) {
        for (const std::string& left : leaveOut)
            if (left == name)
                return false;
        return true;
    };
    // The bubble starts invisible, so a test that sees it shown knows that a hover did it. Its
    // text is a child node, hence the path "1_flag/bubble/Text" in the tests.
    std::string first = menu::node("SpriteNode",
                                   menu::props("bubble", "0;0;30", "200;40;0",
                                               "<bool Name=\"Visible\" Value=\"false\"/><bool Name=\"CanBeHit\" "
                                               "Value=\"false\"/>"),
                                   achievementText("Text", "0;0;1"));
    int row = 0;
    for (const GAchivmentsScene::SCounter& counter : GAchivmentsScene::kCounters)
    {
        // Rows stand 80 apart, starting at 20: the first counter at y 20, the second at 100, the
        // sixth at 420.
        const int y = 20 + row * 80;
        for (const char* name : {counter.countNode, counter.titleNode})
            if (kept(name))
                first += achievementText(name, "20;" + std::to_string(y) + ";2");
        // The medals of a row stand at x 600, 700 and 800 with depths 2, 3 and 4. The differing
        // depths let the hover test see that the bubble takes its depth from the medal under the
        // pointer and not from a fixed value.
        for (int i = 0; i < 3; ++i)
            if (kept(counter.medals[i]))
                first += menu::node("ControlNode", menu::props(counter.medals[i],
                                                              std::to_string(600 + i * 100) + ";" +
                                                                  std::to_string(y) + ";" + std::to_string(2 + i),
                                                              "60;60;0"));
        // The row moves on even when nodes of the counter were left out, so the remaining rows
        // keep their places.
        ++row;
    }
    std::string second;
    // The artefacts share one position because the tests on this scene look only at their
    // visibility. They start hidden, so a visible one was switched on by the game.
    for (const char* name : kArtefacts)
        second += menu::node("SpriteNode", menu::props(name, "0;0;2", "60;60;0",
                                                       "<bool Name=\"Visible\" Value=\"false\"/>"));
    std::string buttons = menu::button("BackButton", 100, 20);
    // The page buttons sit at x 510, 720, 930 and 1140. They belong to the scene and not to a
    // page, so the tests can press them whichever page is in front.
    for (int n = 1; n <= 4; ++n)
        buttons += menu::button(std::to_string(n), 300 + n * 210, 20);
    // Page 1 begins in front at depth 100 and the others behind at 20, the same two depths the
    // tests expect after a switch. Without page 2 its button remains, which lets a test choose a
    // page that is not there.
    return menu::scene("GAchivmentsScene", "Achievements",
                       page(1, 100, first) + (withPage2 ? page(2, 20, second) : "") + page(3, 20, "") +
                           page(4, 20, "") + buttons);
}

// Builds texts that contain their own key or base name, so a wrong lookup shows up in the
// comparison. With base "Ach_farmer" the bronze title reads "Ach_farmer_bronze text", and the
// count entry "Ach_farmer has #p" becomes "Ach_farmer has 99" once the game puts the number in for
// #p.
std::string dictionary()
{
    std::string texts = "<?xml version=\"1.0\"?>\n<Dictionary>\n"
                        "  <s n=\"MainMenu_WelcomeTxt\">Hello, #p!</s>\n";
    for (const GAchivmentsScene::SCounter& counter : GAchivmentsScene::kCounters)
    {
        const std::string base = counter.titleBase;
        for (const char* tier : {"", "_bronze", "_silver", "_gold"})
            texts += "  <s n=\"" + base + tier + "\">" + base + tier + " text</s>\n";
        texts += "  <s n=\"" + std::string(counter.countKey) + "\">" + base + " has #p</s>\n";
        texts += "  <s n=\"" + std::string(counter.targetKey) + "\">" + base + " needs #p</s>\n";
    }
    return texts + "</Dictionary>\n";
}

// Fixture that writes a small map, a dictionary and a full achievements scene, then walks the game
// to the map. A test calls startAtMap first and openAchievements after it; the helpers that read
// nodes look at whichever scene is current at that moment.
class Achievements : public game::test::CMenuGameTest
{
protected:
    void SetUp() override
    {
        CMenuGameTest::SetUp();
        m_data->write("strings/Dictionary.xml", dictionary());
        // The map holds just an arrow and the button that openAchievements presses. Its name "Map"
        // is what waitFor and the stack checks look for.
        m_data->write("scenes/MapScene.kscn",
                      menu::scene("GMapScene", "Map",
                                  menu::node("SpriteNode", menu::props("arrow", "0;0;11", "28;36;0")) +
                                      menu::button("AchivmentsButton", 500, 700)));
        // This is the complete layout. Tests that need a poorer one write the same path again
        // before they call startAtMap.
        m_data->write("scenes/AchivmentsScene.kscn", achievementsScene());
    }

    // The game at the map with player "Anna" holding the values.
    CGameDriver& startAtMap(const std::vector<std::pair<std::string, int>>& values = {})
    {
        // The player has to exist before profile() can take the values, so startAs comes first.
        // The checks here are EXPECT and not ASSERT because a gtest ASSERT returns without a
        // value, which a function returning a reference cannot do.
        startAs(u"Anna");
        setValues(values);
        profile()->setBool("Cartoon", true);
        EXPECT_TRUE(waitFor("MainMenu"));
        EXPECT_TRUE(m_driver->press("Scene/GameButton"));
        EXPECT_TRUE(waitFor("Map")) << m_driver->logText();
        return *m_driver;
    }

    // Writes only the keys it is given. Other counters keep what they held, so a caller that wants
    // them missing has to remove them first.
    void setValues(const std::vector<std::pair<std::string, int>>& values)
    {
        for (const auto& [key, value] : values)
            profile()->setInt(key.c_str(), value);
    }

    // Works only while the map is the current scene, since it presses a button there. The result
    // comes from a cast by node class, so callers check it for null before using it.
    GAchivmentsScene* openAchievements()
    {
        EXPECT_TRUE(m_driver->press("Scene/AchivmentsButton"));
        EXPECT_TRUE(waitFor("Achievements")) << m_driver->logText();
        return scene::nodeCast<GAchivmentsScene>(static_cast<scene::CBaseNode*>(m_driver->currentScene()));
    }

    u32 tint(const std::string& path) const
    {
        // A missing node gives 0, which is neither of the medal tints, so litMedals shows it as
        // "?" and the comparison fails visibly instead of passing as unearned.
        scene::CBaseNode* node = m_driver->findNode(path);
        return node ? node->getTintColor().color : 0u;
    }

    // The lit medals of a group as "110" (bronze, silver, gold).
    std::string litMedals(const GAchivmentsScene::SCounter& counter) const
    {
        // Adds one character per medal in the order of the counter's medal list. A war count of 80
        // reaches 25 and 75 but not 150, so the result is "110".
        std::string lit;
        for (const char* medal : counter.medals)
        {
            const u32 color = tint(std::string("Scene/1_flag/") + medal);
            lit += color == kEarned ? "1" : (color == kUnearned ? "0" : "?");
        }
        return lit;
    }

    f32 depthOf(int page) const
    {
        // A missing page gives -1, a value apart from both page depths in use, 20 and 100.
        scene::CBaseNode* node = m_driver->findNode("Scene/" + std::to_string(page) + "_flag");
        return node ? node->getPosition().z : -1.0f;
    }
};

// One row of the table test. The arrays follow the order of kCounters, so entry i of lit and
// titles belongs to counter i; reordering the counters means reordering these as well.
struct SCounterCase
{
    const char* what;
    std::vector<std::pair<std::string, int>> values; // counters not named stay missing
    const char* lit[6];                              // food, gold, road, resc, build, war
    const char* titles[6];                           // "" the base title, else the tier
    const char* foodCount;
};

TEST_F(Achievements, CountersGiveTheMedalsTitlesAndCounts)
{
    // The cases stand on both sides of the thresholds. In the mixed case gold at 99 is one short
    // of silver at 100 and stays "100", while road at 29 is one short of gold at 30 and stays
    // "110". The last case stores -1, which read as a 32-bit unsigned number is 4294967295 and so
    // passes the food threshold of 750.
    const std::vector<SCounterCase> cases = {
        {"missing counters read as 0", {}, {"000", "000", "000", "000", "000", "000"}, {"", "", "", "", "", ""}, "0"},
        {"one below every first threshold",
         {{"achiv_food_count", 99}, {"achiv_gold_count", 49}, {"achiv_road_count", 9}, {"achiv_resc_count", 4},
          {"achiv_build_count", 9}, {"achiv_war_count", 24}},
         {"000", "000", "000", "000", "000", "000"},
         {"", "", "", "", "", ""},
         "99"},
        {"the bronze thresholds",
         {{"achiv_food_count", 100}, {"achiv_gold_count", 50}, {"achiv_road_count", 10}, {"achiv_resc_count", 5},
          {"achiv_build_count", 10}, {"achiv_war_count", 25}},
         {"100", "100", "100", "100", "100", "100"},
         {"_bronze", "_bronze", "_bronze", "_bronze", "_bronze", "_bronze"},
         "100"},
        {"the silver thresholds",
         {{"achiv_food_count", 250}, {"achiv_gold_count", 100}, {"achiv_road_count", 20}, {"achiv_resc_count", 10},
          {"achiv_build_count", 25}, {"achiv_war_count", 75}},
         {"110", "110", "110", "110", "110", "110"},
         {"_silver", "_silver", "_silver", "_silver", "_silver", "_silver"},
         "250"},
        {"the gold thresholds",
         {{"achiv_food_count", 750}, {"achiv_gold_count", 200}, {"achiv_road_count", 30}, {"achiv_resc_count", 25},
          {"achiv_build_count", 50}, {"achiv_war_count", 150}},
         {"111", "111", "111", "111", "111", "111"},
         {"_gold", "_gold", "_gold", "_gold", "_gold", "_gold"},
         "750"},
        {"mixed tiers, far above gold",
         {{"achiv_food_count", 100000}, {"achiv_gold_count", 99}, {"achiv_road_count", 29}, {"achiv_resc_count", 0},
          {"achiv_build_count", 24}, {"achiv_war_count", 74}},
         {"111", "100", "110", "000", "100", "100"},
         {"_gold", "_bronze", "_silver", "", "_bronze", "_bronze"},
         "100000"},
        {"a damaged negative counter counts as unsigned",
         {{"achiv_food_count", -1}},
         {"111", "000", "000", "000", "000", "000"},
         {"_gold", "", "", "", "", ""},
         "4294967295"},
    };
    // One running game serves the whole table; each case changes the profile at the map and opens
    // the scene afresh.
    startAtMap();
    for (const SCounterCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Clears what the case before left behind. Without it the last case, which names food
        // alone, would still find the gold count of 99 and light a bronze medal.
        for (const GAchivmentsScene::SCounter& counter : GAchivmentsScene::kCounters)
            profile()->remove(counter.counterKey);
        setValues(c.values);
        ASSERT_NE(openAchievements(), nullptr);
        for (u32 i = 0; i < GAchivmentsScene::COUNTER_COUNT; ++i)
        {
            const GAchivmentsScene::SCounter& counter = GAchivmentsScene::kCounters[i];
            SCOPED_TRACE(counter.counterKey);
            EXPECT_EQ(litMedals(counter), c.lit[i]);
            // The expected title is put together as the dictionary does it: base name, tier
            // ending, then " text". An empty tier gives the base title, as in "Ach_farmer text".
            EXPECT_EQ(m_driver->text(std::string("Scene/1_flag/") + counter.titleNode),
                      std::string(counter.titleBase) + c.titles[i] + " text");
        }
        EXPECT_EQ(m_driver->text("Scene/1_flag/farm_title_count"), std::string("Ach_farmer has ") + c.foodCount);
        // Escape goes back to the map, which plays no entry animation.
        m_driver->typeKey(27);
        // The map has to be back before the next case, because openAchievements presses a button
        // on it. The stack check then shows that the achievements scene did not stay beneath or
        // above the map.
        ASSERT_TRUE(waitFor("Map"));
        EXPECT_EQ(stack(), (std::vector<std::string>{"Map"}));
        EXPECT_EQ(tint("Mark"), 0xfffafafau);
    }
}

TEST_F(Achievements, HoveringAMedalShowsItsTarget)
{
    // With 80 the silver war medal is already earned, yet its bubble is expected to name the
    // target 75: the text gives the medal's threshold, not what is left to reach.
    CGameDriver& game = startAtMap({{"achiv_war_count", 80}});
    GAchivmentsScene* shown = openAchievements();
    ASSERT_NE(shown, nullptr);
    scene::CBaseNode* bubble = shown->getBubble();
    ASSERT_NE(bubble, nullptr);
    EXPECT_FALSE(bubble->isVisible());
    const std::vector<std::pair<const char*, const char*>> hovers = {
        {"achiv_war2", "Ach_warrior needs 75"}, {"achiv_bld3", "Ach_builder needs 50"},
        {"achiv_food1", "Ach_farmer needs 100"}, {"achiv_resc3", "Ach_rescuer needs 25"}};
    // The hover events are built by hand and given straight to the scene, so this test does not
    // depend on hit testing. The back button is no medal: the handler still returns true but
    // leaves the bubble hidden.
    auto other = core::adopt(new CEventNodeHoveredNotify(nullptr, game.findNode("Scene/BackButton")));
    EXPECT_TRUE(shown->OnEventSceneNotifyHover(other.get()));
    EXPECT_FALSE(bubble->isVisible());
    for (const auto& [medal, expected] : hovers)
    {
        SCOPED_TRACE(medal);
        const std::string path = std::string("Scene/1_flag/") + medal;
        scene::CBaseNode* node = game.findNode(path);
        ASSERT_NE(node, nullptr);
        // As the medal control reports the pointer coming and going.
        auto hovered = core::adopt(new CEventNodeHoveredNotify(nullptr, node));
        EXPECT_TRUE(shown->OnEventSceneNotifyHover(hovered.get()));
        EXPECT_TRUE(bubble->isVisible());
        EXPECT_EQ(game.text("Scene/1_flag/bubble/Text"), expected);
        // The bubble is placed 50 right of and 10 below the medal, at the medal's own depth. For
        // achiv_war2 at 700;420;3 that makes 750;430;3.
        const core::vector3df at = node->getPosition();
        EXPECT_EQ(bubble->getPosition(), core::vector3df(at.x + 50.0f, at.y + 10.0f, at.z));
        // Leaving any node hides the bubble.
        auto left = core::adopt(new CEventNodeUnhoveredNotify(node, nullptr));
        // The event carries the node being left and no new one. Hiding the bubble here also gives
        // the next medal in the list a hidden bubble to start from.
        EXPECT_TRUE(shown->OnEventSceneNotifyUnhover(left.get()));
        EXPECT_FALSE(bubble->isVisible());
    }
}

TEST_F(Achievements, PagesSwitchAndTheArtefactsPageShowsTheDeliveredOnes)
{
    CGameDriver& game = startAtMap();
    // Set before the scene opens. Rain is stored as false while wind and lightning have no value,
    // and the test expects both forms to count as not delivered.
    profile()->setBool("achiv_artef_sun", true);
    profile()->setBool("achiv_artef_snow", true);
    profile()->setBool("achiv_artef_rain", false);
    GAchivmentsScene* shown = openAchievements();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getCurrentPage(), game.findNode("Scene/1_flag"));
    // The artefacts keep the file's visibility until page 2 is chosen.
    for (const char* artefact : kArtefacts)
        EXPECT_FALSE(game.isVisible(std::string("Scene/2_flag/") + artefact)) << artefact;

    // Choosing a page is expected to change four things together: the current page, the two
    // depths, the marker tints and which page can be hit. The short advance lets the game run on
    // before they are read.
    ASSERT_TRUE(game.press("Scene/2"));
    game.advance(100);
    EXPECT_EQ(shown->getCurrentPage(), game.findNode("Scene/2_flag"));
    EXPECT_EQ(depthOf(1), 20.0f);
    EXPECT_EQ(depthOf(2), 100.0f);
    EXPECT_EQ(tint("Scene/1_flag/img"), 0xffff0000u);
    EXPECT_EQ(tint("Scene/2_flag/img"), 0xff00ff00u);
    // The page behind must stop taking hits as well as move back, or its nodes could still answer
    // the pointer.
    EXPECT_FALSE(game.findNode("Scene/1_flag")->canBeHit());
    EXPECT_TRUE(game.findNode("Scene/2_flag")->canBeHit());
    // Follows the order of kArtefacts, so the first and last entries are sun and snow, the two set
    // to true above.
    const std::vector<bool> expected = {true, false, false, false, true};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(game.isVisible(std::string("Scene/2_flag/") + kArtefacts[i]), expected[i]) << kArtefacts[i];

    // A delivery while the scene is open shows at the next press of "2".
    profile()->setBool("achiv_artef_rain", true);
    // Going by way of page 3 makes the next press of "2" a real page change, at which the artefact
    // flags are read again.
    ASSERT_TRUE(game.press("Scene/3"));
    game.advance(100);
    EXPECT_EQ(depthOf(2), 20.0f);
    EXPECT_EQ(depthOf(3), 100.0f);
    ASSERT_TRUE(game.press("Scene/2"));
    game.advance(100);
    EXPECT_TRUE(game.isVisible("Scene/2_flag/rain"));

    // The page already shown stays shown.
    ASSERT_TRUE(game.press("Scene/2"));
    game.advance(100);
    EXPECT_EQ(depthOf(2), 100.0f);
    EXPECT_EQ(tint("Scene/2_flag/img"), 0xff00ff00u);
    EXPECT_TRUE(game.findNode("Scene/2_flag")->canBeHit());
    EXPECT_EQ(depthOf(3), 20.0f);

    // Enter does nothing; the back button returns to the map.
    game.typeKey(13);
    // Leaves time for a scene change to show itself, so the name check after it means that Enter
    // really started none.
    game.advance(300);
    EXPECT_EQ(currentName(), "Achievements");
    ASSERT_TRUE(game.press("Scene/BackButton"));
    ASSERT_TRUE(waitFor("Map"));
    EXPECT_EQ(stack(), (std::vector<std::string>{"Map"}));
    EXPECT_NE(game.logText().find("back back"), std::string::npos);
}

TEST_F(Achievements, MissingNodesAreLoggedAndSkipped)
{
    // Takes out one medal, one title and the whole of page 2, so a lookup fails both while the
    // scene is filled in and later on a page switch.
    m_data->write("scenes/AchivmentsScene.kscn", achievementsScene({"achiv_food2", "farm_title"}, false));
    CGameDriver& game = startAtMap({{"achiv_food_count", 300}, {"achiv_war_count", 80}});
    GAchivmentsScene* shown = openAchievements();
    ASSERT_NE(shown, nullptr);
    // What the file holds is still filled in.
    EXPECT_EQ(tint("Scene/1_flag/achiv_food1"), kEarned);
    // A food count of 300 lies between 250 and 750, so the missing medal is one that would be lit.
    // Finding the first lit and the third faint shows that the gap did not stop the others from
    // being set.
    EXPECT_EQ(tint("Scene/1_flag/achiv_food3"), kUnearned);
    EXPECT_EQ(litMedals(GAchivmentsScene::kCounters[5]), "110");
    EXPECT_EQ(game.text("Scene/1_flag/farm_title_count"), "Ach_farmer has 300");
    // A missing page leaves the old one hidden and the scene working.
    ASSERT_TRUE(game.press("Scene/2"));
    game.advance(100);
    // After a failed switch there is no current page, so the press of "3" below also checks a
    // change that has no old page to put away.
    EXPECT_EQ(shown->getCurrentPage(), nullptr);
    ASSERT_TRUE(game.press("Scene/3"));
    game.advance(100);
    EXPECT_EQ(depthOf(3), 100.0f);
    const std::string log = game.logText();
    // The quotes are part of the search. Without them "farm_title" would also be found inside
    // "farm_title_count".
    for (const char* name : {"\"achiv_food2\"", "\"farm_title\"", "\"2_flag\""})
        EXPECT_NE(log.find(name), std::string::npos) << name;
    game.typeKey(27);
    ASSERT_TRUE(waitFor("Map"));
}

TEST_F(Achievements, WithoutPageOneTheSceneStillOpensAndGoesBack)
{
    // Only the back button is left: no pages, no bubble and no page buttons. The food count set
    // below would earn medals, so the scene has something to fill in but nowhere to put it.
    m_data->write("scenes/AchivmentsScene.kscn",
                  menu::scene("GAchivmentsScene", "Achievements", menu::button("BackButton", 100, 20)));
    CGameDriver& game = startAtMap({{"achiv_food_count", 300}});
    GAchivmentsScene* shown = openAchievements();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getCurrentPage(), nullptr);
    EXPECT_EQ(shown->getBubble(), nullptr);
    EXPECT_NE(game.logText().find("\"1_flag\""), std::string::npos);
    ASSERT_TRUE(game.press("Scene/BackButton"));
    ASSERT_TRUE(waitFor("Map"));
}
} // namespace

namespace
{
// The game's own achievements scene on OpenGL, reached through the map: the
// real pointer over a medal shows its target, moving off hides it.
TEST(AchievementsOnBuiltData, TheRealPointerOverAMedalShowsItsTarget)
{
    // This test needs the built game data and a display, and is skipped where either is lacking,
    // so a run without them does not count as a failure.
    const std::filesystem::path built = game::test::builtDataDir();
    if (built.empty())
        GTEST_SKIP() << "no built game data";
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "pictures are hit where they are drawn: OpenGL on an X display";
    // These calls act on the classes and not on a scene object, so their state outlasts a game.
    // Setting it here keeps earlier tests in the same process from changing how this one starts.
    game::GLogosScene::resetPreloadStages();
    game::GIntroScene::setFirstStart(true);
    CGameDriver::SOptions options;
    options.dataDir = built;
    options.name = "achievements-pointer";
    options.frameMs = 30;
    CGameDriver game(options);
    ASSERT_TRUE(game.start());
    CProfileManager* profiles = game.device()->getProfileManager();
    ASSERT_TRUE(profiles->addProfile(core::stringw(u"Robin")));
    // Index 0 is taken to be the profile just added, which is then the active one for the calls
    // that follow.
    ASSERT_TRUE(profiles->setActiveProfile(0u));
    profiles->getActiveProfile()->setBool("Cartoon", true);
    // The scene is recognised by its class and its name is then asked from the game, so the test
    // does not depend on the names given in the built scene files.
    ASSERT_TRUE(game.advanceUntil([&] { return game.currentSceneClass() == "GChoiceLevelScene"; }, 30000));
    ASSERT_TRUE(game.waitForScene(game.currentSceneName()));
    ASSERT_TRUE(game.press("Scene/GameButton"));
    ASSERT_TRUE(game.advanceUntil([&] { return game.currentSceneClass() == "GMapScene"; }, 30000));
    ASSERT_TRUE(game.waitForScene(game.currentSceneName()));
    ASSERT_TRUE(game.press("Scene/AchivmentsButton"));
    ASSERT_TRUE(game.advanceUntil([&] { return game.currentSceneClass() == "GAchivmentsScene"; }, 30000));
    ASSERT_TRUE(game.waitForScene(game.currentSceneName()));
    // This point serves as the resting place away from the medals. The check that no bubble shows
    // here makes sure that moving back to it later really means leaving a medal.
    game.mouseMove(683, 740);
    game.advance(200);
    ASSERT_FALSE(game.isVisible("Scene/1_flag/bubble"));

    // Takes a medal of the first counter and one of the last, so both ends of the list are tried
    // with the real pointer.
    for (const char* medal : {"Scene/1_flag/achiv_food1", "Scene/1_flag/achiv_war3"})
    {
        f32 x = 0, y = 0;
        ASSERT_TRUE(game.nodeCentre(medal, x, y)) << medal;
        game.mouseMove(static_cast<s32>(x), static_cast<s32>(y));
        EXPECT_TRUE(game.advanceUntil([&] { return game.isVisible("Scene/1_flag/bubble"); }, 2000)) << medal;
        // The wording comes from the built dictionary, so the test asks only that there is some
        // text; the exact strings are compared in the tests with their own dictionary.
        EXPECT_FALSE(game.text("Scene/1_flag/bubble/Text").empty()) << medal;
        game.mouseMove(683, 740);
        EXPECT_TRUE(game.advanceUntil([&] { return !game.isVisible("Scene/1_flag/bubble"); }, 2000)) << medal;
    }

    // Behind page 2 the medals take no pointer; back on page 1 they do.
    f32 x = 0, y = 0;
    // The centre is measured while page 1 is in front and the same point is used again twice, so
    // the page in front is what differs between the two hovers.
    ASSERT_TRUE(game.nodeCentre("Scene/1_flag/achiv_gold2", x, y));
    ASSERT_TRUE(game.press("Scene/2"));
    game.advance(500);
    // A new player has found no artefact: the page shows the five places
    // still to fill, each outline drawn where its artefact will stand,
    // beneath it.
    for (const char* artefact : kArtefacts)
    {
        const std::string path = std::string("Scene/2_flag/") + artefact;
        EXPECT_FALSE(game.isVisible(path)) << artefact;
        EXPECT_TRUE(game.isVisible(path + "_place")) << artefact;
        const scene::CBaseNode* found = game.findNode(path);
        // The cast to a sprite gives access to the atlas texture. A place of another node class or
        // a missing one is caught by the ASSERT, before the pointers are used below.
        const auto* place = scene::nodeCast<scene::CSpriteNode>(game.findNode(path + "_place"));
        ASSERT_TRUE(found && place) << artefact;
        EXPECT_NE(place->getAtlasTexture(), nullptr) << artefact;
        EXPECT_EQ(place->getPosition().x, found->getPosition().x) << artefact;
        EXPECT_EQ(place->getPosition().y, found->getPosition().y) << artefact;
        EXPECT_EQ(place->getBounds(), found->getBounds()) << artefact;
        // Strictly less, so equal depths would fail: the order of drawing must not be left to
        // chance.
        EXPECT_LT(place->getPosition().z, found->getPosition().z) << artefact;
    }
    game.mouseMove(static_cast<s32>(x), static_cast<s32>(y));
    game.advance(500);
    // The pointer now rests where the medal's centre was, and after the wait no bubble has
    // appeared because page 1 is behind.
    EXPECT_FALSE(game.isVisible("Scene/1_flag/bubble"));
    ASSERT_TRUE(game.press("Scene/1"));
    game.advance(500);
    // Moving away first makes the next move a fresh arrival on the medal. Going straight to the
    // same point might bring no new hover, as the pointer could already be there.
    game.mouseMove(683, 740);
    game.advance(100);
    game.mouseMove(static_cast<s32>(x), static_cast<s32>(y));
    EXPECT_TRUE(game.advanceUntil([&] { return game.isVisible("Scene/1_flag/bubble"); }, 2000));
}
} // namespace
