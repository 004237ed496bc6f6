// The main menu, the options, the quit dialogs, the game menu and the
// credits, driven through the real game controller.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/SoundManager.h"
#include "engine/content/ContentManager.h"
#include "engine/core/Cursor.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Utf8.h"
#include "engine/device/KetraDevice.h"
#include "engine/device/VideoModeList.h"
#include "engine/gui/ButtonNode.h"
#include "engine/gui/SliderNode.h"
#include "engine/io/Profile.h"
#include "engine/io/ProfileManager.h"
#include "engine/io/VirtualFile.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/SceneManager.h"
#include "game/shell/AuthorsScene.h"
#include "game/shell/ChoiceLevelScene.h"
#include "game/shell/GameController.h"
#include "game/shell/GameMenuScene.h"
#include "game/shell/IntroScene.h"
#include "game/shell/LogosScene.h"
#include "game/shell/OptionsScene.h"
#include "game/shell/ProfileNotices.h"
#include "game/shell/QuitScene.h"
#include "tests/game/driver/GameDriver.h"
#include "tests/game/shell/MenuFixture.h"

using namespace ketra;
using namespace game;
using game::test::CDataFixture;
using game::test::CGameDriver;
namespace menu = game::test::menu;

namespace
{
// Stands in for the map of levels: the menu accepts a scene of this id.
class GTestMapScene : public GBaseScene
{
    KETRA_NODE_TYPE_IDENTITY(TypeIds::MapScene, GBaseScene, "GMapScene")

public:
    using GBaseScene::GBaseScene;
    scene::CBaseNode* clone(scene::CBaseNode* parent = nullptr,
                            scene::CSceneManager* sceneManager = nullptr) const override
    {
        return scene::cloneNode(*this, parent, sceneManager);
    }
};

// Reads a tint such as "ff00ff00" as a hexadecimal number, here 0xff00ff00, so that it can be
// compared with a node's packed colour. Eight digits fit in an unsigned long on every platform.
// Text that does not begin with a hexadecimal digit makes stoul throw, which fails the test.
u32 colour(const char* text)
{
    return static_cast<u32>(std::stoul(text, nullptr, 16));
}

// Adds to the menu fixture what these tests read back: the tints that show which state or
// transition ran, the cues played, the saved profile text and window points inside nodes. The
// helpers go through m_driver, so a test has to make a driver, by startAtMenu or driver(), before
// it calls them.
class MenuScenes : public game::test::CMenuGameTest
{
protected:
    // The folder that holds the user's profile.dat, inside the driver's working folder. Tests that
    // plant a save file call driver() first, so that this path exists as a name, then create the
    // folder, and only then start the game, which reads the file as it starts.
    std::filesystem::path userFolder() const
    {
        return m_driver->workingFolder() / "user" / "BrennickEntertainment" / "BrennickNorth" / "Nimbara2";
    }

    // Starts the game with an active player of that name (none for an
    // empty name) and waits for the main menu to take input.
    CGameDriver& startAtMenu(const std::u16string& player = u"Anna", const std::string& menuName = "MainMenu")
    {
        // A driver the test has already made is used as it is, which lets a test choose its own
        // options first; otherwise a new one is made. A test that wants a fresh game in the same
        // body must reset m_driver before it calls this again.
        CGameDriver& game = m_driver ? *m_driver : driver();
        // EXPECT is used because the ASSERT macros return without a value, which does not compile
        // in a function that returns a reference. A failed start is therefore reported, but the
        // function runs on.
        EXPECT_TRUE(game.start());
        parkPointer();
        if (!player.empty())
        {
            profiles()->addProfile(core::stringw(player.c_str()));
            // The player just added is taken to be the last in the list, so its index is the count
            // less one: with one player that is 0. This has to happen before the menu comes up,
            // since the greeting shows the active player.
            profiles()->setActiveProfile(profiles()->getProfileCount() - 1);
        }
        // The long limit covers the whole start, through the logos and the loading screen. A
        // caller names another scene when the menu is not what ends up on top, as with "Notice"
        // for a damaged menu file or "MainMenuScene" for the built data.
        EXPECT_TRUE(waitFor(menuName, 30000));
        return game;
    }

    // The per-user profile file as text (it is written in 16-bit text).
    std::string savedProfiles() const
    {
        std::string text = m_driver->decodedUserProfile();
        // In 16-bit text each plain Latin letter is followed by a zero byte, so "Anna" is stored
        // as A, 0, n, 0, n, 0, a, 0. Dropping the zeros leaves text that find can search. This
        // holds for ASCII only; other letters do not come out readable.
        text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
        return text;
    }

    template <class T>
    T* current() const
    {
        // Null when the scene on top is of another class, so it also serves as a test of the
        // class, as in the waits for the intro. It is looked up anew on each call: keep the
        // pointer only while that scene stays on the stack.
        return scene::nodeCast<T>(static_cast<scene::CBaseNode*>(m_driver->currentScene()));
    }

    // A missing node gives 0, which is none of the fixture's tints, so a comparison with one of
    // them fails with a plain message instead of crashing.
    u32 tintOf(scene::CBaseNode* node) const { return node ? node->getTintColor().color : 0u; }
    // The transition state a scene played last (see the fixture's "Mark").
    u32 transitionOf(scene::CBaseNode* scene) const
    {
        // A scene passes its transition states to its children, and "Mark" has a different tint
        // for each. The tint stays after the transition has ended, so this can be read at rest and
        // tells the last one played, not whether one is running.
        return tintOf(scene ? scene->findChild(core::NameId("Mark"), 1) : nullptr);
    }
    u32 tint(const std::string& path) const { return tintOf(m_driver->findNode(path)); }

    // A window point at a fraction of a node's bounds.
    void pointIn(const std::string& path, f32 fx, f32 fy, s32& x, s32& y) const
    {
        scene::CBaseNode* node = m_driver->findNode(path);
        ASSERT_NE(node, nullptr) << path;
        // The transformation is brought up to date first, because a node that moved since the last
        // frame would otherwise give its old place. When the node is missing, the ASSERT above
        // leaves only this helper: x and y keep the caller's values and the test goes on.
        node->updateAbsoluteTransformationNow();
        // The fractions are of the node's own size, measured from its corner. For the chest, 100
        // by 100 at 100;600, the fractions 0.5 and 0.5 give the local point 50,50, which the
        // transformation turns into 150,650 when the parents neither move nor scale it.
        core::vector2df point(node->getBoundsRef().x * fx, node->getBoundsRef().y * fy);
        node->getAbsoluteTransformation().transformVector(point);
        x = static_cast<s32>(point.x);
        y = static_cast<s32>(point.y);
    }

    // Counts over the whole run of the driver, since the list of played cues is not cleared here.
    // A test that cares about one action takes the count before it and compares the difference.
    size_t countCue(const std::string& cue) const
    {
        const auto& played = m_driver->cuesPlayed();
        return static_cast<size_t>(std::count(played.begin(), played.end(), cue));
    }
};

// ---- main menu ---------------------------------------------------------------

TEST_F(MenuScenes, MenuGreetsThePlayerPlaysItsMusicOnceAndShowsItsEntryState)
{
    CGameDriver& game = startAtMenu();
    ASSERT_NE(current<GChoiceLevelScene>(), nullptr);
    EXPECT_EQ(game.text("Scene/WelcomeText"), "Hello, Anna!");
    EXPECT_EQ(tint("Scene"), colour(menu::kMenuInTint));
    EXPECT_EQ(countCue("Music_Menu"), 1u);
    EXPECT_TRUE(game.device()->getSoundManager()->isCuePlaying(core::NameId("Music_Menu")));
    EXPECT_EQ(current<GChoiceLevelScene>()->getTimeInScene(), 0);

    // Further navigations do not start the music again while it plays.
    ASSERT_TRUE(game.press("Scene/OptionsButton"));
    ASSERT_TRUE(waitFor("Options"));
    // Key code 27 is Escape, and 13, used in other tests, is Enter. Escape leaves the options for
    // the menu, which is the second time the menu comes in; the music count below covers the whole
    // run and must still be 1.
    game.typeKey(27);
    ASSERT_TRUE(waitFor("MainMenu"));
    EXPECT_EQ(countCue("Music_Menu"), 1u);
}

TEST_F(MenuScenes, APlayerNameIsShownAsTypedEvenWithPercentSigns)
{
    // Texts of the game may name a dictionary entry between percent signs, and TitleName is one in
    // the fixture's dictionary. If the greeting were expanded after the name had been put in, the
    // player would read "Nimbara Test" in the middle of the name.
    CGameDriver& game = startAtMenu(u"50%Anna%TitleName%");
    EXPECT_EQ(game.text("Scene/WelcomeText"), "Hello, 50%Anna%TitleName%!");
}

TEST_F(MenuScenes, GreetingFollowsThePlayerChosenMeanwhile)
{
    CGameDriver& game = startAtMenu();
    ASSERT_TRUE(game.press("Scene/OptionsButton"));
    ASSERT_TRUE(waitFor("Options"));
    // The player changes while the options cover the menu, so the menu scene is not loaded again.
    // The greeting can only be right afterwards if the menu renews it on coming back, not just
    // when it is first opened.
    profiles()->addProfile(core::stringw(u"Bert"));
    profiles()->setActiveProfile(core::stringw(u"Bert"));
    game.typeKey(27);
    ASSERT_TRUE(waitFor("MainMenu"));
    EXPECT_EQ(game.text("Scene/WelcomeText"), "Hello, Bert!");
}

TEST_F(MenuScenes, EachButtonOpensItsSceneOverTheMenuWhichStaysDrawn)
{
    struct SCase
    {
        const char* button;
        const char* opens;
        u32 menuTint; // the transition the menu played
    };
    // The quit dialog is the one case with NoTransTo: the menu stays in place under it, while it
    // plays NavFrom under the full scenes. The container's own exit state runs in every case,
    // which is why it is checked apart from the table.
    const SCase cases[] = {
        {"OptionsButton", "Options", colour(menu::kNavFromTint)},
        {"AuthorsButton", "Authors", colour(menu::kNavFromTint)},
        {"QuitButton", "Quit", colour(menu::kNoTransToTint)},
        {"ChangeLoginButton", "SelectPlayerScene", colour(menu::kNavFromTint)},
    };
    CGameDriver& game = startAtMenu();
    // The pointer is kept through the loop because the menu stays on the stack beneath each scene
    // that is opened. It is needed while another scene is on top, when current() would give null
    // for this class.
    GChoiceLevelScene* mainMenu = current<GChoiceLevelScene>();
    ASSERT_NE(mainMenu, nullptr);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(game.press(std::string("Scene/") + c.button));
        ASSERT_TRUE(waitFor(c.opens));
        EXPECT_EQ(stack(), (std::vector<std::string>{"Intro", "MainMenu", c.opens}));
        EXPECT_TRUE(mainMenu->isVisible());
        EXPECT_EQ(transitionOf(mainMenu), c.menuTint);
        // The menu's own exit state ran on its container.
        EXPECT_EQ(tintOf(mainMenu->getSceneContainer()), colour(menu::kMenuOutTint));
        game.controller()->getSceneManager()->closeScenes(game.currentScene(), mainMenu);
        ASSERT_TRUE(waitFor("MainMenu"));
        EXPECT_EQ(tintOf(mainMenu->getSceneContainer()), colour(menu::kMenuInTint));
    }
}

TEST_F(MenuScenes, EscapeOpensTheQuitDialogAndEnterThePlayerSelection)
{
    CGameDriver& game = startAtMenu();
    GChoiceLevelScene* mainMenu = current<GChoiceLevelScene>();
    game.typeKey(27);
    ASSERT_TRUE(waitFor("Quit"));
    EXPECT_EQ(transitionOf(mainMenu), colour(menu::kNoTransToTint));
    game.typeKey(27);
    ASSERT_TRUE(waitFor("MainMenu"));
    // Declining leaves the menu as it was: no entry animation.
    EXPECT_EQ(transitionOf(game.currentScene()), colour(menu::kNoTransToTint));
    game.typeKey(13);
    ASSERT_TRUE(waitFor("SelectPlayerScene"));
    // Other keys do nothing on the menu.
    game.controller()->getSceneManager()->closeScenes(game.currentScene(), mainMenu);
    ASSERT_TRUE(waitFor("MainMenu"));
    // An ordinary letter must not open anything. The pause that follows gives a scene opened by
    // mistake the time to come in, so that the name check would see it.
    game.typeKey('A', u'a');
    settle();
    EXPECT_EQ(currentName(), "MainMenu");
}

TEST_F(MenuScenes, ResumeNeverReturnsToTheLoadingScreenNorPastTheFirstScene)
{
    // Below the menu lies the finished intro: going back to it would leave
    // the player on a loading screen with nothing to load.
    CGameDriver& game = startAtMenu();
    ASSERT_TRUE(game.press("Scene/ResumeButton"));
    settle();
    EXPECT_EQ(stack(), (std::vector<std::string>{"Intro", "MainMenu"}));
    EXPECT_EQ(currentName(), "MainMenu");

    // The menu as the only scene: there is nothing to go back to.
    auto loaded = core::adopt<content::IContentObject>(game.controller()->getContentManager()->getContent(
        content::CT_SCENE_NODE, core::stringw(u"scenes/MainMenuScene.kscn"), false));
    // The content manager hands back an object the test owns. The scene manager is given the scene
    // first, and only then does the test drop its own reference; the other way round the scene
    // could be gone before it was set.
    ASSERT_NE(loaded.get(), nullptr);
    game.controller()->getSceneManager()->setScene(dynamic_cast<scene::CSceneNode*>(loaded.get()));
    loaded.reset();
    ASSERT_TRUE(waitFor("MainMenu"));
    // The wait above cannot tell the new menu from the old one, as both are named "MainMenu". The
    // stack can: setScene replaced the intro and the first menu, so a single name is left.
    ASSERT_EQ(stack(), std::vector<std::string>{"MainMenu"});
    ASSERT_TRUE(game.press("Scene/ResumeButton"));
    settle();
    EXPECT_EQ(stack(), std::vector<std::string>{"MainMenu"});
}

TEST_F(MenuScenes, FirstGameShowsTheCartoonOnceThenTheMapOpensAlone)
{
    scene::CNodeFactory* factory = getEngineRegistry()->getNodeFactory();
    factory->registerNodeType(u"GMapScene", &createGameNode<GTestMapScene>);
    m_data->write("scenes/MapScene.kscn", menu::scene("GMapScene", "Map", ""));
    CGameDriver& game = startAtMenu();
    // A new player has not seen the cartoon. This flag decides where the Play button leads: false
    // gives the cartoon and sets the flag, true goes straight to the map, as the second press
    // below shows.
    EXPECT_FALSE(profiles()->getActiveProfile()->getBool("Cartoon"));
    ASSERT_TRUE(game.press("Scene/GameButton"));
    // The wait is for the class and not for a settled scene, because the intro is looked at as
    // soon as it appears. The mode tells what it was opened for, so it is read before anything
    // else can replace it.
    ASSERT_TRUE(game.advanceUntil([&] { return current<GIntroScene>() != nullptr; }, 1000));
    EXPECT_EQ(current<GIntroScene>()->getMode(), GIntroScene::MODE_CARTOON);
    EXPECT_TRUE(profiles()->getActiveProfile()->getBool("Cartoon"));
    // Saved before the cartoon starts.
    EXPECT_NE(savedProfiles().find("Cartoon"), std::string::npos);
    EXPECT_NE(savedProfiles().find("Anna"), std::string::npos);

    // Without a cartoon scene the intro stays; back to the menu by hand.
    auto opener = core::adopt(new GBaseScene(content::SContentRef(), nullptr, game.controller()->getSceneManager()));
    // The opener is never put on the stack. It only lends its openIntroScene, which works through
    // the scene manager it was built with, and MODE_START makes the intro load the main menu
    // again.
    ASSERT_TRUE(opener->openIntroScene(GIntroScene::MODE_START));
    ASSERT_TRUE(waitFor("MainMenu"));
    ASSERT_TRUE(game.press("Scene/GameButton"));
    ASSERT_TRUE(waitFor("Map"));
    // The map stands alone: opening it dropped the intro and the menu, so nothing below it can be
    // returned to.
    EXPECT_EQ(stack(), std::vector<std::string>{"Map"});
}

// The cartoon replaces every scene: a save of its mark that did not reach
// the disk (refused as by a full disk, or kept for this run while the save
// file cannot be read) is told over the menu first, and OK starts the
// cartoon.  The refused save is owed until a save gets it onto the disk.
TEST_F(MenuScenes, ACartoonSaveThatDidNotReachTheDiskIsToldBeforeTheCartoon)
{
    // The two ways a save can miss the disk. With keptForThisRun the file is left alone and the
    // text stands by itself; without it the save was refused, and the folder's path follows the
    // text, so said ends where the path begins.
    struct SCase
    {
        const char* what;
        bool keptForThisRun;
        const char* said;
    };
    const SCase cases[] = {
        {"refused", false, "Cartoon not saved.\nCause: no folder. Folder:\n"},
        {"kept for this run", true, "Cartoon kept for this run."},
    };
    CGameDriver& game = startAtMenu();
    // A first save puts the folder and its profile.dat on the disk. Both cases need them: one
    // renames the folder away, the other removes the file to put a folder in its place.
    ASSERT_TRUE(profiles()->saveUserProfiles());
    // The load below is no start: the menu tells nothing of it.
    controller()->tell({}, {}, game::GGameController::kStartPlayersFileNotice);
    controller()->tell({}, {}, game::GGameController::kStartSharedFileNotice);
    const std::filesystem::path away = userFolder().string() + ".away";
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The case before has set the flag, so it is cleared to make the button lead to the
        // cartoon once more; with the flag true it would try to open the map.
        profile()->setBool("Cartoon", false);
        if (c.keptForThisRun)
        {
            // A folder named profile.dat cannot be read as a file. After the load the manager
            // leaves it alone, and later saves are kept in memory only. The load has to come after
            // the swap, because it is what puts the manager in that state.
            std::filesystem::remove(userFolder() / "profile.dat");
            std::filesystem::create_directory(userFolder() / "profile.dat");
            profiles()->loadUserProfiles();
            ASSERT_TRUE(profiles()->isUserFileLeftAlone());
        }
        else
        {
            // With a plain file where the folder was, no profile can be written below that path.
            // The stream is a temporary, so the file is closed at the end of the statement, before
            // the button triggers the save.
            std::filesystem::rename(userFolder(), away);
            std::ofstream(userFolder()) << "not a folder";
        }
        ASSERT_TRUE(game.press("Scene/GameButton"));
        ASSERT_TRUE(waitFor("Notice"));
        EXPECT_EQ(stack(), (std::vector<std::string>{"Intro", "MainMenu", "Notice"}));
        // A refused save names its cause and the folder's path.
        EXPECT_EQ(game.text("Scene/Question"),
                  c.keptForThisRun ? std::string(c.said)
                                   : c.said + std::string(core::wideToUtf8(notices::shownPath(core::utf8ToWide(
                                                                               userFolder().string().c_str())))
                                                              .c_str()));
        // The flag is set even though it did not reach the disk, so the cartoon is not due again
        // in this run. Only the refused save counts as unsaved; one kept for this run is not owed,
        // since the file is deliberately left alone.
        EXPECT_TRUE(profile()->getBool("Cartoon"));
        EXPECT_EQ(profiles()->hasUnsavedChanges(), !c.keptForThisRun);

        // The notice has a single button, and the file names it NoButton. Closing it carries on
        // with what the press of Play began, so the intro follows without another press.
        ASSERT_TRUE(game.press("Scene/NoButton"));
        ASSERT_TRUE(game.advanceUntil([&] { return current<GIntroScene>() != nullptr; }, 2000));
        EXPECT_EQ(current<GIntroScene>()->getMode(), GIntroScene::MODE_CARTOON);

        if (c.keptForThisRun)
        {
            // Removing works because the folder is empty. The load that follows finds no file at
            // all, which ends the state of leaving it alone.
            std::filesystem::remove(userFolder() / "profile.dat");
            profiles()->loadUserProfiles();
        }
        else
        {
            std::filesystem::remove(userFolder());
            std::filesystem::rename(away, userFolder());
            EXPECT_TRUE(profiles()->saveUnsavedProfiles());
            EXPECT_NE(savedProfiles().find("Name=\"Cartoon\" Value=\"true\""), std::string::npos) << savedProfiles();
        }
        // Without a cartoon scene the intro stays; back to the menu by hand.
        auto opener =
            core::adopt(new GBaseScene(content::SContentRef(), nullptr, game.controller()->getSceneManager()));
        ASSERT_TRUE(opener->openIntroScene(GIntroScene::MODE_START));
        ASSERT_TRUE(waitFor("MainMenu"));
    }
}

// A map that cannot be opened is told over the menu, which answers again
// once the notice is closed.
TEST_F(MenuScenes, GameButtonWithoutAMapSceneSaysSoOverTheMenu)
{
    // No file, then a file of another class.
    CGameDriver& game = startAtMenu();
    // With the cartoon marked as seen, the button goes straight to the map, which is the part that
    // fails here.
    profiles()->getActiveProfile()->setBool("Cartoon", true);
    for (const char* why : {"it is missing", "its scene is not a map of levels"})
    {
        SCOPED_TRACE(why);
        if (std::string(why) != "it is missing")
            m_data->write("scenes/MapScene.kscn", menu::scene("SceneNode", "NotAMap", ""));
        ASSERT_TRUE(game.press("Scene/GameButton"));
        ASSERT_TRUE(waitFor("Notice"));
        EXPECT_EQ(stack(), (std::vector<std::string>{"Intro", "MainMenu", "Notice"}));
        EXPECT_EQ(game.text("Scene/Question"), "Cannot be used: scenes/MapScene.kscn.");
        // The dialog says the same in both rounds, so only the log tells a missing file from one
        // of the wrong class. The second reason also shows that the file was read anew on the
        // second press, after the first had failed.
        EXPECT_NE(game.logText().find(std::string("The map cannot be opened, a file it needs is missing or damaged (") +
                                      why + "): scenes/MapScene.kscn"),
                  std::string::npos);
        ASSERT_TRUE(game.press("Scene/NoButton"));
        ASSERT_TRUE(waitFor("MainMenu"));
        // The pause comes before the stack is checked, so that a notice which opened a second
        // time, or a map that came in late, would be seen.
        settle();
        EXPECT_EQ(stack(), (std::vector<std::string>{"Intro", "MainMenu"}));
    }
}

TEST_F(MenuScenes, ChestAndTreeReactToThePointerWithTheirStatesAndCues)
{
    CGameDriver& game = startAtMenu();
    s32 x = 0, y = 0;
    pointIn("Scene/sunduk", 0.5f, 0.5f, x, y);
    game.mouseMove(x, y);
    settle();
    EXPECT_EQ(tint("Scene/sunduk/bg"), colour(menu::kOpenTint));
    EXPECT_EQ(countCue("Box"), 1u);
    // The point 683,20 is the middle of the window's width, above the greeting that starts at 50,
    // so no control lies there. Moving to it makes the pointer leave the chest.
    game.mouseMove(683, 20);
    settle();
    EXPECT_EQ(tint("Scene/sunduk/bg"), colour(menu::kCloseTint));
    EXPECT_EQ(countCue("Box_Close"), 1u);

    pointIn("Scene/tree", 0.5f, 0.5f, x, y);
    game.mouseMove(x, y);
    settle();
    EXPECT_EQ(tint("Scene/tree/bg"), colour(menu::kBottomTint));
    EXPECT_EQ(countCue("Tree"), 1u);
    // Taken after the tree's own cue has played, so any cue at all on leaving would make the list
    // longer. Counting "Tree" alone would miss a different sound.
    const size_t before = game.cuesPlayed().size();
    game.mouseMove(683, 20);
    settle();
    EXPECT_EQ(tint("Scene/tree/bg"), colour(menu::kUpTint));
    // Leaving the tree is silent.
    EXPECT_EQ(game.cuesPlayed().size(), before);

    // Buttons sound when hovered.
    const size_t hits = countCue("Hit");
    pointIn("Scene/AuthorsButton", 0.5f, 0.5f, x, y);
    game.mouseMove(x, y);
    settle();
    EXPECT_EQ(countCue("Hit"), hits + 1);
}

TEST_F(MenuScenes, FirstStartStacksThePlayerSelectionAndTheNameEntry)
{
    // The game is started by hand because startAtMenu waits for the menu to take input. With no
    // player the selection and the name entry come in over it, and the menu is never on top.
    CGameDriver& game = driver();
    ASSERT_TRUE(game.start());
    parkPointer();
    ASSERT_TRUE(waitFor("SelectPlayerInputNameScene"));
    EXPECT_EQ(stack(), (std::vector<std::string>{"Intro", "MainMenu", "SelectPlayerScene", "SelectPlayerInputNameScene"}));
    EXPECT_EQ(game.text("Scene/WelcomeText"), "");
    settle();
    // Still four after a pause: the menu does not open the player scenes a second time while they
    // are already above it.
    EXPECT_EQ(stack().size(), 4u);
}

TEST_F(MenuScenes, DamagedProfileFilePutsTheProfileErrorOnTop)
{
    CGameDriver& game = driver();
    // The folder does not exist yet on a new driver, and the damaged file must be there before
    // start, when the profiles are read. The length 20 is that of the whole text, so no closing
    // zero is written.
    std::filesystem::create_directories(userFolder());
    std::ofstream(userFolder() / "profile.dat", std::ios::binary) << std::string("not a profile at all", 20);
    ASSERT_TRUE(game.start());
    parkPointer();
    EXPECT_FALSE(profiles()->isLastReadValid());
    ASSERT_TRUE(waitFor("Notice"));
    EXPECT_EQ(stack(), (std::vector<std::string>{"Intro", "MainMenu", "SelectPlayerScene",
                                                 "SelectPlayerInputNameScene", "Notice"}));
    // The error dialog leads back to the name entry.
    ASSERT_TRUE(game.press("Scene/NoButton"));
    ASSERT_TRUE(waitFor("SelectPlayerInputNameScene"));
}

// A save file cut short inside the active player's levels: the menu greets
// the player read up to the cut, with the level after the last one won open,
// and over it the dialog says the file was damaged, who was restored whole
// and who in part, and where the damaged file was kept; once a run only.
TEST_F(MenuScenes, ACutShortSaveFileIsToldOverTheMenuWithWhatWasRestored)
{
    // The file as a plain document (a file without key loads with the key set).
    std::string plain;
    {
        // This manager has no surroundings to save through; it only writes a document into memory.
        // The result has the form the game itself writes, so the cut below falls into real content
        // and not into hand-made text.
        CProfileManager writer(nullptr, nullptr);
        for (const char16_t* name : {u"Anna", u"Bert"})
        {
            writer.addProfile(core::stringw(name));
            for (int level = 1; level <= 20; ++level)
                writer.findProfile(core::stringw(name))->setInt(core::stringc("Level") + core::stringc(level), 1);
        }
        // Bert comes second in the document and is the active player. A cut among his levels
        // therefore leaves Anna whole before it, and makes the menu greet the player who was read
        // only in part.
        writer.setActiveProfile(core::stringw(u"Bert"));
        auto memory = core::adopt(new io::CVirtualFile(core::stringw(u"doc"), 4096));
        ASSERT_TRUE(writer.writeUserDocument(memory.get()));
        plain.resize(static_cast<size_t>(memory->getSize()));
        memory->seek(0);
        memory->read(plain.data(), static_cast<u32>(plain.size()));
    }
    // "Level12" in 16-bit text: seven letters, each followed by a zero byte, 14 bytes in all. The
    // length is given because the text would otherwise end at its first zero. Before the digits
    // the zero is written with three octal digits, since a shorter form would swallow the digit
    // after it.
    const std::string level12("L\0e\0v\0e\0l\0001\0002\0", 14);
    // The search begins at Bert's name, as Anna has a "Level12" too, further up. The file then
    // ends just before that name in Bert's list, so the levels written before it, up to 11, are
    // still complete.
    const size_t cut = plain.find(level12, plain.find(std::string("B\0e\0r\0t\0", 8)));
    ASSERT_NE(cut, std::string::npos);

    CGameDriver& game = driver();
    std::filesystem::create_directories(userFolder());
    std::ofstream(userFolder() / "profile.dat", std::ios::binary) << plain.substr(0, cut);
    ASSERT_TRUE(game.start());
    parkPointer();
    ASSERT_TRUE(waitFor("Notice"));
    EXPECT_EQ(stack(), (std::vector<std::string>{"Intro", "MainMenu", "Notice"}));
    ASSERT_NE(profiles()->getActiveProfile(), nullptr);
    EXPECT_EQ(profiles()->getActiveProfile()->getInt("Level11"), 1);
    // The cut took the mark that opened level 12 with it: the level after
    // the last one won is open again, and only that one.
    EXPECT_EQ(profiles()->getActiveProfile()->getInt("Level12"), 4);
    EXPECT_EQ(profiles()->getActiveProfile()->getInt("Level13"), 0);
    // Anna has won 20 levels, and nothing is opened after the last of them. The repair that opens
    // the next level is meant for the player whose list was cut, not for one read to the end.
    EXPECT_EQ(profiles()->findProfile(core::stringw(u"Anna"))->getInt("Level21"), 0) << "a player read whole";
    const std::string said = game.text("Scene/Question");
    EXPECT_NE(said.find("Whole: Anna."), std::string::npos) << said;
    EXPECT_NE(said.find("In part: Bert."), std::string::npos) << said;
    // The path is run through the same shownPath as the dialog uses, because the text on the
    // screen need not be spelled like the path on the disk.
    const std::string kept = (userFolder() / "profile.dat.bad").string();
    const std::string shown = core::wideToUtf8(notices::shownPath(core::utf8ToWide(kept.c_str()))).c_str();
    EXPECT_NE(said.find("Kept as:\n" + shown), std::string::npos) << said;
    EXPECT_TRUE(std::filesystem::exists(userFolder() / "profile.dat.bad"));

    ASSERT_TRUE(game.press("Scene/NoButton"));
    ASSERT_TRUE(waitFor("MainMenu"));
    EXPECT_EQ(game.text("Scene/WelcomeText"), "Hello, Bert!");
    ASSERT_TRUE(game.press("Scene/OptionsButton"));
    ASSERT_TRUE(waitFor("Options"));
    ASSERT_TRUE(game.press("Scene/BackButton"));
    ASSERT_TRUE(waitFor("MainMenu"));
    settle();
    EXPECT_EQ(stack(), (std::vector<std::string>{"Intro", "MainMenu"})) << "told once a run";
}

// An empty players' file lost the players saved in it (saves never write
// one), alone or beside a kept copy, and the start says so over the player
// scenes.  A damaged shared file is told as
// well, with what it gave back and where it was kept; with both, one
// dialog at a time, the players' file's first.
TEST_F(MenuScenes, AnEmptyOrDamagedSaveFileIsToldAtTheStart)
{
    // The shared file's document, cut inside its values.
    std::string shared;
    {
        CProfileManager writer(nullptr, nullptr);
        for (int i = 0; i < 10; ++i)
            writer.getGlobalProfile()->setInt(core::stringc("Value") + core::stringc(i), i);
        auto memory = core::adopt(new io::CVirtualFile(core::stringw(u"doc"), 4096));
        ASSERT_TRUE(writer.writeSharedDocument(memory.get()));
        shared.resize(static_cast<size_t>(memory->getSize()));
        memory->seek(0);
        memory->read(shared.data(), static_cast<u32>(shared.size()));
        // The twelve bytes are "Value5" in 16-bit text. The document is cut right before that
        // name, so the values ahead of it are whole and the rest of the file, with its closing
        // tags, is missing: damaged, yet with something to give back.
        const size_t cut = shared.find(std::string("V\0a\0l\0u\0e\0005\0", 12));
        ASSERT_NE(cut, std::string::npos);
        shared.resize(cut);
    }
    // Each case says what lies on the disk before the start and what must be told. The stack
    // includes the notice on top, so it is one longer than the scenes that remain once all is
    // said; said holds the texts without the paths, which differ from run to run.
    struct SCase
    {
        const char* what;
        bool emptyPlayers;
        bool keptCopyBeside;
        bool damagedShared;
        std::vector<std::string> stack;
        std::vector<std::string> said; // in the order shown
        // The name entry's stand-in is a scene of the game, which can tell
        // a notice once it is returned to; else both texts share a dialog.
        bool entryTells = true;
    };
    const std::vector<std::string> playerScenes{"Intro", "MainMenu", "SelectPlayerScene", "SelectPlayerInputNameScene"};
    const SCase cases[] = {
        {"an empty players' file alone", true, false, false,
         {"Intro", "MainMenu", "SelectPlayerScene", "SelectPlayerInputNameScene", "Notice"},
         {"Empty.\nNothing restored.\nSettings lost.\nKept as:\n"}},
        {"an empty players' file beside a kept copy", true, true, false,
         {"Intro", "MainMenu", "SelectPlayerScene", "SelectPlayerInputNameScene", "Notice"},
         {"Empty.\nNothing restored.\nSettings lost.\nKept as:\n"}},
        {"a damaged shared file", false, false, true,
         {"Intro", "MainMenu", "SelectPlayerScene", "SelectPlayerInputNameScene", "Notice"},
         {"Shared damaged.\nShared in part.\nKept as:\n"}},
        {"both", true, true, true,
         {"Intro", "MainMenu", "SelectPlayerScene", "SelectPlayerInputNameScene", "Notice"},
         {"Empty.\nNothing restored.\nSettings lost.\nKept as:\n", "Shared damaged.\nShared in part.\nKept as:\n"}},
        {"both, over a scene that cannot tell", true, true, true,
         {"Intro", "MainMenu", "SelectPlayerScene", "SelectPlayerInputNameScene", "Notice"},
         {"Empty.\nNothing restored.\nSettings lost.\nKept as:\n\u0001\n\nShared damaged.\nShared in part.\nKept as:\n"},
         false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case needs its own first start. The old game is closed before SetUp runs again,
        // which resets the first-start marks and makes new data; otherwise the files and the marks
        // of the case before would still count.
        m_driver.reset();
        SetUp();
        if (c.entryTells)
            m_data->write("scenes/SelectPlayerInputNameScene.kscn",
                          menu::scene("GQuitScene", "SelectPlayerInputNameScene", ""));
        CGameDriver& game = driver();
        const std::filesystem::path sharedFolder =
            game.workingFolder() / "shared" / "BrennickEntertainment" / "BrennickNorth" / "Nimbara2";
        std::filesystem::create_directories(userFolder());
        std::filesystem::create_directories(sharedFolder);
        if (c.emptyPlayers)
            std::ofstream(userFolder() / "profile.dat", std::ios::binary);
        if (c.keptCopyBeside)
            std::ofstream(userFolder() / "profile.dat.bad", std::ios::binary) << "earlier damage";
        if (c.damagedShared)
            std::ofstream(sharedFolder / "profile.dat", std::ios::binary) << shared;
        ASSERT_TRUE(game.start());
        parkPointer();
        // The start is awaited by the number of scenes, since the last to arrive may be the
        // notice. Only after the pause is the whole stack compared, so a scene too many shows up
        // as well.
        ASSERT_TRUE(game.advanceUntil([&] { return stack().size() >= c.stack.size(); }, 30000));
        settle();
        if (!c.said.empty())
        {
            ASSERT_TRUE(waitFor("Notice"));
        }
        EXPECT_EQ(stack(), c.stack);
        // The name the damaged file gets depends on what is there already: profile.dat.bad when
        // that is free, and profile.dat.bad.2 when an earlier copy has it. The shared file has a
        // folder of its own, where the first name is free in every case.
        const std::string keptPlayers =
            (userFolder() / (c.keptCopyBeside ? "profile.dat.bad.2" : "profile.dat.bad")).string();
        const std::string keptShared = (sharedFolder / "profile.dat.bad").string();
        auto shown = [](const std::string& path) {
            return std::string(core::wideToUtf8(notices::shownPath(core::utf8ToWide(path.c_str()))).c_str());
        };
        // The kept file's path ends a text; "\1" stands for the players' one
        // within a text.
        auto expected = [&](const std::string& said) -> std::string {
            // Builds the full text from its pattern. One that starts with "Shared" ends with the
            // shared path; another without a mark ends with the players' path. With a mark, as in
            // the last case, the players' path replaces the mark and the shared path goes at the
            // end.
            const size_t mark = said.find('\1');
            if (said.find("Shared") == 0)
                return said + shown(keptShared);
            if (mark == std::string::npos)
                return said + shown(keptPlayers);
            return said.substr(0, mark) + shown(keptPlayers) + said.substr(mark + 1) + shown(keptShared);
        };
        for (size_t i = 0; i < c.said.size(); ++i)
        {
            EXPECT_EQ(game.text("Scene/Question"), expected(c.said[i]));
            ASSERT_TRUE(game.press("Scene/NoButton"));
            // One dialog at a time: the next follows once this one is closed.
            if (i + 1 < c.said.size())
            {
                // The stack is equally high while the first notice closes and when the second is
                // up, and both have the same name. The text is what tells them apart, so it is
                // part of the condition.
                ASSERT_TRUE(game.advanceUntil([&] {
                    return stack().size() == c.stack.size() && game.text("Scene/Question") == expected(c.said[i + 1]);
                }));
                ASSERT_TRUE(waitFor("Notice"));
                EXPECT_EQ(stack(), c.stack);
            }
            else
                ASSERT_TRUE(game.advanceUntil([&] { return stack().size() == c.stack.size() - 1; }));
            settle();
        }
        // A file is moved aside only if it was at fault: the players' copy exists just when the
        // empty file was planted, and the shared copy just when the damaged one was.
        EXPECT_EQ(std::filesystem::exists(keptPlayers), c.emptyPlayers);
        EXPECT_EQ(std::filesystem::exists(keptShared), c.damagedShared);
        if (c.keptCopyBeside)
        {
            // The copy from an earlier run still holds its old bytes, so the new one took a second
            // name instead of writing over it.
            std::ifstream in(userFolder() / "profile.dat.bad", std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
                      "earlier damage");
        }
    }
}

// A save file that cannot be read (a folder in its place): the dialog says
// so with its path and why, over the player scenes, and the folder is left
// as it is.
TEST_F(MenuScenes, AnUnreadableSaveFileIsToldWithItsPathAndWhy)
{
    CGameDriver& game = driver();
    // The folder takes the exact name of the save file, so it exists but cannot be read as one.
    // Nothing is inside, which lets the end of the test see whether the game wrote into it.
    std::filesystem::create_directories(userFolder() / "profile.dat");
    ASSERT_TRUE(game.start());
    parkPointer();
    ASSERT_TRUE(waitFor("Notice"));
    EXPECT_EQ(stack(), (std::vector<std::string>{"Intro", "MainMenu", "SelectPlayerScene", "SelectPlayerInputNameScene",
                                                 "Notice"}));
    const std::string said = game.text("Scene/Question");
    const std::string file = (userFolder() / "profile.dat").string();
    EXPECT_NE(said.find(core::wideToUtf8(notices::shownPath(core::utf8ToWide(file.c_str()))).c_str()),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("Cannot be read: a folder is there."), std::string::npos) << said;
    ASSERT_TRUE(game.press("Scene/NoButton"));
    ASSERT_TRUE(waitFor("SelectPlayerInputNameScene"));
    EXPECT_TRUE(std::filesystem::is_directory(userFolder() / "profile.dat"));
    EXPECT_TRUE(std::filesystem::is_empty(userFolder() / "profile.dat"));
}

// Save files this version could only lose by writing them back are told at
// the start, and what they hold stays: players of one name all stay (the
// later ones renamed, told over the menu, two or more); a newer version's
// file is kept aside whole, or, when it cannot be moved aside, left as it is
// and said to be a newer version's, at the start, on the next save and in
// the log; a link into a folder that is not there (a drive not mounted) is
// left as it is, and the players made meanwhile live for the run only.
TEST_F(MenuScenes, SaveFilesTheGameCannotWriteBackAreToldAtTheStart)
{
    // Two records of one name with different progress: the first has won level 1, the second is
    // the active one and has won level 20. Merging them or dropping one would lose what a player
    // has done.
    const std::string annWon = "<Profile Name=\"Ann\"><Parameters><int Name=\"Level1\" Value=\"1\"/>"
                               "</Parameters></Profile>\n";
    const std::string activeAnn = "<Profile Name=\"Ann\" Active=\"true\"><Parameters><int Name=\"Level20\" "
                                  "Value=\"1\"/></Parameters></Profile>\n";
    // A file that declares version 3 and has an element, CloudSync, whose loss would show that it
    // was rewritten. The same word is looked for later in the copy kept aside or in the file left
    // in place.
    const std::string newer = "<Profiles Version=\"3\" MinReader=\"3\">\n" + annWon + "<CloudSync/>\n</Profiles>\n";
    // What is planted, where it lands and what is said. When keptAs is set, the dialog is checked
    // for the full path of that copy and says is not used, which is why it can be empty for the
    // shared file. The count of players is read only for user files that can be written.
    struct SCase
    {
        const char* what;
        std::string file;       // the plain document, or a link's target
        bool link;
        std::string landsOn;    // the scene under the dialog
        std::string says;       // in the dialog's text
        const char* keptAs;     // the file kept aside whole, or null
        bool shared = false;    // the file of the settings all users share
        u32 players = 0;        // the players a save writes
        bool noRoomAside = false; // every name the file could be moved aside to is taken
    };
    const std::string target = "/nonexistent-drive/saves/profile.dat";
    const SCase cases[] = {
        {"two players named Ann", "<Profiles>\n" + annWon + activeAnn + "</Profiles>\n", false, "MainMenu",
         "Renamed: Ann (2).", nullptr, false, 2},
        {"three players named Ann", "<Profiles>\n" + annWon + annWon + activeAnn + "</Profiles>\n", false, "MainMenu",
         "3 players called Ann, all but the first renamed: Ann (2), Ann (3).", nullptr, false, 3},
        {"a newer version's file", newer, false, "SelectPlayerInputNameScene", "profile.dat.newer", "profile.dat.newer",
         false, 1},
        {"a newer version's file that cannot be moved aside", newer, false, "SelectPlayerInputNameScene",
         "Newer.\nWhole: Ann.\nSettings lost.\nNot moved:", nullptr, false, 0, true},
        {"a link into a missing folder", target, true, "SelectPlayerInputNameScene", target, nullptr},
        {"a newer version's shared file",
         "<Profiles Version=\"3\">\n<GlobalProfile><Parameters/><CloudSync/></GlobalProfile>\n</Profiles>\n", false,
         "SelectPlayerInputNameScene", "", "profile.dat.newer", true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_driver.reset();
        SetUp();
        CGameDriver& game = driver();
        // The shared settings live in a folder beside the user's. Both lie in this driver's
        // working folder, so they are known only after driver() has been called.
        const std::filesystem::path folder =
            c.shared ? game.workingFolder() / "shared" / "BrennickEntertainment" / "BrennickNorth" / "Nimbara2"
                     : userFolder();
        std::filesystem::create_directories(folder);
        if (c.link)
            std::filesystem::create_symlink(c.file, userFolder() / "profile.dat");
        else
        {
            // A plain document reads while a key is set.
            std::u16string wide(c.file.begin(), c.file.end());
            std::ofstream out(folder / "profile.dat", std::ios::binary);
            out << std::string("\xFF\xFE", 2)
                << std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
        }
        if (c.noRoomAside)
            for (int n = 1; n < 1000; ++n)
                std::ofstream(folder / ("profile.dat.newer" + (n == 1 ? std::string() : "." + std::to_string(n))));
        ASSERT_TRUE(game.start());
        parkPointer();
        ASSERT_TRUE(waitFor("Notice", 30000));
        const std::vector<std::string> shown = stack();
        // At least two scenes must be open before the one under the notice is taken, since the
        // index size less 2 would otherwise wrap round to a huge number.
        ASSERT_GE(shown.size(), 2u);
        EXPECT_EQ(shown[shown.size() - 2], c.landsOn);
        const std::string said = game.text("Scene/Question");
        const std::string says =
            c.keptAs ? std::string(core::wideToUtf8(notices::shownPath(
                                                        core::utf8ToWide((folder / c.keptAs).string().c_str())))
                                       .c_str())
                     : c.says;
        EXPECT_NE(said.find(says), std::string::npos) << said;
        ASSERT_TRUE(game.press("Scene/NoButton"));
        ASSERT_TRUE(waitFor(c.landsOn));
        if (c.keptAs)
        {
            // Finding the element in the copy shows that the file was moved as it was. One written
            // again from what the game had read would hold only the parts it knows. The ten bytes
            // are "Cloud" in 16-bit text.
            std::ifstream in(folder / c.keptAs, std::ios::binary);
            const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_NE(kept.find(std::string("C\0l\0o\0u\0d\0", 10)), std::string::npos) << "kept whole";
        }
        if (c.link)
        {
            // A player made now cannot be saved through the link, so the save returns false. The
            // link must still be one, as replacing it by a file would cut the player off from the
            // saves on the drive when it comes back.
            profiles()->addProfile(core::stringw(u"Dee"));
            EXPECT_FALSE(profiles()->saveUserProfiles());
            EXPECT_TRUE(std::filesystem::is_symlink(userFolder() / "profile.dat")) << "the link stays";
            EXPECT_FALSE(profiles()->hasUnsavedChanges()) << "kept for the run, as the start said";
        }
        else if (c.noRoomAside)
        {
            // Nothing is written over it, and each save says why in the
            // newer file's own words.
            EXPECT_EQ(notices::saveOutcomeText(notices::saveProfile(profiles()), "Options_SaveFailed",
                                               "Options_KeptForThisRun", profiles()),
                      core::stringw(u"Newer, not moved: options kept."));
            EXPECT_NE(game.logText().find("the newer version's file there could not be moved aside"),
                      std::string::npos);
            EXPECT_EQ(game.logText().find("damaged"), std::string::npos) << game.logText();
            std::ifstream in(folder / "profile.dat", std::ios::binary);
            const std::string left((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_NE(left.find(std::string("C\0l\0o\0u\0d\0", 10)), std::string::npos) << "left as it was";
        }
        else if (!c.shared)
        {
            // Every Ann is saved: the file holds what the start found.
            ASSERT_TRUE(profiles()->saveUserProfiles());
            // For the renamed players this is 2 or 3, so none was dropped on the way to the save.
            // For the newer file that could be moved aside it is 1: its player was still read, and
            // goes into a new file of this version.
            EXPECT_EQ(profiles()->getProfileCount(), c.players);
        }
    }
}

// Options the disk refuses: the options say so, the next change tries again
// and clears the notice once it is saved.
TEST_F(MenuScenes, OptionsSayWhenAChangeCouldNotBeSaved)
{
    CGameDriver& game = startAtMenu();
    // Saves once while the disk still takes it, so the folder is there to be renamed, and nothing
    // is owed when the options first open without a notice.
    ASSERT_TRUE(profiles()->saveUserProfiles());
    ASSERT_TRUE(game.press("Scene/OptionsButton"));
    ASSERT_TRUE(waitFor("Options"));
    EXPECT_FALSE(game.isVisible("Scene/SaveNotice"));

    // The folder gone and a file in its place refuses every save, as a full disk does.
    const std::filesystem::path away = userFolder().string() + ".away";
    std::filesystem::rename(userFolder(), away);
    {
        std::ofstream(userFolder()) << "not a folder";
    }
    ASSERT_TRUE(game.press("Scene/TutorialButton"));
    settle();
    EXPECT_TRUE(game.isVisible("Scene/SaveNotice"));
    // The line names the cause, with no room for the folder's path.
    EXPECT_EQ(game.text("Scene/SaveNotice"), "Not saved. Cause: no folder.");
    EXPECT_TRUE(profiles()->hasUnsavedChanges());
    // The value the failed save left in memory. It is compared with the file at the end, after a
    // different option has been changed, to show that the later save also wrote the earlier
    // change.
    const bool tutorial = profiles()->getActiveProfile()->getBool("TutorialActive");

    // Said again when the options are opened again while it is owed.
    ASSERT_TRUE(game.press("Scene/BackButton"));
    ASSERT_TRUE(waitFor("MainMenu"));
    ASSERT_TRUE(game.press("Scene/OptionsButton"));
    ASSERT_TRUE(waitFor("Options"));
    EXPECT_TRUE(game.isVisible("Scene/SaveNotice"));
    EXPECT_EQ(game.text("Scene/SaveNotice"), "Not saved. Cause: no folder.");

    // The folder is put back as it was, but nothing is saved by that alone. The next change of an
    // option triggers the save, and its success hides the notice.
    std::filesystem::remove(userFolder());
    std::filesystem::rename(away, userFolder());
    ASSERT_TRUE(game.press("Scene/CursorButton"));
    settle();
    EXPECT_FALSE(game.isVisible("Scene/SaveNotice"));
    EXPECT_FALSE(profiles()->hasUnsavedChanges());
    const std::string saved = savedProfiles();
    EXPECT_NE(saved.find(std::string("Name=\"TutorialActive\" Value=\"") + (tutorial ? "true" : "false")),
              std::string::npos)
        << saved;
}

TEST_F(MenuScenes, MenuWithoutItsNodesLogsWhatIsMissingAndStillWorks)
{
    // The file lacks the "Scene" node and puts the controls directly below the menu, so the paths
    // in this test have no "Scene/" in front. The chest has a picture called "lid" instead of
    // "bg", which makes its hover states impossible to find.
    m_data->write("scenes/MainMenuScene.kscn",
                  "<?xml version=\"1.0\"?>\n<SceneNode Type=\"GChoiceLevelScene\">" +
                      menu::props("MainMenu", "0;0;0", "1366;768;0") +
                      menu::node("ControlNode", menu::props("sunduk", "100;600;1", "100;100;0"),
                                 menu::node("NineGridSpriteNode", menu::props("lid", "0;0;0", "100;100;0"))) +
                      menu::button("OptionsButton", 583, 250) + "</SceneNode>\n");
    // The menu says it lost its way into the game; its notice closed, the
    // menu answers.
    CGameDriver& game = startAtMenu(u"Anna", "Notice");
    // The fixture's dictionary has no entry of this name, so the key itself shows up in the text.
    // Adding that entry to the fixture would mean changing this check.
    EXPECT_NE(game.text("Scene/Question").find("MenuDamaged_Text"), std::string::npos);
    ASSERT_TRUE(game.press("Scene/NoButton"));
    ASSERT_TRUE(waitFor("MainMenu"));
    EXPECT_NE(game.logText().find("Scene file has no node \"Scene\" under \"MainMenu\""), std::string::npos);
    s32 x = 0, y = 0;
    // The pointer goes onto the chest, whose state change needs "bg". The missing node has to end
    // in a line of the log and not in a crash, and the options button must still answer
    // afterwards.
    pointIn("sunduk", 0.5f, 0.5f, x, y);
    game.mouseMove(x, y);
    settle();
    EXPECT_NE(game.logText().find("Scene file has no node \"bg\" under \"sunduk\""), std::string::npos);
    ASSERT_TRUE(game.press("OptionsButton"));
    ASSERT_TRUE(waitFor("Options"));
}

TEST_F(MenuScenes, GameButtonWithoutAPlayerOpensThePlayerSelection)
{
    CGameDriver& game = startAtMenu();
    profiles()->setActiveProfile(99u); // out of range: stays
    ASSERT_NE(profiles()->getActiveProfile(), nullptr);
    // Removing the only player leaves none active while the menu is up. That is the one state in
    // which the Play button has nobody to play as.
    profiles()->removeProfile(0);
    ASSERT_EQ(profiles()->getActiveProfile(), nullptr);
    ASSERT_TRUE(game.press("Scene/GameButton"));
    ASSERT_TRUE(waitFor("SelectPlayerScene"));
    EXPECT_NE(game.logText().find("Game started without an active player"), std::string::npos);
}

// ---- options -------------------------------------------------------------------

TEST_F(MenuScenes, OptionsShowTheProfilesAndSaveEachChangeAtOnce)
{
    CGameDriver& game = startAtMenu();
    CProfile* anna = profiles()->getActiveProfile();
    // The values are set before the options open, because the scene takes them over as it comes
    // in. They differ from each other, 30 and 80, on and off, so a slider or a button tied to the
    // wrong key would be noticed.
    anna->setFloat("SoundVolume", 30.0f);
    anna->setFloat("MusicVolume", 80.0f);
    anna->setBool("WindowsCursor", true);
    anna->setBool("TutorialActive", false);
    profiles()->getUserGlobalProfile()->setBool("FullScreen", true);
    ASSERT_TRUE(game.press("Scene/OptionsButton"));
    ASSERT_TRUE(waitFor("Options"));
    GOptionsScene* options = current<GOptionsScene>();
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->getSoundSlider()->getValue(), 30.0f);
    EXPECT_EQ(options->getMusicSlider()->getValue(), 80.0f);
    EXPECT_TRUE(GOptionsScene::isOn(options->getFullscreenButton()));
    EXPECT_TRUE(GOptionsScene::isOn(options->getCursorButton()));
    EXPECT_FALSE(GOptionsScene::isOn(options->getTutorialButton()));
    EXPECT_TRUE(game.isVisible("Scene/CursorButton/g"));
    EXPECT_FALSE(game.isVisible("Scene/TutorialButton/g"));

    // Dragging the music knob to three quarters: stored, saved and applied.
    s32 x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    pointIn("Scene/MusicSlider", 0.9f, 0.5f, x0, y0);
    // The slider is 300 wide and the knob 32, so the knob's centre runs from 16 to 284, a way of
    // 268. Three quarters of that is 201, and with the 16 in front it is 217, or about 0.723 of
    // the width.
    pointIn("Scene/MusicSlider", (16.0f + 0.75f * 268.0f) / 300.0f, 0.5f, x1, y1);
    game.mouseMove(x0, y0);
    game.frame();
    game.mouseDown(x0, y0);
    game.frame();
    // The way is taken in two moves with a frame after each, so that the slider sees a drag and
    // not one jump between press and release.
    game.mouseMove((x0 + x1) / 2, y1);
    game.frame();
    game.mouseMove(x1, y1);
    game.frame();
    game.mouseUp(x1, y1);
    settle();
    const f32 music = options->getMusicSlider()->getValue();
    // The point is cut to whole pixels, and one pixel of 268 is worth about 0.37, hence the
    // tolerance of 1. The profile must then hold exactly what the slider shows, while the sound
    // group takes it as a fraction: 75 becomes 0.75.
    EXPECT_NEAR(music, 75.0f, 1.0f);
    EXPECT_EQ(anna->getFloat("MusicVolume"), music);
    EXPECT_FLOAT_EQ(game.device()->getSoundManager()->getGroupVolume(1), music * 0.01f);
    EXPECT_NE(savedProfiles().find("MusicVolume"), std::string::npos);

    // The effect slider: groups 0, 2 and 3, and a sample on every press.
    const size_t samples = countCue("Resource");
    s32 x = 0, y = 0;
    pointIn("Scene/SoundSlider", 0.5f, 0.5f, x, y);
    // The middle of the slider, 150, is 134 past the knob's first place and so exactly half of its
    // 268. The second click does not move the knob, yet it must play the sample again, which is
    // why two more are counted.
    game.click(x, y);
    settle();
    game.click(x, y);
    settle();
    const f32 sound = options->getSoundSlider()->getValue();
    EXPECT_NEAR(sound, 50.0f, 1.0f);
    EXPECT_EQ(anna->getFloat("SoundVolume"), sound);
    for (s32 group : {0, 2, 3})
        EXPECT_FLOAT_EQ(game.device()->getSoundManager()->getGroupVolume(group), sound * 0.01f) << group;
    EXPECT_EQ(countCue("Resource"), samples + 2);
}

TEST_F(MenuScenes, OnOffButtonsFlipTheirLookAndTheirSavedFlag)
{
    struct SCase
    {
        const char* button;
        const char* key;
        bool global;
    };
    const SCase cases[] = {
        {"CursorButton", "WindowsCursor", false},
        {"TutorialButton", "TutorialActive", false},
        {"FullscreenButton", "FullScreen", true},
    };
    CGameDriver& game = startAtMenu();
    // A desktop this large lets the full screen be switched on. On a small one the button opens
    // the error dialog instead, as the test on the small desktop shows, and the flag would not
    // flip.
    game.device()->getVideoModeList()->setDesktopMode(1920, 1080, 32);
    ASSERT_TRUE(game.press("Scene/OptionsButton"));
    ASSERT_TRUE(waitFor("Options"));
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.button);
        // The full-screen flag belongs to the machine's user as a whole, the other two to the
        // active player, so the flag is looked up in a different profile.
        CProfile* profile = c.global ? profiles()->getUserGlobalProfile() : profiles()->getActiveProfile();
        auto* button = scene::nodeCast<scene::CButtonNode>(game.findNode(std::string("Scene/") + c.button));
        ASSERT_NE(button, nullptr);
        const bool before = profile->getBool(c.key);
        EXPECT_EQ(GOptionsScene::isOn(button), before);
        // Each button is pressed twice, there and back, so both directions are checked whatever
        // the starting value, and the flag ends as it began.
        for (bool expected : {!before, before})
        {
            ASSERT_TRUE(game.press(std::string("Scene/") + c.button));
            settle();
            EXPECT_EQ(GOptionsScene::isOn(button), expected);
            EXPECT_EQ(game.isVisible(std::string("Scene/") + c.button + "/g"), expected);
            EXPECT_EQ(profile->getBool(c.key), expected);
            if (c.global)
            {
                EXPECT_EQ(game.device()->getCreationParameters().fullscreen, expected);
            }
        }
    }
    // The player's flags went to the user file with the global profile.
    EXPECT_NE(savedProfiles().find("WindowsCursor"), std::string::npos);
    EXPECT_NE(savedProfiles().find("FullScreen"), std::string::npos);
    EXPECT_EQ(currentName(), "Options");
}

TEST_F(MenuScenes, FullScreenIsRefusedOnASmallDesktop)
{
    CGameDriver& game = startAtMenu();
    game.device()->getVideoModeList()->setDesktopMode(1366, 768, 32);
    profiles()->getUserGlobalProfile()->setBool("FullScreen", true);
    ASSERT_TRUE(game.press("Scene/OptionsButton"));
    ASSERT_TRUE(waitFor("Options"));
    ASSERT_TRUE(game.press("Scene/FullscreenButton"));
    ASSERT_TRUE(waitFor("ScreenError"));
    EXPECT_EQ(stack(), (std::vector<std::string>{"Intro", "MainMenu", "Options", "ScreenError"}));
    // The refusal must leave the flag alone. It was set to true beforehand, so a press that
    // flipped it before looking at the desktop would have left false here.
    EXPECT_TRUE(profiles()->getUserGlobalProfile()->getBool("FullScreen"));
    // The dialog is on top, so current() cannot give the options. They are the third scene from
    // the bottom, after the intro and the menu, which is index 2.
    GOptionsScene* options = scene::nodeCast<GOptionsScene>(game.controller()->getSceneManager()->getChild(2));
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(GOptionsScene::isOn(options->getFullscreenButton()));
    game.typeKey(27);
    ASSERT_TRUE(waitFor("Options"));
}

TEST_F(MenuScenes, AnOnOffButtonOfAnotherTemplateCountsAsOff)
{
    auto button = core::adopt(new scene::CButtonNode(content::SContentRef(), nullptr, nullptr));
    EXPECT_FALSE(GOptionsScene::isOn(button.get()));
    button->setTemplateName(core::NameId("menu_button"));
    EXPECT_FALSE(GOptionsScene::isOn(button.get()));
    // The look is what carries the state: a button is on when it wears the "on" template, and
    // without a template or with a foreign one it is off. The last call only has to return when
    // there is no button at all.
    GOptionsScene::setOnOffLook(button.get(), true);
    EXPECT_TRUE(GOptionsScene::isOn(button.get()));
    GOptionsScene::setOnOffLook(nullptr, true);
}

TEST_F(MenuScenes, OptionsLeaveWithEscapeEnterOrBack)
{
    CGameDriver& game = startAtMenu();
    for (const char* way : {"escape", "enter", "back"})
    {
        SCOPED_TRACE(way);
        ASSERT_TRUE(game.press("Scene/OptionsButton"));
        ASSERT_TRUE(waitFor("Options"));
        if (std::string(way) == "escape")
            game.typeKey(27);
        else if (std::string(way) == "enter")
            game.typeKey(13);
        else
            ASSERT_TRUE(game.press("Scene/BackButton"));
        ASSERT_TRUE(waitFor("MainMenu"));
        // Leaving the options brings the menu back with its returning animation, unlike the quit
        // dialog, after which the menu stays still.
        EXPECT_EQ(transitionOf(game.currentScene()), colour(menu::kNavBackToTint));
    }
}

TEST_F(MenuScenes, OptionsWithoutAPlayerChangeOnlyTheSharedFlag)
{
    CGameDriver& game = startAtMenu();
    // Needed for the last part of the test, where the full-screen button has to flip its flag
    // without the dialog for small desktops coming up.
    game.device()->getVideoModeList()->setDesktopMode(1920, 1080, 32);
    ASSERT_TRUE(game.press("Scene/OptionsButton"));
    ASSERT_TRUE(waitFor("Options"));
    // The player goes away while the options are open, so the scene cannot rely on the one it
    // found on opening; the button and the slider have to look for the active player again and do
    // without.
    profiles()->removeProfile(0);
    ASSERT_EQ(profiles()->getActiveProfile(), nullptr);
    ASSERT_TRUE(game.press("Scene/CursorButton"));
    s32 x = 0, y = 0;
    pointIn("Scene/SoundSlider", 0.9f, 0.5f, x, y);
    game.click(x, y);
    settle();
    EXPECT_NE(game.logText().find("Options: no active player"), std::string::npos);
    EXPECT_FALSE(GOptionsScene::isOn(current<GOptionsScene>()->getCursorButton()));
    // Read just before the press, and compared for being different, not for a given value. The
    // flag is not the player's, so it still works with nobody active.
    const bool before = profiles()->getUserGlobalProfile()->getBool("FullScreen");
    ASSERT_TRUE(game.press("Scene/FullscreenButton"));
    settle();
    EXPECT_NE(profiles()->getUserGlobalProfile()->getBool("FullScreen"), before);
}

// ---- quit dialogs ----------------------------------------------------------------

TEST_F(MenuScenes, QuitDialogTakesEscapeButNotEnterAndNoGoesBack)
{
    CGameDriver& game = startAtMenu();
    ASSERT_TRUE(game.press("Scene/QuitButton"));
    ASSERT_TRUE(waitFor("Quit"));
    // Enter must not count as either answer. After the pause the same dialog is still on top, so a
    // hasty key press neither closes the game nor dismisses the question.
    game.typeKey(13);
    settle();
    EXPECT_EQ(currentName(), "Quit");
    ASSERT_TRUE(game.press("Scene/NoButton"));
    ASSERT_TRUE(waitFor("MainMenu"));
    EXPECT_EQ(transitionOf(game.currentScene()), colour(menu::kNoTransToTint));
    EXPECT_EQ(stack(), (std::vector<std::string>{"Intro", "MainMenu"}));
}

TEST_F(MenuScenes, YesEndsTheRunLoop)
{
    CGameDriver& game = startAtMenu();
    ASSERT_TRUE(game.press("Scene/QuitButton"));
    ASSERT_TRUE(waitFor("Quit"));
    ASSERT_TRUE(game.press("Scene/YesButton"));
    int turns = 0;
    // The loop runs the game until it ends by itself. The limit of 1000 turns a game that never
    // ends into a failed check instead of a test that hangs. A further call must also return
    // false, so the end is final.
    while (game.controller()->run() && turns < 1000)
        ++turns;
    EXPECT_LT(turns, 1000);
    EXPECT_FALSE(game.controller()->run());
    EXPECT_NE(game.logText().find("closeDevice() was called"), std::string::npos);
}

// While a save the disk refused is owed, the question to leave says so;
// leaving tries once more, and what that try cannot write is named on
// standard error as the game closes.
TEST_F(MenuScenes, WhileSavesAreOwedTheQuitQuestionSaysSoAndTheLastTryIsNamed)
{
    CGameDriver& game = startAtMenu();
    ASSERT_TRUE(game.press("Scene/QuitButton"));
    ASSERT_TRUE(waitFor("Quit"));
    // The first look at the dialog, with nothing owed, is the counterpart to the second: the
    // warning must appear only because of the failed save and not be part of the dialog's file.
    EXPECT_NE(game.text("Scene/Question"), "Not saved. Leave anyway?");
    ASSERT_TRUE(game.press("Scene/NoButton"));
    ASSERT_TRUE(waitFor("MainMenu"));

    // A file where the folder was refuses every save, as a full disk does.
    std::filesystem::rename(userFolder(), userFolder().string() + ".away");
    std::ofstream(userFolder()) << "not a folder";
    profiles()->getActiveProfile()->setInt("Level2", 1);
    // The save is tried at once so that it fails and is owed before the dialog opens, since the
    // question depends on that state.
    ASSERT_FALSE(profiles()->saveUserProfiles());
    ASSERT_TRUE(game.press("Scene/QuitButton"));
    ASSERT_TRUE(waitFor("Quit"));
    EXPECT_EQ(game.text("Scene/Question"), "Not saved. Leave anyway?");
    ASSERT_TRUE(game.press("Scene/YesButton"));
    int turns = 0;
    while (game.controller()->run() && turns < 1000)
        ++turns;
    EXPECT_LT(turns, 1000);
    // The capture starts only now, because the message comes while the game is taken down.
    // Resetting the driver does that, so game and the paths taken from m_driver must not be used
    // afterwards.
    testing::internal::CaptureStderr();
    m_driver.reset();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Nimbara could not save your progress when it closed"), std::string::npos) << said;
    EXPECT_NE(said.find("for the players Anna is lost"), std::string::npos) << said;
}

// ---- game menu ---------------------------------------------------------------------

class GameMenu : public MenuScenes
{
protected:
    // The game menu over a stand-in level scene.
    CGameDriver& openOverLevel()
    {
        CGameDriver& game = startAtMenu();
        auto loaded = core::adopt<content::IContentObject>(game.controller()->getContentManager()->getContent(
            content::CT_SCENE_NODE, core::stringw(u"scenes/StubLevel.kscn"), false));
        auto* level = dynamic_cast<scene::CSceneNode*>(loaded.get());
        EXPECT_NE(level, nullptr);
        game.controller()->getSceneManager()->setScene(level);
        loaded.reset();
        EXPECT_TRUE(waitFor("StubLevel"));
        // The game menu is opened from the level itself and lies above it, so that closing it
        // returns to the level.
        EXPECT_NE(level->navigateTo(core::stringw(u"scenes/GameMenuScene.kscn"), true, core::NameId("NavFrom"),
                                    core::NameId("NavTo")),
                  nullptr);
        EXPECT_TRUE(waitFor("GameMenu"));
        return game;
    }
};

TEST_F(GameMenu, ResumeEscapeAndEnterReturnToTheLevel)
{
    for (const char* way : {"resume", "escape", "enter"})
    {
        SCOPED_TRACE(way);
        // Without the reset, openOverLevel would find the old driver and call start on a game that
        // is already running. With it, each way of leaving is tried in a game of its own.
        m_driver.reset();
        CGameDriver& game = openOverLevel();
        EXPECT_NE(current<GGameMenuScene>()->getSceneRoot(), nullptr);
        if (std::string(way) == "resume")
            ASSERT_TRUE(game.press("Scene/ResumeButton"));
        else
            game.typeKey(std::string(way) == "escape" ? 27 : 13);
        ASSERT_TRUE(waitFor("StubLevel"));
        EXPECT_EQ(stack(), std::vector<std::string>{"StubLevel"});
        EXPECT_EQ(transitionOf(game.currentScene()), colour(menu::kNavBackToTint));
    }
}

TEST_F(GameMenu, EachButtonOpensItsSceneOverTheMenu)
{
    struct SCase
    {
        const char* button;
        const char* opens;
    };
    const SCase cases[] = {
        {"MainMenuButton", "GoToMain"},      {"RestartButton", "Replay"}, {"OptionsButton", "Options"},
        {"AchivementsButton", "AchivmentsScene"}, {"ExitButton", "Quit"},
    };
    CGameDriver& game = openOverLevel();
    GGameMenuScene* gameMenu = current<GGameMenuScene>();
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(game.press(std::string("Scene/") + c.button));
        ASSERT_TRUE(waitFor(c.opens));
        EXPECT_EQ(stack(), (std::vector<std::string>{"StubLevel", "GameMenu", c.opens}));
        // The menu stays where it is under all five, also under the options, whereas the main menu
        // slides away for those. The same scene class thus gets its transition from whoever opens
        // it.
        EXPECT_EQ(transitionOf(gameMenu), colour(menu::kNoTransToTint));
        EXPECT_TRUE(gameMenu->isVisible());
        game.controller()->getSceneManager()->closeScenes(game.currentScene(), gameMenu);
        ASSERT_TRUE(waitFor("GameMenu"));
    }
}

TEST_F(GameMenu, ConfirmationsRestartTheLevelOrReturnToTheMainMenu)
{
    CGameDriver& game = openOverLevel();
    // The index counts from 0, so 6 is the seventh level and its file is Scene7. A replay must
    // keep the index, which is why it is neither 0 nor what a new game would have.
    game.controller()->setLevelIndex(6);
    // "No" keeps the level.
    ASSERT_TRUE(game.press("Scene/RestartButton"));
    ASSERT_TRUE(waitFor("Replay"));
    game.typeKey(27);
    ASSERT_TRUE(waitFor("GameMenu"));
    EXPECT_EQ(stack(), (std::vector<std::string>{"StubLevel", "GameMenu"}));

    ASSERT_TRUE(game.press("Scene/RestartButton"));
    ASSERT_TRUE(waitFor("Replay"));
    ASSERT_TRUE(game.press("Scene/ReplayButton"));
    // Waiting for the class catches the intro as it opens. MODE_LEVEL says that it will load a
    // level, and the index below says which.
    ASSERT_TRUE(game.advanceUntil([&] { return current<GIntroScene>() != nullptr; }, 1000));
    EXPECT_EQ(current<GIntroScene>()->getMode(), GIntroScene::MODE_LEVEL);
    EXPECT_EQ(game.controller()->getLevelIndex(), 6);
    // There is no level 7 here: the intro stays with its bar full.
    game.advance(2000);
    EXPECT_NE(game.logText().find("scenes/Scene7.kscn"), std::string::npos);

    // From the level again, the main menu through its confirmation.
    m_driver.reset();
    CGameDriver& again = openOverLevel();
    ASSERT_TRUE(again.press("Scene/MainMenuButton"));
    ASSERT_TRUE(waitFor("GoToMain"));
    // The same path names two different buttons: the first press was on the game menu, this one is
    // on the dialog. The wait between them is what makes the second press reach the confirmation.
    ASSERT_TRUE(again.press("Scene/MainMenuButton"));
    ASSERT_TRUE(again.advanceUntil([&] { return current<GIntroScene>() != nullptr; }, 1000));
    EXPECT_EQ(current<GIntroScene>()->getMode(), GIntroScene::MODE_START);
    ASSERT_TRUE(waitFor("MainMenu"));
    EXPECT_EQ(stack(), (std::vector<std::string>{"Intro", "MainMenu"}));
}

TEST_F(GameMenu, EscapeInAnOptionsSceneOpenedFromTheMenuReturnsToTheMenu)
{
    CGameDriver& game = openOverLevel();
    ASSERT_TRUE(game.press("Scene/OptionsButton"));
    ASSERT_TRUE(waitFor("Options"));
    // The options are the same scene that the main menu opens, so the way back has to follow the
    // stack: here to the game menu over the level, not to the main menu.
    game.typeKey(27);
    ASSERT_TRUE(waitFor("GameMenu"));
    EXPECT_EQ(stack(), (std::vector<std::string>{"StubLevel", "GameMenu"}));
}

// ---- credits ---------------------------------------------------------------------

TEST_F(MenuScenes, CreditsLeaveByOkEscapeOrEnterSlidingTheMenuBack)
{
    CGameDriver& game = startAtMenu();
    for (const char* way : {"ok", "escape", "enter"})
    {
        SCOPED_TRACE(way);
        ASSERT_TRUE(game.press("Scene/AuthorsButton"));
        ASSERT_TRUE(waitFor("Authors"));
        GAuthorsScene* authors = current<GAuthorsScene>();
        ASSERT_NE(authors, nullptr);
        // The list holds what the credits watch for the pointer, here the one button. The test
        // without an OK button expects 0, so a missing node is left out and not entered as null.
        EXPECT_EQ(authors->getHoverListSize(), 1u);
        if (std::string(way) == "ok")
            ASSERT_TRUE(game.press("Scene/OkButton"));
        else
            game.typeKey(std::string(way) == "escape" ? 27 : 13);
        ASSERT_TRUE(waitFor("MainMenu"));
        EXPECT_EQ(transitionOf(game.currentScene()), colour(menu::kNavBackToSlideTint));
    }
}

TEST_F(MenuScenes, CreditsFocusTheOkButtonUnderThePointer)
{
    CGameDriver& game = startAtMenu();
    ASSERT_TRUE(game.press("Scene/AuthorsButton"));
    ASSERT_TRUE(waitFor("Authors"));
    GAuthorsScene* authors = current<GAuthorsScene>();
    s32 x = 0, y = 0;
    pointIn("Scene/OkButton", 0.5f, 0.5f, x, y);
    // The pointer is set through the cursor and no mouse event is sent, so the scene has to notice
    // it by looking at the pointer's place while frames pass. The 100 milliseconds after each
    // change give it those frames.
    game.device()->getCursorControl()->setPosition(core::position2di(x, y));
    game.advance(100);
    EXPECT_TRUE(authors->getOkButton()->isFocused());
    game.device()->getCursorControl()->setPosition(core::position2di(5, 5));
    game.advance(100);
    EXPECT_FALSE(authors->getOkButton()->isFocused());
}

TEST_F(MenuScenes, CreditsWithoutAnOkButtonLeaveByTheKeys)
{
    m_data->write("scenes/AuthorsScene.kscn", menu::scene("GAuthorsScene", "Authors", ""));
    CGameDriver& game = startAtMenu();
    ASSERT_TRUE(game.press("Scene/AuthorsButton"));
    ASSERT_TRUE(waitFor("Authors"));
    EXPECT_EQ(current<GAuthorsScene>()->getHoverListSize(), 0u);
    // Frames pass with an empty list, which the hover check has to survive, before the key is
    // tried.
    game.advance(100);
    game.typeKey(13);
    ASSERT_TRUE(waitFor("MainMenu"));
}

// ---- the built data ------------------------------------------------------------------

class BuiltMenus : public MenuScenes
{
protected:
    // The base makes the small data folder and the test's name; the folder is then dropped, as
    // these tests run on the built data. driver() reads m_data and so must not be called here: the
    // test makes its own driver, and startAtMenu uses that one.
    void SetUp() override
    {
        MenuScenes::SetUp();
        m_data.reset();
    }
};

TEST_F(BuiltMenus, MenuOptionsAndQuitWorkOnTheGamesOwnData)
{
    const std::filesystem::path built = game::test::builtDataDir();
    if (built.empty())
        GTEST_SKIP() << "no built game data";
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "pictures are hit where they are drawn: OpenGL on an X display";
    CGameDriver::SOptions options;
    options.dataDir = built;
    options.name = m_name;
    options.frameMs = 30;
    m_driver = std::make_unique<CGameDriver>(options);
    // The scenes in the built data have other names than those of the fixture, here
    // "MainMenuScene" instead of "MainMenu". The waits below use these names, too.
    CGameDriver& game = startAtMenu(u"Robin", "MainMenuScene");
    EXPECT_EQ(game.text("Scene/WelcomeText"), "Welcome, Robin!");

    // The chest opens under the pointer.
    s32 x = 0, y = 0;
    pointIn("Scene/sunduk", 0.5f, 0.6f, x, y);
    game.mouseMove(x, y);
    settle();
    EXPECT_EQ(countCue("Box"), 1u);
    game.mouseMove(683, 740);
    settle();

    ASSERT_TRUE(game.press("Scene/OptionsButton"));
    ASSERT_TRUE(waitFor("OptionsScene"));
    GOptionsScene* optionsScene = current<GOptionsScene>();
    ASSERT_NE(optionsScene, nullptr);
    // A new player's music stands at 50, so the knob is in the middle of the slider and the press
    // at 0.5 takes hold of it.
    EXPECT_EQ(optionsScene->getMusicSlider()->getValue(), 50.0f);
    // Drag the music knob to the far end of its trough.
    s32 x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    pointIn("Scene/MusicSlider", 0.5f, 0.5f, x0, y0);
    pointIn("Scene/MusicSlider", 0.99f, 0.5f, x1, y1);
    game.mouseMove(x0, y0);
    game.frame();
    game.mouseDown(x0, y0);
    game.frame();
    game.mouseMove(x1, y1);
    game.frame();
    game.mouseUp(x1, y1);
    settle();
    // Exactly 100, though the pointer stops at 0.99 of the width: the value has to reach its
    // maximum before the pointer gets to the very edge.
    EXPECT_EQ(optionsScene->getMusicSlider()->getValue(), 100.0f);
    EXPECT_EQ(profiles()->getActiveProfile()->getFloat("MusicVolume"), 100.0f);
    // The tutorial switch flips off and its knob moves.
    EXPECT_TRUE(GOptionsScene::isOn(optionsScene->getTutorialButton()));
    EXPECT_TRUE(game.isVisible("Scene/TutorialButton/g"));
    ASSERT_TRUE(game.press("Scene/TutorialButton"));
    settle();
    EXPECT_FALSE(GOptionsScene::isOn(optionsScene->getTutorialButton()));
    EXPECT_FALSE(game.isVisible("Scene/TutorialButton/g"));
    EXPECT_FALSE(profiles()->getActiveProfile()->getBool("TutorialActive"));

    ASSERT_TRUE(game.press("Scene/BackButton"));
    ASSERT_TRUE(waitFor("MainMenuScene"));
    ASSERT_TRUE(game.press("Scene/QuitButton"));
    ASSERT_TRUE(waitFor("QuitScene"));
    ASSERT_TRUE(game.press("Scene/YesButton"));
    int turns = 0;
    while (game.controller()->run() && turns < 1000)
        ++turns;
    EXPECT_FALSE(game.controller()->run());
}
} // namespace
