#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/content/ContentManager.h"
#include "engine/device/KetraDevice.h"
#include "engine/core/RefPtr.h"
#include "engine/scene/TextNode.h"
#include "game/shell/GameController.h"
#include "game/shell/FileCheck.h"
#include "game/shell/ShellSupport.h"
#include "tests/game/driver/DataCheck.h"
#include "tests/game/driver/DataFixture.h"
#include "tests/game/driver/DepthCheck.h"
#include "tests/game/driver/FadeCheck.h"
#include "tests/game/driver/GameDriver.h"
#include "tests/game/driver/LayoutCheck.h"
#include "tests/game/driver/TextFitCheck.h"
#include "tests/game/shell/ShellFixture.h"

using namespace game::test;

namespace
{
std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

bool contains(const std::vector<std::string>& lines, const std::string& text)
{
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

void replaceIn(const std::filesystem::path& file, const std::string& from, const std::string& to)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << file << ": " << from;
    text.replace(at, from.size(), to);
    std::ofstream(file, std::ios::binary) << text;
}
} // namespace

// The tests that only read the built data share one start of the game on it
// (under the sanitizers the start and the scenes it loads, which its content
// manager keeps, cost far more than the checks).  One game at a time holds
// the engine's globals: a test that starts a game of its own lets the shared
// one go first, and those tests come first in this file so that the shared
// game starts once.
class GameDataCheck : public ::testing::Test
{
public:
    static void TearDownTestSuite()
    {
        if (!s_built)
            return;
        const std::filesystem::path folder = s_built->workingFolder();
        s_built.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

protected:
    // The shared game on the built data; null when the build has none.
    static CGameDriver* builtGame()
    {
        if (!s_built && !builtDataDir().empty())
        {
            CGameDriver::SOptions options;
            options.dataDir = builtDataDir();
            // The suite runs in parts at once, each a process of its own:
            // each part's game has a working folder of its own.
            options.name = "built-shared-" + std::to_string(getpid());
            s_built = std::make_unique<CGameDriver>(options);
            s_builtStarted = s_built->start();
        }
        return s_built.get();
    }
    // The shared game once it has started; null when it could not.
    static CGameDriver* startedBuiltGame()
    {
        CGameDriver* game = builtGame();
        return game && s_builtStarted ? game : nullptr;
    }

    // Why a test of the built data cannot run here: no built data, or no
    // display where the test needs what only a real driver makes (textures,
    // font textures); empty when it can run.
    static std::string reasonToSkip(const char* displayNeededFor)
    {
        if (builtDataDir().empty())
            return "no built game data";
        if (displayNeededFor && !std::getenv("DISPLAY"))
            return std::string("no display: the null video driver makes no ") + displayNeededFor;
        return {};
    }

    // The bindings checked on a game of its own, on the null driver.
    static std::vector<std::string> check(const std::filesystem::path& dataDir, const std::string& name,
                                          const std::vector<SDataBinding>& bindings)
    {
        s_built.reset();
        CGameDriver::SOptions options;
        options.dataDir = dataDir;
        options.name = name;
        options.openGL = false;
        CGameDriver game(options);
        game.start();
        return checkGameData(game, bindings);
    }

    static std::unique_ptr<CGameDriver> s_built;
    static bool s_builtStarted;
};

std::unique_ptr<CGameDriver> GameDataCheck::s_built;
bool GameDataCheck::s_builtStarted = false;

TEST_F(GameDataCheck, RenamedNodesAndMissingNamesAreReportedByName)
{
    // On the test's own small data set: its logos scene, intro and menu.
    CDataFixture data("renamed");
    writeShellData(data);
    const std::vector<SDataBinding> bindings = {
        {SDataBinding::SCENE_FILE, "scenes/LogosScene.kscn", "GLogosScene", nullptr},
        {SDataBinding::NODE, "scenes/LogosScene.kscn", "Scene/Logo1", "SpriteNode"},
        {SDataBinding::NODE, "scenes/LogosScene.kscn", "Scene/Logo2", "SpriteNode"},
        {SDataBinding::NODE, "scenes/IntroScene.kscn", "Scene/Progress", "SpriteNode"},
        {SDataBinding::TEMPLATE, "scenes/TemplateCollectionMenu.kscn", "menu_button", nullptr},
        {SDataBinding::DICTIONARY_KEY, nullptr, "TitleName", nullptr},
        {SDataBinding::SOUND_CUE, nullptr, "ButtonClick", nullptr},
        {SDataBinding::ATLAS_REGION, "atlasCollection/atlasCollectionMainMenu.xml", "menu_bar", nullptr},
        {SDataBinding::PICTURE, nullptr, "logos/brand.png", nullptr},
    };
    data.writePng("logos/brand.png", 4, 4, ketra::video::SColor(255, 200, 60, 40));
    const std::vector<std::string> before = check(data.dir(), "renamed-before", bindings);
    EXPECT_TRUE(before.empty()) << joined(before);

    replaceIn(data.assets() / "scenes/LogosScene.kscn", "Value=\"Logo2\"", "Value=\"Logo_2\"");
    replaceIn(data.assets() / "scenes/IntroScene.kscn",
              "Type=\"SpriteNode\"><Properties><string Name=\"Name\" "
              "Value=\"Progress\"",
              "Type=\"TextNode\"><Properties><string Name=\"Name\" Value=\"Progress\"");
    replaceIn(data.assets() / "scenes/TemplateCollectionMenu.kscn", "menu_button", "menu_buton");
    replaceIn(data.assets() / "strings/Dictionary.xml", "TitleName", "Title");
    replaceIn(data.assets() / "sounds/SoundPack.xml", "ButtonClick", "Button_Click");
    replaceIn(data.assets() / "atlasCollection/atlasCollectionMainMenu.xml", "menu_bar", "menubar");
    data.remove("logos/brand.png");
    const std::vector<std::string> problems = check(data.dir(), "renamed-after", bindings);
    EXPECT_EQ(problems.size(), 7u) << joined(problems);
    EXPECT_TRUE(contains(problems, "scenes/LogosScene.kscn: node Scene/Logo2 is missing")) << joined(problems);
    EXPECT_TRUE(contains(problems, "Logo1, Logo_2")) << joined(problems);
    EXPECT_TRUE(contains(problems, "scenes/IntroScene.kscn: node Scene/Progress is a TextNode, not a SpriteNode"))
        << joined(problems);
    EXPECT_TRUE(contains(problems, "scenes/TemplateCollectionMenu.kscn: template menu_button is missing"));
    EXPECT_TRUE(contains(problems, "strings/Dictionary.xml: key TitleName is missing"));
    EXPECT_TRUE(contains(problems, "sounds/SoundPack.xml: cue ButtonClick is missing"));
    EXPECT_TRUE(contains(problems, "atlasCollection/atlasCollectionMainMenu.xml: region menu_bar is missing"));
    EXPECT_TRUE(contains(problems, "logos/brand.png: picture is missing")) << joined(problems);
}

// A bar the code fills or empties by its width shows that width only when
// its picture is stretched or clipped to it.
TEST_F(GameDataCheck, ABarDrawnAtItsPicturesWidthIsReported)
{
    CDataFixture data("fixed-bar");
    writeShellData(data);
    const std::vector<SDataBinding> bindings = {
        {SDataBinding::SIZED_SPRITE, "scenes/IntroScene.kscn", "Scene/Progress", "SpriteNode"},
        {SDataBinding::SIZED_SPRITE, "scenes/IntroScene.kscn", "Scene", ""},
    };
    const std::string progress = R"(<string Name="Name" Value="Progress"/>)";
    replaceIn(data.assets() / "scenes/IntroScene.kscn", progress,
              progress + R"(<int Name="ImageStretchX" Value="3"/>)");
    std::vector<std::string> problems = check(data.dir(), "fixed-bar-clipped", bindings);
    ASSERT_EQ(problems.size(), 1u) << joined(problems);
    EXPECT_TRUE(contains(problems, "scenes/IntroScene.kscn: node Scene is a BaseNode, not a sprite"))
        << joined(problems);

    replaceIn(data.assets() / "scenes/IntroScene.kscn", R"(<int Name="ImageStretchX" Value="3"/>)", "");
    problems = check(data.dir(), "fixed-bar-natural", bindings);
    EXPECT_EQ(problems.size(), 2u) << joined(problems);
    EXPECT_TRUE(contains(problems, "scenes/IntroScene.kscn: node Scene/Progress draws at its picture's width "
                                   "whatever width the code gives it (ImageStretchX 2, not 1, 3 or 4)"))
        << joined(problems);
}

TEST_F(GameDataCheck, ASpriteLaidOutSmallerThanItsPictureIsReported)
{
    CDataFixture data("sprite-size");
    writeShellData(data);
    data.write("atlasCollection/atlasCollectionSizes.xml",
               R"(<AtlasTextureCollection><a f="sizes.png"/><t n="icon" i="0" r="0 0 40 40" b="1 2" a="3 4"/>)"
               R"(</AtlasTextureCollection>)");
    auto sprite = [](const char* name, const char* bounds, const char* stretch) {
        return std::string(R"(<SceneNode Type="SpriteNode"><Properties><string Name="Name" Value=")") + name +
               R"("/><vector3d Name="Bounds" Value=")" + bounds + R"("/>)" + stretch +
               R"(<atlasTexture Name="AtlasTexture" Value="../icon"/></Properties>)"
               // A state's own properties are not the sprite's.
               R"(<States><State Name="big"><Animator Type="KeyFrame"><Properties>)"
               R"(<vector3d Name="Bounds" Value="99;99;0"/></Properties></Animator></State></States></SceneNode>)";
    };
    const std::string stretched = R"(<int Name="ImageStretchX" Value="1"/><int Name="ImageStretchY" Value="3"/>)";
    data.write("scenes/SizesScene.kscn",
               R"(<SceneNode Type="SceneNode"><Properties><string Name="Name" Value="Sizes"/></Properties>)" +
                   sprite("framed", "44;46;0", "") + sprite("stretched", "32;32;0", stretched.c_str()) +
                   R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="group"/></Properties>)" +
                   sprite("small", "32;46;0", "") +
                   sprite("short", "44;40;0", R"(<int Name="ImageStretchX" Value="3"/>)") +
                   "</SceneNode></SceneNode>");
    s_built.reset();
    CGameDriver::SOptions options;
    options.dataDir = data.dir();
    options.name = "sprite-size";
    options.openGL = false;
    CGameDriver game(options);
    game.start();
    const std::vector<std::string> problems = checkSpriteSizes(game);
    EXPECT_EQ(problems.size(), 2u) << joined(problems);
    EXPECT_TRUE(contains(problems, "scenes/SizesScene.kscn: Sizes/group/small is laid out 32 by 46 but drawn at its "
                                   "picture icon's 44 by 46 (ImageStretchX 2)"))
        << joined(problems);
    EXPECT_TRUE(contains(problems, "scenes/SizesScene.kscn: Sizes/group/short is laid out 44 by 40 but drawn at its "
                                   "picture icon's 44 by 46 (ImageStretchY 2)"))
        << joined(problems);
}

TEST_F(GameDataCheck, ARenamedNodeOfTheBuiltDataIsReported)
{
    const std::filesystem::path built = builtDataDir();
    if (built.empty())
        GTEST_SKIP() << "no built game data";
    CDataFixture copy = CDataFixture::copyOf(built, "built-copy");
    replaceIn(copy.assets() / "scenes/IntroScene.kscn", "Value=\"ProgressEmpty\"", "Value=\"ProgresEmpty\"");
    replaceIn(copy.assets() / "scenes/MainMenuScene.kscn", "Value=\"GameButton\"", "Value=\"PlayButton\"");
    const std::vector<std::string> problems = check(copy.dir(), "built-copy", gameDataBindings());
    EXPECT_EQ(problems.size(), 2u) << joined(problems);
    EXPECT_TRUE(contains(problems, "scenes/IntroScene.kscn: node Scene/ProgressEmpty is missing")) << joined(problems);
    EXPECT_TRUE(contains(problems, "scenes/MainMenuScene.kscn: node Scene/GameButton is missing")) << joined(problems);
}

TEST_F(GameDataCheck, AStateTheCodePlaysIsRequiredOfItsNode)
{
    const std::filesystem::path built = builtDataDir();
    if (built.empty())
        GTEST_SKIP() << "no built game data";
    CDataFixture copy = CDataFixture::copyOf(built, "state-copy");
    replaceIn(copy.assets() / "scenes/Interface.kscn", "<State Name=\"micro_work\">", "<State Name=\"pulse\">");
    const std::vector<std::string> problems = check(copy.dir(), "state-copy", gameDataBindings());
    EXPECT_EQ(problems.size(), 1u) << joined(problems);
    EXPECT_TRUE(contains(problems, "scenes/Interface.kscn: node arrow_top has no state micro_work"))
        << joined(problems);
}

TEST_F(GameDataCheck, ACardBackAtItsVeilsDepthIsReported)
{
    const std::filesystem::path built = builtDataDir();
    if (built.empty())
        GTEST_SKIP() << "no built game data";
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display: the null video driver makes no textures";
    // The start card back at the depth of the veil its panel's template
    // adds: the panel is hidden until a level starts, the veil comes from
    // the template, and both are shown together.
    CDataFixture copy = CDataFixture::copyOf(built, "built-depths-copy");
    replaceIn(
        copy.assets() / "scenes/Interface.kscn",
        "Value=\"bg\"/><vector3d Name=\"Position\" Value=\"0;0;1\"/><vector3d Name=\"Bounds\" Value=\"1366;768;0\"/>",
        "Value=\"bg\"/><vector3d Name=\"Position\" Value=\"0;0;0\"/><vector3d Name=\"Bounds\" Value=\"1366;768;0\"/>");
    s_built.reset();
    CGameDriver::SOptions options;
    options.dataDir = copy.dir();
    options.name = "built-depths-copy";
    CGameDriver game(options);
    ASSERT_TRUE(game.start());
    const std::vector<std::string> problems = checkEqualDepthOverlaps(game);
    ASSERT_EQ(problems.size(), 1u) << joined(problems);
    EXPECT_TRUE(contains(problems, "scenes/Interface.kscn: start_panel/[start_panel]/veil")) << joined(problems);
    EXPECT_TRUE(contains(problems, "start_panel/bg (")) << joined(problems);
    EXPECT_TRUE(contains(problems, "at depth 5500")) << joined(problems);
}

TEST_F(GameDataCheck, EveryBoundNameIsInTheBuiltData)
{
    if (const std::string why = reasonToSkip(nullptr); !why.empty())
        GTEST_SKIP() << why;
    ASSERT_NE(startedBuiltGame(), nullptr);
    const std::vector<std::string> problems = checkGameData(*startedBuiltGame(), gameDataBindings());
    EXPECT_TRUE(problems.empty()) << joined(problems);
}

// A sprite is drawn at the size its scene file lays out, or the file's
// size is its picture's: a picture that keeps its own size on a sprite laid
// out smaller spills over what lies around it (a tooltip's icons over its
// rim).
TEST_F(GameDataCheck, EverySpriteOfTheBuiltDataIsDrawnAtTheSizeItsFileGivesIt)
{
    if (const std::string why = reasonToSkip(nullptr); !why.empty())
        GTEST_SKIP() << why;
    ASSERT_NE(startedBuiltGame(), nullptr);
    const std::vector<std::string> problems = checkSpriteSizes(*startedBuiltGame());
    EXPECT_TRUE(problems.empty()) << joined(problems);
}

// The game takes a scene or an XML file that is not whole for a damaged one
// and tells the player so: every one it ships must be whole, and every file
// a scene needs there and whole, each read once however many scenes need it.
TEST_F(GameDataCheck, EveryXmlFileOfTheBuiltDataIsWhole)
{
    if (const std::string why = reasonToSkip(nullptr); !why.empty())
        GTEST_SKIP() << why;
    ASSERT_NE(startedBuiltGame(), nullptr);
    // Pictures only looked for: decoding them all costs seconds, and the
    // data set's own tests read them.
    game::GFileCheck check(startedBuiltGame()->device()->getFileSystem(), nullptr);
    const std::filesystem::path assets = builtDataDir() / "assets";
    std::vector<std::string> problems;
    std::vector<ketra::core::stringw> scenes;
    size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(assets))
    {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".kscn" && extension != ".xml"))
            continue;
        ++files;
        const std::string name = entry.path().lexically_relative(assets).generic_string();
        const ketra::core::stringw wide(ketra::core::stringc(name.c_str()));
        const ketra::core::stringw damage = game::shell::xmlFileDamage(wide);
        if (!damage.empty())
            problems.push_back(name + ": " + ketra::core::stringc(damage).c_str());
        if (extension != ".kscn")
            continue;
        scenes.push_back(wide);
        if (const game::SFileProblem problem = check.check(wide))
            problems.push_back(name + " needs " + ketra::core::stringc(problem.file).c_str() + ": " +
                               ketra::core::stringc(problem.why).c_str());
    }
    EXPECT_GT(files, 100u);
    EXPECT_TRUE(problems.empty()) << joined(problems);
    const ketra::u32 reads = check.getReadCount();
    for (const ketra::core::stringw& scene : scenes)
        check.check(scene);
    EXPECT_EQ(check.getReadCount(), reads) << "a file checked before is not read again";
}

TEST_F(GameDataCheck, OverlappingSpritesOfTheBuiltDataNeverShareADepth)
{
    if (const std::string why = reasonToSkip("textures"); !why.empty())
        GTEST_SKIP() << why;
    ASSERT_NE(startedBuiltGame(), nullptr);
    CGameDriver& game = *startedBuiltGame();
    const std::vector<std::string> problems = checkEqualDepthOverlaps(game);
    EXPECT_TRUE(problems.empty()) << problems.size() << " pairs:\n" << joined(problems);
}

TEST_F(GameDataCheck, EveryFadeAndTintOfTheBuiltDataBlendsThroughItsKeyFrames)
{
    if (const std::string why = reasonToSkip(nullptr); !why.empty())
        GTEST_SKIP() << why;
    ASSERT_NE(startedBuiltGame(), nullptr);
    const std::vector<std::string> problems = checkUnblendedTints(*startedBuiltGame());
    EXPECT_TRUE(problems.empty()) << problems.size() << " key frames:\n" << joined(problems);
}

TEST_F(GameDataCheck, ScreensThatReplaceAllOthersComeInWithoutTheBareWindow)
{
    if (const std::string why = reasonToSkip(nullptr); !why.empty())
        GTEST_SKIP() << why;
    ASSERT_NE(startedBuiltGame(), nullptr);
    const std::vector<std::string> problems =
        checkOpaqueArrivals(*startedBuiltGame(), {"scenes/MainMenuScene.kscn", "scenes/MapScene.kscn",
                                                  "scenes/CartoonScene.kscn"});
    EXPECT_TRUE(problems.empty()) << joined(problems);
}

TEST_F(GameDataCheck, OverlappingThingsOfEveryLevelHaveDepthsOfTheirOwn)
{
    if (const std::string why = reasonToSkip("textures"); !why.empty())
        GTEST_SKIP() << why;
    ASSERT_NE(startedBuiltGame(), nullptr);
    int levels = 0;
    const std::vector<std::string> problems = checkLevelThingOverlaps(*startedBuiltGame(), levels);
    EXPECT_EQ(levels, 50);
    EXPECT_TRUE(problems.empty()) << problems.size() << " pairs:\n" << joined(problems);
}

TEST_F(GameDataCheck, TextsOfTheBuiltDataStayInsideTheirBoxes)
{
    if (const std::string why = reasonToSkip("font textures"); !why.empty())
        GTEST_SKIP() << why;
    ASSERT_NE(startedBuiltGame(), nullptr);
    CGameDriver& game = *startedBuiltGame();
    const std::vector<std::string> problems = checkTextFits(game);
    EXPECT_TRUE(problems.empty()) << problems.size() << " texts:\n" << joined(problems);
}

TEST_F(GameDataCheck, EveryTextOfTheDictionaryFitsTheTooltipAsItsHint)
{
    if (const std::string why = reasonToSkip("font textures"); !why.empty())
        GTEST_SKIP() << why;
    ASSERT_NE(startedBuiltGame(), nullptr);
    const std::vector<std::string> problems = checkTooltipHints(*startedBuiltGame());
    EXPECT_TRUE(problems.empty()) << problems.size() << " texts:\n" << joined(problems);
}

TEST_F(GameDataCheck, ATextIsMeasuredAgainstItsBoxAsItIsLaidOut)
{
    if (const std::string why = reasonToSkip("font textures"); !why.empty())
        GTEST_SKIP() << why;
    ASSERT_NE(startedBuiltGame(), nullptr);
    CGameDriver& game = *startedBuiltGame();
    struct SCase
    {
        const char16_t* text;
        float width, height;
        bool wrap;
        int horizontal;
        const char* expected; // a part of the answer; "" when the text fits
    };
    const std::u16string line = u"Free the worker, break the dam and build a mine in the hills.";
    for (const SCase& c : {
             SCase{line.c_str(), 600, 40, false, 1, ""},
             SCase{line.c_str(), 300, 40, false, 1, "px past the right edge of its 300x40 box"},
             SCase{line.c_str(), 300, 40, false, 2, "px past the left edge"},
             SCase{line.c_str(), 300, 80, true, 2, ""},
             SCase{line.c_str(), 300, 24, true, 2, "px past the top edge"},
             SCase{u"Welcome", 40, 40, true, 1, "px past the right edge"},
         })
    {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.width)) + "x" + std::to_string(static_cast<int>(c.height)));
        auto text = ketra::core::adopt(new ketra::scene::CTextNode(
            ketra::content::SContentRef(game.controller()->getContentManager(), ketra::core::stringw(u"")), nullptr,
            nullptr));
        text->setFontByName(ketra::core::stringw(u"fonts/font_dark.kfnt"));
        text->setWordWrap(c.wrap);
        text->setHorizontalAlignment(c.horizontal);
        text->setVerticalAlignment(2);
        text->setBounds(ketra::core::vector3df(c.width, c.height, 0));
        text->setText(ketra::core::stringw(c.text));
        ASSERT_FALSE(text->getLayout().getGlyphQuads().empty());
        const std::string answer = textOverflow(text.get());
        if (*c.expected == 0)
            EXPECT_EQ(answer, "");
        else
            EXPECT_NE(answer.find(c.expected), std::string::npos) << answer;
    }
}

TEST_F(GameDataCheck, TheLevelsLeaveTheHudFreeAndTheHudPartsEachOther)
{
    if (const std::string why = reasonToSkip("textures"); !why.empty())
        GTEST_SKIP() << why;
    ASSERT_NE(startedBuiltGame(), nullptr);
    CGameDriver& game = *startedBuiltGame();
    const std::vector<std::string> problems = checkLevelLayouts(game, std::filesystem::path(KETRA_SOURCE_DIR) / "data");
    EXPECT_TRUE(problems.empty()) << problems.size() << " overlaps:\n" << joined(problems);
}

// The things of a level's map show whole, beyond the few pixels of a
// picture's soft rim, save where the level lays one on another, and what
// stands on dry land stands beside the ground's ponds, bushes and rocks.
TEST_F(GameDataCheck, NoThingOfAMapCoversAnotherUnlessMeantTo)
{
    if (const std::string why = reasonToSkip("textures"); !why.empty())
        GTEST_SKIP() << why;
    ASSERT_NE(startedBuiltGame(), nullptr);
    const char* const inBox = "a pickup waits inside the box until it is opened";
    const char* const underTree = "a pickup lies under the fallen tree until it is cleared";
    const char* const twin = "a hidden twin of the obstacle on another road goes with it";
    const char* const hidesBridge = "the obstacle hides the broken bridge until it is cleared";
    const std::vector<SMeantOverlap> meant = {
        {21, "objects/12boxA", "resource/12woodA", inBox},
        {21, "objects/13boxB", "resource/13goldB", inBox},
        {21, "objects/14boxC", "resource/14foodC", inBox},
        {22, "objects/10dam", "objects/11bridge", hidesBridge},
        {25, "objects/7tree", "objects/8bridge", hidesBridge},
        {30, "objects/7treeA", "resource/7wood", underTree},
        {30, "objects/8boxB", "resource/8gold", inBox},
        {30, "objects/10treeC", "resource/10food", underTree},
        {48, "objects/7slideN", "objects/8slideS", twin},
        {49, "objects/8pineN", "objects/9pineS", twin},
        {50, "objects/7slideA", "objects/8slideB", twin},
        {50, "objects/9pineA", "objects/10pineB", twin},
    };
    const std::vector<std::string> problems = checkMapThingOverlaps(*startedBuiltGame(), meant, 8, std::filesystem::path(KETRA_SOURCE_DIR) / "data");
    EXPECT_TRUE(problems.empty()) << problems.size() << " overlaps:\n" << joined(problems);
}

// The things of every level stand on land beside their roads, the ground's
// roads on land and out from under the interface, save where a level means
// it.
TEST_F(GameDataCheck, EveryThingOfAMapStandsOnLandBesideItsRoad)
{
    if (const std::string why = reasonToSkip("textures"); !why.empty())
        GTEST_SKIP() << why;
    ASSERT_NE(startedBuiltGame(), nullptr);
    const char* const jam = "a log jam across the river stops the ship, on no road";
    const char* const twoRoads = "one picture shuts two roads and lies between them";
    const std::vector<SMeantOnGround> meant = {
        {20, "objects/4jam1", "water", jam},
        {20, "objects/4jam1", "road", jam},
        {20, "objects/9jam2", "water", jam},
        {20, "objects/9jam2", "road", jam},
        {25, "objects/7tree", "water", "the fallen tree lies across the creek over the bridge it hides"},
        {34, "objects/9rock", "rock", "the ice that freezes the boulder shows over it"},
        {48, "objects/7slideN", "road", twoRoads},
        {49, "objects/8pineN", "road", twoRoads},
    };
    const std::vector<std::string> problems =
        checkThingsOnGround(*startedBuiltGame(), meant, 8, std::filesystem::path(KETRA_SOURCE_DIR) / "data");
    EXPECT_TRUE(problems.empty()) << problems.size() << " faults:\n" << joined(problems);
}

// The water check on a small map: a river 40 px wide runs down x = 200 and
// a pond lies at (400, 300); each road from point 0 at (100, 300) east, over
// what lies there for good, what stands until cleared (a dam) and what shows
// only once it is cleared (the bridge under a dam).
TEST_F(GameDataCheck, OnlyACrossingOrATeleportCarriesARoadOverWater)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "roads_over_water_case";
    std::filesystem::create_directories(folder);
    {
        std::ofstream svg(folder / "ground.svg");
        svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"600\" height=\"600\">\n"
               "<path d=\"M200 0 L200 600\" stroke=\"#4FA3C7\" stroke-width=\"40\" fill=\"none\"/>\n"
               "<ellipse cx=\"400\" cy=\"300\" rx=\"40\" ry=\"30\" fill=\"#4FA3C7\"/>\n"
               "</svg>\n";
    }
    struct SCase
    {
        const char* what;
        SMapPoint to;
        std::vector<SScreenBox> crossings;
        std::set<int> gates;
        bool wet;
        std::vector<SScreenBox> clearedAway = {};
        const char* says = ""; // a part of the line when wet
        std::vector<SScreenBox> shownLater = {};
    };
    const SScreenBox bridge{150, 280, 250, 320}, shortBridge{185, 280, 250, 320}, dryDam{60, 280, 140, 320};
    const char* const openOnceCleared = "once the dam is cleared";
    for (const SCase& c : {
             SCase{"no bridge", {300, 300}, {}, {}, true},
             SCase{"a bridge over the river", {300, 300}, {bridge}, {}, false},
             SCase{"a bridge that leaves the river's near bank bare", {300, 300}, {shortBridge}, {}, true},
             SCase{"the bridge, then on into the pond", {400, 300}, {bridge}, {}, true},
             SCase{"from one teleport gate to another", {300, 300}, {}, {0, 1}, false},
             SCase{"to a gate from a point with none", {300, 300}, {}, {1}, true},
             SCase{"a dry road", {100, 500}, {}, {}, false},
             SCase{"a dam over the river, gone once cleared", {300, 300}, {}, {}, true, {bridge}, openOnceCleared},
             SCase{"a dam over a ford", {300, 300}, {bridge}, {}, false, {bridge}},
             SCase{"a dam over a ford too short", {300, 300}, {shortBridge}, {}, true, {bridge}, openOnceCleared},
             SCase{"a dam over the bridge it hides", {300, 300}, {}, {}, false, {bridge}, "", {bridge}},
             SCase{"a hidden bridge beside a dam on dry land",
                   {300, 300}, {}, {}, true, {dryDam}, "as the level starts", {bridge}},
         })
    {
        SCOPED_TRACE(c.what);
        SRoadMap map;
        map.ground = folder / "ground.svg";
        map.points = {{0, {100, 300}}, {1, c.to}};
        map.roads = {{0, 1}};
        map.crossings = c.crossings;
        map.shownLater = c.shownLater;
        for (const SScreenBox& box : c.clearedAway)
            map.clearedAway.emplace_back("the dam", box);
        map.gates = c.gates;
        const std::vector<std::string> lines = wetRoads(map, "case");
        EXPECT_EQ(lines.size(), c.wet ? 1u : 0u) << joined(lines);
        if (*c.says && !lines.empty())
        {
            EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
        }
    }
    std::filesystem::remove_all(folder);
}

// No road crosses a river or pond of a level's ground without a bridge (or
// another map object) over it, save from one teleport gate to another: not
// as the level starts, under its dams and fallen trees, nor once they are
// cleared away.
TEST_F(GameDataCheck, NoFurtherRoadCrossesWaterWithoutABridge)
{
    if (const std::string why = reasonToSkip("textures"); !why.empty())
        GTEST_SKIP() << why;
    ASSERT_NE(startedBuiltGame(), nullptr);
    const std::vector<std::string> found =
        checkRoadsOverWater(*startedBuiltGame(), std::filesystem::path(KETRA_SOURCE_DIR) / "data");
    EXPECT_TRUE(found.empty()) << found.size() << " roads:\n" << joined(found);
}

// The achievements' titles and pictures keep a margin inside the page's inner
// frame (12 px in from the page's edge) on every side.
TEST_F(GameDataCheck, TheAchievementsStayInsideTheirPagesFrame)
{
    if (const std::string why = reasonToSkip("textures"); !why.empty())
        GTEST_SKIP() << why;
    ASSERT_NE(startedBuiltGame(), nullptr);
    const std::string file = "scenes/AchivmentsScene.kscn";
    const std::vector<std::string> problems = forEachFilledScene(
        *startedBuiltGame(),
        [&](const std::string&, ketra::scene::CBaseNode* root) {
            std::vector<std::string> lines;
            ketra::scene::CBaseNode* page = root->findChild(ketra::core::NameId("1_flag"));
            ketra::scene::CBaseNode* img = page ? page->findChild(ketra::core::NameId("img"), 1) : nullptr;
            if (!img)
                return std::vector<std::string>{"the page 1_flag/img is missing"};
            const SScreenBox frame = drawnBox(img);
            const float margin = 12 + 8;
            for (ketra::u32 i = 0; i < page->getChildCount(); ++i)
            {
                ketra::scene::CBaseNode* item = page->getChild(i);
                // The hover bubble is placed where it is wanted.
                if (item == img || !item->isVisible())
                    continue;
                const SScreenBox box = drawnBox(item);
                if (box.left < frame.left + margin || box.right > frame.right - margin ||
                    box.top < frame.top + margin || box.bottom > frame.bottom - margin)
                    lines.push_back(std::string(item->getName().getText().c_str()) + " touches the page's frame");
            }
            return lines;
        },
        [&](const std::string& name) { return name == file; });
    EXPECT_TRUE(problems.empty()) << joined(problems);
}
