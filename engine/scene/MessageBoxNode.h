#pragma once

#include "engine/scene/SceneNode.h"

namespace ketra::scene
{
// The engine's message box: a scene shown over its owner scene, whose
// content comes from a template of the scene manager's template collection.
// When the box closes, the scene manager sends its result to the owner in
// event 48.
class CMessageBoxNode : public CSceneNode
{
    KETRA_NODE_TYPE_IDENTITY(7, CSceneNode, "MessageBoxNode")

public:
    CMessageBoxNode(const content::SContentRef& ref, CBaseNode* parent, CSceneManager* sceneManager);
    ~CMessageBoxNode() override;

    CBaseNode* clone(CBaseNode* parent = nullptr, CSceneManager* sceneManager = nullptr) const override;
    void copyFrom(const CBaseNode* source, CSceneManager* sceneManager) override;

    // Stores the name and, when the box has a scene manager, fills the box
    // from that template.
    void setTemplateName(core::NameId templateName);
    core::NameId getTemplateName() const { return m_templateName; }
    // Clones the template's children and states into the box; false when
    // there is no manager, no collection or no such template.
    bool instantiateTemplate();

    void setButtonTexts(const core::array<core::stringw>& texts) { m_buttonTexts = texts; }
    const core::array<core::stringw>& getButtonTexts() const { return m_buttonTexts; }
    // Button i shows text i, or the empty text past the end of the list.
    const core::stringw& getButtonText(u32 index) const;
    void setTitleText(const core::stringw& text) { m_title = text; }
    const core::stringw& getTitleText() const { return m_title; }
    void setBodyText(const core::stringw& text) { m_body = text; }
    const core::stringw& getBodyText() const { return m_body; }

    // The value the owner receives when the box has closed.
    s32 getResult() const { return m_result; }
    void setResult(s32 result) { m_result = result; }

    // Event 42: the box was attached, its template is filled in.
    bool onSceneAttached(CEventNodeSceneAttached* event) override;

private:
    core::NameId m_templateName;
    core::array<core::stringw> m_buttonTexts;
    core::stringw m_title;
    core::stringw m_body;
    s32 m_result = 0;
};
} // namespace ketra::scene
