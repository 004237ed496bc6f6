#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <string>
#include <vector>

#include "engine/content/Dictionary.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Utf8.h"
#include "engine/scene/TextLayout.h"
#include "tests/scene/TextTestSupport.h"
#include "tests/video/RecordingDriver.h"

namespace ketra::scene::test
{
namespace
{
using content::test::w;

std::vector<std::string> linesOf(const CTextLayout& layout)
{
    std::vector<std::string> lines;
    for (u32 i = 0; i < layout.getLineCount(); ++i)
        lines.push_back(core::wideToUtf8(layout.getLines()[i]).c_str());
    return lines;
}

// A layout with the monospaced font over an area.
struct SLayout
{
    explicit SLayout(f32 width = 100.0f, f32 height = 100.0f)
    {
        font = core::adopt(makeMonoFont());
        layout.setFont(font.get());
        layout.setArea(core::vector2df(width, height));
        layout.setDictionary(&dictionary);
    }

    std::vector<std::string> wrap(const char* text)
    {
        layout.setShownText(w(text));
        layout.wrapLines();
        layout.layoutGlyphs(video::SColor(0xFFFFFFFF));
        return linesOf(layout);
    }
    f32 quadLeft(u32 index) const { return layout.getGlyphQuads()[index].vertices[0].pos.x + 0.5f; }

    core::ref_ptr<CTestFont> font;
    CDictionary dictionary;
    CTextLayout layout;
};

using Lines = std::vector<std::string>;
} // namespace

TEST(TextLayout, LineBreaksWithoutWordWrap)
{
    SLayout t;
    EXPECT_EQ(t.wrap("ab\r\ncd"), (Lines{"ab", "cd"}));
    EXPECT_TRUE(t.layout.getHardBreaks()[0]);
    EXPECT_FALSE(t.layout.getHardBreaks()[1]);
    EXPECT_EQ(t.wrap("ab\rcd"), (Lines{"ab", "cd"}));
    EXPECT_EQ(t.wrap("ab\ncd"), (Lines{"ab", "cd"}));
    EXPECT_EQ(t.wrap("ab\r\rcd"), (Lines{"ab", "", "cd"}));
    // One space after a break is dropped.
    EXPECT_EQ(t.wrap("ab\n  cd"), (Lines{"ab", " cd"}));
    EXPECT_EQ(t.wrap(""), (Lines{""}));
    EXPECT_EQ(t.wrap("a very long line that is wider than the area"),
              (Lines{"a very long line that is wider than the area"}));

    // Without a font lines still split at line breaks.
    t.layout.setFont(nullptr);
    t.layout.setWordWrap(true);
    EXPECT_EQ(t.wrap("ab cd\nef"), (Lines{"ab cd", "ef"}));
    EXPECT_EQ(t.layout.getGlyphQuads().size(), 0u);
}

TEST(TextLayout, WordWrapBreaksAtSpacesMarksAndCharacters)
{
    struct SCase
    {
        f32 width;
        const char* text;
        Lines lines;
        const char* punctuation; // dictionary entry, or null
        bool charWrap;
        s32 align;
    };
    const SCase cases[] = {
        // "hello wor" fits in 95, "hello worl" does not.
        {95, "hello world", {"hello", "world"}, nullptr, false, 1},
        // The break at the first of three spaces leaves the third one.
        {65, "hello   world", {"hello", " world"}, nullptr, false, 1},
        {65, "hello   world", {"hello", "world"}, nullptr, false, 2},
        // A word with no way to break stays whole.
        {50, "abcdefghijkl", {"abcdefghijkl"}, nullptr, false, 1},
        {45, "one,two", {"one,", "two"}, nullptr, false, 1},
        {45, "one,two", {"one,two"}, "/", false, 1},
        {45, "one/two", {"one/", "two"}, "/", false, 1},
        // Character wrapping breaks before the overflowing character but
        // keeps two characters at least.
        {35, "abcdefgh", {"abc", "def", "gh"}, nullptr, true, 1},
        {15, "abcdef", {"ab", "cd", "ef"}, nullptr, true, 1},
        // A line break takes no room; the space after "gh" overflows.
        {55, "ab cd\nef gh ij", {"ab cd", "ef", "gh ij"}, nullptr, false, 1},
    };
    for (const SCase& c : cases)
    {
        SLayout t(c.width);
        t.layout.setWordWrap(true);
        t.layout.setHorizontalAlignment(c.align);
        if (c.punctuation)
            t.dictionary.setText("PunctuationMarks", w(c.punctuation));
        if (c.charWrap)
            t.dictionary.setText("IsCharWrapOn", w("true"));
        EXPECT_EQ(t.wrap(c.text), c.lines) << c.text << " in " << c.width;
    }
    // The break mark stays with the line the break ended.
    SLayout broken(55);
    broken.layout.setWordWrap(true);
    broken.wrap("ab cd\nef gh ij");
    ASSERT_EQ(broken.layout.getHardBreaks().size(), 3u);
    EXPECT_TRUE(broken.layout.getHardBreaks()[0]);
    EXPECT_FALSE(broken.layout.getHardBreaks()[1]);

    // Only the exact text "true" turns character wrapping on.
    SLayout t(35);
    t.layout.setWordWrap(true);
    t.dictionary.setText("IsCharWrapOn", w("True"));
    EXPECT_EQ(t.wrap("abcdefgh"), (Lines{"abcdefgh"}));
}

// What the dictionary says of wrapping is kept between passes: a change of
// its texts, another dictionary or none must be seen by the next pass.
TEST(TextLayout, WordWrapFollowsTheDictionaryAsItChanges)
{
    SLayout t(45);
    t.layout.setWordWrap(true);
    EXPECT_EQ(t.wrap("one,two"), (Lines{"one,", "two"}));
    t.dictionary.setText("PunctuationMarks", w("/"));
    EXPECT_EQ(t.wrap("one,two"), (Lines{"one,two"}));
    EXPECT_EQ(t.wrap("one/two"), (Lines{"one/", "two"}));
    t.dictionary.setText("IsCharWrapOn", w("true"));
    EXPECT_EQ(t.wrap("abcdefgh"), (Lines{"abcd", "efgh"}));

    CDictionary other;
    t.layout.setDictionary(&other);
    EXPECT_EQ(t.wrap("abcdefgh"), (Lines{"abcdefgh"}));
    EXPECT_EQ(t.wrap("one,two"), (Lines{"one,", "two"}));
    t.layout.setDictionary(&t.dictionary);
    EXPECT_EQ(t.wrap("abcdefgh"), (Lines{"abcd", "efgh"}));
    t.dictionary.clear();
    EXPECT_EQ(t.wrap("abcdefgh"), (Lines{"abcdefgh"}));
    t.layout.setDictionary(nullptr);
    EXPECT_EQ(t.wrap("one/two"), (Lines{"one/two"}));
    EXPECT_EQ(t.wrap("one,two"), (Lines{"one,", "two"}));
}

// Pairs of two ASCII characters are read from a flat table, the others
// from the font's tree: both answer every pair as it was last set.
TEST(TextLayout, KerningPairsAnswerAsSetInsideAndOutsideTheAsciiTable)
{
    auto font = core::adopt(new CTestFont());
    // A pair for every ASCII first character (every row of the table).
    for (c16 first = 0; first < 128; ++first)
        font->addPair(first, static_cast<c16>(127 - first), static_cast<s32>(first) - 64);
    font->addPair(u'A', u'V', -2);
    font->addPair(u'A', u'V', -5); // replaces
    font->addPair(u'A', u'\u00e9', 3);
    font->addPair(u'\u00e9', u'A', 4);
    font->addPair(u'\u0451', u'\u0451', -7);
    font->addPair(u'T', u'o', 100000);
    struct SCase
    {
        c16 first;
        c16 second;
        s32 amount;
    };
    const SCase cases[] = {
        {u'A', u'V', -5},          {u'V', u'A', 0},          {u'A', u'\u00e9', 3},   {u'\u00e9', u'A', 4},
        {u'\u00e9', u'\u00e9', 0}, {u'\u0451', u'\u0451', -7}, {u'A', u'\u0451', 0},   {u'T', u'o', 100000},
        {0, 127, -64},             {127, 0, 63},             {u'a', u'b', 0},         {u'A' + 1024, u'V', 0},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(font->getKerning(c.first, c.second), c.amount) << static_cast<int>(c.first) << " " << static_cast<int>(c.second);
    for (c16 first = 0; first < 128; ++first)
        EXPECT_EQ(font->getKerning(first, static_cast<c16>(127 - first)), static_cast<s32>(first) - 64) << static_cast<int>(first);
}

TEST(TextLayout, JustificationSpreadsTheRestOverTheSpaces)
{
    struct SCase
    {
        const char* text;
        std::vector<u32> spaces;   // quad index of each space
        std::vector<f32> gaps;     // extra width each space gets
    };
    const SCase cases[] = {
        // Measures 90 with four spaces: 3, 3, 3 and what is left, 1.
        {"a b c d e fffff", {1, 3, 5, 7}, {3, 3, 3, 1}},
        // Three spaces: 3 each, the line ends 1 short of the edge.
        {"ab c d ee fffff", {2, 4, 6}, {3, 3, 3}},
    };
    for (const SCase& c : cases)
    {
        SLayout t(100);
        t.layout.setWordWrap(true);
        t.layout.setHorizontalAlignment(CTextLayout::ALIGN_JUSTIFY);
        const Lines lines = t.wrap(c.text);
        ASSERT_EQ(lines.size(), 2u) << c.text;
        f32 total = 0;
        for (size_t k = 0; k < c.spaces.size(); ++k)
        {
            total += c.gaps[k];
            // The glyph after the space moves by the gaps so far.
            EXPECT_FLOAT_EQ(t.quadLeft(c.spaces[k] + 1), 10.0f * static_cast<f32>(c.spaces[k] + 1) + total)
                << c.text << " space " << k;
        }
        EXPECT_FLOAT_EQ(t.layout.getLineWidth(0), 90.0f + total) << c.text;
        // The last line is not justified and starts at 0.
        EXPECT_FLOAT_EQ(t.layout.getLineLeft(1), 0.0f);
        EXPECT_FLOAT_EQ(t.layout.getLineWidth(1), 50.0f);
    }

    // A line measuring 110 with two spaces: the first space takes it all.
    SLayout t(100);
    t.font->addPair(u'a', u'b', 15);
    t.font->addPair(u'c', u'd', 15);
    t.layout.setWordWrap(true);
    t.layout.setHorizontalAlignment(CTextLayout::ALIGN_JUSTIFY);
    ASSERT_EQ(t.wrap("ab cd ef ghij"), (Lines{"ab cd ef", "ghij"}));
    EXPECT_FLOAT_EQ(t.quadLeft(3), 35.0f);  // c: 25 + 10 for b, 10 for the space, -10
    EXPECT_FLOAT_EQ(t.quadLeft(6), 80.0f);  // e: d at 60 after the pair, the second space gets nothing

    // A scaled line reaches the edge too: 45 wide at half size, the rest of
    // 15 spread as 4, 4, 4 and 3.
    SLayout half(60);
    half.layout.setFontScale(0.5f);
    half.layout.setWordWrap(true);
    half.layout.setHorizontalAlignment(CTextLayout::ALIGN_JUSTIFY);
    ASSERT_EQ(half.wrap("a b c d e fffff"), (Lines{"a b c d e", "fffff"}));
    EXPECT_FLOAT_EQ(half.quadLeft(2), 14.0f);
    EXPECT_FLOAT_EQ(half.quadLeft(8), 55.0f);
    EXPECT_FLOAT_EQ(half.layout.getLineWidth(0), 60.0f);

    // Lines that end in a line break are not justified.
    EXPECT_EQ(t.wrap("a b\nc d"), (Lines{"a b", "c d"}));
    EXPECT_FLOAT_EQ(t.quadLeft(2), 20.0f);
}

TEST(TextLayout, AlignmentAndLineGeometry)
{
    SLayout t(101, 100);
    t.wrap("abcde");
    EXPECT_FLOAT_EQ(t.layout.getLineLeft(0), 0.0f);
    t.layout.setHorizontalAlignment(CTextLayout::ALIGN_CENTER);
    EXPECT_FLOAT_EQ(t.layout.getLineLeft(0), 26.0f); // floor(25.5 + 0.5)
    t.layout.setHorizontalAlignment(CTextLayout::ALIGN_RIGHT);
    EXPECT_FLOAT_EQ(t.layout.getLineLeft(0), 51.0f);
    EXPECT_FLOAT_EQ(t.layout.getLineLeft(7), 101.0f); // no such line: width 0
    t.layout.setHorizontalAlignment(5);
    EXPECT_FLOAT_EQ(t.layout.getLineLeft(0), 0.0f);

    // Spacing x widens every advance and the centred width (30 + 2 x 2).
    t.layout.setHorizontalAlignment(CTextLayout::ALIGN_CENTER);
    t.layout.setKerning(core::vector2df(2.0f, 0.0f));
    t.wrap("abc");
    EXPECT_FLOAT_EQ(t.quadLeft(0), 34.0f);
    EXPECT_FLOAT_EQ(t.quadLeft(2), 58.0f);
    t.layout.setHorizontalAlignment(CTextLayout::ALIGN_LEFT);

    // Two lines of 20 with a line step of 20 + 4 (kerning y).
    t.layout.setKerning(core::vector2df(0.0f, 4.0f));
    t.wrap("ab\ncd");
    struct SCase
    {
        s32 align;
        f32 top0;
        f32 top1;
    };
    const SCase cases[] = {{1, 0, 24}, {0, 0, 24}, {2, 28, 52}, {3, 56, 80}};
    for (const SCase& c : cases)
    {
        t.layout.setVerticalAlignment(c.align);
        EXPECT_FLOAT_EQ(t.layout.getLineTop(0), c.top0) << c.align;
        EXPECT_FLOAT_EQ(t.layout.getLineTop(1), c.top1) << c.align;
    }
    EXPECT_FLOAT_EQ(t.layout.getTextHeight(), 48.0f);
    t.layout.setFontScale(2.0f);
    EXPECT_FLOAT_EQ(t.layout.getTextHeight(), 96.0f);
    t.layout.setFont(nullptr);
    EXPECT_FLOAT_EQ(t.layout.getTextHeight(), 16.0f);
}

TEST(TextLayout, GlyphQuadsCarryPositionsTextureCoordinatesAndPages)
{
    auto font = core::adopt(new CTestFont());
    auto page0 = core::adopt<SAtlasTexture>(makePage(64, 32, "page0"));
    auto page1 = core::adopt<SAtlasTexture>(makePage(128, 64, "page1"));
    font->addPage(page0.get());
    font->addPage(page1.get());
    font->addPage(nullptr);
    SFontGlyph a;
    a.left = 4;
    a.top = 2;
    a.right = 14;
    a.bottom = 22;
    a.width = 10;
    a.height = 20;
    a.leadingX = 1;
    a.leadingY = 3;
    a.trailingX = 2;
    font->addGlyph(u'a', a);
    font->addGlyph(u'b', 8, 16, 1, 0, 0);
    font->addGlyph(u'm', 8, 16, 2); // its page did not load
    font->addGlyph(u'n', 8, 16, -1);
    font->addGlyph(u'o', 8, 16, 7);
    font->setGlobalBaseline(5.0f);
    font->addPair(u'a', u'b', -3);
    font->addPair(u'\u0451', u'a', 7);
    EXPECT_EQ(font->getKerning(u'\u0451', u'a'), 7);

    CTextLayout layout;
    layout.setFont(font.get());
    layout.setArea(core::vector2df(200.0f, 100.0f));
    layout.setShownText(w("abmnoab"));
    layout.wrapLines();
    const video::SColor tint(0x80FF0000);
    layout.layoutGlyphs(tint);
    ASSERT_EQ(layout.getGlyphQuads().size(), 4u);

    const video::SQuad2D& first = layout.getGlyphQuads()[0];
    // x = 1 (leading), y = 3 (leading) + 5 (baseline), half-pixel margins.
    EXPECT_EQ(first.vertices[0], video::SVertex(0.5f, 7.5f, 0.0f, tint, 3.5f / 64, 1.5f / 32));
    EXPECT_EQ(first.vertices[1], video::SVertex(11.5f, 7.5f, 0.0f, tint, 14.5f / 64, 1.5f / 32));
    EXPECT_EQ(first.vertices[2], video::SVertex(11.5f, 28.5f, 0.0f, tint, 14.5f / 64, 22.5f / 32));
    EXPECT_EQ(first.vertices[3], video::SVertex(0.5f, 28.5f, 0.0f, tint, 3.5f / 64, 22.5f / 32));
    // b follows after a's advance 1 + 10 + 2 and the pair's -3; m, n and o
    // take no room.
    EXPECT_FLOAT_EQ(layout.getGlyphQuads()[1].vertices[0].pos.x, 9.5f);
    EXPECT_FLOAT_EQ(layout.getGlyphQuads()[2].vertices[0].pos.x, 18.5f);
    EXPECT_FLOAT_EQ(layout.getLineWidth(0), 36.0f);

    // One material per page, quads of a page drawn together.
    EXPECT_EQ(layout.getPageMaterialCount(), 2u);
    ASSERT_EQ(layout.getDrawCount(), 4u);
    EXPECT_EQ(layout.getDrawQuad(0).material, layout.getDrawQuad(1).material);
    EXPECT_EQ(layout.getDrawQuad(2).material, layout.getDrawQuad(3).material);
    EXPECT_NE(layout.getDrawQuad(0).material, layout.getDrawQuad(2).material);
    const video::CRenderMaterial* material = layout.getGlyphQuads()[1].material;
    EXPECT_EQ(material->getTexture(0), page1->getImageTexture());
    EXPECT_EQ(material->materialType, video::EMT_SPRITE_COLOR_MODULATE);
    EXPECT_EQ(material->layers[0].textureWrap, video::ETC_CLAMP_TO_BORDER);
    EXPECT_EQ(material->zBuffer, 0);

    // Handed to a batch: one draw per page, the quads in draw-list order.
    auto driver = core::adopt(new video::test::CRecordingDriver());
    layout.addQuadsTo(driver->getQuadBatch());
    driver->getQuadBatch()->flush();
    ASSERT_EQ(driver->draws.size(), 2u);
    for (u32 d = 0; d < 2; ++d)
    {
        ASSERT_EQ(driver->draws[d].vertexCount, 8u) << "draw " << d;
        EXPECT_EQ(driver->draws[d].material, *layout.getDrawQuad(2 * d).material) << "draw " << d;
        for (u32 q = 0; q < 2; ++q)
            for (u32 v = 0; v < 4; ++v)
                EXPECT_EQ(driver->draws[d].vertices[4 * q + v], layout.getDrawQuad(2 * d + q).vertices[v])
                    << "draw " << d << " quad " << q;
    }

    // Scale multiplies sizes and advances.
    layout.setFontScale(2.0f);
    layout.layoutGlyphs(tint);
    EXPECT_FLOAT_EQ(layout.getGlyphQuads()[0].vertices[2].pos.x, 22.5f);
    EXPECT_FLOAT_EQ(layout.getGlyphQuads()[1].vertices[0].pos.x, 19.5f);

    layout.setQuadColor(video::SColor(0xFF00FF00));
    EXPECT_EQ(layout.getGlyphQuads()[3].vertices[2].color, video::SColor(0xFF00FF00));

    // Laid out again on one page: drawn in text order, nothing left of the
    // two-page order.
    layout.setShownText(w("aaa"));
    layout.wrapLines();
    layout.layoutGlyphs(tint);
    ASSERT_EQ(layout.getDrawCount(), 3u);
    for (u32 i = 0; i < 3; ++i)
        EXPECT_EQ(&layout.getDrawQuad(i), &layout.getGlyphQuads()[i]);
    layout.setFont(nullptr);
    EXPECT_EQ(layout.getPageMaterialCount(), 0u);
    page0.reset();
}

TEST(TextLayout, CaretQueries)
{
    SLayout t(100, 100);
    t.wrap("abc\r\nde");
    ASSERT_EQ(t.layout.getGlyphQuads().size(), 5u);
    // Lines of 20 centred vertically for the point query: they start at 30.
    struct SCase
    {
        f32 x;
        f32 y;
        s32 line;
        s32 column;
        s32 index;
    };
    const SCase cases[] = {
        {4, 35, 0, -1, 0},   // left of the middle of a
        {6, 35, 0, 0, 1},    // right of it
        {29, 35, 0, 2, 3},   // right of the last glyph's middle
        {99, 35, 0, 2, 3},
        {16, 55, 1, 1, 5},   // line 1 starts at glyph 3
        {0, 95, 1, 1, 5},    // below the text: the end of the last line
        {5, 5, 0, -1, -1},   // above it
    };
    for (const SCase& c : cases)
    {
        s32 line = 99, column = 99;
        EXPECT_EQ(t.layout.getCharIndexAt(core::vector2df(c.x, c.y), &line, &column), c.index) << c.x << "," << c.y;
        EXPECT_EQ(line, c.line) << c.x << "," << c.y;
        EXPECT_EQ(column, c.column) << c.x << "," << c.y;
    }
    EXPECT_EQ(t.layout.getCharIndexAt(core::vector2df(6, 35), nullptr, nullptr), 1);

    EXPECT_EQ(t.layout.getCharRect(1), core::rectf(9.5f, -0.5f, 20.5f, 20.5f));
    EXPECT_EQ(t.layout.getCharRect(1, 1), core::rectf(9.5f, 19.5f, 20.5f, 40.5f));
    EXPECT_EQ(t.layout.getCharRect(0, -1), core::rectf(0, 0, 0, 0));
    EXPECT_EQ(t.layout.getCharRect(1, 5), core::rectf(0, 0, 0, 0));
    EXPECT_EQ(t.layout.getCharRect(9, 0), core::rectf(0, 0, 0, 0));
    EXPECT_FLOAT_EQ(t.layout.getLineWidth(2), 0.0f);

    t.layout.setFont(nullptr);
    s32 line = 7, column = 7;
    EXPECT_EQ(t.layout.getCharIndexAt(core::vector2df(6, 35), &line, &column), -1);
    EXPECT_EQ(line, 7);
    EXPECT_EQ(column, 7);
}
} // namespace ketra::scene::test

namespace ketra::scene::test
{
namespace
{
// Everything a layout hands on, to compare two layouts bit for bit.
struct SLayoutResult
{
    std::vector<std::string> lines;
    std::vector<bool> hardBreaks;
    std::vector<u32> widthBits;
    std::vector<u32> firstGlyphs;
    std::vector<std::vector<u32>> quadBits;
    // The page image each quad of the draw list is drawn with.
    std::vector<const SImageTexture*> drawPages;
    u32 pageMaterials = 0;

    explicit SLayoutResult(const CTextLayout& layout)
    {
        for (u32 l = 0; l < layout.getLineCount(); ++l)
        {
            lines.push_back(core::wideToUtf8(layout.getLines()[l]).c_str());
            hardBreaks.push_back(layout.getHardBreaks()[l]);
            widthBits.push_back(std::bit_cast<u32>(layout.getLineWidth(l)));
            firstGlyphs.push_back(layout.getFirstGlyphOfLine(l));
        }
        for (u32 q = 0; q < layout.getDrawCount(); ++q)
        {
            const video::SQuad2D& quad = layout.getGlyphQuads()[q];
            std::vector<u32> bits;
            for (const video::SVertex& v : quad.vertices)
                for (const f32 f : {v.pos.x, v.pos.y, v.pos.z, v.uv.x, v.uv.y})
                    bits.push_back(std::bit_cast<u32>(f));
            for (const video::SVertex& v : quad.vertices)
                bits.push_back(v.color.color);
            quadBits.push_back(bits);
            drawPages.push_back(layout.getDrawQuad(q).material->getTexture(0));
        }
        pageMaterials = layout.getPageMaterialCount();
    }
    bool operator==(const SLayoutResult&) const = default;
    friend void PrintTo(const SLayoutResult& result, std::ostream* out)
    {
        *out << "lines " << testing::PrintToString(result.lines) << ", width bits "
             << testing::PrintToString(result.widthBits) << ", " << result.quadBits.size() << " quads, draw pages "
             << testing::PrintToString(result.drawPages) << ", " << result.pageMaterials << " page materials";
    }
};
} // namespace

// The pages of a text are drawn in the order the text first uses them,
// whatever order their materials were made in: the draw order is the same in
// every run and for every layout of the same text.
TEST(TextLayout, PagesAreDrawnInTheOrderTheTextFirstUsesThem)
{
    auto font = core::adopt(new CTestFont());
    auto page0 = core::adopt<SAtlasTexture>(makePage(64, 32, "page0"));
    auto page1 = core::adopt<SAtlasTexture>(makePage(128, 64, "page1"));
    font->addPage(page0.get());
    font->addPage(page1.get());
    font->addGlyph(u'a', 8, 16, 0, 0, 0);
    font->addGlyph(u'b', 8, 16, 1, 0, 0);
    const SImageTexture* const a = page0->getImageTexture();
    const SImageTexture* const b = page1->getImageTexture();
    struct SCase
    {
        const char* madeFirst; // the text that makes the page materials
        const char* text;
        std::vector<const SImageTexture*> drawn;
    };
    const SCase cases[] = {
        {"ab", "baa", {b, a, a}},
        {"ba", "aab", {a, a, b}},
        {"ab", "abab", {a, a, b, b}},
        {"ba", "abab", {a, a, b, b}},
    };
    for (const SCase& c : cases)
    {
        CTextLayout layout;
        layout.setFont(font.get());
        layout.setArea(core::vector2df(200.0f, 100.0f));
        layout.setShownText(w(c.madeFirst));
        layout.wrapLines();
        layout.layoutGlyphs(video::SColor(0xFFFFFFFF));
        layout.setShownText(w(c.text));
        layout.wrapLines();
        layout.layoutGlyphs(video::SColor(0xFFFFFFFF));
        ASSERT_EQ(layout.getDrawCount(), c.drawn.size()) << c.madeFirst << " then " << c.text;
        for (u32 q = 0; q < layout.getDrawCount(); ++q)
            EXPECT_EQ(layout.getDrawQuad(q).material->getTexture(0), c.drawn[q])
                << c.madeFirst << " then " << c.text << ", draw " << q;
    }
}

// Text aligned left and top is placed while it wraps; the result must be the
// one the separate passes give, to the bit, whatever the text and settings.
TEST(TextLayout, PlacingWhileWrappingGivesWhatTheSeparatePassesGive)
{
    // Two pages; the space on a page of its own in the second font, so that
    // a space dropped at a break must not make that page's material.
    const auto makeFont = [](bool spaceAlone) {
        auto font = core::adopt(new CTestFont());
        font->addPage(core::adopt(makePage(256, 64, "first")).get());
        font->addPage(core::adopt(makePage(128, 128, "second")).get());
        font->addGlyphs(u"abcdefghijklmnopqrstuvwxyz-.,;:!?", 9.0f, 18.0f);
        SFontGlyph wide;
        wide.page = 1;
        wide.left = 3.0f;
        wide.right = 20.0f;
        wide.bottom = 21.0f;
        wide.width = 17.0f;
        wide.height = 21.0f;
        wide.leadingX = 1.5f;
        wide.leadingY = -2.0f;
        wide.trailingX = 0.75f;
        font->addGlyph(u'W', wide);
        font->addGlyph(u'\u0416', wide); // past the glyph table
        SFontGlyph undrawn = wide;
        undrawn.page = 5; // no such page: measured, never drawn
        font->addGlyph(u'#', undrawn);
        font->addGlyph(u' ', 6.0f, 18.0f, spaceAlone ? 1 : 0, 40.0f, 40.0f);
        font->addPair(u'a', u'W', -3);
        font->addPair(u'W', u'a', 2);
        font->addPair(u'\u0416', u'a', -1);
        font->addPair(u'a', u' ', 4);
        font->setGlobalKerning(core::vector2df(0.25f, 1.0f));
        font->setGlobalBaseline(3.5f);
        return font;
    };
    const char16_t* texts[] = {
        u"",
        u"abc",
        u"the quick brown fox jumps over the lazy dog",
        u"aWa Wa aW \u0416a\u0416 a#b #a a# ##",
        u"  leading spaces and   runs   of spaces   ",
        u"one,two;three:four!five?six-seven.eight",
        u"line\nbreaks\r\nof\rall\n\n kinds \n",
        u"averyveryverylongwordthatcannotbreakanywhereatall then more",
        u" averyveryverylongwordafteraspace",
        u"a a a a a a a a a a a a a a a a a a a a a a a a a a",
    };
    struct SSettings
    {
        bool wordWrap;
        bool charWrap;
        f32 width;
        f32 scale;
        core::vector2df kerning;
    };
    const SSettings settings[] = {
        {false, false, 100.0f, 1.0f, {0.0f, 0.0f}},    {true, false, 100.0f, 1.0f, {0.0f, 0.0f}},
        {true, false, 37.0f, 1.0f, {0.0f, 0.0f}},      {true, true, 50.0f, 1.0f, {0.0f, 0.0f}},
        {true, false, 90.0f, 1.37f, {0.5f, -2.25f}},   {true, false, 0.0f, 1.0f, {0.0f, 0.0f}},
        {true, false, 120.0f, 0.5f, {-1.0f, 3.0f}},
    };
    for (const bool spaceAlone : {false, true})
        for (const char16_t* text : texts)
            for (const SSettings& set : settings)
            {
                const auto font = makeFont(spaceAlone);
                CDictionary dictionary;
                if (set.charWrap)
                    dictionary.setText("IsCharWrapOn", w("true"));
                const auto configure = [&](CTextLayout& layout) {
                    layout.setFont(font.get());
                    layout.setDictionary(&dictionary);
                    layout.setArea(core::vector2df(set.width, 300.0f));
                    layout.setWordWrap(set.wordWrap);
                    layout.setFontScale(set.scale);
                    layout.setKerning(set.kerning);
                    layout.setShownText(core::stringw(text));
                };
                const std::string name = core::wideToUtf8(core::stringw(text)).c_str();
                // Placed while wrapping, then recoloured.
                CTextLayout placed;
                configure(placed);
                placed.wrapLines();
                placed.layoutGlyphs(video::SColor(0xFF102030));
                placed.layoutGlyphs(video::SColor(0x80FFEEDD));
                // The same lines placed by the glyph pass alone.
                CTextLayout separate;
                configure(separate);
                separate.wrapLines();
                separate.setTextMaterial(separate.getTextMaterial());
                separate.layoutGlyphs(video::SColor(0x80FFEEDD));
                EXPECT_EQ(SLayoutResult(placed), SLayoutResult(separate))
                    << name << " width " << set.width << " scale " << set.scale;
                // The lines as wrapping alone finds them (centred vertically,
                // which places nothing while wrapping).
                CTextLayout wrapped;
                configure(wrapped);
                wrapped.setVerticalAlignment(2);
                wrapped.wrapLines();
                wrapped.layoutGlyphs(video::SColor(0x80FFEEDD));
                const SLayoutResult a(placed);
                const SLayoutResult b(wrapped);
                EXPECT_EQ(a.lines, b.lines) << name;
                EXPECT_EQ(a.hardBreaks, b.hardBreaks) << name;
                EXPECT_EQ(a.widthBits, b.widthBits) << name;
                EXPECT_EQ(a.firstGlyphs, b.firstGlyphs) << name;
                EXPECT_EQ(a.pageMaterials, b.pageMaterials) << name;
            }
}

// What the placing while wrapping read must still hold when the glyph pass
// comes: a setting or the font changed in between lays the text out again.
TEST(TextLayout, GlyphPassLaysOutAgainWhenWhatThePlacingReadChanged)
{
    SLayout t(200.0f);
    // "A" has no glyph until the last change: it is drawn as the space.
    t.layout.setShownText(w("abA abA"));
    const auto relaidEqualsFresh = [&t](const char* what, const std::function<void(CTextLayout&)>& change) {
        t.layout.setFontScale(1.0f);
        t.layout.setKerning(core::vector2df(0.0f, 0.0f));
        t.layout.setVerticalAlignment(1);
        t.layout.wrapLines();
        change(t.layout);
        t.layout.layoutGlyphs(video::SColor(0xFFFFFFFF));
        const SLayoutResult after(t.layout);
        t.layout.wrapLines();
        t.layout.setTextMaterial(t.layout.getTextMaterial());
        t.layout.layoutGlyphs(video::SColor(0xFFFFFFFF));
        EXPECT_EQ(after, SLayoutResult(t.layout)) << what;
    };
    relaidEqualsFresh("scale", [](CTextLayout& l) { l.setFontScale(2.0f); });
    relaidEqualsFresh("spacing", [](CTextLayout& l) { l.setKerning(core::vector2df(3.0f, 0.0f)); });
    relaidEqualsFresh("line spacing", [](CTextLayout& l) { l.setKerning(core::vector2df(0.0f, 5.0f)); });
    CTestFont* font = t.font.get();
    // A pair whose first character began none: its row is new.
    relaidEqualsFresh("kerning pair", [font](CTextLayout&) { font->addPair(u'a', u'b', 4); });
    EXPECT_EQ(t.quadLeft(1) - t.quadLeft(0), 14.0f);
    relaidEqualsFresh("baseline", [font](CTextLayout&) { font->setGlobalBaseline(7.0f); });
    relaidEqualsFresh("global kerning", [font](CTextLayout&) { font->setGlobalKerning(core::vector2df(1.0f, 2.0f)); });
    relaidEqualsFresh("glyph", [font](CTextLayout&) { font->addGlyph(u'A', 30.0f, 20.0f, 0, 400.0f, 0.0f); });
    // The new glyph is drawn: 30 wide after "ab" (10 each, spacing 1 each).
    EXPECT_EQ(t.layout.getGlyphQuads()[2].vertices[1].pos.x - t.layout.getGlyphQuads()[2].vertices[0].pos.x, 31.0f);
}
} // namespace ketra::scene::test
