#pragma once

#include "engine/scene/BaseNode.h"

namespace ketra::scene
{
// The root of a screen: the scene manager opens, stacks and closes scenes.
// A scene links to the scene it was opened from and owns the link to the
// task scheduler on which the states of all its nodes run.
class CSceneNode : public CBaseNode
{
    KETRA_NODE_TYPE_IDENTITY(6, CBaseNode, "SceneNode")

public:
    CSceneNode(const content::SContentRef& ref, CBaseNode* parent, CSceneManager* sceneManager);
    ~CSceneNode() override;

    CBaseNode* clone(CBaseNode* parent = nullptr, CSceneManager* sceneManager = nullptr) const override;
    // The base node's copy; the scheduler and opened-from links stay.
    void copyFrom(const CBaseNode* source, CSceneManager* sceneManager) override;

    // Not owned; set by the scene manager when it takes the scene in.
    core::ITaskScheduler* getTaskScheduler() const { return m_taskScheduler; }
    void setTaskScheduler(core::ITaskScheduler* scheduler) { m_taskScheduler = scheduler; }
    core::ITaskScheduler* getStateScheduler() const override { return m_taskScheduler; }

    CSceneNode* getOpenedFrom() const { return m_openedFrom; }
    void setOpenedFrom(CSceneNode* scene) { m_openedFrom = scene; }

private:
    core::ITaskScheduler* m_taskScheduler = nullptr;
    CSceneNode* m_openedFrom = nullptr;
};
} // namespace ketra::scene
