// The real program on the built data, on an X display of the test's own,
// with a players' save file that is damaged, cannot be read, or cannot be
// written: what the player sees on the screen, used as a person uses it.
// Every click rests on its target first, and every dialog is seen by its own
// pixels before its button is clicked (screenshots in player_shots/).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "engine/core/RefPtr.h"
#include "engine/device/KetraDevice.h"
#include "engine/io/Profile.h"
#include "engine/io/ProfileManager.h"
#include "engine/core/Utf8.h"
#include "engine/io/VirtualFile.h"
#include "tests/game/player/PlayerSession.h"

using namespace game::test;

namespace
{
namespace fs = std::filesystem;

// The notice as the data the game runs on places it (set by SetUp).
SNoticeLook& savesNotice()
{
    static SNoticeLook look;
    return look;
}

int savesNoticeInk(const SScreenShot& s)
{
    const SNodeBox& text = savesNotice().text;
    return inkPixels(s, text.x, text.y, text.x + text.width, text.y + text.height);
}

// ---- the screens ----

// The save file's dialog: the notice, with lines of text in it.
bool savesFileDialog(const SScreenShot& s)
{
    return savesNotice().shown(s) && savesNoticeInk(s) > 400;
}

// The menu after the save file's dialog closed: OK lies over "Change
// player", which keeps the lighter look of the button under the press, so
// the menu is its other four gold buttons.
bool savesMenuBehindOk(const SScreenShot& s)
{
    int gold = 0;
    for (int y : {362, 430, 498, 566, 634})
        gold += goldAt(s, 585, y) ? 1 : 0;
    return !savesFileDialog(s) && gold >= 4;
}

// The new player's name entry: its gold "OK" and "Cancel" side by side.
bool savesNameEntry(const SScreenShot& s)
{
    return goldAt(s, 525, 480) && goldAt(s, 705, 480) && !savesFileDialog(s);
}

// The player selection: its three gold buttons in a row (the last may be
// dimmed, as it is with no player).
bool savesSelection(const SScreenShot& s)
{
    return goldAt(s, 425, 584) && goldAt(s, 615, 584) && !savesNameEntry(s);
}

// The options, without the save file's dialog over them.
bool savesOptions(const SScreenShot& s)
{
    return optionsScreen(s) && !savesFileDialog(s);
}

// The options' line that says a change was not saved, under the switches.
bool savesOptionsNotice(const SScreenShot& s)
{
    return inkPixels(s, 413, 507, 953, 547) > 150;
}

class PlayerSaves : public TPlayerTest<>
{
protected:
    void SetUp() override
    {
        setUpPlayer("player_shots");
        if (IsSkipped() || HasFatalFailure())
            return;
        savesNotice() = noticeLook(m_data);
        ASSERT_TRUE(savesNotice().found()) << "the notice's panel, text and button by name";
        m_output = fs::current_path() / (std::string(testName()) + "_output.txt");
    }

    // Where the notice's "NoButton" lies.
    static int okX() { return savesNotice().ok.centreX(); }
    static int okY() { return savesNotice().ok.centreY(); }

    static const char* testName() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

    // Clicks a point of the screen shown and waits for the next one, whose
    // picture is kept as `shot`.
    bool clickTo(int x, int y, const std::function<bool(const SScreenShot&)>& shown,
                 const std::function<bool(const SScreenShot&)>& next, const std::string& shot, int seconds = 60)
    {
        return seen(clickUntil(x, y, shown, next, seconds), shot);
    }


    static std::string readAll(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    fs::path m_output;
};

// A save file cut short inside the active player's levels (levels 1 to 20
// won): over the menu a dialog says the file was damaged, who was restored
// and where the damaged file was kept; OK leads to the menu, and the kept
// copy stays as it was through the game's saves.
TEST_F(PlayerSaves, ACutShortSaveIsToldOnTheScreenAndItsCopyKept)
{
    const fs::path home = fs::current_path() / "saves_cut_home";
    fs::remove_all(home);
    std::string plain;
    {
        CGameDriver::SOptions options;
        options.dataDir = m_data;
        options.name = "saves-cut-maker";
        options.openGL = false;
        CGameDriver maker(options);
        ASSERT_TRUE(maker.start());
        ketra::CProfileManager* profiles = maker.device()->getProfileManager();
        for (const char16_t* name : {u"Ann", u"Robin"})
        {
            ASSERT_TRUE(profiles->addProfile(ketra::core::stringw(name)));
            ketra::CProfile* player = profiles->findProfile(ketra::core::stringw(name));
            player->setBool("Cartoon", true);
            for (int level = 1; level <= 20; ++level)
                player->setInt(ketra::core::stringc("Level") + ketra::core::stringc(level), 1);
            player->setInt("achiv_food_count", 800);
        }
        ASSERT_TRUE(profiles->setActiveProfile(ketra::core::stringw(u"Robin")));
        ASSERT_TRUE(profiles->saveUserProfiles());
        auto memory = ketra::core::adopt(new ketra::io::CVirtualFile(ketra::core::stringw(u"doc"), 4096));
        ASSERT_TRUE(profiles->writeUserDocument(memory.get()));
        plain.resize(static_cast<size_t>(memory->getSize()));
        memory->seek(0);
        memory->read(plain.data(), static_cast<ketra::u32>(plain.size()));
        fs::create_directories(home);
        fs::copy(maker.workingFolder() / "user", home / "user", fs::copy_options::recursive);
    }
    // The enciphered file's bytes stand where the plain text's do.
    const size_t robin = plain.find(std::string("R\0o\0b\0i\0n\0", 10));
    ASSERT_NE(robin, std::string::npos);
    const size_t cut = plain.find(std::string("L\0e\0v\0e\0l\0001\0002\0", 14), robin);
    ASSERT_NE(cut, std::string::npos);
    fs::path file;
    for (const auto& entry : fs::recursive_directory_iterator(home / "user"))
        if (entry.path().filename() == "profile.dat")
            file = entry.path();
    ASSERT_FALSE(file.empty());
    const std::string damaged = readAll(file).substr(0, cut);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged;

    startGame(home, {}, m_output);
    xdotool("mousemove 10 760");
    ASSERT_TRUE(seen(waitFor(savesFileDialog, 180), "saves-cut-1-dialog.png")) << "no word of the damaged save";
    const fs::path kept = file.string() + ".bad";
    EXPECT_EQ(readAll(kept), damaged);
    ASSERT_TRUE(clickTo(okX(), okY(), savesFileDialog, savesMenuBehindOk, "saves-cut-2-menu.png"))
        << "OK did not lead to the menu";
    EXPECT_EQ(m_game->stop(), 0);
    EXPECT_EQ(readAll(kept), damaged) << "the game's saves left the kept copy alone";
    EXPECT_TRUE(fs::exists(file));
}

// A save file that cannot be read (a folder stands in its place): a dialog
// gives its path and why; after OK a player is made and chosen as usual, and
// the menu greets him, while the folder stays as it was.
TEST_F(PlayerSaves, AnUnreadableSaveIsToldOnTheScreenAndThePlayerCanPlay)
{
    const fs::path home = fs::current_path() / "saves_unreadable_home";
    fs::remove_all(home);
    // Where the game keeps its players under the home it is given.
    savePlayer(m_data, home, "saves-unreadable-maker");
    if (HasFatalFailure())
        return;
    fs::path file;
    for (const auto& entry : fs::recursive_directory_iterator(home / "user"))
        if (entry.path().filename() == "profile.dat")
            file = entry.path();
    ASSERT_FALSE(file.empty());
    fs::remove(file);
    fs::create_directory(file);

    startGame(home, {}, m_output);
    xdotool("mousemove 10 760");
    ASSERT_TRUE(seen(waitFor(savesFileDialog, 180), "saves-unreadable-1-dialog.png")) << "no word of the save file";
    ASSERT_TRUE(clickTo(okX(), okY(), savesFileDialog, savesNameEntry, "saves-unreadable-2-name.png"))
        << "OK did not lead to the name entry";
    // The proposed name is taken as it is.
    ASSERT_TRUE(clickTo(593, 480, savesNameEntry, savesSelection, "saves-unreadable-3-selection.png"))
        << "the player was not made";
    // The choice is kept for this run only, and the dialog over the menu
    // says so.
    ASSERT_TRUE(clickTo(493, 584, savesSelection, savesFileDialog, "saves-unreadable-4-kept.png"))
        << "the player could not be chosen";
    ASSERT_TRUE(clickTo(okX(), okY(), savesFileDialog, savesMenuBehindOk, "saves-unreadable-5-menu.png"))
        << "OK did not lead to the menu";
    EXPECT_EQ(m_game->stop(), 0);
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_TRUE(fs::is_empty(file));
}

// Options the disk refuses (a file stands where the players' folder was, as
// a full disk refuses the save): the options say so under their switches;
// once the disk takes saves again, the next change is saved and the line
// goes; a change refused again is saved when the game closes.
TEST_F(PlayerSaves, OptionsTheDiskRefusesAreToldOnTheScreenAndSavedLater)
{
    const fs::path home = fs::current_path() / "saves_options_home";
    savePlayer(m_data, home, "saves-options-maker", u"Robin", true);
    if (HasFatalFailure())
        return;
    fs::path file;
    for (const auto& entry : fs::recursive_directory_iterator(home / "user"))
        if (entry.path().filename() == "profile.dat")
            file = entry.path();
    ASSERT_FALSE(file.empty());
    const fs::path folder = file.parent_path();
    const fs::path away = folder.string() + ".away";

    startGame(home, {}, m_output);
    xdotool("mousemove 10 760");
    ASSERT_TRUE(seen(waitFor(mainMenu, 180), "saves-options-1-menu.png")) << "the main menu never showed";
    ASSERT_TRUE(clickTo(683, 422, mainMenu, savesOptions, "saves-options-2-options.png")) << "no options";
    EXPECT_FALSE(savesOptionsNotice(m_last));

    fs::rename(folder, away);
    {
        std::ofstream(folder) << "not a folder";
    }
    // The tutorial hints' switch.
    ASSERT_TRUE(clickTo(701, 480, savesOptions, savesOptionsNotice, "saves-options-3-refused.png"))
        << "the refused save was not told";

    fs::remove(folder);
    fs::rename(away, folder);
    const std::string before = readAll(file);
    // The system cursor's switch: saved, and the line goes.
    ASSERT_TRUE(clickTo(
        701, 420, savesOptionsNotice, [](const SScreenShot& s) { return savesOptions(s) && !savesOptionsNotice(s); },
        "saves-options-4-saved.png"))
        << "the notice stayed after a change that was saved";
    const std::string saved = readAll(file);
    EXPECT_TRUE(saved != before) << "the change was saved";

    // Refused again, then the disk takes saves before the game closes.
    fs::rename(folder, away);
    {
        std::ofstream(folder) << "not a folder";
    }
    ASSERT_TRUE(clickTo(701, 480, savesOptions, savesOptionsNotice, "saves-options-5-refused.png"))
        << "the refused save was not told";
    fs::remove(folder);
    fs::rename(away, folder);
    EXPECT_EQ(m_game->stop(), 0);
    EXPECT_TRUE(readAll(file) != saved) << "the change was saved at exit";
}

// The quit question over the menu: its panel and its two small gold
// buttons.
bool savesQuitQuestion(const SScreenShot& s)
{
    return parchment(s, 450, 280) && parchment(s, 910, 490) && goldAt(s, 505, 440) && goldAt(s, 725, 440);
}

// More ink than the usual question to leave shows: one line of some 900
// dark pixels, where the question with saves owed has three (some 3,700).
constexpr int kOneLineQuestionInk = 2000;

// The quit question's text: its lines over the panel above the buttons.
int savesQuestionInk(const SScreenShot& s)
{
    return inkPixels(s, 450, 280, 916, 410);
}

// A home whose players' folder cannot be made (a file stands where the
// user data folder would be, as on a disk that refuses new folders): a new
// player is kept for the run, and the selection says why he was not saved
// with the folder's path; the menu is reached, the question to leave says
// that progress could not be saved, and the game asked to close names what
// it could not save on standard error.
TEST_F(PlayerSaves, APlayerTheDiskRefusesIsKeptAndLeavingSaysWhatIsLost)
{
    const fs::path home = fs::current_path() / "saves_refused_home";
    fs::remove_all(home);
    fs::create_directories(home);
    std::ofstream(home / "user") << "not a folder";
    m_errors = fs::current_path() / "saves_refused_errors.txt";

    startGame(home, {}, m_output);
    xdotool("mousemove 10 760");
    ASSERT_TRUE(seen(waitFor(savesNameEntry, 180), "saves-refused-1-name.png")) << "no name entry";
    ASSERT_TRUE(clickTo(593, 480, savesNameEntry, savesFileDialog, "saves-refused-2-told.png"))
        << "the refused player was not told";
    ASSERT_TRUE(clickTo(683, 540, savesFileDialog, savesSelection, "saves-refused-3-selection.png"))
        << "OK did not lead to the selection";
    ASSERT_TRUE(clickTo(493, 584, savesSelection, savesFileDialog, "saves-refused-4-choice.png"))
        << "the player could not be chosen";
    ASSERT_TRUE(clickTo(683, 540, savesFileDialog, savesMenuBehindOk, "saves-refused-5-menu.png"))
        << "OK did not lead to the menu";
    ASSERT_TRUE(clickTo(683, 630, savesMenuBehindOk, savesQuitQuestion, "saves-refused-6-quit.png"))
        << "no question to leave";
    // The usual question is one line; this one says more.
    EXPECT_GT(savesQuestionInk(m_last), kOneLineQuestionInk) << savesQuestionInk(m_last);
    EXPECT_EQ(m_game->stop(), 0);
    const std::string said = readAll(m_errors);
    EXPECT_NE(said.find("Nimbara could not save your progress when it closed"), std::string::npos) << said;
    EXPECT_NE(said.find("for the players Player is lost"), std::string::npos) << said;
    EXPECT_TRUE(fs::is_regular_file(home / "user"));
}

// A players' file as a plain document (16-bit text), which the game reads
// while it holds no cipher.
void writePlainPlayers(const fs::path& file, const std::string& document)
{
    std::string bytes("\xFF\xFE", 2);
    for (const char c : document)
        bytes += std::string{c, '\0'};
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// The players the game saved under `home`, as another start reads them:
// "name:Level20:achiv_food_count" each, in order.
std::string savedPlayers(const fs::path& data, const fs::path& home, const std::string& readerName)
{
    CGameDriver::SOptions options;
    options.dataDir = data;
    options.name = readerName;
    options.openGL = false;
    CGameDriver reader(options);
    fs::copy(home / "user", reader.workingFolder() / "user", fs::copy_options::recursive);
    if (!reader.start())
        return "no start";
    ketra::CProfileManager* profiles = reader.device()->getProfileManager();
    std::string text;
    for (ketra::u32 i = 0; i < profiles->getProfileCount(); ++i)
    {
        const ketra::CProfile* player = profiles->getProfile(i);
        text += std::string(ketra::core::wideToUtf8(player->getName()).c_str()) + ":" +
                std::to_string(player->getInt("Level20")) + ":" + std::to_string(player->getInt("achiv_food_count")) +
                " ";
    }
    return text;
}

// Save files the game could only lose by writing over them, each told by a
// dialog at the start; OK leads on (to the menu when a player is active,
// else to the name entry), and what the file held is still there when the
// game has closed: two players of one name (both kept, the later one
// renamed), a newer version's file (kept aside whole), a link into a folder
// that is not there (a drive not mounted: the link stays), and an empty
// file with nothing beside it (kept aside).
TEST_F(PlayerSaves, SaveFilesTheGameCannotWriteBackAreToldAtTheStartAndKept)
{
    std::string won;
    for (int level = 1; level <= 20; ++level)
        won += "<int Name=\"Level" + std::to_string(level) + "\" Value=\"1\"/>";
    const std::string ann = "<Profile Name=\"Ann\"><Parameters><bool Name=\"Cartoon\" Value=\"true\"/>"
                            "<int Name=\"Level1\" Value=\"1\"/></Parameters></Profile>\n";
    const std::string activeAnn = "<Profile Name=\"Ann\" Active=\"true\"><Parameters><bool Name=\"Cartoon\" "
                                  "Value=\"true\"/>" + won + "<int Name=\"achiv_food_count\" Value=\"777\"/>"
                                  "</Parameters></Profile>\n";
    struct SCase
    {
        const char* what;
        std::string document; // the plain document ("" for an empty file)
        bool link;            // profile.dat links into a missing folder instead
        bool toMenu;          // OK leads to the menu, else to the name entry
        const char* keptAs;   // the file kept aside whole, or null
        std::string players;  // what a later start reads
    };
    const SCase cases[] = {
        {"two players named Ann", "<Profiles>\n" + ann + activeAnn + "</Profiles>\n", false, true, nullptr,
         "Ann:0:0 Ann (2):1:777 "},
        {"a newer version's file",
         "<Profiles Version=\"3\" MinReader=\"3\">\n" + activeAnn + "<CloudSync Every=\"60\"/>\n</Profiles>\n",
         false, true, "profile.dat.newer", "Ann:1:777 "},
        {"a link into a folder that is not there", "", true, false, nullptr, ""},
        {"an empty file alone", "", false, false, "profile.dat.bad", ""},
    };
    int index = 0;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string step = "saves-start-" + std::to_string(++index);
        const fs::path home = fs::current_path() / ("saves_start_home_" + std::to_string(index));
        fs::remove_all(home);
        const fs::path folder = home / "user" / "BrennickEntertainment" / "BrennickNorth" / "Nimbara2";
        fs::create_directories(folder);
        const fs::path file = folder / "profile.dat";
        const std::string target = (home / "unmounted" / "saves" / "profile.dat").string();
        if (c.link)
            fs::create_symlink(target, file);
        else
            writePlainPlayers(file, c.document);
        const std::string before = readAll(file);

        startGame(home, {}, m_output);
        xdotool("mousemove 10 760");
        ASSERT_TRUE(seen(waitFor(savesFileDialog, 180), step + "-dialog.png")) << "no word at the start";
        if (c.keptAs)
        {
            EXPECT_EQ(readAll(folder / c.keptAs), before) << "kept whole";
        }
        ASSERT_TRUE(clickTo(683, 540, savesFileDialog, c.toMenu ? savesMenuBehindOk : savesNameEntry,
                            step + "-next.png"))
            << "OK did not lead on";
        EXPECT_EQ(m_game->stop(), 0);
        if (c.link)
        {
            EXPECT_TRUE(fs::is_symlink(file)) << "the link to the saves stays";
            EXPECT_FALSE(fs::exists(home / "unmounted"));
            continue;
        }
        if (c.keptAs)
        {
            EXPECT_EQ(readAll(folder / c.keptAs), before) << "the game's saves left the kept file alone";
        }
        if (!c.players.empty())
        {
            EXPECT_EQ(savedPlayers(m_data, home, step + "-reader"), c.players);
        }
    }
}

// The selection's row `row` shows the chosen player's gold band.
bool savesChosenRow(const SScreenShot& s, int row)
{
    return savesSelection(s) && goldAt(s, 880, 215 + 44 * row);
}

// Another player chosen while the disk refuses saves (a file stands where
// the players' folder was, as a full disk refuses the save): after OK the
// selection goes back, and the dialog over the menu says the choice was not
// saved; its OK leaves the player at the menu, and the choice is saved when
// the game closes, once the disk takes saves again.
TEST_F(PlayerSaves, AChoiceOfPlayerTheDiskRefusesIsToldOverTheMenu)
{
    const fs::path home = fs::current_path() / "saves_choice_home";
    fs::remove_all(home);
    {
        CGameDriver::SOptions options;
        options.dataDir = m_data;
        options.name = "saves-choice-maker";
        options.openGL = false;
        CGameDriver maker(options);
        ASSERT_TRUE(maker.start());
        ketra::CProfileManager* profiles = maker.device()->getProfileManager();
        for (const char16_t* name : {u"Ann", u"Robin"})
        {
            ASSERT_TRUE(profiles->addProfile(ketra::core::stringw(name)));
            profiles->findProfile(ketra::core::stringw(name))->setBool("Cartoon", true);
        }
        ASSERT_TRUE(profiles->setActiveProfile(ketra::core::stringw(u"Robin")));
        ASSERT_TRUE(profiles->saveUserProfiles());
        fs::create_directories(home);
        fs::copy(maker.workingFolder() / "user", home / "user", fs::copy_options::recursive);
    }
    const fs::path file = savedPlayersFile(home);
    ASSERT_FALSE(file.empty());
    const fs::path folder = file.parent_path();
    const fs::path away = folder.string() + ".away";

    startGame(home, {}, m_output);
    xdotool("mousemove 10 760");
    ASSERT_TRUE(seen(waitFor(mainMenu, 180), "saves-choice-1-menu.png")) << "the main menu never showed";
    // "Change player": Robin's row is the chosen one.
    ASSERT_TRUE(clickTo(683, 560, mainMenu, [](const SScreenShot& s) { return savesChosenRow(s, 1); },
                        "saves-choice-2-selection.png"))
        << "no player selection";
    fs::rename(folder, away);
    {
        std::ofstream(folder) << "not a folder";
    }
    ASSERT_TRUE(clickTo(
        600, 215, [](const SScreenShot& s) { return savesChosenRow(s, 1); },
        [](const SScreenShot& s) { return savesChosenRow(s, 0); }, "saves-choice-3-ann.png"))
        << "Ann's row was not chosen";
    ASSERT_TRUE(clickTo(493, 584, [](const SScreenShot& s) { return savesChosenRow(s, 0); }, savesFileDialog,
                        "saves-choice-4-refused.png"))
        << "the refused choice was not told";
    ASSERT_TRUE(clickTo(okX(), okY(), savesFileDialog, savesMenuBehindOk, "saves-choice-5-menu.png"))
        << "OK did not lead to the menu";

    fs::remove(folder);
    fs::rename(away, folder);
    const std::string before = readAll(file);
    EXPECT_EQ(m_game->stop(), 0);
    EXPECT_TRUE(readAll(file) != before) << "the choice was saved at exit";
}

// An empty save file beside the kept copy of an earlier damage lost its
// players, and the shared settings file is damaged: the start says both, the
// players' file first; each OK leads on, the empty file is kept beside the
// earlier copy, and a player is made and chosen as usual.
TEST_F(PlayerSaves, AnEmptySaveFileAndADamagedSharedFileAreToldAtTheStart)
{
    const fs::path home = fs::current_path() / "saves_empty_home";
    savePlayer(m_data, home, "saves-empty-maker");
    if (HasFatalFailure())
        return;
    const fs::path file = savedPlayersFile(home);
    ASSERT_FALSE(file.empty());
    const fs::path earlier = file.string() + ".bad";
    fs::rename(file, earlier);
    {
        std::ofstream(file, std::ios::binary | std::ios::trunc);
    }
    const std::string earlierBytes = readAll(earlier);
    const fs::path sharedFolder = home / "shared" / fs::relative(file.parent_path(), home / "user");
    fs::create_directories(sharedFolder);
    std::ofstream(sharedFolder / "profile.dat", std::ios::binary) << "no settings at all";

    startGame(home, {}, m_output);
    xdotool("mousemove 10 760");
    const SScreenShot players = waitFor(savesFileDialog, 180);
    ASSERT_TRUE(seen(players, "saves-empty-1-players.png")) << "no word of the empty save file";
    EXPECT_TRUE(fs::exists(file.string() + ".bad.2")) << "the empty file kept beside the earlier copy";
    EXPECT_EQ(readAll(earlier), earlierBytes);
    EXPECT_TRUE(fs::exists(sharedFolder / "profile.dat.bad"));
    // The shared file's dialog follows: its text is another.
    const int playersInk = savesNoticeInk(players);
    auto sharedDialog = [playersInk](const SScreenShot& s) {
        const int ink = savesNoticeInk(s);
        return savesFileDialog(s) && (ink > playersInk + 300 || ink < playersInk - 300);
    };
    ASSERT_TRUE(clickTo(okX(), okY(), savesFileDialog, sharedDialog, "saves-empty-2-shared.png"))
        << "no word of the shared file";
    ASSERT_TRUE(clickTo(okX(), okY(), sharedDialog, savesNameEntry, "saves-empty-3-name.png"))
        << "OK did not lead to the name entry";
    ASSERT_TRUE(clickTo(593, 480, savesNameEntry, savesSelection, "saves-empty-4-selection.png"))
        << "the player was not made";
    ASSERT_TRUE(clickTo(493, 584, savesSelection, mainMenu, "saves-empty-5-menu.png"))
        << "the player could not be chosen";
    EXPECT_EQ(m_game->stop(), 0);
    EXPECT_EQ(readAll(earlier), earlierBytes) << "the earlier copy stays as it was";
    EXPECT_TRUE(fs::exists(file.string() + ".bad.2"));
    EXPECT_GT(fs::file_size(file), 0u) << "the new player was saved";
}
} // namespace
