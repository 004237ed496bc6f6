#include "engine/content/BitmapFont.h"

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
const core::stringw kCharacter(u"c");
const core::stringw kRect(u"r");
const core::stringw kLeading(u"b");
const core::stringw kTrailing(u"a");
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
} // namespace

void CBitmapFont::load(io::IXmlReader* reader, u32)
{
    for (u32 i = 0; i < m_pages.size(); ++i)
        if (m_pages[i])
            m_pages[i]->drop(); // the list's reference
    m_pages.clear();
    m_glyphs.clear();
    clearGlyphIndex();
    if (!reader)
        return;

    content::CContentManager* owner = getContentManager();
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
            SAtlasTexture* page = nullptr;
            if (owner)
            {
                content::IContentObject* content =
                    owner->getContent(content::CT_ATLAS_TEXTURE, reader->getAttributeValue(kFileName), true);
                page = dynamic_cast<SAtlasTexture*>(content);
                if (!page && content)
                    content->drop(); // not of the asked kind: released
            }
            // The glyph pixels are not needed in main memory once on the card.
            if (page && page->getImageTexture() && page->getImageTexture()->getTexture())
                page->getImageTexture()->getTexture()->dropImage();
            m_pages.push_back(page);
        }
        else if (name == u"c")
            readGlyph(reader);
        else if (name == u"k")
            readKerning(reader);
    }

    const s32 space = findGlyphIndex(u' ');
    m_defaultGlyph = space >= 0 ? space : 0;
    m_lineHeight = 0.0f;
    for (u32 i = 0; i < m_glyphs.size(); ++i)
    {
        const SFontGlyph& glyph = m_glyphs[i];
        const f32 height = glyph.bottom - glyph.top + glyph.leadingY + glyph.trailingY;
        if (height > m_lineHeight)
            m_lineHeight = height;
    }
    if (m_glyphs.empty())
        logFontProblem(u"Font has no glyphs: ", getContentName());
}

void CBitmapFont::readGlyph(io::IXmlReader* reader)
{
    f32 rect[4];
    f32 leading[2];
    f32 trailing[2];
    scanNumberList(reader->getAttributeValue(kRect), rect, 4);
    scanNumberList(reader->getAttributeValue(kLeading), leading, 2);
    scanNumberList(reader->getAttributeValue(kTrailing), trailing, 2);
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
    if (glyph.page < 0)
    {
        // Kept so that the text measures the same, but never drawn.
        logFontProblem(u"Font glyph has a negative page index: ", getContentName());
    }
    const core::stringw& characterText = reader->getAttributeValue(kCharacter);
    const u32 character = characterText.empty() ? 0u : static_cast<u32>(characterText[0]);
    // The first glyph of a character is the one it keeps.
    indexGlyph(character, static_cast<s32>(m_glyphs.size()));
    m_glyphs.push_back(glyph);
}

void CBitmapFont::readKerning(io::IXmlReader* reader)
{
    const core::stringw& pair = reader->getAttributeValue(kCharacter);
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
        if (type == io::EXN_ELEMENT_END && name == u"Font")
            break;
        if (type != io::EXN_ELEMENT || name != u"Font" || reader->getAttributeValue(kType) != u"Bitmap")
            continue;
        font = new CBitmapFont(ref);
        if (manager)
            manager->pushBaseDirectory(fileName);
        font->load(reader, 0);
        if (manager)
            manager->popBaseDirectory();
    }
    return font;
}
} // namespace ketra::scene
