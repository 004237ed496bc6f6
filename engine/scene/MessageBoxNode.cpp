/*
 * Fills the text parts of a message box's template and keeps them in step with the stored texts.
 * The title, body and button texts live in members, so they can be set before a template instance
 * exists. instantiateTemplate finds the parts in the new instance and writes the stored texts into
 * them; after that the setters update both the member and the part.
 */
#include "engine/scene/MessageBoxNode.h"

#include "engine/core/PropertyDataValues.h"
#include "engine/scene/TextNode.h"

namespace ketra::scene
{
namespace
{
CTextNode* findTextNode(CBaseNode* root, const c8* name)
{
    // Null for a null root, an unknown name, or a node of that name that is not a text node.
    CBaseNode* found = root ? root->findChild(core::NameId(name), 1) : nullptr;
    return found && found->isOfType(CTextNode::staticTypeId()) ? static_cast<CTextNode*>(found) : nullptr;
}
} // namespace

CMessageBoxNode::CMessageBoxNode(const content::SContentRef& ref, CBaseNode* parent, CSceneManager* sceneManager)
    : CSceneNode(ref, parent, sceneManager)
{
}

CMessageBoxNode::~CMessageBoxNode() = default;

CBaseNode* CMessageBoxNode::clone(CBaseNode* parent, CSceneManager* sceneManager) const
{
    return cloneNode(*this, parent, sceneManager);
}

void CMessageBoxNode::copyFrom(const CBaseNode* source, CSceneManager* sceneManager)
{
    CSceneNode::copyFrom(source, sceneManager);
    const CMessageBoxNode* box =
        source && source->isOfType(staticTypeId()) ? static_cast<const CMessageBoxNode*>(source) : nullptr;
    if (!box || box == this)
        return;
    // The part pointers are left out, since they point into the source's own template instance.
    // The texts reach this node's parts at its next instantiateTemplate.
    m_buttonTexts = box->m_buttonTexts;
    m_title = box->m_title;
    m_body = box->m_body;
    m_result = box->m_result;
}

void CMessageBoxNode::instantiateTemplate()
{
    // Cleared before the early return below, so that without a template root the setters only
    // store their texts.
    m_titleNode = nullptr;
    m_bodyNode = nullptr;
    m_buttons.clear();
    CSceneNode::instantiateTemplate();
    CControlNode* instance = getTemplateRoot();
    if (!instance)
        return;
    m_titleNode = findTextNode(instance, "TitleText");
    m_bodyNode = findTextNode(instance, "BodyText");
    const core::NameId buttonName("Button");
    const core::array<CBaseNode*>& parts = instance->getChildren();
    // Child order gives the text index: for children TitleText, Button, Button the buttons take
    // texts 0 and 1.
    for (u32 i = 0; i < parts.size(); ++i)
        if (parts[i]->getName() == buttonName && parts[i]->isOfType(CControlNode::staticTypeId()))
            m_buttons.push_back(static_cast<CControlNode*>(parts[i]));
    showButtonTexts();
    if (m_titleNode)
        m_titleNode->setText(m_title);
    if (m_bodyNode)
        m_bodyNode->setText(m_body);
}

void CMessageBoxNode::setButtonTexts(const core::array<core::stringw>& texts)
{
    m_buttonTexts = texts;
    showButtonTexts();
}

// Button i of the filled template shows text i, or the empty text when fewer
// texts than buttons were given.
void CMessageBoxNode::showButtonTexts()
{
    // The button class belongs to the GUI module, above this one: its text
    // is set through the button's "Text" property.
    for (u32 i = 0; i < m_buttons.size(); ++i)
    {
        CBaseNode* button = static_cast<CBaseNode*>(m_buttons[i]);
        // A control named "Button" of another type is skipped but still uses up its index.
        if (button && button->isOfType(NT_BUTTON_NODE))
            button->setPropertyByName("Text", CPropertyDataStringW::create(getButtonText(i)));
    }
}

const core::stringw& CMessageBoxNode::getButtonText(u32 index) const
{
    // Static because a reference to it is returned.
    static const core::stringw empty;
    return index < m_buttonTexts.size() ? m_buttonTexts[index] : empty;
}

void CMessageBoxNode::setTitleText(const core::stringw& text)
{
    m_title = text;
    if (m_titleNode)
        m_titleNode->setText(text);
}

void CMessageBoxNode::setBodyText(const core::stringw& text)
{
    m_body = text;
    if (m_bodyNode)
        m_bodyNode->setText(text);
}
} // namespace ketra::scene
