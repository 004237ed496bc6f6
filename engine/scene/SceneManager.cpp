#include "engine/scene/SceneManager.h"

#include "engine/video/QuadBatch2D.h"
#include "engine/video/VideoDriver.h"

namespace ketra::scene
{
CSceneManager::CSceneManager(const content::SContentRef& ref, CBaseNode* parent, CSceneManager* sceneManager)
    : CBaseNode(ref, parent, sceneManager)
{
    addEventCategory(EC_KEYBOARD | EC_MOUSE | EC_NODE);
    // Runs on every update of its scheduler so that the queue never waits.
    setPeriod(0);
}

CSceneManager::~CSceneManager()
{
    for (u32 i = 0; i < m_queue.size(); ++i)
    {
        m_queue[i].event->drop();
        m_queue[i].handler->drop();
    }
    m_queue.clear();
    removeAllChildren();
    setScheduler(nullptr);
}

CBaseNode* CSceneManager::clone(CBaseNode* parent, CSceneManager* sceneManager) const
{
    return cloneNode(*this, parent, sceneManager);
}

void CSceneManager::setTaskScheduler(core::ITaskScheduler* scheduler)
{
    m_taskScheduler = scheduler;
    setScheduler(scheduler);
}

void CSceneManager::postEvent(IEventHandler* handler, s32 mode, CEvent* event)
{
    if (!handler || !event)
        return;
    // The receiver is held too: a node may be released between posting and
    // delivery.
    handler->grab();
    event->grab();
    const SQueuedEvent entry{handler, mode, event};
    if (m_draining)
        m_queue.push_back(entry);
    else
        m_queue.push_front(entry);
}

bool CSceneManager::update(u32)
{
    grab();
    m_draining = true;
    while (!m_queue.empty())
    {
        const SQueuedEvent entry = m_queue.getLast();
        m_queue.erase(m_queue.size() - 1);
        entry.handler->sendEvent(entry.mode, entry.event);
        entry.event->drop();
        entry.handler->drop();
    }
    m_draining = false;
    drop();
    return true;
}

void CSceneManager::renderAll(video::IVideoDriver* driver)
{
    if (!driver)
        return;
    if (isTransformDirty())
        updateAbsoluteTransformation();
    if (isTintDirty())
        updateAbsoluteTintColor();
    for (u32 i = 0; i < getChildCount(); ++i)
        getChild(i)->collectRenderList(m_renderList);
    if (m_depthSorting)
        sortRenderList(m_renderList);
    video::CQuadBatch2D* batch = driver->getQuadBatch();
    if (batch)
    {
        batch->flush();
        batch->begin();
    }
    for (u32 i = 0; i < m_renderList.size(); ++i)
        m_renderList[i].node->render(driver, nullptr);
    if (batch)
        batch->end();
    m_renderList.set_used(0);
}

void CSceneManager::collectRenderList(RenderList& list)
{
    if (!isVisible())
        return;
    if (isTransformDirty())
        updateAbsoluteTransformation();
    if (isTintDirty())
        updateAbsoluteTintColor();
    SRenderEntry entry;
    entry.node = this;
    entry.depth = getAbsoluteTransformation()[14];
    list.push_back(entry);
}

void CSceneManager::render(video::IVideoDriver* driver, void*)
{
    renderAll(driver);
}
} // namespace ketra::scene
