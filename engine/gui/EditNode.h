#pragma once

#include "engine/scene/ControlNode.h"

namespace ketra::scene
{
class CTextNode;

// A text-entry control: the template's "Text" part shows the text and its
// "Cursor" child the insertion point.  Keys edit at the cursor, limited by
// MaxTextLength and the InputMask's character classes ("0" digits, "A"
// letters (accented and Greek/Cyrillic ones too), "S" blanks, "R" line
// breaks, "T" tab, "P" printable signs); arrows, Home and End move
// the cursor; a click places it.  Each edit by a key posts event 68 to the
// parent.  Keys within 100 ms after setText are swallowed.
class CEditNode : public CControlNode
{
    KETRA_NODE_TYPE_IDENTITY(NT_EDIT_NODE, CControlNode, "EditNode")
    KETRA_DECLARE_PROPERTIES()

public:
    CEditNode(const content::SContentRef& ref, CBaseNode* parent, CSceneManager* sceneManager);
    ~CEditNode() override;

    CBaseNode* clone(CBaseNode* parent = nullptr, CSceneManager* sceneManager = nullptr) const override;
    void copyFrom(const CBaseNode* source, CSceneManager* sceneManager) override;
    void instantiateTemplate() override;
    void setFocused(bool focused) override;
    bool onMouseLeftDown(CEventInputMouseLeftDown* event) override;
    bool onKeyDown(CEventInputKeyDown* event) override;
    bool onKeyUp(CEventInputKeyUp* event) override;
    void saveProperties(CPropertyContainer* container) const override;
    void loadProperties(const CPropertyContainer* container) override;

    // Puts the cursor after the last character; sends nothing.
    void setText(const core::stringw& text);
    const core::stringw& getText() const { return m_text; }
    void setMaxTextLength(s32 length) { m_maxTextLength = length; }
    s32 getMaxTextLength() const { return m_maxTextLength; }
    void setInputMask(const core::stringc& mask);
    const core::stringc& getInputMask() const { return m_inputMask; }
    bool acceptsChar(c16 character) const;
    // Whether the field's font has a glyph for the character: a character
    // it cannot draw is not typed in (it would show as nothing).
    bool fontDraws(c16 character) const;
    // Places the Cursor part at the cursor.
    void updateCursor();

    s32 getCursorLine() const { return m_cursorLine; }
    s32 getCursorColumn() const { return m_cursorColumn; }
    CTextNode* getTextPart() const { return m_textPart.get(); }
    CBaseNode* getCursorPart() const { return m_cursorPart.get(); }

private:
    void releaseParts();
    s32 lineCount() const;
    // Characters of a laid-out line without its break; 0 outside the lines.
    s32 lineLength(s32 line) const;
    // Keeps the cursor on an existing line (wrapping may remove lines).
    void clampCursorLine();
    u32 now() const;
    // Takes the text back from the part after an edit and reports it.
    void finishEdit();

    core::ref_ptr<CTextNode> m_textPart;
    core::ref_ptr<CBaseNode> m_cursorPart;
    s32 m_cursorLine = 0;
    s32 m_cursorColumn = -1;
    u32 m_lastSetTime = 0;
    bool m_timeSet = false;
    core::stringw m_text;
    s32 m_maxTextLength = -1;
    core::stringc m_inputMask;
    s32 m_maskClasses = -1;
    u32 m_keyDelay = 100;
};
} // namespace ketra::scene
