// The generated data set, loaded through the engine the way the game loads
// it: atlas regions, fonts, the sound pack and the packed archive.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/SoundCue.h"
#include "engine/audio/SoundManager.h"
#include "engine/audio/SoundPack.h"
#include "engine/core/RefPtr.h"
#include "engine/device/KetraDeviceWin32.h"
#include "engine/content/ContentServices.h"
#include "engine/io/ArchivePassword.h"
#include "engine/io/ReadFile.h"
#include "engine/io/Win32FileSystem.h"
#include "engine/video/IconFile.h"
#include "engine/video/ImageBuffer.h"
#include "game/shell/Campaign.h"
#include "tests/TestPaths.h"
#include "tests/content/AtlasTestSupport.h"

using namespace ketra;
using namespace ketra::content;
using namespace ketra::content::test;
namespace fs = std::filesystem;

namespace
{
// Both folders are also used after a test has changed the working folder, so they have to be
// absolute paths.
const fs::path kData = NIMBARA_DATA_DIR;
const fs::path kSources = fs::path(KETRA_SOURCE_DIR) / "data";

// The file's bytes, read at once into a string of the file's size; empty
// when it cannot be opened.
std::string readAll(const fs::path& file)
{
    // Opened at the end, so that tellg gives the size for the one allocation. The string is cut to
    // gcount afterwards, in case fewer bytes arrive than the size promised.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in)
        return {};
    std::string text(static_cast<size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    return text;
}

// Small readers of the texts the tests look into (hand-written: the
// standard regular expressions would take this one test source longer to
// compile, under the sanitizers, than all its other code together).  Each
// reads at pos and, when what it wants stands there, moves pos past it.
bool skipText(const std::string& text, size_t& pos, std::string_view word)
{
    // compare cuts the compared part off at the end of the text, so a word that would run past it
    // simply does not match. pos itself may equal the size but must not exceed it, or compare
    // throws.
    if (text.compare(pos, word.size(), word) != 0)
        return false;
    pos += word.size();
    return true;
}

// The longest run of characters that `allowed` takes; empty when none.
template <class Allowed>
std::string readRun(const std::string& text, size_t& pos, Allowed allowed)
{
    const size_t start = pos;
    while (pos < text.size() && allowed(text[pos]))
        ++pos;
    return text.substr(start, pos - start);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
// Neither digits nor "$" belong to the run, so reading a template's Region="button_${state}" stops
// after "button_".
bool isLowerName(char c) { return (c >= 'a' && c <= 'z') || c == '_'; }
bool isAlnum(char c) { return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isName(char c) { return isAlnum(c) || c == '_'; }

// A whole number in double quotes after `before` ("W=\"" and so on);
// -1 when it is not there.
int readQuotedNumber(const std::string& text, size_t& pos, std::string_view before)
{
    // Works on a copy of the position and stores it only when the prefix, the digits and the
    // closing quote were all there; on -1 the caller's pos has not moved. With W="240" and the
    // prefix W=" it returns 240 and leaves pos behind the last quote. The digits have to fit an
    // int, since stoi throws otherwise.
    size_t at = pos;
    if (!skipText(text, at, before))
        return -1;
    const std::string digits = readRun(text, at, isDigit);
    if (digits.empty() || !skipText(text, at, "\""))
        return -1;
    pos = at;
    return std::stoi(digits);
}

// Compares files byte for byte: the sizes first, then every byte, a block at
// a time through two buffers kept for all the files it is given.
class CFileComparer
{
public:
    // A file whose size cannot be read counts as different and does not throw, thanks to the error
    // code. Two empty files are the same: the loop does not run.
    bool same(const fs::path& a, const fs::path& b)
    {
        std::error_code error;
        const std::uintmax_t size = fs::file_size(a, error);
        if (error)
            return false;
        const std::uintmax_t otherSize = fs::file_size(b, error);
        if (error || otherSize != size)
            return false;
        std::ifstream left(a, std::ios::binary);
        std::ifstream right(b, std::ios::binary);
        for (std::uintmax_t done = 0; done < size;)
        {
            // The last block is only as long as what is left: 2.5 MiB are compared as 1, 1 and 0.5
            // MiB. Asking for no more than the file holds means a failed read is a real difference
            // or error and not just the end of the file.
            const size_t block = static_cast<size_t>(std::min<std::uintmax_t>(size - done, m_left.size()));
            if (!left.read(m_left.data(), static_cast<std::streamsize>(block)) ||
                !right.read(m_right.data(), static_cast<std::streamsize>(block)) ||
                std::memcmp(m_left.data(), m_right.data(), block) != 0)
                return false;
            done += block;
        }
        return true;
    }

private:
    // One MiB each. They belong to the object so that comparing a whole tree of files allocates
    // them once.
    std::vector<char> m_left = std::vector<char>(1 << 20);
    std::vector<char> m_right = std::vector<char>(1 << 20);
};

// Works in the built assets folder, as the game does with "assets".
struct SInAssets
{
    // The old folder is remembered before the change and restored by the destructor, so an
    // assertion that leaves the test early restores it too. The tests declare this object before
    // their content objects, which are therefore destroyed while the working folder is still the
    // assets folder.
    SInAssets() : previous(fs::current_path()) { fs::current_path(kData / "assets"); }
    ~SInAssets() { fs::current_path(previous); }
    fs::path previous;
};

// Region name -> size in pixels, from the SVG sources and the button
// templates of a collection.
std::map<std::string, std::pair<int, int>> sourceRegionSizes(const fs::path& folder)
{
    std::map<std::string, std::pair<int, int>> sizes;
    // The first viewBox="0 0 W H" of each drawing.
    for (const auto& entry : fs::directory_iterator(folder))
    {
        if (entry.path().extension() != ".svg")
            continue;
        const std::string text = readAll(entry.path());
        for (size_t at = text.find("viewBox=\"0 0 "); at != std::string::npos;
             at = text.find("viewBox=\"0 0 ", at + 1))
        {
            // Only a box that starts at 0 0 and has whole numbers is taken. One that does not
            // parse is passed over and the search goes on in the same file; after the first good
            // one the break ends it. The region is named after the file without its extension:
            // panel.svg gives "panel".
            size_t pos = at + std::string_view("viewBox=\"0 0 ").size();
            const std::string w = readRun(text, pos, isDigit);
            const bool space = skipText(text, pos, " ");
            const std::string h = readRun(text, pos, isDigit);
            if (!w.empty() && space && !h.empty() && skipText(text, pos, "\""))
            {
                sizes[entry.path().stem().string()] = {std::stoi(w), std::stoi(h)};
                break;
            }
        }
    }
    // Each template's Region="name_${state}" and the last W="w" H="h" of its
    // element, for every state.
    const std::string templates = readAll(folder / "Templates.xml");
    // A Region whose name is not directly followed by ${state} is skipped. When the folder has no
    // Templates.xml the text is empty and the loop does not run.
    for (size_t at = templates.find("Region=\""); at != std::string::npos; at = templates.find("Region=\"", at + 1))
    {
        size_t pos = at + std::string_view("Region=\"").size();
        const std::string name = readRun(templates, pos, isLowerName);
        if (name.empty() || !skipText(templates, pos, "${state}\""))
            continue;
        const size_t end = std::min(templates.find('>', pos), templates.size());
        // Searches backwards from the end of the element down to the Region attribute, so the last
        // fitting pair wins. The test for 0 matters because w - 1 would wrap round to the largest
        // position, and rfind would start again from the end of the text.
        for (size_t w = templates.rfind("W=\"", end); w != std::string::npos && w >= pos;
             w = w == 0 ? std::string::npos : templates.rfind("W=\"", w - 1))
        {
            size_t size = w;
            const int width = readQuotedNumber(templates, size, "W=\"");
            // The height has to follow the width directly, as in W="240" H="56". Any other match
            // of W=" gives -1 here and the search moves on to the one before it; a pair that runs
            // past the element's end is refused as well.
            const int height = width < 0 ? -1 : readQuotedNumber(templates, size, " H=\"");
            if (height < 0 || size > end)
                continue;
            // The name still ends in its underscore, so "button_" gives button_normal,
            // button_hover, button_pressed and button_disabled, all of one size.
            for (const char* state : {"normal", "hover", "pressed", "disabled"})
                sizes[name + state] = {width, height};
            break;
        }
    }
    return sizes;
}
} // namespace

TEST(DataSet, UiAtlasHoldsEveryKitRegionAtItsSourceSize)
{
    SInAssets here;
    SAtlasContent content;
    // Held to the end of the test, while the regions below are fetched by their bare names.
    auto collection = core::adopt<scene::CAtlasTextureCollection>(
        content.get<scene::CAtlasTextureCollection>(CT_ATLAS_COLLECTION, "atlases/ui.xml"));
    ASSERT_NE(collection.get(), nullptr);

    const auto sizes = sourceRegionSizes(kSources / "art" / "ui");
    // These names and the four sizes below are written out by hand on purpose: they show that the
    // reading of the sources found the regions, so the comparison with the atlas cannot pass on an
    // empty or half-filled map.
    for (const char* name :
         {"button_normal", "button_hover", "button_pressed", "button_disabled", "button_small_normal",
          "button_small_hover", "button_small_pressed", "button_small_disabled", "panel", "veil", "bar_trough",
          "bar_fill", "slider_knob", "check_off", "check_on", "edit_field", "arrow_left", "arrow_right", "cursor",
          "close_x"})
        EXPECT_TRUE(sizes.count(name)) << name;
    EXPECT_EQ(sizes.at("button_normal"), std::make_pair(240, 56));
    EXPECT_EQ(sizes.at("button_small_pressed"), std::make_pair(160, 48));
    EXPECT_EQ(sizes.at("panel"), std::make_pair(96, 96));
    EXPECT_EQ(sizes.at("cursor"), std::make_pair(32, 32));

    // With equal counts, and each source region found below, the atlas holds no region that has no
    // source.
    EXPECT_EQ(collection->getAtlasTextures().size(), sizes.size());
    for (const auto& [name, size] : sizes)
    {
        auto atlas =
            core::adopt<scene::SAtlasTexture>(content.get<scene::SAtlasTexture>(CT_ATLAS_TEXTURE, name.c_str()));
        ASSERT_NE(atlas.get(), nullptr) << name;
        video::ITexture* texture = scene::driverTextureOf(atlas.get());
        ASSERT_NE(texture, nullptr) << name;
        const core::dimension2di& pageSize = texture->getSize();
        // Pages are powers of two no larger than 2048.
        EXPECT_EQ(pageSize.width & (pageSize.width - 1), 0) << name;
        EXPECT_EQ(pageSize.height & (pageSize.height - 1), 0) << name;
        EXPECT_LE(pageSize.width, 2048);
        const core::rectf& rect = atlas->getTextureRect();
        // The rectangle is stored in fractions of the page, so it is multiplied by the page size
        // to get pixels: a 240 pixel region on a page 1024 wide spans 0.234375, and 0.234375 *
        // 1024 is 240.
        EXPECT_FLOAT_EQ((rect.lowerRight.x - rect.upperLeft.x) * pageSize.width, size.first) << name;
        EXPECT_FLOAT_EQ((rect.lowerRight.y - rect.upperLeft.y) * pageSize.height, size.second) << name;
    }
}

TEST(DataSet, ButtonStatesDifferAndThePressedButtonSitsLower)
{
    SInAssets here;
    SAtlasContent content;
    const auto collection = core::adopt<scene::CAtlasTextureCollection>(
        content.get<scene::CAtlasTextureCollection>(CT_ATLAS_COLLECTION, "atlases/ui.xml"));
    ASSERT_NE(collection.get(), nullptr);
    // Colour at a point of a region, read from its page's kept image.
    auto probe = [&](const char* name, s32 x, s32 y) {
        const auto atlas = core::adopt<scene::SAtlasTexture>(content.get<scene::SAtlasTexture>(CT_ATLAS_TEXTURE, name));
        EXPECT_NE(atlas.get(), nullptr) << name;
        if (!atlas)
            return video::SColor(0);
        video::ITexture* texture = scene::driverTextureOf(atlas.get());
        const core::rectf& rect = atlas->getTextureRect();
        // The half rounds to the nearest pixel. Without it a corner that comes out as 255.9999
        // through the fraction would be cut to 255, and each probe would be one pixel off.
        const s32 left = static_cast<s32>(rect.upperLeft.x * texture->getSize().width + 0.5f);
        const s32 top = static_cast<s32>(rect.upperLeft.y * texture->getSize().height + 0.5f);
        return texture->getImage()->getPixel(static_cast<u32>(left + x), static_cast<u32>(top + y));
    };
    // The buttons are 240 by 56, so this point lies in the middle of the face, away from the
    // outline and the rounded corners.
    const video::SColor normal = probe("button_normal", 120, 30);
    const video::SColor hover = probe("button_hover", 120, 30);
    const video::SColor pressed = probe("button_pressed", 120, 30);
    const video::SColor disabled = probe("button_disabled", 120, 30);
    // The plain sum of the channels, from 0 to 765, is enough to rank the states against each
    // other.
    auto lightness = [](video::SColor c) { return c.getRed() + c.getGreen() + c.getBlue(); };
    EXPECT_GT(lightness(hover), lightness(normal));
    EXPECT_LT(lightness(pressed), lightness(normal));
    EXPECT_EQ(normal.getAlpha(), 255u);
    EXPECT_LT(disabled.getAlpha(), 200u); // see-through
    // The face's top edge (outline) is 2 px lower when pressed.
    EXPECT_EQ(probe("button_normal", 120, 2).getAlpha(), probe("button_pressed", 120, 4).getAlpha());
    // One pixel from the top the normal button already shows more of its edge than the pressed
    // one, which sits lower. This rules out that both columns are merely equal everywhere.
    EXPECT_LT(probe("button_pressed", 120, 1).getAlpha(), probe("button_normal", 120, 1).getAlpha());
}

TEST(DataSet, EveryLevelHasItsStartCardPicture)
{
    // Levels count from 1 and the pictures are named by that number alone: 1.png up to the last
    // level.
    for (int level = 1; level <= game::kLevelCount; ++level)
    {
        const fs::path file = kData / "assets/images/start_panel/img" / (std::to_string(level) + ".png");
        auto read = core::adopt<io::IReadFile>(io::createReadFile(core::utf8ToWide(file.string().c_str())));
        ASSERT_NE(read.get(), nullptr) << file;
        auto picture = core::adopt<video::CImageBuffer>(content::getImageCodecManager()->readImageFile(read.get(), nullptr, content::SContentRef()));
        ASSERT_NE(picture.get(), nullptr) << file;
        EXPECT_EQ(picture->getDimension(), core::dimension2di(300, 160)) << file;
        // Drawn to its corners' frame, not left empty.
        EXPECT_EQ(picture->getPixel(150, 80).getAlpha(), 255u) << file;
    }
}

TEST(DataSet, AnOpenObjectivesBulletIsAnEmptyBoxNotATick)
{
    SInAssets here;
    SAtlasContent content;
    auto collection = core::adopt<scene::CAtlasTextureCollection>(
        content.get<scene::CAtlasTextureCollection>(CT_ATLAS_COLLECTION, "atlasCollection/atlasCollectionInterface.xml"));
    ASSERT_NE(collection.get(), nullptr);
    auto atlas = core::adopt<scene::SAtlasTexture>(content.get<scene::SAtlasTexture>(CT_ATLAS_TEXTURE, "task_mark"));
    ASSERT_NE(atlas.get(), nullptr);
    video::ITexture* texture = scene::driverTextureOf(atlas.get());
    const core::rectf& rect = atlas->getTextureRect();
    // Same rounding to whole page pixels as for the button regions: the fractions of the page do
    // not always multiply back to exact integers.
    const s32 left = static_cast<s32>(rect.upperLeft.x * texture->getSize().width + 0.5f);
    const s32 top = static_cast<s32>(rect.upperLeft.y * texture->getSize().height + 0.5f);
    // Light inside (nothing ticked), no red anywhere.
    for (s32 y = 5; y <= 12; ++y)
        for (s32 x = 4; x <= 12; ++x)
        {
            const video::SColor c = texture->getImage()->getPixel(static_cast<u32>(left + x), static_cast<u32>(top + y));
            EXPECT_GT(c.getRed() + c.getGreen() + c.getBlue(), 600u) << x << "," << y;
        }
}

TEST(DataSet, IntroFontsLoadAndMeasureText)
{
    SInAssets here;
    SAtlasContent content;
    for (const char* file : {"fonts/font_dark.kfnt", "fonts/Paltino_Linotype_bold.kfnt",
                             "fonts/Paltino_Linotype_regular.kfnt", "fonts/Paltino_Linotype_white.kfnt"})
    {
        const auto font = core::adopt<scene::CFontBase>(content.get<scene::CFontBase>(CT_FONT, file));
        ASSERT_NE(font.get(), nullptr) << file;
        ASSERT_GE(font->getPageCount(), 1u);
        EXPECT_NE(font->getPage(0), nullptr) << file;
        // Every printable ASCII character and a few Latin-1 ones have glyphs
        // of their own (not the space that stands in for missing ones).
        for (c16 c = 33; c < 127; ++c)
            EXPECT_NE(&font->getGlyph(c), &font->getGlyph(0x1)) << file << " " << char(c);
        EXPECT_NE(&font->getGlyph(u'\u00e9'), &font->getGlyph(u' '));
        const core::vector2df one = font->getDimension(core::stringw(u"Nimbara"), core::vector2df(0, 0));
        const core::vector2df two = font->getDimension(core::stringw(u"Nimbara\nNimbara"), core::vector2df(0, 0));
        EXPECT_GT(one.x, 40.0f) << file;
        EXPECT_LT(one.x, 200.0f) << file;
        EXPECT_GE(one.y, 18.0f) << file;
        EXPECT_LE(one.y, 40.0f) << file;
        // A line break must not widen the text or add spacing of its own: two equal lines are as
        // wide as one and exactly twice as high.
        EXPECT_FLOAT_EQ(two.x, one.x);
        EXPECT_FLOAT_EQ(two.y, 2 * one.y);
        // A wider text measures wider; the space advances.
        EXPECT_GT(font->getDimension(core::stringw(u"Nimbara Nimbara"), core::vector2df(0, 0)).x, 2 * one.x);
    }
}

TEST(DataSet, SoundPackDefinesEveryCueTheGamePlays)
{
    // Every cue name the game's code interns.
    std::set<std::string> names;
    // The expected names come from the source text of the ids, so a cue added there is looked for
    // in the pack without a second list to keep up.
    const std::string ids = readAll(fs::path(KETRA_SOURCE_DIR) / "game/shell/SoundCueIds.cpp");
    // NameId Variable("Name")
    for (size_t at = ids.find("NameId "); at != std::string::npos; at = ids.find("NameId ", at + 1))
    {
        size_t pos = at + std::string_view("NameId ").size();
        // Other uses of "NameId " that are not a definition with a quoted name are passed over.
        // The set keeps a name once even if it were defined twice.
        if (readRun(ids, pos, isAlnum).empty() || !skipText(ids, pos, "(\""))
            continue;
        const std::string name = readRun(ids, pos, isName);
        if (!name.empty() && skipText(ids, pos, "\")"))
            names.insert(name);
    }
    // A fixed count guards the text search: if the form of the definitions changed and the search
    // found fewer, the comparison with the pack would no longer cover all cues. It has to be
    // raised together with the ids.
    ASSERT_EQ(names.size(), 73u);

    // Makes OpenAL Soft use its null output, so the test needs no sound card. The variable has to
    // be set before the device opens its audio driver.
    setenv("ALSOFT_DRIVERS", "null", 1);
    const fs::path previous = fs::current_path();
    fs::current_path(kData / "assets");
    auto device = core::adopt(new CKetraDeviceWin32(SKetraCreationParameters()));
    SKetraAudioParameters parameters;
    parameters.driverType = EAT_OPENAL;
    ASSERT_TRUE(device->applyAudioParameters(parameters));
    auto manager = core::adopt<content::CContentManager>(device->createContentManager());
    auto pack = core::adopt<audio::CSoundPack>(dynamic_cast<audio::CSoundPack*>(
        manager->getContent(content::CT_SOUND_PACK, core::stringw(u"sounds/SoundPack.xml"), false)));
    ASSERT_NE(pack.get(), nullptr);
    std::set<std::string> inPack;
    for (u32 i = 0; i < pack->getCueCount(); ++i)
    {
        audio::CSoundCue* cue = pack->getSoundCue(i);
        const std::string name = cue->getName().getText().c_str();
        inPack.insert(name);
        EXPECT_EQ(cue->getSoundCount(), 1u) << name;
        // rfind with position 0 only looks at the start, so this asks whether the name begins with
        // "Music_".
        const bool music = name.rfind("Music_", 0) == 0;
        // Compares two truth values, so it holds in both directions: music is in group 1, and
        // nothing else is.
        EXPECT_EQ(cue->getGroupId() == 1, music) << name;
        if (music || name.rfind("Ambient_", 0) == 0)
        {
            EXPECT_TRUE(cue->isLooping()) << name;
        }
    }
    // Comparing whole sets finds both a cue the code knows but the pack lacks and a cue in the
    // pack that no code names.
    EXPECT_EQ(inPack, names);
    // Given up in the reverse order of creation: the pack came from the manager and the manager
    // from the device. The working folder is restored only when all three are gone.
    pack.reset();
    manager.reset();
    device.reset();
    fs::current_path(previous);
}

TEST(DataSet, PackedArchiveGivesTheSameBytesAsTheAssetsTree)
{
    // An empty working folder: every name must come from the archive.
    const fs::path empty = fs::temp_directory_path() / ("datagen-kca-" + std::to_string(::getpid()));
    fs::create_directories(empty);
    const fs::path previous = fs::current_path();
    fs::current_path(empty);
    auto fileSystem = core::adopt(new io::CWin32FileSystem());
    ASSERT_NE(fileSystem->addFileArchive(core::utf8ToWide((kData / "data.kca").string().c_str()),
                                         io::getArchivePassword()),
              nullptr);
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kData / "assets"))
    {
        if (!entry.is_regular_file())
            continue;
        // Names in the archive are relative to the assets folder with forward slashes, which
        // generic_string gives on every platform.
        const std::string name = fs::relative(entry.path(), kData / "assets").generic_string();
        auto file = core::adopt<io::IReadFile>(fileSystem->createAndOpenFile(core::utf8ToWide(name.c_str())));
        ASSERT_NE(file.get(), nullptr) << name;
        std::string bytes(static_cast<size_t>(file->getSize()), '\0');
        EXPECT_EQ(file->read(bytes.data(), static_cast<u32>(bytes.size())), static_cast<s32>(bytes.size()));
        file.reset();
        // The comparison sits inside EXPECT_TRUE so that a mismatch reports the file's name and
        // does not print both files' bytes.
        EXPECT_TRUE(bytes == readAll(entry.path())) << name;
        ++files;
    }
    // The loop would also pass on a nearly empty tree; this asks for a real data set behind it.
    EXPECT_GT(files, 50u);
    // The archive is closed and the working folder left before the temporary folder is removed.
    fileSystem.reset();
    fs::current_path(previous);
    fs::remove_all(empty);
}

TEST(DataSet, GeneratorRepeatsItsBytes)
{
    // A second run over the same sources, compared file by file with the
    // build's own run.  The build's run has had the leak check; this one only
    // repeats the bytes, without it and without holding freed memory back
    // (a tenth of its processor time), still under the address checker.
    const fs::path again = fs::temp_directory_path() / ("datagen-again-" + std::to_string(::getpid()));
    fs::remove_all(again);
    const char* asan = std::getenv("ASAN_OPTIONS");
    // The two settings come after whatever ASAN_OPTIONS already holds, and of repeated settings
    // the later one counts. The paths stand in single quotes so that spaces in them survive the
    // shell.
    const std::string command = "ASAN_OPTIONS='" + std::string(asan ? asan : "") +
                                ":detect_leaks=0:quarantine_size_mb=0' '" + std::string(NIMBARA_DATAGEN) + "' '" +
                                kSources.string() + "' '" + again.string() + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::set<std::string> built, repeated;
    // LOGGER.txt is left out on the build's side only, so one that lies there does not make the
    // two sets differ.
    for (const auto& entry : fs::recursive_directory_iterator(kData))
        if (entry.is_regular_file() && entry.path().filename() != "LOGGER.txt")
            built.insert(fs::relative(entry.path(), kData).generic_string());
    for (const auto& entry : fs::recursive_directory_iterator(again))
        if (entry.is_regular_file())
            repeated.insert(fs::relative(entry.path(), again).generic_string());
    // The names are compared first: the loop below only walks the second run's files and would not
    // notice one that only the build has.
    EXPECT_EQ(built, repeated);
    CFileComparer files;
    for (const std::string& name : repeated)
        EXPECT_TRUE(files.same(kData / name, again / name)) << name;
    fs::remove_all(again);
}

TEST(DataSet, GeneratorRefusesBrokenSourcesWithAMessageAndNoArchive)
{
    struct SCase
    {
        const char* file;
        const char* text;
        const char* message;
    };
    // Each case is one source file, its text and a part of the message expected for it. Examples:
    // a drawing cut off inside a tag, one without a viewBox, one 9000 units wide, a cue name used
    // twice, and a picture that asks for a drawing that is not there.
    const SCase cases[] = {
        {"art/kit/broken.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 8 8\"><rect", "broken.svg"},
        {"art/kit/nobox.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"/>", "viewBox"},
        {"images/huge.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 9000 8\"/>", "viewBox"},
        {"art/kit/Templates.xml", "<Templates><Template Source=\"b.tsvg\" Region=\"b_${state}\"/></Templates>",
         "unknown placeholder W"},
        {"sounds/Sounds.xml", "<Sounds><Cue Name=\"A\" Recipe=\"trumpet\"/></Sounds>", "unknown recipe trumpet"},
        {"sounds/Sounds.xml", "<Sounds><Cue Name=\"A\"/><Cue Name=\"A\"/></Sounds>", "named twice: A"},
        {"fonts/Fonts.xml", "<Fonts><Font File=\"fonts/x.kfnt\" Face=\"Missing.ttf\" Size=\"18\"/></Fonts>",
         "cannot open the face"},
        {"pictures/Pictures.xml",
         "<Pictures><Picture File=\"images/p.png\" Ground=\"art/missing.svg\"/></Pictures>", "cannot read"},
        {"pictures/Pictures.xml",
         "<Pictures><Picture File=\"images/p.png\" Ground=\"pictures/ground.svg\"/>"
         "<Piece Art=\"art/none.svg\" X=\"1\" Y=\"1\" Height=\"4\"/></Pictures>",
         "art/none.svg"},
    };
    const fs::path root = fs::temp_directory_path() / ("datagen-broken-" + std::to_string(::getpid()));
    for (const SCase& c : cases)
    {
        // Each case starts from an empty folder, so neither the sources nor the output of the case
        // before can change its result.
        fs::remove_all(root);
        fs::create_directories(root / "src" / fs::path(c.file).parent_path());
        std::ofstream(root / "src" / c.file) << c.text;
        // Serves the Templates.xml case: the drawing asks for ${W}, which that template does not
        // give. The temporary streams here and around close at the end of their statements, so the
        // files are complete when the generator starts.
        std::ofstream(root / "src/art/kit/b.tsvg")
            << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 ${W} 8\"/>";
        fs::create_directories(root / "src/pictures");
        // A good ground for the last case, so that the missing piece drawing is the only thing
        // wrong with it.
        std::ofstream(root / "src/pictures/ground.svg") << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 8 8\"><rect width=\"8\" height=\"8\"/></svg>";
        const std::string command = "LSAN_OPTIONS=suppressions='" + std::string(KETRA_SOURCE_DIR) +
                                    "/tools/datagen/lsan.supp' '" + std::string(NIMBARA_DATAGEN) + "' '" +
                                    (root / "src").string() + "' '" + (root / "out").string() + "' 2>'" +
                                    (root / "err.txt").string() + "' >/dev/null";
        EXPECT_NE(std::system(command.c_str()), 0) << c.file;
        const std::string errors = readAll(root / "err.txt");
        // A failing exit code alone could have other causes; the message shows that the generator
        // stopped for the reason the case is about.
        EXPECT_NE(errors.find(c.message), std::string::npos) << c.file << ": " << errors;
        EXPECT_FALSE(fs::exists(root / "out/data.kca")) << c.file;
    }
    fs::remove_all(root);
}

TEST(DataSet, GeneratorBuildsEachKindOfSourceFromASmallFolder)
{
    const fs::path root = fs::temp_directory_path() / ("datagen-small-" + std::to_string(::getpid()));
    fs::remove_all(root);
    // Makes the folders on the way and closes the file before it returns, so sources can be
    // written in any order.
    auto write = [&](const std::string& name, const std::string& text) {
        fs::create_directories((root / "src" / name).parent_path());
        std::ofstream(root / "src" / name, std::ios::binary) << text;
    };
    const std::string square =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 20 10\"><rect width=\"20\" height=\"10\" "
        "fill=\"#D9553B\"/></svg>";
    write("assets/notes/readme.txt", "copied as it is\n");
    write("art/kit/red.svg", square);
    // Sums in the placeholders are worked out: with W="12" below, ${W+4} and ${W-2} give a drawing
    // of 16 by 10, the region size expected at the end.
    write("art/kit/tab.tsvg", "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 ${W+4} ${W-2}\">"
                              "<rect width=\"${W}\" height=\"4\" fill=\"${Fill}\" opacity=\"${opacity}\"/></svg>");
    write("art/kit/Templates.xml", "<Templates><Template Source=\"tab.tsvg\" Region=\"tab_${state}\" "
                                   "States=\"normal disabled\" W=\"12\" Fill=\"#8B5E34\"/></Templates>");
    write("art/Atlases.xml", "<Atlases><Atlas Name=\"kit\" Also=\"more/kit_again.xml\"/></Atlases>");
    // The extension before .svg chooses the output: photo.jpg.svg becomes photo.jpg, while a plain
    // .svg becomes a .png.
    write("images/bg/photo.jpg.svg", square);
    write("images/plain.svg", square);
    write("logos/brand.svg", square);
    // A picture made of the square as its ground and, on its left half, a
    // blue disc sharing the square's ids (each keeps its own).
    write("pictures/disc.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"><defs><linearGradient "
                              "id=\"g\"><stop offset=\"0\" stop-color=\"#4FA3C7\"/></linearGradient></defs><circle "
                              "cx=\"5\" cy=\"5\" r=\"5\" fill=\"url(#g)\"/></svg>");
    // The picture is 40 by 20 over a view of 20 by 10, so the ground is drawn at twice its size.
    // The disc at (4, 4) with height 12 covers 4 to 16 both ways, which puts its centre at (10,
    // 10).
    write("pictures/Pictures.xml", "<Pictures Width=\"40\" Height=\"20\"><Picture File=\"images/made/one.png\" "
                                   "Ground=\"art/kit/red.svg\" View=\"0 0 20 10\"/><Piece Art=\"pictures/disc.svg\" "
                                   "X=\"4\" Y=\"4\" Height=\"12\"/>"
                                   // A shared part filled in with the piece's own attributes: a
                                   // blue tab 24x8 at the top left.
                                   "<Picture File=\"images/made/two.png\" Ground=\"art/kit/red.svg\" "
                                   "View=\"0 0 20 10\"/><Piece Art=\"art/kit/tab.tsvg\" X=\"0\" Y=\"0\" "
                                   "Height=\"20\" W=\"12\" Fill=\"#4FA3C7\" opacity=\"1\"/></Pictures>");
    const std::string command = "LSAN_OPTIONS=suppressions='" + std::string(KETRA_SOURCE_DIR) +
                                "/tools/datagen/lsan.supp' '" + std::string(NIMBARA_DATAGEN) + "' '" +
                                (root / "src").string() + "' '" + (root / "out").string() + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const fs::path assets = root / "out" / "assets";
    EXPECT_EQ(readAll(assets / "notes/readme.txt"), "copied as it is\n");
    // JPEG files start with the bytes FF D8. PNG files carry the letters "PNG" after their first
    // byte, hence the substring from 1.
    EXPECT_EQ(readAll(assets / "images/bg/photo.jpg").substr(0, 2), "\xFF\xD8");
    EXPECT_EQ(readAll(assets / "images/plain.png").substr(1, 3), "PNG");
    EXPECT_EQ(readAll(assets / "logos/brand.png").substr(1, 3), "PNG");
    {
        auto file = core::adopt<io::IReadFile>(
            io::createReadFile(core::utf8ToWide((assets / "images/made/one.png").string().c_str())));
        ASSERT_NE(file.get(), nullptr);
        auto picture = core::adopt<video::CImageBuffer>(content::getImageCodecManager()->readImageFile(file.get(), nullptr, content::SContentRef()));
        ASSERT_NE(picture.get(), nullptr);
        EXPECT_EQ(picture->getDimension(), core::dimension2di(40, 20));
        // (30, 10) lies right of the disc and shows the ground #D9553B, with red 217 and blue 59.
        // (10, 10) is the disc's centre in #4FA3C7, with red 79 and blue 199. The limits leave
        // room for small changes in drawing and scaling.
        const video::SColor ground = picture->getPixel(30, 10);
        const video::SColor disc = picture->getPixel(10, 10);
        EXPECT_GT(ground.getRed(), 200u);
        EXPECT_LT(ground.getBlue(), 100u);
        EXPECT_GT(disc.getBlue(), 150u);
        EXPECT_LT(disc.getRed(), 120u);
    }
    {
        auto file = core::adopt<io::IReadFile>(
            io::createReadFile(core::utf8ToWide((assets / "images/made/two.png").string().c_str())));
        ASSERT_NE(file.get(), nullptr);
        auto picture = core::adopt<video::CImageBuffer>(
            content::getImageCodecManager()->readImageFile(file.get(), nullptr, content::SContentRef()));
        ASSERT_NE(picture.get(), nullptr);
        // The tab is drawn from 16 by 10 to a height of 20, twice its size, so its 12 by 4
        // rectangle covers 24 by 8. Row 4 is inside it, row 14 below it on the ground.
        const video::SColor tab = picture->getPixel(10, 4);
        const video::SColor below = picture->getPixel(10, 14);
        EXPECT_GT(tab.getBlue(), 150u);
        EXPECT_LT(tab.getRed(), 120u);
        EXPECT_GT(below.getRed(), 200u);
    }
    EXPECT_TRUE(fs::exists(root / "out" / "data.kca"));
    // The extra collection lies in "more", so it reaches the page in "atlases" through "../".
    EXPECT_NE(readAll(assets / "more/kit_again.xml").find("f=\"../atlases/kit_0.png\""), std::string::npos);

    // The extra collection file resolves its page from its own folder.
    const fs::path previous = fs::current_path();
    fs::current_path(assets);
    {
        SAtlasContent content;
        auto collection = core::adopt<scene::CAtlasTextureCollection>(
            content.get<scene::CAtlasTextureCollection>(CT_ATLAS_COLLECTION, "more/kit_again.xml"));
        ASSERT_NE(collection.get(), nullptr);
        // The drawing "red" and the tab in the two states its template lists; hover and pressed
        // are not made.
        EXPECT_EQ(collection->getAtlasTextures().size(), 3u);
        const std::map<std::string, std::pair<int, int>> expected{
            {"red", {20, 10}}, {"tab_normal", {16, 10}}, {"tab_disabled", {16, 10}}};
        for (const auto& [name, size] : expected)
        {
            auto atlas =
                core::adopt<scene::SAtlasTexture>(content.get<scene::SAtlasTexture>(CT_ATLAS_TEXTURE, name.c_str()));
            ASSERT_NE(atlas.get(), nullptr) << name;
            const core::dimension2di& page = scene::driverTextureOf(atlas.get())->getSize();
            const core::rectf& rect = atlas->getTextureRect();
            EXPECT_FLOAT_EQ((rect.lowerRight.x - rect.upperLeft.x) * page.width, size.first) << name;
            EXPECT_FLOAT_EQ((rect.lowerRight.y - rect.upperLeft.y) * page.height, size.second) << name;
        }
    }
    fs::current_path(previous);
    fs::remove_all(root);
}

TEST(DataSet, WindowIconLiesBesideTheDataAtItsLargestSize)
{
    // Read as the window device reads it: the largest picture.
    auto file = core::adopt<io::IReadFile>(io::createReadFile(core::utf8ToWide((kData / "icon.ico").string().c_str())));
    ASSERT_NE(file.get(), nullptr);
    auto icon = core::adopt<video::CImageBuffer>(video::readLargestIconImage(file.get()));
    // The decoded picture stands on its own; the file is no longer needed for the checks.
    file.reset();
    ASSERT_NE(icon.get(), nullptr);
    EXPECT_EQ(icon->getDimension(), core::dimension2di(256, 256));
    EXPECT_EQ(icon->getPixel(2, 2).getAlpha(), 0u) << "round: the corners are clear";
    EXPECT_EQ(icon->getPixel(128, 128).getAlpha(), 255u);
}
