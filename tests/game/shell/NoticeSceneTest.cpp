// What the player is told when the data will not let a menu or a level
// work: a notice over the menu or the map, in the dictionary's words.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/content/Dictionary.h"
#include "engine/core/String.h"
#include "engine/io/Profile.h"
#include "engine/io/ProfileManager.h"
#include "engine/scene/EngineRegistry.h"
#include "tests/game/driver/DataFixture.h"
#include "tests/game/driver/GameDriver.h"
#include "tests/game/gameplay/BuiltDataGame.h"

using namespace ketra;
using game::test::CDataFixture;
using game::test::CGameDriver;
using game::test::stackText;

namespace
{
void replaceInAsset(const std::filesystem::path& path, const std::string& from, const std::string& to)
{
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

void cutInHalf(const std::filesystem::path& path)
{
    const auto size = std::filesystem::file_size(path);
    std::filesystem::resize_file(path, size / 2);
}

std::string asciiText(const core::stringw& text)
{
    std::string narrowed;
    for (u32 i = 0; i < text.size(); ++i)
        narrowed += static_cast<char>(text[i] < 128 ? text[i] : '?');
    return narrowed;
}

std::string dictionaryText(const char* key)
{
    return asciiText(getEngineRegistry()->getDictionary()->getText(key));
}

// A notice's text naming a file: a screen's, or a level's.
std::string namingText(const char* key, const char* file)
{
    return asciiText(getEngineRegistry()->getDictionary()->formatText(key, core::stringw(file), core::stringw(),
                                                                   core::stringw(), core::stringw()));
}

bool noticeOnTop(const CGameDriver& game)
{
    return game.currentSceneName() == "NoticeScene";
}

class NoticeScene : public ::testing::Test
{
protected:
    // Starts on a copy of the built data changed by `damage`, with a player
    // who has seen the cartoon, and runs it until the main menu is there.
    // `drawn`: on OpenGL, which decodes pictures (skipped without a display).
    template <class Damage>
    void startOnDamagedCopy(const std::string& name, Damage damage, bool toTheMenu = true, bool drawn = false)
    {
        const std::filesystem::path built = game::test::builtDataDir();
        if (built.empty())
            GTEST_SKIP() << "no built game data";
        if (drawn && !std::getenv("DISPLAY"))
            GTEST_SKIP() << "pictures are decoded where they are drawn: OpenGL on an X display";
        m_copy = std::make_unique<CDataFixture>(CDataFixture::copyOf(built, name));
        damage(*m_copy);
        if (HasFatalFailure())
            return;
        m_game = game::test::startWithPlayer(m_copy->dir(), name, drawn);
        ASSERT_TRUE(m_game);
        m_game->device()->getProfileManager()->getActiveProfile()->setBool("Cartoon", true);
        if (!toTheMenu)
            return;
        ASSERT_TRUE(m_game->advanceUntil(
            [&] { return m_game->currentSceneClass() == "GChoiceLevelScene" || noticeOnTop(*m_game); }, 30000))
            << stackText(*m_game);
    }

    // From the main menu to the map, then level 1 chosen and opened.
    void openLevelOne()
    {
        ASSERT_TRUE(m_game->waitForScene(m_game->currentSceneName()));
        auto* menu = scene::nodeCast<game::GBaseScene>(m_game->currentScene());
        ASSERT_NO_FATAL_FAILURE(game::test::pressOn(*m_game, menu, "Scene/GameButton"));
        ASSERT_TRUE(m_game->advanceUntil([&] { return m_game->currentSceneClass() == "GMapScene"; }, 30000))
            << stackText(*m_game);
        ASSERT_TRUE(m_game->waitForScene(m_game->currentSceneName()));
        auto* map = scene::nodeCast<game::GBaseScene>(m_game->currentScene());
        // The open level is the chosen one: a press opens it.
        ASSERT_NO_FATAL_FAILURE(game::test::pressOn(*m_game, map, "Scene/1"));
    }

    // The presses of a route from the main menu (see SNoticeDamagedFile); `below`
    // gets the open screens as the last press found them.
    void walk(const std::string& route, std::vector<std::string>& below)
    {
        std::istringstream steps(route);
        const std::vector<std::string> presses{std::istream_iterator<std::string>(steps),
                                               std::istream_iterator<std::string>()};
        for (size_t i = 0; i < presses.size(); ++i)
        {
            SCOPED_TRACE(presses[i]);
            if (presses[i] == "level")
            {
                ASSERT_NO_FATAL_FAILURE(openLevelOne());
                ASSERT_TRUE(
                    m_game->advanceUntil([&] { return m_game->currentSceneClass() == "GGamePlayScene"; }, 60000))
                    << stackText(*m_game);
                continue;
            }
            ASSERT_TRUE(m_game->waitForScene(m_game->currentSceneName())) << stackText(*m_game);
            below = m_game->sceneStack();
            const scene::CSceneNode* before = m_game->currentScene();
            if (presses[i] == "Escape")
                m_game->typeKey(27);
            else
                ASSERT_NO_FATAL_FAILURE(game::test::pressOn(
                    *m_game, scene::nodeCast<game::GBaseScene>(m_game->currentScene()), presses[i]));
            if (i + 1 < presses.size())
            {
                ASSERT_TRUE(m_game->advanceUntil([&] { return m_game->currentScene() != before; }, 30000))
                    << stackText(*m_game);
            }
        }
    }

    void expectNotice(const std::string& said)
    {
        ASSERT_TRUE(m_game->advanceUntil([&] { return noticeOnTop(*m_game); }, 60000)) << stackText(*m_game);
        ASSERT_TRUE(m_game->waitForScene("NoticeScene"));
        EXPECT_TRUE(m_game->isVisible("Scene/Question"));
        EXPECT_EQ(m_game->text("Scene/Question"), said);
        EXPECT_FALSE(said.empty());
        // Its button closes it, and the scene under it takes over again.
        auto* notice = scene::nodeCast<game::GBaseScene>(m_game->currentScene());
        ASSERT_NO_FATAL_FAILURE(game::test::pressOn(*m_game, notice, "Scene/NoButton"));
        EXPECT_TRUE(m_game->advanceUntil([&] { return !noticeOnTop(*m_game); }, 10000)) << stackText(*m_game);
        // It stays closed once that scene has settled: told once.
        EXPECT_TRUE(m_game->waitForScene(m_game->currentSceneName())) << stackText(*m_game);
        EXPECT_FALSE(noticeOnTop(*m_game)) << stackText(*m_game);
        const std::string log = m_game->logText();
        const size_t first = log.find("Notice shown: ");
        EXPECT_NE(first, std::string::npos);
        EXPECT_EQ(log.find("Notice shown: ", first + 1), std::string::npos) << log;
    }

    std::unique_ptr<CDataFixture> m_copy;
    std::unique_ptr<CGameDriver> m_game;
};

TEST_F(NoticeScene, AMainMenuWithoutItsPlayButtonSaysItIsDamaged)
{
    startOnDamagedCopy("notice-menu", [](const CDataFixture& data) {
        replaceInAsset(data.assets() / "scenes/MainMenuScene.kscn", "Value=\"GameButton\"", "Value=\"GameButtn\"");
    });
    if (IsSkipped() || HasFatalFailure())
        return;
    expectNotice(dictionaryText("MenuDamaged_Text"));
    EXPECT_NE(m_game->logText().find("The main menu is damaged: GameButton is missing"), std::string::npos);
}

// A level graph that is not there or not whole: the level is stopped, the
// map says so, and one log line names the file.
struct SGraphDamage
{
    const char* name;
    bool remove;
    const char* line;
};

class NoticeSceneGraph : public NoticeScene, public ::testing::WithParamInterface<SGraphDamage>
{
};

TEST_P(NoticeSceneGraph, StopsTheLevelAndTheMapSaysSo)
{
    const SGraphDamage& c = GetParam();
    startOnDamagedCopy(c.name, [&](const CDataFixture& data) {
        if (c.remove)
            data.remove("scenes/Level1Graph.xml");
        else
            cutInHalf(data.assets() / "scenes/Level1Graph.xml");
    });
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(openLevelOne());
    expectNotice(namingText("LevelFileDamaged_Text", "scenes/Level1Graph.xml"));
    EXPECT_EQ(m_game->currentSceneClass(), "GMapScene");
    const std::string log = m_game->logText();
    const std::string line = std::string(c.line) + "scenes/Level1Graph.xml";
    const size_t at = log.find(line);
    EXPECT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find("Level graph", at + line.size()), std::string::npos) << log;
    EXPECT_EQ(log.find("Level graph"), at) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Table, NoticeSceneGraph,
    ::testing::Values(
        SGraphDamage{"notice-level-graph", false,
                     "Level graph is damaged (it is cut short or not well-formed), the level is stopped: "},
        SGraphDamage{"notice-level-graph-missing", true, "Level graph not found, the level is stopped: "}),
    [](const ::testing::TestParamInfo<SGraphDamage>& info) { return info.param.remove ? "Missing" : "CutShort"; });

// A game file the menus, a level or a screen opened over another cannot do
// without, missing or damaged: the player is told on screen which file it
// is (the menu's own files: the notice alone, whose button ends the game;
// the map's: over the menu; a level's: over the map, as for a damaged
// graph; a screen's over another: over the screen the player is on, which
// its OK leaves them on) and is never left on a screen that takes no press.
// Where the notice's own files are gone too, the plain notice the engine
// draws says it.  Without the quit question, Quit ends the game.
struct SNoticeDamagedFile
{
    const char* name;
    void (*damage)(const CDataFixture& data);
    enum EWhere
    {
        ALONE,
        OVER_MENU,
        OVER_MAP,
        // The presses of `route` from the main menu, the last of which
        // opens the screen: told over the screen of class `under`.
        OVER_SCREEN,
        // The route's last press ends the game.
        ENDS,
    } where;
    // The file the notice names.
    const char* file;
    // The log line that says why.
    const char* logged;
    // The notice's own files are gone: the plain notice shows, and the log
    // names the first of them.
    const char* noticeFile = nullptr;
    // Presses by node name, "Escape" for the key, "level" for level 1
    // opened from the map.
    const char* route = "";
    const char* under = nullptr;
    // The damage is to a picture, which only a driver that draws decodes.
    bool drawn = false;
};

void garble(const CDataFixture& data, const char* file, const char* from, const char* to)
{
    replaceInAsset(data.assets() / file, from, to);
}

// A picture's bytes past its first sixteen scrambled, and its last quarter
// cut off.
void scrambleAndCut(const CDataFixture& data, const char* file)
{
    const std::filesystem::path path = data.assets() / file;
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    ASSERT_GT(bytes.size(), 64u) << file;
    for (size_t i = 16; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ static_cast<char>(0x5a + i * 7));
    bytes.resize(bytes.size() * 3 / 4);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// An element in the second half of the file loses the "/" that closed it.
void corrupt(const CDataFixture& data, const char* file)
{
    const std::filesystem::path path = data.assets() / file;
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const size_t at = text.find("/>", text.size() / 2);
    ASSERT_NE(at, std::string::npos) << file;
    text[at] = ' ';
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

#define MENU_LINE(file, why) "A file the menus need is missing or damaged: " file " (" why ")"
#define MAP_LINE(file, why) "The map cannot be opened, a file it needs is missing or damaged (" why "): " file
#define LEVEL_LINE(file, why) "Level file is missing or damaged (" why "), the level is stopped: " file
#define SCREEN_LINE(file, why) "A screen cannot be opened, a file it needs is missing or damaged (" why "): " file
#define QUIT_LINE(file, why)                                                                                           \
    "The quit question cannot be shown, a file it needs is missing or damaged (" why "): " file                        \
    "; the game ends without asking"
#define CUT "it is cut short or not well-formed"
#define GONE "it is missing"

const SNoticeDamagedFile kDamagedFiles[] = {
    // The main menu's scene, templates, a template, atlas and picture.
    {"MenuClassLost",
     [](const CDataFixture& d) { garble(d, "scenes/MainMenuScene.kscn", "\"GChoiceLevelScene\"", "\"GChoi#eLevelScene\""); },
     SNoticeDamagedFile::ALONE, "scenes/MainMenuScene.kscn",
     MENU_LINE("scenes/MainMenuScene.kscn", "its scene is of no known class")},
    {"MenuCutInHalf", [](const CDataFixture& d) { cutInHalf(d.assets() / "scenes/MainMenuScene.kscn"); },
     SNoticeDamagedFile::ALONE, "scenes/MainMenuScene.kscn", MENU_LINE("scenes/MainMenuScene.kscn", CUT)},
    {"MenuRemoved", [](const CDataFixture& d) { d.remove("scenes/MainMenuScene.kscn"); }, SNoticeDamagedFile::ALONE,
     "scenes/MainMenuScene.kscn", MENU_LINE("scenes/MainMenuScene.kscn", GONE)},
    {"MenuTemplatesRemoved", [](const CDataFixture& d) { d.remove("scenes/TemplateCollectionMenu.kscn"); },
     SNoticeDamagedFile::ALONE, "scenes/TemplateCollectionMenu.kscn", MENU_LINE("scenes/TemplateCollectionMenu.kscn", GONE)},
    {"MenuButtonTemplateCutInHalf", [](const CDataFixture& d) { cutInHalf(d.assets() / "scenes/TemplateMenuButton.kscn"); },
     SNoticeDamagedFile::ALONE, "scenes/TemplateMenuButton.kscn", MENU_LINE("scenes/TemplateMenuButton.kscn", CUT)},
    {"MenuAtlasRemoved", [](const CDataFixture& d) { d.remove("atlasCollection/atlasCollectionMainMenu.xml"); },
     SNoticeDamagedFile::ALONE, "atlasCollection/atlasCollectionMainMenu.xml",
     MENU_LINE("atlasCollection/atlasCollectionMainMenu.xml", GONE)},
    {"MenuPictureRemoved", [](const CDataFixture& d) { d.remove("images/bg/menu.png"); }, SNoticeDamagedFile::ALONE,
     "images/bg/menu.png", MENU_LINE("images/bg/menu.png", GONE)},
    // The map of levels.
    {"MapCutInHalf", [](const CDataFixture& d) { cutInHalf(d.assets() / "scenes/MapScene.kscn"); },
     SNoticeDamagedFile::OVER_MENU, "scenes/MapScene.kscn", MAP_LINE("scenes/MapScene.kscn", CUT)},
    {"MapClassLost", [](const CDataFixture& d) { garble(d, "scenes/MapScene.kscn", "\"GMapScene\"", "\"GM@pScene\""); },
     SNoticeDamagedFile::OVER_MENU, "scenes/MapScene.kscn", MAP_LINE("scenes/MapScene.kscn", "its scene is of no known class")},
    {"MapRemoved", [](const CDataFixture& d) { d.remove("scenes/MapScene.kscn"); }, SNoticeDamagedFile::OVER_MENU,
     "scenes/MapScene.kscn", MAP_LINE("scenes/MapScene.kscn", GONE)},
    // A level: its scene, templates, a template, HUD, atlas and results.
    {"LevelCutInHalf", [](const CDataFixture& d) { cutInHalf(d.assets() / "scenes/Scene1.kscn"); },
     SNoticeDamagedFile::OVER_MAP, "scenes/Scene1.kscn", LEVEL_LINE("scenes/Scene1.kscn", CUT)},
    {"LevelRemoved", [](const CDataFixture& d) { d.remove("scenes/Scene1.kscn"); }, SNoticeDamagedFile::OVER_MAP,
     "scenes/Scene1.kscn", LEVEL_LINE("scenes/Scene1.kscn", GONE)},
    {"LevelTemplatesCutInHalf", [](const CDataFixture& d) { cutInHalf(d.assets() / "scenes/TemplateCollection.kscn"); },
     SNoticeDamagedFile::OVER_MAP, "scenes/TemplateCollection.kscn", LEVEL_LINE("scenes/TemplateCollection.kscn", CUT)},
    {"LevelTemplatesCorrupted",
     [](const CDataFixture& d) { garble(d, "scenes/TemplateCollection.kscn", "</Properties>", "</Pr0perties>"); },
     SNoticeDamagedFile::OVER_MAP, "scenes/TemplateCollection.kscn", LEVEL_LINE("scenes/TemplateCollection.kscn", CUT)},
    {"LevelTemplatesRemoved", [](const CDataFixture& d) { d.remove("scenes/TemplateCollection.kscn"); },
     SNoticeDamagedFile::OVER_MAP, "scenes/TemplateCollection.kscn", LEVEL_LINE("scenes/TemplateCollection.kscn", GONE)},
    {"BoxTemplateRemoved", [](const CDataFixture& d) { d.remove("scenes/TemplateObjBox.kscn"); },
     SNoticeDamagedFile::OVER_MAP, "scenes/TemplateObjBox.kscn", LEVEL_LINE("scenes/TemplateObjBox.kscn", GONE)},
    {"BoxTemplateCorrupted", [](const CDataFixture& d) { corrupt(d, "scenes/TemplateObjBox.kscn"); },
     SNoticeDamagedFile::OVER_MAP, "scenes/TemplateObjBox.kscn", LEVEL_LINE("scenes/TemplateObjBox.kscn", CUT)},
    {"HudRemoved", [](const CDataFixture& d) { d.remove("scenes/Interface.kscn"); }, SNoticeDamagedFile::OVER_MAP,
     "scenes/Interface.kscn", LEVEL_LINE("scenes/Interface.kscn", GONE)},
    {"HudCorrupted", [](const CDataFixture& d) { corrupt(d, "scenes/Interface.kscn"); }, SNoticeDamagedFile::OVER_MAP,
     "scenes/Interface.kscn", LEVEL_LINE("scenes/Interface.kscn", CUT)},
    {"LevelAtlasRemoved", [](const CDataFixture& d) { d.remove("atlasCollection/atlasCollectionObjects.xml"); },
     SNoticeDamagedFile::OVER_MAP, "atlasCollection/atlasCollectionObjects.xml",
     LEVEL_LINE("atlasCollection/atlasCollectionObjects.xml", GONE)},
    {"LevelAtlasCutInHalf",
     [](const CDataFixture& d) { cutInHalf(d.assets() / "atlasCollection/atlasCollectionObjects.xml"); },
     SNoticeDamagedFile::OVER_MAP, "atlasCollection/atlasCollectionObjects.xml",
     LEVEL_LINE("atlasCollection/atlasCollectionObjects.xml", CUT)},
    {"LevelResultsRemoved", [](const CDataFixture& d) { d.remove("scenes/LevelResultsScene.kscn"); },
     SNoticeDamagedFile::OVER_MAP, "scenes/LevelResultsScene.kscn", LEVEL_LINE("scenes/LevelResultsScene.kscn", GONE)},
    // The notice's own scene, template or picture gone as well.
    {"MenuCutWithoutTheNoticeScene",
     [](const CDataFixture& d) {
         cutInHalf(d.assets() / "scenes/MainMenuScene.kscn");
         d.remove("scenes/NoticeScene.kscn");
     },
     SNoticeDamagedFile::ALONE, "scenes/MainMenuScene.kscn", MENU_LINE("scenes/MainMenuScene.kscn", CUT),
     "scenes/NoticeScene.kscn (" GONE ")"},
    {"MapRemovedWithTheNoticeTemplateCut",
     [](const CDataFixture& d) {
         d.remove("scenes/MapScene.kscn");
         cutInHalf(d.assets() / "scenes/TemplateCollectionNotice.kscn");
     },
     SNoticeDamagedFile::OVER_MENU, "scenes/MapScene.kscn", MAP_LINE("scenes/MapScene.kscn", GONE),
     "scenes/TemplateCollectionNotice.kscn (" CUT ")"},
    {"BoxTemplateRemovedWithoutTheNoticePage",
     [](const CDataFixture& d) {
         d.remove("scenes/TemplateObjBox.kscn");
         d.remove("atlases/notice.xml");
     },
     SNoticeDamagedFile::OVER_MAP, "scenes/TemplateObjBox.kscn", LEVEL_LINE("scenes/TemplateObjBox.kscn", GONE),
     "atlases/notice.xml (" GONE ")"},
    // The loading screen: the menu follows the logos, and says why.
    {"IntroRemoved", [](const CDataFixture& d) { d.remove("scenes/IntroScene.kscn"); }, SNoticeDamagedFile::OVER_SCREEN,
     "scenes/IntroScene.kscn",
     "The loading screen cannot be opened, a file it needs is missing or damaged (" GONE "): scenes/IntroScene.kscn",
     nullptr, "", "GChoiceLevelScene"},
    // The screens opened over another, each missing and cut in half.
#define OVER(name, scene, route, under)                                                                                \
    {name "Removed", [](const CDataFixture& d) { d.remove("scenes/" scene); }, SNoticeDamagedFile::OVER_SCREEN,              \
     "scenes/" scene, SCREEN_LINE("scenes/" scene, GONE), nullptr, route, under},                                      \
        {name "CutInHalf", [](const CDataFixture& d) { cutInHalf(d.assets() / "scenes/" scene); },                     \
         SNoticeDamagedFile::OVER_SCREEN, "scenes/" scene, SCREEN_LINE("scenes/" scene, CUT), nullptr, route, under}
    OVER("Options", "OptionsScene.kscn", "Scene/OptionsButton", "GChoiceLevelScene"),
    OVER("Authors", "AuthorsScene.kscn", "Scene/AuthorsButton", "GChoiceLevelScene"),
    OVER("SelectPlayer", "SelectPlayerScene.kscn", "Scene/ChangeLoginButton", "GChoiceLevelScene"),
    OVER("InputName", "SelectPlayerInputNameScene.kscn", "Scene/ChangeLoginButton Scene/NewPlayerButton",
         "GSelectPlayerScene"),
    OVER("DeletePlayer", "DeletePlayerScene.kscn", "Scene/ChangeLoginButton Scene/DeletePlayerButton",
         "GSelectPlayerScene"),
    OVER("ScreenError", "ScreenErrorScene.kscn", "Scene/OptionsButton Scene/FullscreenButton", "GOptionsScene"),
    OVER("Achievements", "AchivmentsScene.kscn", "Scene/GameButton Scene/AchivmentsButton", "GMapScene"),
    OVER("GoToMain", "GoToMainScene.kscn", "level Escape Scene/MainMenuButton", "GGameMenuScene"),
    OVER("Replay", "ReplayScene.kscn", "level Escape Scene/RestartButton", "GGameMenuScene"),
    OVER("GameMenuAchievements", "AchivmentsScene.kscn", "level Escape Scene/AchivementsButton", "GGameMenuScene"),
#undef OVER
    // A template the screen asks for that the level's templates lack: their
    // file is named.
    {"GameMenuOptionsWithoutTheirSlider",
     [](const CDataFixture& d) {
         garble(d, "scenes/TemplateCollection.kscn", "<SceneNode File=\"TemplateSlider.kscn\"/>", "");
     },
     SNoticeDamagedFile::OVER_SCREEN, "scenes/TemplateCollection.kscn",
     SCREEN_LINE("scenes/TemplateCollection.kscn", "it has no template \"slider\""), nullptr,
     "level Escape Scene/OptionsButton", "GGameMenuScene"},
    // A picture only one of them shows, looked at where pictures are drawn.
    {"AchievementsPictureRemoved", [](const CDataFixture& d) { d.remove("images/achivments/medal/10.png"); },
     SNoticeDamagedFile::OVER_SCREEN, "images/achivments/medal/10.png", SCREEN_LINE("images/achivments/medal/10.png", GONE),
     nullptr, "Scene/GameButton Scene/AchivmentsButton", "GMapScene", true},
    {"AchievementsPictureScrambled",
     [](const CDataFixture& d) { scrambleAndCut(d, "images/achivments/medal/10.png"); }, SNoticeDamagedFile::OVER_SCREEN,
     "images/achivments/medal/10.png", SCREEN_LINE("images/achivments/medal/10.png", "it is not a whole picture"),
     nullptr, "Scene/GameButton Scene/AchivmentsButton", "GMapScene", true},
    // Without the quit question Quit still ends the game, from the main
    // menu and from the game menu.
    {"QuitRemoved", [](const CDataFixture& d) { d.remove("scenes/QuitScene.kscn"); }, SNoticeDamagedFile::ENDS,
     "scenes/QuitScene.kscn", QUIT_LINE("scenes/QuitScene.kscn", GONE), nullptr, "Scene/QuitButton"},
    {"QuitCutInHalf", [](const CDataFixture& d) { cutInHalf(d.assets() / "scenes/QuitScene.kscn"); },
     SNoticeDamagedFile::ENDS, "scenes/QuitScene.kscn", QUIT_LINE("scenes/QuitScene.kscn", CUT), nullptr,
     "Scene/QuitButton"},
    {"GameMenuQuitRemoved", [](const CDataFixture& d) { d.remove("scenes/QuitScene.kscn"); }, SNoticeDamagedFile::ENDS,
     "scenes/QuitScene.kscn", QUIT_LINE("scenes/QuitScene.kscn", GONE), nullptr, "level Escape Scene/ExitButton"},
    {"GameMenuQuitCutInHalf", [](const CDataFixture& d) { cutInHalf(d.assets() / "scenes/QuitScene.kscn"); },
     SNoticeDamagedFile::ENDS, "scenes/QuitScene.kscn", QUIT_LINE("scenes/QuitScene.kscn", CUT), nullptr,
     "level Escape Scene/ExitButton"},
};

#undef SCREEN_LINE
#undef QUIT_LINE
#undef MENU_LINE
#undef MAP_LINE
#undef LEVEL_LINE
#undef CUT
#undef GONE

class NoticeSceneDamagedFile : public NoticeScene, public ::testing::WithParamInterface<SNoticeDamagedFile>
{
};

TEST_P(NoticeSceneDamagedFile, NamesTheFileAndLeavesAWayOut)
{
    const SNoticeDamagedFile& c = GetParam();
    startOnDamagedCopy(std::string("notice-file-") + c.name, c.damage, true, c.drawn);
    if (IsSkipped() || HasFatalFailure())
        return;
    std::vector<std::string> below;
    ASSERT_NO_FATAL_FAILURE(walk(c.route, below));
    if (c.where == SNoticeDamagedFile::ENDS)
    {
        // As the question's Yes ends it: the run loop stops, with no notice
        // and no failure status.
        EXPECT_TRUE(m_game->advanceUntil(
            [&] { return m_game->logText().find("closeDevice() was called") != std::string::npos; }, 10000))
            << stackText(*m_game);
        EXPECT_FALSE(m_game->controller()->run());
        EXPECT_EQ(m_game->controller()->getExitStatus(), 0);
        const std::string log = m_game->logText();
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        EXPECT_EQ(log.find("Notice shown: "), std::string::npos) << log;
        return;
    }
    if (c.where == SNoticeDamagedFile::OVER_MENU)
    {
        ASSERT_TRUE(m_game->waitForScene(m_game->currentSceneName()));
        auto* menu = scene::nodeCast<game::GBaseScene>(m_game->currentScene());
        ASSERT_NO_FATAL_FAILURE(game::test::pressOn(*m_game, menu, "Scene/GameButton"));
    }
    else if (c.where == SNoticeDamagedFile::OVER_MAP)
    {
        ASSERT_NO_FATAL_FAILURE(openLevelOne());
    }
    ASSERT_TRUE(m_game->advanceUntil([&] { return noticeOnTop(*m_game); }, 60000)) << stackText(*m_game);
    ASSERT_TRUE(m_game->waitForScene("NoticeScene"));
    const std::string log = m_game->logText();
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    EXPECT_EQ(m_game->text("Scene/Question"),
              namingText(c.where == SNoticeDamagedFile::OVER_MAP ? "LevelFileDamaged_Text" : "FilesDamaged_Text", c.file));
    // The plain notice has no picture of its own, and says why in the log.
    EXPECT_EQ(m_game->findNode("Scene/Edge") != nullptr, c.noticeFile != nullptr);
    if (c.noticeFile)
    {
        EXPECT_NE(log.find(std::string("The notice's own files cannot be used, a plain notice is shown: ") +
                           c.noticeFile),
                  std::string::npos)
            << log;
    }
    // Its button answers: the screen under it, or the end of the game.
    auto* notice = scene::nodeCast<game::GBaseScene>(m_game->currentScene());
    ASSERT_NO_FATAL_FAILURE(game::test::pressOn(*m_game, notice, "Scene/NoButton"));
    if (c.where == SNoticeDamagedFile::ALONE)
    {
        EXPECT_TRUE(m_game->advanceUntil(
            [&] { return m_game->logText().find("closeDevice() was called") != std::string::npos; }, 10000));
        return;
    }
    ASSERT_TRUE(m_game->advanceUntil([&] { return !noticeOnTop(*m_game); }, 10000)) << stackText(*m_game);
    if (c.where != SNoticeDamagedFile::OVER_SCREEN)
    {
        EXPECT_EQ(m_game->currentSceneClass(), c.where == SNoticeDamagedFile::OVER_MENU ? "GChoiceLevelScene" : "GMapScene");
        return;
    }
    // The player is where they were before the press, on a screen that
    // answers.
    EXPECT_EQ(m_game->currentSceneClass(), c.under) << stackText(*m_game);
    if (!below.empty())
    {
        EXPECT_TRUE(m_game->advanceUntil([&] { return m_game->sceneStack() == below; }, 10000)) << stackText(*m_game);
    }
    EXPECT_TRUE(m_game->waitForScene(m_game->currentSceneName())) << stackText(*m_game);
}

INSTANTIATE_TEST_SUITE_P(Table, NoticeSceneDamagedFile, ::testing::ValuesIn(kDamagedFiles),
                         [](const ::testing::TestParamInfo<SNoticeDamagedFile>& info) { return info.param.name; });

// With no font the game can write with (the fonts' folder gone), nothing can
// tell the damage on screen: standard error says it, and the game ends with
// exit status 1.
TEST_F(NoticeScene, WithoutAnyFontTheDamageGoesToStandardErrorAndTheGameEnds)
{
    startOnDamagedCopy(
        "notice-no-font",
        [](const CDataFixture& d) {
            d.remove("scenes/MainMenuScene.kscn");
            d.remove("fonts");
        },
        false);
    if (IsSkipped() || HasFatalFailure())
        return;
    ::testing::internal::CaptureStderr();
    const bool ended = m_game->advanceUntil(
        [&] { return m_game->logText().find("closeDevice() was called") != std::string::npos; }, 30000);
    const std::string said = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ended) << stackText(*m_game);
    EXPECT_EQ(m_game->controller()->getExitStatus(), 1);
    // The first file the menus need that is gone: a font of theirs.
    EXPECT_NE(said.find("Nimbara cannot show its notice on the screen, and ends:\n" +
                        namingText("FilesDamaged_Text", "fonts/Paltino_Linotype_bold.kfnt")),
              std::string::npos)
        << said;
    EXPECT_NE(m_game->logText().find("No font of the game can be used: a notice cannot be written"),
              std::string::npos);
}
} // namespace
