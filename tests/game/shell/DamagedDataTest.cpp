/*
 * Makes sure that damage in the game's data is noticed and named. The table test copies the built
 * data, spoils one file of the copy, starts a game on it, loads that file by the route its folder
 * or ending calls for, and looks for one line in the log. The level graph tests ask the graph
 * class directly, first about the graphs of the built data and then about short documents held in
 * memory. Tests that need the built data are skipped when there is none.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/audio/SoundCodecManager.h"
#include "engine/audio/SoundDecoder.h"
#include "engine/content/ContentManager.h"
#include "engine/core/RefPtr.h"
#include "engine/device/KetraDevice.h"
#include "engine/core/XmlReader.h"
#include "engine/io/BufferFile.h"
#include "engine/io/FileSystem.h"
#include "engine/io/ReadFile.h"
#include "engine/scene/EngineRegistry.h"
#include "game/level/GameConfiguration.h"
#include "game/level/GraphMov.h"
#include "game/shell/Campaign.h"
#include "game/shell/GameController.h"
#include "tests/game/driver/DataFixture.h"
#include "tests/game/driver/GameDriver.h"

using namespace ketra;
using namespace game::test;

namespace
{
enum class EDamage
{
    // The first half of the bytes is kept. This works for sound files as well as for XML.
    CutInHalf,
    // An element of the second half loses the "/" that closed it.
    Corrupted,
    // A value is written wrong, the XML around it whole.
    ValueChanged,
};

struct SDamagedFile
{
    const char* file;
    // Picks the branch in damage(). The two texts below are read only for ValueChanged; such a row
    // must set both, since they become strings there and null would not do.
    EDamage damage;
    // What the one log line about the file says before its name.
    const char* line;
    // ValueChanged: the first place of this text in the file is written so.
    const char* from = nullptr;
    const char* to = nullptr;
};

// A file that cannot be opened gives an empty string, which the size check in damage() then
// reports.
std::string readBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void damage(const std::filesystem::path& path, const SDamagedFile& c)
{
    std::string bytes = readBytes(path);
    ASSERT_GT(bytes.size(), 64u) << path;
    if (c.damage == EDamage::CutInHalf)
        bytes.resize(bytes.size() / 2);
    else if (c.damage == EDamage::ValueChanged)
    {
        // A row whose text is no longer in the data fails here, instead of running on with an
        // undamaged file.
        const size_t at = bytes.find(c.from);
        ASSERT_NE(at, std::string::npos) << path << ": " << c.from;
        // The length replaced is that of the old text, so the new one may be shorter or longer.
        bytes.replace(at, std::string(c.from).size(), c.to);
    }
    else
    {
        // The search starts at the middle, so the reader gets through half of the document first.
        // With the "/" blanked, "<edge ... />" becomes an opening tag that nothing closes, and the
        // elements around it no longer match.
        const size_t at = bytes.find("/>", bytes.size() / 2);
        ASSERT_NE(at, std::string::npos) << path;
        bytes[at] = ' ';
    }
    // The stream is a temporary and closes at the end of this statement, so the bytes are on disk
    // before the game opens the file.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class DamagedDataFile : public ::testing::TestWithParam<SDamagedFile>
{
};

// The search goes on one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa".
size_t countOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// A damaged data file is never taken silently: the game still starts, and
// one line of its log names the file and what was wrong with it (the XML
// reader's line for the documents: cut short, ending inside a tag; the
// loader's line for a value written wrong in a whole document).
TEST_P(DamagedDataFile, IsNamedInOneLogLine)
{
    const SDamagedFile& c = GetParam();
    const std::filesystem::path built = builtDataDir();
    if (built.empty())
        GTEST_SKIP() << "no built game data";
    // The slashes and dots are replaced so that the name is a single path component:
    // "scenes/Level2Graph.xml" gives "damaged-scenes_Level2Graph_xml".
    std::string name = std::string("damaged-") + c.file;
    for (char& ch : name)
        if (ch == '/' || ch == '.')
            ch = '_';
    CDataFixture copy = CDataFixture::copyOf(built, name);
    // The damage must be done before start(), because the logos file is read during the start.
    // Only the copy is changed; the built data stays whole for the other tests.
    damage(copy.assets() / c.file, c);

    CGameDriver::SOptions options;
    options.dataDir = copy.dir();
    options.name = name;
    options.openGL = false;
    CGameDriver game(options);
    ASSERT_TRUE(game.start());
    io::IFileSystem* files = game.device()->getFileSystem();
    const core::stringw wide(core::stringc(c.file));
    const std::string file(c.file);
    // rfind(prefix, 0) can match only at position 0, so each of these asks whether the path begins
    // with the prefix.
    if (file.rfind("fonts/", 0) == 0 || file.rfind("atlases/", 0) == 0 || file.rfind("sounds/SoundPack", 0) == 0)
    {
        const u32 type = file.rfind("fonts/", 0) == 0      ? content::CT_FONT
                         : file.rfind("atlases/", 0) == 0 ? content::CT_ATLAS_COLLECTION
                                                           : content::CT_SOUND_PACK;
        game.controller()->getContentManager()->releaseUnused();
        // The content is requested to make its loader run. Whether it comes back is not checked,
        // only what the log says.
        const auto loaded = core::adopt(game.controller()->getContentManager()->getContent(type, wide, false));
    }
    else if (file.size() > 4 && (file.substr(file.size() - 4) == ".ogg" || file.substr(file.size() - 4) == ".wav"))
    {
        auto read = core::adopt(files->createAndOpenFile(wide));
        ASSERT_NE(read.get(), nullptr);
        auto decoder =
            core::adopt(getEngineRegistry()->getSoundCodecManager()->createDecoder(read.get(), content::SContentRef()));
        EXPECT_NE(decoder.get(), nullptr) << "a file cut after its headers still plays";
    }
    else if (file == "scenes/GameConfiguration.xml")
    {
        auto configuration = core::adopt(new game::GGameConfiguration());
        configuration->loadFromFile(files);
    }
    else if (file.rfind("scenes/Level", 0) == 0)
    {
        auto graph = core::adopt(new game::GGraphMov());
        // The 2 must match the level in the file name; the table has rows for Level2Graph.xml
        // only. Here the damaged file must also be refused, not just reported.
        EXPECT_FALSE(graph->loadFromFile(files, 2));
    }
    // Logos.xml is read by the start itself.
    else
        ASSERT_EQ(file, "logos/Logos.xml");

    const std::string log = game.logText();
    // The whole log is counted, from the start of the game on. A second line of the same kind
    // fails the test even if it is about another file.
    EXPECT_EQ(countOf(log, c.line), 1u) << log;
    const size_t at = log.find(c.line);
    ASSERT_NE(at, std::string::npos);
    // The line is cut from the expected words up to the line break, so the file's name must follow
    // them on the same line. If it is the last line and has no break, substr() stops at the end of
    // the log.
    const std::string line = log.substr(at, log.find('\n', at) - at);
    EXPECT_NE(line.find(file), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(
    Table, DamagedDataFile,
    ::testing::Values(
        SDamagedFile{"scenes/Level2Graph.xml", EDamage::CutInHalf, "XML document "},
        SDamagedFile{"scenes/Level2Graph.xml", EDamage::Corrupted, "XML document "},
        SDamagedFile{"fonts/font_dark.kfnt", EDamage::CutInHalf, "XML document "},
        SDamagedFile{"music/Music_Menu.ogg", EDamage::CutInHalf, "Damaged sound file, it plays up to the damage"},
        SDamagedFile{"sounds/Aborigen.wav", EDamage::CutInHalf, "Damaged sound file, it plays up to the damage"},
        SDamagedFile{"scenes/GameConfiguration.xml", EDamage::CutInHalf, "XML document "},
        SDamagedFile{"atlases/ui.xml", EDamage::Corrupted, "XML document "},
        SDamagedFile{"sounds/SoundPack.xml", EDamage::Corrupted, "XML document "},
        SDamagedFile{"logos/Logos.xml", EDamage::Corrupted, "XML document "},
        SDamagedFile{"atlases/ui.xml", EDamage::ValueChanged, "Data file has damaged values: ", "r=\"894 426 938 470\"",
                     "r=\"894 426 9x8 470\""},
        SDamagedFile{"sounds/SoundPack.xml", EDamage::ValueChanged, "Data file has damaged values: ",
                     "Name=\"Music_Menu\"", "Name=\"Music_Mneu\""},
        SDamagedFile{"logos/Logos.xml", EDamage::ValueChanged, "Data file has damaged values: ", "Time=\"2500\"",
                     "Time=\"25x0\""}));

// Every level graph of the data is whole.
TEST(LevelGraphs, EveryGraphOfTheDataIsWhole)
{
    const std::filesystem::path built = builtDataDir();
    if (built.empty())
        GTEST_SKIP() << "no built game data";
    CGameDriver::SOptions options;
    options.dataDir = built;
    options.name = "whole-graphs";
    options.openGL = false;
    CGameDriver game(options);
    ASSERT_TRUE(game.start());
    io::IFileSystem* files = game.device()->getFileSystem();
    s32 graphs = 0;
    for (s32 level = 1; level <= game::kLevelCount; ++level)
    {
        // A level number without a graph file is allowed and not counted. The minimum of 40 at the
        // end keeps the test from passing when hardly any file is found.
        if (!files->exists(game::GGraphMov::fileNameOf(level)))
            continue;
        ++graphs;
        EXPECT_TRUE(game::GGraphMov::findFileDamage(files, level).empty())
            << level << ": " << core::stringc(game::GGraphMov::findFileDamage(files, level)).c_str();
    }
    EXPECT_GE(graphs, 40);
}

// What is wrong with a level graph is found before the level is played:
// the document cut or not well-formed, or a number that is not one.
TEST(LevelGraphs, DamageIsFoundAndNamed)
{
    struct SCase
    {
        const char* text;
        const char* damage; // "" when whole
    };
    // The third row breaks off nowhere but never closes <Properties>, and is expected to count as
    // cut short as well. "1x" begins with a digit and must still be refused, as must an empty
    // value.
    const SCase cases[] = {
        {"<LevelPaths><edge ID1=\"0\" ID2=\"1\"/><Properties><int Name=\"startFood\" Value=\"3\"/></Properties>"
         "</LevelPaths>",
         ""},
        {"<LevelPaths><edge ID1=\"0\" ID2=\"1\"/><Properties><int Name=\"startFood\" Va", "cut short"},
        {"<LevelPaths><edge ID1=\"0\" ID2=\"1\"/><Properties></LevelPaths>", "cut short"},
        {"<LevelPaths><edge ID1=\"0\" ID2=\"1x\"/></LevelPaths>", "ID2=\"1x\", not a number"},
        {"<LevelPaths><Properties><int Name=\"startFood\" Value=\"\"/></Properties></LevelPaths>",
         "Value=\"\", not a number"},
        {"<Level/>", "no <LevelPaths>"},
    };
    for (const SCase& c : cases)
    {
        // The file reads from this string's bytes. The string is declared first and so is
        // destroyed last, after the reader and the file.
        std::string text = c.text;
        io::CBufferFile file(text.data(), static_cast<s32>(text.size()), core::stringw(u"scenes/Level9Graph.xml"),
                             false);
        auto reader = core::adopt(io::createXmlReader(&file));
        const std::string found = core::stringc(game::GGraphMov::findDamage(reader.get())).c_str();
        // The whole document needs a branch of its own: find("") succeeds in every text, so the
        // check below would pass even if damage had been reported.
        if (!*c.damage)
            EXPECT_TRUE(found.empty()) << c.text << ": " << found;
        else
            EXPECT_NE(found.find(c.damage), std::string::npos) << c.text << ": " << found;
    }
}
} // namespace
