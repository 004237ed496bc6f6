// What a screen needs of the game's files, found before it opens: the first
// file missing or damaged among the scene file and all it names.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/String.h"
#include "game/shell/FileCheck.h"
#include "game/shell/GameController.h"
#include "tests/game/driver/DataFixture.h"
#include "tests/game/driver/GameDriver.h"
#include "tests/game/shell/ShellFixture.h"

using namespace ketra;
using game::test::CDataFixture;
using game::test::CGameDriver;

namespace
{
std::string narrow(const core::stringw& text)
{
    return core::stringc(text).c_str();
}

// A screen that uses the menus' atlas collection, takes in a scene file of
// its own (which takes the screen in again: a loop the check must end), and
// writes with a font and shows a picture of its own.
const char* const kScreen =
    "<SceneNode Type=\"SceneNode\">"
    "<Uses><AtlasTextureCollection Value=\"../atlasCollection/atlasCollectionMainMenu.xml\"/></Uses>"
    "<SceneNode File=\"Part.kscn\"/>"
    "<SceneNode Type=\"TextNode\"><Properties><font Name=\"Font\" Value=\"../fonts/font_dark.kfnt\"/>"
    "</Properties></SceneNode>"
    "<SceneNode Type=\"SpriteNode\"><Properties><atlasTexture Name=\"AtlasTexture\" Value=\"../menu_bar\"/>"
    "<atlasTexture Name=\"Image\" Value=\"../images/logo.png\"/></Properties></SceneNode>"
    "</SceneNode>";
const char* const kPart = "<SceneNode Type=\"BaseNode\"><SceneNode File=\"Screen.kscn\"/></SceneNode>";
} // namespace

TEST(FileCheck, NamesTheFirstFileAScreenNeedsThatIsMissingOrDamaged)
{
    CDataFixture data("file-check");
    game::test::writeShellData(data);
    const auto writeAll = [&] {
        data.write("scenes/Screen.kscn", kScreen);
        data.write("scenes/Part.kscn", kPart);
        data.writePng("images/logo.png", 8, 8, video::SColor(255, 200, 40, 40));
    };
    writeAll();
    CGameDriver::SOptions options;
    options.dataDir = data.dir();
    options.name = "file-check";
    options.openGL = false;
    CGameDriver game(options);
    ASSERT_TRUE(game.start());
    game::GFileCheck& check = game.controller()->getFileCheck();
    const core::stringw screen(u"scenes/Screen.kscn");
    EXPECT_TRUE(check.check(screen).empty()) << narrow(check.check(screen).file);

    struct SCase
    {
        const char* what;
        std::function<void()> damage;
        const char* file;
        const char* why;
    };
    const std::string cut = "it is cut short or not well-formed";
    const SCase cases[] = {
        {"a scene file taken in, missing", [&] { data.remove("scenes/Part.kscn"); }, "scenes/Part.kscn",
         "it is missing"},
        {"a node of no known class in it",
         [&] { data.write("scenes/Part.kscn", "<SceneNode Type=\"BaseNode\"><SceneNode Type=\"NoSuchNode\"/></SceneNode>"); },
         "scenes/Part.kscn", "it holds a node of no known class (\"NoSuchNode\")"},
        {"the screen's own class unknown",
         [&] { data.write("scenes/Screen.kscn", std::string(kScreen).replace(17, 9, "NoSuchScene")); }, "scenes/Screen.kscn",
         "its scene is of no known class"},
        {"the atlas collection cut short",
         [&] {
             data.write("atlasCollection/atlasCollectionMainMenu.xml",
                        "<AtlasTextureCollection><a f=\"../images/bar.png\"/><t n=\"menu_bar\"");
         },
         "atlasCollection/atlasCollectionMainMenu.xml", cut.c_str()},
        {"the atlas collection's picture missing", [&] { data.remove("images/bar.png"); }, "images/bar.png",
         "it is missing"},
        {"the font cut short", [&] { data.write("fonts/font_dark.kfnt", "<Font Type=\"Bitmap\"><Texture Filename="); },
         "fonts/font_dark.kfnt", cut.c_str()},
        {"the font's page missing", [&] { data.remove("fonts/page.png"); }, "fonts/page.png", "it is missing"},
        {"a picture of its own missing", [&] { data.remove("images/logo.png"); }, "images/logo.png", "it is missing"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.damage();
        const game::SFileProblem problem = check.check(screen);
        EXPECT_EQ(narrow(problem.file), c.file);
        EXPECT_EQ(narrow(problem.why), c.why);
        // A run that draws nothing needs the scene files alone.
        EXPECT_EQ(check.check(screen, game::GFileCheck::SCENE, false).empty(),
                  std::string(c.file).rfind("scenes/", 0) != 0);
        game::test::writeShellData(data);
        writeAll();
        EXPECT_TRUE(check.check(screen).empty()) << narrow(check.check(screen).file);
    }

    // What was read stays known: a screen checked again reads nothing.
    const u32 reads = check.getReadCount();
    EXPECT_TRUE(check.check(screen).empty());
    EXPECT_EQ(check.getReadCount(), reads);
}
