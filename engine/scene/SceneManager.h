#pragma once

#include "engine/core/Array.h"
#include "engine/core/Map.h"
#include "engine/core/Rect.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Task.h"
#include "engine/scene/BaseNode.h"
#include "engine/video/VideoTypes.h"

namespace ketra::core
{
class CTaskScheduler;
}

namespace ketra::video
{
class ITexture;
}

namespace ketra::scene
{
class CMessageBoxNode;
class CTemplateCollectionNode;

// An event waiting in the scene manager's queue; the entry holds one
// reference to the event and one to the receiver, unless the receiver is the
// manager itself (its queue must not keep it alive).
struct SQueuedEvent
{
    IEventHandler* handler = nullptr;
    core::ref_ptr<IEventHandler> heldHandler;
    s32 mode = ERM_SELF;
    core::ref_ptr<CEvent> event;
};

// One pending half of a scene transition.  A forward navigation with a
// leaving scene is recorded twice: each scene consumes one copy when its own
// state has finished.
struct STransition
{
    CSceneNode* leaving = nullptr;
    core::NameId leavingState;
    CSceneNode* arriving = nullptr;
    core::NameId arrivingState;
    bool keepLeaving = true;          // forward: the leaving scene stays open
    bool leavingStaysVisible = false; // it stays visible and running under the new one
    bool closesLeaving = false;       // forward, but the leaving scene closes at the end of its half
    bool arrivingHalfOver = false;    // this copy waits only for the leaving scene's half
};

// The root of everything shown: a node whose children are the open scenes,
// and a task that delivers the events nodes post to each other.  Nodes do
// not hand scene-graph events to each other directly; they queue them here
// and the manager's task delivers them on the next update.
//
// Scenes change places through two named states played at once, one on the
// leaving and one on the arriving scene; input reaches only the current
// scene, and not while its own state plays.  Once that has ended, the
// pointer reaches it while the scene it replaced still plays its own,
// except where that scene still shows something that takes the pointer;
// keys wait for the whole transition.  Closed scenes are detached
// at the end of the next queue drain.
class CSceneManager : public CBaseNode, public core::ITask
{
    KETRA_NODE_TYPE_IDENTITY(NT_SCENE_MANAGER, CBaseNode, "SceneManager")

public:
    CSceneManager(const content::SContentRef& ref, CBaseNode* parent, CSceneManager* sceneManager);
    ~CSceneManager() override;

    CBaseNode* clone(CBaseNode* parent = nullptr, CSceneManager* sceneManager = nullptr) const override;
    // A manager keeps nothing in scene files.
    void saveProperties(CPropertyContainer*) const override {}
    void loadProperties(const CPropertyContainer*) override {}

    // Moves the manager's task to the scheduler (not owned).
    void setTaskScheduler(core::ITaskScheduler* scheduler);
    core::ITaskScheduler* getTaskScheduler() const { return m_taskScheduler; }

    void setDepthSorting(bool on) { m_depthSorting = on; }
    bool isDepthSorting() const { return m_depthSorting; }

    // Held; every open scene re-instantiates its templates when it changes.
    void setTemplateCollection(CTemplateCollectionNode* collection);
    CTemplateCollectionNode* getTemplateCollection() const { return m_templateCollection.get(); }

    // ---- navigation ----------------------------------------------------
    // Empty state names select the defaults: "NavTo" and "NavFrom" forward,
    // "NavBackTo" and "NavBackFrom" back.

    // Closes every open scene and shows this one alone (null: none).
    bool setScene(CSceneNode* scene, core::NameId arrivingState = core::NameId());
    // Opens the arriving scene over the leaving one (or, without one, after
    // the last open scene).  Without keepLeaving the arriving scene takes
    // the leaving one's place: it is opened from the scene the leaving one
    // was opened from, and the leaving scene is closed once its half of the
    // transition has ended.
    bool openScene(CSceneNode* leaving, CSceneNode* arriving, core::NameId leavingState = core::NameId(),
                   core::NameId arrivingState = core::NameId(), bool leavingStaysVisible = false,
                   bool keepLeaving = true);
    // Closes the leaving scene and every scene between it and the target on
    // its opened-from chain; the target becomes the current scene.
    bool closeScenes(CSceneNode* leaving, CSceneNode* target, core::NameId leavingState = core::NameId(),
                     core::NameId arrivingState = core::NameId());
    // A message box from the template of that name, centred over the owner;
    // the returned box is held by the manager only.
    CMessageBoxNode* showMessageBox(CSceneNode* owner, core::NameId templateName,
                                    const core::array<core::stringw>& buttonTexts, const core::stringw& title,
                                    const core::stringw& body);

    CSceneNode* getCurrentScene() const { return m_currentScene; }

    bool isInTransition(const CSceneNode* scene) const;
    // Whether the input event may reach the scene, the current one: not
    // while its own half of a transition runs; while only the other
    // scene's half runs, a pointer event where that scene shows nothing
    // that takes the pointer, so that a click right after a dialog has
    // closed is not lost and a press on the closing dialog never lands on
    // the scene beneath it.
    bool takesInput(const CSceneNode* scene, const CEvent* event) const;
    // A copy of the first record naming the scene, or the default record.
    STransition findTransition(const CSceneNode* scene) const;
    void removeTransition(const CSceneNode* scene);
    u32 getTransitionCount() const { return m_transitions.size(); }
    u32 getPendingRemovalCount() const { return m_pendingRemovals.size(); }
    // The scene's own scheduler (no reference added), or null.
    core::CTaskScheduler* getSceneScheduler(const CSceneNode* scene) const;

    // ---- events --------------------------------------------------------

    // Queues the event for later delivery with sendEvent(mode) on the
    // handler.  Outside a drain the queue is first in, first out; an event
    // posted while another is being delivered is delivered next.
    void postEvent(IEventHandler* handler, s32 mode, CEvent* event);
    u32 getQueuedEventCount() const { return m_queue.size(); }

    // The task: drains the event queue, then detaches closed scenes.
    // Always true.
    bool update(u32 elapsedMs) override;

    // Input goes to the current scene only (see takesInput); other events
    // to every open scene in order until one takes it.
    bool routeEventDown(s32 mode, CEvent* event) override;
    // Up to the parent; without one the event counts as taken.
    bool routeEventUp(s32 mode, CEvent* event) override;

    // Event 84 from a scene: the end of its half of a transition.  Always
    // false, so the event goes on.
    bool onStateFinished(CEventNode84* event) override;

    // ---- drawing -------------------------------------------------------

    // Draws the whole tree: collects the children's entries, sorts them when
    // depth sorting is on, and renders them in list order.
    void renderAll(video::IVideoDriver* driver);
    // What renderAll does to the tree's state on a driver without render
    // targets, drawing nothing: the shown nodes' transforms and tints
    // refreshed, the effects that start once shown started, a held
    // picture whose backdrop went released.  For a program that plays
    // without looking at the frames (the headless level runner).
    void settleAll();
    void settleAsDrawn() override;

    // As a child of a drawn node the manager is one entry that draws its
    // own tree.
    void collectRenderList(RenderList& list) override;
    void render(video::IVideoDriver* driver, void* reserved = nullptr) override;

    // A full-screen backdrop (a notice's veil) over scenes that stand still:
    // everything drawn up to and including the backdrop is drawn once into
    // a picture of the screen's size, and each frame shows that picture and
    // draws only what lies above the backdrop.  The game stops the tasks of
    // the scenes beneath; while the picture stands their animations are
    // paused too, and given back when it goes.  The picture is drawn again
    // when what it shows changes (a node beneath moved, shown, hidden or
    // tinted, the screen's size, the driver); it is not used while any scene
    // is in a transition or events wait in the queue, nor on a driver
    // without frame-buffer textures.  It goes for good once the backdrop's
    // scene has left the manager.  Null lets it go at once.
    void holdPictureUnder(CBaseNode* backdrop);
    CBaseNode* getPictureBackdrop() const { return m_backdrop.get(); }
    // True when the last frame showed the held picture.
    bool isShowingHeldPicture() const { return m_showedPicture; }
    // How often the held picture has been drawn.
    u32 getHeldPictureDrawCount() const { return m_pictureDraws; }
    // The colour the picture starts from, the one frames begin with.
    void setPictureClearColor(video::SColor color) { m_pictureClearColor = color; }

private:
    // The tree's transforms and tints brought up to date and its shown
    // nodes' entries collected into the render list, sorted by depth when
    // sorting is on: the common start of renderAll and settleAll.
    void collectShownTree();

    // The index of the backdrop in the render list when the picture may
    // stand for the entries up to it, else -1.
    s32 heldPictureEnd(const video::IVideoDriver* driver);
    // Draws the picture again when the entries up to `end` changed; false
    // when it cannot be made.
    bool refreshHeldPicture(video::IVideoDriver* driver, u32 end);
    void releaseHeldPicture();
    void resumePausedScenes();

    void createSceneScheduler(CSceneNode* scene);
    void releaseSceneScheduler(CSceneNode* scene);
    void processPendingRemovals();
    // Brings the scenes' absolute transforms up to date where they changed
    // since they were last drawn, so that the pointer finds nodes where
    // they now stand (a scene that has just arrived included).
    void settleTransformsForPointer();
    // Clears a detached scene out of the transition records.
    void forgetDetachedScene(const CSceneNode* scene);
    void addPendingRemoval(CBaseNode* node);
    // A node opened again before the drain stays.
    void cancelPendingRemoval(CBaseNode* node);
    // Event 42, then (unless skipped) the transition events 45 and 47.
    void sendAttached(CSceneNode* scene);
    void sendTransitionEvents(CSceneNode* receiver, CSceneNode* leaving, CSceneNode* arriving, u8 forward,
                              bool notifyUp);
    void setSceneSchedulerEnabled(CSceneNode* scene, bool enabled);

    core::ref_ptr<CTemplateCollectionNode> m_templateCollection;
    core::ITaskScheduler* m_taskScheduler = nullptr;
    core::map<CSceneNode*, core::ref_ptr<core::CTaskScheduler>> m_sceneSchedulers;
    CSceneNode* m_currentScene = nullptr;
    core::array<STransition> m_transitions;
    bool m_depthSorting = false;
    RenderList m_renderList;
    // Held until they are detached.
    core::array<core::ref_ptr<CBaseNode>> m_pendingRemovals;
    bool m_draining = false;
    // The back of the queue is the end of the array.
    core::array<SQueuedEvent> m_queue;

    core::ref_ptr<CBaseNode> m_backdrop;
    core::ref_ptr<video::ITexture> m_picture;
    const video::IVideoDriver* m_pictureDriver = nullptr;
    core::dimension2du m_pictureScreen;
    u64 m_pictureFingerprint = 0;
    u32 m_pictureDraws = 0;
    bool m_showedPicture = false;
    video::SColor m_pictureClearColor = video::SColor(0, 255, 255, 255);
    // Scenes whose animations the picture paused.
    core::array<CSceneNode*> m_pausedUnderPicture;
};
} // namespace ketra::scene
