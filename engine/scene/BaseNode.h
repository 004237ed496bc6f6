#pragma once

#include <bit>
#include <typeinfo>

#include "engine/core/ContentObject.h"
#include "engine/core/Array.h"
#include "engine/core/Color.h"
#include "engine/core/Map.h"
#include "engine/core/Matrix4.h"
#include "engine/core/NameId.h"
#include "engine/core/Reflection.h"
#include "engine/core/RefArray.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Vector2d.h"
#include "engine/core/Vector3d.h"
#include "engine/core/EventNode.h"
#include "engine/io/SerializableObject.h"
#include "engine/scene/RenderEntry.h"
#include "engine/scene/NodeTypeIds.h"

namespace ketra::core
{
class ITaskScheduler;
}

namespace ketra::video
{
class IVideoDriver;
}

namespace ketra::io
{
class IXmlReader;
class IXmlWriter;
} // namespace ketra::io

namespace ketra
{
class CPropertyContainer;
}

namespace ketra::scene
{
class CAnimator;
class CBaseNode;
class CNodeFactory;
class CSceneManager;
class CSceneNode;
class CSharedStates;
// The lines one child's walk read, kept by the walk of a long children's
// list (see CBaseNode::collectLongChildren).
struct SWalkLineRecord;

// Maps a state that a node lacks to the state to play instead; an empty
// name means no fallback.
using StateFallback = core::NameId (*)(core::NameId state);

// The fields that the render-list walk reads and writes on every node.
// CBaseNode takes them as the base that follows its primary one, so that
// they come right after the virtual table pointer, before the event-handler
// and content-object parts.  A still leaf is walked in the node's first 32
// bytes (flags, tint, depth, batch key), a moved one in its first 100 (with
// the parent link, the walk lead and the 2D parts of its absolute and
// relative transforms): a node starts on a 16-byte boundary in the heap, so
// that three nodes in four are read in one cache line when still, and half
// of them in two when moved.  The children's array (read only when there
// are some) follows, then what the relative transform is rebuilt from,
// which only a node whose relative transform changed (moved by itself)
// reads.  The absolute matrix, read whole only by its users, comes last.
// Only CBaseNode reads them.
class CNodeWalkFields
{
    friend class CBaseNode;

    bool m_visible = true;
    bool m_transformDirty = true;
    bool m_tintDirty = true;
    // False only while the absolute matrix's identity flag is known to be
    // clear.  Listing a node clears that flag (as reading the depth through
    // the writable accessor always has); this says when there is nothing to
    // clear, so that a still node's matrix is not touched.  Set by whatever
    // may set the flag: copying into the matrix, an identity test of it,
    // handing it out.
    mutable bool m_absoluteMayBeFlagged = true;
    video::SColor m_absoluteTint{0xFFFFFFFFu};
    // Element 14 (the depth) of the absolute transformation, always
    // current, bit for bit.
    f32 m_absoluteDepth = 0.0f;
    bool m_childrenClipped = false;
    // Set when position, rotation, scale or pivot change: the relative
    // transformation is rebuilt by the next refresh.
    bool m_relativeDirty = true;
    bool m_relativeIsIdentity = false;
    // Set when the 2D concatenation has changed m_absoluteDepth and
    // m_absolute2D and not yet m_absoluteTransformation; the matrix takes
    // the elements (and loses its identity flag, as any write of an element
    // does) when it is next read.
    mutable bool m_absoluteMatrixBehind = false;
    // Whether m_children holds any: set wherever the children change.
    bool m_hasChildren = false;
    // Set on every node of a hidden subtree whose refresh after its
    // parent moved was put off (see CBaseNode::followParent): the absolute
    // transforms below are those of the refresh before.  Whatever reads
    // them, or changes what the refresh reads, settles the debt first.
    mutable bool m_transformOwed = false;
    // No node of the subtree takes flow events (CBaseNode::m_flowListeners
    // is 0): routing one down passes over it.  Read by the parent's routing
    // loop beside the walk's fields.  (It and m_imageless, both rarely
    // written, share a byte, which leaves one for m_absoluteUpright.)
    bool m_flowQuiet : 1 = false;
    // Set by a class that draws an image when it has none to draw (a
    // sprite without an atlas texture, or whose atlas texture has no image
    // texture behind it): listing and refreshing the node then read nothing
    // of the class's own fields.
    bool m_imageless : 1 = false;
    // Whether the absolute transform's 2D elements may be the identity's
    // (see CBaseNode::absoluteMayBeIdentity), and whether that was worked
    // out since they were last written: every child refreshed under this
    // node asks, the first one works it out.
    mutable bool m_identityChecked : 1 = false;
    mutable bool m_identityPossible : 1 = true;
    // Whether the elements of the absolute matrix that no 2D write touches
    // (2, 3, 6 to 11 and 15) hold the identity's, bit for bit.  Set
    // wherever the whole matrix is written.  Under a parent whose matrix is
    // upright too and behind its 2D elements, a node with an identity
    // relative transformation takes the parent's 2D elements instead of a
    // copy of its matrix: both matrices would end with the same bits.
    bool m_absoluteUpright = true;
    // The key under which the node lists itself when its class collects
    // with collectSelfAndChildren(list, drawsSelf): a copy of what the class
    // derives it from, which the class keeps in step with its settings, so
    // that listing a still node reads nothing past these fields.
    u32 m_batchKey = 0;
    CBaseNode* m_parent = nullptr;
    // The node that the walk enters below this one before the children: a
    // control's template instance, which is not among them.  Kept by the
    // class that walks it (see CBaseNode::setWalkLead), so that the walk
    // finds it beside the parent link instead of in the class's own
    // fields, a line further on.
    CBaseNode* m_walkLead = nullptr;
    // Elements 0, 1, 4, 5, 12 and 13 of the absolute transformation, always
    // current, bit for bit.
    f32 m_absolute2D[6] = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
    // Elements 0, 1, 4, 5, 12, 13 and 14 of the relative transformation:
    // all that the 2D concatenation under a parent reads of it.
    f32 m_relative2D[7] = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    core::ref_array<CBaseNode> m_children;
    // What the relative transformation is built from, beside its 2D
    // elements: a node that moves by itself (a walker's step) writes the
    // position and the walk rebuilds the relative transformation from
    // these in the lines it refreshes anyway.  The relative transformation
    // itself is not kept: a node moved with its parent multiplies its 2D
    // elements again (from m_relative2D), and the few refreshes that take
    // it whole (a root, a node under an identity parent) build it again
    // from these, which give the same matrix, bit for bit, as long as they
    // have not changed (any change marks it for rebuilding first).
    core::vector3df m_position{0.0f, 0.0f, 0.0f};
    core::vector3df m_rotation{0.0f, 0.0f, 0.0f};
    core::vector3df m_scale{1.0f, 1.0f, 1.0f};
    core::vector2df m_pivotPoint{0.0f, 0.0f};
    mutable core::matrix4 m_absoluteTransformation;

    // The depth as listed: the matrix's identity flag ends cleared.
    f32 listedDepth()
    {
        if (m_absoluteMayBeFlagged)
        {
            m_absoluteTransformation.clearIdentityFlag();
            m_absoluteMayBeFlagged = false;
        }
        return m_absoluteDepth;
    }

    // The absolute matrix with the elements m_absoluteDepth and m_absolute2D
    // hold.
    const core::matrix4& absoluteMatrix() const
    {
        if (m_absoluteMatrixBehind)
        {
            core::matrix4& m = m_absoluteTransformation;
            m[14] = m_absoluteDepth;
            m[0] = m_absolute2D[0];
            m[1] = m_absolute2D[1];
            m[4] = m_absolute2D[2];
            m[5] = m_absolute2D[3];
            m[12] = m_absolute2D[4];
            m[13] = m_absolute2D[5];
            m_absoluteMatrixBehind = false;
        }
        return m_absoluteTransformation;
    }

    // After the whole matrix was written: the 2D elements taken from it.
    void absoluteMatrixWritten()
    {
        const f32* m = m_absoluteTransformation.M;
        m_absoluteDepth = m[14];
        m_absolute2D[0] = m[0];
        m_absolute2D[1] = m[1];
        m_absolute2D[2] = m[4];
        m_absolute2D[3] = m[5];
        m_absolute2D[4] = m[12];
        m_absolute2D[5] = m[13];
        m_absoluteMatrixBehind = false;
        m_absoluteMayBeFlagged = true;
        m_identityChecked = false;
        const auto bits = [m](u32 i) { return std::bit_cast<u32>(m[i]); };
        constexpr u32 kOne = std::bit_cast<u32>(1.0f);
        m_absoluteUpright = (bits(2) | bits(3) | bits(6) | bits(7) | bits(8) | bits(9) | bits(11)) == 0 &&
                            bits(10) == kOne && bits(15) == kOne;
    }
};

// The element of the 2D scene graph and the base of every node class: a
// named node with owned children, a 2D transform whose z is the drawing
// depth, a tint, visibility and hit flags, and a table of named states.
//
// Setters only mark the transform or the tint dirty; the render-list pass
// (collectRenderList) refreshes dirty nodes and their subtrees.  A node is
// created with one reference; its parent holds one reference per child.
// Main thread only.
class CBaseNode : public IObjectWithProperties,
                  public CNodeWalkFields,
                  public content::IContentObject,
                  public io::ISerializableObject
{
    KETRA_TYPE_IDENTITY_ROOT(NT_BASE_NODE, "BaseNode", "BaseNode")
    KETRA_DECLARE_PROPERTIES()
    KETRA_DECLARE_EVENT_MAP()

public:
    static constexpr u32 CONTENT_TYPE = content::CT_SCENE_NODE;
    // Category mask of a new node: system, flow, node events and a bit no
    // event carries.
    static constexpr u32 kDefaultCategoryMask = EC_SYSTEM | EC_FLOW | EC_NODE | 4096u;

    // The parent, when given, adds the node (and holds its own reference);
    // the caller owns the creation reference either way.
    CBaseNode(const content::SContentRef& ref, CBaseNode* parent, CSceneManager* sceneManager);
    ~CBaseNode() override;

    CBaseNode(const CBaseNode&) = delete;
    CBaseNode& operator=(const CBaseNode&) = delete;

    // ---- virtual operations -------------------------------------------

    // A node of the same class with the same content identity, attached to
    // parent (no reference left to the caller then), a copy of this node's
    // state, children and states; null sceneManager means this node's.
    virtual CBaseNode* clone(CBaseNode* parent = nullptr, CSceneManager* sceneManager = nullptr) const;

    // Appends this subtree's render entries (refreshing dirty nodes first).
    virtual void collectRenderList(RenderList& list);
    // Draws the subtree clipped to the bounds; only for clipped nodes.
    virtual void render(video::IVideoDriver* driver, void* reserved = nullptr);
    // What render does to the state of the listed node, without drawing:
    // a clipped node collects its children's entries (refreshing them) and
    // passes each in drawing order.  For a frame that only brings the
    // shown state up to date (CSceneManager::settleAll).
    virtual void settleAsDrawn();
    // Strictly inside the rectangle (0,0)-(bounds.x, bounds.y) of the node's
    // own space.
    virtual bool isPointInside(const core::vector2df& point) const;
    // Whether the node itself is hit; a base node never is.
    virtual bool hitTest(const core::vector2df& point);

    // Applies a state to the children and reports when all have ended it.
    virtual void setState(core::NameId state, StateFallback fallback = nullptr);
    // Plays one of the node's own states; an empty notifyState means state.
    virtual void playState(core::NameId state, StateFallback fallback = nullptr,
                           core::NameId notifyState = core::NameId());
    virtual void stopChildrenAnimators(bool jumpToEnd);

    virtual core::vector3df getBounds() const { return m_bounds; }
    // Refresh the absolute transform (tint) of the node and of its whole
    // subtree.
    virtual void updateAbsoluteTransformation();
    virtual void updateAbsoluteTintColor();

    // Scene files: reads the content of the node's element (the reader
    // stands after its start tag; children come from the factory) and
    // writes the node's element with its subtree.
    virtual bool deserialize(io::IXmlReader* reader, CNodeFactory* factory);
    virtual void serialize(io::IXmlWriter* writer);
    // The node's values in the property form of scene files.
    void saveProperties(CPropertyContainer* container) const override;
    void loadProperties(const CPropertyContainer* container) override;

    // Called after a node was read or cloned.
    virtual void onLoaded() {}
    // Copies the node's own settings, then clones the source's children and
    // states into this node.  Dirty flags, parent and scene links stay.
    virtual void copyFrom(const CBaseNode* source, CSceneManager* sceneManager);

    // The scheduler on which the states of nodes shown in this node run;
    // only scenes have one.
    virtual core::ITaskScheduler* getStateScheduler() const { return nullptr; }

    // Handlers of the event map.
    virtual bool onSceneAttached(CEventNodeSceneAttached* event);
    virtual bool onTemplatesChanged(CEventNodeTemplatesChanged* event);
    virtual bool onDictionaryChanged(CEvent* event);
    virtual bool onNodeEvent74(CEvent* event);
    virtual bool onActionFinished(CEventNodeActionFinished* event);
    virtual bool onAnimationStarted(CEventNodeAnimationStarted* event);
    virtual bool onAnimationEnded(CEventNodeAnimationEnded* event);
    virtual bool onStateAnimationEnded(CEventNodeStateAnimationEnded* event);
    virtual bool onStateFinished(CEventNode84* event);

    // Content-object part: a clone with no parent and this node's manager.
    content::IContentObject* cloneContent() override;
    u32 getContentType() const override { return CONTENT_TYPE; }

    // Event routing: up to the parent, down to the children (last first).
    // A flow event (update, render, activation) routed down passes over the
    // children whose subtrees hold no node that takes flow events: those
    // would only have handed it on, each to its children, and taken none.
    bool routeEventUp(s32 mode, CEvent* event) override;
    bool routeEventDown(s32 mode, CEvent* event) override;

    // Whether the node's class, exactly (not a class derived from it), does
    // nothing with a flow event routed down to it but hand it to its
    // children: no entry of its event map takes one, and it overrides
    // neither onEvent nor routeEventDown in a way that does.  False unless
    // the class says so itself with KETRA_NODE_PASSES_FLOW_EVENTS, so that
    // a derived class which handles events counts as taking them until it
    // says otherwise.  Asked once per node, when a flow event first reaches
    // it (the answer of a node still being built would be its base's).
    virtual bool passesFlowEventsDown() const;
    // How many nodes of the subtree take flow events: those whose class
    // does not pass them down (or is not asked yet), and those with pre- or
    // post-handlers.
    u32 getFlowListenerCount() const { return m_flowListeners; }

    // ---- name, flags, tint --------------------------------------------

    core::NameId getName() const { return m_name; }
    void setName(core::NameId name) { m_name = name; }
    bool isVisible() const { return m_visible; }
    // Hiding a node lets go of what the pointer holds in its subtree
    // (leaveSight).
    void setVisible(bool visible);
    bool canBeHit() const { return m_canBeHit; }
    void setCanBeHit(bool canBeHit) { m_canBeHit = canBeHit; }
    bool isDebugDataVisible() const { return m_debugDataVisible; }
    void setDebugDataVisible(bool visible) { m_debugDataVisible = visible; }
    bool getBubbleStateEvents() const { return m_bubbleStateEvents; }
    void setBubbleStateEvents(bool bubble) { m_bubbleStateEvents = bubble; }
    bool isChildrenClipped() const { return m_childrenClipped; }
    void setChildrenClipped(bool clipped) { m_childrenClipped = clipped; }
    bool isUnlisted() const { return m_unlisted; }
    void setUnlisted(bool unlisted) { m_unlisted = unlisted; }

    video::SColor getTintColor() const { return m_tintColor; }
    void setTintColor(video::SColor color)
    {
        m_tintColor = color;
        m_tintDirty = true;
    }
    video::SColor getAbsoluteTintColor() const { return m_absoluteTint; }

    // ---- transform ----------------------------------------------------

    const core::vector3df& getPosition() const { return m_position; }
    // Played every frame by key-frame animation: kept here to be inlined.
    void setPosition(const core::vector3df& position)
    {
        settleTransform();
        m_position = position;
        m_relativeDirty = true;
        m_transformDirty = true;
    }
    void setDepth(f32 depth);
    const core::vector3df& getRotation() const { return m_rotation; }
    void setRotation(const core::vector3df& degrees)
    {
        settleTransform();
        m_rotation = degrees;
        m_relativeDirty = true;
        m_transformDirty = true;
    }
    const core::vector3df& getScale() const { return m_scale; }
    void setScale(const core::vector3df& scale)
    {
        settleTransform();
        m_scale = scale;
        m_relativeDirty = true;
        m_transformDirty = true;
    }
    const core::vector3df& getBoundsRef() const { return m_bounds; }
    void setBounds(const core::vector3df& bounds);
    const core::vector2df& getPivotPoint() const { return m_pivotPoint; }
    void setPivotPoint(const core::vector2df& pivot);

    bool isTransformDirty() const
    {
        settleTransform();
        return m_transformDirty;
    }
    bool isTintDirty() const { return m_tintDirty; }

    // position + R * S * (p - pivot) as a matrix.
    core::matrix4 getRelativeTransformation() const;
    // The caller may test it for the identity, which sets its flag.
    const core::matrix4& getAbsoluteTransformation() const
    {
        settleTransform();
        m_absoluteMayBeFlagged = true;
        return absoluteMatrix();
    }
    core::vector3df getAbsolutePosition() const
    {
        settleTransform();
        return core::vector3df(m_absolute2D[4], m_absolute2D[5], m_absoluteDepth);
    }
    void updateAbsoluteTransformationNow() { updateAbsoluteTransformation(); }
    // Brings the absolute transforms of a hidden subtree whose refresh was
    // put off up to date (as the refresh would have left them then); a
    // no-op for every other node.
    void settleTransform() const
    {
        if (m_transformOwed) [[unlikely]]
            settleOwedTransform();
    }
    // Marks (or clears) the put-off refresh on every node that
    // updateAbsoluteTransformation reaches from this one.  Classes that
    // refresh more than their children mark those too.
    virtual void setSubtreeTransformOwed(bool owed);
    // Whether updateAbsoluteTransformation would leave every transform it
    // reaches from this one as it stands, bit for bit: none of those nodes
    // has a change of its own waiting, a refresh handed down or one put
    // off.  Reads the flags alone (settles nothing, writes nothing), so a
    // caller that would only refresh to be sure can leave the nodes'
    // memory untouched.  Classes that refresh more than their children
    // ask those too.
    virtual bool isSubtreeTransformCurrent() const;

    // ---- layout word (stored, copied and exposed only) -----------------

    u32 getLayout() const { return m_layout; }
    void setLayout(u32 layout) { m_layout = layout; }
    s32 getAlignmentX() const { return static_cast<s32>(m_layout) >> 28; }
    s32 getAlignmentY() const { return static_cast<s32>((m_layout >> 24) & 15u); }
    s32 getAnchorX() const { return static_cast<s32>((m_layout >> 20) & 15u); }
    s32 getAnchorY() const { return static_cast<s32>((m_layout >> 16) & 15u); }
    s32 getSizePolicyX() const { return static_cast<s32>((m_layout >> 12) & 15u); }
    s32 getSizePolicyY() const { return static_cast<s32>((m_layout >> 8) & 15u); }
    void setAlignmentX(s32 value) { setLayoutBits(28, value); }
    void setAlignmentY(s32 value) { setLayoutBits(24, value); }
    void setAnchorX(s32 value) { setLayoutBits(20, value); }
    void setAnchorY(s32 value) { setLayoutBits(16, value); }
    void setSizePolicyX(s32 value) { setLayoutBits(12, value); }
    void setSizePolicyY(s32 value) { setLayoutBits(8, value); }

    // ---- tree ---------------------------------------------------------

    CBaseNode* getParent() const { return m_parent; }
    u32 getChildCount() const { return m_children.size(); }
    // The caller keeps index < getChildCount().
    CBaseNode* getChild(u32 index) const { return m_children[index]; }
    const core::array<CBaseNode*>& getChildren() const { return m_children.items(); }
    static CBaseNode* getParentOf(const CBaseNode* node) { return node ? node->m_parent : nullptr; }

    // Takes a reference and moves the node here from its old parent;
    // ignored for null, for the node itself and for its ancestors.
    void addChild(CBaseNode* node);
    // As addChild, at index 0 when after is null, else behind after (at the
    // end when after is not a child).
    void insertChild(CBaseNode* node, CBaseNode* after);
    // Detaches the node and its subtree from the scene manager (letting go
    // of what the pointer holds there, leaveSight) and drops this node's
    // reference; false when it is not a child.
    bool removeChild(CBaseNode* node);
    // As removeChild for every child.
    void removeAllChildren();
    void removeFromParent();
    void setParent(CBaseNode* parent);

    // Binds the subtree to a scene manager and the scene it is shown in;
    // joining a scene restarts the default states.
    void setSceneManager(CSceneManager* manager, CSceneNode* scene);
    CSceneManager* getSceneManager() const { return m_sceneManager; }
    CSceneNode* getScene() const { return m_scene; }

    // The first node of that name among the children, then (depth 0 or -1:
    // unlimited, N > 1: N levels) in each child's subtree in child order;
    // depth 1 and depths below -1 search the direct children only.
    CBaseNode* findChild(core::NameId name, s32 depth = -1) const;
    // The pointer test of controls: this node when its hitTest answers,
    // else the first hit among the visible, hittable children.
    CBaseNode* hitNode(const core::vector2df& point);

    // Queues the event for the handler with the scene manager, when there
    // is one and the handler accepts the event's category.
    void postEvent(IEventHandler* handler, s32 mode, CEvent* event);
    void postEventToParent(s32 mode, CEvent* event);

    // Clones the listed children under target and copies the states into it.
    void cloneChildrenAndStates(CBaseNode* target) const;

    // ---- states -------------------------------------------------------

    // Stores the state under its name unless the name is taken (the first
    // stays); the table holds it and the node binds it to itself.  False
    // for null or a taken name.
    bool addState(CAnimator* animator);
    u32 getStateCount() const;
    // The state table in key order.
    const core::map<core::NameId, core::ref_ptr<CAnimator>>& getStates() const;
    CAnimator* getStateAnimator(core::NameId state) const;
    CAnimator* getCurrentAnimator() const { return m_currentAnimator; }
    // The stop result of the state's animator; false when there is none.
    bool stopState(core::NameId state, bool jumpToEnd);
    void stopStateAnimators(bool jumpToEnd);
    // Plays the default state again, if there is one.
    void restartDefaultState();
    void clearStates();
    core::NameId getDefaultState() const { return m_defaultState; }
    void setDefaultState(core::NameId state) { m_defaultState = state; }
    // Children that still owe the end of a state applied with setState.
    u32 getPendingCompletions(core::NameId state) const;

protected:
    // Sets how many reports of a state applied with setState are still
    // awaited (replacing an earlier count); classes that apply states to
    // more than their children count those too.
    void setPendingCompletions(core::NameId state, u32 count) { m_pendingCompletions.set(state, count); }
    // Hands the state event to the parent (or up the whole chain when
    // state events bubble).
    bool routeStateEventUp(const core::ref_ptr<CEvent>& event);
    // Gives an event to the node's own onEvent.
    bool sendOwnEvent(const core::ref_ptr<CEvent>& event);
    // The scheduler of the scene the node is shown in, or null.
    core::ITaskScheduler* getSceneScheduler() const;
    // Draws the collected entries (depth-sorted when the scene sorts)
    // with the scissor set to the node's bounds on screen.
    void renderInsideBounds(video::IVideoDriver* driver, RenderList& entries);
    // renderInsideBounds without drawing: what it does to the entries'
    // state and the node's own.
    void settleInsideBounds(RenderList& entries);
    // The render-list pass of a node that draws itself: refreshes a dirty
    // transform and tint, lists the node under batchKey when drawsSelf()
    // holds after that and its tint is not fully transparent, then collects
    // the children.
    //
    // The walk refreshes each node on its way down: a dirty node computes
    // only its own transform (tint) from its parent's and hands the change
    // to its children, which refresh when they are collected in turn; a
    // hidden child, which is not walked, takes the whole change at once.
    template <class DrawsSelf>
    void collectSelfAndChildren(RenderList& list, u32 batchKey, DrawsSelf drawsSelf)
    {
        const auto key = [batchKey] { return batchKey; };
        collectListed(list, key, drawsSelf);
    }
    // The same under the key set with setBatchKey.  A class whose key comes
    // from its own settings keeps it there, so that a still node is listed
    // from its first cache line.
    template <class DrawsSelf>
    void collectSelfAndChildren(RenderList& list, DrawsSelf drawsSelf)
    {
        const auto key = [this] { return m_batchKey; };
        collectListed(list, key, drawsSelf);
    }

    // The key collectSelfAndChildren(list, drawsSelf) lists the node under;
    // the class sets it wherever what it is derived from changes.
    u32 getBatchKey() const { return m_batchKey; }
    void setBatchKey(u32 key) { m_batchKey = key; }

    // collectSelfAndChildren with the key read through batchKey() when the
    // node is listed.
    template <class BatchKey, class DrawsSelf>
    void collectListed(RenderList& list, BatchKey batchKey, DrawsSelf drawsSelf)
    {
        if (!m_visible)
            return;
        if (m_transformDirty || m_tintDirty || m_transformOwed) [[unlikely]]
        {
            collectRefreshed(list, batchKey, drawsSelf);
            return;
        }
        // A still node, the common one, is listed here without a call.
        if (drawsSelf() && m_absoluteTint.getAlpha() != 0)
            list.emplace_back(this, batchKey(), listedDepth());
        if (m_hasChildren)
            collectChildren(list, false, false);
    }

    // collectListed of a visible node with a dirty transform or tint, or an
    // owed refresh (a subtree shown again).
    template <class BatchKey, class DrawsSelf>
    [[gnu::noinline]] void collectRefreshed(RenderList& list, BatchKey batchKey, DrawsSelf drawsSelf)
    {
        settleTransform();
        const bool moved = m_transformDirty;
        if (moved)
            updateOwnAbsoluteTransformation();
        const bool tinted = m_tintDirty;
        if (tinted)
            updateOwnAbsoluteTintColor();
        if (drawsSelf() && m_absoluteTint.getAlpha() != 0)
            list.emplace_back(this, batchKey(), listedDepth());
        if (m_hasChildren)
            collectChildren(list, moved, tinted);
    }

    // Collects every child's entries in child order; moved and tinted say
    // that this node's absolute transform or tint has just changed.  A long
    // list is walked with a record of the lines each child's walk touched
    // (see collectLongChildren).
    void collectChildren(RenderList& list, bool moved, bool tinted);
    // Fetch hints for the walk: the lines of a node's first 100 bytes (what
    // the walk of a moved node reads), and those that refreshing this
    // node's own transform reads and writes.
    static void prefetchMovedLines(const CBaseNode* node);
    void prefetchRefreshLines() const;
    // The node that the class's walk enters below this one before the
    // children (a control's template instance), or null.  The class sets
    // it and keeps it alive while it is set.
    CBaseNode* getWalkLead() const { return m_walkLead; }
    void setWalkLead(CBaseNode* lead) { m_walkLead = lead; }
    // Elements 0, 1, 4, 5, 12 and 13 of the absolute transformation (the
    // 2D ones), bit for bit, without bringing the matrix up to date: a
    // class that keeps data built from them reads them here instead of
    // writing the whole matrix on every move.
    const f32* getAbsolute2D() const
    {
        settleTransform();
        return m_absolute2D;
    }
    // Whether the class has no image to draw (see m_imageless); the class
    // keeps it in step with what it draws from.
    bool isImageless() const { return m_imageless; }
    void setImageless(bool imageless) { m_imageless = imageless; }

    // Takes the change of the parent's absolute transform or tint: marks a
    // visible node dirty for the walk that reaches it next, refreshes a
    // hidden one's tint with its subtree now.  A hidden subtree's
    // transforms are refreshed now too, or, where the refresh reads nothing
    // but the parent's 2D elements and what the subtree holds, owed until
    // they are read or what they derive from changes (a hidden walker's
    // work bar is not refreshed every step of the walk).
    void followParent(bool moved, bool tinted)
    {
        if (m_visible)
        {
            m_transformDirty = m_transformDirty || moved;
            m_tintDirty = m_tintDirty || tinted;
            return;
        }
        if (moved)
            followParentHidden();
        if (tinted)
            updateAbsoluteTintColor();
    }

    // The node's own absolute transform (tint) from its parent's and what
    // the node derives from it; the subtree is left as it is.  Classes that
    // keep data built from the absolute transform (tint) rebuild it here.
    virtual void updateOwnAbsoluteTransformation();
    virtual void updateOwnAbsoluteTintColor();

    // A pre- or post-handler may take flow events: the count follows.
    void eventHandlersChanged() override;
    // The node is no longer shown (it or an ancestor was hidden) or leaves
    // its tree: what it holds because the pointer rests on it (a control's
    // hover, and what that hover shows) goes with it.  `witness` is the
    // node that stays in the tree and hears of it; null when each node
    // stays itself.  The base hands it to every listed child.
    virtual void leaveSight(CBaseNode* witness);

private:
    class CWalkLineRecorder;
    // collectChildren of a long list: each child's walk waits on a chain of
    // misses (the child, its walk lead, the lead's children, ...) that the
    // walk cannot fetch ahead without reading the lines it waits on.  The
    // walk keeps, per child, the addresses of the lines the child's subtree
    // was walked in when last recorded, and fetches those of the child a few
    // places ahead all at once.  The addresses are only ever fetched, never
    // read through: one of a node freed or moved since costs a wasted fetch.
    // False when no record can be kept (the caller walks as for a short
    // list).
    bool collectLongChildren(RenderList& list, bool moved, bool tinted);
    // Records the lines that the child's walk has just read: moved says
    // whether it moved, relativeRebuilt whether its relative transformation
    // was rebuilt.
    static void recordWalkLines(const CBaseNode* child, bool moved, bool relativeRebuilt, SWalkLineRecord& record);
    static void recordSubtreeLines(const CBaseNode* node, bool moved, CWalkLineRecorder& recorder, u32 depth);
    // Leaves the parent and the scene manager, the whole subtree with it.
    void detachFromTree();
    // removeChild for a node that leaves the tree (`leaving`) or only moves
    // to another place in it, where the pointer may still rest on it.
    bool detachChild(CBaseNode* node, bool leaving);
    // removeAllChildren; the children of a node being destroyed only go.
    void detachAllChildren(bool leaving);
    // Asks the class whether it passes flow events down and counts the
    // node again.
    void learnFlowClass();
    // Counts the node as taking flow events or not, as its class and its
    // handlers say now.
    void updateFlowListener();
    // Adds to the flow listener count of this node and of each ancestor
    // whose children's list holds the one below it.
    void addFlowListeners(s32 delta);

    void setLayoutBits(u32 shift, s32 value)
    {
        m_layout = (m_layout & ~(15u << shift)) | ((static_cast<u32>(value) & 15u) << shift);
    }
    // False (with a log line for an ancestor) when the node cannot become a
    // child: null, this node or one of its ancestors.
    bool canAdopt(const CBaseNode* node) const;
    void attachChild(CBaseNode* node, s32 index);
    // The parts of updateOwnAbsoluteTransformation that the walk of a moved
    // tree rarely takes: rebuilding the relative transformation's 2D
    // elements, and the absolute one of a root, of a node with an identity
    // relative one or under a parent whose matrix may be the identity.
    [[gnu::noinline]] void rebuildRelativeTransformation();
    // followParent's transform part for a hidden node.
    void followParentHidden();
    // The whole refresh of the outermost owed node above (or at) this one,
    // with the debt cleared.
    [[gnu::noinline]] void settleOwedTransform() const;
    [[gnu::noinline]] void updateOwnAbsoluteAsWhole();
    // The 2D product of the parent's absolute transform and the relative
    // one, into m_absoluteDepth and m_absolute2D.
    void concatenateWithParent2D(const CBaseNode& parent);
    // Whether the absolute transform's 2D elements may be the identity's
    // (the test that chooses the plain 2D product under this node), worked
    // out once after they change.
    bool absoluteMayBeIdentity() const;
    void copyStatesInto(CBaseNode* target) const;
    // The block of states a copy of this node may share instead of copies
    // of its own (null: the states are copied one by one).
    CSharedStates* statesToShare() const;
    // Makes the node's own copy of a shared state it has not yet taken;
    // null when the shared states have none of that name.
    CAnimator* takeSharedState(core::NameId state) const;
    // Makes the node's own copies of all shared states it has not taken.
    void takeSharedStates() const;

    core::NameId m_name;
    core::vector3df m_bounds{100.0f, 100.0f, 0.0f};
    video::SColor m_tintColor{0xFFFFFFFFu};
    u32 m_layout = 0;
    core::map<core::NameId, core::ref_ptr<CAnimator>> m_states;
    core::NameId m_defaultState;
    CAnimator* m_currentAnimator = nullptr;
    core::map<core::NameId, u32> m_pendingCompletions;
    CSceneManager* m_sceneManager = nullptr;
    CSceneNode* m_scene = nullptr;
    bool m_canBeHit = true;
    bool m_debugDataVisible = false;
    bool m_bubbleStateEvents = false;
    bool m_unlisted = false;
    // In the parent's children's list (which an unlisted child is not):
    // the subtree's flow listeners are counted in the parent's.
    bool m_listedInParent = false;
    // What the class answered to passesFlowEventsDown, once asked.
    enum class EFlowClass : u8
    {
        Unknown,
        PassesDown,
        Takes,
    };
    EFlowClass m_flowClass = EFlowClass::Unknown;
    // Whether the node itself counts in m_flowListeners.
    bool m_flowListener = true;
    // The nodes taking flow events in this subtree: this one when
    // m_flowListener, and the counts of the listed children.
    u32 m_flowListeners = 1;
    // The record of the walk of a long children's list (see
    // collectLongChildren): its number, from 1, among those kept; 0 when
    // the node has none.  It takes the padding after the count.
    u32 m_walkLineTable = 0;

    // States being played on this node right now, innermost last: a state
    // that ends inside its own play and chains back into one of these is
    // not played again (it would never return).
    core::array<core::NameId> m_statesInPlay;

    // States copied from another node and shared with the other copies:
    // the node's table holds those of them it has taken (played or handed
    // out), each made from the shared one when it was first needed.  While
    // it is set the table's names are a part of its names.
    mutable core::ref_ptr<CSharedStates> m_sharedStates;
    // The block last shared with copies of this node, offered to the next
    // copy while the node's states still match it.
    mutable core::ref_ptr<CSharedStates> m_statesSnapshot;
};
} // namespace ketra::scene

// Inside a node class: the class, exactly, passes flow events down (see
// CBaseNode::passesFlowEventsDown).
#define KETRA_NODE_PASSES_FLOW_EVENTS(CLASS)                                                                           \
public:                                                                                                                \
    bool passesFlowEventsDown() const override { return typeid(*this) == typeid(CLASS); }

// Inside a node class: the class and every class derived from it pass flow
// events down, BASE's event map and routing taking none.  The derived
// classes cannot change that: onEvent and routeEventDown are final here (a
// class that declares its own event map or routing does not compile below
// it).
#define KETRA_NODE_FAMILY_PASSES_FLOW_EVENTS(BASE)                                                                     \
public:                                                                                                                \
    bool passesFlowEventsDown() const final { return true; }                                                           \
    bool onEvent(::ketra::CEvent* event) final { return BASE::onEvent(event); }                                        \
    bool routeEventDown(::ketra::s32 mode, ::ketra::CEvent* event) final { return BASE::routeEventDown(mode, event); }
