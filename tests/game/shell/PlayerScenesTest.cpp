#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/content/Dictionary.h"
#include "engine/core/Cursor.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Utf8.h"
#include "engine/device/KetraDevice.h"
#include "engine/gui/EditNode.h"
#include "engine/gui/GuiEvents.h"
#include "engine/gui/ListNode.h"
#include "engine/io/Profile.h"
#include "engine/io/ProfileManager.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TextNode.h"
#include "game/shell/DeletePlayerScene.h"
#include "game/shell/GameController.h"
#include "game/shell/ProfileNotices.h"
#include "game/shell/SelectPlayerInputNameScene.h"
#include "game/shell/SelectPlayerScene.h"
#include "tests/game/driver/GameDriver.h"

using namespace ketra;
using namespace game;
using namespace game::test;

namespace
{
constexpr u32 kEnter = 13;
constexpr u32 kEscape = 27;
constexpr u32 kBackspace = 8;

// The game on the built data, on its way to the main menu.
class PlayerScenes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::filesystem::path data = builtDataDir();
        if (data.empty())
            GTEST_SKIP() << "no built game data";
        CGameDriver::SOptions options;
        options.dataDir = data;
        options.name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The null driver is enough, but for the pointer (the cursor comes
        // with a window driver).
        options.openGL = std::string(options.name).find("Pointer") != std::string::npos;
        m_game = std::make_unique<CGameDriver>(options);
        ASSERT_TRUE(m_game->start());
    }

    CGameDriver& game() { return *m_game; }
    CProfileManager* profiles() const { return m_game->device()->getProfileManager(); }
    scene::CSceneManager* manager() const { return m_game->controller()->getSceneManager(); }

    template <class T>
    T* top() const
    {
        return scene::nodeCast<T>(static_cast<scene::CBaseNode*>(m_game->currentScene()));
    }

    bool settled()
    {
        // Transitions over and their notices delivered: the scene entered
        // has acted on them (the menu stacks the player scenes then).
        return game().advanceUntil(
            [&] { return manager()->getTransitionCount() == 0 && manager()->getQueuedEventCount() == 0; });
    }

    bool menuIsOpen() const
    {
        for (u32 i = 0; i < manager()->getChildCount(); ++i)
            if (manager()->getChild(i)->getName() == core::NameId("MainMenuScene"))
                return true;
        return false;
    }

    // The start up to the main menu; on a first start the menu stacks the
    // player selection and the name entry over itself.
    bool reachMenu()
    {
        if (!game().advanceUntil([&] { return menuIsOpen() && manager()->getTransitionCount() == 0; }, 60000))
            return false;
        // The menu asks for a player once it is shown: a few frames more.
        game().advance(300);
        return settled();
    }

    // The player selection on top, opened over the menu when the menu did
    // not open it itself.
    GSelectPlayerScene* openSelection(std::initializer_list<const char16_t*> names = {})
    {
        if (!reachMenu())
            return nullptr;
        addPlayers(names);
        if (top<GSelectPlayerInputNameScene>())
        {
            game().press("Scene/CancelButton");
            settled();
        }
        if (!top<GSelectPlayerScene>())
            game().currentScene()->navigateTo(core::stringw(u"scenes/SelectPlayerScene.kscn"), true,
                                              core::NameId("NavFrom"), core::NameId("NavTo"));
        settled();
        return top<GSelectPlayerScene>();
    }

    // The name entry of a first start.
    GSelectPlayerInputNameScene* firstStartNameEntry()
    {
        if (!reachMenu())
            return nullptr;
        if (!top<GSelectPlayerInputNameScene>())
        {
            if (!top<GSelectPlayerScene>())
                game().currentScene()->navigateTo(core::stringw(u"scenes/SelectPlayerScene.kscn"), true,
                                                  core::NameId("NavFrom"), core::NameId("NavTo"));
            settled();
            if (GSelectPlayerScene* selection = top<GSelectPlayerScene>())
                selection->navigateTo(core::stringw(u"scenes/SelectPlayerInputNameScene.kscn"), true,
                                      core::NameId("NavFrom"), core::NameId("NavTo"));
            settled();
        }
        return top<GSelectPlayerInputNameScene>();
    }

    void addPlayers(std::initializer_list<const char16_t*> names)
    {
        for (const char16_t* name : names)
            profiles()->addProfile(core::stringw(name));
        profiles()->saveUserProfiles();
    }

    std::u16string playerNames() const
    {
        std::u16string all;
        for (u32 i = 0; i < profiles()->getProfileCount(); ++i)
            all += std::u16string(profiles()->getProfile(i)->getName().c_str()) + u"|";
        return all;
    }

    // The saved player file as text (its 16-bit characters narrowed).
    std::string savedProfiles() const { return m_game->decodedUserProfile(); }

    scene::CControlNode* control(const char* path) const
    {
        return scene::nodeCast<scene::CControlNode>(m_game->findNode(path));
    }

    std::unique_ptr<CGameDriver> m_game;
};

std::string narrowText(const core::stringw& text)
{
    std::string out;
    for (u32 i = 0; i < text.size(); ++i)
        out += text[i] < 128 ? static_cast<char>(text[i]) : '?';
    return out;
}

// What the dictionary says of a save refused for `cause` in `folder`.
std::string refusedText(const char* key, const char* cause, const std::filesystem::path& folder)
{
    CDictionary* dictionary = getEngineRegistry()->getDictionary();
    return narrowText(dictionary->getText(key) + u"\n" +
                      dictionary->formatText("SaveError_Cause", dictionary->getText(cause), {}, {}, {}) + u"\n" +
                      notices::shownPath(core::utf8ToWide(folder.string().c_str())));
}

TEST_F(PlayerScenes, FirstStartTakesTheProposedNameAndTheAcceptedPlayerIsStoredActive)
{
    GSelectPlayerInputNameScene* entry = firstStartNameEntry();
    ASSERT_NE(entry, nullptr);
    auto* edit = scene::nodeCast<scene::CEditNode>(game().findNode("Scene/EditNode"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(narrowText(edit->getText()), "Player");
    EXPECT_EQ(narrowText(entry->getName()), "Player");
    ASSERT_NE(control("Scene/OkButton"), nullptr);
    EXPECT_TRUE(control("Scene/OkButton")->isEnabled());

    ASSERT_TRUE(game().press("Scene/OkButton"));
    ASSERT_TRUE(game().advanceUntil([&] { return top<GSelectPlayerScene>() != nullptr; }));
    ASSERT_TRUE(settled());
    GSelectPlayerScene* selection = top<GSelectPlayerScene>();
    scene::CListNode* list = selection->getPlayersList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getItemsCountInt(), 1);
    EXPECT_EQ(narrowText(list->getItemText(0, 0)), "Player");
    EXPECT_EQ(list->getSelectedItem(), 0);
    EXPECT_TRUE(list->isFocused());
    // Created, not yet active.
    EXPECT_EQ(profiles()->getActiveProfile(), nullptr);
    EXPECT_NE(savedProfiles().find("<Profile Name=\"Player\">"), std::string::npos) << savedProfiles();

    ASSERT_TRUE(game().press("Scene/OkButton"));
    ASSERT_TRUE(game().advanceUntil([&] { return !top<GSelectPlayerScene>(); }));
    ASSERT_NE(profiles()->getActiveProfile(), nullptr);
    EXPECT_EQ(narrowText(profiles()->getActiveProfile()->getName()), "Player");
    EXPECT_NE(savedProfiles().find("<Profile Name=\"Player\" Active=\"true\">"), std::string::npos) << savedProfiles();
}

TEST_F(PlayerScenes, WithoutPlayersAcceptingChangesNothingAndOnlyANewPlayerCanBeMade)
{
    GSelectPlayerScene* selection = openSelection();
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->getPlayersList()->getItemsCountInt(), 0);
    EXPECT_FALSE(control("Scene/OkButton")->isEnabled());
    EXPECT_FALSE(control("Scene/DeletePlayerButton")->isEnabled());
    EXPECT_TRUE(control("Scene/NewPlayerButton")->isEnabled());
    game().typeKey(kEscape, 27);
    game().typeKey(kEnter, 13);
    game().advance(500);
    EXPECT_EQ(top<GSelectPlayerScene>(), selection);
    EXPECT_EQ(profiles()->getActiveProfile(), nullptr);
}

TEST_F(PlayerScenes, TypedNamesAreCheckedAsTypedAndDuplicatesAreRefused)
{
    GSelectPlayerScene* selection = openSelection({u"Player"});
    ASSERT_NE(selection, nullptr);
    ASSERT_TRUE(game().press("Scene/NewPlayerButton"));
    ASSERT_TRUE(game().advanceUntil([&] { return top<GSelectPlayerInputNameScene>() != nullptr; }));
    ASSERT_TRUE(settled());
    GSelectPlayerInputNameScene* entry = top<GSelectPlayerInputNameScene>();
    scene::CControlNode* ok = control("Scene/OkButton");
    ASSERT_NE(ok, nullptr);
    // Players exist: nothing is proposed and OK waits for a name.
    EXPECT_EQ(narrowText(entry->getName()), "");
    EXPECT_FALSE(ok->isEnabled());

    game().typeText(u"Player");
    EXPECT_EQ(narrowText(entry->getName()), "Player");
    EXPECT_FALSE(ok->isEnabled());
    // Enter does nothing while OK is disabled.
    game().typeKey(kEnter, 13);
    EXPECT_EQ(top<GSelectPlayerInputNameScene>(), entry);
    // Case counts: "PlayeR" is another player.
    game().typeKey(kBackspace, 8);
    EXPECT_TRUE(ok->isEnabled());
    game().typeText(u"R");
    EXPECT_EQ(narrowText(entry->getName()), "PlayeR");
    EXPECT_TRUE(ok->isEnabled());
    game().typeKey(kEnter, 13);
    ASSERT_TRUE(game().advanceUntil([&] { return top<GSelectPlayerScene>() == selection; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(playerNames(), u"Player|PlayeR|");
    // The new (last) player is selected and the list has the focus.
    EXPECT_EQ(selection->getPlayersList()->getSelectedItem(), 1);
    EXPECT_TRUE(selection->getPlayersList()->isFocused());
}

TEST_F(PlayerScenes, AccentedLettersAndSignsArriveAsTypedCharactersAndRoundTrip)
{
    GSelectPlayerInputNameScene* entry = firstStartNameEntry();
    ASSERT_NE(entry, nullptr);
    auto* edit = scene::nodeCast<scene::CEditNode>(game().findNode("Scene/EditNode"));
    ASSERT_NE(edit, nullptr);
    for (int i = 0; i < 6; ++i)
        game().typeKey(kBackspace, 8);
    EXPECT_EQ(narrowText(entry->getName()), "");
    EXPECT_FALSE(control("Scene/OkButton")->isEnabled());
    // Characters of the keyboard's layout or an input method: key events
    // that carry the character (no key of their own for the signs).
    const std::u16string name = u"Zo\u00eb \"&<%b\u00e9";
    game().typeText(name);
    EXPECT_EQ(std::u16string(entry->getName().c_str()), name);
    EXPECT_EQ(std::u16string(edit->getText().c_str()), name);
    // Shown as typed in the field, not read as a dictionary key.
    EXPECT_EQ(std::u16string(edit->getTextPart()->getShownText().c_str()), name);
    game().typeKey(kEnter, 13);
    ASSERT_TRUE(game().advanceUntil([&] { return top<GSelectPlayerScene>() != nullptr; }));
    ASSERT_TRUE(settled());
    GSelectPlayerScene* selection = top<GSelectPlayerScene>();
    scene::CBaseNode* row = selection->getPlayersList()->getRow(0);
    ASSERT_NE(row, nullptr);
    auto* rowText = scene::nodeCast<scene::CTextNode>(row->findChild(core::NameId("Text"), 1));
    ASSERT_NE(rowText, nullptr);
    EXPECT_EQ(std::u16string(rowText->getShownText().c_str()), name);

    // A fresh store reads the same name back from the saved file.
    CKetraDevice* device = game().device();
    auto reread = core::adopt(new CProfileManager(device->getFileSystem(), device->getSettings()));
    ASSERT_TRUE(reread->useCryptKeyFromSettings());
    ASSERT_TRUE(reread->loadUserProfiles());
    ASSERT_EQ(reread->getProfileCount(), 1u);
    EXPECT_EQ(std::u16string(reread->getProfile(0)->getName().c_str()), name);
}

TEST(PlayerNames, NamesWithMarkupSignsAndLineBreaksSurviveSavingAndReloading)
{
    const std::filesystem::path data = builtDataDir();
    if (data.empty())
        GTEST_SKIP() << "no built game data";
    CGameDriver::SOptions options;
    options.dataDir = data;
    options.name = "names";
    options.openGL = false;
    CGameDriver game(options);
    ASSERT_TRUE(game.start());
    CKetraDevice* device = game.device();
    CProfileManager* store = device->getProfileManager();
    const std::u16string names[] = {u"a\"b",       u"a&b&amp;", u"<x>", u"50%off%",
                                    u"two\nlines", u" ",        u"'q'", u"tab\there"};
    for (const std::u16string& name : names)
        ASSERT_TRUE(store->addProfile(core::stringw(name.c_str())));
    ASSERT_TRUE(store->setActiveProfile(4));
    ASSERT_TRUE(store->saveUserProfiles());
    auto reread = core::adopt(new CProfileManager(device->getFileSystem(), device->getSettings()));
    ASSERT_TRUE(reread->useCryptKeyFromSettings());
    ASSERT_TRUE(reread->loadUserProfiles());
    ASSERT_EQ(reread->getProfileCount(), std::size(names));
    for (u32 i = 0; i < reread->getProfileCount(); ++i)
        EXPECT_EQ(std::u16string(reread->getProfile(i)->getName().c_str()), names[i]) << i;
    ASSERT_NE(reread->getActiveProfile(), nullptr);
    EXPECT_EQ(std::u16string(reread->getActiveProfile()->getName().c_str()), names[4]);
}

TEST_F(PlayerScenes, TrailingLineFeedIsRemovedFromTheNameAndTheField)
{
    GSelectPlayerInputNameScene* entry = firstStartNameEntry();
    ASSERT_NE(entry, nullptr);
    auto* edit = scene::nodeCast<scene::CEditNode>(game().findNode("Scene/EditNode"));
    ASSERT_NE(edit, nullptr);
    edit->setText(core::stringw(u"Bob\n"));
    CEventNodeValueChanged changed(edit);
    entry->OnEventSceneNotifyValueChanged(&changed);
    EXPECT_EQ(narrowText(entry->getName()), "Bob");
    EXPECT_EQ(narrowText(edit->getText()), "Bob");
    // Only one line feed goes; a line feed inside stays.
    edit->setText(core::stringw(u"a\nb\n\n"));
    entry->OnEventSceneNotifyValueChanged(&changed);
    EXPECT_EQ(std::u16string(entry->getName().c_str()), u"a\nb\n");
    // A name of spaces is a name.
    edit->setText(core::stringw(u"   "));
    entry->OnEventSceneNotifyValueChanged(&changed);
    EXPECT_TRUE(control("Scene/OkButton")->isEnabled());
}

TEST_F(PlayerScenes, CancelCreatesNothingAndKeepsTheSelection)
{
    GSelectPlayerScene* selection = openSelection({u"Ann", u"Ben", u"Cid"});
    ASSERT_NE(selection, nullptr);
    selection->getPlayersList()->setSelectedItem(1);
    game().press("Scene/NewPlayerButton");
    ASSERT_TRUE(game().advanceUntil([&] { return top<GSelectPlayerInputNameScene>() != nullptr; }));
    ASSERT_TRUE(settled());
    game().typeText(u"Dee");
    game().press("Scene/CancelButton");
    ASSERT_TRUE(game().advanceUntil([&] { return top<GSelectPlayerScene>() == selection; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(selection->getPlayersList()->getSelectedItem(), 1);
    EXPECT_TRUE(selection->getPlayersList()->isFocused());
    EXPECT_EQ(playerNames(), u"Ann|Ben|Cid|");
    // Escape in the name entry is not its own: the field ignores it too.
    game().press("Scene/NewPlayerButton");
    ASSERT_TRUE(game().advanceUntil([&] { return top<GSelectPlayerInputNameScene>() != nullptr; }));
    ASSERT_TRUE(settled());
    game().typeKey(kEscape, 27);
    game().advance(300);
    ASSERT_NE(top<GSelectPlayerInputNameScene>(), nullptr);
    EXPECT_EQ(narrowText(top<GSelectPlayerInputNameScene>()->getName()), "");
}

// A new player the disk refuses (a file stands where the players' folder
// was, as a full disk refuses the save) is kept for the run: the entry goes
// back to the selection, which shows him and says why he was not saved,
// with the folder's path; the save is owed, and once the disk takes saves
// the next one writes him.
TEST_F(PlayerScenes, ANewPlayerTheDiskRefusesIsKeptAndTheCauseIsTold)
{
    GSelectPlayerScene* selection = openSelection({u"Ann"});
    ASSERT_NE(selection, nullptr);
    ASSERT_TRUE(profiles()->setActiveProfile(0));
    // The loads above are no start: the selection tells nothing of them.
    game().controller()->tell({}, {}, game::GGameController::kStartPlayersFileNotice);
    game().controller()->tell({}, {}, game::GGameController::kStartSharedFileNotice);
    game().press("Scene/NewPlayerButton");
    ASSERT_TRUE(game().advanceUntil([&] { return top<GSelectPlayerInputNameScene>() != nullptr; }));
    ASSERT_TRUE(settled());
    game().typeText(u"Dee");

    const std::filesystem::path folder =
        std::filesystem::path(core::wideToUtf8(profiles()->getUserProfilePath()).c_str()).parent_path();
    const std::filesystem::path away = folder.string() + ".away";
    std::filesystem::rename(folder, away);
    {
        std::ofstream(folder) << "not a folder";
    }
    game().press("Scene/OkButton");
    ASSERT_TRUE(game().waitForScene("NoticeScene"));
    const std::vector<std::string> stack = game().sceneNames();
    ASSERT_GE(stack.size(), 2u);
    EXPECT_EQ(stack[stack.size() - 2], "SelectPlayerScene");
    EXPECT_EQ(playerNames(), u"Ann|Dee|");
    EXPECT_TRUE(profiles()->hasUnsavedChanges());
    CDictionary* dictionary = getEngineRegistry()->getDictionary();
    ASSERT_TRUE(dictionary->hasText("InputName_KeptForThisRun"));
    const std::string said = game().text("Scene/Question");
    EXPECT_EQ(said, refusedText("InputName_KeptForThisRun", "SaveError_NoFolder", folder));
    EXPECT_EQ(said.find("full"), std::string::npos) << said;
    game().typeKey(kEscape, 27);
    ASSERT_TRUE(game().waitForScene("SelectPlayerScene"));

    std::filesystem::remove(folder);
    std::filesystem::rename(away, folder);
    EXPECT_TRUE(profiles()->saveUnsavedProfiles());
    EXPECT_NE(savedProfiles().find("<Profile Name=\"Dee\">"), std::string::npos) << savedProfiles();
}

// Every notice of a save the disk refused names the real cause and the
// save folder's path (the options' line, which has no room for a path, the
// cause alone); only a full disk is called full.  A refused save of the
// shared file names the shared folder.
TEST_F(PlayerScenes, EverySaveTheDiskRefusesIsToldWithItsRealCause)
{
    ASSERT_TRUE(reachMenu());
    CDictionary* dictionary = getEngineRegistry()->getDictionary();
    struct SCase
    {
        CProfileManager::ESaveProblem problem;
        const char16_t* systemWords;
        const char* causeKey; // null: the system's words are the cause
    };
    const SCase cases[] = {
        {CProfileManager::SAVE_DISK_FULL, u"No space left on device", "SaveError_DiskFull"},
        {CProfileManager::SAVE_READ_ONLY, u"Read-only file system", "SaveError_ReadOnly"},
        {CProfileManager::SAVE_NO_PERMISSION, u"Permission denied", "SaveError_NoPermission"},
        {CProfileManager::SAVE_NO_FOLDER, u"Not a directory", "SaveError_NoFolder"},
        {CProfileManager::SAVE_OTHER, u"Input/output error", nullptr},
        {CProfileManager::SAVE_OTHER, u"", "SaveError_Unknown"},
    };
    const char* failedKeys[] = {"Results_SaveFailed",      "Cartoon_SaveFailed",      "Options_SaveFailed",
                                "SelectPlayer_SaveFailed", "DeletePlayer_SaveFailed", "InputName_KeptForThisRun"};
    const core::stringw folder(u"/home/ann/.local/share/Nimbara2");
    const std::string shownFolder = narrowText(notices::shownPath(folder));
    auto lower = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
        return text;
    };
    for (const SCase& c : cases)
    {
        ASSERT_TRUE(!c.causeKey || dictionary->hasText(c.causeKey)) << c.causeKey;
        const std::string cause =
            c.causeKey ? narrowText(dictionary->getText(c.causeKey)) : narrowText(core::stringw(c.systemWords));
        for (const char* key : failedKeys)
        {
            SCOPED_TRACE(std::string(key) + ": " + cause);
            ASSERT_TRUE(dictionary->hasText(key));
            const std::string keyText = narrowText(dictionary->getText(key));
            for (const bool withFolder : {true, false})
            {
                const std::string said = narrowText(
                    notices::saveFailedText(key, c.problem, core::stringw(c.systemWords), folder, withFolder));
                EXPECT_EQ(said.find(keyText), 0u) << said;
                EXPECT_NE(said.find(cause), std::string::npos) << said;
                EXPECT_EQ(said.find(shownFolder) != std::string::npos, withFolder) << said;
                EXPECT_EQ(lower(said).find("full") != std::string::npos, c.problem == CProfileManager::SAVE_DISK_FULL)
                    << said;
            }
        }
    }

    // The shared file's save refused (a file stands where its folder was).
    const std::filesystem::path shared(core::wideToUtf8(profiles()->getSharedProfileFolder()).c_str());
    const std::filesystem::path away = shared.string() + ".away";
    std::filesystem::create_directories(shared);
    std::filesystem::rename(shared, away);
    {
        std::ofstream(shared) << "not a folder";
    }
    EXPECT_EQ(notices::saveProfile(profiles(), profiles()->getGlobalProfile()), notices::ESaveOutcome::FAILED);
    const std::string said =
        narrowText(notices::saveOutcomeText(notices::ESaveOutcome::FAILED, "Options_SaveFailed", "", profiles()));
    std::filesystem::remove(shared);
    std::filesystem::rename(away, shared);
    EXPECT_EQ(said, refusedText("Options_SaveFailed", "SaveError_NoFolder", shared));
    EXPECT_TRUE(profiles()->saveUnsavedProfiles());
}

// While the save file cannot be read (here a folder stands in its place),
// nothing is saved over it, and a new player is made all the same: kept in
// memory for the run, as the start told the player.
TEST_F(PlayerScenes, WhileTheSaveFileCannotBeReadNewPlayersAreKeptInMemory)
{
    GSelectPlayerScene* selection = openSelection({u"Ann"});
    ASSERT_NE(selection, nullptr);
    const std::filesystem::path file(core::wideToUtf8(profiles()->getUserProfilePath()).c_str());
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);
    profiles()->loadUserProfiles();
    ASSERT_TRUE(profiles()->isUserFileLeftAlone());

    game().press("Scene/NewPlayerButton");
    ASSERT_TRUE(game().advanceUntil([&] { return top<GSelectPlayerInputNameScene>() != nullptr; }));
    ASSERT_TRUE(settled());
    game().typeText(u"Dee");
    game().press("Scene/OkButton");
    ASSERT_TRUE(game().advanceUntil([&] { return top<GSelectPlayerScene>() == selection; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(playerNames(), u"Ann|Dee|");
    EXPECT_EQ(selection->getPlayersList()->getSelectedItem(), 1);
    game().press("Scene/OkButton");
    ASSERT_TRUE(game().advanceUntil([&] { return top<GSelectPlayerScene>() == nullptr; }));
    ASSERT_NE(profiles()->getActiveProfile(), nullptr);
    EXPECT_EQ(narrowText(profiles()->getActiveProfile()->getName()), "Dee");
    EXPECT_TRUE(std::filesystem::is_directory(file));
    EXPECT_TRUE(std::filesystem::is_empty(file));
}

// A choice of player or a deletion whose save did not reach the disk (a
// file stands where the players' folder was, as a full disk refuses the
// save), or that is kept for this run (a folder stands in the save file's
// place): the save file's dialog says so over the scene the flow lands on
// (the menu after a choice, the selection after a deletion), and OK leaves
// the player there.  A refused save is owed, and the next change saves it.
TEST_F(PlayerScenes, ASaveThatDidNotReachTheDiskIsToldWhereTheChoiceOrTheDeletionLands)
{
    struct SCase
    {
        const char* what;
        bool deletion;
        bool keptForThisRun;
        const char* key;
        const char* landsOn;
    };
    const SCase cases[] = {
        {"a choice the disk refuses", false, false, "SelectPlayer_SaveFailed", "MainMenuScene"},
        {"a choice kept for this run", false, true, "SelectPlayer_KeptForThisRun", "MainMenuScene"},
        {"a deletion the disk refuses", true, false, "DeletePlayer_SaveFailed", "SelectPlayerScene"},
        {"a deletion kept for this run", true, true, "DeletePlayer_KeptForThisRun", "SelectPlayerScene"},
    };
    ASSERT_NE(openSelection({u"Ann", u"Ben", u"Cid", u"Dee"}), nullptr);
    const std::filesystem::path file(core::wideToUtf8(profiles()->getUserProfilePath()).c_str());
    const std::filesystem::path folder = file.parent_path();
    const std::filesystem::path away = folder.string() + ".away";
    IDictionary* dictionary = getEngineRegistry()->getDictionary();
    // The loads below are no start: the menu tells nothing of them.
    game().controller()->tell({}, {}, game::GGameController::kStartPlayersFileNotice);
    game().controller()->tell({}, {}, game::GGameController::kStartSharedFileNotice);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        GSelectPlayerScene* selection = openSelection();
        ASSERT_NE(selection, nullptr);
        const u32 count = profiles()->getProfileCount();
        selection->getPlayersList()->setSelectedItem(static_cast<s32>(count) - 1);
        const std::string last = narrowText(profiles()->getProfile(count - 1)->getName());
        if (c.deletion)
        {
            ASSERT_TRUE(game().press("Scene/DeletePlayerButton"));
            ASSERT_TRUE(game().advanceUntil([&] { return top<GDeletePlayerScene>() != nullptr; }));
            ASSERT_TRUE(settled());
        }
        if (c.keptForThisRun)
        {
            std::filesystem::remove(file);
            std::filesystem::create_directory(file);
            profiles()->loadUserProfiles();
            ASSERT_TRUE(profiles()->isUserFileLeftAlone());
        }
        else
        {
            std::filesystem::rename(folder, away);
            std::ofstream(folder) << "not a folder";
        }

        ASSERT_TRUE(game().press(c.deletion ? "Scene/YesButton" : "Scene/OkButton"));
        ASSERT_TRUE(game().waitForScene("NoticeScene"));
        const std::vector<std::string> stack = game().sceneNames();
        ASSERT_GE(stack.size(), 2u);
        EXPECT_EQ(stack[stack.size() - 2], c.landsOn);
        // A refused save names its cause and the folder's path.
        EXPECT_EQ(game().text("Scene/Question"), c.keptForThisRun ? narrowText(dictionary->formatText(
                                                                        c.key, dictionary->getText("SaveKept_Unreadable")))
                                                                  : refusedText(c.key, "SaveError_NoFolder", folder));
        EXPECT_EQ(profiles()->hasUnsavedChanges(), !c.keptForThisRun);
        if (c.deletion)
            EXPECT_EQ(profiles()->findProfile(core::utf8ToWide(last.c_str())), nullptr) << "gone for this run";
        else
            EXPECT_EQ(narrowText(profiles()->getActiveProfile()->getName()), last);
        // OK's face has no size without a video driver: Escape closes it too.
        game().typeKey(kEscape, 27);
        ASSERT_TRUE(game().waitForScene(c.landsOn)) << ::testing::PrintToString(game().sceneNames());

        // The disk takes saves again: the next change saves what was owed.
        if (c.keptForThisRun)
        {
            std::filesystem::remove(file);
            profiles()->loadUserProfiles();
            ASSERT_FALSE(profiles()->isUserFileLeftAlone());
        }
        else
        {
            std::filesystem::remove(folder);
            std::filesystem::rename(away, folder);
        }
        selection = openSelection();
        ASSERT_NE(selection, nullptr);
        selection->getPlayersList()->setSelectedItem(0);
        ASSERT_TRUE(game().press("Scene/OkButton"));
        ASSERT_TRUE(game().waitForScene("MainMenuScene"));
        EXPECT_FALSE(profiles()->hasUnsavedChanges());
        const std::string saved = savedProfiles();
        EXPECT_EQ(saved.find("<Profile Name=\"" + last + "\"") == std::string::npos, c.deletion) << saved;
    }
    EXPECT_EQ(playerNames(), u"Ann|Ben|");
}

TEST_F(PlayerScenes, SevenPlayersDisableNewPlayerAndDeletingOneEnablesIt)
{
    GSelectPlayerScene* selection = openSelection({u"1", u"2", u"3", u"4", u"5", u"6"});
    ASSERT_NE(selection, nullptr);
    game().press("Scene/NewPlayerButton");
    ASSERT_TRUE(game().advanceUntil([&] { return top<GSelectPlayerInputNameScene>() != nullptr; }));
    ASSERT_TRUE(settled());
    game().typeText(u"7");
    game().typeKey(kEnter, 13);
    ASSERT_TRUE(game().advanceUntil([&] { return top<GSelectPlayerScene>() == selection; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(playerNames(), u"1|2|3|4|5|6|7|");
    EXPECT_EQ(selection->getPlayersList()->getSelectedItem(), 6);
    EXPECT_FALSE(control("Scene/NewPlayerButton")->isEnabled());
    game().press("Scene/NewPlayerButton");
    game().advance(300);
    EXPECT_EQ(top<GSelectPlayerScene>(), selection);

    selection->getPlayersList()->setSelectedItem(3);
    ASSERT_TRUE(game().press("Scene/DeletePlayerButton"));
    ASSERT_TRUE(game().advanceUntil([&] { return top<GDeletePlayerScene>() != nullptr; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(top<GDeletePlayerScene>()->getPlayerIndex(), 3);
    ASSERT_TRUE(game().press("Scene/YesButton"));
    ASSERT_TRUE(game().advanceUntil([&] { return top<GSelectPlayerScene>() == selection; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(playerNames(), u"1|2|3|5|6|7|");
    EXPECT_TRUE(control("Scene/NewPlayerButton")->isEnabled());
    EXPECT_EQ(selection->getPlayersList()->getSelectedItem(), 5);
}

TEST_F(PlayerScenes, DeleteRemovesExactlyTheSelectedPlayerSavesAndLeavesNoneActive)
{
    GSelectPlayerScene* selection = openSelection({u"Ann", u"Ben", u"Cid"});
    ASSERT_NE(selection, nullptr);
    ASSERT_TRUE(profiles()->setActiveProfile(2));
    ASSERT_TRUE(profiles()->saveUserProfiles());

    // No and Escape change nothing; Enter is not taken by the dialog.
    for (int answer = 0; answer < 2; ++answer)
    {
        selection->getPlayersList()->setSelectedItem(1);
        ASSERT_TRUE(game().press("Scene/DeletePlayerButton"));
        ASSERT_TRUE(game().advanceUntil([&] { return top<GDeletePlayerScene>() != nullptr; }));
        ASSERT_TRUE(settled());
        EXPECT_NE(game().text("Scene/Question").find("Ben"), std::string::npos)
            << "the question names the player: " << game().text("Scene/Question");
        game().typeKey(kEnter, 13);
        EXPECT_NE(top<GDeletePlayerScene>(), nullptr);
        if (answer == 0)
            game().press("Scene/NoButton");
        else
            game().typeKey(kEscape, 27);
        ASSERT_TRUE(game().advanceUntil([&] { return top<GSelectPlayerScene>() == selection; }));
        ASSERT_TRUE(settled());
        EXPECT_EQ(playerNames(), u"Ann|Ben|Cid|");
        EXPECT_EQ(selection->getPlayersList()->getSelectedItem(), 1);
        ASSERT_NE(profiles()->getActiveProfile(), nullptr);
    }

    ASSERT_TRUE(game().press("Scene/DeletePlayerButton"));
    ASSERT_TRUE(game().advanceUntil([&] { return top<GDeletePlayerScene>() != nullptr; }));
    ASSERT_TRUE(settled());
    ASSERT_TRUE(game().press("Scene/YesButton"));
    ASSERT_TRUE(game().advanceUntil([&] { return top<GSelectPlayerScene>() == selection; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(playerNames(), u"Ann|Cid|");
    EXPECT_EQ(profiles()->getActiveProfile(), nullptr);
    const std::string saved = savedProfiles();
    EXPECT_EQ(saved.find("Ben"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("Active=\"true\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("<Profile Name=\"Cid\">"), std::string::npos) << saved;
    // The last player is selected on return; accepting makes it active.
    EXPECT_EQ(selection->getPlayersList()->getSelectedItem(), 1);
    game().typeKey(kEnter, 13);
    ASSERT_TRUE(game().advanceUntil([&] { return !top<GSelectPlayerScene>(); }));
    ASSERT_NE(profiles()->getActiveProfile(), nullptr);
    EXPECT_EQ(narrowText(profiles()->getActiveProfile()->getName()), "Cid");
}

TEST_F(PlayerScenes, ThePointerFocusesTheDialogButtonUnderIt)
{
    GSelectPlayerScene* selection = openSelection({u"Ann"});
    ASSERT_NE(selection, nullptr);
    game().press("Scene/NewPlayerButton");
    ASSERT_TRUE(game().advanceUntil([&] { return top<GSelectPlayerInputNameScene>() != nullptr; }));
    ASSERT_TRUE(settled());
    game().press("Scene/CancelButton");
    ASSERT_TRUE(game().advanceUntil([&] { return top<GSelectPlayerScene>() == selection; }));
    ASSERT_TRUE(settled());
    ASSERT_TRUE(game().press("Scene/DeletePlayerButton"));
    ASSERT_TRUE(game().advanceUntil([&] { return top<GDeletePlayerScene>() != nullptr; }));
    ASSERT_TRUE(settled());
    f32 x = 0, y = 0;
    ASSERT_TRUE(game().nodeCentre("Scene/YesButton", x, y));
    // The pointer is put there again each frame: other programs on the
    // same display may move it meanwhile.
    ICursor* cursor = game().device()->getCursorControl();
    ASSERT_NE(cursor, nullptr);
    const core::position2di yes(static_cast<s32>(x), static_cast<s32>(y));
    EXPECT_TRUE(game().advanceUntil([&] {
        cursor->setPosition(yes);
        return control("Scene/YesButton")->isFocused() && !control("Scene/NoButton")->isFocused();
    }));
    ASSERT_TRUE(game().nodeCentre("Scene/NoButton", x, y));
    const core::position2di no(static_cast<s32>(x), static_cast<s32>(y));
    EXPECT_TRUE(game().advanceUntil([&] {
        cursor->setPosition(no);
        return !control("Scene/YesButton")->isFocused() && control("Scene/NoButton")->isFocused();
    }));
}

TEST_F(PlayerScenes, TheNameEntryOpenedAgainStartsWithAnEmptyField)
{
    GSelectPlayerScene* selection = openSelection({u"Ann"});
    ASSERT_NE(selection, nullptr);
    for (int visit = 0; visit < 2; ++visit)
    {
        game().press("Scene/NewPlayerButton");
        ASSERT_TRUE(game().advanceUntil([&] { return top<GSelectPlayerInputNameScene>() != nullptr; }));
        ASSERT_TRUE(settled());
        auto* edit = scene::nodeCast<scene::CEditNode>(game().findNode("Scene/EditNode"));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(narrowText(edit->getText()), "") << visit;
        EXPECT_EQ(narrowText(top<GSelectPlayerInputNameScene>()->getName()), "") << visit;
        game().typeText(u"Bob");
        game().press("Scene/CancelButton");
        ASSERT_TRUE(game().advanceUntil([&] { return top<GSelectPlayerScene>() == selection; }));
        ASSERT_TRUE(settled());
    }
    EXPECT_EQ(playerNames(), u"Ann|");
}

TEST_F(PlayerScenes, OnlyTheSelectedRowHasTheFocusAfterANewPlayer)
{
    GSelectPlayerScene* selection = openSelection({u"Zoe"});
    ASSERT_NE(selection, nullptr);
    scene::CListNode* list = selection->getPlayersList();
    ASSERT_NE(list, nullptr);
    // The rows that have the focus (and so the chosen look), as "01".
    auto focusedRows = [&] {
        std::string rows;
        for (s32 r = 0; r < list->getItemsCountInt(); ++r)
        {
            auto* row = scene::nodeCast<scene::CControlNode>(list->getRow(r));
            rows += row && row->isVisible() && row->isFocused() ? '1' : '0';
        }
        return rows;
    };
    EXPECT_EQ(focusedRows(), "1");
    game().press("Scene/NewPlayerButton");
    ASSERT_TRUE(game().advanceUntil([&] { return top<GSelectPlayerInputNameScene>() != nullptr; }));
    ASSERT_TRUE(settled());
    game().typeText(u"Ann");
    game().typeKey(kEnter, u'\r');
    ASSERT_TRUE(game().advanceUntil([&] { return top<GSelectPlayerScene>() == selection; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(list->getSelectedItem(), 1);
    EXPECT_EQ(focusedRows(), "01");
}

// A click on a name selects its row as the arrow keys do: the highlight
// moves to it and OK then plays as that player.  The pointer rests on the
// middle of the row before the button goes down and up, as a hand does.
TEST_F(PlayerScenes, APointerClickOnANameSelectsItsRowForOk)
{
    GSelectPlayerScene* selection = openSelection({u"First", u"Second", u"Third"});
    ASSERT_NE(selection, nullptr);
    scene::CListNode* list = selection->getPlayersList();
    ASSERT_NE(list, nullptr);
    list->setSelectedItem(0);
    list->updateItems();
    // The rows that have the focus (and so the chosen look), as "010".
    auto focusedRows = [&] {
        std::string rows;
        for (s32 r = 0; r < list->getItemsCountInt(); ++r)
        {
            auto* row = scene::nodeCast<scene::CControlNode>(list->getRow(r));
            rows += row && row->isVisible() && row->isFocused() ? '1' : '0';
        }
        return rows;
    };
    auto clickRow = [&](s32 r) {
        scene::CBaseNode* row = list->getRow(r);
        ASSERT_NE(row, nullptr);
        row->updateAbsoluteTransformation();
        const core::vector3df bounds = row->getBounds();
        core::vector3df middle(bounds.x / 2, bounds.y / 2, 0);
        row->getAbsoluteTransformation().transformVector(middle);
        const s32 x = static_cast<s32>(middle.x), y = static_cast<s32>(middle.y);
        game().mouseMove(x, y);
        game().advance(300);
        game().mouseDown(x, y);
        game().frame();
        game().mouseUp(x, y);
    };
    for (const s32 target : {1, 2, 0, 1})
    {
        SCOPED_TRACE(target);
        clickRow(target);
        EXPECT_TRUE(game().advanceUntil([&] { return list->getSelectedItem() == target; }, 2000));
        std::string expected(3, '0');
        expected[static_cast<size_t>(target)] = '1';
        EXPECT_TRUE(game().advanceUntil([&] { return focusedRows() == expected; }, 2000)) << focusedRows();
    }
    // The name chosen by the last click is the one OK plays as.
    ASSERT_TRUE(game().press("Scene/OkButton"));
    ASSERT_TRUE(game().advanceUntil([&] { return !top<GSelectPlayerScene>(); }));
    ASSERT_NE(profiles()->getActiveProfile(), nullptr);
    EXPECT_EQ(narrowText(profiles()->getActiveProfile()->getName()), "Second");
}
} // namespace
