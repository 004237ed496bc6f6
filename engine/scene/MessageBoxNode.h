#pragma once

#include "engine/scene/SceneNode.h"

namespace ketra::scene
{
class CTextNode;

// The engine's message box: a scene shown over its owner scene, whose look
// is a template of the scene manager's template collection.  In the filled
// template the text nodes "TitleText" and "BodyText" show the title and
// the body; the controls named "Button" are the buttons, button i to be
// labelled with text i.  When the box closes, the scene manager sends its result to
// the owner in event 48.
class CMessageBoxNode : public CSceneNode
{
    KETRA_NODE_TYPE_IDENTITY(NT_MESSAGE_BOX_NODE, CSceneNode, "MessageBoxNode")

public:
    CMessageBoxNode(const content::SContentRef& ref, CBaseNode* parent, CSceneManager* sceneManager);
    ~CMessageBoxNode() override;

    CBaseNode* clone(CBaseNode* parent = nullptr, CSceneManager* sceneManager = nullptr) const override;
    void copyFrom(const CBaseNode* source, CSceneManager* sceneManager) override;

    // Fills the template, then finds its title, body and buttons and shows
    // the stored texts in them.
    void instantiateTemplate() override;

    void setButtonTexts(const core::array<core::stringw>& texts);
    const core::array<core::stringw>& getButtonTexts() const { return m_buttonTexts; }
    // Button i's text, or the empty text past the end of the list.
    const core::stringw& getButtonText(u32 index) const;
    // The buttons of the filled template, in child order (not held).
    const core::array<CControlNode*>& getButtons() const { return m_buttons; }
    void setTitleText(const core::stringw& text);
    const core::stringw& getTitleText() const { return m_title; }
    void setBodyText(const core::stringw& text);
    const core::stringw& getBodyText() const { return m_body; }

    // The value the owner receives when the box has closed.
    s32 getResult() const { return m_result; }
    void setResult(s32 result) { m_result = result; }

private:
    void showButtonTexts();
    core::array<core::stringw> m_buttonTexts;
    core::stringw m_title;
    core::stringw m_body;
    s32 m_result = 0;
    // Parts of the filled template (not held: the template instance holds them).
    CTextNode* m_titleNode = nullptr;
    CTextNode* m_bodyNode = nullptr;
    core::array<CControlNode*> m_buttons;
};
} // namespace ketra::scene
