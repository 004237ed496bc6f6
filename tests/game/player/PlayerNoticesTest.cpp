// The real program on a copy of the built data with one file damaged or
// taken away, on an X display of the test's own: the player walks to where
// the damage shows (the main menu, or level 1 chosen on the map), sees the
// notice that says so, closes it with its OK as a person does, and the
// screen beneath it still answers.  Every click rests on its target first,
// and the notice is seen by its own pixels before its OK is clicked
// (screenshots in player_shots/).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "tests/game/driver/DataFixture.h"
#include "tests/game/player/LevelOneScreen.h"
#include "tests/game/player/PlayerSession.h"

using namespace game::test;

namespace
{
namespace fs = std::filesystem;

// The notice as the data the game runs on places it (set by SetUp).
SNoticeLook& notice()
{
    static SNoticeLook look;
    return look;
}

bool noticeOnScreen(const SScreenShot& s)
{
    return notice().shown(s);
}

// The options, without a notice over them.
bool noticeOptions(const SScreenShot& s)
{
    return optionsScreen(s) && !noticeOnScreen(s);
}

// The achievements over the map: the panel covers the map's flag of level
// 1; its own "Back" is gold.
bool noticeAchievements(const SScreenShot& s)
{
    return goldAt(s, 585, 672) && parchment(s, 225, 624) && parchment(s, 222, 628);
}

bool menuWithoutNotice(const SScreenShot& s)
{
    return mainMenu(s) && !noticeOnScreen(s);
}

// The menu once the notice has closed: the notice's OK lies over one of
// its buttons, which may keep the lighter look of the button under the
// press, so the menu is at least its other four gold buttons.
bool menuBehindNotice(const SScreenShot& s)
{
    int gold = 0;
    for (int y : {362, 430, 498, 566, 634})
        gold += goldAt(s, 585, y) ? 1 : 0;
    return gold >= 4 && !noticeOnScreen(s);
}

bool mapWithoutNotice(const SScreenShot& s)
{
    return mapScreen(s) && !noticeOnScreen(s);
}

std::string noticeFileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void noticeReplaceIn(const fs::path& path, const std::string& from, const std::string& to)
{
    std::string text = noticeFileText(path);
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// ---- the cases ----

struct SNoticeCase
{
    const char* name;
    void (*damage)(const CDataFixture& data);
    // Where the notice shows: over the main menu at the start, over the map
    // once level 1 is chosen there, or alone at the start (the menu cannot
    // be drawn, or no player can be made; its OK ends the game); or none,
    // the menu's Quit ending the game without its question.  A passage the
    // game skips (the loading screen) is told over the main menu, and the
    // way on through the map to level 1's start card still leads there.
    enum EWhere
    {
        OVER_MENU,
        OVER_MAP,
        ALONE,
        QUITS,
        PASSAGE,
    } where;
    // The log line that names the damage.
    const char* logged;
    // A first start: no player saved yet.
    bool firstStart = false;
};

void noticeCutInHalf(const fs::path& file)
{
    fs::resize_file(file, fs::file_size(file) / 2);
}

const SNoticeCase kNoticeCases[] = {
    // The loading screen, a passage between screens: skipped.
    {"LoadingScreenCutInHalf",
     [](const CDataFixture& data) { noticeCutInHalf(data.assets() / "scenes/IntroScene.kscn"); },
     SNoticeCase::PASSAGE,
     "The loading screen cannot be opened, a file it needs is missing or damaged (it is cut short or not "
     "well-formed): scenes/IntroScene.kscn"},
    {"LoadingPictureRemoved", [](const CDataFixture& data) { data.remove("images/bg/intro.png"); },
     SNoticeCase::PASSAGE,
     "The loading screen cannot be opened, a file it needs is missing or damaged (it is missing): "
     "images/bg/intro.png"},
    {"LoadingPictureCutInHalf",
     [](const CDataFixture& data) { noticeCutInHalf(data.assets() / "images/bg/intro.png"); },
     SNoticeCase::PASSAGE,
     "The loading screen cannot be opened, a file it needs is missing or damaged (it is not a whole picture): "
     "images/bg/intro.png"},
    // Nobody saved and no way to make a player: the notice ends the game.
    {"NameEntryRemovedOnAFirstStart",
     [](const CDataFixture& data) { data.remove("scenes/SelectPlayerInputNameScene.kscn"); }, SNoticeCase::ALONE,
     "No player can be made, the name entry is missing or damaged (it is missing): "
     "scenes/SelectPlayerInputNameScene.kscn",
     true},
    {"NameEntryCutOnAFirstStart",
     [](const CDataFixture& data) { noticeCutInHalf(data.assets() / "scenes/SelectPlayerInputNameScene.kscn"); },
     SNoticeCase::ALONE,
     "No player can be made, the name entry is missing or damaged (it is cut short or not well-formed): "
     "scenes/SelectPlayerInputNameScene.kscn",
     true},
    {"MenuWithoutItsPlayButton",
     [](const CDataFixture& data) {
         noticeReplaceIn(data.assets() / "scenes/MainMenuScene.kscn", "Value=\"GameButton\"", "Value=\"GameButtn\"");
     },
     SNoticeCase::OVER_MENU, "The main menu is damaged: GameButton is missing"},
    {"LevelWithoutItsSceneFile", [](const CDataFixture& data) { data.remove("scenes/Scene1.kscn"); },
     SNoticeCase::OVER_MAP,
     "Level file is missing or damaged (it is missing), the level is stopped: scenes/Scene1.kscn"},
    {"LevelWithItsGraphCutShort",
     [](const CDataFixture& data) { noticeCutInHalf(data.assets() / "scenes/Level1Graph.xml"); },
     SNoticeCase::OVER_MAP,
     "Level graph is damaged (it is cut short or not well-formed), the level is stopped: scenes/Level1Graph.xml"},
    {"LevelWithoutItsGraph", [](const CDataFixture& data) { data.remove("scenes/Level1Graph.xml"); },
     SNoticeCase::OVER_MAP, "Level graph not found, the level is stopped: scenes/Level1Graph.xml"},
    {"LevelWithItsSceneCutInHalf", [](const CDataFixture& data) { noticeCutInHalf(data.assets() / "scenes/Scene1.kscn"); },
     SNoticeCase::OVER_MAP,
     "Level file is missing or damaged (it is cut short or not well-formed), the level is stopped: "
     "scenes/Scene1.kscn"},
    // The notice draws from its own picture and button template, which
    // these take from the menus.
    {"MenuPicturesCutInHalf", [](const CDataFixture& data) { noticeCutInHalf(data.assets() / "atlases/ui_0.png"); },
     SNoticeCase::ALONE, "A file the menus need is missing or damaged: atlases/ui_0.png (it is not a whole picture)"},
    {"MenuAtlasRemoved", [](const CDataFixture& data) { data.remove("atlasCollection/atlasCollectionMainMenu.xml"); },
     SNoticeCase::ALONE, "A file the menus need is missing or damaged: atlasCollection/atlasCollectionMainMenu.xml (it is missing)"},
    {"MenuAtlasCorrupted",
     [](const CDataFixture& data) {
         // One byte lost: the page's element is never closed.
         noticeReplaceIn(data.assets() / "atlasCollection/atlasCollectionMainMenu.xml", "ui_0.png\"/>", "ui_0.png\">");
     },
     SNoticeCase::ALONE,
     "A file the menus need is missing or damaged: atlasCollection/atlasCollectionMainMenu.xml (it is cut short or not "
     "well-formed)"},
    {"MenuTemplatesRemoved", [](const CDataFixture& data) { data.remove("scenes/TemplateCollectionMenu.kscn"); },
     SNoticeCase::ALONE, "A file the menus need is missing or damaged: scenes/TemplateCollectionMenu.kscn (it is missing)"},
    // A template a level's scene names gone: the level is not opened.
    {"LevelWithoutItsBoxTemplate", [](const CDataFixture& data) { data.remove("scenes/TemplateObjBox.kscn"); },
     SNoticeCase::OVER_MAP,
     "Level file is missing or damaged (it is missing), the level is stopped: scenes/TemplateObjBox.kscn"},
    // The notice's own scene gone as well: the plain notice the engine
    // draws stands in its place and answers the same way.
    {"MenuCutWithoutTheNoticeScene",
     [](const CDataFixture& data) {
         noticeCutInHalf(data.assets() / "scenes/MainMenuScene.kscn");
         data.remove("scenes/NoticeScene.kscn");
     },
     SNoticeCase::ALONE,
     "The notice's own files cannot be used, a plain notice is shown: scenes/NoticeScene.kscn (it is missing)"},
    {"QuitWithoutItsQuestion",
     [](const CDataFixture& data) { noticeCutInHalf(data.assets() / "scenes/QuitScene.kscn"); }, SNoticeCase::QUITS,
     "The quit question cannot be shown, a file it needs is missing or damaged (it is cut short or not well-formed): "
     "scenes/QuitScene.kscn; the game ends without asking"},
};

class PlayerNotices : public TPlayerTest<::testing::TestWithParam<SNoticeCase>>
{
protected:
    void SetUp() override
    {
        setUpPlayer("player_shots");
        if (this->IsSkipped() || this->HasFatalFailure())
            return;
        const SNoticeCase& c = GetParam();
        m_home = fs::current_path() / (std::string("notices_home_") + c.name);
        m_output = fs::current_path() / (std::string("notices_") + c.name + "_output.txt");
        // A player who has seen the cartoon (Play leads to the map), saved
        // once for all the cases a start of the program runs; each case
        // plays on a copy of its own.  The parts of the suite run side by
        // side: each saves into folders named after its first case.
        static fs::path saved;
        if (saved.empty())
        {
            const fs::path made = fs::current_path() / (std::string("notices_player_") + c.name);
            savePlayer(m_data, made, std::string("notices-maker-") + c.name, u"Robin", true);
            if (this->HasFatalFailure())
                return;
            saved = made;
        }
        fs::remove_all(m_home);
        fs::create_directories(m_home);
        if (!c.firstStart)
            fs::copy(saved / "user", m_home / "user", fs::copy_options::recursive);
        m_copy = std::make_unique<CDataFixture>(CDataFixture::copyOf(m_data, std::string("notices-") + c.name));
        c.damage(*m_copy);
        // The menus' buttons and the notice, by their nodes' names in the
        // data as it was built.
        const fs::path scenes = m_data / "assets" / "scenes";
        m_gameButton = nodeBox(scenes / "MainMenuScene.kscn", "GameButton");
        m_optionsButton = nodeBox(scenes / "MainMenuScene.kscn", "OptionsButton");
        m_quitButton = nodeBox(scenes / "MainMenuScene.kscn", "QuitButton");
        m_playButton = nodeBox(scenes / "MapScene.kscn", "PlayButton");
        m_achievementsButton = nodeBox(scenes / "MapScene.kscn", "AchivmentsButton");
        notice() = noticeLook(m_data);
        ASSERT_TRUE(m_gameButton.found && m_optionsButton.found && m_quitButton.found && m_playButton.found &&
                    m_achievementsButton.found && notice().found());
        m_data = m_copy->dir();
    }

    // Clicks a button found by name on the screen shown and waits for the next screen.
    bool clickTo(const SNodeBox& button, const std::function<bool(const SScreenShot&)>& shown,
                 const std::function<bool(const SScreenShot&)>& next, const std::string& name, int seconds = 60)
    {
        return clickTo(button.centreX(), button.centreY(), shown, next, name, seconds);
    }

    std::string shot(const char* step) const { return std::string("notices-") + GetParam().name + "-" + step; }

    // Clicks a point of the screen shown and waits for the next one, whose
    // picture is kept as `name`; a lost click is made again only until
    // another screen has shown.
    bool clickTo(int x, int y, const std::function<bool(const SScreenShot&)>& shown,
                 const std::function<bool(const SScreenShot&)>& next, const std::string& name, int seconds = 60)
    {
        return seen(clickUntil(x, y, shown, next, seconds, ERetry::UNTIL_LEFT), name);
    }

    // Waits through the start for the screen after it; the studio's and the
    // engine's cards are cut short by a click, as a player in a hurry does.
    SScreenShot pastTheCards(const std::function<bool(const SScreenShot&)>& next)
    {
        auto last = std::chrono::steady_clock::now() - std::chrono::seconds(10);
        return waitFor(next, 180, [&](const SScreenShot& s) {
            if ((studioCard(s) || engineCard(s)) && std::chrono::steady_clock::now() - last > std::chrono::seconds(1))
            {
                last = std::chrono::steady_clock::now();
                click(683, 384);
            }
        });
    }

    fs::path m_home;
    fs::path m_output;
    std::unique_ptr<CDataFixture> m_copy;
    SNodeBox m_gameButton, m_optionsButton, m_quitButton, m_playButton, m_achievementsButton;

    // Clicks until the game ends (a click lost while the screen still fades
    // in is made again); its exit status, -1 when it runs on.
    int clickToExit(const SNodeBox& button)
    {
        int status = -1;
        for (int attempt = 0; attempt < 3 && status == -1 && m_game->running(); ++attempt)
        {
            click(button.centreX(), button.centreY());
            status = m_game->waitForExit(20);
        }
        return status;
    }
};

// The notice is on top, its text drawn on its panel; its OK closes it, and
// the menu or the map beneath it answers the next click.  Alone on the
// screen, its OK ends the game; so does the menu's Quit without its
// question.
TEST_P(PlayerNotices, TellsTheDamageAndLeavesAScreenThatAnswers)
{
    const SNoticeCase& c = GetParam();
    startGame(m_home, {}, m_output);
    xdotool("mousemove 10 760");
    if (c.where == SNoticeCase::QUITS)
    {
        ASSERT_TRUE(seen(pastTheCards(menuWithoutNotice), shot("1-menu.png"))) << "the main menu never showed";
        EXPECT_EQ(clickToExit(m_quitButton), 0) << "Quit did not end the game";
        EXPECT_NE(readTextFile(m_output).find(c.logged), std::string::npos) << c.logged;
        return;
    }
    if (c.where == SNoticeCase::OVER_MAP)
    {
        ASSERT_TRUE(seen(pastTheCards(menuWithoutNotice), shot("1-menu.png"))) << "the main menu never showed";
        ASSERT_TRUE(clickTo(m_gameButton, mainMenu, mapScreen, shot("2-map.png"), 120)) << "the map never showed";
        // Its "Play" opens the chosen level, the first.
        ASSERT_TRUE(clickTo(m_playButton, mapScreen, noticeOnScreen, shot("3-notice.png"), 180))
            << "no notice over the map";
    }
    else
        ASSERT_TRUE(seen(pastTheCards(noticeOnScreen), shot("3-notice.png"))) << "no notice at the start";
    EXPECT_NE(readTextFile(m_output).find(c.logged), std::string::npos) << c.logged;

    if (c.where == SNoticeCase::PASSAGE)
    {
        ASSERT_TRUE(clickTo(notice().ok, noticeOnScreen, menuBehindNotice, shot("4-menu.png")))
            << "OK did not close the notice";
        ASSERT_TRUE(clickTo(m_gameButton, menuBehindNotice, mapWithoutNotice, shot("5-map.png"), 120))
            << "the map never showed";
        ASSERT_TRUE(clickTo(m_playButton, mapWithoutNotice, startCard, shot("6-level.png"), 180))
            << "level 1 never showed";
    }
    else if (c.where == SNoticeCase::OVER_MAP)
    {
        ASSERT_TRUE(clickTo(notice().ok, noticeOnScreen, mapWithoutNotice, shot("4-map.png")))
            << "OK did not close the notice";
        ASSERT_TRUE(clickTo(m_achievementsButton, mapWithoutNotice, noticeAchievements, shot("5-achievements.png")))
            << "the map did not answer after the notice";
    }
    else if (c.where == SNoticeCase::OVER_MENU)
    {
        ASSERT_TRUE(clickTo(notice().ok, noticeOnScreen, menuBehindNotice, shot("4-menu.png")))
            << "OK did not close the notice";
        ASSERT_TRUE(clickTo(m_optionsButton, menuBehindNotice, noticeOptions, shot("5-options.png")))
            << "the menu did not answer after the notice";
    }
    else
    {
        EXPECT_EQ(clickToExit(notice().ok), 0) << "OK did not end the game";
        return;
    }
    EXPECT_EQ(m_game->stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Damage, PlayerNotices, ::testing::ValuesIn(kNoticeCases),
                         [](const ::testing::TestParamInfo<SNoticeCase>& info) { return info.param.name; });
} // namespace
