/*
 * Small XML font documents are written to disk, loaded through a content manager, and checked for
 * glyph metrics, kerning, pages, saved properties and warnings. A shared helper writes the page
 * picture and the font file and then asks the manager for the font, which sends the request
 * through the font processor to the loader. The caller adopts the reference it gets back. Tests
 * that load declare the data folder, the content and the font in that order, so the font's
 * reference is released before the content clears its cache. Where warnings matter, standard
 * output is captured around the load. The property test needs no file and builds its font
 * directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/PropertyContainer.h"
#include "engine/core/RefPtr.h"
#include "tests/content/AtlasTestSupport.h"

namespace ketra::content::test
{
namespace
{
using scene::CFontBase;

video::SColor white(s32, s32)
{
    return video::SColor(255, 255, 255, 255);
}

// Writes the page picture and a font file with the given body, and loads it.
CFontBase* loadFont(SAtlasContent& content, CDataFolder& data, const char* name, const std::string& body)
{
    // The page lies in the same folder as the font file, so the documents can name it simply as
    // page.png. A failed assertion inside writePng leaves only writePng, so loading still goes on
    // after it.
    content.writePng("fonts/page.png", 64, 32, white);
    data.write(std::string("fonts/") + name, "<?xml version=\"1.0\"?>\n<Font Type=\"Bitmap\">\n" + body + "</Font>\n");
    // Hands the caller one reference to adopt, or null when the document makes no CFontBase.
    return content.get<CFontBase>(CT_FONT, (std::string("fonts/") + name).c_str());
}

// The glyph is 10 wide and 20 high. With the leading 1 and trailing 2 beside it, one A moves the
// text on by 1 + 10 + 2 = 13, the number the width checks build on.
const char* kOneGlyph = "  <Texture Filename=\"page.png\"/>\n"
                        "  <c c=\"A\" r=\"0 0 10 20\" b=\"1 0\" a=\"2 0\"/>\n";
} // namespace

TEST(BitmapFont, MeasuresLinesWithKerning)
{
    CDataFolder data("font-measure");
    SAtlasContent content;
    // V also advances 13, so a width that differs from a multiple of 13 shows kerning at work. The
    // three-character entry must not disturb the AV pair, which stays at -2.
    auto font =
        core::adopt<CFontBase>(loadFont(content, data, "one.kfnt",
                                        std::string(kOneGlyph) + "  <c c=\"V\" r=\"10 0 20 18\" b=\"1 1\" a=\"2 1\"/>\n"
                                                                 "  <k c=\"AV\" k=\"-2\"/>\n"
                                                                 "  <k c=\"AVX\" k=\"9\"/>\n"));
    ASSERT_NE(font.get(), nullptr);
    // A is 20 high by itself. V, at 18 plus 1 and 1, does not exceed it.
    EXPECT_FLOAT_EQ(font->getLineHeight(), 20.0f);
    EXPECT_EQ(font->getPageCount(), 1u);
    EXPECT_EQ(font->getKerning(u'A', u'V'), -2);
    // Pairs are ordered: AV has an entry, VA has none.
    EXPECT_EQ(font->getKerning(u'V', u'A'), 0);
    // A character 1024 after a pair's first one begins none.
    EXPECT_EQ(font->getKerning(u'A' + 1024, u'V'), 0);

    struct SCase
    {
        const char16_t* text;
        f32 spacingY;
        f32 width;
        f32 height;
    };
    // Width is that of the widest line: AV gives 13 + 13 - 2 = 24, and AA over A gives 26. Each
    // break adds the spacing and another line, so a lone line feed with spacing 5 gives 20 + 5 +
    // 20 = 45. A carriage return with a line feed counts as one break, two carriage returns as
    // two. Empty text still has the height of one line.
    const SCase cases[] = {
        {u"A", 0, 13, 20},          {u"AA", 0, 26, 20},        {u"AV", 0, 24, 20},
        {u"VA", 0, 26, 20},         {u"A\r\nA", 3, 13, 43},    {u"A\rA", 3, 13, 43},
        {u"A\nA", 3, 13, 43},       {u"A\r\rA", 0, 13, 60},    {u"\n", 5, 0, 45},
        {u"", 0, 0, 20},            {u"AA\nA", 0, 26, 40},
    };
    for (const SCase& c : cases)
    {
        const core::vector2df size = font->getDimension(core::stringw(c.text), core::vector2df(0.0f, c.spacingY));
        EXPECT_FLOAT_EQ(size.x, c.width) << core::wideToUtf8(core::stringw(c.text)).c_str();
        EXPECT_FLOAT_EQ(size.y, c.height) << core::wideToUtf8(core::stringw(c.text)).c_str();
    }
    // The global kerning adds to every step but the last of a line.
    font->setGlobalKerning(core::vector2df(1.0f, 0.0f));
    // Two glyphs have one step between them, so 13 + 13 + 1 = 27.
    EXPECT_FLOAT_EQ(font->getDimension(core::stringw(u"AA"), core::vector2df(0.0f, 0.0f)).x, 27.0f);
    EXPECT_EQ(font->getCharDimension(u'A', true), core::vector2df(10.0f, 20.0f));
    // With false the result is the full advance including the global kerning, 1 + 10 + 2 + 1 = 14;
    // with true it is the bare glyph.
    EXPECT_EQ(font->getCharDimension(u'A', false), core::vector2df(14.0f, 20.0f));
    // No space glyph: characters without a glyph measure as the first one.
    EXPECT_EQ(font->getCharDimension(u'?', true), core::vector2df(10.0f, 20.0f));
}

TEST(BitmapFont, ReadsPropertiesPagesAndGlyphTables)
{
    CDataFolder data("font-read");
    SAtlasContent content;
    testing::internal::CaptureStdout();
    // The document mixes good entries with a missing page, a repeated A, a negative page index, a
    // glyph with no character, a repeated pair and a one-character pair. None of them may stop the
    // font from loading.
    auto font = core::adopt<CFontBase>(loadFont(content, data, "full.kfnt",
                                                "  <Properties>\n"
                                                "    <vector2d Name=\"GlobalKerning\" Value=\"1;2\"/>\n"
                                                "    <float Name=\"GlobalBaseline\" Value=\"3.5\"/>\n"
                                                "  </Properties>\n"
                                                "  <Texture Filename=\"page.png\"/>\n"
                                                "  <Texture Filename=\"missing.png\"/>\n"
                                                "  <c c=\"A\" r=\"0 0 10 20\"/>\n"
                                                "  <c c=\" \" r=\"10;0;14;20\" i=\"0\"/>\n"
                                                "  <c c=\"A\" r=\"0 0 30 20\"/>\n"
                                                "  <c c=\"B\" r=\"0 0 8 8\" i=\"-3\"/>\n"
                                                "  <c c=\"\" r=\"0 0 1 1\"/>\n"
                                                "  <k c=\"AB\" k=\"4\"/>\n"
                                                "  <k c=\"AB\" k=\"5\"/>\n"
                                                "  <k c=\"A\" k=\"7\"/>\n"));
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(font.get(), nullptr);
    EXPECT_EQ(font->getGlobalKerning(), core::vector2df(1.0f, 2.0f));
    EXPECT_FLOAT_EQ(font->getGlobalBaseline(), 3.5f);
    // The page that cannot be loaded keeps its slot as null, so glyph page indices after it would
    // not shift.
    ASSERT_EQ(font->getPageCount(), 2u);
    ASSERT_NE(font->getPage(0), nullptr);
    EXPECT_EQ(font->getPage(1), nullptr);
    EXPECT_EQ(font->getPage(-1), nullptr);
    // The page's pixels were let go once the texture existed.
    EXPECT_EQ(font->getPage(0)->getImageTexture()->getTexture()->getImage(), nullptr);

    // All five glyph entries are stored, even the second A and the one with an empty character.
    EXPECT_EQ(font->getGlyphCount(), 5u);
    // Glyphs are counted from 0 in file order, and the space is the second.
    EXPECT_EQ(font->getDefaultGlyph(), 1);
    EXPECT_FLOAT_EQ(font->getGlyph(u'A').width, 10.0f);   // the first glyph of a character stays
    EXPECT_FLOAT_EQ(font->getGlyph(u'Z').width, 4.0f);    // the space stands in
    EXPECT_EQ(font->getGlyph(u'B').page, -3);
    EXPECT_NE(out.find("negative page index"), std::string::npos) << out;
    // The glyph with an empty character is found under code 0.
    EXPECT_FLOAT_EQ(font->getGlyph(0).width, 1.0f);
    // For a repeated pair the later value wins, the opposite of repeated glyphs.
    EXPECT_EQ(font->getKerning(u'A', u'B'), 5);
    // The one-character entry must not become a pair of A with itself.
    EXPECT_EQ(font->getKerning(u'A', u'A'), 0);

    auto saved = core::adopt(new CPropertyContainer());
    font->saveProperties(saved.get());
    EXPECT_EQ(saved->getVector2d("GlobalKerning"), core::vector2df(1.0f, 2.0f));
    EXPECT_FLOAT_EQ(saved->getFloat("GlobalBaseline"), 3.5f);
}

// A glyph that names a page the font lacks or lies outside its page (64 x
// 32) is kept for measuring but never drawn, and each font says so in one
// line; numbers too large to be numbers read as 0.
TEST(BitmapFont, DamagedGlyphFieldsAreReportedOnceAndNotDrawn)
{
    struct SCase
    {
        const char* glyph;
        const char* line;
        f32 width;
        bool drawn;
    };
    // 400 digits exceed the range of float and double alike. The strings are named locals because
    // the table keeps a pointer into hugeGlyph.
    const std::string huge(400, '9');
    const std::string hugeGlyph = "<c c=\"B\" r=\"0 0 " + huge + " 8\"/>";
    // Width is right minus left even for damaged rectangles: -4 to 8 gives 12, and 8 to 0 gives
    // -8. The rectangle 60 to 70 passes the page width of 64, and 30 to 40 passes its height of
    // 32. The huge number reads as 0, which leaves an empty rectangle inside the page, so that
    // glyph counts as drawable despite its warning.
    const SCase cases[] = {
        {"<c c=\"B\" r=\"0 0 8 8\" i=\"-1\"/>", "1 with a negative page index, not drawn", 8, false},
        {"<c c=\"B\" r=\"0 0 8 8\" i=\"1\"/>", "1 on a page the font does not have, not drawn", 8, false},
        {"<c c=\"B\" r=\"0 0 8 8\" i=\"2147483647\"/>", "1 on a page the font does not have, not drawn", 8, false},
        {"<c c=\"B\" r=\"60 0 70 8\"/>", "1 outside their page, not drawn", 10, false},
        {"<c c=\"B\" r=\"0 30 8 40\"/>", "1 outside their page, not drawn", 8, false},
        {"<c c=\"B\" r=\"-4 0 8 8\"/>", "1 outside their page, not drawn", 12, false},
        {"<c c=\"B\" r=\"8 8 0 0\"/>", "1 outside their page, not drawn", -8, false},
        {hugeGlyph.c_str(), "1 with numbers out of range, read as 0", 0, true},
        {"<c c=\"B\" r=\"0 0 8 8\"/>", nullptr, 8, true},
    };
    int index = 0;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.glyph);
        CDataFolder data("font-damaged");
        SAtlasContent content;
        testing::internal::CaptureStdout();
        // The warning quotes the file name, so a separate name for each case ties the expected
        // line to its own load.
        const std::string name = "damaged" + std::to_string(index++) + ".kfnt";
        auto font = core::adopt<CFontBase>(loadFont(content, data, name.c_str(), std::string(kOneGlyph) + c.glyph));
        std::string out = testing::internal::GetCapturedStdout();
        out.erase(std::remove(out.begin(), out.end(), '\r'), out.end()); // console lines end in "\r\n"
        ASSERT_NE(font.get(), nullptr);
        const scene::SFontGlyph& glyph = font->getGlyph(u'B');
        EXPECT_FLOAT_EQ(glyph.width, c.width);
        EXPECT_TRUE(std::isfinite(font->getDimension(core::stringw(u"AB"), core::vector2df(0, 0)).x));
        // Whether a glyph can be drawn shows in its page number: a glyph outside its page must
        // lead to no page, although its entry names none.
        EXPECT_EQ(font->getPage(glyph.page) != nullptr, c.drawn);
        if (!c.line)
        {
            EXPECT_EQ(out.find("damaged glyphs"), std::string::npos) << out;
            continue;
        }
        // A match at position 0 together with exactly one line break means the load printed this
        // line and nothing else.
        EXPECT_EQ(out.find("WRN: Font has damaged glyphs: fonts/" + name + " (" + c.line + ")\n"), 0u)
            << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    }
}

TEST(BitmapFont, PropertyThresholdsAndWrongTypes)
{
    // Braces are needed here: with parentheses the line would declare a function instead of a
    // font.
    scene::CBitmapFont font{SContentRef()};
    struct SCase
    {
        f32 baseline;
        bool stored;
    };
    // Values this close to zero are left out on saving, whatever their sign. The cases place the
    // limit between 0.0000005 and 0.00001.
    const SCase cases[] = {{0.0000005f, false}, {-0.0000005f, false}, {0.00001f, true}, {-0.00001f, true}};
    for (const SCase& c : cases)
    {
        font.setGlobalBaseline(c.baseline);
        auto container = core::adopt(new CPropertyContainer());
        font.saveProperties(container.get());
        EXPECT_EQ(container->contains("GlobalBaseline"), c.stored) << c.baseline;
        EXPECT_FALSE(container->contains("GlobalKerning"));
    }
    font.setGlobalKerning(core::vector2df(4.0f, 5.0f));
    font.setGlobalBaseline(6.0f);
    auto container = core::adopt(new CPropertyContainer());
    // An integer stands where a vector is expected, and the baseline is absent. Loading resets the
    // kerning to zero for the wrong type but leaves the absent baseline at 6.
    container->setInt("GlobalKerning", 3);
    font.loadProperties(container.get());
    EXPECT_EQ(font.getGlobalKerning(), core::vector2df(0.0f, 0.0f));
    EXPECT_FLOAT_EQ(font.getGlobalBaseline(), 6.0f);
}

TEST(BitmapFont, FontWithoutGlyphsMeasuresSafely)
{
    CDataFolder data("font-empty");
    SAtlasContent content;
    testing::internal::CaptureStdout();
    auto font = core::adopt<CFontBase>(loadFont(content, data, "empty.kfnt", "  <Texture Filename=\"page.png\"/>\n"));
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(font.get(), nullptr);
    EXPECT_NE(out.find("Font has no glyphs: fonts/empty.kfnt"), std::string::npos) << out;
    // Without glyphs there is no line height, so even two lines measure zero, unlike empty text in
    // a font that has glyphs.
    EXPECT_EQ(font->getDimension(core::stringw(u"AB\nC"), core::vector2df(0.0f, 0.0f)), core::vector2df(0.0f, 0.0f));
    EXPECT_EQ(font->getCharDimension(u'A', false), core::vector2df(0.0f, 0.0f));
    // The lookup still returns a glyph to read, and its page of -1 leads to no picture.
    EXPECT_EQ(font->getGlyph(u'A').page, -1);
    font.reset();

    // Only a "Font" of type "Bitmap" makes a font.
    data.write("fonts/other.kfnt", "<Font Type=\"Vector\"><c c=\"A\" r=\"0 0 1 1\"/></Font>");
    EXPECT_EQ(content.get<CFontBase>(CT_FONT, "fonts/other.kfnt"), nullptr);
}
} // namespace ketra::content::test
