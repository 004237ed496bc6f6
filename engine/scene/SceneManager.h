#pragma once

#include "engine/core/Task.h"
#include "engine/scene/BaseNode.h"

namespace ketra::scene
{
// An event waiting in the scene manager's queue; the entry holds one
// reference to the event and one to the receiver.
struct SQueuedEvent
{
    IEventHandler* handler = nullptr;
    s32 mode = ERM_SELF;
    CEvent* event = nullptr;
};

// The root of everything shown: a node whose children are the open scenes,
// and a task that delivers the events nodes post to each other.  Nodes do
// not hand scene-graph events to each other directly; they queue them here
// and the manager's task delivers them on the next update.
class CSceneManager : public CBaseNode, public core::ITask
{
    KETRA_NODE_TYPE_IDENTITY(23, CBaseNode, "SceneManager")

public:
    CSceneManager(const content::SContentRef& ref, CBaseNode* parent, CSceneManager* sceneManager);
    ~CSceneManager() override;

    CBaseNode* clone(CBaseNode* parent = nullptr, CSceneManager* sceneManager = nullptr) const override;

    // Moves the manager's task to the scheduler (not owned).
    void setTaskScheduler(core::ITaskScheduler* scheduler);
    core::ITaskScheduler* getTaskScheduler() const { return m_taskScheduler; }

    void setDepthSorting(bool on) { m_depthSorting = on; }
    bool isDepthSorting() const { return m_depthSorting; }

    // Queues the event for later delivery with sendEvent(mode) on the
    // handler.  Outside a drain the queue is first in, first out; an event
    // posted while another is being delivered is delivered next.
    void postEvent(IEventHandler* handler, s32 mode, CEvent* event);
    u32 getQueuedEventCount() const { return m_queue.size(); }

    // The task: drains the event queue.  Always true.
    bool update(u32 elapsedMs) override;

    // Draws the whole tree: collects the children's entries, sorts them when
    // depth sorting is on, and renders them in list order.
    void renderAll(video::IVideoDriver* driver);

    // As a child of a drawn node the manager is one entry that draws its
    // own tree.
    void collectRenderList(RenderList& list) override;
    void render(video::IVideoDriver* driver, void* reserved = nullptr) override;

private:
    core::ITaskScheduler* m_taskScheduler = nullptr;
    bool m_depthSorting = false;
    bool m_draining = false;
    RenderList m_renderList;
    // The back of the queue is the end of the array.
    core::array<SQueuedEvent> m_queue;
};
} // namespace ketra::scene
