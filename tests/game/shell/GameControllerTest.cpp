/*
 * Starts a game controller with null video and audio drivers in a folder made for the test, then
 * checks the settings, profiles, window mode, log and files it leaves. The fixture makes that
 * folder the working folder and points the user and shared data at it; start() then writes a first
 * scene if wanted, creates the controller and runs its init. Order is mostly proved through the
 * log file, which is read back into plain lines and compared by line index. The window layout and
 * frame-rate cap are plain functions, tested from tables without a controller. What is drawn goes
 * to a recording driver handed straight to the controller.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/SoundManager.h"
#include "engine/content/Dictionary.h"
#include "engine/content/ContentManager.h"
#include "engine/core/PropertyContainer.h"
#include "engine/core/RefPtr.h"
#include "engine/core/TaskScheduler.h"
#include "engine/device/KetraDevice.h"
#include "engine/io/FileSystem.h"
#include "engine/io/Profile.h"
#include "engine/io/ProfileManager.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/SceneManager.h"
#include "game/shell/Campaign.h"
#include "game/shell/GameController.h"
#include "tests/video/RecordingDriver.h"

using namespace ketra;
using game::GGameController;

namespace
{
// Runs the controller's start-up with the null drivers in a fresh folder of
// the test's working folder, which also holds the per-user and shared data.
class GameControllerStartup : public ::testing::Test
{
protected:
    // Folders and environment have to be in place before start(), because the controller's init
    // already reads profiles, opens the log and looks for the game data.
    void SetUp() override
    {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        m_previous = std::filesystem::current_path();
        // A table-driven test has a slash and an index in its name, such as
        // "IsReportedInOneLine/0", so the folder may be two levels deep; create_directories makes
        // both.
        m_folder = m_previous / ("shell_" + name);
        // Leftovers of an earlier run, such as a saved profile or an old log, would change what a
        // first start does.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        std::filesystem::current_path(m_folder);
        // The last argument makes setenv replace a value that an earlier test in the same process
        // has set.
        setenv("KETRA_USER_DATA_HOME", (m_folder / "user").c_str(), 1);
        setenv("KETRA_SHARED_DATA_HOME", (m_folder / "shared").c_str(), 1);
    }

    // The controller goes first, while the working folder is still the test's own: dropping it can
    // still save profiles and write log lines.
    void TearDown() override
    {
        m_controller.reset();
        std::filesystem::current_path(m_previous);
    }

    // A first scene of one node, unless the test takes the game data away.
    void writeFirstScene()
    {
        std::filesystem::create_directories(m_folder / "assets" / "scenes");
        std::ofstream(m_folder / "assets" / "scenes" / "LogosScene.kscn")
            << "<?xml version=\"1.0\"?><SceneNode Type=\"SceneNode\"><Properties>"
               "<string Name=\"Name\" Value=\"First\"/></Properties></SceneNode>";
    }

    // Gives back null when init fails, but m_controller keeps the controller either way, so a test
    // of a failed start can still look into it through the member. A test that starts more than
    // once drops the old controller before the next call.
    GGameController* start()
    {
        if (m_withFirstScene)
            writeFirstScene();
        m_controller = core::adopt(new GGameController());
        m_controller->setDriverTypes(video::EDT_NULL, EAT_NULL);
        return m_controller->init() ? m_controller.get() : nullptr;
    }

    // The log file's lines without their level prefixes (it is UTF-16).
    std::vector<std::string> logLines() const
    {
        std::ifstream in(m_folder / "LOGGER.txt", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::string> lines(1);
        // Starts behind the two-byte mark and takes the low byte of each little-endian pair, which
        // is enough for ASCII text; other characters come out wrong. The bound i + 1 leaves out an
        // odd last byte, and a log that is not there gives a single empty line.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        {
            const char c = bytes[i];
            if (c == '\n' || c == '\r')
            {
                // A carriage return and line feed in a row end one line, not two, since the second
                // finds the last line still empty. Blank lines of the log are dropped the same
                // way, so indexes count only lines with text.
                if (!lines.back().empty())
                    lines.emplace_back();
            }
            else
                lines.back() += c;
        }
        return lines;
    }

    std::filesystem::path m_previous;
    std::filesystem::path m_folder;
    core::ref_ptr<GGameController> m_controller;
    bool m_withFirstScene = true;
};

// Index of the first line that holds the text anywhere in it, or -1. The result is signed so that
// a line that is not there compares as less than 0 and as earlier than every line found.
ptrdiff_t lineIndex(const std::vector<std::string>& lines, const std::string& text)
{
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(text) != std::string::npos)
            return static_cast<ptrdiff_t>(i);
    return -1;
}

// Writes down every filled rectangle and the material set when it was drawn.
class CRectangleRecorder : public video::test::CRecordingDriver
{
public:
    using CRecordingDriver::CRecordingDriver;

    struct SRect
    {
        video::SColor color;
        core::recti rect;
        bool clipped;
        video::CRenderMaterial material;
    };

    // Notes the colour and the count, then passes the call on so that the base driver does its own
    // work for a new picture.
    bool beginScene(bool backBuffer, bool zBuffer, video::SColor color, void* videoData,
                    const core::recti* sourceRect) override
    {
        clearColor = color;
        ++begun;
        return CRecordingDriver::beginScene(backBuffer, zBuffer, color, videoData, sourceRect);
    }

    // Keeps a copy of the current material, because the caller may set another one before the test
    // looks. Of the clip rectangle only its presence is kept, and the call is not passed on to the
    // base driver.
    void draw2DRectangle(video::SColor color, const core::recti& rect, const core::recti* clipRect) override
    {
        rects.push_back({color, rect, clipRect != nullptr, current});
    }

    video::SColor clearColor;
    int begun = 0;
    std::vector<SRect> rects;
};

TEST(GameShellLayout, DesignIsFittedToTheWindow)
{
    struct SCase
    {
        u32 width, height;
        f32 scaleX, scaleY;
        s32 drawnWidth, positionX;
        bool narrow;
    };
    // The design is 1366 x 768, its middle 1024 wide. For 800 x 600 the scale is 600 / 768 =
    // 0.78125, the drawn width 1366 * 0.78125 = 1067 and the position (800 - 1067) / 2 = -133. For
    // 1000 x 800 the middle does not fit, so x gets a scale of its own, 1000 / 1024 = 0.9765625,
    // while y keeps 800 / 768; that is the narrow row.
    const SCase cases[] = {
        {1366, 768, 1.0f, 1.0f, 1366, 0, false},
        {1024, 768, 1.0f, 1.0f, 1366, -171, false},
        {800, 600, 0.78125f, 0.78125f, 1067, -133, false},
        {1280, 1024, 1.3333334f, 1.3333334f, 1821, -270, false},
        {1000, 800, 0.9765625f, 1.0416666f, 1334, -167, true},
        {2560, 1080, 1.40625f, 1.40625f, 1921, 320, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const game::SWindowLayout layout = game::computeWindowLayout(c.width, c.height);
        EXPECT_FLOAT_EQ(layout.scaleX, c.scaleX);
        EXPECT_FLOAT_EQ(layout.scaleY, c.scaleY);
        EXPECT_EQ(layout.drawnWidth, c.drawnWidth);
        EXPECT_EQ(layout.positionX, c.positionX);
        EXPECT_EQ(layout.narrow, c.narrow);
        // The centre is inside the window, except where only the whole part
        // of the height's scale decides against fitting it to the width.
        if (c.width != 1280)
        {
            // For a width of 1280 the middle starts at -270 + 171 * 1.3333 = -42, outside the
            // window. The one pixel allowed on the right is for rounding: at 800 x 600 the right
            // edge is 1195 * 0.78125 - 133 = 800.6.
            EXPECT_GE(layout.centre.upperLeft.x, 0);
            EXPECT_LE(layout.centre.lowerRight.x, static_cast<s32>(c.width) + 1);
        }
        else
            EXPECT_LT(layout.centre.upperLeft.x, 0);
    }
}

TEST(GameShellLayout, BarsCoverOnlyTheWindowOutsideTheDesign)
{
    // The scale is 1080 / 768 = 1.40625, so the design is drawn 1921 wide from x = 320 and ends at
    // 2241, where the right bar begins. The middle runs from 171 to 1195 in the design, which
    // gives 240 and 1680 after scaling.
    const game::SWindowLayout wide = game::computeWindowLayout(2560, 1080);
    EXPECT_EQ(wide.leftBar, core::recti(0, 0, 320, 1080));
    EXPECT_EQ(wide.rightBar, core::recti(2241, 0, 2560, 1080));
    EXPECT_EQ(wide.centre, core::recti(320 + 240, 0, 320 + 1680, 1080));
    // None of these windows is wider than the drawn design, which starts at 0 or left of it, so
    // nothing is left for bars to cover.
    for (const auto& size : {core::dimension2du(1366, 768), core::dimension2du(1024, 768), core::dimension2du(800, 600)})
    {
        const game::SWindowLayout layout = game::computeWindowLayout(size.width, size.height);
        EXPECT_TRUE(layout.leftBar.isEmpty());
        EXPECT_TRUE(layout.rightBar.isEmpty());
    }
    // Here the middle fits exactly: -171 + 171 = 0 on the left and -171 + 1195 = 1024 on the
    // right.
    const game::SWindowLayout exact = game::computeWindowLayout(1024, 768);
    EXPECT_EQ(exact.centre, core::recti(0, 0, 1024, 768));
}

TEST(GameShellFrameRate, ACapOnThePicturesPerSecondBecomesTheRenderInterval)
{
    struct Case
    {
        const char* text;
        u32 interval;
    };
    // The interval is 1000 divided by the number, cut to whole milliseconds: 60 gives 16. Text
    // that is not wholly digits, or a number outside 1 to 1000, gives 0, which means no cap; a
    // leading space or a letter at the end is enough to refuse it.
    const Case cases[] = {
        {nullptr, 0}, {"", 0},      {"0", 0},    {"abc", 0}, {"10x", 0}, {"-5", 0},     {" 10", 0},
        {"1001", 0},  {"99999999999", 0}, {"1", 1000}, {"10", 100}, {"60", 16}, {"1000", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(game::renderIntervalForFrameRate(c.text), c.interval) << (c.text ? c.text : "(none)");
}

TEST_F(GameControllerStartup, SettingsDefaultsAndHandlers)
{
    GGameController* controller = start();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(GGameController::getInstance(), controller);
    ASSERT_NE(controller->getSceneManager()->getCurrentScene(), nullptr);
    CKetraDevice* device = controller->getDevice();
    ASSERT_NE(device, nullptr);

    CPropertyContainer* settings = device->getSettings();
    EXPECT_EQ(settings->getStringW("PublisherName"), core::stringw(u"BrennickEntertainment\\BrennickNorth"));
    EXPECT_EQ(settings->getStringW("TitleName"), core::stringw(u"Nimbara2"));
    EXPECT_EQ(settings->getStringW("TitleCaption"), core::stringw(u"Nimbara 2"));
    EXPECT_EQ(settings->getStringW("ProfilesCryptKey").size(), 36u);
    EXPECT_TRUE(device->getProfileManager()->hasCryptKey());
    EXPECT_EQ(device->getUpdateInterval(), 15u);
    EXPECT_EQ(device->getUpdateStep(), 1000u);
    // A render after every update phase unless the program is asked for less.
    EXPECT_EQ(device->getRenderInterval(), 0u);
    // "\" becomes a folder separator of the per-user folder.
    const core::stringc userFolder(device->getFileSystem()->getUserDataDirectory());
    EXPECT_NE(userFolder.find("BrennickEntertainment/BrennickNorth/Nimbara2"), -1) << userFolder.c_str();
    EXPECT_TRUE(std::filesystem::is_directory(userFolder.c_str()));

    CProfileManager* profiles = device->getProfileManager();
    CProfile* player = profiles->getPlayerDefaults();
    EXPECT_FLOAT_EQ(player->getFloat("SoundVolume"), 50.0f);
    EXPECT_FLOAT_EQ(player->getFloat("MusicVolume"), 50.0f);
    // Level 1 is the only one whose default is not 0; the loop below checks that the others are
    // present and 0. The contains() checks matter because a missing key could otherwise pass for a
    // default of 0 or false.
    EXPECT_EQ(player->getInt("Level1"), 4);
    for (int level = 2; level <= game::kLevelCount; ++level)
    {
        const core::stringc key = core::stringc("Level") + core::stringc(level);
        EXPECT_TRUE(player->contains(key)) << key.c_str();
        EXPECT_EQ(player->getInt(key), 0);
    }
    for (const c8* key : {"achiv_food", "achiv_war", "achiv_food_count", "achiv_war_count"})
    {
        EXPECT_TRUE(player->contains(key)) << key;
        EXPECT_EQ(player->getInt(key), 0);
    }
    for (const c8* key : {"Cartoon", "WindowsCursor", "achiv_artef_sun", "achiv_artef_snow"})
    {
        EXPECT_TRUE(player->contains(key)) << key;
        EXPECT_FALSE(player->getBool(key));
    }
    EXPECT_TRUE(player->getBool("TutorialActive"));
    // A first start: the user-global profile takes "FullScreen" from the
    // common defaults.
    ASSERT_NE(profiles->getUserGlobalProfile(), nullptr);
    EXPECT_TRUE(profiles->getUserGlobalProfile()->getBool("FullScreen"));

    // The sound groups.
    audio::CSoundManager* sounds = device->getSoundManager();
    ASSERT_NE(sounds, nullptr);
    EXPECT_EQ(sounds->getGroupSettings(1).maxInstances, 1u);
    EXPECT_EQ(sounds->getGroupSettings(1).fadeInMs, 1000);
    EXPECT_EQ(sounds->getGroupSettings(0).maxInstances, 16u);
    EXPECT_EQ(sounds->getGroupSettings(0).fadeOutMs, 500);
    EXPECT_EQ(sounds->getGroupSettings(3).fadeOutMs, 1000);
    EXPECT_EQ(sounds->getGroupSettings(2).policy, 1);

    // Handlers by priority; the second scene manager is not registered.
    auto priorityOf = [&](const IEventHandler* handler) {
        for (u32 i = 0; i < device->getEventHandlers().size(); ++i)
            if (device->getEventHandlers()[i].handler == handler)
                return device->getEventHandlers()[i].priority;
        // Stands for "not registered"; it lies well away from the priorities 0 to 2 expected
        // below, so the second scene manager's absence cannot be taken for a real priority.
        return -100;
    };
    EXPECT_EQ(priorityOf(controller), 0);
    EXPECT_EQ(priorityOf(controller->getContentManager()), 1);
    EXPECT_EQ(priorityOf(controller->getTaskScheduler()), 2);
    EXPECT_EQ(priorityOf(controller->getSecondTaskScheduler()), 2);
    EXPECT_EQ(priorityOf(controller->getSceneManager()), 2);
    EXPECT_EQ(priorityOf(controller->getSecondSceneManager()), -100);
    EXPECT_TRUE(controller->getSceneManager()->isDepthSorting());
    // Both managers share the layout of the null driver's 800 x 600 screen.
    EXPECT_FLOAT_EQ(controller->getSecondSceneManager()->getPosition().x, -133.0f);
    EXPECT_FLOAT_EQ(controller->getSecondSceneManager()->getPosition().z, 0.0f);
    EXPECT_FLOAT_EQ(controller->getSceneManager()->getScale().y, 0.78125f);

    const std::vector<std::string> lines = logLines();
    const ptrdiff_t banner = lineIndex(lines, "NIMBARA 2 _________  ver. 17/05/2013");
    const ptrdiff_t one = lineIndex(lines, "INF: 111");
    const ptrdiff_t size = lineIndex(lines, "update window size");
    const ptrdiff_t two = lineIndex(lines, "INF: 222");
    const ptrdiff_t three = lineIndex(lines, "INF: 333");
    // A missing line has index -1 and would pass as earlier than the next. With the banner known
    // to be there, each comparison below also proves that its later line exists, so the chain
    // covers all five.
    ASSERT_GE(banner, 0);
    EXPECT_LT(banner, one);
    EXPECT_LT(one, size);
    EXPECT_LT(size, two);
    EXPECT_LT(two, three);
}

TEST_F(GameControllerStartup, GameDataWithoutTheFirstSceneFailsTheStart)
{
    // The strings folder alone makes the game data count as found, so the start gets past that
    // check and fails at the scene instead.
    m_withFirstScene = false;
    std::filesystem::create_directories(m_folder / "assets" / "strings");
    std::ofstream(m_folder / "assets" / "strings" / "Dictionary.xml")
        << "<?xml version=\"1.0\"?><Dictionary><s n=\"TitleName\">Nimbara Test</s></Dictionary>";
    // start() gives null here, so the checks that follow go through m_controller, which still
    // holds the controller whose init failed.
    EXPECT_EQ(start(), nullptr);
    EXPECT_EQ(m_controller->getSceneManager()->getCurrentScene(), nullptr);
    // The dictionary was read before the scene was asked for.
    EXPECT_EQ(m_controller->getDevice()->getSettings()->getStringW("TitleCaption"), core::stringw(u"Nimbara Test"));
    const std::vector<std::string> lines = logLines();
    const ptrdiff_t said = lineIndex(lines, "ERR: The first scene could not be loaded: scenes/LogosScene.kscn in ");
    ASSERT_GE(said, 0);
    EXPECT_NE(lines[static_cast<size_t>(said)].find(m_folder.string() + "/data.kca"), std::string::npos)
        << lines[static_cast<size_t>(said)];
    // The index is -1 when the line is absent: the start ended before its first numbered step.
    EXPECT_LT(lineIndex(lines, "INF: 111"), 0);
}

TEST_F(GameControllerStartup, WithoutGameDataTheStartFailsSayingWhereItLooked)
{
    // With no scene written there is neither an assets folder nor an archive in the test's folder.
    // The message has to name both places in full, so that a player can see where the data was
    // expected.
    m_withFirstScene = false;
    EXPECT_EQ(start(), nullptr);
    EXPECT_EQ(m_controller->getSceneManager()->getCurrentScene(), nullptr);
    const std::vector<std::string> lines = logLines();
    const std::string folder = m_folder.string();
    EXPECT_GE(lineIndex(lines, "ERR: No game data found: looked for " + folder + "/assets and " + folder +
                                   "/data.kca"),
              0);
    EXPECT_LT(lineIndex(lines, "INF: 111"), 0);
}

// A dictionary that is missing or damaged is said in one line at the start
// (the texts show their keys), and the caption keeps its title unless the
// dictionary names one.
// The file's text is made when the case runs: the table is built when the
// test program starts, in every process of it, and some texts are megabytes.
struct SDictionaryCase
{
    const char* what;
    std::string (*file)(); // empty: no file
    // The start of the one line expected in the log; an empty text means that nothing may be said
    // about the dictionary.
    const char* line;
    const char16_t* caption;
};

class DamagedDictionary : public GameControllerStartup, public ::testing::WithParamInterface<SDictionaryCase>
{
};

// Writes the damaged file, starts, and then looks at two things: the window caption, and the log
// lines that speak of the dictionary. Whether the start itself succeeds is not checked, only that
// a controller exists.
TEST_P(DamagedDictionary, IsReportedInOneLine)
{
    const SDictionaryCase& c = GetParam();
    std::filesystem::create_directories(m_folder / "assets" / "strings");
    if (const std::string file = c.file(); !file.empty())
        std::ofstream(m_folder / "assets" / "strings" / "Dictionary.xml", std::ios::binary) << file;
    // The dictionary belongs to the engine's registry and is there before any controller, so texts
    // read by an earlier case in the same process could otherwise supply the caption.
    getEngineRegistry()->getDictionary()->clear();
    start();
    ASSERT_NE(m_controller.get(), nullptr);
    EXPECT_EQ(m_controller->getDevice()->getSettings()->getStringW("TitleCaption"), core::stringw(c.caption));
    // The XML reader may add its own line on the damage it met.
    std::vector<std::string> said;
    for (const std::string& line : logLines())
        if (line.find("Dictionary") != std::string::npos && line.find("XML document") == std::string::npos)
            said.push_back(line);
    // The case of the whole file ends here: no line at all may mention the dictionary.
    if (!*c.line)
    {
        EXPECT_TRUE(said.empty()) << said.front();
        return;
    }
    ASSERT_EQ(said.size(), 1u) << c.what;
    // Position 0 means the line begins with the expected text. Only the beginning is compared
    // because some messages go on, as the one for a file cut short does after its bracket.
    EXPECT_EQ(said[0].find(c.line), 0u) << said[0];
}

// Joins the text to itself the given number of times, with the memory taken once in advance;
// 200000 times "<a>" makes 600000 bytes.
std::string repeated(const std::string& text, size_t times)
{
    std::string result;
    result.reserve(text.size() * times);
    for (size_t i = 0; i < times; ++i)
        result += text;
    return result;
}

// Shared by the cases where a file exists but yields no entry, which is a different report from
// that for a file not found.
const char* const kNoTexts = "ERR: Dictionary holds no texts, texts show their keys: strings/Dictionary.xml";
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedDictionary,
    ::testing::Values(
        SDictionaryCase{"missing", [] { return std::string(); },
                        "ERR: Dictionary not found, texts show their keys: strings/Dictionary.xml", u"Nimbara 2"},
        SDictionaryCase{"cut short",
                        [] {
                            // The first entry is complete and the second breaks off, so the title
                            // is still taken from the file although the damage is reported.
                            return std::string("<?xml version=\"1.0\"?><Dictionary><s n=\"TitleName\">Nimbara "
                                               "Test</s><s n=\"Play\">Pl");
                        },
                        "ERR: Dictionary is cut short (", u"Nimbara Test"},
        SDictionaryCase{"nested deeply", [] { return repeated("<a>", 200000); }, kNoTexts, u"Nimbara 2"},
        SDictionaryCase{"a huge attribute",
                        [] { return "<Dictionary><s n=\"" + std::string(4 << 20, 'A'); }, kNoTexts,
                        u"Nimbara 2"},
        SDictionaryCase{"an entity bomb",
                        [] {
                            // Each level repeats the one below ten times: a is 10 letters, b 100
                            // and c 1000. The document has no dictionary entries, so the report is
                            // the one for no texts, whatever the reader makes of the entities.
                            return std::string(
                                "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;"
                                "&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><d>&c;</d>");
                        },
                        kNoTexts, u"Nimbara 2"},
        SDictionaryCase{"8-bit text behind a UTF-16 mark",
                        [] {
                            // The first two bytes announce UTF-16 but the text has one byte per
                            // letter. Taken in pairs, the letters form other characters and no tag
                            // is recognised, so the title in the text must not reach the caption.
                            return std::string("\xFF\xFE<Dictionary><s n=\"TitleName\">Nimbara Test</s></Dictionary>");
                        },
                        kNoTexts, u"Nimbara 2"},
        SDictionaryCase{"whole",
                        [] { return std::string("<Dictionary><s n=\"TitleName\">Nimbara Test</s></Dictionary>"); },
                        "", u"Nimbara Test"}));

TEST_F(GameControllerStartup, WindowModeFollowsTheDesktopAndTheFullScreenOption)
{
    GGameController* controller = start();
    ASSERT_NE(controller, nullptr);
    CKetraDevice* device = controller->getDevice();
    CProfile* global = device->getProfileManager()->getUserGlobalProfile();
    struct SCase
    {
        u32 desktopWidth, desktopHeight;
        bool fullScreenOption;
        core::dimension2du window;
        bool fullScreen;
        bool optionAfter;
    };
    // On the 1080-line desktop the option decides: off gives a 1024 x 768 window, on gives the
    // whole desktop. At 800 lines the game goes full screen although the option is off, and the
    // option is switched on to match.
    const SCase cases[] = {
        {1920, 1080, false, {1024, 768}, false, false},
        {1920, 1080, true, {1920, 1080}, true, true},
        {1280, 800, false, {1280, 800}, true, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.desktopWidth << "x" << c.desktopHeight << " " << c.fullScreenOption);
        // The desktop size and the option are what updateWindowSize() goes by, so both are set
        // before the call. The rows share one device, and each sets both values anew.
        device->getVideoModeList()->setDesktopMode(c.desktopWidth, c.desktopHeight, 32);
        global->setBool("FullScreen", c.fullScreenOption);
        controller->updateWindowSize();
        EXPECT_EQ(device->getCreationParameters().windowSize, c.window);
        EXPECT_EQ(device->getCreationParameters().fullscreen, c.fullScreen);
        EXPECT_EQ(global->getBool("FullScreen"), c.optionAfter);
    }
    // The small desktop's choice was saved with the profile.
    EXPECT_TRUE(std::filesystem::exists(
        core::stringc(device->getProfileManager()->getUserProfilePath()).c_str()));
}

// Notes the device's window mode each time a video driver is made.
class CDriverCreationLog : public IEventHandler
{
public:
    // The mask takes in events of every category, so the driver's creation event is not filtered
    // out. The device is not owned and has to outlive this log.
    explicit CDriverCreationLog(CKetraDevice* device) : m_device(device) { m_categoryMask = EC_ALL; }

    // Copies the mode at the moment of the event, since the device may change it later for another
    // driver. Returning false leaves the event to the other handlers.
    bool onEvent(CEvent* event) override
    {
        if (eventCast<CEventSystemVideoDriverCreated>(event))
            modes.push_back({m_device->getCreationParameters().windowSize, m_device->getCreationParameters().fullscreen});
        return false;
    }

    std::vector<std::pair<core::dimension2du, bool>> modes;

private:
    CKetraDevice* m_device;
};

TEST_F(GameControllerStartup, TheStartBuildsOneDriverInTheWindowModeItKeeps)
{
    struct SCase
    {
        u32 desktopWidth, desktopHeight;
        // The mode of each driver the start-up makes, in order.
        std::vector<std::pair<core::dimension2du, bool>> drivers;
    };
    // A desktop of height 800 or less is full screen from the first driver
    // on; a larger one follows the "FullScreen" option (on by default),
    // read later with the profiles.
    const SCase cases[] = {
        {1366, 768, {{{1366, 768}, true}}},
        {1280, 800, {{{1280, 800}, true}}},
        {1920, 1080, {{{800, 600}, false}, {{1920, 1080}, true}}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.desktopWidth << "x" << c.desktopHeight);
        // Fetched before a controller exists, so that the desktop size and the log are in place
        // when init makes the first driver; set afterwards they would miss it.
        CKetraDevice* device = ketra::getDevice();
        device->getVideoModeList()->setDesktopMode(c.desktopWidth, c.desktopHeight, 32);
        CDriverCreationLog log(device);
        device->registerEventHandler(&log, -10);
        GGameController* controller = start();
        ASSERT_NE(controller, nullptr);
        // Compares count, order and modes at once. On the large desktop the first driver is an 800
        // x 600 window and the second the full desktop; on the small ones a second driver would
        // fail the row.
        EXPECT_EQ(log.modes, c.drivers);
        EXPECT_EQ(device->getCreationParameters().windowSize, c.drivers.back().first);
        EXPECT_TRUE(device->getCreationParameters().fullscreen);
        EXPECT_TRUE(device->getProfileManager()->getUserGlobalProfile()->getBool("FullScreen"));
        // The window-size step still runs and logs in its place.
        const std::vector<std::string> lines = logLines();
        EXPECT_LT(lineIndex(lines, "INF: 111"), lineIndex(lines, "update window size"));
        EXPECT_LT(lineIndex(lines, "update window size"), lineIndex(lines, "INF: 222"));
        // The device holds a plain pointer to the log, which goes out of scope at the end of this
        // turn, so it is taken off first. Dropping the controller then releases the device, and
        // the next row begins with a new one.
        device->unregisterEventHandler(&log);
        m_controller.reset();
    }
}

TEST_F(GameControllerStartup, RenderDrawsTheSceneThenTheBarsInWindowPixels)
{
    GGameController* controller = start();
    ASSERT_NE(controller, nullptr);
    // The null driver's screen is 800 x 600 and would have no bars, so a wide layout is applied by
    // hand.
    controller->applyLayout(game::computeWindowLayout(2560, 1080));
    EXPECT_FLOAT_EQ(controller->getSceneManager()->getScale().x, 1.40625f);
    EXPECT_FLOAT_EQ(controller->getSceneManager()->getPosition().x, 320.0f);

    CRectangleRecorder driver(core::dimension2du(2560, 1080));
    controller->renderFrame(&driver);
    EXPECT_EQ(driver.begun, 1);
    EXPECT_EQ(driver.clearColor, video::SColor(0, 255, 255, 255));
    // The scene has nothing to fill: only the two black bars, last.
    ASSERT_EQ(driver.rects.size(), 2u);
    const auto& left = driver.rects[driver.rects.size() - 2];
    const auto& right = driver.rects.back();
    // The bars are in window pixels, free of the scene's scale and position. Scaled by 1.40625 the
    // left bar would end at 450 instead of 320 and cover part of the picture.
    EXPECT_EQ(left.rect, core::recti(0, 0, 320, 1080));
    EXPECT_EQ(right.rect, core::recti(2241, 0, 2560, 1080));
    for (const auto* bar : {&left, &right})
    {
        EXPECT_EQ(bar->color, video::SColor(255, 0, 0, 0));
        EXPECT_FALSE(bar->clipped);
        EXPECT_EQ(bar->material.materialType, video::EMT_TRANSPARENT_VERTEX_ALPHA);
        EXPECT_EQ(bar->material.lighting, 0);
        EXPECT_EQ(bar->material.zBuffer, 0);
        EXPECT_EQ(bar->material.zWriteEnable, 0);
        EXPECT_EQ(bar->material.layerCount, 1u);
    }
}

TEST_F(GameControllerStartup, FocusPausesSoundAndDrawing)
{
    GGameController* controller = start();
    ASSERT_NE(controller, nullptr);
    audio::CSoundManager* sounds = controller->getDevice()->getSoundManager();

    // The argument 0 says the window lost the focus, 1 that it got it back. The handler returns
    // false, so other handlers still see the event.
    auto away = core::adopt(new CEventSystemFlowWindowActivate(0));
    EXPECT_FALSE(controller->onEvent(away.get()));
    away.reset();
    EXPECT_FALSE(controller->isRenderEnabled());
    for (s32 group : {0, 1, 2, 3})
        EXPECT_TRUE(sounds->getGroupSettings(group).paused) << group;
    CRectangleRecorder driver;
    auto render = core::adopt(new CEventSystemFlowRender());
    controller->onEvent(render.get());
    EXPECT_EQ(driver.begun, 0);
    // The focus went before the first picture: that one is still drawn (the
    // window is not left blank), and no other while the focus is away.
    ASSERT_NE(controller->getDevice()->getVideoDriver(), nullptr);
    // Pictures are counted by the controller: the first render event brings the count to 1, and
    // the second, with the focus still away, must leave it there.
    EXPECT_EQ(controller->getFramesPresented(), 1u);
    controller->onEvent(render.get());
    EXPECT_EQ(controller->getFramesPresented(), 1u);

    auto back = core::adopt(new CEventSystemFlowWindowActivate(1));
    controller->onEvent(back.get());
    back.reset();
    EXPECT_TRUE(controller->isRenderEnabled());
    EXPECT_FALSE(sounds->getGroupSettings(0).paused);
    EXPECT_FALSE(sounds->getGroupSettings(1).paused);
    // A level resumes its own groups.
    EXPECT_TRUE(sounds->getGroupSettings(2).paused);
    EXPECT_TRUE(sounds->getGroupSettings(3).paused);
    render.reset();

    auto close = core::adopt(new CEventSystemFlowCloseRequest());
    EXPECT_FALSE(controller->onEvent(close.get()));
    close.reset();
    const std::vector<std::string> lines = logLines();
    // The log joins the words and the value without a space, so the search text has to be written
    // the same way.
    const ptrdiff_t off = lineIndex(lines, "Window focusfalse");
    const ptrdiff_t on = lineIndex(lines, "Window focustrue");
    ASSERT_GE(off, 0);
    EXPECT_LT(off, on);
    EXPECT_GE(lineIndex(lines, "CEventSystemFlowCloseRequest event received"), 0);
}

TEST_F(GameControllerStartup, SavedFilesAreRemovedOnlyInsideTheUserFolder)
{
    GGameController* controller = start();
    ASSERT_NE(controller, nullptr);
    const std::string user(core::stringc(controller->getDevice()->getFileSystem()->getUserDataDirectory()).c_str());
    // One saved name stands for two files, the name itself and the name with an underscore in
    // front; both have to go.
    std::ofstream(user + "/_save1") << "x";
    std::ofstream(user + "/save1") << "x";
    std::ofstream(m_folder / "outside") << "x";

    auto profile = core::adopt(new CProfile(nullptr));
    // Null is accepted and does nothing, as is a profile without a saved name on the next line.
    controller->deleteSavedFiles(nullptr);
    controller->deleteSavedFiles(profile.get()); // no name: nothing happens
    profile->setString("SavedFileName", "save1");
    controller->deleteSavedFiles(profile.get());
    EXPECT_FALSE(std::filesystem::exists(user + "/_save1"));
    EXPECT_FALSE(std::filesystem::exists(user + "/save1"));

    // These names climb to a parent folder, start at the root or hold a backslash; a saved file's
    // name is meant to be a plain name inside the user folder.
    for (const c8* name : {"../../outside", "..", "/tmp/outside", "a\\b"})
    {
        profile->setString("SavedFileName", name);
        controller->deleteSavedFiles(profile.get());
    }
    EXPECT_TRUE(std::filesystem::exists(m_folder / "outside"));
}

TEST_F(GameControllerStartup, RunEndsOnceTheDeviceIsClosed)
{
    GGameController* controller = start();
    ASSERT_NE(controller, nullptr);
    controller->getDevice()->closeDevice();
    int turns = 0;
    // The limit of 100 turns lets the test fail instead of hanging if the closed device did not
    // end the run.
    while (controller->run() && turns < 100)
        ++turns;
    EXPECT_LT(turns, 100);
    // Asking again after the end still gives false; the run does not start anew.
    EXPECT_FALSE(controller->run());
    // Dropping the controller releases the device and clears the instance.
    m_controller.reset();
    EXPECT_EQ(GGameController::getInstance(), nullptr);
    EXPECT_EQ(getGlobalDevice(), nullptr);
}

// A save the disk refused during the run is written at exit when the disk
// takes it then: the player made while it failed is on the disk afterwards.
TEST_F(GameControllerStartup, ASaveRefusedDuringTheRunIsTriedAgainAtExit)
{
    GGameController* controller = start();
    ASSERT_NE(controller, nullptr);
    CProfileManager* profiles = controller->getDevice()->getProfileManager();
    const std::filesystem::path user = m_folder / "user" / "BrennickEntertainment" / "BrennickNorth" / "Nimbara2";
    // A plain file now stands where the user folder was, so nothing can be created below that
    // path. Unlike taking away write permission, this also stops a user with full rights.
    std::filesystem::remove_all(user);
    std::filesystem::create_directories(user.parent_path());
    {
        // The inner block closes the file before the save is tried.
        std::ofstream(user) << "not a folder";
    }
    ASSERT_TRUE(profiles->addProfile(core::stringw(u"Late")));
    EXPECT_FALSE(profiles->saveUserProfiles());
    EXPECT_TRUE(profiles->hasUnsavedChanges());
    std::filesystem::remove(user);
    std::filesystem::create_directories(user);
    // Proves that the new folder starts empty, so a profile found later can only have been written
    // while the controller was dropped.
    ASSERT_FALSE(std::filesystem::exists(user / "profile.dat"));

    m_controller.reset();
    ASSERT_TRUE(std::filesystem::exists(user / "profile.dat"));
    std::ifstream in(user / "profile.dat", std::ios::binary);
    // The size is a rough check that the file has real content and is not just an empty one left
    // by a save that broke off.
    EXPECT_GT(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()).size(), 100u);
    const std::vector<std::string> lines = logLines();
    EXPECT_GE(lineIndex(lines, "Profiles saved at exit after an earlier failed save"), 0);
}

TEST_F(GameControllerStartup, LinesBeforeTheLogOpensReachTheLogFile)
{
    // A damaged profile is reported while the profiles load, before the log
    // file is opened; the report still reaches "LOGGER.txt", in its place.
    const std::filesystem::path user = m_folder / "user" / "BrennickEntertainment" / "BrennickNorth" / "Nimbara2";
    std::filesystem::create_directories(user);
    // The length is given because the text holds zero bytes, at the first of which a plain C
    // string would end. The nine bytes are a UTF-16 mark, three whole characters and half of a
    // fourth, so the file breaks off inside a character.
    std::ofstream(user / "profile.dat", std::ios::binary) << std::string("\xFF\xFE<\0P\0r\0o", 9);

    ASSERT_NE(start(), nullptr);
    const std::vector<std::string> lines = logLines();
    const ptrdiff_t header = lineIndex(lines, "Logging started, ");
    const ptrdiff_t damaged = lineIndex(lines, "failed its check; it was kept as ");
    const ptrdiff_t banner = lineIndex(lines, "NIMBARA 2 _________");
    // The order checked is header, damage report, banner: what was said before the file opened
    // comes after the header and before the lines written directly.
    ASSERT_GE(header, 0);
    ASSERT_GT(damaged, header) << "the damaged-profile line is in the file";
    EXPECT_GT(banner, damaged) << "kept lines come first, in their order";
    EXPECT_NE(lines[static_cast<size_t>(damaged)].find("profile.dat.bad"), std::string::npos);
    // Searches only the lines after the first report; -1 means the kept line was not written a
    // second time.
    EXPECT_EQ(lineIndex(std::vector<std::string>(lines.begin() + damaged + 1, lines.end()), "failed its check"), -1)
        << "written once";
    // The damaged file is still there under a new name, so its content is not lost when a new
    // profile is saved.
    EXPECT_TRUE(std::filesystem::exists(user / "profile.dat.bad"));
}
} // namespace
