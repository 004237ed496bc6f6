/*
 * Shows a text in the scene: a node keeps the raw text, turns it into a shown text, and leaves
 * line breaking, glyph placing and geometry to its layout object. A text change goes through
 * refreshText, which translates unless the node is literal, then wraps, then places the glyphs.
 * Setters that affect line breaks run both passes, while the alignment setters run only the
 * placing. The node's bounds and the dictionary are handed to the layout just before use, because
 * the layout's own setters recompute nothing. Rendering only hands over quads that are already
 * placed.
 */
#include "engine/scene/TextNode.h"

#include <cmath>

#include "engine/content/ContentManager.h"
#include "engine/content/Dictionary.h"
#include "engine/content/FontBase.h"
#include "engine/content/PropertyDataContent.h"
#include "engine/core/PropertyAdapters.h"
#include "engine/core/PropertyContainer.h"
#include "engine/core/RefPtr.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/NodeFactory.h"
#include "engine/video/QuadBatch2D.h"
#include "engine/video/VideoDriver.h"

namespace ketra::scene
{
namespace
{
const IDictionary* textDictionary()
{
    // The registry pointer is used unchecked, so it must exist before a node first wraps or
    // translates.
    return getEngineRegistry()->getDictionary();
}

core::stringw translate(const core::stringw& text)
{
    const IDictionary* dictionary = textDictionary();
    // Without a dictionary the text is shown as written.
    return dictionary ? dictionary->translateText(text) : text;
}

// The font a property value names, from the node's content manager
// (against its current base directory), or null.
core::ref_ptr<CFontBase> fontOfName(const CBaseNode* node, const core::stringw& name)
{
    content::CContentManager* manager = node->getContentManager();
    if (name.empty() || !manager)
        return nullptr;
    return manager->loadContent<CFontBase>(content::CT_FONT, name, true);
}

// The font a property value holds; a value of another class is read as a
// font name, so that texts naming a font still work.  Null when there is
// none.
core::ref_ptr<CFontBase> fontOfValue(const CBaseNode* node, const PropertyDataPtr& value)
{
    // A value of the font class is final: if it holds no font the result is null, and its text
    // form is not tried as a name.
    if (const CPropertyDataFont* typed = propertyCast<CPropertyDataFont>(value))
        return core::share(typed->getFont());
    return fontOfName(node, propertyToStringW(value));
}

// The node's font as a value: written to scene files as its content name
// relative to the file being written.
PropertyDataPtr fontValue(const CTextNode* node)
{
    if (CFontBase* font = node->getFont())
        return PropertyDataPtr(new CPropertyDataFont(font));
    // Without a font the value is still of the font class, built from the content manager instead,
    // so a reader finds the same type in both cases.
    return PropertyDataPtr(new CPropertyDataFont(node->getContentManager()));
}

void setFontProperty(IObjectWithProperties* object, const PropertyDataPtr& value)
{
    CTextNode* node = detail::downCast<CTextNode>(object);
    if (!node)
        return;
    // The local reference keeps a freshly loaded font alive until the node's layout has taken its
    // own.
    const auto font = fontOfValue(node, value);
    node->setFont(font.get());
}

PropertyDataPtr getFontProperty(IObjectWithProperties* object)
{
    const CTextNode* node = detail::downCast<CTextNode>(object);
    return node ? fontValue(node) : PropertyDataPtr(new CPropertyDataFont());
}

void setTextProperty(IObjectWithProperties* object, const PropertyDataPtr& value)
{
    if (CTextNode* node = detail::downCast<CTextNode>(object))
        node->setText(propertyToStringW(value));
}

PropertyDataPtr getTextProperty(IObjectWithProperties* object)
{
    CTextNode* node = detail::downCast<CTextNode>(object);
    return CPropertyDataStringW::create(node ? node->getText() : core::stringw());
}

// Halves go towards positive infinity on both sides of zero: 2.5 gives 3 and -2.5 gives -2.
// std::round would give -3 for the latter, so a node moving across zero would step unevenly.
f32 roundTextHalfUp(f32 value)
{
    return std::floor(value + 0.5f);
}
} // namespace

// Each name here is also a key in saveProperties and loadProperties, so rename them together.
// Writing a property goes through the public setter and therefore lays the text out again.
KETRA_PROPERTIES_BEGIN(CTextNode, CBaseNode)
KETRA_PROPERTY("Kerning", (callSetter<ThisClass, &ThisClass::setKerning>),
               (callGetter<ThisClass, &ThisClass::getKerning>))
KETRA_PROPERTY("FontScale", (callSetter<ThisClass, &ThisClass::setFontScale>),
               (callGetter<ThisClass, &ThisClass::getFontScale>))
KETRA_PROPERTY("TextHAlign", (callSetter<ThisClass, &ThisClass::setHorizontalAlignment>),
               (callGetter<ThisClass, &ThisClass::getHorizontalAlignment>))
KETRA_PROPERTY("TextVAlign", (callSetter<ThisClass, &ThisClass::setVerticalAlignment>),
               (callGetter<ThisClass, &ThisClass::getVerticalAlignment>))
KETRA_PROPERTY("WordWrap", (callSetter<ThisClass, &ThisClass::setWordWrap>),
               (callGetter<ThisClass, &ThisClass::getWordWrap>))
KETRA_PROPERTY("Text", &setTextProperty, &getTextProperty)
KETRA_PROPERTY("Font", &setFontProperty, &getFontProperty)
KETRA_PROPERTIES_END()

CTextNode::CTextNode(const content::SContentRef& ref, CBaseNode* parent, CSceneManager* sceneManager)
    : CBaseNode(ref, parent, sceneManager)
{
}

CTextNode::~CTextNode() = default;

CBaseNode* CTextNode::clone(CBaseNode* parent, CSceneManager* sceneManager) const
{
    return cloneNode(*this, parent, sceneManager);
}

// ---- passes ----------------------------------------------------------------

void CTextNode::updateArea()
{
    // Storing the size breaks no lines: after a resize the old line breaks stay until the next
    // wrap, while the geometry queries below already work with the new size.
    const core::vector3df& bounds = getBoundsRef();
    m_layout.setArea(core::vector2df(bounds.x, bounds.y));
}

void CTextNode::wrapLines()
{
    updateArea();
    // The layout keeps a bare pointer to the dictionary, so the current one is set again before
    // each wrap.
    m_layout.setDictionary(textDictionary());
    m_layout.wrapLines();
}

void CTextNode::layoutGlyphs()
{
    updateArea();
    m_layout.layoutGlyphs(getAbsoluteTintColor());
}

void CTextNode::wrapAndLayout()
{
    // Placing works on the lines that the wrap produces, so this order must stay.
    wrapLines();
    layoutGlyphs();
}

void CTextNode::refreshText()
{
    // The raw text is never overwritten by its translation, which lets a later dictionary or a
    // change of the literal flag start again from the source.
    m_layout.setShownText(m_literal ? m_rawText : translate(m_rawText));
    wrapAndLayout();
}

// ---- settings ----------------------------------------------------------

void CTextNode::setLiteral(bool literal)
{
    if (literal == m_literal)
        return;
    m_literal = literal;
    refreshText();
}

void CTextNode::setText(const core::stringw& text)
{
    if (text == m_rawText)
        return;
    m_rawText = text;
    refreshText();
}

void CTextNode::setFont(CFontBase* font)
{
    // Fonts are compared by pointer, so passing the current font does nothing, even if its
    // contents have changed. Null is accepted and takes the font away.
    if (font == m_layout.getFont())
        return;
    m_layout.setFont(font);
    wrapAndLayout();
}

void CTextNode::setFontByName(const core::stringw& name)
{
    const auto font = fontOfName(this, name);
    setFont(font.get());
}

core::stringw CTextNode::getFontName() const
{
    return getFont() ? getFont()->getContentName() : core::stringw();
}

void CTextNode::setKerning(const core::vector2df& kerning)
{
    m_layout.setKerning(kerning);
    wrapAndLayout();
}

void CTextNode::setFontScale(f32 scale)
{
    // The scale changes the glyph widths and so where lines break, hence both passes. Unlike
    // setText and setFont, there is no test for an unchanged value.
    m_layout.setFontScale(scale);
    wrapAndLayout();
}

void CTextNode::setWordWrap(bool wrap)
{
    m_layout.setWordWrap(wrap);
    wrapAndLayout();
}

void CTextNode::setHorizontalAlignment(s32 align)
{
    // The lines of the last wrap are kept; only the glyph positions are worked out again.
    m_layout.setHorizontalAlignment(align);
    layoutGlyphs();
}

void CTextNode::setVerticalAlignment(s32 align)
{
    m_layout.setVerticalAlignment(align);
    layoutGlyphs();
}

// ---- editing ---------------------------------------------------------------

u32 CTextNode::getTextIndex(u32 line, u32 column) const
{
    u32 index = column;
    u32 position = 0;
    const core::array<core::stringw>& lines = m_layout.getLines();
    const u32 before = line < lines.size() ? line : lines.size();
    const u32 length = m_rawText.size();
    for (u32 l = 0; l < before; ++l)
    {
        position += lines[l].size();
        index += lines[l].size();
        // The shown lines may be longer than the text after translation.
        if (position < length && m_rawText[position] == u'\r')
        {
            ++position;
            ++index;
        }
        if (position < length && m_rawText[position] == u'\n')
        {
            ++position;
            ++index;
        }
    }
    return index;
}

void CTextNode::insertChar(c16 character, u32 line, u32 column)
{
    const u32 index = getTextIndex(line, column);
    const u32 length = m_rawText.size();
    // An index equal to the length appends. A larger one, possible with a column past the end or a
    // longer translation, leaves the text as it is.
    if (index <= length)
    {
        core::stringw text = m_rawText.subString(0, static_cast<s32>(index));
        text.append(character);
        text += m_rawText.subString(index, static_cast<s32>(length - index));
        m_rawText = text;
    }
    refreshText();
}

void CTextNode::removeChar(u32 line, u32 column)
{
    const u32 index = getTextIndex(line, column);
    if (index < m_rawText.size())
    {
        // A \r\n pair goes as one break. The first erase moves the \n to the same index, where the
        // second removes it, so "a\r\nb" at index 1 becomes "ab".
        if (m_rawText[index] == u'\r' && index + 1 < m_rawText.size() && m_rawText[index + 1] == u'\n')
            m_rawText.erase(index);
        m_rawText.erase(index);
    }
    refreshText();
}

// ---- geometry --------------------------------------------------------------

f32 CTextNode::getLineLeft(u32 line)
{
    updateArea();
    return m_layout.getLineLeft(line);
}

f32 CTextNode::getLineTop(u32 line)
{
    updateArea();
    return m_layout.getLineTop(line);
}

core::rectf CTextNode::getCharRect(u32 glyphIndex)
{
    updateArea();
    return m_layout.getCharRect(glyphIndex);
}

core::rectf CTextNode::getCharRect(u32 line, s32 column)
{
    updateArea();
    return m_layout.getCharRect(line, column);
}

s32 CTextNode::getCharIndexAt(const core::vector2df& point, s32* outLine, s32* outColumn)
{
    updateArea();
    return m_layout.getCharIndexAt(point, outLine, outColumn);
}

// ---- drawing -----------------------------------------------------------

void CTextNode::collectRenderList(RenderList& list)
{
    // The test is on the raw text, not on the translated one.
    collectSelfAndChildren(list, 0, [this] { return getFont() && !m_rawText.empty(); });
}

void CTextNode::render(video::IVideoDriver* driver, void* reserved)
{
    if (!driver)
        return;
    video::CQuadBatch2D* batch = driver->getQuadBatch();
    // Quads queued by earlier nodes must go out before the world transform and the clip planes
    // change for this one.
    if (batch)
        batch->flush();

    // Whole-pixel placement keeps the glyphs sharp.
    core::matrix4 world = getAbsoluteTransformation();
    world[12] = roundTextHalfUp(world[12]);
    world[13] = roundTextHalfUp(world[13]);
    world[14] = 0.0f;
    driver->setTransform(video::ETS_WORLD, world);

    // The reserved argument, when set, points to a clip rectangle in the same space that the world
    // matrix maps into.
    const core::rectf* clip = static_cast<const core::rectf*>(reserved);
    if (clip)
    {
        core::matrix4 inverse(core::matrix4::INIT_NOTHING);
        if (!world.getInverse(inverse))
            inverse = core::matrix4(core::matrix4::INIT_NOTHING);
        core::vector2df topLeft(clip->upperLeft);
        core::vector2df bottomRight(clip->lowerRight);
        inverse.transformVector(topLeft);
        inverse.transformVector(bottomRight);
        // The corners are now in node space, and the four equations are all non-negative just
        // inside the rectangle. With a clip from (10, 20) to (110, 70) and a node moved to (10,
        // 20), the corners become (0, 0) and (100, 50). A point at (30, 60) then gives -60 + 50 =
        // -10 in the second plane and lies outside.
        const f32 planes[4][4] = {{0.0f, 1.0f, 0.0f, -topLeft.y},
                                  {0.0f, -1.0f, 0.0f, bottomRight.y},
                                  {1.0f, 0.0f, 0.0f, -topLeft.x},
                                  {-1.0f, 0.0f, 0.0f, bottomRight.x}};
        for (u32 i = 0; i < 4; ++i)
            driver->setClipEquation(i, planes[i], true);
    }

    m_layout.addQuadsTo(batch);
    // Flushed while this node's transform and planes are still set; the lines below reset both for
    // whatever is drawn next.
    if (batch)
        batch->flush();

    driver->setTransform(video::ETS_WORLD, core::matrix4());
    if (clip)
        for (u32 i = 0; i < 4; ++i)
            driver->enableClipEquation(i, false);
}

bool CTextNode::hitTest(const core::vector2df& point)
{
    return isVisible() && isPointInside(point);
}

void CTextNode::updateOwnAbsoluteTintColor()
{
    CBaseNode::updateOwnAbsoluteTintColor();
    // Tint does not affect positions, so the existing quads are recoloured without a new layout.
    m_layout.setQuadColor(getAbsoluteTintColor());
}

// ---- copies, files and events ---------------------------------------------

void CTextNode::copyFrom(const CBaseNode* source, CSceneManager* sceneManager)
{
    CBaseNode::copyFrom(source, sceneManager);
    const CTextNode* text = nodeCast<const CTextNode>(source);
    if (!text || text == this)
        return;
    // The values go straight to the layout instead of through the node's setters, so the copy is
    // wrapped and placed once, at the end, rather than after each value.
    m_layout.setKerning(text->getKerning());
    m_layout.setFontScale(text->getFontScale());
    m_layout.setHorizontalAlignment(text->getHorizontalAlignment());
    m_layout.setVerticalAlignment(text->getVerticalAlignment());
    m_layout.setWordWrap(text->getWordWrap());
    m_layout.setTextMaterial(text->getTextMaterial());
    m_rawText = text->m_rawText;
    m_literal = text->m_literal;
    // The source's shown text is taken over as it is, without translating again.
    m_layout.setShownText(text->getShownText());
    m_layout.setFont(text->getFont());
    wrapAndLayout();
}

void CTextNode::saveProperties(CPropertyContainer* container) const
{
    CBaseNode::saveProperties(container);
    if (!container)
        return;
    // Only values that differ from a new node's are written. Loading leaves a setting alone when
    // its key is absent, so the defaults tested here must match the layout's initial values.
    const core::vector2df& kerning = getKerning();
    if (kerning.x != 0.0f || kerning.y != 0.0f)
        container->setVector2d("Kerning", kerning);
    if (getFontScale() != 1.0f)
        container->setFloat("FontScale", getFontScale());
    if (getHorizontalAlignment() != 1)
        container->setInt("TextHAlign", getHorizontalAlignment());
    if (getVerticalAlignment() != 1)
        container->setInt("TextVAlign", getVerticalAlignment());
    if (getWordWrap())
        container->setBool("WordWrap", true);
    if (getFont())
        container->set("Font", fontValue(this));
    if (!m_rawText.empty())
        container->set("Text", CPropertyDataStringW::create(m_rawText));
}

void CTextNode::loadProperties(const CPropertyContainer* container)
{
    CBaseNode::loadProperties(container);
    if (!container)
        return;
    if (container->contains("Kerning"))
        setKerning(container->getVector2d("Kerning"));
    if (container->contains("FontScale"))
        setFontScale(container->getFloat("FontScale"));
    if (container->contains("TextHAlign"))
        setHorizontalAlignment(container->getInt("TextHAlign"));
    if (container->contains("TextVAlign"))
        setVerticalAlignment(container->getInt("TextVAlign"));
    if (container->contains("WordWrap"))
        setWordWrap(container->getBool("WordWrap"));
    if (container->contains("Font"))
    {
        const auto font = fontOfValue(this, container->get("Font"));
        setFont(font.get());
    }
    // Text comes last, so on a node that has none yet the setters above lay out nothing of
    // substance, and the full text is laid out once with its final settings.
    if (container->contains("Text"))
        setText(propertyToStringW(container->get("Text")));
}

bool CTextNode::onDictionaryChanged(CEvent*)
{
    content::CContentManager* manager = getContentManager();
    CFontBase* font = getFont();
    if (!manager || !font)
        return false;
    // This only stores the new translation; the wrap and the placing follow from setFont below,
    // when it receives a different font object.
    m_layout.setShownText(m_literal ? m_rawText : translate(m_rawText));
    const core::stringw name = font->getContentName();
    // Dropped from the cache first, since the load could otherwise return the same font. The
    // layout's reference keeps the old one alive until setFont replaces it. If the load gives
    // null, the node is left without a font.
    manager->removeFromCache(font);
    const auto reloaded = manager->loadContent<CFontBase>(content::CT_FONT, name, true);
    // Held before the request's reference goes: without caching nothing
    // else keeps the new font alive.
    setFont(reloaded.get());
    return false;
}

void registerTextNodeType(CNodeFactory* factory)
{
    if (!factory)
        return;
    // Nodes made by the factory start with no parent and no scene manager.
    factory->registerNodeType(u"TextNode", [](const content::SContentRef& ref) -> CBaseNode* {
        return new CTextNode(ref, nullptr, nullptr);
    });
}
} // namespace ketra::scene
