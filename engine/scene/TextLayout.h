#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Array.h"
#include "engine/core/Color.h"
#include "engine/core/Map.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Rect.h"
#include "engine/core/String.h"
#include "engine/core/Vector2d.h"
#include "engine/video/QuadBatch2D.h"
#include "engine/video/RenderMaterial.h"

namespace ketra
{
class IDictionary;
}

namespace ketra::scene
{
class CFontBase;
struct SAtlasTexture;
struct SImageTexture;
struct SLayoutGlyphTable;
struct SLayoutPage;

// Turns a shown text into lines and textured glyph quads for a text node:
// wrapLines splits the text at line breaks and, with word wrap, where a line
// would grow wider than the area; layoutGlyphs places one quad per drawn
// character with alignment, justification, spacing and kerning pairs, and
// sorts the quads by font page.  Positions are in the node's own space:
// (0, 0) is the top-left corner of the area, y grows downwards.
//
// Text aligned left and top is placed while it is wrapped, in one pass over
// the characters, with the tint given last; layoutGlyphs then only recolours
// the quads when the tint differs, unless something the placing read has
// changed since.
//
// The area (the node's bounds) is read at every call, so a change of the
// area alone lays nothing out again.
class CTextLayout
{
public:
    // Horizontal alignments (any other value is left); vertical: 2 centre,
    // 3 bottom, any other top.
    enum EAlign : s32
    {
        ALIGN_LEFT = 1,
        ALIGN_CENTER = 2,
        ALIGN_RIGHT = 3,
        ALIGN_JUSTIFY = 4,
    };

    CTextLayout();
    ~CTextLayout();

    CTextLayout(const CTextLayout&) = delete;
    CTextLayout& operator=(const CTextLayout&) = delete;

    // ---- settings (none lays out by itself) ----------------------------

    // Holds a reference; a new font forgets the page materials.
    void setFont(CFontBase* font);
    CFontBase* getFont() const { return m_font.get(); }
    void setKerning(const core::vector2df& kerning) { m_kerning = kerning; }
    const core::vector2df& getKerning() const { return m_kerning; }
    void setFontScale(f32 scale) { m_scale = scale; }
    f32 getFontScale() const { return m_scale; }
    void setHorizontalAlignment(s32 align) { m_horizontalAlignment = align; }
    s32 getHorizontalAlignment() const { return m_horizontalAlignment; }
    void setVerticalAlignment(s32 align) { m_verticalAlignment = align; }
    s32 getVerticalAlignment() const { return m_verticalAlignment; }
    void setWordWrap(bool wrap) { m_wordWrap = wrap; }
    bool getWordWrap() const { return m_wordWrap; }
    // Width and height of the area the text is laid out in.
    void setArea(const core::vector2df& area) { m_area = area; }
    const core::vector2df& getArea() const { return m_area; }
    // Where "IsCharWrapOn" and "PunctuationMarks" are read; none: both
    // answer as missing keys.  Not held.
    void setDictionary(const IDictionary* dictionary) { m_dictionary = dictionary; }
    // The material every page material starts from.
    video::CRenderMaterial& getTextMaterial()
    {
        // The caller may change it: page materials made from now on differ.
        m_placed = false;
        return m_textMaterial;
    }
    const video::CRenderMaterial& getTextMaterial() const { return m_textMaterial; }
    void setTextMaterial(const video::CRenderMaterial& material)
    {
        m_textMaterial = material;
        m_placed = false;
    }

    void setShownText(const core::stringw& text)
    {
        // The lines of the text laid out last are written before it goes.
        if (m_linesPending)
            writeLines();
        m_shownText = text;
    }
    const core::stringw& getShownText() const { return m_shownText; }

    // ---- passes --------------------------------------------------------

    void wrapLines();
    // Quads take the tint as their colour.
    void layoutGlyphs(video::SColor tint);
    // Gives every quad's four vertices the colour, without a new layout.
    void setQuadColor(video::SColor color);

    // ---- results -------------------------------------------------------

    u32 getLineCount() const { return m_lineRuns.size(); }
    // The line texts are written when first asked for after a wrap.
    const core::array<core::stringw>& getLines() const
    {
        if (m_linesPending)
            writeLines();
        return m_lines;
    }
    const core::array<bool>& getHardBreaks() const { return m_hardBreaks; }
    const core::array<f32>& getLineWidths() const { return m_lineWidths; }
    const core::array<video::SQuad2D>& getGlyphQuads() const { return m_quads; }
    // The quads ordered by material, quads of one page material together.
    u32 getDrawCount() const { return m_quads.size(); }
    const video::SQuad2D& getDrawQuad(u32 index) const
    {
        return m_drawList.empty() ? m_quads[index] : m_quads[m_drawList[index].quad];
    }
    u32 getPageMaterialCount() const { return m_pageMaterials.size(); }
    // Hands every quad of the draw list to the batch, in draw-list order.
    void addQuadsTo(video::CQuadBatch2D* batch) const;

    // ---- geometry queries ----------------------------------------------

    f32 getLineLeft(u32 line) const;
    f32 getLineTop(u32 line) const;
    f32 getLineWidth(u32 line) const;
    f32 getTextHeight() const;
    // The quad's rectangle (half-pixel margins included); past the last
    // quad an empty rectangle at the start of the first line.
    core::rectf getCharRect(u32 glyphIndex) const;
    core::rectf getCharRect(u32 line, s32 column) const;
    // The glyph index at a point and the line and column before which it
    // lies (column -1: before the first character); -1 without a font.
    s32 getCharIndexAt(const core::vector2df& point, s32* outLine, s32* outColumn) const;
    // Index of the first quad of a line (the number of quads before it);
    // past the last line the number of quads.
    u32 getFirstGlyphOfLine(u32 line) const;

private:
    struct SDrawEntry
    {
        u32 quad = 0;
        const video::CRenderMaterial* material = nullptr;
        // The material's place among the text's materials, by its first quad.
        u32 materialRank = 0;
        // By material; quads of one material keep their text order.
        bool operator<(const SDrawEntry& other) const
        {
            return materialRank != other.materialRank ? materialRank < other.materialRank : quad < other.quad;
        }
        bool operator==(const SDrawEntry& other) const { return quad == other.quad; }
    };

    // A line as a run of the shown text.
    struct SLineRun
    {
        u32 start = 0;
        u32 length = 0;
    };

    void clearPageMaterials();
    void writeLines() const;
    // The characters of a line (m_lineRuns[line].length of them).
    const c16* lineChars(u32 line) const
    {
        return m_linesPending ? m_shownText.c_str() + m_lineRuns[line].start : m_lines[line].c_str();
    }
    // The page material of a drawable page of the font's layout glyphs.
    const video::CRenderMaterial* pageMaterialOf(const SLayoutPage& page);
    // What the wrapping takes a character for.
    u8 wrapKindOf(c16 c) const;
    // Left and top alignment: the quads can be placed as the text wraps.
    bool placesWhileWrapping() const;
    // Wraps and places in one pass.  False, with nothing decided, where the
    // two passes must do it (a space whose page has no material yet: it may
    // be dropped at a break, and the material must not be made for it).
    bool wrapAndPlace();
    // The walk of wrapAndPlace, with word wrap or without.
    template <bool Measuring>
    bool placeLines(const SLayoutGlyphTable& table);
    // Whether the quads placed while wrapping hold for the settings and the
    // font as they are now.
    bool placedQuadsHold(const SLayoutGlyphTable& table) const;
    // Orders the quads by material when they use more than one.
    void buildDrawList();
    bool isListedMark(c16 c) const;

    // Reads "IsCharWrapOn" and "PunctuationMarks" when the dictionary is
    // another one or has changed since they were read.
    void readWrapSettings();
    video::CRenderMaterial* getPageMaterial(SImageTexture* texture);

    core::ref_ptr<CFontBase> m_font;
    core::vector2df m_kerning{0.0f, 0.0f};
    f32 m_scale = 1.0f;
    s32 m_horizontalAlignment = ALIGN_LEFT;
    s32 m_verticalAlignment = 1;
    bool m_wordWrap = false;
    core::vector2df m_area{100.0f, 100.0f};
    const IDictionary* m_dictionary = nullptr;
    video::CRenderMaterial m_textMaterial;
    // What the dictionary said of wrapping, and of which dictionary and
    // revision.
    bool m_wrapSettingsRead = false;
    const IDictionary* m_wrapDictionary = nullptr;
    u32 m_wrapRevision = 0;
    bool m_charWrap = false;
    core::stringw m_marks;
    bool m_asciiMarks[128] = {};
    // What the wrapping takes each character below 256 for.
    u8 m_wrapKinds[256] = {};

    // The quads were placed while wrapping, under these settings.
    bool m_placed = false;
    const CFontBase* m_placedFont = nullptr;
    const SLayoutGlyphTable* m_placedTable = nullptr;
    u32 m_placedTableBuilds = 0;
    u32 m_placedScale = 0;
    u32 m_placedKerningX = 0;
    u32 m_placedKerningY = 0;
    u32 m_placedBaseline = 0;
    u32 m_placedLineHeight = 0;
    u32 m_placedGlobalKerningY = 0;
    s32 m_placedHorizontalAlignment = 0;
    s32 m_placedVerticalAlignment = 0;
    // The tint of the last layout, which the placing while wrapping uses.
    video::SColor m_tint{0xFFFFFFFF};

    core::stringw m_shownText;
    // Written from m_lineRuns when asked for (m_linesPending).
    mutable core::array<core::stringw> m_lines;
    mutable bool m_linesPending = false;
    core::array<bool> m_hardBreaks;
    core::array<f32> m_lineWidths;
    // Number of quads before each line, one entry per line.
    core::array<u32> m_lineFirstQuad;
    core::array<video::SQuad2D> m_quads;
    // Empty while every quad has one material (they are drawn in text order).
    core::array<SDrawEntry> m_drawList;
    // Working storage of buildDrawList: the materials by their first quad.
    core::array<const video::CRenderMaterial*> m_rankedMaterials;
    // The lines as runs of the shown text (trimmed where the alignment
    // trims them).
    core::array<SLineRun> m_lineRuns;
    // Working storage kept between calls.
    core::array<f32> m_gaps;
    // Each page's material, by the page's image; a quad points to its page's
    // material, which must not move while the quads live.
    core::map<SImageTexture*, video::CRenderMaterial*> m_pageMaterials;
    // The page materials, owned.
    std::vector<std::unique_ptr<video::CRenderMaterial>> m_ownedPageMaterials;
    // The page material asked for last, by its page's image.
    const SImageTexture* m_lastPageImage = nullptr;
    const video::CRenderMaterial* m_lastPageMaterial = nullptr;
};
} // namespace ketra::scene
