/*
 * Finds glyphs and kerning for characters, measures text blocks, and caches layout data per scale
 * and spacing. Filling the font through indexGlyph and setKerningPair moves a revision number;
 * layoutTableHolds compares those numbers and the page textures with what a cached table recorded,
 * and findLayoutGlyphs makes a table again when they differ or when none exists for the scale and
 * spacing.
 */
#include "engine/content/FontBase.h"

#include "engine/content/AtlasTexture.h"
#include "engine/core/PropertyContainer.h"
#include "engine/core/PropertyDataValues.h"
#include "engine/video/ImageTexture.h"
#include "engine/video/Texture.h"

#include <bit>

namespace ketra::scene
{
namespace
{
// Stands in for the glyph of a font that has none: measures as nothing and
// lies on no page, so it is never drawn.
const SFontGlyph& emptyGlyph()
{
    static const SFontGlyph glyph = [] {
        SFontGlyph g;
        // Set because a glyph's page defaults to 0, which would name a real page.
        g.page = -1;
        return g;
    }();
    return glyph;
}

// Baselines closer to 0 than this are not written.
constexpr f32 kBaselineTolerance = 0.000001f;
} // namespace

CFontBase::CFontBase(const content::SContentRef& ref) : content::IContentObject(ref, content::CONTENT_SHARED)
{
    // The glyph table has no initialiser of its own, and it needs -1 for "none" because 0 is a
    // valid glyph index.
    clearGlyphIndex();
    // The row of zeros must exist before the first lookup: getKerning reads the flat table without
    // a size check, and every character starts on row 0.
    for (u32 i = 0; i < kFlatKerningSize; ++i)
    {
        m_flatKerning.push_back(0);
        m_flatKerningAmounts.push_back(0.0f);
    }
}

CFontBase::~CFontBase() = default;

void CFontBase::saveProperties(CPropertyContainer* container) const
{
    if (!container)
        return;
    // A value left out here leaves the field untouched in loadProperties, which in a new font
    // means zero.
    if (m_globalKerning.x != 0.0f || m_globalKerning.y != 0.0f)
        container->setVector2d("GlobalKerning", m_globalKerning);
    if (m_globalBaseline < -kBaselineTolerance || m_globalBaseline > kBaselineTolerance)
        container->setFloat("GlobalBaseline", m_globalBaseline);
}

void CFontBase::loadProperties(const CPropertyContainer* container)
{
    if (!container)
        return;
    if (container->contains("GlobalKerning"))
        m_globalKerning = container->getVector2d("GlobalKerning");
    if (container->contains("GlobalBaseline"))
        m_globalBaseline = container->getFloat("GlobalBaseline");
}

void CFontBase::indexGlyph(u32 character, s32 index)
{
    // Moves even when the character keeps its earlier glyph; that costs a table rebuild at most.
    ++m_glyphRevision;
    if (character < kGlyphTableSize)
    {
        if (m_glyphTable[character] < 0)
            m_glyphTable[character] = index;
    }
    else
        m_glyphIndex.insert(character, index);
}

void CFontBase::clearGlyphIndex()
{
    ++m_glyphRevision;
    m_glyphIndex.clear();
    for (s32& index : m_glyphTable)
        index = -1;
}

s32 CFontBase::findGlyphIndex(u32 character) const
{
    if (character < kGlyphTableSize)
        return m_glyphTable[character];
    const auto* node = m_glyphIndex.findNode(character);
    return node ? node->getValue() : -1;
}

const SFontGlyph& CFontBase::getGlyph(c16 character) const
{
    s32 index = findGlyphIndex(character);
    if (index < 0)
        index = m_defaultGlyph;
    // Checked after the fallback, so it also covers a default index that points nowhere, such as 0
    // in a font without glyphs.
    if (index < 0 || static_cast<u32>(index) >= m_glyphs.size())
        return emptyGlyph();
    return m_glyphs[static_cast<u32>(index)];
}

void CFontBase::setKerningPair(u32 first, u32 second, s32 amount)
{
    m_kerningPairs.set(pairKey(first, second), amount);
    // Character 65 sets bit 1 of word 1. Character 1089, 1024 further on, shares that bit; sharing
    // only costs a search that finds nothing, never a wrong amount.
    m_kerningFirsts[(first >> 6) & (kKerningFirstWords - 1)] |= u64(1) << (first & 63);
    ++m_kerningRevision;
    if (first >= kFlatKerningSize || second >= kFlatKerningSize)
        return;
    if (m_flatKerningRowOf[first] == 0)
    {
        // The first pair ever set finds one row, the zeros, and so gets row 1: (65, 86) lands at 1
        // * 128 + 86 = 214. At most 128 rows follow the zeros, so the number fits in a u8.
        const u32 rows = m_flatKerning.size() / kFlatKerningSize;
        for (u32 i = 0; i < kFlatKerningSize; ++i)
        {
            // Growing may move the amounts that layout tables point into; the revision raised
            // above keeps those tables from being used again.
            m_flatKerning.push_back(0);
            m_flatKerningAmounts.push_back(0.0f);
        }
        m_flatKerningRowOf[first] = static_cast<u8>(rows);
    }
    m_flatKerning[m_flatKerningRowOf[first] * kFlatKerningSize + second] = amount;
    m_flatKerningAmounts[m_flatKerningRowOf[first] * kFlatKerningSize + second] = static_cast<f32>(amount);
}

s32 CFontBase::findKerning(c16 first, c16 second) const
{
    const auto* node = m_kerningPairs.findNode(pairKey(first, second));
    return node ? node->getValue() : 0;
}

// Only the x of the global kerning counts, as no layout glyph uses y. Glyph values are not
// compared, so changing a glyph in place goes unnoticed unless the index is touched as well.
bool CFontBase::layoutTableHolds(const SLayoutGlyphTable& table) const
{
    if (table.globalKerning != std::bit_cast<u32>(m_globalKerning.x) || table.glyphRevision != m_glyphRevision ||
        table.kerningRevision != m_kerningRevision ||
        table.glyphCount != m_glyphs.size() || table.defaultGlyph != m_defaultGlyph ||
        table.pages.size() != m_pages.size())
        return false;
    for (u32 p = 0; p < m_pages.size(); ++p)
    {
        const SLayoutPage& seen = table.pages[p];
        SAtlasTexture* page = m_pages[p].get();
        SImageTexture* image = page ? page->getImageTexture() : nullptr;
        video::ITexture* texture = image ? image->getTexture() : nullptr;
        // A page whose image or texture was swapped, loaded or dropped since makes the table
        // stale, because its texture coordinates were divided by the old size.
        if (page != seen.page || image != seen.image || texture != seen.texture)
            return false;
        if (texture)
        {
            const core::dimension2di& size = texture->getSize();
            if (size.width != seen.width || size.height != seen.height)
                return false;
        }
    }
    return true;
}

const SLayoutGlyphTable& CFontBase::findLayoutGlyphs(f32 scale, f32 spacing) const
{
    // Compared as bits, so a NaN still matches itself; 0 and -0 count as different and merely get
    // separate tables.
    const u32 scaleBits = std::bit_cast<u32>(scale);
    const u32 spacingBits = std::bit_cast<u32>(spacing);
    for (const auto& table : m_layoutTables)
        if (table && table->scale == scaleBits && table->spacing == spacingBits)
        {
            if (layoutTableHolds(*table))
            {
                m_lastLayoutTable = table.get();
                return *table;
            }
            // No two slots share a scale and spacing, so a stale match ends the search.
            break;
        }
    // Made again in the slot of the same scale and spacing, else in turn.
    u32 slot = m_nextLayoutTable;
    for (u32 t = 0; t < kLayoutTables; ++t)
        if (m_layoutTables[t] && m_layoutTables[t]->scale == scaleBits && m_layoutTables[t]->spacing == spacingBits)
            slot = t;
    // The turn advances only when its own slot is used: from 3 it goes back to 0. Remaking a table
    // in another slot leaves the turn alone.
    if (slot == m_nextLayoutTable)
        m_nextLayoutTable = (m_nextLayoutTable + 1) % kLayoutTables;
    if (!m_layoutTables[slot])
        m_layoutTables[slot] = std::make_unique<SLayoutGlyphTable>();
    SLayoutGlyphTable& table = *m_layoutTables[slot];
    table.scale = scaleBits;
    table.spacing = spacingBits;
    table.globalKerning = std::bit_cast<u32>(m_globalKerning.x);
    table.glyphRevision = m_glyphRevision;
    table.kerningRevision = m_kerningRevision;
    table.kerning = m_flatKerningAmounts.const_pointer();
    table.builds = ++m_layoutTableBuilds;
    table.glyphCount = m_glyphs.size();
    table.defaultGlyph = m_defaultGlyph;
    table.pages.set_used(0);
    for (u32 p = 0; p < m_pages.size(); ++p)
    {
        SLayoutPage seen;
        seen.page = m_pages[p].get();
        seen.image = seen.page ? seen.page->getImageTexture() : nullptr;
        video::ITexture* texture = seen.image ? seen.image->getTexture() : nullptr;
        seen.texture = texture;
        if (texture)
        {
            const core::dimension2di& size = texture->getSize();
            seen.width = size.width;
            seen.height = size.height;
            seen.drawable = size.width > 0 && size.height > 0;
        }
        table.pages.push_back(seen);
    }
    // The pages must be complete by now, since makeLayoutGlyph reads their sizes and drawable
    // flags from the table.
    for (u32 c = 0; c < SLayoutGlyphTable::kCount; ++c)
    {
        makeLayoutGlyph(static_cast<c16>(c), scale, spacing, table, table.glyphs[c]);
        if (c < kFlatKerningSize)
            table.glyphs[c].kerningRow = m_flatKerningRowOf[c] * kFlatKerningSize;
    }
    // Slots are reused but never emptied, so this plain pointer stays valid as long as the font.
    m_lastLayoutTable = &table;
    return table;
}

void CFontBase::makeLayoutGlyph(c16 character, f32 scale, f32 spacing, const SLayoutGlyphTable& table,
                                SLayoutGlyph& out) const
{
    const SFontGlyph& glyph = getGlyph(character);
    out = SLayoutGlyph();
    out.page = glyph.page;
    // Set before the page check, so a character that cannot be drawn still takes its room in
    // wrapping, while its other measures stay 0.
    out.wrapStep = scale * (spacing + getCharDimension(character, false).x);
    if (glyph.page < 0 || static_cast<u32>(glyph.page) >= table.pages.size() ||
        !table.pages[static_cast<u32>(glyph.page)].drawable)
        return;
    const SLayoutPage& page = table.pages[static_cast<u32>(glyph.page)];
    const f32 tw = static_cast<f32>(page.width);
    const f32 th = static_cast<f32>(page.height);
    out.leading = scale * glyph.leadingX;
    out.offsetY = scale * glyph.leadingY;
    out.width = scale * glyph.width;
    out.height = scale * glyph.height;
    // Widened by half a texel on each side: left 10 and right 18 on a page 256 wide give 9.5 / 256
    // and 18.5 / 256. The drawable check above rules out a division by zero.
    out.uL = (glyph.left - 0.5f) / tw;
    out.uR = (glyph.right + 0.5f) / tw;
    out.vT = (glyph.top - 0.5f) / th;
    out.vB = (glyph.bottom + 0.5f) / th;
    // Left unscaled and without the leading, unlike wrapStep. With scale 2, spacing 1, leading 1,
    // width 8, trailing 1 and no global kerning, step is 10 and wrapStep is 22.
    out.step = spacing + glyph.trailingX + glyph.width + m_globalKerning.x;
}

SAtlasTexture* CFontBase::getPage(s32 index) const
{
    if (index < 0 || static_cast<u32>(index) >= m_pages.size())
        return nullptr;
    return m_pages[static_cast<u32>(index)].get();
}

core::vector2df CFontBase::getCharDimension(c16 character, bool raw) const
{
    const SFontGlyph& glyph = getGlyph(character);
    core::vector2df size(glyph.width, glyph.height);
    if (!raw)
        size.x = glyph.leadingX + glyph.width + glyph.trailingX + m_globalKerning.x;
    return size;
}

core::vector2df CFontBase::getDimension(const core::stringw& text, const core::vector2df& spacing) const
{
    const f32 stepX = m_globalKerning.x + spacing.x;
    const f32 stepY = m_globalKerning.y + spacing.y;
    // Starts at one line, so an empty text measures 0 by the line height.
    core::vector2df result(0.0f, m_lineHeight);
    f32 width = 0.0f;
    u32 glyphs = 0;
    // Each glyph adds a step after itself, and the line's last one is taken back: two glyphs of
    // advance 10 with a step of 2 give 24 - 2 = 22. An empty line has no step to take back.
    const auto endLine = [&] {
        result.y += stepY + m_lineHeight;
        if (glyphs > 0)
            width -= stepX;
        if (width > result.x)
            result.x = width;
        width = 0.0f;
        glyphs = 0;
    };
    const c16* p = text.c_str();
    for (; *p; ++p)
    {
        const c16 c = *p;
        if (c == u'\r')
        {
            // A "\r\n" pair is one line break; either character alone is one too.
            if (p[1] == u'\n')
                ++p;
            endLine();
        }
        else if (c == u'\n')
            endLine();
        else
        {
            const SFontGlyph& glyph = getGlyph(c);
            width += glyph.leadingX + glyph.width + glyph.trailingX + stepX;
            if (p[1])
                width += static_cast<f32>(getKerning(c, p[1]));
            ++glyphs;
        }
    }
    // The last line is closed without endLine, which would add another line's height.
    if (glyphs > 0)
        width -= stepX;
    if (width > result.x)
        result.x = width;
    return result;
}
} // namespace ketra::scene
