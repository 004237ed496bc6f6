#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/SoundCue.h"
#include "engine/audio/SoundPack.h"
#include "engine/content/AtlasCollection.h"
#include "engine/content/AtlasTexture.h"
#include "engine/content/ContentManager.h"
#include "engine/content/ImageProcessors.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Utf8.h"
#include "engine/core/XmlReader.h"
#include "engine/device/KetraDevice.h"
#include "engine/io/FileSystem.h"
#include "engine/io/ReadFile.h"
#include "engine/scene/SceneProcessors.h"
#include "engine/video/ImageTexture.h"
#include "game/shell/LogosConfig.h"
#include "tests/content/AtlasTestSupport.h"
#include "tests/game/driver/GameDriver.h"

using namespace ketra;
using namespace game::test;

// Named: the test sources are compiled together in batches.
namespace damaged_values
{
const char* const kAtlasFile = "atlases/ui.xml";
const char* const kPackFile = "sounds/SoundPack.xml";
const char* const kLogosFile = "logos/Logos.xml";

std::string fileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string wideText(const core::stringw& text)
{
    return core::wideToUtf8(text).c_str();
}

// The lines of a log text that name the file.
std::vector<std::string> linesNaming(const std::string& log, const std::string& file)
{
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.find(file) != std::string::npos)
            lines.push_back(line);
    return lines;
}

// Where each attribute value of an XML text starts, and its length (the
// declaration and comments left out).
std::vector<std::pair<size_t, size_t>> attributeValues(const std::string& xml)
{
    std::vector<std::pair<size_t, size_t>> values;
    size_t at = 0;
    while ((at = xml.find('<', at)) != std::string::npos)
    {
        if (xml.compare(at, 4, "<!--") == 0)
        {
            at = xml.find("-->", at);
            continue;
        }
        const size_t end = xml.find('>', at);
        if (end == std::string::npos)
            break;
        if (xml[at + 1] != '?')
            for (size_t quote = xml.find("=\"", at); quote < end; quote = xml.find("=\"", quote + 1))
            {
                const size_t close = xml.find('"', quote + 2);
                values.emplace_back(quote + 2, close - quote - 2);
                quote = close;
            }
        at = end;
    }
    return values;
}

// Flips one bit (0x40) of one byte of the value, from its middle on, so
// that the byte stays a printable character that may stand inside a quoted
// value (the XML around it stays whole): digits become letters, letters
// mostly signs or digits, a "." an "n".  False when no byte of the value
// allows it.
bool flipInValue(std::string& text, size_t start, size_t length, size_t& flipped)
{
    for (size_t k = 0; k < length; ++k)
    {
        const size_t at = start + (length / 2 + k) % length;
        const unsigned char to = static_cast<unsigned char>(text[at]) ^ 0x40;
        if (to <= 0x20 || to >= 0x7f || std::strchr("\"&<>'", to))
            continue;
        text[at] = static_cast<char>(to);
        flipped = at;
        return true;
    }
    return false;
}

// A name character stays a name character: the region or cue it names is
// then one of another name, which the file alone cannot tell.
bool isNameCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == '/';
}

// What a loader made of a file and what was logged while it read it.
struct SLoaded
{
    std::string result;
    std::string log;
};
} // namespace damaged_values

using namespace damaged_values;

// Damage inside the values of the atlas collection, the sound pack and the
// logos configuration, with the XML around them whole.  One start of the
// game on the built data serves every case: its file system finds the
// files the values name, its sound manager knows the game's cues; each
// document is read from memory as the loaders read it from the data.
class DamagedValues : public ::testing::Test
{
public:
    static void TearDownTestSuite()
    {
        s_atlases.reset();
        s_game.reset();
    }

protected:
    void SetUp() override
    {
        if (builtDataDir().empty())
            GTEST_SKIP() << "no built game data";
        if (!s_game)
        {
            CGameDriver::SOptions options;
            options.dataDir = builtDataDir();
            options.name = "damaged-values";
            options.openGL = false;
            s_game = std::make_unique<CGameDriver>(options);
            ASSERT_TRUE(s_game->start());
            // The atlases are read with textures made of their pictures, so
            // that the regions are built and the rectangles meet the images.
            s_atlases = std::make_unique<SAtlasManager>(files());
        }
    }

    static io::IFileSystem* files() { return s_game->device()->getFileSystem(); }

    static std::string original(const char* file) { return fileBytes(builtDataDir() / "assets" / file); }

    static io::IReadFile* memoryFile(const std::string& bytes, const char* name)
    {
        u8* copy = new u8[bytes.size()];
        std::memcpy(copy, bytes.data(), bytes.size());
        return files()->createMemoryReadFile(copy, static_cast<s32>(bytes.size()), core::utf8ToWide(name), true);
    }

    static SLoaded loadAtlas(const std::string& bytes)
    {
        content::CContentManager* manager = s_atlases->manager.get();
        auto file = core::adopt(memoryFile(bytes, kAtlasFile));
        content::CAtlasTextureCollectionProcessor processor(files());
        testing::internal::CaptureStdout();
        auto object = core::adopt(processor.load(manager, file.get(), content::SContentRef(manager, file->getFileName())));
        SLoaded loaded;
        loaded.log = testing::internal::GetCapturedStdout();
        auto* collection = dynamic_cast<scene::CAtlasTextureCollection*>(object.get());
        if (!collection)
            return loaded;
        std::ostringstream out;
        for (const core::stringw& image : collection->getImageFileNames())
            out << "image " << wideText(image) << "\n";
        for (const auto& atlas : collection->getAtlasTextures())
        {
            const core::rectf& r = atlas->getTextureRect();
            out << wideText(atlas->getContentName()) << " " << wideText(atlas->getImageTexture()->getFileName()) << " "
                << r.upperLeft.x << " " << r.upperLeft.y << " " << r.lowerRight.x << " " << r.lowerRight.y << " "
                << atlas->getLeadingMargin().x << " " << atlas->getLeadingMargin().y << " "
                << atlas->getTrailingMargin().x << " " << atlas->getTrailingMargin().y << "\n";
        }
        loaded.result = out.str();
        return loaded;
    }

    static SLoaded loadPack(const std::string& bytes)
    {
        // A content manager of its own, without a sound processor: the
        // values are what is compared, not the sounds.
        content::CContentManager* manager = s_atlases->sounds.get();
        auto file = core::adopt(memoryFile(bytes, kPackFile));
        testing::internal::CaptureStdout();
        auto pack = core::adopt(new audio::CSoundPack(content::SContentRef(manager, file->getFileName())));
        auto reader = core::adopt(io::createXmlReader(file.get()));
        manager->pushBaseDirectory(file->getFileName());
        pack->load(reader.get());
        manager->popBaseDirectory();
        SLoaded loaded;
        loaded.log = testing::internal::GetCapturedStdout();
        std::ostringstream out;
        for (u32 i = 0; i < pack->getCueCount(); ++i)
        {
            const audio::CSoundCue* cue = pack->getSoundCue(i);
            out << pack->getCue(i).name.getText().c_str() << " " << cue->getGroupId() << " " << cue->getVol() << " "
                << cue->isLooping() << " " << cue->getTrackPlayStates();
            for (const core::stringw& sound : pack->getCue(i).soundFiles)
                out << " " << wideText(sound);
            out << "\n";
        }
        loaded.result = out.str();
        return loaded;
    }

    static SLoaded loadLogos(const std::string& bytes)
    {
        auto file = core::adopt(memoryFile(bytes, kLogosFile));
        auto config = core::adopt(new game::GLogosConfig());
        testing::internal::CaptureStdout();
        auto reader = core::adopt(io::createXmlReader(file.get()));
        config->loadChecked(reader.get(), files(), core::utf8ToWide(kLogosFile));
        SLoaded loaded;
        loaded.log = testing::internal::GetCapturedStdout();
        std::ostringstream out;
        for (const game::GLogosConfig::SLogo& logo : config->getLogos())
            out << "logo " << wideText(logo.image) << " " << logo.time << " " << logo.skippable << "\n";
        for (const game::GLogosConfig::SMMLogo& logo : config->getMMLogos())
            out << "mmlogo " << wideText(logo.image) << " " << logo.position.x << " " << logo.position.y << " "
                << logo.url.c_str() << "\n";
        loaded.result = out.str();
        return loaded;
    }

    static SLoaded load(const char* file, const std::string& bytes)
    {
        if (std::strcmp(file, kAtlasFile) == 0)
            return loadAtlas(bytes);
        if (std::strcmp(file, kPackFile) == 0)
            return loadPack(bytes);
        return loadLogos(bytes);
    }

    struct SAtlasManager
    {
        explicit SAtlasManager(io::IFileSystem* fileSystem)
        {
            driver = core::adopt(new content::test::CTextureDriver());
            processors = core::adopt(new content::test::CTestProcessorsManager());
            processors->registerProcessor(core::adopt(new content::CImageProcessor()).get());
            processors->registerProcessor(core::adopt(new content::CImageTextureProcessor(driver.get())).get());
            manager = core::adopt(new content::CContentManager(driver.get(), fileSystem, processors.get()));
            soundProcessors = core::adopt(new content::test::CTestProcessorsManager());
            sounds = core::adopt(new content::CContentManager(nullptr, fileSystem, soundProcessors.get()));
        }
        ~SAtlasManager()
        {
            manager->clearCache();
            sounds->clearCache();
        }

        core::ref_ptr<content::test::CTextureDriver> driver;
        core::ref_ptr<content::test::CTestProcessorsManager> processors;
        core::ref_ptr<content::CContentManager> manager;
        core::ref_ptr<content::test::CTestProcessorsManager> soundProcessors;
        core::ref_ptr<content::CContentManager> sounds;
    };

    static inline std::unique_ptr<CGameDriver> s_game;
    static inline std::unique_ptr<SAtlasManager> s_atlases;
};

// The files as the data set has them load without a word about them, and
// so does every other atlas collection of the data set.
TEST_F(DamagedValues, TheDataSetsFilesAreWhole)
{
    for (const char* file : {kAtlasFile, kPackFile, kLogosFile})
    {
        SCOPED_TRACE(file);
        const SLoaded loaded = load(file, original(file));
        EXPECT_FALSE(loaded.result.empty());
        EXPECT_TRUE(linesNaming(loaded.log, file).empty()) << loaded.log;
    }
    u32 collections = 0;
    for (const char* folder : {"atlases", "atlasCollection"})
        for (const auto& entry : std::filesystem::directory_iterator(builtDataDir() / "assets" / folder))
        {
            if (entry.path().extension() != ".xml")
                continue;
            const std::string name = std::string(folder) + "/" + entry.path().filename().string();
            SCOPED_TRACE(name);
            ++collections;
            content::CContentManager* manager = s_atlases->manager.get();
            auto file = core::adopt(memoryFile(fileBytes(entry.path()), name.c_str()));
            content::CAtlasTextureCollectionProcessor processor(files());
            testing::internal::CaptureStdout();
            const auto collection =
                core::adopt(processor.load(manager, file.get(), content::SContentRef(manager, file->getFileName())));
            const std::string log = testing::internal::GetCapturedStdout();
            EXPECT_NE(collection.get(), nullptr);
            EXPECT_TRUE(linesNaming(log, name).empty()) << log;
        }
    EXPECT_GE(collections, 5u);

    // The cartoon's pictures are read as the logos are.
    auto cartoon = core::adopt(new game::GLogosConfig());
    testing::internal::CaptureStdout();
    EXPECT_TRUE(cartoon->loadFile(files(), core::stringw(u"images/cartoon/Cartoon.xml")));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(linesNaming(log, "images/cartoon/Cartoon.xml").empty()) << log;
    EXPECT_FALSE(cartoon->getLogos().empty());
}

// Each damage is said in exactly one line that names the file, the element,
// the attribute and the value; the rest of the file still loads.
TEST_F(DamagedValues, EachDamageIsNamedInOneLine)
{
    struct SCase
    {
        const char* file;
        const char* from; // the first place of this text in the file ...
        const char* to;   // ... written so
        const char* says; // part of the line
    };
    const SCase cases[] = {
        // The atlas collection.
        {kAtlasFile, "r=\"894 426 938 470\"", "r=\"894 426 9x8 470\"", "r=\"894 426 9x8 470\" is not four numbers"},
        {kAtlasFile, "r=\"894 426 938 470\"", "r=\"894 426 938\"", "r=\"894 426 938\" is not four numbers"},
        {kAtlasFile, "r=\"894 426 938 470\"", "r=\"\"", "r=\"\" is not four numbers"},
        {kAtlasFile, "r=\"894 426 938 470\"", "r=\"894 426 938 470000\"", "reaches out of its image"},
        {kAtlasFile, "r=\"894 426 938 470\"", "r=\"938 426 894 470\"", "is turned inside out"},
        {kAtlasFile, "r=\"894 426 938 470\"", "s=\"894 426 938 470\"", "<t n=\"arrow_left\"> has no r"},
        {kAtlasFile, "i=\"0\"", "i=\"1x3\"", "i=\"1x3\" is not a number"},
        {kAtlasFile, "i=\"0\"", "i=\"\"", "i=\"\" is not a number"},
        {kAtlasFile, "i=\"0\"", "i=\"7\"", "i=\"7\" names no image"},
        {kAtlasFile, "f=\"ui_0.png\"", "f=\"ui_O.png\"", "<a> f=\"ui_O.png\" names no file"},
        {kAtlasFile, "f=\"ui_0.png\"", "file=\"ui_0.png\"", "<a> has no f"},
        {kAtlasFile, "n=\"arrow_right\"", "n=\"arrow_left\"", "n=\"arrow_left\" names a region twice"},
        {kAtlasFile, "n=\"arrow_left\"", "n=\"arrow left\"", "n=\"arrow left\" is not a region name"},
        {kAtlasFile, "n=\"arrow_left\"", "m=\"arrow_left\"", "<t> has no n"},
        {kAtlasFile, "i=\"0\"", "j=\"0\"", "<t n=\"arrow_left\"> j=\"0\" is not an attribute of the element"},
        // The sound pack.
        {kPackFile, "Vol=\"0.8\"", "Vol=\"0.8x\"", "<SoundCue Name=\"Music_Menu\"> Vol=\"0.8x\" is not a number"},
        {kPackFile, "Vol=\"0.8\"", "Vol=\"\"", "Vol=\"\" is not a number"},
        {kPackFile, "Vol=\"0.8\"", "Vol=\"800\"", "Vol=\"800\" is no volume"},
        {kPackFile, "GroupID=\"1\"", "GroupID=\"1x3\"", "GroupID=\"1x3\" is not a number"},
        {kPackFile, "GroupID=\"1\"", "GroupID=\"9\"", "GroupID=\"9\" is not a sound group of the game"},
        {kPackFile, "GroupID=\"1\"", "GrupID=\"1\"", "GrupID=\"1\" is not an attribute of a cue"},
        {kPackFile, "Loop=\"true\"", "Loop=\"ture\"", "Loop=\"ture\" is neither true nor false"},
        {kPackFile, "Loop=\"true\"", "Lop=\"true\"", "Lop=\"true\" is not an attribute of a cue"},
        {kPackFile, "Name=\"Music_Menu\"", "Name=\"Music_Mneu\"", "Name=\"Music_Mneu\" is not a cue the game plays"},
        {kPackFile, "Name=\"Music_Game2\"", "Name=\"Music_Game1\"", "Name=\"Music_Game1\" names a cue twice"},
        {kPackFile, "Name=\"Music_Menu\"", "Nmae=\"Music_Menu\"", "<SoundCue> has no Name"},
        {kPackFile, "Filename=\"../music/Music_Menu.ogg\"", "Filename=\"../music/Music_Menu.ogh\"",
         "Filename=\"../music/Music_Menu.ogh\" names no file"},
        {kPackFile, "Filename=\"../music/Music_Menu.ogg\"", "Filenmae=\"../music/Music_Menu.ogg\"",
         "<SoundCue Name=\"Music_Menu\"><Sound> Filenmae=\"../music/Music_Menu.ogg\" is not an attribute of a sound"},
        {kPackFile, "<Sound Filename=\"../music/Music_Menu.ogg\"/>",
         "<Sound Filename=\"../music/Music_Menu.ogg\"/><Sound Filename=\"../music/Music_Menu.ogg\"/>",
         "names a sound of the cue twice"},
        {kPackFile, "<Sound Filename=\"../music/Music_Menu.ogg\"/>", "<Sond Filename=\"../music/Music_Menu.ogg\"/>",
         "<Sond> is not known inside a cue"},
        // The logos configuration.
        {kLogosFile, "Time=\"2500\"", "Time=\"25x0\"", "<Logo> Time=\"25x0\" is not a number"},
        {kLogosFile, "Time=\"2500\"", "Time=\"\"", "<Logo> Time=\"\" is not a number"},
        {kLogosFile, "Time=\"2500\"", "Time=\"-2500\"", "<Logo> Time=\"-2500\" is no time to show a picture"},
        {kLogosFile, "Time=\"2500\"", "Time=\"250000000\"", "is no time to show a picture"},
        {kLogosFile, "Time=\"2500\"", "Tmie=\"2500\"", "<Logo> Tmie=\"2500\" is not an attribute of the element"},
        {kLogosFile, "Skippable=\"true\"", "Skippable=\"True\"", "Skippable=\"True\" is neither true nor false"},
        {kLogosFile, "Skippable=\"true\"", "Skipable=\"true\"", "Skipable=\"true\" is not an attribute of the element"},
        {kLogosFile, "images/logos/studio.png", "images/logos/stuido.png",
         "<Logo> Image=\"images/logos/stuido.png\" names no file"},
        {kLogosFile, "images/logos/engine.png", "images/logos/studio.png", "names a picture twice"},
        {kLogosFile, "Image=\"images/logos/studio.png\"", "Imgae=\"images/logos/studio.png\"",
         "is not an attribute of the element"},
        {kLogosFile, "<Logo Image", "<Lgoo Image", "<Lgoo> is not known among the pictures"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.file) + ": " + c.to);
        std::string bytes = original(c.file);
        const size_t at = bytes.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.from;
        bytes.replace(at, std::strlen(c.from), c.to);
        const SLoaded loaded = load(c.file, bytes);
        const std::vector<std::string> lines = linesNaming(loaded.log, c.file);
        ASSERT_EQ(lines.size(), 1u) << loaded.log;
        EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
        EXPECT_FALSE(loaded.result.empty());
    }
}

// Flipping one byte inside each value of the files, one value at a time:
// every damage is either said in a line that names the file or leaves what
// the file loads as it was.  A flip that turns a region name into another
// well-formed name is left out: nothing in the file tells a renamed region
// from a damaged one.
TEST_F(DamagedValues, OneFlippedByteInAnyValueIsSaidOrChangesNothing)
{
    for (const char* file : {kAtlasFile, kPackFile, kLogosFile})
    {
        SCOPED_TRACE(file);
        const std::string whole = original(file);
        const SLoaded expected = load(file, whole);
        u32 flips = 0;
        u32 said = 0;
        u32 renamedRegions = 0;
        for (const auto& [start, length] : attributeValues(whole))
        {
            std::string bytes = whole;
            size_t at = 0;
            if (!flipInValue(bytes, start, length, at))
                continue;
            const bool regionName = std::strcmp(file, kAtlasFile) == 0 && start >= 4 &&
                                    whole.compare(start - 4, 4, " n=\"") == 0;
            if (regionName && isNameCharacter(bytes[at]))
            {
                ++renamedRegions;
                continue;
            }
            ++flips;
            const SLoaded loaded = load(file, bytes);
            const std::vector<std::string> lines = linesNaming(loaded.log, file);
            if (!lines.empty())
                ++said;
            else
                EXPECT_TRUE(loaded.result == expected.result)
                    << "nothing said of " << whole.substr(start, length) << " read as " << bytes.substr(start, length);
            EXPECT_LE(lines.size(), 1u) << loaded.log;
        }
        EXPECT_GT(flips, 5u);
        EXPECT_GT(said, flips / 2) << renamedRegions << " renamed regions left out";
    }
}
