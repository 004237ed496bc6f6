#pragma once

#include "engine/core/ContentObject.h"
#include "engine/core/Array.h"
#include "engine/core/Map.h"
#include "engine/core/RefPtr.h"
#include "engine/core/String.h"
#include "engine/core/Vector2d.h"
#include "engine/io/SerializableObject.h"

#include <bit>
#include <memory>

namespace ketra
{
class CPropertyContainer;
namespace io
{
class IXmlReader;
class IXmlWriter;
} // namespace io
} // namespace ketra

namespace ketra::scene
{
struct SAtlasTexture;
struct SImageTexture;

// One glyph: its rectangle on its page texture in texture pixels, the space
// before it (x) and above it (y), the space after it (x) and below it (y).
struct SFontGlyph
{
    s32 page = 0;
    f32 left = 0.0f;
    f32 top = 0.0f;
    f32 right = 0.0f;
    f32 bottom = 0.0f;
    f32 leadingX = 0.0f;
    f32 leadingY = 0.0f;
    f32 trailingX = 0.0f;
    f32 trailingY = 0.0f;
    f32 width = 0.0f;
    f32 height = 0.0f;
};

// What laying out a character reads of its glyph at one scale and one
// spacing: its quad's corners from the pen (scaled), its texture
// coordinates, the pen's step after it before the pair's kerning and the
// scale, and the room the wrapping gives it (its advance and the spacing,
// scaled).  The texture coordinates hold only on a drawable page.
struct SLayoutGlyph
{
    s32 page = -1;
    f32 leading = 0.0f, offsetY = 0.0f, width = 0.0f, height = 0.0f;
    f32 uL = 0.0f, uR = 0.0f, vT = 0.0f, vB = 0.0f;
    f32 step = 0.0f;
    f32 wrapStep = 0.0f;
    // Where the character's row of the table's kerning amounts starts (the
    // row of zeros for a character that begins no pair); read only for
    // pairs of two characters below SLayoutGlyphTable::kKerningSize.
    u32 kerningRow = 0;
};

// A page as the layout glyphs saw it: drawable when it has a texture of a
// size.
struct SLayoutPage
{
    SAtlasTexture* page = nullptr;
    SImageTexture* image = nullptr;
    const void* texture = nullptr;
    s32 width = 0;
    s32 height = 0;
    bool drawable = false;
};

// The layout glyphs of the characters below kCount, and the pages.
struct SLayoutGlyphTable
{
    static constexpr u32 kCount = 256;
    // Pairs of two characters below this are read from kerning.
    static constexpr u32 kKerningSize = 128;
    u32 scale = 0;
    u32 spacing = 0;
    u32 globalKerning = 0;
    u32 glyphRevision = 0;
    u32 kerningRevision = 0;
    // The font's kerning amounts as floats, a row of kKerningSize per first
    // character (SLayoutGlyph::kerningRow); the font's storage, valid while
    // the table holds.
    const f32* kerning = nullptr;
    // Changes whenever the table is made again (the object stays in place).
    u32 builds = 0;
    u32 glyphCount = 0;
    s32 defaultGlyph = 0;
    core::array<SLayoutPage> pages;
    SLayoutGlyph glyphs[kCount];
};

// Glyph tables of a font on one or more page textures, with kerning pairs,
// and the measuring of texts.  Fonts are shared content: one object per
// font file, read-only once loaded.
class CFontBase : public io::ISerializableObject, public content::IContentObject
{
public:
    static constexpr u32 CONTENT_TYPE = content::CT_FONT;

    explicit CFontBase(const content::SContentRef& ref);
    ~CFontBase() override;

    CFontBase(const CFontBase&) = delete;
    CFontBase& operator=(const CFontBase&) = delete;

    u32 getContentType() const override { return CONTENT_TYPE; }

    // "GlobalKerning" (when not zero) and "GlobalBaseline" (when not about 0).
    void saveProperties(CPropertyContainer* container) const override;
    // Present values replace the fields; a value of another type reads as 0.
    void loadProperties(const CPropertyContainer* container) override;
    // (width, height) of the character's glyph; without raw the width is the
    // character's advance (leading + width + trailing + global kerning x).
    virtual core::vector2df getCharDimension(c16 character, bool raw) const;
    // Size of a text block: the widest line without the step after its last
    // glyph, and one line height per line plus the line step between lines.
    virtual core::vector2df getDimension(const core::stringw& text, const core::vector2df& spacing) const;
    virtual void load(io::IXmlReader* reader, u32 parameter) = 0;
    virtual void save(io::IXmlWriter* writer, u32 parameter) = 0;

    // Whether the font has a glyph of its own for the character (else the
    // default glyph stands in for it).
    bool hasGlyph(u32 character) const { return findGlyphIndex(character) >= 0; }
    // The character's glyph, else the default glyph; a font without glyphs
    // answers an empty glyph on no page.
    const SFontGlyph& getGlyph(c16 character) const;
    // Kerning of the pair in pixels, 0 when the pair has none.  Pairs of
    // two ASCII characters are read from a flat table; of the others, most
    // begin no pair and are answered without a search.
    s32 getKerning(c16 first, c16 second) const
    {
        if ((first | second) < kFlatKerningSize) [[likely]]
            return m_flatKerning[m_flatKerningRowOf[first] * kFlatKerningSize + second];
        if (!((m_kerningFirsts[(first >> 6) & (kKerningFirstWords - 1)] >> (first & 63)) & 1))
            return 0;
        return findKerning(first, second);
    }

    const core::vector2df& getGlobalKerning() const { return m_globalKerning; }
    void setGlobalKerning(const core::vector2df& kerning) { m_globalKerning = kerning; }
    f32 getGlobalBaseline() const { return m_globalBaseline; }
    void setGlobalBaseline(f32 baseline) { m_globalBaseline = baseline; }
    f32 getLineHeight() const { return m_lineHeight; }

    u32 getPageCount() const { return m_pages.size(); }
    // Null for a page that did not load or an index out of range.
    SAtlasTexture* getPage(s32 index) const;
    u32 getGlyphCount() const { return m_glyphs.size(); }
    // Changes whenever a character is given a glyph or the index is
    // cleared: tables made from the glyphs are stale once it moves.
    u32 getGlyphRevision() const { return m_glyphRevision; }
    s32 getDefaultGlyph() const { return m_defaultGlyph; }

    // The layout glyphs of the characters below SLayoutGlyphTable::kCount
    // at the scale and spacing, made once and kept while the glyphs, the
    // global kerning and the pages stay as they were.  The table holds
    // until the next call.
    const SLayoutGlyphTable& getLayoutGlyphs(f32 scale, f32 spacing) const
    {
        // The table answered last, first: a font is mostly laid out at one
        // scale and spacing.
        const SLayoutGlyphTable* last = m_lastLayoutTable;
        if (last && last->scale == std::bit_cast<u32>(scale) && last->spacing == std::bit_cast<u32>(spacing) &&
            layoutTableHolds(*last)) [[likely]]
            return *last;
        return findLayoutGlyphs(scale, spacing);
    }
    // The layout glyph of any character, with the table's pages.
    void makeLayoutGlyph(c16 character, f32 scale, f32 spacing, const SLayoutGlyphTable& table,
                         SLayoutGlyph& out) const;

protected:
    static u64 pairKey(u32 first, u32 second) { return (static_cast<u64>(first) << 32) | second; }
    // Adds or replaces a kerning pair.
    void setKerningPair(u32 first, u32 second, s32 amount);
    // Gives the character the glyph of m_glyphs at the index; the first
    // index given for a character is the one it keeps.
    void indexGlyph(u32 character, s32 index);
    void clearGlyphIndex();
    // The index given for the character, -1 when none was.
    s32 findGlyphIndex(u32 character) const;

    core::vector2df m_globalKerning{0.0f, 0.0f};
    f32 m_globalBaseline = 0.0f;
    f32 m_lineHeight = 0.0f;
    core::array<core::ref_ptr<SAtlasTexture>> m_pages;
    core::array<SFontGlyph> m_glyphs;
    s32 m_defaultGlyph = 0;

private:
    s32 findKerning(c16 first, c16 second) const;
    // Whether the table was made from the glyphs, kerning pairs and pages
    // as they are now (its scale and spacing aside).
    bool layoutTableHolds(const SLayoutGlyphTable& table) const;
    const SLayoutGlyphTable& findLayoutGlyphs(f32 scale, f32 spacing) const;

    // Layout glyph tables of the last scales and spacings asked for.
    static constexpr u32 kLayoutTables = 4;
    mutable std::unique_ptr<SLayoutGlyphTable> m_layoutTables[kLayoutTables];
    mutable u32 m_nextLayoutTable = 0;
    mutable u32 m_layoutTableBuilds = 0;
    mutable const SLayoutGlyphTable* m_lastLayoutTable = nullptr;

    // Characters past the table, by character; those in it, by their code.
    static constexpr u32 kGlyphTableSize = 128;
    core::map<u32, s32> m_glyphIndex;
    s32 m_glyphTable[kGlyphTableSize];
    u32 m_glyphRevision = 0;

    // Keyed by (first << 32 | second): ordered by first, then second.
    core::map<u64, s32> m_kerningPairs;
    // One bit per first character of a pair, folded onto 1024 bits: a clear
    // bit means no pair begins with the character.
    static constexpr u32 kKerningFirstWords = 16;
    u64 m_kerningFirsts[kKerningFirstWords] = {};
    // The pairs of two characters below kFlatKerningSize again: a row of
    // amounts (by second character) for each first character that begins
    // one, after a first row of zeros; m_flatKerningRowOf holds the row's
    // number, 0 (the zeros) for a character that begins none.
    static constexpr u32 kFlatKerningSize = SLayoutGlyphTable::kKerningSize;
    u8 m_flatKerningRowOf[kFlatKerningSize] = {};
    core::array<s32> m_flatKerning;
    // The same amounts as floats, for the layout glyph tables.
    core::array<f32> m_flatKerningAmounts;
    // Changes whenever a pair is set: tables that point into the amounts
    // are stale once it moves.
    u32 m_kerningRevision = 0;
};
} // namespace ketra::scene
