#include "engine/scene/MessageBoxNode.h"

#include "engine/scene/SceneManager.h"
#include "engine/scene/TemplateCollectionNode.h"

namespace ketra::scene
{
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
    m_templateName = box->m_templateName;
    m_buttonTexts = box->m_buttonTexts;
    m_title = box->m_title;
    m_body = box->m_body;
    m_result = box->m_result;
}

void CMessageBoxNode::setTemplateName(core::NameId templateName)
{
    m_templateName = templateName;
    if (getSceneManager())
        instantiateTemplate();
}

bool CMessageBoxNode::instantiateTemplate()
{
    CSceneManager* manager = getSceneManager();
    CTemplateCollectionNode* templates = manager ? manager->getTemplateCollection() : nullptr;
    if (!templates)
        return false;
    if (!templates->instantiate(m_templateName, this))
        return false;
    // The clones join the box's manager and scene.
    setSceneManager(manager, getScene() ? getScene() : this);
    return true;
}

const core::stringw& CMessageBoxNode::getButtonText(u32 index) const
{
    static const core::stringw empty;
    return index < m_buttonTexts.size() ? m_buttonTexts[index] : empty;
}

bool CMessageBoxNode::onSceneAttached(CEventNodeSceneAttached* event)
{
    instantiateTemplate();
    return CSceneNode::onSceneAttached(event);
}
} // namespace ketra::scene
