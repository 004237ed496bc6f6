/*
 * Lets a scene open others, go back and pass on finished states. The methods here check their
 * input and work out the target, then leave the stack to the scene manager, whose openScene or
 * closeScenes does the move; without a manager they return null or false. navigateBack and
 * navigateBackToType find their target by following the opened-from links, so these must be set
 * before there is a way back.
 */
#include "engine/scene/SceneNode.h"

#include "engine/content/ContentManager.h"
#include "engine/scene/MessageBoxNode.h"
#include "engine/scene/SceneManager.h"

namespace ketra::scene
{
CSceneNode::CSceneNode(const content::SContentRef& ref, CBaseNode* parent, CSceneManager* sceneManager)
    : CControlNode(ref, parent, sceneManager)
{
}

CSceneNode::~CSceneNode() = default;

CBaseNode* CSceneNode::clone(CBaseNode* parent, CSceneManager* sceneManager) const
{
    return cloneNode(*this, parent, sceneManager);
}

void CSceneNode::copyFrom(const CBaseNode* source, CSceneManager* sceneManager)
{
    CControlNode::copyFrom(source, sceneManager);
}

bool CSceneNode::onStateFinished(CEventNode84* event)
{
    // The control gets the event first; one it takes goes no further up.
    if (CControlNode::onStateFinished(event))
        return true;
    return routeEventUp(ERM_SELF_UP, event);
}

CSceneNode* CSceneNode::navigateTo(const core::stringw& fileName, bool leavingStaysVisible,
                                   core::NameId leavingState, core::NameId arrivingState)
{
    content::CContentManager* manager = getContentManager();
    if (fileName.empty() || !manager)
        return nullptr;
    const auto scene = manager->loadContent<CSceneNode>(content::CT_SCENE_NODE, fileName, true);
    if (!scene)
        return nullptr;
    // The scene manager holds its own reference to an opened scene.
    const bool opened = navigateToScene(scene.get(), leavingStaysVisible, leavingState, arrivingState);
    // The local reference ends with this call, so a scene that was not opened is not handed out.
    return opened ? scene.get() : nullptr;
}

bool CSceneNode::navigateToScene(CSceneNode* scene, bool leavingStaysVisible, core::NameId leavingState,
                                 core::NameId arrivingState)
{
    CSceneManager* manager = getSceneManager();
    if (!scene || !manager)
        return false;
    // The scene being left is the manager's current one, which need not be the scene this is
    // called on.
    return manager->openScene(manager->getCurrentScene(), scene, leavingState, arrivingState, leavingStaysVisible);
}

bool CSceneNode::navigateBack(u32 levels, core::NameId leavingState, core::NameId arrivingState)
{
    CSceneManager* manager = getSceneManager();
    if (!manager)
        return false;
    // If A opened B, B opened C and C opened this scene, levels 0 gives C, 1 gives B and 2 gives
    // A. From 3 on the walk runs off the chain, and closeScenes gets a null target.
    CSceneNode* target = m_openedFrom;
    for (u32 i = 0; i < levels && target; ++i)
        target = target->getOpenedFrom();
    return manager->closeScenes(this, target, leavingState, arrivingState);
}

bool CSceneNode::navigateBackTo(CSceneNode* target, core::NameId leavingState, core::NameId arrivingState)
{
    CSceneManager* manager = getSceneManager();
    return manager ? manager->closeScenes(this, target, leavingState, arrivingState) : false;
}

bool CSceneNode::navigateBackToType(TypeId type, core::NameId leavingState, core::NameId arrivingState)
{
    // The search starts at the opened-from link, so this scene never matches itself, and the
    // nearest match wins. Without a match no scene is closed.
    for (CSceneNode* scene = m_openedFrom; scene; scene = scene->getOpenedFrom())
        if (scene->getTypeId() == type)
            return navigateBackTo(scene, leavingState, arrivingState);
    return false;
}

CMessageBoxNode* CSceneNode::showMessageBox(core::NameId templateName, const core::array<core::stringw>& buttonTexts,
                                            const core::stringw& title, const core::stringw& body)
{
    CSceneManager* manager = getSceneManager();
    return manager ? manager->showMessageBox(this, templateName, buttonTexts, title, body) : nullptr;
}

void CSceneNode::stopChildrenState(core::NameId state)
{
    // Stopping reports to the children's parents, whose handlers may change
    // the list: work on a held copy.
    core::array<CBaseNode*> children;
    if (CControlNode* instance = getTemplateRoot())
        children = instance->getChildren();
    const core::array<CBaseNode*>& own = getChildren();
    for (u32 i = 0; i < own.size(); ++i)
        children.push_back(own[i]);
    const auto held = core::shareAll(children);
    // A child that a handler took out of the tree during an earlier stop is still stopped here.
    for (u32 i = 0; i < held.size(); ++i)
        held[i]->stopState(state, true);
}
} // namespace ketra::scene
