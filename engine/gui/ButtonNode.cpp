/*
 * Keeps a button's caption and image and passes them to the two template nodes that show them, and
 * adds a button that navigates back. m_text and m_image are the lasting values, while the part
 * pointers may be null, so the setters store first and then update a part if it is there.
 * instantiateTemplate looks the parts up again and hands them the stored values, which is how a
 * caption set before the template existed comes to be shown. Properties, copying and loading go
 * through the same setters.
 */
#include "engine/gui/ButtonNode.h"

#include "engine/content/AtlasTexture.h"
#include "engine/core/PropertyAdapters.h"
#include "engine/core/PropertyContainer.h"
#include "engine/gui/GuiSupport.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/SpriteNode.h"
#include "engine/scene/TextNode.h"

namespace ketra::scene
{
namespace
{
void setTextProperty(IObjectWithProperties* object, const PropertyDataPtr& value)
{
    if (CButtonNode* button = detail::downCast<CButtonNode>(object))
        button->setText(propertyToStringW(value));
}

PropertyDataPtr getTextProperty(IObjectWithProperties* object)
{
    // An object of another type casts to null and reads as an empty caption.
    CButtonNode* button = detail::downCast<CButtonNode>(object);
    return CPropertyDataStringW::create(button ? button->getText() : core::stringw());
}

void setImageProperty(IObjectWithProperties* object, const PropertyDataPtr& value)
{
    if (CButtonNode* button = detail::downCast<CButtonNode>(object))
        button->setImage(gui::atlasTextureOfValue(value));
}

PropertyDataPtr getImageProperty(IObjectWithProperties* object)
{
    CButtonNode* button = detail::downCast<CButtonNode>(object);
    return gui::atlasTextureValue(button ? button->getImage() : nullptr);
}
} // namespace

KETRA_PROPERTIES_BEGIN(CButtonNode, CControlNode)
KETRA_PROPERTY("Text", &setTextProperty, &getTextProperty)
KETRA_PROPERTY("Image", &setImageProperty, &getImageProperty)
KETRA_PROPERTIES_END()

CButtonNode::CButtonNode(const content::SContentRef& ref, CBaseNode* parent, CSceneManager* sceneManager)
    : CControlNode(ref, parent, sceneManager)
{
}

CButtonNode::~CButtonNode()
{
    releaseParts();
    m_image = nullptr;
}

CBaseNode* CButtonNode::clone(CBaseNode* parent, CSceneManager* sceneManager) const
{
    // Hands over *this as a CButtonNode, so a derived class needs its own override to pass its own
    // type, as CBackButtonNode does.
    return cloneNode(*this, parent, sceneManager);
}

void CButtonNode::releaseParts()
{
    m_textPart = nullptr;
    m_imagePart = nullptr;
}

void CButtonNode::setText(const core::stringw& text)
{
    m_text = text;
    if (m_textPart)
        m_textPart->setText(m_text);
}

void CButtonNode::setImage(SAtlasTexture* image)
{
    // instantiateTemplate passes the held image back in; the test then leaves the reference alone,
    // and just the new part is updated.
    if (image != m_image)
        m_image.reset(image);
    if (m_imagePart)
        m_imagePart->setAtlasTexture(m_image.get());
}

void CButtonNode::instantiateTemplate()
{
    if (!getSceneManager())
        return;
    CControlNode::instantiateTemplate();
    // Drops the parts of an earlier template first, so a new template without "Text" or "Image"
    // leaves that pointer null instead of on the old node.
    releaseParts();
    if (CControlNode* root = getTemplateRoot())
    {
        m_textPart = core::share(nodeCast<CTextNode>(root->findChild(core::NameId("Text"), 1)));
        m_imagePart = core::share(nodeCast<CSpriteNode>(root->findChild(core::NameId("Image"), 1)));
    }
    if (m_textPart)
        m_textPart->setText(m_text);
    setImage(m_image.get());
}

bool CButtonNode::onDictionaryChanged(CEvent* event)
{
    if (CControlNode::onDictionaryChanged(event))
        return true;
    // The caption has not changed, but it may be a dictionary key, so the part is given it again
    // after the change.
    if (m_textPart)
        m_textPart->setText(m_text);
    return false;
}

void CButtonNode::copyFrom(const CBaseNode* source, CSceneManager* sceneManager)
{
    CControlNode::copyFrom(source, sceneManager);
    const CButtonNode* button = nodeCast<const CButtonNode>(source);
    // A source that is not a button still gives its control settings through the base call above;
    // there is just no caption or image to take.
    if (!button || button == this)
        return;
    setText(button->m_text);
    setImage(button->m_image.get());
}

void CButtonNode::saveProperties(CPropertyContainer* container) const
{
    if (!container)
        return;
    CControlNode::saveProperties(container);
    if (!m_text.empty())
        container->setStringW("Text", m_text);
    if (m_image)
        container->set("Image", gui::atlasTextureValue(m_image.get()));
}

void CButtonNode::loadProperties(const CPropertyContainer* container)
{
    if (!container)
        return;
    CControlNode::loadProperties(container);
    // saveProperties leaves out an empty caption and a null image, so a missing entry means "keep
    // what is set": a button captioned "OK" stays "OK".
    if (container->contains("Text"))
        setText(propertyToStringW(container->get("Text")));
    if (container->contains("Image"))
        setImage(gui::atlasTextureOfValue(container->get("Image")));
}

// ---- back button ---------------------------------------------------------------

KETRA_EVENT_MAP_BEGIN(CBackButtonNode, CControlNode)
KETRA_EVENT_HANDLER(CEventNodeButtonNotify::staticTypeId(), &ThisClass::onButtonNotify)
KETRA_EVENT_MAP_END()

CBackButtonNode::CBackButtonNode(const content::SContentRef& ref, CBaseNode* parent, CSceneManager* sceneManager)
    : CButtonNode(ref, parent, sceneManager)
{
}

CBaseNode* CBackButtonNode::clone(CBaseNode* parent, CSceneManager* sceneManager) const
{
    return cloneNode(*this, parent, sceneManager);
}

bool CBackButtonNode::onButtonNotify(CEventNodeButtonNotify*)
{
    // Without a scene manager or a current scene the press navigates nowhere, and the notice still
    // goes on.
    CSceneManager* manager = getSceneManager();
    CSceneNode* current = manager ? manager->getCurrentScene() : nullptr;
    if (current)
        current->navigateBack(0, core::NameId("NavBackFrom"), core::NameId("NavBackTo"));
    return false;
}
} // namespace ketra::scene
