#include "engine/scene/SceneNode.h"

namespace ketra::scene
{
CSceneNode::CSceneNode(const content::SContentRef& ref, CBaseNode* parent, CSceneManager* sceneManager)
    : CBaseNode(ref, parent, sceneManager)
{
}

CSceneNode::~CSceneNode() = default;

CBaseNode* CSceneNode::clone(CBaseNode* parent, CSceneManager* sceneManager) const
{
    return cloneNode(*this, parent, sceneManager);
}

void CSceneNode::copyFrom(const CBaseNode* source, CSceneManager* sceneManager)
{
    CBaseNode::copyFrom(source, sceneManager);
}
} // namespace ketra::scene
