#pragma once

#include "engine/scene/ControlNode.h"

namespace ketra::scene
{
class CTextNode;
class CSpriteNode;
struct SAtlasTexture;

// The push button: a control with a caption and an image, shown by the
// template parts "Text" (a text node) and "Image" (a sprite node).  A
// template without such a part leaves the button without it; it still
// presses normally.
class CButtonNode : public CControlNode
{
    KETRA_NODE_TYPE_IDENTITY(NT_BUTTON_NODE, CControlNode, "ButtonNode")
    KETRA_NODE_PASSES_FLOW_EVENTS(CButtonNode)
    KETRA_DECLARE_PROPERTIES()

public:
    CButtonNode(const content::SContentRef& ref, CBaseNode* parent, CSceneManager* sceneManager);
    ~CButtonNode() override;

    CBaseNode* clone(CBaseNode* parent = nullptr, CSceneManager* sceneManager = nullptr) const override;
    void copyFrom(const CBaseNode* source, CSceneManager* sceneManager) override;
    void instantiateTemplate() override;
    bool onDictionaryChanged(CEvent* event) override;
    void saveProperties(CPropertyContainer* container) const override;
    void loadProperties(const CPropertyContainer* container) override;

    // The caption: a dictionary key or plain text.
    void setText(const core::stringw& text);
    const core::stringw& getText() const { return m_text; }
    // Holds a reference; passed to the image part.
    void setImage(SAtlasTexture* image);
    SAtlasTexture* getImage() const { return m_image.get(); }

    CTextNode* getTextPart() const { return m_textPart.get(); }
    CSpriteNode* getImagePart() const { return m_imagePart.get(); }

private:
    void releaseParts();

    core::stringw m_text;
    core::ref_ptr<SAtlasTexture> m_image;
    core::ref_ptr<CTextNode> m_textPart;
    core::ref_ptr<CSpriteNode> m_imagePart;
};

// A button that, when pressed, goes back to the scene the current scene
// was opened from.
class CBackButtonNode : public CButtonNode
{
    KETRA_NODE_TYPE_IDENTITY(NT_BACK_BUTTON_NODE, CButtonNode, "BackButtonNode")
    KETRA_DECLARE_EVENT_MAP()

public:
    CBackButtonNode(const content::SContentRef& ref, CBaseNode* parent, CSceneManager* sceneManager);

    CBaseNode* clone(CBaseNode* parent = nullptr, CSceneManager* sceneManager = nullptr) const override;
    // Starts the back navigation; false so the notice goes on up.
    virtual bool onButtonNotify(CEventNodeButtonNotify* event);
};
} // namespace ketra::scene
