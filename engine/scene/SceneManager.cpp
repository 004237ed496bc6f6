/*
 * Keeps the open scenes as child nodes, moves between them and draws them. A navigation call
 * attaches the arriving scene, files a transition record for each scene that plays a state and
 * starts those states; onStateFinished later ends each half and focuses, hides or closes its
 * scene. Closed scenes stay attached until update has drained the event queue. Input goes to
 * m_currentScene alone, if takesInput allows it. For a frame, the shown children fill one render
 * list, whose lower part a stored picture can replace while nothing beneath the backdrop changes.
 */
#include "engine/scene/SceneManager.h"

#include "engine/core/TaskScheduler.h"
#include "engine/core/Cursor.h"
#include "engine/core/EventInput.h"
#include "engine/core/DeviceServices.h"
#include "engine/scene/MessageBoxNode.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "engine/video/QuadBatch2D.h"
#include "engine/video/Texture.h"
#include "engine/video/VideoDriver.h"

#include <bit>
#include <cstdint>

namespace ketra::scene
{
namespace
{
// Scenes register their own schedulers after the engine's handlers, so
// their tasks run once the frame's update has reached everything else.
constexpr s32 kSceneSchedulerPriority = 1000;

// Default state names, each built on first use. Opening plays NavFrom on the scene left and NavTo
// on the new one; going back plays NavBackFrom on the scene closed and NavBackTo on the one
// returned to.
const core::NameId& navTo()
{
    static const core::NameId name("NavTo");
    return name;
}
const core::NameId& navFrom()
{
    static const core::NameId name("NavFrom");
    return name;
}
const core::NameId& navBackTo()
{
    static const core::NameId name("NavBackTo");
    return name;
}
const core::NameId& navBackFrom()
{
    static const core::NameId name("NavBackFrom");
    return name;
}

core::NameId orDefault(core::NameId state, const core::NameId& fallback)
{
    return state.isEmpty() ? fallback : state;
}

bool isMessageBox(const CBaseNode* node)
{
    return node && node->isOfType(CMessageBoxNode::staticTypeId());
}

// A message box passes as a scene too, since its class derives from CSceneNode; code that treats
// boxes apart also asks isMessageBox.
CSceneNode* asScene(CBaseNode* node)
{
    return node && node->isOfType(CSceneNode::staticTypeId()) ? static_cast<CSceneNode*>(node) : nullptr;
}
} // namespace

CSceneManager::CSceneManager(const content::SContentRef& ref, CBaseNode* parent, CSceneManager* sceneManager)
    : CBaseNode(ref, parent, sceneManager)
{
    addEventCategory(EC_KEYBOARD | EC_MOUSE | EC_NODE);
    // Runs on every update of its scheduler so that the queue never waits.
    setPeriod(0);
}

CSceneManager::~CSceneManager()
{
    // Comes first, while children and schedulers are still here, because it switches the paused
    // scenes' schedulers back on.
    releaseHeldPicture();
    m_queue.clear();
    m_transitions.clear();
    m_currentScene = nullptr;

    // The schedulers leave the device's handlers before they are released:
    // a registered one would receive the next update after being freed.
    IDeviceServices* device = getDeviceServices();
    for (auto it = m_sceneSchedulers.begin(); it != m_sceneSchedulers.end(); ++it)
    {
        if (device)
            device->unregisterEventHandler(it->getValue().get());
        // Only scenes still held here are certain to be alive.
        CSceneNode* scene = it->getKey();
        // The search compares pointers only, so it has to stay the first test: a scene that is
        // gone is then not touched.
        if (getChildren().linear_search(scene) >= 0 && scene->getTaskScheduler() == it->getValue().get())
            scene->setTaskScheduler(nullptr);
    }
    m_sceneSchedulers.clear();

    removeAllChildren();
    processPendingRemovals();
    m_templateCollection = nullptr;
    setScheduler(nullptr);
}

CBaseNode* CSceneManager::clone(CBaseNode* parent, CSceneManager* sceneManager) const
{
    return cloneNode(*this, parent, sceneManager ? sceneManager : getSceneManager());
}

void CSceneManager::setTaskScheduler(core::ITaskScheduler* scheduler)
{
    // The manager is itself a task of this scheduler, and its update drains the event queue.
    m_taskScheduler = scheduler;
    setScheduler(scheduler);
}

void CSceneManager::setTemplateCollection(CTemplateCollectionNode* collection)
{
    // The same collection given again is announced again: its templates
    // may have changed, and the controls instantiate theirs anew.
    m_templateCollection.reset(collection);
    if (!collection)
        return;
    const auto changed = core::adopt(new CEventNodeTemplatesChanged(collection));
    routeEventDown(ERM_DOWN_SELF, changed.get());
}

// ---- transitions -------------------------------------------------------------

bool CSceneManager::isInTransition(const CSceneNode* scene) const
{
    if (!scene)
        return false;
    for (u32 i = 0; i < m_transitions.size(); ++i)
        if (m_transitions[i].leaving == scene || m_transitions[i].arriving == scene)
            return true;
    return false;
}

// A scene in transition takes no input, with one exception: it has arrived while the scene it
// covers is still on its way out. Then pointer events pass, but only where the leaving scene has
// nothing under the pointer. With A leaving and B arrived, a click at (10, 10) reaches B if
// A.hitNode finds no node there; a key press is refused until A is done.
bool CSceneManager::takesInput(const CSceneNode* scene, const CEvent* event) const
{
    if (!isInTransition(scene))
        return true;
    const auto* pointer = eventCast<CEventInputMouse>(event);
    if (!pointer)
        return false;
    CSceneNode* other = nullptr;
    for (u32 i = 0; i < m_transitions.size(); ++i)
    {
        const STransition& record = m_transitions[i];
        if (record.leaving != scene && record.arriving != scene)
            continue;
        if (record.arriving != scene || !record.arrivingHalfOver)
            return false;
        other = record.leaving;
    }
    // A leaving scene that is gone, hidden or under another parent does not stand in the pointer's
    // way.
    if (!other || other->getParent() != this || !other->isVisible())
        return true;
    return other->hitNode(core::vector2df(static_cast<f32>(pointer->x), static_cast<f32>(pointer->y))) == nullptr;
}

// Gives a copy, since handlers called later may change the list under a reference. Without a match
// the record is a default one, so callers compare its leaving and arriving with the scene before
// they use it.
STransition CSceneManager::findTransition(const CSceneNode* scene) const
{
    if (scene)
        for (u32 i = 0; i < m_transitions.size(); ++i)
            if (m_transitions[i].leaving == scene || m_transitions[i].arriving == scene)
                return m_transitions[i];
    return STransition();
}

// Removes one record, not all: a navigation in which two scenes play files two equal records, and
// each half takes away one.
void CSceneManager::removeTransition(const CSceneNode* scene)
{
    if (!scene)
        return;
    for (u32 i = 0; i < m_transitions.size(); ++i)
        if (m_transitions[i].leaving == scene || m_transitions[i].arriving == scene)
        {
            m_transitions.eraseUnordered(i);
            return;
        }
}

// ---- scene schedulers ----------------------------------------------------------

core::CTaskScheduler* CSceneManager::getSceneScheduler(const CSceneNode* scene) const
{
    auto* entry = m_sceneSchedulers.findNode(const_cast<CSceneNode*>(scene));
    return entry ? entry->getValue().get() : nullptr;
}

void CSceneManager::createSceneScheduler(CSceneNode* scene)
{
    if (!scene)
        return;
    // A scene taken in again gets a fresh scheduler.
    releaseSceneScheduler(scene);
    IDeviceServices* device = requireDeviceServices();
    // Without device services the scene gets a plain scheduler, which is registered with nobody
    // here.
    const auto scheduler = core::adopt(device ? device->createTaskScheduler() : new core::CTaskScheduler());
    if (!scheduler)
        return;
    if (device)
        device->registerEventHandler(scheduler.get(), kSceneSchedulerPriority);
    m_sceneSchedulers.set(scene, scheduler);
    scene->setTaskScheduler(scheduler.get());
}

void CSceneManager::releaseSceneScheduler(CSceneNode* scene)
{
    auto* entry = m_sceneSchedulers.findNode(scene);
    if (!entry)
        return;
    // Held past the erase: the map's reference may be the last one, and the scheduler is still
    // needed to unregister it.
    const core::ref_ptr<core::CTaskScheduler> scheduler = entry->getValue();
    m_sceneSchedulers.erase(scene);
    if (IDeviceServices* device = getDeviceServices())
        device->unregisterEventHandler(scheduler.get());
    // A different scheduler that the scene has been given since is left in place.
    if (scene->getTaskScheduler() == scheduler.get())
        scene->setTaskScheduler(nullptr);
}

void CSceneManager::setSceneSchedulerEnabled(CSceneNode* scene, bool enabled)
{
    if (core::CTaskScheduler* scheduler = getSceneScheduler(scene))
        scheduler->setEnabled(enabled);
}

void CSceneManager::addPendingRemoval(CBaseNode* node)
{
    if (!node)
        return;
    // The reference keeps the node alive until the drain is over, even if its parent lets go. A
    // node can be listed more than once, for instance when setScene runs twice before a drain.
    m_pendingRemovals.push_back(core::share(node));
}

void CSceneManager::cancelPendingRemoval(CBaseNode* node)
{
    // Goes through the whole list, since a node may be on it several times, and backwards, so that
    // an erase does not shift entries still to be looked at.
    for (u32 i = m_pendingRemovals.size(); i-- > 0;)
        if (m_pendingRemovals[i] == node)
            m_pendingRemovals.erase(i);
}

void CSceneManager::forgetDetachedScene(const CSceneNode* scene)
{
    // A detached scene can no longer end a half of its own.  A scene it was
    // leaving may still be arriving, though: that half keeps its record,
    // with the leaving link cleared (the node may be freed); of two copies
    // still waiting, the leaving scene's is dropped.  A record of a scene
    // that arrives no more is dropped whole.
    for (u32 i = m_transitions.size(); i-- > 0;)
    {
        STransition& record = m_transitions[i];
        if (record.arriving == scene)
        {
            m_transitions.eraseUnordered(i);
            continue;
        }
        if (record.leaving != scene)
            continue;
        // openScene from A to B files two equal records. If A is detached while both wait, the
        // second is erased as the twin of the first, and the first stays with leaving cleared; B's
        // end then removes the only record. Were both kept, B would still count as in transition
        // after its end.
        bool twin = false;
        for (u32 j = 0; j < i && !twin; ++j)
            twin = m_transitions[j].leaving == scene && m_transitions[j].arriving == record.arriving &&
                   m_transitions[j].arrivingState == record.arrivingState;
        if (twin)
            m_transitions.eraseUnordered(i);
        else
            record.leaving = nullptr;
    }
}

void CSceneManager::processPendingRemovals()
{
    // Moved out first, so that a removal asked for while nodes are being detached goes to a fresh
    // list and waits for the next call.
    core::array<core::ref_ptr<CBaseNode>> nodes(std::move(m_pendingRemovals));
    m_pendingRemovals.clear();
    for (u32 i = 0; i < nodes.size(); ++i)
    {
        CBaseNode* node = nodes[i].get();
        if (CSceneNode* scene = asScene(node))
        {
            // Scheduler, records and current-scene pointer are dropped before removeChild, after
            // which this list's reference may be the last one to the node.
            releaseSceneScheduler(scene);
            forgetDetachedScene(scene);
            if (m_currentScene == scene)
                m_currentScene = nullptr;
        }
        removeChild(node);
        // Released here, before the next one is detached.
        nodes[i] = nullptr;
    }
}

// ---- scene events --------------------------------------------------------------

void CSceneManager::sendAttached(CSceneNode* scene)
{
    // If the scene itself takes the event, its subtree does not receive it.
    const auto attached = core::adopt(new CEventNodeSceneAttached(this));
    if (!scene->onEvent(attached.get()))
        scene->routeEventDown(ERM_SELF_DOWN, attached.get());
}

void CSceneManager::sendTransitionEvents(CSceneNode* receiver, CSceneNode* leaving, CSceneNode* arriving,
                                         u8 forward, bool notifyUp)
{
    // The first event is for the receiver alone and its answer is ignored. The notification after
    // it climbs to the parents if the receiver does not take it and notifyUp is set. The calls
    // here pass 1 for forward; closeScenes sends its own events with 0.
    receiver->onEvent(core::adopt(new CEventNodeSceneTransition(leaving, arriving, forward)).get());
    const auto notify = core::adopt(new CEventNodeSceneTransitionNotify(leaving, arriving, forward));
    if (!receiver->onEvent(notify.get()) && notifyUp)
        receiver->routeEventUp(ERM_SELF_UP, notify.get());
}

// ---- navigation ----------------------------------------------------------------

bool CSceneManager::setScene(CSceneNode* scene, core::NameId arrivingState)
{
    // Null passes this test, so a call without a scene closes everything and leaves no current
    // scene.
    if (isInTransition(scene))
        return false;
    const core::NameId state = orDefault(arrivingState, navTo());
    const auto held = core::share(scene);

    // Everything open now closes; the nodes stay attached (and drawn) until
    // the end of the next queue drain.
    const core::array<CBaseNode*> children(getChildren());
    for (u32 i = 0; i < children.size(); ++i)
    {
        CBaseNode* child = children[i];
        addPendingRemoval(child);
        if (CSceneNode* closing = asScene(child))
            sendTransitionEvents(closing, closing, nullptr, 1, false);
    }
    // Halves still playing are given up: when their states end, onStateFinished finds no record
    // and does nothing.
    m_transitions.clear();
    m_currentScene = nullptr;
    if (!scene)
        return true;

    // Comes before addChild, so that the scene has its scheduler by the time it is attached.
    createSceneScheduler(scene);
    addChild(scene);
    // Shown again if it was open: it must not be detached with the others.
    cancelPendingRemoval(scene);
    // Alone on the stack: the scenes it came from are closing.
    scene->setOpenedFrom(nullptr);
    scene->setSceneManager(this, scene);
    // Focus is given at the end of the arriving state, in onStateFinished.
    scene->setFocused(false);
    sendAttached(scene);
    sendTransitionEvents(scene, nullptr, scene, 1, true);

    m_currentScene = scene;
    // One record, because only the arriving scene plays a state that is waited for. It is filed
    // before setState, since the state may end inside that call.
    STransition record;
    record.arriving = scene;
    record.arrivingState = state;
    m_transitions.push_back(record);
    scene->setState(state);
    return true;
}

// Opens a scene over another or in its place. With a null leaving scene nothing plays out, and
// input stays with the current scene. The walk along the way back starts at leaving itself, so a
// scene cannot be opened from itself either. A false result means that nothing was changed.
bool CSceneManager::openScene(CSceneNode* leaving, CSceneNode* arriving, core::NameId leavingState,
                              core::NameId arrivingState, bool leavingStaysVisible, bool keepLeaving)
{
    if (!arriving || isInTransition(arriving))
        return false;
    // A scene already on the way back would close the chain into a ring,
    // which every walk along it would follow without end.
    for (CSceneNode* scene = leaving; scene; scene = scene->getOpenedFrom())
        if (scene == arriving)
            return false;
    leavingState = orDefault(leavingState, navFrom());
    arrivingState = orDefault(arrivingState, navTo());
    const auto heldArriving = core::share(arriving);
    const auto heldLeaving = core::share(leaving);

    if (leaving)
    {
        // Finish what the leaving scene may still be playing.
        const STransition playing = findTransition(leaving);
        if (playing.leaving == leaving)
            leaving->stopChildrenState(playing.leavingState);
        else if (playing.arriving == leaving)
            leaving->stopChildrenState(playing.arrivingState);
        // Say A to B is still playing and B now opens C. Once B's own half has ended, the copy for
        // A is left, so B still counts as in transition and A's leaving state is stopped next. The
        // record is looked up again because the first copy is out of date by then.
        if (isInTransition(leaving))
        {
            const STransition still = findTransition(leaving);
            if (still.arriving == leaving && still.leaving)
                still.leaving->stopChildrenState(still.leavingState);
        }
    }

    // The new scene goes right after the leaving one among its siblings, so at equal depth it is
    // drawn over it. Without an attached leaving scene it goes to the end of the manager's
    // children.
    CBaseNode* parent = this;
    CBaseNode* after = getChildCount() ? getChild(getChildCount() - 1) : nullptr;
    if (leaving && leaving->getParent())
    {
        parent = leaving->getParent();
        after = leaving;
    }
    if (leaving)
    {
        leaving->setFocused(false);
        sendTransitionEvents(leaving, leaving, arriving, 1, true);
    }

    createSceneScheduler(arriving);
    // Replacing takes the leaving scene off the way back. With B opened from A, a C that replaces
    // B counts as opened from A; a C that keeps B counts as opened from B.
    const bool replacing = leaving && !keepLeaving;
    arriving->setOpenedFrom(replacing ? leaving->getOpenedFrom() : leaving);
    parent->insertChild(arriving, after);
    cancelPendingRemoval(arriving);
    arriving->setFocused(false);
    arriving->setSceneManager(this, arriving);
    sendAttached(arriving);
    sendTransitionEvents(arriving, leaving, arriving, 1, true);

    if (leaving)
        m_currentScene = arriving;
    STransition record;
    record.leaving = leaving;
    record.leavingState = leavingState;
    record.arriving = arriving;
    record.arrivingState = arrivingState;
    // True even for an opening that replaces: it reaches the receivers of the finishing event as
    // the value 1, where closeScenes gives 0. Whether the scene is detached after an opening is up
    // to closesLeaving.
    record.keepLeaving = true;
    record.closesLeaving = replacing;
    record.leavingStaysVisible = leavingStaysVisible;
    // One copy for each playing half. The first half to end takes one away, and the other copy
    // keeps both scenes in transition until the second half ends.
    m_transitions.push_back(record);
    if (leaving)
        m_transitions.push_back(record);

    // Either half may end inside these calls: the records are in place.
    if (leaving)
        leaving->setState(leavingState);
    arriving->setState(arrivingState);
    return true;
}

// Goes back from leaving to target, which may lie several scenes down the way back. A target that
// is not on that way is refused, as is a transition that is still playing on either scene.
bool CSceneManager::closeScenes(CSceneNode* leaving, CSceneNode* target, core::NameId leavingState,
                                core::NameId arrivingState)
{
    if (!leaving || !target || isInTransition(leaving) || isInTransition(target))
        return false;
    bool onChain = false;
    for (CSceneNode* scene = leaving->getOpenedFrom(); scene && !onChain; scene = scene->getOpenedFrom())
        onChain = scene == target;
    if (!onChain)
        return false;
    leavingState = orDefault(leavingState, navBackFrom());
    arrivingState = orDefault(arrivingState, navBackTo());
    const auto heldLeaving = core::share(leaving);
    const auto heldTarget = core::share(target);

    // With B opened from A and C from B, closing C to A queues B for removal here; B plays no
    // state and gets no transition event.
    for (CSceneNode* scene = leaving->getOpenedFrom(); scene && scene != target; scene = scene->getOpenedFrom())
        addPendingRemoval(scene);

    // The scenes between are about to be detached, so the link must no longer lead to them.
    leaving->setOpenedFrom(target);
    leaving->setFocused(false);
    target->setFocused(false);
    // The target may have been hidden and its scheduler stopped when it was covered, which
    // onStateFinished does at the end of a leaving half.
    target->setVisible(true);
    setSceneSchedulerEnabled(target, true);

    // A message box closes without transition events and with one record, for its own half. The
    // target plays no arriving state; it gets the box's result in event 48 instead.
    const bool box = isMessageBox(leaving);
    if (!box)
    {
        const auto transition = core::adopt(new CEventNodeSceneTransition(leaving, target, 0));
        leaving->onEvent(transition.get());
        target->onEvent(transition.get());
        const auto notify = core::adopt(new CEventNodeSceneTransitionNotify(leaving, target, 0));
        if (!leaving->onEvent(notify.get()))
            leaving->routeEventUp(ERM_SELF_UP, notify.get());
        if (!target->onEvent(notify.get()))
            target->routeEventUp(ERM_SELF_UP, notify.get());
    }

    m_currentScene = target;
    STransition record;
    record.leaving = leaving;
    record.leavingState = leavingState;
    record.arriving = target;
    record.arrivingState = arrivingState;
    // Marks the way back: the leaving scene is detached after its state has ended.
    record.keepLeaving = false;
    record.leavingStaysVisible = false;
    m_transitions.push_back(record);
    if (!box)
        m_transitions.push_back(record);

    leaving->setState(leavingState);
    if (!box)
        target->setState(arrivingState);
    return true;
}

// Null if the owner is missing or in transition, or if the template is not found. The returned
// pointer carries no reference: once the call is over, the box belongs to the tree it was inserted
// into.
CMessageBoxNode* CSceneManager::showMessageBox(CSceneNode* owner, core::NameId templateName,
                                               const core::array<core::stringw>& buttonTexts,
                                               const core::stringw& title, const core::stringw& body)
{
    if (!owner || isInTransition(owner) || !m_templateCollection)
        return nullptr;
    const CBaseNode* source = m_templateCollection->findTemplate(templateName);
    if (!source)
        return nullptr;

    const auto held = core::adopt(new CMessageBoxNode(content::SContentRef(), nullptr, nullptr));
    CMessageBoxNode* box = held.get();
    // The bounds are taken over first because the position below is worked out from them. The
    // texts are set before the box is attached, so they are already stored when its template is
    // filled.
    box->setBounds(source->getBoundsRef());
    box->setTemplateName(templateName);
    box->setButtonTexts(buttonTexts);
    box->setTitleText(title);
    box->setBodyText(body);

    // Centred on the owner, at the owner's depth.
    const core::vector3df& ownerPosition = owner->getPosition();
    const core::vector3df& ownerBounds = owner->getBoundsRef();
    const core::vector3df& boxBounds = box->getBoundsRef();
    // An 800 by 600 owner at (0, 0) and a 400 by 200 box give x = (800 - 400) * 0.5 = 200 and y =
    // (600 - 200) * 0.5 = 200.
    box->setPosition(core::vector3df(ownerPosition.x + (ownerBounds.x - boxBounds.x) * 0.5f,
                                     ownerPosition.y + (ownerBounds.y - boxBounds.y) * 0.5f, ownerPosition.z));

    owner->setFocused(false);
    createSceneScheduler(box);
    box->setOpenedFrom(owner);
    CBaseNode* parent = owner->getParent() ? owner->getParent() : this;
    parent->insertChild(box, owner);
    box->setFocused(false);
    box->setSceneManager(this, box);
    sendAttached(box);

    m_currentScene = box;
    // Only the box plays a state, so there is one record. It names the owner as leaving, which
    // makes the owner count as in transition until the box has arrived: a second box for it is
    // refused meanwhile.
    STransition record;
    record.leaving = owner;
    record.arriving = box;
    record.arrivingState = navTo();
    record.keepLeaving = true;
    record.leavingStaysVisible = true;
    m_transitions.push_back(record);
    box->setState(navTo());
    return box;
}

// Ends one half of a transition when a scene reports that a state is over. The result is false on
// each path, so the event is not taken here.
bool CSceneManager::onStateFinished(CEventNode84* event)
{
    CSceneNode* scene = event ? asScene(event->node) : nullptr;
    if (!scene || scene->getSceneManager() != this)
        return false;
    const STransition record = findTransition(scene);
    const bool leavingHalf = record.leaving == scene;
    // A scene in no transition, or one that has already arrived, has no half to end.
    if (!leavingHalf && (record.arriving != scene || record.arrivingHalfOver))
        return false;
    // Other states may end on the scene during a transition; only the one this half waits for
    // counts.
    if (event->state != (leavingHalf ? record.leavingState : record.arrivingState))
        return false;

    const auto held = core::share(scene);
    if (!leavingHalf)
    {
        // Takes away one of two equal copies. The loop below marks the other, which lets
        // takesInput pass pointer events to this scene while the other one is still leaving.
        removeTransition(scene);
        // The copy left behind is the leaving scene's half.
        for (u32 i = 0; i < m_transitions.size(); ++i)
            if (m_transitions[i].arriving == scene)
                m_transitions[i].arrivingHalfOver = true;
        const auto arrived =
            core::adopt(new CEventNodeSceneTransitionA(record.leaving, record.arriving, record.keepLeaving ? 1 : 0));
        postEvent(scene, ERM_SELF_UP, arrived.get());
        scene->setFocused(true);
        // Hover states follow the pointer that has not moved.
        IDeviceServices* device = getDeviceServices();
        if (ICursor* cursor = device ? device->getCursorControl() : nullptr)
        {
            const core::position2di position = cursor->getPosition();
            postEvent(scene, ERM_DOWN_SELF, core::adopt(new CEventInputMouseMove(position.x, position.y)).get());
        }
    }
    else
    {
        removeTransition(scene);
        if (isMessageBox(scene))
        {
            if (record.arriving)
            {
                // The record's arriving scene is the one the box gives way to, and the result goes
                // to it alone.
                postEvent(record.arriving, ERM_SELF,
                          core::adopt(new CEventNodeScene48(static_cast<CMessageBoxNode*>(scene)->getResult())).get());
            }
        }
        else
        {
            const auto left = core::adopt(
                new CEventNodeSceneTransitionA(record.leaving, record.arriving, record.keepLeaving ? 1 : 0));
            postEvent(scene, ERM_SELF_UP, left.get());
        }
        // Detaching waits for the end of the drain, so the event just queued still finds the scene
        // in place. A scene that is kept but not shown is hidden together with everything on its
        // way back: if B was shown over a visible A and C now covers B, both B and A are hidden
        // and their schedulers stop.
        if (!record.keepLeaving || record.closesLeaving)
            addPendingRemoval(scene);
        else if (record.leavingStaysVisible)
            scene->setVisible(true);
        else
            for (CSceneNode* covered = scene; covered; covered = covered->getOpenedFrom())
            {
                covered->setVisible(false);
                setSceneSchedulerEnabled(covered, false);
            }
    }
    return false;
}

// ---- event queue and routing -----------------------------------------------------

void CSceneManager::postEvent(IEventHandler* handler, s32 mode, CEvent* event)
{
    if (!handler || !event)
        return;
    // The receiver is held too: a node may be released between posting and
    // delivery.  Not the manager itself, which the queue must not keep alive.
    SQueuedEvent entry;
    entry.handler = handler;
    if (handler != static_cast<IEventHandler*>(this))
        entry.heldHandler = core::share(handler);
    entry.mode = mode;
    entry.event = core::share(event);
    // update takes events from the back. Posted outside a drain, A then B lie as B, A and go out
    // in posting order. If A's handler then posts X and Y, the queue is B, X, Y, so Y runs next,
    // then X, then B: what an event causes is settled before older events go on.
    if (m_draining)
        m_queue.push_back(entry);
    else
        m_queue.push_front(entry);
}

bool CSceneManager::update(u32)
{
    // A handler may drop the last other reference to the manager; this one keeps it alive to the
    // end of the call.
    const auto self = core::share(this);
    m_draining = true;
    while (!m_queue.empty())
    {
        // Taken off before delivery, because the handler may post and so change the queue. The
        // loop runs until nothing is left, events posted meanwhile included.
        const SQueuedEvent entry = std::move(m_queue.getLast());
        m_queue.erase(m_queue.size() - 1);
        // Hit tests need current absolute transformations, and handlers earlier in this drain may
        // have moved nodes.
        if (eventCast<CEventInputMouse>(entry.event.get()))
            settleTransformsForPointer();
        entry.handler->sendEvent(entry.mode, entry.event.get());
    }
    // Reset before the removals, so that events posted while scenes are detached keep their
    // posting order for the next update.
    m_draining = false;
    processPendingRemovals();
    return true;
}

void CSceneManager::settleTransformsForPointer()
{
    // When the manager's own transformation is out of date, one update from here serves the
    // children as well; otherwise only those children that need it are updated.
    if (isTransformDirty())
    {
        updateAbsoluteTransformation();
        return;
    }
    for (u32 i = 0; i < getChildCount(); ++i)
        if (CBaseNode* child = getChild(i); child->isTransformDirty())
            child->updateAbsoluteTransformation();
}

bool CSceneManager::routeEventDown(s32 mode, CEvent* event)
{
    if (!event)
        return false;
    // Input goes to the current scene alone, and only while it is a direct child of the manager.
    // Its subtree is asked first, then the scene itself.
    if (event->isKindOf(CEventInput::staticTypeId()))
    {
        CSceneNode* scene = m_currentScene;
        if (eventCast<CEventInputMouse>(event))
            settleTransformsForPointer();
        if (!scene || scene->getParent() != this || !takesInput(scene, event))
            return false;
        const auto held = core::share(scene);
        return scene->routeEventDown(ERM_DOWN_SELF, event) || scene->onEvent(event);
    }
    const s32 type = event->getTypeId();
    // A manager that stands under another one keeps these three events from its own scenes.
    if (getSceneManager() &&
        (type == EV_NODE_SCENE_ATTACHED || type == EV_NODE_TEMPLATES_CHANGED || type == EV_NODE_DICTIONARY_CHANGED))
        return false;
    // The scenes open when the event comes, each held while the event runs
    // (a scene may close another).  Every update and render passes here, and
    // few scenes are open at once: they are held from a list on the stack
    // unless there are more than it takes.
    const core::array<CBaseNode*>& open = getChildren();
    constexpr u32 kOnStack = 16;
    core::ref_ptr<CBaseNode> onStack[kOnStack];
    core::array<core::ref_ptr<CBaseNode>> onHeap;
    core::ref_ptr<CBaseNode>* children = onStack;
    const u32 count = open.size();
    // Up to 16 children fit the array on the stack; with 17 all of them are held from the heap
    // list instead.
    if (count > kOnStack)
    {
        onHeap = core::shareAll(open);
        children = onHeap.pointer();
    }
    else
    {
        for (u32 i = 0; i < count; ++i)
            onStack[i] = core::share(open[i]);
    }
    bool taken = false;
    for (u32 i = 0; i < count && !taken; ++i)
    {
        IEventHandler* child = children[i].get();
        // Being held keeps a child alive but not attached: one that an earlier child's handler has
        // detached is passed over. The first child to take the event ends the round.
        if (child->acceptsEvent(event) && children[i]->getParent() == this)
            taken = child->sendEvent(mode, event);
    }
    return taken;
}

bool CSceneManager::routeEventUp(s32 mode, CEvent* event)
{
    CBaseNode* parent = getParent();
    IEventHandler* handler = parent;
    // Without a parent, or with one that does not accept the event, the event counts as taken.
    if (!handler || !handler->acceptsEvent(event))
        return true;
    return handler->sendEvent(mode, event);
}

// ---- drawing -------------------------------------------------------------------

void CSceneManager::collectShownTree()
{
    // Transformation and tint are settled before collecting, because an entry takes its depth from
    // the absolute transformation at that moment.
    if (isTransformDirty())
        updateAbsoluteTransformation();
    if (isTintDirty())
        updateAbsoluteTintColor();
    for (u32 i = 0; i < getChildCount(); ++i)
        getChild(i)->collectRenderList(m_renderList);
    if (m_depthSorting)
        sortRenderList(m_renderList);
}

void CSceneManager::renderAll(video::IVideoDriver* driver)
{
    if (!driver)
        return;
    collectShownTree();
    video::CQuadBatch2D* batch = driver->getQuadBatch();
    // Sends out the quads batched before this call, so that they are drawn beneath this manager's
    // scenes.
    if (batch)
        batch->flush();
    u32 first = 0;
    // The index of the last entry the picture replaces, or -1. With 14 entries and an end of 9,
    // the picture stands for entries 0 to 9 and drawing goes on at 10. If the picture cannot be
    // made, first stays 0 and all entries are drawn live.
    const s32 end = heldPictureEnd(driver);
    m_showedPicture = end >= 0 && refreshHeldPicture(driver, static_cast<u32>(end));
    if (m_showedPicture)
    {
        const core::dimension2di size = m_picture->getOriginalSize();
        // Drawn into a frame-buffer texture the picture's top row is its
        // last: it is read from the bottom up.
        driver->draw2DImageStretched(m_picture.get(), core::recti(0, 0, size.width, size.height),
                                     core::recti(0, size.height, size.width, 0));
        first = static_cast<u32>(end) + 1;
    }
    if (batch)
        batch->begin();
    for (u32 i = first; i < m_renderList.size(); ++i)
        m_renderList[i].node->render(driver, nullptr);
    if (batch)
        batch->end();
    // collectShownTree only appends, so the list has to be empty again before the next frame.
    m_renderList.set_used(0);
}

// Does the bookkeeping of a frame that is not drawn: the same list is built, and its nodes get
// settleAsDrawn in place of render.
void CSceneManager::settleAll()
{
    collectShownTree();
    // As heldPictureEnd finds it on such a driver: no picture is shown.
    if (m_backdrop)
    {
        CSceneNode* top = m_backdrop->getScene();
        if (!top || top->getParent() != this)
            releaseHeldPicture();
        else
            resumePausedScenes();
    }
    m_showedPicture = false;
    for (u32 i = 0; i < m_renderList.size(); ++i)
        m_renderList[i].node->settleAsDrawn();
    m_renderList.set_used(0);
}

void CSceneManager::settleAsDrawn()
{
    settleAll();
}

// ---- the held picture under a backdrop ---------------------------------------

void CSceneManager::holdPictureUnder(CBaseNode* backdrop)
{
    // The same backdrop again keeps the picture already drawn; another one, or null, drops it and
    // lets the paused scenes run.
    if (backdrop == m_backdrop.get())
        return;
    releaseHeldPicture();
    m_backdrop = core::share(backdrop);
}

void CSceneManager::resumePausedScenes()
{
    // The paused list holds bare pointers, so a scene is used only after it has been found among
    // the children. One that was hidden meanwhile stays stopped, as covered scenes do.
    for (CSceneNode* scene : m_pausedUnderPicture)
        if (getChildren().linear_search(scene) >= 0 && scene->isVisible())
            setSceneSchedulerEnabled(scene, true);
    m_pausedUnderPicture.clear();
}

void CSceneManager::releaseHeldPicture()
{
    resumePausedScenes();
    m_picture = nullptr;
    m_pictureDriver = nullptr;
    m_backdrop = nullptr;
    m_showedPicture = false;
}

s32 CSceneManager::heldPictureEnd(const video::IVideoDriver* driver)
{
    if (!m_backdrop)
        return -1;
    // A backdrop that is no longer in a scene of this manager ends the holding for good. The other
    // ways to -1 below only resume the paused scenes and keep the backdrop, so the picture can
    // come back in a later frame.
    CSceneNode* top = m_backdrop->getScene();
    if (!top || top->getParent() != this)
    {
        releaseHeldPicture();
        return -1;
    }
    // Anything on its way keeps the frames live, and so does a scene
    // beneath that plays or is waiting for an event.
    if (!m_transitions.empty() || !m_queue.empty() || driver->getDriverType() != video::EDT_OPENGL ||
        !driver->queryFeature(video::EVDF_FRAMEBUFFER_OBJECT))
    {
        resumePausedScenes();
        return -1;
    }
    s32 end = -1;
    for (u32 i = 0; i < m_renderList.size() && end < 0; ++i)
        if (m_renderList[i].node == m_backdrop.get())
            end = static_cast<s32>(i);
    // The backdrop has no entry in this frame, as when it is hidden, so nothing marks where the
    // picture would end.
    if (end < 0)
    {
        resumePausedScenes();
        return -1;
    }
    // A scene shown over the backdrop's keeps the frames live; the scenes
    // beneath stand still while the picture stands for them.
    const s32 topIndex = getChildren().linear_search(top);
    for (u32 i = static_cast<u32>(topIndex) + 1; i < getChildCount(); ++i)
        if (getChild(i)->isVisible())
        {
            resumePausedScenes();
            return -1;
        }
    for (u32 i = 0; i < static_cast<u32>(topIndex); ++i)
    {
        CSceneNode* scene = asScene(getChild(i));
        if (!scene || !scene->isVisible())
            continue;
        core::CTaskScheduler* scheduler = getSceneScheduler(scene);
        // Only schedulers running now are stopped and noted. One that was already stopped is
        // therefore not started by resumePausedScenes, and a scene paused in an earlier frame is
        // not noted twice.
        if (scheduler && scheduler->isEnabled())
        {
            scheduler->setEnabled(false);
            m_pausedUnderPicture.push_back(scene);
        }
    }
    return end;
}

namespace
{
// Each step builds on the hash so far, so the order of the values counts as well as the values.
u64 mixFingerprint(u64 hash, u64 value)
{
    hash ^= value + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2);
    return hash;
}

// What the entries up to `end` draw depends on: which nodes, where, in
// which tint and with which texture.
u64 fingerprintOf(const RenderList& list, u32 end)
{
    // Key and depth share one word: key 3 at depth 1.0 gives 0x000000033F800000. Floats go in by
    // their bits, so 0.0 and -0.0 differ, which costs a redraw at most. What is not mixed in here
    // does not cause a redraw.
    u64 hash = end;
    for (u32 i = 0; i <= end; ++i)
    {
        const SRenderEntry& entry = list[i];
        hash = mixFingerprint(hash, reinterpret_cast<uintptr_t>(entry.node));
        hash = mixFingerprint(hash, (static_cast<u64>(entry.batchKey) << 32) | std::bit_cast<u32>(entry.depth));
        hash = mixFingerprint(hash, entry.node->getAbsoluteTintColor().toArgb());
        const core::matrix4& m = entry.node->getAbsoluteTransformation();
        // Elements 12 and 13 are the x and y translation; the z translation is already in as the
        // entry's depth.
        for (const u32 k : {0u, 1u, 4u, 5u, 12u, 13u})
            hash = mixFingerprint(hash, std::bit_cast<u32>(m[k]));
    }
    return hash;
}
} // namespace

bool CSceneManager::refreshHeldPicture(video::IVideoDriver* driver, u32 end)
{
    const core::dimension2du screen = driver->getScreenSize();
    // A screen without area cannot hold a picture, so the entries are drawn live.
    if (screen.width == 0 || screen.height == 0)
        return false;
    const u64 fingerprint = fingerprintOf(m_renderList, end);
    if (m_picture && m_pictureDriver == driver && m_pictureScreen == screen && m_pictureFingerprint == fingerprint)
        return true;
    // A new driver or screen size needs a new texture. The old one is let go first, so the two
    // need not exist side by side. If no texture can be made, m_picture stays null and the next
    // frame tries again.
    if (!m_picture || m_pictureDriver != driver || m_pictureScreen != screen)
    {
        m_picture = nullptr;
        m_picture = core::adopt(driver->addRenderTargetTexture(
            core::dimension2di(static_cast<s32>(screen.width), static_cast<s32>(screen.height)), video::ECF_A8R8G8B8));
        if (!m_picture)
            return false;
        m_pictureDriver = driver;
        m_pictureScreen = screen;
    }
    if (!driver->setRenderTarget(m_picture.get(), true, true, m_pictureClearColor))
        return false;
    video::CQuadBatch2D* batch = driver->getQuadBatch();
    if (batch)
        batch->begin();
    // The end is inclusive: the backdrop itself is part of the picture.
    for (u32 i = 0; i <= end; ++i)
        m_renderList[i].node->render(driver, nullptr);
    if (batch)
        batch->end();
    // Drawing has to go to the screen again from here on, beginning with the picture itself in
    // renderAll.
    driver->setRenderTarget(nullptr, false, false);
    m_pictureFingerprint = fingerprint;
    ++m_pictureDraws;
    return true;
}

void CSceneManager::collectRenderList(RenderList& list)
{
    if (!isVisible())
        return;
    if (isTransformDirty())
        updateAbsoluteTransformation();
    if (isTintDirty())
        updateAbsoluteTintColor();
    // Inside another manager's tree this manager is one entry of the outer list. Its scenes are
    // not listed there: render draws them from this manager's own list when the entry's turn
    // comes, so they do not mix by depth with the outer nodes.
    list.emplace_back(this, 0u, getAbsoluteTransformation()[14]);
}

void CSceneManager::render(video::IVideoDriver* driver, void*)
{
    renderAll(driver);
}
} // namespace ketra::scene
