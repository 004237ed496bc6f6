/*
 * Refills a caller's node from a named template: the node object stays, while its children, states
 * and bounds are replaced by those findTemplate's result supplies.
 */
#include "engine/scene/TemplateCollectionNode.h"

namespace ketra::scene
{
CTemplateCollectionNode::CTemplateCollectionNode(const content::SContentRef& ref, CBaseNode* parent,
                                                 CSceneManager* sceneManager)
    : CBaseNode(ref, parent, sceneManager)
{
    // Every loader of one collection file gets the same collection.
    setContentFlags(getContentFlags() | content::CONTENT_SHARED);
}

CTemplateCollectionNode::~CTemplateCollectionNode() = default;

CBaseNode* CTemplateCollectionNode::clone(CBaseNode* parent, CSceneManager* sceneManager) const
{
    return cloneNode(*this, parent, sceneManager);
}

CBaseNode* CTemplateCollectionNode::findTemplate(core::NameId templateName) const
{
    // An empty name is answered here, so it can't match a child that has no name.
    return templateName.isEmpty() ? nullptr : findChild(templateName, 1);
}

bool CTemplateCollectionNode::instantiate(core::NameId templateName, CBaseNode* instance) const
{
    if (!instance)
        return false;
    // Stopping comes first, while the children and states are still attached to be reached.
    instance->stopChildrenAnimators(false);
    instance->stopStateAnimators(false);
    instance->removeAllChildren();
    instance->clearStates();
    if (templateName.isEmpty())
        return true;
    const CBaseNode* source = findTemplate(templateName);
    // The instance is already emptied here, so an unknown name answers false but still loses the
    // old content.
    if (!source)
        return false;
    source->cloneChildrenAndStates(instance);
    instance->setBounds(source->getBoundsRef());
    return true;
}
} // namespace ketra::scene
