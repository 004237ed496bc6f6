/*
 * Runs the game's start on prepared data and checks the path from logos through the loading intro
 * to the main menu, along with level, map and cartoon intros and the ways out when files are
 * missing. The fixture writes the shell data, a test removes or replaces files, and start() then
 * launches the game, so changes to the data come before that call. After it, tests move game time
 * on with advanceUntil(), advance() or frame() and read scenes, nodes, cues and the log through
 * the driver. Time limits are in milliseconds of game time. Scene pointers are borrowed from the
 * running game and hold only while their scene lives.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/content/ContentManager.h"
#include "engine/core/EventInput.h"
#include "engine/core/RefPtr.h"
#include "engine/gui/ButtonNode.h"
#include "engine/scene/TextNode.h"
#include "engine/device/KetraDevice.h"
#include "engine/io/Profile.h"
#include "engine/io/ProfileManager.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SpriteNode.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "game/shell/GameController.h"
#include "game/shell/IntroScene.h"
#include "game/shell/LoadingLevelScene.h"
#include "game/shell/LogosConfig.h"
#include "game/shell/LogosScene.h"
#include "tests/game/driver/GameDriver.h"
#include "tests/game/shell/MenuFixture.h"
#include "tests/game/shell/ShellFixture.h"

using namespace ketra;
using namespace game;
using game::test::CDataFixture;
using game::test::CGameDriver;

namespace
{
// The start's scenes on the shell data set, splash pictures included.
class ShellScenes : public game::test::CMenuGameTest
{
protected:
    void writeData(CDataFixture& data) override { game::test::writeShellData(data); }

    // A failed start is recorded but does not end the test: the fatal ASSERT macros need a
    // function that returns void, and this one returns the driver.
    CGameDriver& start()
    {
        CGameDriver& game = driver();
        EXPECT_TRUE(game.start());
        return game;
    }

    // Gives null while the current scene is of another class, which lets the waits below poll it
    // until the right scene arrives. It reads m_driver directly, so start() has to come first.
    template <class T>
    T* current() const
    {
        return scene::nodeCast<T>(static_cast<scene::CBaseNode*>(m_driver->currentScene()));
    }

    // A missing node gives 0, which equals none of the tints expected below, so a wrong path fails
    // the comparison instead of crashing.
    u32 tint(const std::string& path) const
    {
        scene::CBaseNode* node = m_driver->findNode(path);
        return node ? node->getTintColor().color : 0u;
    }

    // Null stands for two things: no such sprite, or a sprite without a picture. Tests that expect
    // null therefore also check the tint, or see a picture on the same node at another moment.
    scene::SAtlasTexture* texture(const std::string& path) const
    {
        auto* sprite = scene::nodeCast<scene::CSpriteNode>(m_driver->findNode(path));
        return sprite ? sprite->getAtlasTexture() : nullptr;
    }

    // Looks only at whether the variable exists; an empty value counts as a display too.
    bool hasDisplay() const { return std::getenv("DISPLAY") != nullptr; }

    // Waits for the intro and runs it to its last step.
    GIntroScene* waitForIntro()
    {
        // Returns as soon as the intro is the current scene, when its steps may not even be chosen
        // yet, so callers wait on getStepCount() or getStepIndex() themselves. If the time runs
        // out the result is null, which callers check before use.
        EXPECT_TRUE(m_driver->advanceUntil([&] { return current<GIntroScene>() != nullptr; }));
        return current<GIntroScene>();
    }
};

// These repeat the TintColor values of LogosScene.kscn digit for digit: "fffe0000" there is
// 0xfffe0000 here.
constexpr u32 kSwap0Tint = 0xfffe0000u;
constexpr u32 kLogo2SwapTint = 0xff00fe00u;
constexpr u32 kLogo1SwapTint = 0xff0000feu;

// Follows the three logos by two signs: the tint, which tells the state that ran last, and the
// address of the atlas texture, which tells where a picture went. Durations are differences of
// gameTime().
TEST_F(ShellScenes, LogosFollowOneAnotherWithTheirTimesAndSwapStates)
{
    if (!hasDisplay())
        GTEST_SKIP() << "pictures need textures: OpenGL on an X display";
    CGameDriver& game = start();
    EXPECT_EQ(game.currentSceneClass(), "GLogosScene");
    // The logos scene is current before it has chosen a picture, and its remaining time is 0 until
    // then. Waiting for the class alone would stop too early for the checks below.
    ASSERT_TRUE(game.advanceUntil([&] { return current<GLogosScene>() && current<GLogosScene>()->getRemaining() > 0; }));
    GLogosScene* logos = current<GLogosScene>();
    ASSERT_NE(logos->getCurrentSprite(), nullptr);
    ASSERT_NE(logos->getPreviousSprite(), nullptr);

    // The first picture: "Logo2" plays "Swap0", "Logo1" plays "Swap" and
    // takes the empty picture.
    EXPECT_EQ(tint("Scene/Logo2"), kSwap0Tint);
    EXPECT_EQ(tint("Scene/Logo1"), kLogo1SwapTint);
    EXPECT_EQ(texture("Scene/Logo1"), nullptr);
    EXPECT_TRUE(logos->isSkippable());
    EXPECT_EQ(GLogosScene::getPreloadStagesRun(), 1u);
    // Kept to compare by address: when the second picture comes, "Logo1" must hold this very
    // texture, handed over from "Logo2".
    scene::SAtlasTexture* first = texture("Scene/Logo2");
    if (hasDisplay())
    {
        EXPECT_NE(first, nullptr);
    }

    // 600 ms later the second picture replaces it.
    const u32 shown = game.gameTime();
    ASSERT_TRUE(game.advanceUntil([&] { return tint("Scene/Logo2") == kLogo2SwapTint; }, 2000));
    const u32 firstTime = game.gameTime() - shown;
    EXPECT_GE(firstTime, 600u);
    // The change may come up to 45 ms late, so 600 to 645 ms passes.
    EXPECT_LE(firstTime, 600u + 30u + 15u);
    EXPECT_EQ(texture("Scene/Logo1"), first);
    EXPECT_FALSE(logos->isSkippable());
    EXPECT_EQ(GLogosScene::getPreloadStagesRun(), 2u);

    // The second picture is not skippable: a click is taken and changes
    // nothing.
    game.click(500, 300);
    // Three signs that the click did nothing: time is left, one logo still waits in the list (two
    // of three were taken), and the log has no line about a cut.
    EXPECT_GT(logos->getRemaining(), 0);
    EXPECT_EQ(game.controller()->getLogosConfig()->getLogos().size(), 1u);
    EXPECT_EQ(game.logText().find("Logo cut short"), std::string::npos);

    // It ends after its 300 ms; the third (0 ms) lasts one task run; then
    // the last picture moves to "Logo1" and "Logo2" is emptied.
    ASSERT_TRUE(game.advanceUntil([&] { return logos->isFinished(); }, 2000));
    EXPECT_EQ(texture("Scene/Logo2"), nullptr);
    EXPECT_EQ(GLogosScene::getPreloadStagesRun(), 3u);

    // One second later the intro replaces the logos.
    const u32 finished = game.gameTime();
    ASSERT_TRUE(game.advanceUntil([&] { return current<GIntroScene>() != nullptr; }, 3000));
    EXPECT_GE(game.gameTime() - finished, 1000u);
    // The one-second pause may overrun by 60 ms, so 1000 to 1060 ms passes.
    EXPECT_LE(game.gameTime() - finished, 1000u + 30u + 30u);
}

TEST_F(ShellScenes, TheFirstPictureIsChosenOnceTheFirstFrameIsOnTheScreen)
{
    if (!hasDisplay())
        GTEST_SKIP() << "pictures need textures: OpenGL on an X display";
    CGameDriver& game = start();
    // Stops at the first presented frame. The checks that follow describe the scene at that
    // moment, so no time may be advanced between them and this wait.
    ASSERT_TRUE(game.advanceUntil([&] { return game.controller()->getFramesPresented() > 0; }));
    // The first frame shows the backdrop alone: the picture fades in from
    // transparent, so nothing of it is made before that frame.
    EXPECT_EQ(texture("Scene/Logo2"), nullptr);
    EXPECT_EQ(current<GLogosScene>()->getRemaining(), 0);
    // The counter is static and tests may share a process, so 0 here also requires that a new
    // start does not carry over the stages of an earlier one.
    EXPECT_EQ(GLogosScene::getPreloadStagesRun(), 0u);
    // It follows with the next update, with its whole time to show.
    ASSERT_TRUE(game.advanceUntil([&] { return texture("Scene/Logo2") != nullptr; }, 100));
    // Exactly 600: the time spent before the first frame must not be taken off the picture's own
    // time.
    EXPECT_EQ(current<GLogosScene>()->getRemaining(), 600);
    EXPECT_EQ(tint("Scene/Logo2"), kSwap0Tint);
}

TEST_F(ShellScenes, AClickCutsASkippablePictureShort)
{
    if (!hasDisplay())
        GTEST_SKIP() << "pictures need textures: OpenGL on an X display";
    CGameDriver& game = start();
    ASSERT_TRUE(game.advanceUntil([&] { return current<GLogosScene>() && current<GLogosScene>()->getRemaining() > 0; }));
    GLogosScene* logos = current<GLogosScene>();
    // The full 600 ms are still to run at the click, so a change within 200 ms can only come from
    // the click and not from the time running out.
    EXPECT_EQ(logos->getRemaining(), 600);
    const u32 clicked = game.gameTime();
    game.click(10, 10);
    ASSERT_TRUE(game.advanceUntil([&] { return tint("Scene/Logo2") == kLogo2SwapTint; }, 200));
    EXPECT_LT(game.gameTime() - clicked, 200u);
    // The log names the picture cut short.
    EXPECT_NE(game.logText().find("Logo cut short: images/logos/one.png"), std::string::npos) << game.logText();
}

// An absent list is not an error for the start: the logos scene still opens, finishes without
// showing a picture and keeps its one-second pause. No display is needed, as no texture is
// checked.
TEST_F(ShellScenes, WithoutLogosFileTheIntroFollowsAfterOneSecond)
{
    m_data->remove("logos/Logos.xml");
    CGameDriver& game = start();
    EXPECT_NE(game.logText().find("Configuration file not found: logos/Logos.xml"), std::string::npos);
    ASSERT_TRUE(game.advanceUntil([&] { return current<GLogosScene>() && current<GLogosScene>()->isFinished(); }));
    const u32 finished = game.gameTime();
    ASSERT_NE(waitForIntro(), nullptr);
    EXPECT_GE(game.gameTime() - finished, 1000u);
}

TEST_F(ShellScenes, WithoutLogosSceneTheGameGoesOnToTheIntro)
{
    m_data->remove("scenes/LogosScene.kscn");
    CGameDriver& game = start();
    EXPECT_NE(game.logText().find("scenes/LogosScene.kscn"), std::string::npos);
    // Checked straight after start() with no time advanced: the intro takes the place of the logos
    // scene within the start itself.
    EXPECT_EQ(game.currentSceneClass(), "GIntroScene");
    ASSERT_TRUE(game.advanceUntil([&] { return game.currentSceneClass() == "SceneNode"; }));
}

// Takes the first start's table through a real run. The logos list is removed so that the intro
// comes sooner; step times, bar and loaded content are then checked against the weights 20, 10,
// 10, 20 and 0.
TEST_F(ShellScenes, FirstIntroLoadsInFiveStepsAndReachesTheMainMenu)
{
    m_data->remove("logos/Logos.xml");
    CGameDriver& game = start();
    GIntroScene* intro = waitForIntro();
    ASSERT_NE(intro, nullptr);
    // The step count is 0 until the intro has picked its table. Game time is taken right after
    // that, as the zero point for the step times.
    ASSERT_TRUE(game.advanceUntil([&] { return intro->getStepCount() > 0; }));
    const u32 entered = game.gameTime();
    EXPECT_EQ(intro->getStepCount(), 5u);
    EXPECT_EQ(intro->getTotalWeight(), 60.0f);
    // The flag is already down while the first start's own steps are still running, so an intro
    // opened later gets the shorter table.
    EXPECT_FALSE(GIntroScene::isFirstStart());
    // No menu templates yet: they come with the fourth step, and their presence after the run
    // shows that it did its work.
    EXPECT_EQ(game.controller()->getSceneManager()->getTemplateCollection(), nullptr);

    // Steps come one per task run after more than 200 ms; the bar follows
    // in twentieths of the whole and never passes the steps already run.
    std::vector<u32> stepTimes;
    scene::CBaseNode* empty = game.findNode("Scene/ProgressEmpty");
    scene::CBaseNode* fill = game.findNode("Scene/Progress");
    ASSERT_NE(empty, nullptr);
    ASSERT_NE(fill, nullptr);
    f32 lastFill = 0.0f;
    u32 lastIndex = 0;
    // The time limit ends the loop if the intro gets stuck; the checks after it then fail instead
    // of the test hanging.
    while (current<GIntroScene>() == intro && game.gameTime() - entered < 5000)
    {
        game.frame();
        // The frame just run may have replaced the intro. Its pointer and the bar's node must not
        // be read after that, so this check comes before the reads below.
        if (current<GIntroScene>() != intro)
            break;
        if (intro->getStepIndex() != lastIndex)
        {
            // Notes when the index moved on. The first entry is the end of the first step, counted
            // from "entered".
            lastIndex = intro->getStepIndex();
            stepTimes.push_back(game.gameTime() - entered);
        }
        EXPECT_LE(intro->getDisplayedProgress(), intro->getTargetProgress());
        const f32 width = fill->getBoundsRef().x;
        EXPECT_GE(width, lastFill);
        // The bar is 400 wide at the full weight of 60, so a displayed progress of 15 gives a
        // width of 100.
        EXPECT_NEAR(width, 400.0f * intro->getDisplayedProgress() / 60.0f, 0.01f);
        lastFill = width;
        // At index 4 the four loading steps are done, 20+10+10+20 = 60. The last step weighs
        // nothing, so the target is already the whole.
        if (lastIndex == 4)
        {
            EXPECT_EQ(intro->getTargetProgress(), 60.0f);
        }
    }
    // Four of the five steps are enough: the last one leads to the menu, and the loop breaks
    // before noting a time once the scene has changed. This also guards the access to stepTimes[0]
    // below.
    ASSERT_GE(stepTimes.size(), 4u);
    EXPECT_GT(stepTimes[0], 200u);
    EXPECT_LE(stepTimes[0], 200u + 30u + 15u);
    for (size_t i = 1; i < stepTimes.size(); ++i)
        EXPECT_GT(stepTimes[i] - stepTimes[i - 1], 200u);
    // The bar was seen completely full in a frame before the intro left, not just close to it.
    EXPECT_EQ(lastFill, 400.0f);

    // What the steps loaded stays: the cues, the four fonts, the menu
    // templates.
    EXPECT_EQ(game.registeredCueCount(), 2u);
    EXPECT_EQ(game.controller()->getKeptFontCount(), 4u);
    scene::CTemplateCollectionNode* templates = game.controller()->getSceneManager()->getTemplateCollection();
    ASSERT_NE(templates, nullptr);
    ASSERT_TRUE(game.advanceUntil([&] { return game.currentSceneClass() == "SceneNode"; }));
    EXPECT_EQ(game.text("Scene/Title"), "Nimbara Test");
    EXPECT_TRUE(game.isVisible("Scene/Title"));
}

TEST_F(ShellScenes, LaterStartIntroRunsTheMenuSteps)
{
    m_data->remove("logos/Logos.xml");
    CGameDriver& game = start();
    ASSERT_NE(waitForIntro(), nullptr);
    // The first intro has to be over before the second is asked for, or waitForIntro() would
    // return the first one.
    ASSERT_TRUE(game.advanceUntil([&] { return game.currentSceneClass() == "SceneNode"; }));

    // A bare scene without content that is not made current; it serves just to call
    // openIntroScene() the way a game scene does.
    auto opener = core::adopt(new GBaseScene(content::SContentRef(), nullptr, game.controller()->getSceneManager()));
    ASSERT_TRUE(opener->openIntroScene(GIntroScene::MODE_START));
    GIntroScene* intro = waitForIntro();
    ASSERT_NE(intro, nullptr);
    ASSERT_TRUE(game.advanceUntil([&] { return intro->getStepCount() > 0; }));
    // Sound pack and fonts are left out because the first start has loaded them; the steps that
    // remain weigh 20+20+0 = 40.
    EXPECT_EQ(intro->getStepCount(), 3u);
    EXPECT_EQ(intro->getTotalWeight(), 40.0f);
    ASSERT_TRUE(game.advanceUntil([&] { return game.currentSceneClass() == "SceneNode"; }));
}

// Reads the static step table directly, with no driver, data or display. It pins names, order and
// weights, which the running intros above and below depend on.
TEST(ShellIntroSteps, EveryModeHasItsStepsAndWeights)
{
    struct SCase
    {
        s32 mode;
        bool first;
        std::vector<std::string> steps;
        std::vector<f32> weights;
        // Written out instead of summed from the weights, so a slip in the expected list shows up
        // as well. For mode 4 it is five times 20, plus 10, plus 0 = 110.
        f32 total;
    };
    const std::vector<SCase> cases = {
        {0, true, {"loadSoundPack", "loadFonts", "loadMainMenuAtlases", "loadMenuTemplates", "goToMainMenu"},
         {20, 10, 10, 20, 0}, 60},
        {0, false, {"loadMainMenuAtlases", "loadMenuTemplates", "goToMainMenu"}, {20, 20, 0}, 40},
        {1, false, {"loadMainMenuAtlases", "loadMenuTemplates", "goToMainMenu"}, {20, 20, 0}, 40},
        {2, false, {"loadMainMenuAtlases", "loadMenuTemplates", "goToMap"}, {20, 20, 0}, 40},
        {3, false, {"loadCartoonAtlases", "loadMenuTemplates", "goToCartoon"}, {20, 20, 0}, 40},
        {4,
         false,
         {"loadPeoplesAtlases", "loadBuildingsAtlases", "loadInterfaceAtlases", "loadWeatherAtlases",
          "loadObjectsAtlases", "loadGameTemplates", "goToGame"},
         {20, 20, 20, 20, 20, 10, 0},
         110},
        // A mode no opener passes falls back to the menu steps.
        {9, false, {"loadMainMenuAtlases", "loadMenuTemplates", "goToMainMenu"}, {20, 20, 0}, 40},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.mode);
        u32 count = 0;
        const GIntroScene::SStep* steps = GIntroScene::getStepTable(c.mode, c.first, count);
        // Fatal on purpose of the loop below, which uses the table's count to index the expected
        // lists.
        ASSERT_EQ(count, c.steps.size());
        f32 total = 0;
        // "shared" must be true for just two entries, "loadSoundPack" and "loadFonts" in mode 0 on
        // a first start, and false in the other rows.
        for (u32 i = 0; i < count; ++i)
        {
            EXPECT_EQ(steps[i].name, c.steps[i]);
            EXPECT_EQ(steps[i].weight, c.weights[i]);
            // The program's start content (what a tool loads at once) leads
            // the first start's table.
            EXPECT_EQ(steps[i].shared, c.mode == 0 && c.first && i < 2) << steps[i].name;
            total += steps[i].weight;
        }
        EXPECT_EQ(total, c.total);
    }
}

// The loading screen never stays for good: a level whose file is missing
// is stopped, and the way back (the map, missing in this data too) ends on
// the main menu, with both told.
TEST_F(ShellScenes, LevelIntroWithoutTheLevelFileLeavesForTheMenusSayingSo)
{
    m_data->remove("logos/Logos.xml");
    CGameDriver& game = start();
    ASSERT_NE(waitForIntro(), nullptr);
    ASSERT_TRUE(game.advanceUntil([&] { return game.currentSceneClass() == "SceneNode"; }));

    // The index counts from zero while the file names count from one, so 49 leads to
    // scenes/Scene50.kscn, the name expected in the log. It is set before the intro that reads it
    // opens.
    game.controller()->setLevelIndex(49);
    auto opener = core::adopt(new GBaseScene(content::SContentRef(), nullptr, game.controller()->getSceneManager()));
    ASSERT_TRUE(opener->openIntroScene(GIntroScene::MODE_LEVEL));
    GIntroScene* intro = waitForIntro();
    ASSERT_NE(intro, nullptr);
    // Index 7 means that the seven steps of the level table have run, the last being "goToGame".
    // The atlas files are missing from this data, yet the steps still go through to the end.
    ASSERT_TRUE(game.advanceUntil([&] { return intro->getStepIndex() == 7; }, 5000));
    EXPECT_EQ(intro->getTotalWeight(), 110.0f);
    ASSERT_TRUE(game.advanceUntil([&] { return game.currentSceneClass() == "SceneNode"; }, 5000));
    const std::string log = game.logText();
    EXPECT_NE(log.find("---------___NNNNAAAAAV TO GAME"), std::string::npos);
    EXPECT_NE(log.find("------ 111"), std::string::npos);
    EXPECT_NE(log.find("Level file is missing or damaged (it is missing), the level is stopped: scenes/Scene50.kscn"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("A file the menus need is missing or damaged: scenes/MapScene.kscn (it is missing)"),
              std::string::npos)
        << log;
    // "------ 111" is in the log and "------ 222" is not: with the level file missing, the way
    // into the game breaks off between the two.
    EXPECT_EQ(log.find("------ 222"), std::string::npos);
    EXPECT_NE(log.find("atlasCollection/atlasCollectionPeoples.xml"), std::string::npos);
    // The level must not be left half open: the second scene manager holds no scene once the menu
    // is back.
    EXPECT_EQ(game.controller()->getSecondSceneManager()->getCurrentScene(), nullptr);
    EXPECT_TRUE(game.controller()->hasWaitingNotice()) << "told over the next screen of the game's own";
}

TEST_F(ShellScenes, LoadingLevelSceneLoadsOneCollectionEveryHalfSecond)
{
    m_data->write("scenes/LoadingLevelScene.kscn",
                  "<SceneNode Type=\"GLoadingLevelScene\">\n"
                  "  <SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"Scene\"/></Properties>\n"
                  "    <SceneNode Type=\"SpriteNode\"><Properties><string Name=\"Name\" Value=\"ProgressEmpty\"/>"
                  "<vector3d Name=\"Bounds\" Value=\"300;20;0\"/></Properties></SceneNode>\n"
                  "    <SceneNode Type=\"SpriteNode\"><Properties><string Name=\"Name\" Value=\"Progress\"/>"
                  "</Properties></SceneNode>\n"
                  "  </SceneNode>\n</SceneNode>\n");
    // With the main menu's collection from the shell data, three of the scene's six collections
    // now exist. The tests below use the other three as missing files.
    for (const char* name : {"Weather", "Peoples"})
        m_data->write(std::string("atlasCollection/atlasCollection") + name + ".xml",
                      "<AtlasTextureCollection><a f=\"../images/bar.png\"/><t n=\"" + std::string(name) +
                          "_bar\" r=\"0 0 16 16\"/></AtlasTextureCollection>");
    m_data->remove("logos/Logos.xml");
    CGameDriver& game = start();
    GGameController* controller = game.controller();
    auto loaded = core::adopt<content::IContentObject>(controller->getContentManager()->getContent(
        content::CT_SCENE_NODE, core::stringw(u"scenes/LoadingLevelScene.kscn"), false));
    // The content object is first cast across to a node and then narrowed to the scene's class; a
    // file with another root gives null and stops the test.
    auto* loading = scene::nodeCast<GLoadingLevelScene>(dynamic_cast<scene::CBaseNode*>(loaded.get()));
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->getTotal(), 3000.0f);
    EXPECT_EQ(loading->getElapsed(), 1.0f);
    ASSERT_EQ(loading->getCollectionNames().size(), 6u);
    // Taken before the scene runs, so the checks count what this scene adds and not what the start
    // already keeps.
    const u32 keptBefore = controller->getKeptAtlasCollectionCount();
    // The scene manager gets the scene before "loaded" lets go of it. The pointer "loading" is
    // used to the end of the test and relies on the manager keeping the scene alive.
    controller->getSceneManager()->setScene(loading);
    loaded.reset();

    // The first collection on the first run, then one every 500 ms; the
    // missing ones are passed over.
    ASSERT_TRUE(game.advanceUntil([&] { return loading->getNext() == 1; }, 500));
    const u32 first = game.gameTime();
    EXPECT_EQ(controller->getKeptAtlasCollectionCount(), keptBefore + 1);
    ASSERT_TRUE(game.advanceUntil([&] { return loading->getNext() == 2; }, 1000));
    // 30 ms below the nominal 500 is accepted, as both moments are seen at the end of an advance.
    EXPECT_GE(game.gameTime() - first, 470u);
    EXPECT_EQ(controller->getKeptAtlasCollectionCount(), keptBefore + 2);
    // getNext() counts names tried, found or not, so it reaches 6 while the kept count rises by
    // just 3.
    ASSERT_TRUE(game.advanceUntil([&] { return loading->getNext() == 6; }, 3000));
    // Weather, peoples and the main menu's collection exist.
    EXPECT_EQ(controller->getKeptAtlasCollectionCount(), keptBefore + 3);
    const std::string log = game.logText();
    EXPECT_NE(log.find(">>add atlasCollection/atlasCollectionWeather.xml"), std::string::npos);
    EXPECT_NE(log.find(">>add atlasCollection/atlasCollectionPeoples.xml"), std::string::npos);

    // The bar follows the time; the menu here is not a choice-level scene,
    // so the loading screen stays and tries again.
    scene::CBaseNode* fill = game.findNode("Scene/Progress");
    ASSERT_NE(fill, nullptr);
    // The width is 300 at 3000 ms, so 1500 ms elapsed gives 150.
    EXPECT_NEAR(fill->getBoundsRef().x, 300.0f * loading->getElapsed() / 3000.0f, 0.5f);
    // Takes the elapsed time past the total of 3000, the point where the scene would leave if it
    // had a fitting menu to go to.
    game.advance(1500);
    EXPECT_EQ(current<GLoadingLevelScene>(), loading);
    EXPECT_GT(loading->getElapsed(), 3000.0f);
}

// Runs the start on the real built data with a driver of its own, outside the fixture, and is
// skipped where that data has not been built.
TEST(ShellOnBuiltData, TheStartReachesTheMainMenuAndItsButtonsAnswerThePointer)
{
    const std::filesystem::path data = game::test::builtDataDir();
    if (data.empty())
        GTEST_SKIP() << "no built game data";
    CGameDriver::SOptions options;
    options.dataDir = data;
    options.name = "built-start";
    CGameDriver game(options);
    ASSERT_TRUE(game.start());
    // A player is chosen, so the menu opens without the player scenes over it.
    ketra::CProfileManager* profiles = game.device()->getProfileManager();
    // Has to happen before the menu opens, which is why it stands between start() and the waits.
    ASSERT_TRUE(profiles->addProfile(core::stringw(u"Robin")));
    ASSERT_TRUE(profiles->setActiveProfile(0u));
    EXPECT_EQ(game.currentSceneClass(), "GLogosScene");
    ASSERT_TRUE(game.advanceUntil([&] { return game.currentSceneClass() == "GIntroScene"; }, 10000));
    // The built main menu has this class, unlike the plain "SceneNode" of the shell data.
    ASSERT_TRUE(game.advanceUntil([&] { return game.currentSceneClass() == "GChoiceLevelScene"; }, 5000));
    // Every cue of the pack, the four fonts and the menu's templates stay.
    EXPECT_GE(game.registeredCueCount(), 70u);
    EXPECT_EQ(game.controller()->getKeptFontCount(), 4u);
    EXPECT_NE(game.controller()->getSceneManager()->getTemplateCollection(), nullptr);
    game.advance(1000);

    auto* play = scene::nodeCast<scene::CButtonNode>(game.findNode("Scene/GameButton"));
    ASSERT_NE(play, nullptr);
    ASSERT_NE(play->getTextPart(), nullptr);
    EXPECT_EQ(play->getTextPart()->getShownText(), core::stringw(u"Play"));
    f32 x = 0, y = 0;
    ASSERT_TRUE(game.nodeCentre("Scene/GameButton", x, y));
    // 683 is half of 1366, the scene width, so the button is centred across the screen.
    EXPECT_NEAR(x, 683.0f, 1.0f);
    EXPECT_NEAR(y, 358.0f, 1.0f);
    game.mouseMove(static_cast<s32>(x), static_cast<s32>(y));
    // Hover is worked out while the game runs, so time has to pass after each move before it can
    // be read.
    game.advance(100);
    EXPECT_TRUE(play->isHovered());
    game.mouseMove(10, 10);
    game.advance(100);
    EXPECT_FALSE(play->isHovered());
}

TEST_F(ShellScenes, GameScenesSoundTheirButtonsOnHoverAndClick)
{
    if (!hasDisplay())
        GTEST_SKIP() << "buttons are hit on their pictures: OpenGL on an X display";
    m_data->remove("logos/Logos.xml");
    CGameDriver& game = start();
    ASSERT_NE(waitForIntro(), nullptr);
    // The pass through the intro is needed: its steps load the sound pack and the "menu_button"
    // template that the button scene uses.
    ASSERT_TRUE(game.advanceUntil([&] { return game.currentSceneClass() == "SceneNode"; }));
    EXPECT_EQ(game.registeredCueCount(), 2u);

    auto loaded = core::adopt<content::IContentObject>(game.controller()->getContentManager()->getContent(
        content::CT_SCENE_NODE, core::stringw(u"scenes/ButtonScene.kscn"), false));
    // The file's root is a GLoadingLevelScene, taken here as its base GBaseScene, whose button
    // sounds are under test.
    auto* scene = scene::nodeCast<GBaseScene>(dynamic_cast<scene::CBaseNode*>(loaded.get()));
    ASSERT_NE(scene, nullptr);
    game.controller()->getSceneManager()->setScene(scene);
    loaded.reset();
    // Being current is not enough; the scene must also be attached before its buttons are tried.
    ASSERT_TRUE(game.advanceUntil([&] { return current<GBaseScene>() == scene && scene->isAttached(); }));

    f32 x = 0, y = 0;
    ASSERT_TRUE(game.nodeCentre("Scene/Ok", x, y));
    // Counts over the whole list of cues played so far, so a new sound shows as a rise above an
    // earlier count.
    auto hits = [&] { return std::count(game.cuesPlayed().begin(), game.cuesPlayed().end(), std::string("Hit")); };
    // The second turn shows that leaving the button makes it ready to sound again, not just once
    // per scene.
    for (int turn = 0; turn < 2; ++turn)
    {
        // Off the button, then over it: "Hit".
        game.mouseMove(5, 5);
        game.advance(100);
        // Taken after the pointer has left the button, so a sound from the earlier turn is not
        // mistaken for the new one.
        const auto before = hits();
        game.mouseMove(static_cast<s32>(x), static_cast<s32>(y));
        ASSERT_TRUE(game.advanceUntil([&] { return hits() > before; }, 1000));
    }
    // A click: "ButtonClick".
    ASSERT_TRUE(game.press("Scene/Ok"));
    // The last cue can be read without checking for an empty list, since the turns above have
    // already required a "Hit".
    ASSERT_TRUE(game.advanceUntil([&] { return game.cuesPlayed().back() == "ButtonClick"; }, 1000));
}

// Without the screen it leads to, the loading screen leaves for the next
// one there is (the cartoon for the map, the map for the main menu), and
// says which file is missing.
TEST_F(ShellScenes, MapAndCartoonIntrosLoadTheirStepsAndLeaveWhenTheSceneIsMissing)
{
    m_data->remove("logos/Logos.xml");
    CGameDriver& game = start();
    ASSERT_NE(waitForIntro(), nullptr);
    ASSERT_TRUE(game.advanceUntil([&] { return game.currentSceneClass() == "SceneNode"; }));
    struct SCase
    {
        s32 mode;
        const char* scene;
        // The map's steps load the main menu atlases, which exist here, so 1 is kept; the
        // cartoon's own atlases do not exist, so 0.
        u32 keptCollections;
    };
    // Only the main menu's collection exists in this data.
    for (const SCase& c : {SCase{GIntroScene::MODE_MAP, "scenes/MapScene.kscn", 1u},
                           SCase{GIntroScene::MODE_CARTOON, "scenes/CartoonScene.kscn", 0u}})
    {
        SCOPED_TRACE(c.scene);
        auto opener =
            core::adopt(new GBaseScene(content::SContentRef(), nullptr, game.controller()->getSceneManager()));
        ASSERT_TRUE(opener->openIntroScene(c.mode));
        GIntroScene* intro = waitForIntro();
        ASSERT_NE(intro, nullptr);
        // Index 2 means that both loading steps are done and the step that changes scene is still
        // to come, so the intro can still be read.
        ASSERT_TRUE(game.advanceUntil([&] { return intro->getStepIndex() == 2; }, 3000));
        EXPECT_EQ(intro->getStepCount(), 3u);
        EXPECT_EQ(intro->getTotalWeight(), 40.0f);
        EXPECT_EQ(intro->getKeptAtlasCollectionCount(), c.keptCollections);
        EXPECT_NE(game.controller()->getSceneManager()->getTemplateCollection(), nullptr);
        // Both cases end on the main menu: the map goes there directly, the cartoon by way of the
        // map, which is missing too.
        ASSERT_TRUE(game.advanceUntil([&] { return game.currentSceneClass() == "SceneNode"; }, 3000));
        EXPECT_NE(game.logText().find(std::string("A file the menus need is missing or damaged: ") + c.scene +
                                      " (it is missing)"),
                  std::string::npos);
    }
}

TEST_F(ShellScenes, TheDriverReadsTheSavedProfileBack)
{
    CGameDriver& game = start();
    CProfileManager* profiles = game.device()->getProfileManager();
    // On a small desktop the start saved the full-screen choice.
    if (hasDisplay())
    {
        EXPECT_NE(game.decodedUserProfile().find("<bool Name=\"FullScreen\" Value=\"true\""), std::string::npos);
    }
    ASSERT_TRUE(profiles->addProfile(core::stringw(u"Ada")));
    ASSERT_TRUE(profiles->setActiveProfile(core::stringw(u"Ada")));
    // The change lives in memory until saveUserProfiles() writes it. decodedUserProfile() is read
    // after that and must show both the active mark and the number.
    profiles->getActiveProfile()->setInt("Level2", 3);
    ASSERT_TRUE(profiles->saveUserProfiles());
    const std::string text = game.decodedUserProfile();
    EXPECT_NE(text.find("<Profile Name=\"Ada\" Active=\"true\">"), std::string::npos) << text;
    EXPECT_NE(text.find("<int Name=\"Level2\" Value=\"3\""), std::string::npos) << text;
}

// An intro that does not open (missing, or a root of no known class) is
// tried once when the logos end: one line names the file and why, and the
// game goes on to the main menu instead of leaving the player before an
// empty picture.
TEST_F(ShellScenes, AnIntroThatDoesNotOpenIsReportedOnceAndTheMainMenuFollows)
{
    struct SCase
    {
        const char* what;
        const char* intro; // null: no file
        const char* line;
    };
    const SCase cases[] = {
        {"missing", nullptr,
         "The loading screen cannot be opened, a file it needs is missing or damaged (it is missing): "
         "scenes/IntroScene.kscn"},
        {"a root of no known class",
         "<?xml version=\"1.0\"?>\n<SceneNode Type=\"GNoSuchScene\">\n  <SceneNode Type=\"BaseNode\"><Properties>"
         "<string Name=\"Name\" Value=\"Scene\"/></Properties></SceneNode>\n</SceneNode>\n",
         "The loading screen cannot be opened, a file it needs is missing or damaged (its scene is of no known "
         "class): scenes/IntroScene.kscn"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The file is changed before start(), so the new game of this round meets it from the
        // beginning.
        if (c.intro)
            m_data->write("scenes/IntroScene.kscn", c.intro);
        else
            m_data->remove("scenes/IntroScene.kscn");
        CGameDriver& game = start();
        ASSERT_TRUE(game.advanceUntil([&] { return game.currentSceneClass() == "SceneNode"; }, 20000))
            << game.currentSceneClass();
        // Long after, the intro has not been asked for again.
        game.advance(20000);
        const std::string log = game.logText();
        auto count = [&log](const std::string& text) {
            size_t n = 0;
            // Searching on from at + 1 moves past the match just found, so the loop ends; a text
            // that does not occur gives 0.
            for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
                ++n;
            return n;
        };
        EXPECT_EQ(count(c.line), 1u) << log;
        // Counts the opening words alone, so a second report with a different reason or file would
        // be noticed too.
        EXPECT_EQ(count("The loading screen cannot be opened"), 1u) << log;
        EXPECT_EQ(game.currentSceneClass(), "SceneNode");
        // Ends this game so that the next round's start() gets a new driver. The second round
        // again expects a count of 1, so the log must not carry over either.
        m_driver.reset();
    }
}
} // namespace
