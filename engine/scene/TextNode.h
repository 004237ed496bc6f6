#pragma once

#include "engine/scene/BaseNode.h"
#include "engine/scene/TextLayout.h"

namespace ketra::scene
{
class CFontBase;
class CNodeFactory;

// Shows a text with a bitmap font inside the node's bounds.  Every text it
// is given passes through the engine's dictionary first, so texts may hold
// "%key%" references.  Lines and glyph quads are rebuilt only by the
// setters; drawing hands the prepared quads to the driver's quad batch.
//
// A change of the bounds alone lays nothing out again: the next setter
// does.
class CTextNode : public CBaseNode
{
    KETRA_NODE_TYPE_IDENTITY(NT_TEXT_NODE, CBaseNode, "TextNode")
    KETRA_NODE_PASSES_FLOW_EVENTS(CTextNode)
    KETRA_DECLARE_PROPERTIES()

public:
    CTextNode(const content::SContentRef& ref, CBaseNode* parent, CSceneManager* sceneManager);
    ~CTextNode() override;

    CBaseNode* clone(CBaseNode* parent = nullptr, CSceneManager* sceneManager = nullptr) const override;
    void collectRenderList(RenderList& list) override;
    // reserved: an optional clip rectangle (const core::rectf*) in the
    // node's absolute space.
    void render(video::IVideoDriver* driver, void* reserved = nullptr) override;
    bool hitTest(const core::vector2df& point) override;
    void updateOwnAbsoluteTintColor() override;
    void copyFrom(const CBaseNode* source, CSceneManager* sceneManager) override;
    void saveProperties(CPropertyContainer* container) const override;
    void loadProperties(const CPropertyContainer* container) override;
    // Translates the text again and reloads the font from the content
    // manager.  Answers false.
    bool onDictionaryChanged(CEvent* event) override;

    // The text as given, "%key%" references included; the same text again
    // changes nothing.
    void setText(const core::stringw& text);
    const core::stringw& getText() const { return m_rawText; }
    // A literal text node shows its text as it is, without the dictionary:
    // for what a player typed (a name may hold "%").
    void setLiteral(bool literal);
    bool isLiteral() const { return m_literal; }
    // The text after the dictionary.
    const core::stringw& getShownText() const { return m_layout.getShownText(); }

    // Holds a reference; the same font again changes nothing.
    void setFont(CFontBase* font);
    // The font file of that name from the node's content manager.
    void setFontByName(const core::stringw& name);
    CFontBase* getFont() const { return m_layout.getFont(); }
    core::stringw getFontName() const;

    void setKerning(const core::vector2df& kerning);
    const core::vector2df& getKerning() const { return m_layout.getKerning(); }
    void setFontScale(f32 scale);
    f32 getFontScale() const { return m_layout.getFontScale(); }
    void setWordWrap(bool wrap);
    bool getWordWrap() const { return m_layout.getWordWrap(); }
    // 2 centre, 3 right, 4 justified, others left.
    void setHorizontalAlignment(s32 align);
    s32 getHorizontalAlignment() const { return m_layout.getHorizontalAlignment(); }
    // 2 centre, 3 bottom, others top.
    void setVerticalAlignment(s32 align);
    s32 getVerticalAlignment() const { return m_layout.getVerticalAlignment(); }

    // Editing by line and column of the shown lines (for the edit control).
    void insertChar(c16 character, u32 line, u32 column);
    void removeChar(u32 line, u32 column);
    // Index into the text of a line and column: every earlier line counts
    // its length and the line break after it.
    u32 getTextIndex(u32 line, u32 column) const;

    // Splits the shown text into lines; lays the glyphs out.
    void wrapLines();
    void layoutGlyphs();

    // Geometry of the last layout, in the node's own space.
    f32 getLineLeft(u32 line);
    f32 getLineTop(u32 line);
    f32 getLineWidth(u32 line) const { return m_layout.getLineWidth(line); }
    f32 getTextHeight() const { return m_layout.getTextHeight(); }
    core::rectf getCharRect(u32 glyphIndex);
    core::rectf getCharRect(u32 line, s32 column);
    s32 getCharIndexAt(const core::vector2df& point, s32* outLine, s32* outColumn);

    const CTextLayout& getLayout() const { return m_layout; }
    const video::CRenderMaterial& getTextMaterial() const { return m_layout.getTextMaterial(); }

private:
    // Translates the text, wraps and lays out.
    void refreshText();
    void wrapAndLayout();
    void updateArea();

    core::stringw m_rawText;
    bool m_literal = false;
    CTextLayout m_layout;
};

// Registers "TextNode" with the factory (the first registration stays).
void registerTextNodeType(CNodeFactory* factory);
} // namespace ketra::scene
