#include "engine/scene/TextLayout.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/content/AtlasTexture.h"
#include "engine/content/Dictionary.h"
#include "engine/content/FontBase.h"
#include "engine/video/ImageTexture.h"
#include "engine/core/MathUtil.h"
#include "engine/video/Texture.h"

namespace ketra::scene
{
namespace
{
bool isLineBreak(c16 c)
{
    return c == u'\r' || c == u'\n';
}

f32 roundHalfUp(f32 value)
{
    return std::floor(value + 0.5f);
}

const c16 kDefaultPunctuation[] = u"-.,;:!?";

// What a character is to the wrapping.
enum EWrapKind : u8
{
    KIND_UNKNOWN,
    KIND_PLAIN,
    KIND_SPACE,
    // The line may end after it (a punctuation mark, or any character when
    // every character may end a line).
    KIND_MARK,
    KIND_LINE_BREAK,
};

// The quad of a glyph whose box starts at (left, top); written whole, at
// once: a quad constructed empty and then written costs more than the
// arithmetic.
//
// Every vertex has z = 0 beside its colour: the two go as one 8-byte word,
// made once per text (zAndColor).
struct SZAndColor
{
    f32 z;
    video::SColor color;
};
static_assert(offsetof(video::SVertex, color) == offsetof(video::SVertex, pos) + 3 * sizeof(f32) &&
              sizeof(SZAndColor) == 8);

[[gnu::always_inline]] inline void writeGlyphQuad(video::SQuad2D& quad, const video::CRenderMaterial* material,
                                                  const SLayoutGlyph& glyph, f32 left, f32 top, f32 baseline,
                                                  u64 zAndColor)
{
    const f32 right = left + glyph.width;
    const f32 bottom = top + glyph.height;
    video::SQuad2D built{material,
                         {video::SVertex(left - 0.5f, baseline + top - 0.5f, 0.0f, video::SColor(), glyph.uL, glyph.vT),
                          video::SVertex(right + 0.5f, baseline + top - 0.5f, 0.0f, video::SColor(), glyph.uR, glyph.vT),
                          video::SVertex(right + 0.5f, baseline + bottom + 0.5f, 0.0f, video::SColor(), glyph.uR, glyph.vB),
                          video::SVertex(left - 0.5f, baseline + bottom + 0.5f, 0.0f, video::SColor(), glyph.uL, glyph.vB)}};
    for (video::SVertex& vertex : built.vertices)
        std::memcpy(&vertex.pos.z, &zAndColor, sizeof zAndColor);
    quad = built;
}

// The characters a trimmed line loses at its ends.
bool isTrimmed(c16 c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

} // namespace

CTextLayout::CTextLayout()
{
    m_textMaterial.materialType = video::EMT_SPRITE_COLOR_MODULATE;
    m_textMaterial.layerCount = 1;
    m_textMaterial.layers[0].textureWrap = video::ETC_CLAMP_TO_BORDER;
    m_textMaterial.layers[0].bilinearFilter = 1;
    m_textMaterial.layers[0].trilinearFilter = 0;
    m_textMaterial.layers[0].anisotropicFilter = 0;
    m_textMaterial.gouraudShading = 0;
    m_textMaterial.lighting = 0;
    m_textMaterial.zWriteEnable = 0;
    m_textMaterial.zBuffer = 0;
}

CTextLayout::~CTextLayout()
{
    clearPageMaterials();
}

void CTextLayout::setFont(CFontBase* font)
{
    if (font == m_font.get())
        return;
    m_font.reset(font);
    clearPageMaterials();
    m_placed = false;
}

void CTextLayout::clearPageMaterials()
{
    m_pageMaterials.clear();
    m_ownedPageMaterials.clear();
    m_lastPageImage = nullptr;
    m_lastPageMaterial = nullptr;
}

void CTextLayout::writeLines() const
{
    const u32 lineCount = m_lineRuns.size();
    if (m_lines.size() > lineCount)
        m_lines.set_used(lineCount);
    for (u32 l = 0; l < lineCount; ++l)
    {
        if (l == m_lines.size())
            m_lines.push_back(core::stringw());
        if (m_lineRuns[l].length == 0)
            m_lines[l].assign(u"", 0);
        else
            m_lines[l].assign(m_shownText.c_str() + m_lineRuns[l].start, m_lineRuns[l].length);
    }
    m_linesPending = false;
}

bool CTextLayout::isListedMark(c16 c) const
{
    for (u32 k = 0; k < m_marks.size(); ++k)
        if (m_marks[k] == c)
            return true;
    return false;
}

const video::CRenderMaterial* CTextLayout::pageMaterialOf(const SLayoutPage& page)
{
    if (page.image == m_lastPageImage && m_lastPageMaterial) [[likely]]
        return m_lastPageMaterial;
    video::CRenderMaterial* material = getPageMaterial(page.image);
    // Kept only once it has its texture: a material without one is made
    // again from the text material at its next use.
    const bool settled = material->layerCount > 0 && material->getTexture(0);
    m_lastPageImage = settled ? page.image : nullptr;
    m_lastPageMaterial = settled ? material : nullptr;
    return material;
}

[[gnu::always_inline]] inline u8 CTextLayout::wrapKindOf(c16 c) const
{
    if (isLineBreak(c))
        return KIND_LINE_BREAK;
    if (c == u' ')
        return KIND_SPACE;
    if (m_charWrap)
        return KIND_MARK;
    if (c < 128)
        return m_asciiMarks[c] ? KIND_MARK : KIND_PLAIN;
    return isListedMark(c) ? KIND_MARK : KIND_PLAIN;
}

video::CRenderMaterial* CTextLayout::getPageMaterial(SImageTexture* texture)
{
    video::CRenderMaterial* material = nullptr;
    if (auto* node = m_pageMaterials.findNode(texture))
        material = node->getValue();
    else
    {
        material = m_ownedPageMaterials.emplace_back(std::make_unique<video::CRenderMaterial>(m_textMaterial)).get();
        m_pageMaterials.insert(texture, material);
        if (material->layerCount > 0)
            material->setTexture(0, texture);
        return material;
    }
    if (material->layerCount == 0 || !material->getTexture(0))
    {
        *material = m_textMaterial;
        if (material->layerCount > 0)
            material->setTexture(0, texture);
    }
    return material;
}

// ---- wrapping --------------------------------------------------------------

void CTextLayout::readWrapSettings()
{
    m_charWrap = false;
    m_marks = kDefaultPunctuation;
    if (m_dictionary)
    {
        m_charWrap = m_dictionary->getText("IsCharWrapOn") == u"true";
        const core::stringw givenMarks = m_dictionary->getText("PunctuationMarks");
        if (givenMarks != u"%PunctuationMarks%")
            m_marks = givenMarks;
    }
    for (bool& mark : m_asciiMarks)
        mark = false;
    for (u32 k = 0; k < m_marks.size(); ++k)
        if (m_marks[k] < 128)
            m_asciiMarks[m_marks[k]] = true;
    m_wrapSettingsRead = true;
    for (u32 c = 0; c < 256; ++c)
        m_wrapKinds[c] = wrapKindOf(static_cast<c16>(c));
    m_wrapDictionary = m_dictionary;
    m_wrapRevision = m_dictionary ? m_dictionary->getRevision() : 0;
}

void CTextLayout::wrapLines()
{
    if (!m_wrapSettingsRead || m_dictionary != m_wrapDictionary ||
        (m_dictionary && m_dictionary->getRevision() != m_wrapRevision))
        readWrapSettings();
    m_placed = false;
    if (m_font && placesWhileWrapping() && wrapAndPlace())
        return;

    // Every line is a run of the shown text; the line texts are written
    // only when asked for.
    m_hardBreaks.set_used(0);
    m_lineRuns.set_used(0);
    m_hardBreaks.push_back(false);

    const core::stringw& text = m_shownText;
    const c16* chars = text.c_str();
    const u32 length = text.size();
    const bool measuring = m_wordWrap && m_font;
    const f32 areaWidth = m_area.x;
    const SLayoutGlyph* glyphs =
        measuring ? m_font->getLayoutGlyphs(m_scale, m_kerning.x).glyphs : nullptr;
    f32 x = 0.0f;
    // Characters the line keeps when broken here, less one; 0: none.
    u32 breakPoint = 0;
    u32 resume = 0;
    // The current line: lineLength characters of the text from lineStart.
    u32 lineStart = 0;
    u32 lineLength = 0;

    u32 i = 0;
    while (i < length)
    {
        const c16 c = chars[i];
        const u8 kind = c < 256 ? m_wrapKinds[c] : wrapKindOf(c);

        bool newLine = false;
        if (kind == KIND_LINE_BREAK) [[unlikely]]
        {
            m_hardBreaks.getLast() = true;
            if (c == u'\r' && i + 1 < length && chars[i + 1] == u'\n')
                ++i;
            // A line break takes no room: measuring it would wrap a line
            // that fits and mark the wrong line as ending in a break.
            newLine = true;
        }
        else if (measuring)
        {
            if (c < SLayoutGlyphTable::kCount) [[likely]]
                x += glyphs[c].wrapStep;
            else
                x += m_scale * (m_kerning.x + m_font->getCharDimension(c, false).x);
            if (x > areaWidth && breakPoint != 0) [[unlikely]]
            {
                if (breakPoint + 1 < lineLength)
                    lineLength = breakPoint + 1;
                i = resume;
                newLine = true;
            }
            else if (kind == KIND_SPACE)
            {
                // The line would end before the space.
                breakPoint = lineLength - 1;
                resume = i;
            }
            else if (kind == KIND_MARK)
            {
                // The line would end after the character.
                breakPoint = lineLength;
                resume = i;
            }
        }

        if (!newLine) [[likely]]
        {
            if (lineLength == 0)
                lineStart = i;
            ++lineLength;
            ++i;
            continue;
        }
        m_lineRuns.push_back(SLineRun{lineStart, lineLength});
        lineLength = 0;
        m_hardBreaks.push_back(false);
        x = 0.0f;
        breakPoint = 0;
        // One space after a break is dropped.
        if (i + 1 < length && chars[i + 1] == u' ')
            ++i;
        ++i;
    }
    m_lineRuns.push_back(SLineRun{lineStart, lineLength});

    if (m_horizontalAlignment == ALIGN_CENTER || m_horizontalAlignment == ALIGN_JUSTIFY)
        for (SLineRun& run : m_lineRuns)
        {
            while (run.length > 0 && isTrimmed(chars[run.start]))
            {
                ++run.start;
                --run.length;
            }
            while (run.length > 0 && isTrimmed(chars[run.start + run.length - 1]))
                --run.length;
        }
    m_linesPending = true;
}

// ---- glyph placement -------------------------------------------------------

bool CTextLayout::placesWhileWrapping() const
{
    return m_horizontalAlignment != ALIGN_CENTER && m_horizontalAlignment != ALIGN_RIGHT &&
           m_horizontalAlignment != ALIGN_JUSTIFY && m_verticalAlignment != 2 && m_verticalAlignment != 3;
}

bool CTextLayout::placedQuadsHold(const SLayoutGlyphTable& table) const
{
    return m_font.get() == m_placedFont && &table == m_placedTable && table.builds == m_placedTableBuilds &&
           placesWhileWrapping() && m_horizontalAlignment == m_placedHorizontalAlignment &&
           m_verticalAlignment == m_placedVerticalAlignment && std::bit_cast<u32>(m_scale) == m_placedScale &&
           std::bit_cast<u32>(m_kerning.x) == m_placedKerningX && std::bit_cast<u32>(m_kerning.y) == m_placedKerningY &&
           std::bit_cast<u32>(m_font->getGlobalBaseline()) == m_placedBaseline &&
           std::bit_cast<u32>(m_font->getLineHeight()) == m_placedLineHeight &&
           std::bit_cast<u32>(m_font->getGlobalKerning().y) == m_placedGlobalKerningY;
}

bool CTextLayout::wrapAndPlace()
{
    m_hardBreaks.set_used(0);
    m_lineRuns.set_used(0);
    m_quads.set_used(0);
    m_drawList.set_used(0);
    m_lineWidths.set_used(0);
    m_lineFirstQuad.set_used(0);

    const SLayoutGlyphTable& table = m_font->getLayoutGlyphs(m_scale, m_kerning.x);
    // At most one quad per character and one line per character and one
    // more (every line but the last ends at a character): the walk builds
    // them in place.
    const u32 length = m_shownText.size();
    if (m_quads.allocated_size() < length)
        m_quads.reallocate(length);
    if (m_lineRuns.allocated_size() <= length)
    {
        m_lineRuns.reallocate(length + 1);
        m_lineFirstQuad.reallocate(length + 1);
        m_lineWidths.reallocate(length + 1);
        m_hardBreaks.reallocate(length + 1);
    }
    const bool placed = m_wordWrap ? placeLines<true>(table) : placeLines<false>(table);
    if (!placed)
        return false;

    m_placed = true;
    m_placedFont = m_font.get();
    m_placedTable = &table;
    m_placedTableBuilds = table.builds;
    m_placedScale = std::bit_cast<u32>(m_scale);
    m_placedKerningX = std::bit_cast<u32>(m_kerning.x);
    m_placedKerningY = std::bit_cast<u32>(m_kerning.y);
    m_placedBaseline = std::bit_cast<u32>(m_font->getGlobalBaseline());
    m_placedLineHeight = std::bit_cast<u32>(m_font->getLineHeight());
    m_placedGlobalKerningY = std::bit_cast<u32>(m_font->getGlobalKerning().y);
    m_placedHorizontalAlignment = m_horizontalAlignment;
    m_placedVerticalAlignment = m_verticalAlignment;
    return true;
}

template <bool Measuring>
bool CTextLayout::placeLines(const SLayoutGlyphTable& table)
{
    const c16* const chars = m_shownText.c_str();
    const u32 length = m_shownText.size();
    const CFontBase* const font = m_font.get();
    const f32 areaWidth = m_area.x;
    const f32 s = m_scale;
    const SZAndColor zAndColorParts{0.0f, m_tint};
    u64 zAndColor;
    std::memcpy(&zAndColor, &zAndColorParts, sizeof zAndColor);
    const f32 baseline = font->getGlobalBaseline();
    const f32 lineHeight = font->getLineHeight();
    const f32 globalKerningY = font->getGlobalKerning().y;
    const f32 lineStep = s * (lineHeight + globalKerningY + m_kerning.y);
    const SLayoutGlyph* const glyphs = table.glyphs;
    const f32* const kerning = table.kerning;
    const u8* const kinds = m_wrapKinds;
    video::SQuad2D* const out = m_quads.pointer();
    // As getLineTop(0) and getLineLeft answer for text aligned left and top.
    f32 y = roundHalfUp(0.0f + (s * (m_kerning.y + globalKerningY) + s * lineHeight) * 0.0f);
    const f32 lineLeft = roundHalfUp(0.0f);

    // The pen: quads placed, x, the line's width so far, and the character
    // whose step waits for the next character of the line (the pair's
    // kerning; kNone: none) with its row of kerning amounts; while one
    // waits, x is where it began.  Plain locals, so that the pen's chain of
    // additions stays in registers.
    constexpr u32 kNone = ~0u;
    u32 quads = 0;
    f32 penX = lineLeft;
    f32 penWidth = 0.0f;
    u32 openChar = kNone;
    u32 openRow = 0;
    f32 openLeft = 0.0f;
    f32 openStep = 0.0f;
    // The pen where the line would break; a break goes back to it and drops
    // the quads placed since.
    struct SPen
    {
        u32 quads;
        f32 x;
        f32 width;
        u32 openChar;
        u32 openRow;
        f32 openLeft;
        f32 openStep;
    };
    SPen atBreak{quads, penX, penWidth, openChar, openRow, openLeft, openStep};
    // The page of the glyph before and its material (null: not drawn), and
    // whether the quads may use more than one.
    s32 pageIndex = -2;
    const video::CRenderMaterial* pageMaterial = nullptr;
    const video::CRenderMaterial* firstMaterial = nullptr;
    bool mixed = false;
    SLayoutGlyph other;

    // The lines ended so far; the current line's first quad and whether it
    // ends at a line break.
    SLineRun* const runs = m_lineRuns.pointer();
    u32* const firstQuads = m_lineFirstQuad.pointer();
    f32* const widths = m_lineWidths.pointer();
    bool* const hardBreaks = m_hardBreaks.pointer();
    u32 lines = 0;
    u32 lineFirstQuad = 0;
    bool hardBreak = false;
    f32 wrapX = 0.0f;
    // As in wrapLines.
    u32 breakPoint = 0;
    u32 resume = 0;
    // The line is the text from lineStart up to i: every character the
    // walk passes joins the line until the line ends.
    u32 lineStart = 0;
    u32 i = 0;
    while (i < length)
    {
        // Most characters are plain: below the glyph table, on the page of
        // the glyph before (which has a material), kerned from the flat
        // table, neither a line break nor where the line overflows.  They
        // are walked here, in a loop that calls nothing; the first other
        // one leaves it before anything is changed, and is walked below.
        for (; i < length; ++i)
        {
            const c16 c = chars[i];
            if (c >= SLayoutGlyphTable::kCount)
                break;
            const u8 kind = kinds[c];
            const SLayoutGlyph* const glyph = &glyphs[c];
            if (kind == KIND_LINE_BREAK || glyph->page != pageIndex || !pageMaterial ||
                (openChar != kNone && (openChar | c) >= SLayoutGlyphTable::kKerningSize))
                break;
            if constexpr (Measuring)
            {
                const f32 x = wrapX + glyph->wrapStep;
                if (x > areaWidth && breakPoint != 0)
                    break;
                wrapX = x;
                if (kind == KIND_SPACE)
                {
                    breakPoint = i - lineStart - 1;
                    resume = i;
                    atBreak = SPen{quads, penX, penWidth, openChar, openRow, openLeft, openStep};
                }
                else if (kind == KIND_MARK)
                {
                    breakPoint = i - lineStart;
                    resume = i;
                }
            }
            if (openChar != kNone)
            {
                const f32 x = openLeft + s * (openStep + kerning[openRow + c]);
                penWidth += x - penX;
                penX = x;
            }
            const f32 left = penX + glyph->leading;
            writeGlyphQuad(out[quads], pageMaterial, *glyph, left, y + glyph->offsetY, baseline, zAndColor);
            ++quads;
            openChar = c;
            openRow = glyph->kerningRow;
            openLeft = left;
            openStep = glyph->step;
            if constexpr (Measuring)
                if (kind == KIND_MARK)
                    atBreak = SPen{quads, penX, penWidth, openChar, openRow, openLeft, openStep};
        }
        if (i >= length)
            break;

        const c16 c = chars[i];
        u8 kind;
        const SLayoutGlyph* glyph;
        if (c < SLayoutGlyphTable::kCount) [[likely]]
        {
            kind = kinds[c];
            glyph = &glyphs[c];
        }
        else
        {
            kind = wrapKindOf(c);
            font->makeLayoutGlyph(c, s, m_kerning.x, table, other);
            glyph = &other;
        }

        u32 lineLength = i - lineStart;
        bool newLine = false;
        bool markHere = false;
        if (kind == KIND_LINE_BREAK) [[unlikely]]
        {
            hardBreak = true;
            if (c == u'\r' && i + 1 < length && chars[i + 1] == u'\n')
                ++i;
            newLine = true;
        }
        else if constexpr (Measuring)
        {
            wrapX += glyph->wrapStep;
            if (wrapX > areaWidth && breakPoint != 0) [[unlikely]]
            {
                if (breakPoint + 1 < lineLength)
                    lineLength = breakPoint + 1;
                i = resume;
                quads = atBreak.quads;
                penX = atBreak.x;
                penWidth = atBreak.width;
                openChar = atBreak.openChar;
                openRow = atBreak.openRow;
                openLeft = atBreak.openLeft;
                openStep = atBreak.openStep;
                newLine = true;
            }
            else if (kind == KIND_SPACE)
            {
                // The line would end before the space.
                breakPoint = lineLength - 1;
                resume = i;
                atBreak = SPen{quads, penX, penWidth, openChar, openRow, openLeft, openStep};
            }
            else if (kind == KIND_MARK)
            {
                // The line would end after the mark.
                breakPoint = lineLength;
                resume = i;
                markHere = true;
            }
        }

        if (!newLine) [[likely]]
        {
            if (openChar != kNone)
            {
                const f32 pair = (openChar | c) < SLayoutGlyphTable::kKerningSize
                                     ? kerning[openRow + c]
                                     : static_cast<f32>(font->getKerning(static_cast<c16>(openChar), c));
                const f32 x = openLeft + s * (openStep + pair);
                penWidth += x - penX;
                penX = x;
                openChar = kNone;
            }
            if (glyph->page != pageIndex) [[unlikely]]
            {
                const bool drawable = glyph->page >= 0 && static_cast<u32>(glyph->page) < table.pages.size() &&
                                      table.pages[static_cast<u32>(glyph->page)].drawable;
                if (drawable && kind == KIND_SPACE)
                {
                    // Only a space may be dropped: its page must have its
                    // material already.
                    SImageTexture* image = table.pages[static_cast<u32>(glyph->page)].image;
                    const auto* node = m_pageMaterials.findNode(image);
                    const video::CRenderMaterial* known = node ? node->getValue() : nullptr;
                    if (!known || known->layerCount == 0 || !known->getTexture(0))
                        return false;
                }
                pageIndex = glyph->page;
                pageMaterial = drawable ? pageMaterialOf(table.pages[static_cast<u32>(pageIndex)]) : nullptr;
                if (pageMaterial && pageMaterial != firstMaterial)
                {
                    mixed = mixed || firstMaterial;
                    if (!firstMaterial)
                        firstMaterial = pageMaterial;
                }
            }
            if (pageMaterial) [[likely]]
            {
                const f32 left = penX + glyph->leading;
                writeGlyphQuad(out[quads], pageMaterial, *glyph, left, y + glyph->offsetY, baseline, zAndColor);
                ++quads;
                openChar = c;
                openRow = glyph->kerningRow;
                openLeft = left;
                openStep = glyph->step;
            }
            if constexpr (Measuring)
                if (markHere)
                    atBreak = SPen{quads, penX, penWidth, openChar, openRow, openLeft, openStep};
            ++i;
            continue;
        }
        if (openChar != kNone)
        {
            const f32 x = openLeft + s * (openStep + 0.0f);
            penWidth += x - penX;
            openChar = kNone;
        }
        runs[lines] = SLineRun{lineStart, lineLength};
        firstQuads[lines] = lineFirstQuad;
        widths[lines] = penWidth;
        hardBreaks[lines] = hardBreak;
        ++lines;
        hardBreak = false;
        lineFirstQuad = quads;
        penX = lineLeft;
        penWidth = 0.0f;
        y += lineStep;
        wrapX = 0.0f;
        breakPoint = 0;
        // One space after a break is dropped.
        if (i + 1 < length && chars[i + 1] == u' ')
            ++i;
        ++i;
        lineStart = i;
    }
    if (openChar != kNone)
    {
        const f32 x = openLeft + s * (openStep + 0.0f);
        penWidth += x - penX;
    }
    runs[lines] = SLineRun{lineStart, i - lineStart};
    firstQuads[lines] = lineFirstQuad;
    widths[lines] = penWidth;
    hardBreaks[lines] = false;
    ++lines;
    m_lineRuns.set_used_built(lines);
    m_lineFirstQuad.set_used_built(lines);
    m_lineWidths.set_used_built(lines);
    m_hardBreaks.set_used_built(lines);
    m_quads.set_used_built(quads);
    m_linesPending = true;

    // Looked at again: the quads of a second material may all have been
    // dropped at a break.
    if (mixed)
        buildDrawList();
    return true;
}

void CTextLayout::buildDrawList()
{
    // Quads of one material are drawn in text order, straight from the quad
    // list.  Otherwise the draw list orders them by material, the materials
    // in the order of their first quads: the order is then the text's own,
    // the same for every layout of the text and in every run, which the
    // materials' addresses are not.  Its entries are distinct (by quad), so
    // every sort gives the same order.
    m_drawList.set_used(0);
    bool mixed = false;
    for (u32 q = 1; q < m_quads.size() && !mixed; ++q)
        mixed = m_quads[q].material != m_quads[0].material;
    if (!mixed)
        return;
    if (m_drawList.allocated_size() < m_quads.size())
        m_drawList.reallocate(m_quads.size());
    // A text has few materials (one a font page), met in runs.
    core::array<const video::CRenderMaterial*>& ranked = m_rankedMaterials;
    ranked.set_used(0);
    const video::CRenderMaterial* last = nullptr;
    u32 lastRank = 0;
    for (u32 q = 0; q < m_quads.size(); ++q)
    {
        const video::CRenderMaterial* material = m_quads[q].material;
        if (material != last || q == 0)
        {
            lastRank = 0;
            while (lastRank < ranked.size() && ranked[lastRank] != material)
                ++lastRank;
            if (lastRank == ranked.size())
                ranked.push_back(material);
            last = material;
        }
        m_drawList.push_back(SDrawEntry{q, material, lastRank});
    }
    std::sort(m_drawList.pointer(), m_drawList.pointer() + m_drawList.size());
}

void CTextLayout::layoutGlyphs(video::SColor tint)
{
    if (m_placed && m_font)
    {
        if (placedQuadsHold(m_font->getLayoutGlyphs(m_scale, m_kerning.x)))
        {
            if (tint != m_tint)
                setQuadColor(tint);
            m_tint = tint;
            return;
        }
    }
    m_placed = false;
    m_tint = tint;
    // Emptied, not freed: a text laid out again reuses the storage.
    m_quads.set_used(0);
    m_drawList.set_used(0);
    m_lineWidths.set_used(0);
    m_lineFirstQuad.set_used(0);
    if (!m_font)
        return;
    const SLayoutGlyphTable& table = m_font->getLayoutGlyphs(m_scale, m_kerning.x);
    // At most one quad per character.
    const u32 lineCount = m_lineRuns.size();
    u32 characters = 0;
    for (u32 m = 0; m < lineCount; ++m)
        characters += m_lineRuns[m].length;
    if (m_quads.allocated_size() < characters)
        m_quads.reallocate(characters);

    const f32 s = m_scale;
    const core::vector2df& gk = m_font->getGlobalKerning();
    const f32 baseline = m_font->getGlobalBaseline();
    const f32 lineStep = s * (m_font->getLineHeight() + gk.y + m_kerning.y);
    f32 y = getLineTop(0);
    // The material of the page of the glyph before (null: not drawn).
    s32 pageIndex = -2;
    const video::CRenderMaterial* pageMaterial = nullptr;

    // The draw list is needed only when the quads use more than one material.
    const video::CRenderMaterial* firstMaterial = nullptr;
    bool mixed = false;
    const bool justify = m_horizontalAlignment == ALIGN_JUSTIFY;

    for (u32 m = 0; m < lineCount; ++m)
    {
        const c16* line = lineChars(m);
        const u32 length = m_lineRuns[m].length;
        m_lineFirstQuad.push_back(m_quads.size());
        f32 x = getLineLeft(m);
        f32 lineWidth = 0.0f;
        core::array<f32>& gaps = m_gaps;
        gaps.set_used(0);
        u32 nextGap = 0;

        if (justify && m + 1 < lineCount && !m_hardBreaks[m])
        {
            u32 spaces = 0;
            for (u32 k = 0; k < length; ++k)
                if (line[k] == u' ')
                    ++spaces;
            if (spaces > 0)
            {
                // The rest is already in scaled units: scaling it again would
                // leave scaled lines short of the edge or widen only some
                // of their spaces.
                f32 rest = m_area.x - s * m_font->getDimension(getLines()[m], core::vector2df(0.0f, 0.0f)).x;
                line = lineChars(m); // the lines may have just been written
                const f32 gap = std::floor(rest / static_cast<f32>(spaces) + 0.5f);
                for (u32 k = 0; k < spaces; ++k)
                {
                    gaps.push_back(gap);
                    rest -= gap;
                    if (rest <= 0.0f)
                    {
                        gaps.getLast() += rest;
                        break;
                    }
                }
            }
        }

        for (u32 k = 0; k < length; ++k)
        {
            const c16 c = line[k];
            const f32 x0 = x;
            SLayoutGlyph other;
            const SLayoutGlyph* placed = &other;
            if (c < SLayoutGlyphTable::kCount) [[likely]]
                placed = &table.glyphs[c];
            else
                m_font->makeLayoutGlyph(c, s, m_kerning.x, table, other);
            if (placed->page != pageIndex) [[unlikely]]
            {
                pageIndex = placed->page;
                pageMaterial = nullptr;
                if (pageIndex >= 0 && static_cast<u32>(pageIndex) < table.pages.size() &&
                    table.pages[static_cast<u32>(pageIndex)].drawable)
                    pageMaterial = pageMaterialOf(table.pages[static_cast<u32>(pageIndex)]);
            }
            const video::CRenderMaterial* material = pageMaterial;
            if (!material) [[unlikely]]
                continue;
            if (material != firstMaterial) [[unlikely]]
            {
                mixed = mixed || firstMaterial;
                if (!firstMaterial)
                    firstMaterial = material;
            }

            x += placed->leading;
            const f32 left = x;
            const f32 top = y + placed->offsetY;
            const f32 right = left + placed->width;
            const f32 bottom = top + placed->height;
            // Built whole: a quad constructed empty and then written costs
            // more than the arithmetic.
            m_quads.emplace_back(video::SQuad2D{
                material,
                {video::SVertex(left - 0.5f, baseline + top - 0.5f, 0.0f, tint, placed->uL, placed->vT),
                 video::SVertex(right + 0.5f, baseline + top - 0.5f, 0.0f, tint, placed->uR, placed->vT),
                 video::SVertex(right + 0.5f, baseline + bottom + 0.5f, 0.0f, tint, placed->uR, placed->vB),
                 video::SVertex(left - 0.5f, baseline + bottom + 0.5f, 0.0f, tint, placed->uL, placed->vB)}});

            const f32 pair = k + 1 < length ? static_cast<f32>(m_font->getKerning(c, line[k + 1])) : 0.0f;
            x += s * (placed->step + pair);
            if (c == u' ' && justify && nextGap < gaps.size())
                x += gaps[nextGap++];
            lineWidth += x - x0;
        }
        // Handed over as a copy: an accumulator whose address is taken is kept
        // in memory through the loop.
        const f32 width = lineWidth;
        m_lineWidths.push_back(width);
        y += lineStep;
    }

    if (mixed)
        buildDrawList();
}

void CTextLayout::setQuadColor(video::SColor color)
{
    for (u32 q = 0; q < m_quads.size(); ++q)
        for (u32 v = 0; v < 4; ++v)
            m_quads[q].vertices[v].color = color;
}

void CTextLayout::addQuadsTo(video::CQuadBatch2D* batch) const
{
    if (!batch)
        return;
    // Glyphs of one page in a row go to the batch as one run: their
    // material is compared once.
    const u32 count = m_quads.size();
    u32 first = 0;
    while (first < count)
    {
        const video::CRenderMaterial* material = getDrawQuad(first).material;
        u32 end = first + 1;
        while (end < count && end - first < video::CQuadBatch2D::QUAD_RUN_CAPACITY &&
               getDrawQuad(end).material == material)
            ++end;
        if (video::SVertex* out = batch->appendQuads(material, end - first))
            for (u32 i = first; i < end; ++i, out += 4)
            {
                const video::SVertex* vertices = getDrawQuad(i).vertices;
                for (u32 v = 0; v < 4; ++v)
                    out[v] = vertices[v];
            }
        first = end;
    }
}

// ---- geometry --------------------------------------------------------------

f32 CTextLayout::getLineLeft(u32 line) const
{
    f32 width = 0.0f;
    const bool aligned = m_horizontalAlignment == ALIGN_CENTER || m_horizontalAlignment == ALIGN_RIGHT;
    if (aligned && m_font && line < m_lineRuns.size())
        width = m_scale * m_font->getDimension(getLines()[line], m_kerning).x;
    f32 x = 0.0f;
    if (m_horizontalAlignment == ALIGN_CENTER)
        x = (m_area.x - width) * 0.5f;
    else if (m_horizontalAlignment == ALIGN_RIGHT)
        x = m_area.x - width;
    return roundHalfUp(x);
}

f32 CTextLayout::getLineTop(u32 line) const
{
    f32 g = 0.0f;
    f32 h = m_kerning.y;
    if (m_font)
    {
        g = m_scale * m_font->getLineHeight();
        h = m_scale * (m_kerning.y + m_font->getGlobalKerning().y);
    }
    const u32 count = m_lineRuns.size();
    f32 height = 0.0f;
    if (m_verticalAlignment == 2 || m_verticalAlignment == 3)
        height = count <= 1 ? g : g + (h + g) * static_cast<f32>(count - 1);
    f32 top = 0.0f;
    if (m_verticalAlignment == 2)
        top = (m_area.y - height) * 0.5f;
    else if (m_verticalAlignment == 3)
        top = m_area.y - height;
    if (line < count)
        return roundHalfUp(top + (h + g) * static_cast<f32>(line));
    return roundHalfUp(top);
}

f32 CTextLayout::getLineWidth(u32 line) const
{
    return line < m_lineWidths.size() ? m_lineWidths[line] : 0.0f;
}

f32 CTextLayout::getTextHeight() const
{
    const f32 count = static_cast<f32>(m_lineRuns.size());
    if (!m_font)
        return count * m_scale * m_kerning.y;
    return count * (m_scale * (m_kerning.y + m_font->getGlobalKerning().y) + m_scale * m_font->getLineHeight());
}

core::rectf CTextLayout::getCharRect(u32 glyphIndex) const
{
    if (glyphIndex < m_quads.size())
    {
        const video::SQuad2D& quad = m_quads[glyphIndex];
        return core::rectf(quad.vertices[0].pos.x, quad.vertices[0].pos.y, quad.vertices[2].pos.x,
                           quad.vertices[2].pos.y);
    }
    const f32 left = getLineLeft(0);
    const f32 top = getLineTop(0);
    return core::rectf(left, top, left, top);
}

core::rectf CTextLayout::getCharRect(u32 line, s32 column) const
{
    // Column -1 on the first line wraps to an index past every quad.
    return getCharRect(getFirstGlyphOfLine(line) + static_cast<u32>(column));
}

u32 CTextLayout::getFirstGlyphOfLine(u32 line) const
{
    return line < m_lineFirstQuad.size() ? m_lineFirstQuad[line] : m_quads.size();
}

s32 CTextLayout::getCharIndexAt(const core::vector2df& point, s32* outLine, s32* outColumn) const
{
    if (!m_font)
        return -1;
    const f32 lineHeight = m_scale * m_font->getLineHeight();
    const s32 count = static_cast<s32>(m_lineRuns.size());
    const s32 line =
        core::truncToS32((point.y - (m_area.y - static_cast<f32>(count) * lineHeight) * 0.5f) / lineHeight);
    if (line < 0 || count == 0)
    {
        if (outLine)
            *outLine = 0;
        if (outColumn)
            *outColumn = -1;
        return -1;
    }
    if (line < count)
    {
        u32 glyph = getFirstGlyphOfLine(static_cast<u32>(line));
        const u32 lastGlyph = getFirstGlyphOfLine(static_cast<u32>(line) + 1);
        s32 column = 0;
        const s32 length = static_cast<s32>(m_lineRuns[static_cast<u32>(line)].length);
        // Only this line's quads are read.
        while (column < length && glyph < lastGlyph)
        {
            const video::SQuad2D& quad = m_quads[glyph];
            if (!(point.x > (quad.vertices[0].pos.x + quad.vertices[2].pos.x) * 0.5f))
                break;
            ++column;
            ++glyph;
        }
        if (outLine)
            *outLine = line;
        if (outColumn)
            *outColumn = column - 1;
        return static_cast<s32>(glyph);
    }
    if (outLine)
        *outLine = count - 1;
    if (outColumn)
        *outColumn = static_cast<s32>(m_lineRuns[static_cast<u32>(count - 1)].length) - 1;
    return static_cast<s32>(m_quads.size());
}
} // namespace ketra::scene
