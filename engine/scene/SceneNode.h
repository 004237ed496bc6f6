#pragma once

#include "engine/core/Array.h"
#include "engine/core/Reflection.h"
#include "engine/core/String.h"
#include "engine/scene/ControlNode.h"

namespace ketra::scene
{
class CMessageBoxNode;

// The root of a screen: the scene manager opens, stacks and closes scenes.
// A scene links to the scene it was opened from (the chain of those links
// is the way back) and to the task scheduler on which the states of all its
// nodes run.  Scenes move by name: navigateTo reads a scene file and opens
// it over this one with two named transition states.
class CSceneNode : public CControlNode
{
    KETRA_NODE_TYPE_IDENTITY(NT_SCENE_NODE, CControlNode, "SceneNode")
    KETRA_NODE_PASSES_FLOW_EVENTS(CSceneNode)

public:
    CSceneNode(const content::SContentRef& ref, CBaseNode* parent, CSceneManager* sceneManager);
    ~CSceneNode() override;

    CBaseNode* clone(CBaseNode* parent = nullptr, CSceneManager* sceneManager = nullptr) const override;
    // The control's copy; the scheduler and opened-from links stay.
    void copyFrom(const CBaseNode* source, CSceneManager* sceneManager) override;

    // Not owned; set by the scene manager when it takes the scene in.
    core::ITaskScheduler* getTaskScheduler() const { return m_taskScheduler; }
    void setTaskScheduler(core::ITaskScheduler* scheduler) { m_taskScheduler = scheduler; }
    core::ITaskScheduler* getStateScheduler() const override { return m_taskScheduler; }

    CSceneNode* getOpenedFrom() const { return m_openedFrom; }
    void setOpenedFrom(CSceneNode* scene) { m_openedFrom = scene; }

    // Event 84: a finished state that the control does not take goes on to
    // the scene manager, which ends the scene's half of a transition with it.
    bool onStateFinished(CEventNode84* event) override;

    // Reads the scene file (relative to the content manager's current base
    // directory) and opens it over this scene.  States of -1 (empty names)
    // select "NavFrom" and "NavTo".  The opened scene (held by its manager),
    // or null.
    CSceneNode* navigateTo(const core::stringw& fileName, bool leavingStaysVisible = false,
                           core::NameId leavingState = core::NameId(), core::NameId arrivingState = core::NameId());
    bool navigateToScene(CSceneNode* scene, bool leavingStaysVisible = false,
                         core::NameId leavingState = core::NameId(), core::NameId arrivingState = core::NameId());
    // Back to the scene this one was opened from, and `levels` more links
    // down the chain (0 goes back one scene).  Defaults "NavBackFrom" and
    // "NavBackTo".
    bool navigateBack(u32 levels = 0, core::NameId leavingState = core::NameId(),
                      core::NameId arrivingState = core::NameId());
    bool navigateBackTo(CSceneNode* target, core::NameId leavingState = core::NameId(),
                        core::NameId arrivingState = core::NameId());
    // Back to the first scene down the chain whose type id is `type`.
    bool navigateBackToType(TypeId type, core::NameId leavingState = core::NameId(),
                            core::NameId arrivingState = core::NameId());
    // A message box over this scene from the scene manager's templates; the
    // box is held by the manager.  Null when it cannot be shown.
    CMessageBoxNode* showMessageBox(core::NameId templateName, const core::array<core::stringw>& buttonTexts,
                                    const core::stringw& title, const core::stringw& body);

    // Stops the state on every child of the template instance and every own
    // child, jumping to its end (a transition the scene may still be playing).
    void stopChildrenState(core::NameId state);

private:
    core::ITaskScheduler* m_taskScheduler = nullptr;
    CSceneNode* m_openedFrom = nullptr;
};
} // namespace ketra::scene
