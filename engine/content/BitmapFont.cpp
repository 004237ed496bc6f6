/*
 * Reads bitmap fonts from XML into the page, glyph and kerning data the font base class works
 * with. readFontDocument finds the font element and hands the same reader to load, which collects
 * pages, glyphs and kerning pairs in document order. Only after the last element does load derive
 * the default glyph and line height and let checkGlyphs compare glyphs with pages, so a page may
 * stand after the glyphs that use it. Damaged glyphs are counted on the way and reported together.
 */
#include "engine/content/BitmapFont.h"

#include <cmath>

#include "engine/content/AtlasTexture.h"
#include "engine/content/ContentManager.h"
#include "engine/core/RefPtr.h"
#include "engine/video/ImageTexture.h"
#include "engine/core/Logger.h"
#include "engine/core/PropertyContainer.h"
#include "engine/core/XmlReader.h"
#include "engine/video/Texture.h"

namespace ketra::scene
{
namespace
{
// Attribute names. kCharacter is looked up on glyphs, where it holds one character, and on kerning
// pairs, where it holds two.
const core::stringw kCharacter(u"c");
const core::stringw kCharRect(u"r");
const core::stringw kCharLeading(u"b");
const core::stringw kCharTrailing(u"a");
const core::stringw kPage(u"i");
const core::stringw kAmount(u"k");
const core::stringw kFileName(u"Filename");
const core::stringw kType(u"Type");

void logFontProblem(const c16* what, const core::stringw& fontName)
{
    core::stringw text(what);
    text += fontName;
    logLine(text, LOG_WARNING);
}

// Sets numbers that are not finite to 0; false when there was one.
bool keepFinite(f32* numbers, u32 count)
{
    // The loop does not stop at the first bad number, because the later ones have to be replaced
    // as well.
    bool finite = true;
    for (u32 i = 0; i < count; ++i)
        if (!std::isfinite(numbers[i]))
        {
            numbers[i] = 0.0f;
            finite = false;
        }
    return finite;
}

// Adds one part to the list in brackets and nothing for a count of 0. The caller must have ended
// the line with an opening bracket: that character tells the first part, which needs no comma
// before it.
void appendGlyphCount(core::stringw& line, u32 count, const c16* what)
{
    if (count == 0)
        return;
    if (line.lastChar() != u'(')
        line += u", ";
    line += core::stringw(core::stringc(count));
    line += what;
}
} // namespace

void CBitmapFont::load(io::IXmlReader* reader, u32)
{
    m_pages.clear();
    m_glyphs.clear();
    clearGlyphIndex();
    if (!reader)
        return;

    content::CContentManager* owner = getContentManager();
    u32 glyphsWithBadNumbers = 0;
    // The end of "Font" does not stop the reading: the document ends it.
    while (reader->read())
    {
        if (reader->getNodeType() != io::EXN_ELEMENT)
            continue;
        const core::stringw& name = reader->getNodeName();
        if (name == u"Properties")
        {
            auto container = core::adopt(new CPropertyContainer(owner));
            container->load(reader);
            loadProperties(container.get());
        }
        else if (name == u"Texture")
        {
            core::ref_ptr<SAtlasTexture> page;
            if (owner)
                page = owner->loadContent<SAtlasTexture>(reader->getAttributeValue(kFileName), true);
            // The glyph pixels are not needed in main memory once on the card.
            if (page && page->getImageTexture() && page->getImageTexture()->getTexture())
                page->getImageTexture()->getTexture()->dropImage();
            // A page that failed to load is stored as null all the same. Glyphs name their page by
            // position, so leaving it out would shift the pages after it to wrong indices.
            m_pages.push_back(page);
        }
        else if (name == u"c" && !readGlyph(reader))
            ++glyphsWithBadNumbers;
        else if (name == u"k")
            readKerning(reader);
    }

    // Falls back to the first glyph when the font has no space. The index is 0 for a font without
    // glyphs too, so it does not prove that a glyph exists.
    const s32 space = findGlyphIndex(u' ');
    m_defaultGlyph = space >= 0 ? space : 0;
    m_lineHeight = 0.0f;
    for (u32 i = 0; i < m_glyphs.size(); ++i)
    {
        const SFontGlyph& glyph = m_glyphs[i];
        // The vertical margins count towards the line: a rectangle from 0 to 20 with margins 3 and
        // 1 gives 24. Glyphs that will not be drawn count as well.
        const f32 height = glyph.bottom - glyph.top + glyph.leadingY + glyph.trailingY;
        if (height > m_lineHeight)
            m_lineHeight = height;
    }
    if (m_glyphs.empty())
        logFontProblem(u"Font has no glyphs: ", getContentName());
    checkGlyphs(glyphsWithBadNumbers);
}

// Sorts each glyph into at most one of the three page counts. Rectangles stay untouched, so the
// line height worked out before remains valid.
void CBitmapFont::checkGlyphs(u32 glyphsWithBadNumbers)
{
    u32 negativePage = 0;
    u32 missingPage = 0;
    u32 outsidePage = 0;
    for (u32 i = 0; i < m_glyphs.size(); ++i)
    {
        SFontGlyph& glyph = m_glyphs[i];
        if (glyph.page < 0)
        {
            ++negativePage;
            continue;
        }
        if (static_cast<u32>(glyph.page) >= m_pages.size())
        {
            ++missingPage;
            continue;
        }
        const SAtlasTexture* page = m_pages[static_cast<u32>(glyph.page)].get();
        const video::ITexture* texture =
            page && page->getImageTexture() ? page->getImageTexture()->getTexture() : nullptr;
        if (!texture)
            continue; // a page that did not load draws nothing anyway
        // Glyph rectangles are in pixels of the image, so they are held against the original size
        // and not the possibly enlarged texture. Edges may touch the border: on an image 256
        // pixels wide a right edge of 256 passes and 257 does not.
        const core::dimension2di& size = texture->getOriginalSize();
        const bool inside = glyph.left >= 0.0f && glyph.top >= 0.0f && glyph.left <= glyph.right &&
                            glyph.top <= glyph.bottom && glyph.right <= static_cast<f32>(size.width) &&
                            glyph.bottom <= static_cast<f32>(size.height);
        if (!inside)
        {
            // Measured as written, never drawn: it would show pixels of
            // other glyphs or of no glyph at all.
            glyph.page = -1;
            ++outsidePage;
        }
    }
    if (negativePage + missingPage + outsidePage + glyphsWithBadNumbers == 0)
        return;
    core::stringw line(u"Font has damaged glyphs: ");
    line += getContentName();
    line += u" (";
    appendGlyphCount(line, negativePage, u" with a negative page index, not drawn");
    appendGlyphCount(line, missingPage, u" on a page the font does not have, not drawn");
    appendGlyphCount(line, outsidePage, u" outside their page, not drawn");
    // This count is independent of the other three: a glyph with a replaced number can also be
    // counted under one of the page problems.
    appendGlyphCount(line, glyphsWithBadNumbers, u" with numbers out of range, read as 0");
    line += u")";
    logLine(line, LOG_WARNING);
}

bool CBitmapFont::readGlyph(io::IXmlReader* reader)
{
    f32 rect[4];
    f32 leading[2];
    f32 trailing[2];
    scanNumberList(reader->getAttributeValue(kCharRect), rect, 4);
    scanNumberList(reader->getAttributeValue(kCharLeading), leading, 2);
    scanNumberList(reader->getAttributeValue(kCharTrailing), trailing, 2);
    // Each call gets its own variable because chaining them with && would skip the later arrays
    // after a first bad one and leave their numbers as they were.
    const bool rectFinite = keepFinite(rect, 4);
    const bool leadingFinite = keepFinite(leading, 2);
    const bool trailingFinite = keepFinite(trailing, 2);
    const bool finite = rectFinite && leadingFinite && trailingFinite;
    SFontGlyph glyph;
    glyph.page = reader->getAttributeValueAsInt(kPage, 0);
    glyph.left = rect[0];
    glyph.top = rect[1];
    glyph.right = rect[2];
    glyph.bottom = rect[3];
    glyph.leadingX = leading[0];
    glyph.leadingY = leading[1];
    glyph.trailingX = trailing[0];
    glyph.trailingY = trailing[1];
    glyph.width = glyph.right - glyph.left;
    glyph.height = glyph.bottom - glyph.top;
    const core::stringw& characterText = reader->getAttributeValue(kCharacter);
    // Only the first UTF-16 unit counts, and a glyph without a character is filed under 0.
    const u32 character = characterText.empty() ? 0u : static_cast<u32>(characterText[0]);
    // The first glyph of a character is the one it keeps.
    indexGlyph(character, static_cast<s32>(m_glyphs.size()));
    // Must come after indexGlyph, which was given the size before this push as the index of the
    // glyph.
    m_glyphs.push_back(glyph);
    return finite;
}

void CBitmapFont::readKerning(io::IXmlReader* reader)
{
    const core::stringw& pair = reader->getAttributeValue(kCharacter);
    // Anything but exactly two UTF-16 units names no pair and is ignored.
    if (pair.size() != 2)
        return;
    setKerningPair(pair[0], pair[1], reader->getAttributeValueAsInt(kAmount, 0));
}

CFontBase* readFontDocument(content::CContentManager* manager, io::IXmlReader* reader,
                            const core::stringw& fileName, const content::SContentRef& ref)
{
    if (!reader)
        return nullptr;
    CFontBase* font = nullptr;
    while (!font && reader->read())
    {
        const io::XmlNodeType type = reader->getNodeType();
        const core::stringw& name = reader->getNodeName();
        // The end of a font element that was not taken ends the search, and the result is null.
        if (type == io::EXN_ELEMENT_END && name == u"Font")
            break;
        if (type != io::EXN_ELEMENT || name != u"Font" || reader->getAttributeValue(kType) != u"Bitmap")
            continue;
        font = new CBitmapFont(ref);
        // The base directory has to be in place before load runs, since page names are resolved
        // during the reading, and it is taken off again right after so that later loads are not
        // affected.
        if (manager)
            manager->pushBaseDirectory(fileName);
        font->load(reader, 0);
        if (manager)
            manager->popBaseDirectory();
    }
    return font;
}
} // namespace ketra::scene
