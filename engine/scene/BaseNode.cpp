#include "engine/scene/BaseNode.h"

#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

#include "engine/core/Logger.h"
#include "engine/core/PropertyAdapters.h"
#include "engine/scene/Animator.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/SharedStates.h"
#include "engine/video/QuadBatch2D.h"
#include "engine/video/VideoDriver.h"

namespace ketra::scene
{
KETRA_PROPERTIES_BEGIN(CBaseNode, IObjectWithProperties)
KETRA_PROPERTY("Name", (nameSetter<ThisClass, &ThisClass::m_name>), (nameGetter<ThisClass, &ThisClass::m_name>))
KETRA_PROPERTY("Visible", (callSetter<ThisClass, &ThisClass::setVisible>),
               (fieldGetter<ThisClass, &ThisClass::m_visible>))
KETRA_PROPERTY("Position", (callSetter<ThisClass, &ThisClass::setPosition>),
               (callGetter<ThisClass, &ThisClass::getPosition>))
KETRA_PROPERTY("Rotation", (callSetter<ThisClass, &ThisClass::setRotation>),
               (callGetter<ThisClass, &ThisClass::getRotation>))
KETRA_PROPERTY("Scale", (callSetter<ThisClass, &ThisClass::setScale>), (callGetter<ThisClass, &ThisClass::getScale>))
KETRA_PROPERTY("Bounds", (callSetter<ThisClass, &ThisClass::setBounds>),
               (callGetter<ThisClass, &ThisClass::getBoundsRef>))
KETRA_PROPERTY("PivotPoint", (callSetter<ThisClass, &ThisClass::setPivotPoint>),
               (callGetter<ThisClass, &ThisClass::getPivotPoint>))
KETRA_PROPERTY("TintColor", (callSetter<ThisClass, &ThisClass::setTintColor>),
               (callGetter<ThisClass, &ThisClass::getTintColor>))
KETRA_PROPERTY("AlignmentX", (callSetter<ThisClass, &ThisClass::setAlignmentX>),
               (callGetter<ThisClass, &ThisClass::getAlignmentX>))
KETRA_PROPERTY("AlignmentY", (callSetter<ThisClass, &ThisClass::setAlignmentY>),
               (callGetter<ThisClass, &ThisClass::getAlignmentY>))
KETRA_PROPERTY("AnchorX", (callSetter<ThisClass, &ThisClass::setAnchorX>),
               (callGetter<ThisClass, &ThisClass::getAnchorX>))
KETRA_PROPERTY("AnchorY", (callSetter<ThisClass, &ThisClass::setAnchorY>),
               (callGetter<ThisClass, &ThisClass::getAnchorY>))
KETRA_PROPERTY("SizePolicyX", (callSetter<ThisClass, &ThisClass::setSizePolicyX>),
               (callGetter<ThisClass, &ThisClass::getSizePolicyX>))
KETRA_PROPERTY("SizePolicyY", (callSetter<ThisClass, &ThisClass::setSizePolicyY>),
               (callGetter<ThisClass, &ThisClass::getSizePolicyY>))
KETRA_PROPERTY("DefaultState", (nameSetter<ThisClass, &ThisClass::m_defaultState>),
               (nameGetter<ThisClass, &ThisClass::m_defaultState>))
KETRA_PROPERTY("ChildrenClipped", (fieldSetter<ThisClass, &ThisClass::m_childrenClipped>),
               (fieldGetter<ThisClass, &ThisClass::m_childrenClipped>))
KETRA_PROPERTY("CanBeHit", (fieldSetter<ThisClass, &ThisClass::m_canBeHit>),
               (fieldGetter<ThisClass, &ThisClass::m_canBeHit>))
KETRA_PROPERTY("DebugDataVisible", (fieldSetter<ThisClass, &ThisClass::m_debugDataVisible>),
               (fieldGetter<ThisClass, &ThisClass::m_debugDataVisible>))
KETRA_PROPERTY("BubbleAnimStateEvents", (fieldSetter<ThisClass, &ThisClass::m_bubbleStateEvents>),
               (fieldGetter<ThisClass, &ThisClass::m_bubbleStateEvents>))
KETRA_PROPERTIES_END()

KETRA_EVENT_MAP_BEGIN(CBaseNode, IEventHandler)
KETRA_EVENT_HANDLER(EV_NODE_SCENE_ATTACHED, &ThisClass::onSceneAttached)
KETRA_EVENT_HANDLER(EV_NODE_TEMPLATES_CHANGED, &ThisClass::onTemplatesChanged)
KETRA_EVENT_HANDLER(EV_NODE_DICTIONARY_CHANGED, &ThisClass::onDictionaryChanged)
KETRA_EVENT_HANDLER(EV_NODE_UNASSIGNED, &ThisClass::onNodeEvent74)
KETRA_EVENT_HANDLER(EV_NODE_ACTION_FINISHED, &ThisClass::onActionFinished)
KETRA_EVENT_HANDLER(EV_NODE_ANIMATION_STARTED, &ThisClass::onAnimationStarted)
KETRA_EVENT_HANDLER(EV_NODE_ANIMATION_ENDED, &ThisClass::onAnimationEnded)
KETRA_EVENT_HANDLER(EV_NODE_STATE_ANIMATION_ENDED, &ThisClass::onStateAnimationEnded)
KETRA_EVENT_HANDLER(EV_NODE_STATE_FINISHED, &ThisClass::onStateFinished)
KETRA_EVENT_MAP_END()

namespace
{
// Scale treated as none within this tolerance per component.
constexpr f32 kUnitScaleTolerance = 1e-6f;

// Whether a rotation is exactly (+0, +0, +0), bit for bit.
bool isUnturned(const core::vector3df& degrees)
{
    return (std::bit_cast<u32>(degrees.x) | std::bit_cast<u32>(degrees.y) | std::bit_cast<u32>(degrees.z)) == 0;
}

// The identity turned by the given degrees.
core::matrix4 turnedRotation(const core::vector3df& degrees)
{
    core::matrix4 rotation;
    rotation.setRotationDegrees(degrees);
    return rotation;
}

// The identity turned by zero degrees about each axis.
const core::matrix4& unturnedRotation()
{
    static const core::matrix4 rotation = turnedRotation(core::vector3df(0.0f, 0.0f, 0.0f));
    return rotation;
}

// Whether an absolute matrix with these e0, e1, e4, e5, e12, e13 can be the
// identity, from the elements a 2D transform moves first: most parents are
// told apart here without the full test.  A node's absolute matrix is only
// ever written through copies and the writing accessors, so its identity
// flag is never set for other values.
bool mayBeIdentity(const f32* absolute2D)
{
    return core::equalsFloat(absolute2D[4], 0.0f) && core::equalsFloat(absolute2D[5], 0.0f) &&
           core::equalsFloat(absolute2D[0], 1.0f);
}

// Whether the node lies in the subtree below the ancestor.
bool isBelow(const CBaseNode* node, const CBaseNode* ancestor)
{
    for (const CBaseNode* above = node->getParent(); above; above = above->getParent())
        if (above == ancestor)
            return true;
    return false;
}
} // namespace

CBaseNode::CBaseNode(const content::SContentRef& ref, CBaseNode* parent, CSceneManager* sceneManager)
    : content::IContentObject(ref, content::CONTENT_CLONED), m_sceneManager(sceneManager)
{
    m_categoryMask = kDefaultCategoryMask;
    if (parent)
        parent->addChild(this);
}

namespace
{
// Gives back the record of the walk of a long children's list.
void releaseWalkLineTable(u32 number);
} // namespace

CBaseNode::~CBaseNode()
{
    if (m_walkLineTable != 0)
        releaseWalkLineTable(m_walkLineTable);
    detachAllChildren(false);
    clearStates();
    m_pendingCompletions.clear();
}

// ---- cloning ---------------------------------------------------------------

CBaseNode* CBaseNode::clone(CBaseNode* parent, CSceneManager* sceneManager) const
{
    return cloneNode(*this, parent, sceneManager);
}

content::IContentObject* CBaseNode::cloneContent()
{
    return clone(nullptr, m_sceneManager);
}

void CBaseNode::copyFrom(const CBaseNode* source, CSceneManager*)
{
    if (!source)
        return;
    // From an ancestor, the children are copied as they stand before this
    // node changes.
    const auto fromAncestor = isBelow(this, source) ? core::adopt(source->clone(nullptr, m_sceneManager))
                                                    : core::ref_ptr<CBaseNode>();
    // A subtree owing its refresh is copied as the refresh leaves it.
    settleTransform();
    source->settleTransform();
    m_name = source->m_name;
    m_visible = source->m_visible;
    if (source != this)
    {
        m_absoluteTransformation = source->absoluteMatrix();
        absoluteMatrixWritten();
    }
    m_position = source->m_position;
    m_rotation = source->m_rotation;
    m_scale = source->m_scale;
    m_bounds = source->m_bounds;
    m_pivotPoint = source->m_pivotPoint;
    m_relativeDirty = true;
    m_tintColor = source->m_tintColor;
    m_layout = source->m_layout;
    m_canBeHit = source->m_canBeHit;
    m_childrenClipped = source->m_childrenClipped;
    m_defaultState = source->m_defaultState;
    m_debugDataVisible = source->m_debugDataVisible;
    m_bubbleStateEvents = source->m_bubbleStateEvents;
    // Copying a node into itself would clone its children under itself
    // again, growing the tree on every call.
    if (fromAncestor)
        fromAncestor->cloneChildrenAndStates(this);
    else if (source != this)
        source->cloneChildrenAndStates(this);
}

void CBaseNode::cloneChildrenAndStates(CBaseNode* target) const
{
    if (!target || target == this)
        return;
    // A target inside this subtree would take part in its own copy: every
    // child cloned into it makes more to clone.  The copy is made from a
    // detached clone of the subtree as it stands now.
    if (isBelow(target, this))
    {
        const auto snapshot = core::adopt(clone(nullptr, target->m_sceneManager));
        if (snapshot)
            snapshot->cloneChildrenAndStates(target);
        return;
    }
    // Counted up front: cloning under a target inside this subtree would
    // otherwise visit the clones too.
    const u32 count = m_children.size();
    for (u32 i = 0; i < count; ++i)
    {
        // Generated children (a spawner's copies, a list's rows holder) are
        // made again by their owner, never copied with it.
        if (m_children[i]->isUnlisted())
            continue;
        m_children[i]->clone(target, target->m_sceneManager);
    }
    copyStatesInto(target);
}

void CBaseNode::copyStatesInto(CBaseNode* target) const
{
    // A node without states of its own shares this node's until it needs
    // one of them: the copies of many states then take no room in each
    // copy of a template, whose nodes stay close together.
    if (CSharedStates* shared = target->m_states.empty() && !target->m_sharedStates ? statesToShare() : nullptr)
    {
        if (shared->getCount() > 0)
            target->m_sharedStates = core::share(shared);
    }
    else
    {
        const auto& states = getStates();
        for (auto it = states.begin(); it != states.end(); ++it)
        {
            const auto copy = core::adopt(it->getValue()->clone());
            if (copy)
                target->addState(copy.get());
        }
    }
    if (!target->m_defaultState.isEmpty())
        target->restartDefaultState();
}

CSharedStates* CBaseNode::statesToShare() const
{
    // Shared states not yet taken are the untouched copies of the shared
    // ones; those taken may have changed since.
    if (m_sharedStates && m_states.empty())
        return m_sharedStates.get();
    if (m_sharedStates)
        takeSharedStates();
    if (m_states.empty())
        return nullptr;
    if (!m_statesSnapshot || !m_statesSnapshot->matches(m_states))
        m_statesSnapshot = core::adopt(CSharedStates::capture(m_states));
    return m_statesSnapshot.get();
}

CAnimator* CBaseNode::takeSharedState(core::NameId state) const
{
    const CAnimator* held = m_sharedStates ? m_sharedStates->find(state) : nullptr;
    if (!held)
        return nullptr;
    // What addState does with a copy made when this node was copied.
    CBaseNode* self = const_cast<CBaseNode*>(this);
    const auto copy = core::adopt(held->clone());
    self->m_states.insert(state, copy);
    copy->setNode(self);
    if (m_states.size() == m_sharedStates->getCount())
    {
        // All taken: the block is what a copy of this node may share next.
        if (!m_statesSnapshot)
            m_statesSnapshot = m_sharedStates;
        m_sharedStates = nullptr;
    }
    return copy.get();
}

void CBaseNode::takeSharedStates() const
{
    if (!m_sharedStates)
        return;
    const core::ref_ptr<CSharedStates> shared = m_sharedStates;
    const CSharedStates::StateTable& held = shared->getStates();
    for (auto it = held.begin(); it != held.end() && m_sharedStates; ++it)
        if (!m_states.contains(it->getKey()))
            takeSharedState(it->getKey());
}

// ---- scene files -------------------------------------------------------

bool CBaseNode::deserialize(io::IXmlReader* reader, CNodeFactory* factory)
{
    return readSceneNode(this, reader, factory);
}

void CBaseNode::serialize(io::IXmlWriter* writer)
{
    writeSceneNode(this, writer);
}

void CBaseNode::saveProperties(CPropertyContainer* container) const
{
    saveBaseNodeProperties(this, container);
}

void CBaseNode::loadProperties(const CPropertyContainer* container)
{
    loadBaseNodeProperties(this, container);
}

// ---- transform and tint ------------------------------------------------

void CBaseNode::setDepth(f32 depth)
{
    settleTransform();
    m_position.z = depth;
    m_relativeDirty = true;
    m_transformDirty = true;
}

void CBaseNode::setBounds(const core::vector3df& bounds)
{
    settleTransform();
    m_bounds = bounds;
    m_transformDirty = true;
}

void CBaseNode::setPivotPoint(const core::vector2df& pivot)
{
    settleTransform();
    m_pivotPoint = pivot;
    m_relativeDirty = true;
    m_transformDirty = true;
}

core::matrix4 CBaseNode::getRelativeTransformation() const
{
    // Most nodes are never turned: their rotation part is the one a turn of
    // zero degrees gives, built once (its elements keep the signs the turn
    // leaves on them).  A rotation of -0 takes the full path, which keeps its
    // signs too.
    core::matrix4 relative(isUnturned(m_rotation) ? unturnedRotation() : turnedRotation(m_rotation));
    relative.setTranslation(m_position);
    if (!m_scale.equals(core::vector3df(1.0f, 1.0f, 1.0f), kUnitScaleTolerance))
    {
        core::matrix4 scale;
        scale.setScale(m_scale);
        relative *= scale;
    }
    if (m_pivotPoint.x != 0.0f || m_pivotPoint.y != 0.0f)
    {
        core::matrix4 pivot;
        pivot.setTranslation(core::vector3df(-m_pivotPoint.x, -m_pivotPoint.y, 0.0f));
        relative *= pivot;
    }
    return relative;
}

void CBaseNode::updateAbsoluteTransformation()
{
    if (m_transformOwed) [[unlikely]]
    {
        // The refresh owed by an owing ancestor comes first (the one asked
        // for here follows it); this node's own debt is what follows.
        if (m_parent && m_parent->m_transformOwed)
            settleOwedTransform();
        else
            setSubtreeTransformOwed(false);
    }
    updateOwnAbsoluteTransformation();
    for (u32 i = 0; i < m_children.size(); ++i)
        m_children[i]->updateAbsoluteTransformation();
}

// 2D affine product of the parent's absolute transform and the node's
// relative one into the node's 2D elements; z translations (depths) add up.
inline void CBaseNode::concatenateWithParent2D(const CBaseNode& parent)
{
    // e0, e1, e4, e5, e12, e13 of the parent's absolute matrix, and b0, b1,
    // b4, b5, b12, b13, b14 of the relative one.
    const f32* a = parent.m_absolute2D;
    const f32* b = m_relative2D;
    const f32 r0 = a[0] * b[0] + a[2] * b[1];
    const f32 r1 = a[1] * b[0] + a[3] * b[1];
    const f32 r4 = a[0] * b[2] + a[2] * b[3];
    const f32 r5 = a[1] * b[2] + a[3] * b[3];
    const f32 r12 = a[0] * b[4] + a[2] * b[5] + a[4];
    const f32 r13 = a[1] * b[4] + a[3] * b[5] + a[5];
    const f32 r14 = parent.m_absoluteDepth + b[6];
    f32* r = m_absolute2D;
    r[0] = r0;
    r[1] = r1;
    r[2] = r4;
    r[3] = r5;
    r[4] = r12;
    r[5] = r13;
    m_absoluteDepth = r14;
    m_absoluteMatrixBehind = true;
    m_identityChecked = false;
}

inline bool CBaseNode::absoluteMayBeIdentity() const
{
    if (!m_identityChecked)
    {
        m_identityPossible = mayBeIdentity(m_absolute2D);
        m_identityChecked = true;
    }
    return m_identityPossible;
}

void CBaseNode::setSubtreeTransformOwed(bool owed)
{
    m_transformOwed = owed;
    for (u32 i = 0; i < m_children.size(); ++i)
        m_children[i]->setSubtreeTransformOwed(owed);
}

bool CBaseNode::isSubtreeTransformCurrent() const
{
    if (m_transformDirty || m_relativeDirty || m_transformOwed)
        return false;
    for (u32 i = 0; i < m_children.size(); ++i)
        if (!m_children[i]->isSubtreeTransformCurrent())
            return false;
    return true;
}

void CBaseNode::settleOwedTransform() const
{
    CBaseNode* top = const_cast<CBaseNode*>(this);
    while (top->m_parent && top->m_parent->m_transformOwed)
        top = top->m_parent;
    top->setSubtreeTransformOwed(false);
    top->updateAbsoluteTransformation();
}

void CBaseNode::followParentHidden()
{
    // Put off only where the refresh is the plain 2D product with the
    // parent's elements: it reads nothing of the parent's matrix then, and
    // gives the same bits whenever it is made, as long as the subtree is
    // unchanged (whatever changes it settles first) and the parent does
    // not move again (which comes back here).
    if (!m_relativeDirty && !m_relativeIsIdentity && m_parent && !m_parent->absoluteMayBeIdentity())
    {
        if (!m_transformOwed)
            setSubtreeTransformOwed(true);
        return;
    }
    updateAbsoluteTransformation();
}

void CBaseNode::updateOwnAbsoluteTransformation()
{
    settleTransform();
    if (m_relativeDirty) [[unlikely]]
        rebuildRelativeTransformation();
    const CBaseNode* parentNode = m_parent;
    if (parentNode && !m_relativeIsIdentity) [[likely]]
    {
        if (!parentNode->absoluteMayBeIdentity()) [[likely]]
        {
            concatenateWithParent2D(*parentNode);
            m_transformDirty = false;
            return;
        }
    }
    updateOwnAbsoluteAsWhole();
}

void CBaseNode::rebuildRelativeTransformation()
{
    const core::matrix4 relative = getRelativeTransformation();
    m_relativeIsIdentity = relative.isIdentityUncached();
    static constexpr u8 kElements2D[7] = {0, 1, 4, 5, 12, 13, 14};
    for (u32 i = 0; i < 7; ++i)
        m_relative2D[i] = relative.M[kElements2D[i]];
    m_relativeDirty = false;
}

void CBaseNode::updateOwnAbsoluteAsWhole()
{
    if (!m_parent)
    {
        m_absoluteTransformation = getRelativeTransformation();
        absoluteMatrixWritten();
    }
    else
    {
        CBaseNode& parentNode = *m_parent;
        if (parentNode.absoluteMayBeIdentity() && parentNode.absoluteMatrix().isIdentity())
        {
            // The test has set the parent's flag.
            parentNode.m_absoluteMayBeFlagged = true;
            m_absoluteTransformation = getRelativeTransformation();
            absoluteMatrixWritten();
        }
        else if (m_relativeIsIdentity)
        {
            if (parentNode.m_absoluteMatrixBehind && parentNode.m_absoluteUpright && m_absoluteUpright)
            {
                // A template instance under its moving control: the copy
                // would bring the parent's matrix up to date (clearing its
                // identity flag) and take it whole, i.e. the parent's 2D
                // elements and, elsewhere, the identity's, which this
                // matrix holds already.  Taking the 2D elements and owing
                // them to the matrix (whose flag is cleared when they are
                // written into it) ends with the same bits, without writing
                // either matrix now.
                const f32* a = parentNode.m_absolute2D;
                f32* r = m_absolute2D;
                r[0] = a[0];
                r[1] = a[1];
                r[2] = a[2];
                r[3] = a[3];
                r[4] = a[4];
                r[5] = a[5];
                m_absoluteDepth = parentNode.m_absoluteDepth;
                m_absoluteMatrixBehind = true;
                m_identityChecked = false;
            }
            else
            {
                m_absoluteTransformation = parentNode.absoluteMatrix();
                absoluteMatrixWritten();
            }
        }
        else
            concatenateWithParent2D(parentNode);
    }
    m_transformDirty = false;
}

void CBaseNode::updateAbsoluteTintColor()
{
    updateOwnAbsoluteTintColor();
    for (u32 i = 0; i < m_children.size(); ++i)
        m_children[i]->updateAbsoluteTintColor();
}

void CBaseNode::updateOwnAbsoluteTintColor()
{
    m_absoluteTint = m_parent ? m_parent->m_absoluteTint.modulate(m_tintColor) : m_tintColor;
    m_tintDirty = false;
}

// ---- drawing and hit tests ---------------------------------------------

namespace
{
// A list of this many children is walked with a record of its children's
// lines; shorter ones, nearly all of the game's, are walked without one.  A
// child's subtree is walked in a kilobyte or more: the walk of a shorter
// list stays in the caches from one frame to the next (a level frame of
// 2,000 walkers runs as fast per walker as one of 200), and the record
// would only cost.
constexpr u32 kLongChildList = 4096;
// How many children ahead of the walk their recorded lines are fetched.
constexpr u32 kRecordAhead = 4;
// Each child's record is made again once in this many walks, and whenever
// another child stands at its place.
constexpr u32 kRecordPeriod = 16;
// Lines a record holds, in fours (see fetchRecordedLines).
constexpr u32 kRecordedLines = 24;
// A record of more lines than this is of a child with a subtree.  A list
// whose children are mostly leaves, each walked in a line or two that the
// plain walk fetches ahead anyway, is walked as a short one: its records
// would only add a line per child.  Such a list is recorded again once in
// kShallowRecheck walks, in case its children have grown subtrees.
constexpr u32 kShallowRecord = 4;
constexpr u32 kShallowRecheck = 32;
// How many records of long lists are kept at once; a list past them is
// walked as a short one.
constexpr u32 kWalkLineTables = 256;
} // namespace

// One line each: the walk reads one line of records per child.
struct alignas(64) SWalkLineRecord
{
    // The child recorded: the lines are fetched only while it stands at
    // the record's place.
    const CBaseNode* owner = nullptr;
    u8 count = 0;
    // Lines as distances, in lines, from the child's first one.
    s16 lines[kRecordedLines] = {};
};
static_assert(sizeof(SWalkLineRecord) == 64, "a record fills one line");

namespace
{
// The records of one long children's list, one per child in child order.
struct SWalkLineTable
{
    std::vector<SWalkLineRecord> records;
    u32 walks = 0;
    // The records of children with subtrees, and whether they are too few
    // for the records to pay (see kShallowRecord).
    u32 deepRecords = 0;
    bool shallow = false;
};

bool isDeepRecord(const SWalkLineRecord& record)
{
    return record.count > kShallowRecord;
}

// The records by number less one.  Taken and given back under the lock;
// the walk reads its own entry only, which stays put while the node lives.
std::mutex g_walkLineTablesLock;
std::array<std::unique_ptr<SWalkLineTable>, kWalkLineTables> g_walkLineTables;

u32 takeWalkLineTable()
{
    const std::lock_guard<std::mutex> lock(g_walkLineTablesLock);
    for (u32 i = 0; i < kWalkLineTables; ++i)
        if (!g_walkLineTables[i])
        {
            g_walkLineTables[i] = std::make_unique<SWalkLineTable>();
            return i + 1;
        }
    return 0;
}

void releaseWalkLineTable(u32 number)
{
    const std::lock_guard<std::mutex> lock(g_walkLineTablesLock);
    g_walkLineTables[number - 1].reset();
}

// A fetch hint that the compiler keeps: a loop of nothing but
// __builtin_prefetch counts as a loop without effect and may be dropped.
inline void fetchLine(const void* address)
{
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(address)));
#else
    __builtin_prefetch(address);
#endif
}

// Fetches the lines recorded for the child, or, when the record is of
// another node, the line the walk of a still child begins with.
inline void fetchRecordedLines(const SWalkLineRecord& record, const CBaseNode* child)
{
    if (record.owner != child)
    {
        const char* first = reinterpret_cast<const char*>(child);
        __builtin_prefetch(first);
        __builtin_prefetch(first + 31);
        return;
    }
    // Fetched only: a line of a node freed since is never read.  The count
    // is a multiple of four (the last line repeated), four to a step.
    const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(child) & ~std::uintptr_t(63);
    const auto line = [base](s16 distance) {
        return reinterpret_cast<const void*>(base +
                                             static_cast<std::uintptr_t>(static_cast<std::intptr_t>(distance) * 64));
    };
    for (u32 k = 0; k < record.count; k += 4)
    {
        fetchLine(line(record.lines[k]));
        fetchLine(line(record.lines[k + 1]));
        fetchLine(line(record.lines[k + 2]));
        fetchLine(line(record.lines[k + 3]));
    }
}
} // namespace

// Adds the lines of byte ranges to a record as long as there is room.  A
// line that two ranges share one after another is added once; one the
// record holds twice is merely fetched twice.
class CBaseNode::CWalkLineRecorder
{
public:
    CWalkLineRecorder(const CBaseNode* child, SWalkLineRecord& record)
        : m_baseLine(static_cast<std::intptr_t>(reinterpret_cast<std::uintptr_t>(child) >> 6)), m_record(record)
    {
        m_record.owner = child;
        m_record.count = 0;
    }
    // Repeats the last line up to a multiple of four.
    ~CWalkLineRecorder()
    {
        while (m_record.count % 4 != 0)
        {
            m_record.lines[m_record.count] = m_record.lines[m_record.count - 1];
            ++m_record.count;
        }
    }
    bool full() const { return m_record.count == kRecordedLines; }
    void add(const void* from, const void* to)
    {
        const auto first = static_cast<std::intptr_t>(reinterpret_cast<std::uintptr_t>(from) >> 6);
        const auto last = static_cast<std::intptr_t>((reinterpret_cast<std::uintptr_t>(to) - 1) >> 6);
        for (std::intptr_t line = first; line <= last && !full(); ++line)
        {
            const std::intptr_t distance = line - m_baseLine;
            if (distance < INT16_MIN || distance > INT16_MAX)
                continue;
            if (m_record.count == 0 || m_record.lines[m_record.count - 1] != distance)
                m_record.lines[m_record.count++] = static_cast<s16>(distance);
        }
    }

private:
    std::intptr_t m_baseLine;
    SWalkLineRecord& m_record;
};

void CBaseNode::recordWalkLines(const CBaseNode* child, bool moved, bool relativeRebuilt, SWalkLineRecord& record)
{
    CWalkLineRecorder recorder(child, record);
    recordSubtreeLines(child, moved, recorder, 0);
    if (relativeRebuilt)
        recorder.add(&child->m_position, &child->m_pivotPoint + 1);
}

void CBaseNode::recordSubtreeLines(const CBaseNode* node, bool moved, CWalkLineRecorder& recorder, u32 depth)
{
    // What the walk reads of the node: a hidden one takes the parent's move
    // from its first bytes up to the parent link; a still one is listed
    // from its first 32 bytes, a moved one refreshes through the relative
    // 2D elements (and writes its whole matrix when the relative one is
    // the identity); the children's header when there are children.
    const char* start = reinterpret_cast<const char*>(node);
    if (!node->m_visible)
    {
        recorder.add(start, &node->m_parent + 1);
        return;
    }
    if (node->m_hasChildren || (moved && node->m_relativeIsIdentity))
        recorder.add(start, &node->m_children + 1);
    else if (moved)
        recorder.add(start, &node->m_relative2D[7]);
    else
        recorder.add(start, &node->m_batchKey + 1);
    // Three levels down: a walker, its template instance and the parts.
    if (depth == 2 || recorder.full())
        return;
    if (const CBaseNode* lead = node->m_walkLead)
        recordSubtreeLines(lead, moved, recorder, depth + 1);
    if (node->m_hasChildren)
    {
        const u32 count = node->m_children.size() < 8 ? node->m_children.size() : 8;
        CBaseNode* const* children = node->m_children.items().const_pointer();
        recorder.add(children, children + count);
        for (u32 i = 0; i < count && !recorder.full(); ++i)
            recordSubtreeLines(children[i], moved, recorder, depth + 1);
    }
}

bool CBaseNode::collectLongChildren(RenderList& list, bool moved, bool tinted)
{
    if (m_walkLineTable == 0)
    {
        m_walkLineTable = takeWalkLineTable();
        if (m_walkLineTable == 0)
            return false;
    }
    SWalkLineTable& table = *g_walkLineTables[m_walkLineTable - 1];
    const u32 walk = table.walks++;
    if (table.shallow && walk % kShallowRecheck != 0)
        return false;
    const u32 count = m_children.size();
    CBaseNode* const* children = m_children.items().const_pointer();
    if (table.records.size() != count)
    {
        table.records.resize(count);
        table.deepRecords = 0;
        for (const SWalkLineRecord& record : table.records)
            table.deepRecords += isDeepRecord(record) ? 1 : 0;
    }
    SWalkLineRecord* records = table.records.data();
    for (u32 i = 0; i < count && i < kRecordAhead; ++i)
        fetchRecordedLines(records[i], children[i]);
    for (u32 i = 0; i < count; ++i)
    {
        if (i + kRecordAhead < count)
            fetchRecordedLines(records[i + kRecordAhead], children[i + kRecordAhead]);
        CBaseNode* child = children[i];
        if (moved || tinted)
            child->followParent(moved, tinted);
        const bool childMoved = child->m_visible && (child->m_transformDirty || child->m_transformOwed);
        const bool relativeRebuilt = childMoved && child->m_relativeDirty;
        child->collectRenderList(list);
        SWalkLineRecord& record = records[i];
        if (record.owner != child || (i + walk) % kRecordPeriod == 0)
        {
            table.deepRecords -= isDeepRecord(record) ? 1 : 0;
            recordWalkLines(child, childMoved, relativeRebuilt, record);
            table.deepRecords += isDeepRecord(record) ? 1 : 0;
        }
    }
    table.shallow = table.deepRecords * 2 < count;
    return true;
}

void CBaseNode::collectChildren(RenderList& list, bool moved, bool tinted)
{
    const u32 count = m_children.size();
    if (count >= kLongChildList && collectLongChildren(list, moved, tinted)) [[unlikely]]
        return;
    CBaseNode* const* children = m_children.items().const_pointer();
    // One loop for each kind of change handed down, none testing for it.
    auto walk = [&](auto movedKind, auto tintedKind) {
        constexpr bool kMoved = decltype(movedKind)::value;
        constexpr bool kTinted = decltype(tintedKind)::value;
        if constexpr (kMoved)
        {
            // The first children are fetched before the walk reaches them
            // too (the loop fetches from the fourth on).
            for (u32 i = 0; i < count && i < 3; ++i)
                prefetchMovedLines(children[i]);
        }
        for (u32 i = 0; i < count; ++i)
        {
            // The walk is bound by memory: fetch a child a few steps ahead
            // (the lines of its first 32 bytes, of its first 100 when it
            // moves).
            if (i + 3 < count)
            {
                const char* ahead = reinterpret_cast<const char*>(children[i + 3]);
                if constexpr (kMoved)
                    prefetchMovedLines(children[i + 3]);
                else
                {
                    __builtin_prefetch(ahead);
                    __builtin_prefetch(ahead + 31);
                }
            }
            if constexpr (!kMoved)
            {
                // A child that moved by itself (a walker among still ones)
                // refreshes its transform: once its first line, fetched
                // two steps ago, says so, the lines that refresh reads and
                // writes are fetched one step ahead.
                if (i + 1 < count)
                {
                    const CBaseNode* next = children[i + 1];
                    if (next->m_transformDirty)
                        next->prefetchRefreshLines();
                }
            }
            CBaseNode* child = children[i];
            if constexpr (kMoved || kTinted)
                child->followParent(kMoved, kTinted);
            child->collectRenderList(list);
        }
    };
    if (moved)
    {
        if (tinted)
            walk(std::true_type(), std::true_type());
        else
            walk(std::true_type(), std::false_type());
    }
    else if (tinted)
        walk(std::false_type(), std::true_type());
    else
        walk(std::false_type(), std::false_type());
}

void CBaseNode::prefetchMovedLines(const CBaseNode* node)
{
    const char* first = reinterpret_cast<const char*>(node);
    __builtin_prefetch(first);
    __builtin_prefetch(first + 63);
    __builtin_prefetch(first + 99);
}

void CBaseNode::prefetchRefreshLines() const
{
    __builtin_prefetch(&m_absolute2D[0]);
    __builtin_prefetch(&m_relative2D[6]);
    __builtin_prefetch(&m_absoluteTransformation.M[15]);
    if (m_relativeDirty)
    {
        // What rebuilding the relative transformation reads.
        __builtin_prefetch(&m_position);
        __builtin_prefetch(&m_pivotPoint);
    }
}

void CBaseNode::collectRenderList(RenderList& list)
{
    if (!m_visible)
        return;
    if (!m_childrenClipped)
    {
        // A plain node lists nothing of its own: only its children.
        collectSelfAndChildren(list, 0, [] { return false; });
        return;
    }
    // The children are collected when the node draws: the subtree is
    // brought up to date now.
    settleTransform();
    if (m_transformDirty)
        updateAbsoluteTransformation();
    if (m_tintDirty)
        updateAbsoluteTintColor();
    if (m_children.empty())
        return;
    list.emplace_back(this, 0u, listedDepth());
}

void CBaseNode::render(video::IVideoDriver* driver, void*)
{
    if (!m_childrenClipped || !driver)
        return;
    RenderList entries;
    for (u32 i = 0; i < m_children.size(); ++i)
        m_children[i]->collectRenderList(entries);
    renderInsideBounds(driver, entries);
}

void CBaseNode::settleAsDrawn()
{
    if (!m_childrenClipped)
        return;
    RenderList entries;
    for (u32 i = 0; i < m_children.size(); ++i)
        m_children[i]->collectRenderList(entries);
    settleInsideBounds(entries);
}

void CBaseNode::settleInsideBounds(RenderList& entries)
{
    if (m_sceneManager && m_sceneManager->isDepthSorting())
        sortRenderList(entries);
    if (entries.empty())
        return;
    settleTransform();
    for (u32 i = 0; i < entries.size(); ++i)
        entries[i].node->settleAsDrawn();
}

void CBaseNode::renderInsideBounds(video::IVideoDriver* driver, RenderList& entries)
{
    if (m_sceneManager && m_sceneManager->isDepthSorting())
        sortRenderList(entries);
    if (entries.empty())
        return;

    core::vector3df topLeft(0.0f, 0.0f, 0.0f);
    core::vector3df bottomRight(m_bounds);
    settleTransform();
    const core::matrix4& absolute = absoluteMatrix();
    absolute.transformVector(topLeft);
    absolute.transformVector(bottomRight);
    const core::recti scissor(core::truncToS32(topLeft.x), core::truncToS32(topLeft.y),
                              core::truncToS32(bottomRight.x), core::truncToS32(bottomRight.y));

    video::CQuadBatch2D* batch = driver->getQuadBatch();
    if (batch)
        batch->flush();
    driver->setScissorRect(scissor);
    driver->enableScissor(true);
    for (u32 i = 0; i < entries.size(); ++i)
        entries[i].node->render(driver, nullptr);
    if (batch)
        batch->flush();
    driver->enableScissor(false);
}

bool CBaseNode::isPointInside(const core::vector2df& point) const
{
    settleTransform();
    core::vector2df local(point);
    core::matrix4 inverse(core::matrix4::INIT_NOTHING);
    if (absoluteMatrix().getInverse(inverse))
        inverse.transformVector(local);
    return local.x > 0.0f && local.x < m_bounds.x && local.y > 0.0f && local.y < m_bounds.y;
}

bool CBaseNode::hitTest(const core::vector2df&)
{
    return false;
}

CBaseNode* CBaseNode::hitNode(const core::vector2df& point)
{
    if (!m_visible || !m_canBeHit)
        return nullptr;
    if (hitTest(point))
        return this;
    for (u32 i = 0; i < m_children.size(); ++i)
    {
        CBaseNode* child = m_children[i];
        if (!child->m_visible || !child->m_canBeHit)
            continue;
        if (CBaseNode* hit = child->hitNode(point))
            return hit;
    }
    return nullptr;
}

CBaseNode* CBaseNode::findChild(core::NameId name, s32 depth) const
{
    for (u32 i = 0; i < m_children.size(); ++i)
        if (m_children[i]->m_name == name)
            return m_children[i];
    if (depth == 1 || depth < -1)
        return nullptr;
    // 0 and -1 stay unlimited; N > 1 searches N - 1 further levels.
    const s32 next = depth > 1 ? depth - 1 : depth;
    for (u32 i = 0; i < m_children.size(); ++i)
        if (CBaseNode* found = m_children[i]->findChild(name, next))
            return found;
    return nullptr;
}

// ---- tree ----------------------------------------------------------------

bool CBaseNode::canAdopt(const CBaseNode* node) const
{
    if (!node || node == this)
        return false;
    // An ancestor below itself would make the tree a loop that every
    // recursive pass follows without end.
    for (const CBaseNode* ancestor = m_parent; ancestor; ancestor = ancestor->m_parent)
    {
        if (ancestor == node)
        {
            CLogger::getInstance()->log("Node not added: it is an ancestor of its new parent.", LOG_WARNING);
            return false;
        }
    }
    return true;
}

void CBaseNode::attachChild(CBaseNode* node, s32 index)
{
    if (!canAdopt(node))
        return;
    // Neither leaves or joins a subtree that owes its refresh.
    settleTransform();
    node->settleTransform();
    // Held while it leaves its old parent, which may hold the only
    // reference; the holder then becomes the list's (an unlisted child is
    // held by the node that attached it).
    auto held = core::share(node);
    if (node->m_parent)
        node->m_parent->detachChild(node, false);
    if (!node->m_unlisted)
    {
        if (index < 0 || static_cast<u32>(index) >= m_children.size())
            m_children.push_back(std::move(held));
        else
            m_children.insert(std::move(held), static_cast<u32>(index));
        m_hasChildren = true;
        node->m_listedInParent = true;
        if (node->m_flowListeners != 0)
            addFlowListeners(static_cast<s32>(node->m_flowListeners));
    }
    node->m_parent = this;
    // Its absolute transform and tint were those under its old parent.
    node->m_transformDirty = true;
    node->m_tintDirty = true;
    node->setSceneManager(m_sceneManager, m_scene);
}

void CBaseNode::addChild(CBaseNode* node)
{
    attachChild(node, -1);
}

void CBaseNode::insertChild(CBaseNode* node, CBaseNode* after)
{
    if (!canAdopt(node))
        return;
    if (!after)
    {
        attachChild(node, 0);
        return;
    }
    // The position is found after the node has left its old place, which
    // may be among these children.
    const auto held = core::share(node);
    if (node->m_parent)
        node->m_parent->detachChild(node, false);
    const s32 found = m_children.items().linear_search(after);
    attachChild(node, found < 0 ? -1 : found + 1);
}

bool CBaseNode::removeChild(CBaseNode* node)
{
    return detachChild(node, true);
}

bool CBaseNode::detachChild(CBaseNode* node, bool leaving)
{
    if (!node)
        return false;
    // Unlisted children are not found here: the node that attached one
    // holds it itself.
    s32 index = m_children.items().linear_search(node);
    if (index < 0)
        return false;
    if (leaving && node->m_sceneManager)
    {
        // Told while the node still reaches its scene; held, as what it
        // sets going may move it.
        const auto held = core::share(node);
        node->leaveSight(this);
        index = m_children.items().linear_search(node);
        if (index < 0)
            return false;
    }
    node->settleTransform();
    // The list's reference, dropped once the node has left the tree.
    const auto held = m_children.take(static_cast<u32>(index));
    m_hasChildren = !m_children.empty();
    node->m_listedInParent = false;
    if (node->m_flowListeners != 0)
        addFlowListeners(-static_cast<s32>(node->m_flowListeners));
    node->detachFromTree();
    return true;
}

void CBaseNode::removeAllChildren()
{
    detachAllChildren(true);
}

void CBaseNode::detachAllChildren(bool leaving)
{
    if (leaving && m_sceneManager)
    {
        const auto children = core::shareAll(m_children.items());
        for (u32 i = 0; i < children.size(); ++i)
            if (children[i]->m_parent == this)
                children[i]->leaveSight(this);
    }
    settleTransform();
    auto children = m_children.takeAll();
    m_hasChildren = false;
    u32 listeners = 0;
    for (u32 i = 0; i < children.size(); ++i)
    {
        children[i]->m_listedInParent = false;
        listeners += children[i]->m_flowListeners;
    }
    if (listeners != 0)
        addFlowListeners(-static_cast<s32>(listeners));
    for (u32 i = 0; i < children.size(); ++i)
    {
        children[i]->detachFromTree();
        children[i] = nullptr; // the list's reference
    }
}

void CBaseNode::detachFromTree()
{
    settleTransform();
    // The whole subtree leaves the scene manager: a descendant that outlives
    // the removal must not keep a manager that may be gone.
    m_parent = nullptr;
    m_sceneManager = nullptr;
    m_scene = nullptr;
    for (u32 i = 0; i < m_children.size(); ++i)
        m_children[i]->setSceneManager(nullptr, nullptr);
}

void CBaseNode::removeFromParent()
{
    if (m_parent)
        m_parent->removeChild(this);
}

void CBaseNode::setParent(CBaseNode* parent)
{
    // Checked before the node leaves its parent: a refused move must not
    // release the node (and its subtree, which may hold the new parent).
    if (parent && !parent->canAdopt(this))
        return;
    const auto self = core::share(this);
    if (!parent)
        removeFromParent();
    else if (m_parent)
        m_parent->detachChild(this, false);
    if (parent)
        parent->addChild(this);
}

void CBaseNode::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    if (!visible)
        leaveSight(nullptr);
}

void CBaseNode::leaveSight(CBaseNode* witness)
{
    if (m_children.empty())
        return;
    const auto children = core::shareAll(m_children.items());
    for (u32 i = 0; i < children.size(); ++i)
        if (children[i]->m_parent == this)
            children[i]->leaveSight(witness);
}

void CBaseNode::setSceneManager(CSceneManager* manager, CSceneNode* scene)
{
    m_sceneManager = manager;
    m_scene = scene;
    if (scene)
        restartDefaultState();
    for (u32 i = 0; i < m_children.size(); ++i)
        m_children[i]->setSceneManager(manager, scene);
}

// ---- events ----------------------------------------------------------------

void CBaseNode::postEvent(IEventHandler* handler, s32 mode, CEvent* event)
{
    if (!m_sceneManager || !handler || !handler->acceptsEvent(event))
        return;
    m_sceneManager->postEvent(handler, mode, event);
}

void CBaseNode::postEventToParent(s32 mode, CEvent* event)
{
    if (m_parent)
        postEvent(m_parent, mode, event);
}

bool CBaseNode::routeEventUp(s32 mode, CEvent* event)
{
    if (!m_parent || !event)
        return false;
    IEventHandler* parent = m_parent;
    if (!parent->acceptsEvent(event))
        return false;
    return parent->sendEvent(mode, event);
}

bool CBaseNode::routeEventDown(s32 mode, CEvent* event)
{
    if (!event)
        return false;
    // Handed down (not up) and of the flow: quiet subtrees are passed over.
    // The counts follow every change a handler makes on the way.
    const bool passOverQuiet =
        event->category == EC_FLOW && (mode == ERM_SELF || mode == ERM_SELF_DOWN || mode == ERM_DOWN_SELF);
    if (passOverQuiet)
    {
        if (m_flowClass == EFlowClass::Unknown) [[unlikely]]
            learnFlowClass();
        if (m_flowListeners == (m_flowListener ? 1u : 0u))
            return false;
    }
    for (u32 i = m_children.size(); i-- > 0;)
    {
        // A handler may change the children: re-check the index.
        if (i >= m_children.size())
            continue;
        CBaseNode* node = m_children[i];
        if (passOverQuiet && node->m_flowQuiet)
            continue;
        IEventHandler* child = node;
        if (!child->acceptsEvent(event))
            continue;
        if (child->sendEvent(mode, event))
            return true;
    }
    return false;
}

bool CBaseNode::passesFlowEventsDown() const
{
    return typeid(*this) == typeid(CBaseNode);
}

void CBaseNode::eventHandlersChanged()
{
    updateFlowListener();
}

void CBaseNode::learnFlowClass()
{
    m_flowClass = passesFlowEventsDown() ? EFlowClass::PassesDown : EFlowClass::Takes;
    updateFlowListener();
}

void CBaseNode::updateFlowListener()
{
    const bool listener =
        m_flowClass != EFlowClass::PassesDown || getPreHandlerCount() != 0 || getPostHandlerCount() != 0;
    if (listener == m_flowListener)
        return;
    m_flowListener = listener;
    addFlowListeners(listener ? 1 : -1);
}

void CBaseNode::addFlowListeners(s32 delta)
{
    for (CBaseNode* node = this;; node = node->m_parent)
    {
        node->m_flowListeners = static_cast<u32>(static_cast<s32>(node->m_flowListeners) + delta);
        node->m_flowQuiet = node->m_flowListeners == 0;
        if (!node->m_listedInParent)
            return;
    }
}

bool CBaseNode::routeStateEventUp(const core::ref_ptr<CEvent>& event)
{
    return routeEventUp(m_bubbleStateEvents ? ERM_SELF_UP : ERM_SELF, event.get());
}

bool CBaseNode::sendOwnEvent(const core::ref_ptr<CEvent>& event)
{
    return onEvent(event.get());
}

bool CBaseNode::onSceneAttached(CEventNodeSceneAttached*)
{
    return false;
}

bool CBaseNode::onTemplatesChanged(CEventNodeTemplatesChanged*)
{
    return false;
}

bool CBaseNode::onDictionaryChanged(CEvent*)
{
    return false;
}

bool CBaseNode::onNodeEvent74(CEvent*)
{
    return false;
}

bool CBaseNode::onActionFinished(CEventNodeActionFinished*)
{
    return false;
}

bool CBaseNode::onAnimationStarted(CEventNodeAnimationStarted*)
{
    return false;
}

bool CBaseNode::onStateFinished(CEventNode84*)
{
    return false;
}

// ---- states ----------------------------------------------------------------

core::ITaskScheduler* CBaseNode::getSceneScheduler() const
{
    return m_scene ? m_scene->getStateScheduler() : nullptr;
}

u32 CBaseNode::getStateCount() const
{
    return m_sharedStates ? m_sharedStates->getCount() : m_states.size();
}

const core::map<core::NameId, core::ref_ptr<CAnimator>>& CBaseNode::getStates() const
{
    takeSharedStates();
    return m_states;
}

bool CBaseNode::addState(CAnimator* animator)
{
    if (animator)
        takeSharedStates();
    if (!animator || m_states.contains(animator->getName()))
        return false;
    m_states.insert(animator->getName(), core::share(animator));
    animator->setNode(this);
    return true;
}

CAnimator* CBaseNode::getStateAnimator(core::NameId state) const
{
    auto it = m_states.find(state);
    if (it != m_states.end())
        return it->getValue().get();
    return takeSharedState(state);
}

u32 CBaseNode::getPendingCompletions(core::NameId state) const
{
    auto it = m_pendingCompletions.find(state);
    return it != m_pendingCompletions.end() ? it->getValue() : 0;
}

bool CBaseNode::stopState(core::NameId state, bool jumpToEnd)
{
    CAnimator* animator = getStateAnimator(state);
    return animator ? animator->stop(jumpToEnd) : false;
}

void CBaseNode::stopStateAnimators(bool jumpToEnd)
{
    // Collected first: stopping reports to the node, whose handlers may
    // change the table.
    core::array<core::ref_ptr<CAnimator>> animators;
    const auto& states = getStates();
    for (auto it = states.begin(); it != states.end(); ++it)
        animators.push_back(it->getValue());
    for (u32 i = 0; i < animators.size(); ++i)
        animators[i]->stop(jumpToEnd);
}

void CBaseNode::stopChildrenAnimators(bool jumpToEnd)
{
    // Held while stopping: the reports of a stopped state may remove
    // children from this node.
    const auto children = core::shareAll(m_children.items());
    for (u32 i = 0; i < children.size(); ++i)
    {
        CBaseNode* child = children[i].get();
        CAnimator* current = child->m_currentAnimator;
        if (!current)
            continue;
        core::share(current)->stop(jumpToEnd);
        child->m_currentAnimator = nullptr;
    }
}

void CBaseNode::restartDefaultState()
{
    if (m_defaultState.isEmpty())
        return;
    // The stopped state reports up; a handler there may release this node.
    const auto self = core::share(this);
    if (CAnimator* current = m_currentAnimator)
        core::share(current)->stop(false);
    m_currentAnimator = nullptr;
    playState(m_defaultState, nullptr, core::NameId());
}

void CBaseNode::clearStates()
{
    m_sharedStates = nullptr;
    m_statesSnapshot = nullptr;
    core::map<core::NameId, core::ref_ptr<CAnimator>> states(std::move(m_states));
    m_states.clear();
    m_currentAnimator = nullptr;
    for (auto it = states.begin(); it != states.end(); ++it)
    {
        CAnimator* animator = it->getValue().get();
        // A state kept alive elsewhere must not report to a node it has
        // left.
        if (animator->getNode() == this)
            animator->setNode(nullptr);
        it->getValue() = nullptr; // the table's reference
    }
}

void CBaseNode::playState(core::NameId state, StateFallback fallback, core::NameId notifyState)
{
    if (state.isEmpty())
        return;
    if (notifyState.isEmpty())
        notifyState = state;

    CAnimator* animator = getStateAnimator(state);
    if (animator)
    {
        // Handlers reached from the animator may release this node.
        const auto self = core::share(this);
        if (CAnimator* current = m_currentAnimator)
            core::share(current)->stop(false);
        m_currentAnimator = animator;
        m_statesInPlay.push_back(state);
        core::share(animator)->play(getSceneScheduler(), notifyState);
        m_statesInPlay.erase(m_statesInPlay.size() - 1);
        return;
    }

    if (fallback)
    {
        // Follows the fallbacks to the first state the node has; a fallback
        // that leads back to a name already tried ends the search.
        core::array<core::NameId> tried;
        tried.push_back(state);
        core::NameId other = fallback(state);
        while (!other.isEmpty() && tried.linear_search(other) < 0)
        {
            if (getStateAnimator(other))
            {
                playState(other, fallback, notifyState);
                return;
            }
            tried.push_back(other);
            other = fallback(other);
        }
    }

    const auto self = core::share(this);
    routeStateEventUp(core::adopt(new CEventNode78(this, notifyState)));
    routeStateEventUp(core::adopt(new CEventNodeStateAnimationEnded(this, notifyState)));
}

void CBaseNode::setState(core::NameId state, StateFallback fallback)
{
    const auto self = core::share(this);
    if (m_children.empty())
    {
        sendOwnEvent(core::adopt(new CEventNodeStateApplied(this, state)));
        sendOwnEvent(core::adopt(new CEventNode84(this, state)));
        return;
    }
    sendOwnEvent(core::adopt(new CEventNodeStateApplied(this, state)));
    // The children reached by the state, held while it is applied: their
    // reports may change this node's children.
    const auto children = core::shareAll(m_children.items());
    setPendingCompletions(state, children.size());
    for (u32 i = 0; i < children.size(); ++i)
        children[i]->playState(state, fallback, core::NameId());
}

bool CBaseNode::onStateAnimationEnded(CEventNodeStateAnimationEnded* event)
{
    if (!event || getParentOf(event->node) != this)
        return false;
    auto it = m_pendingCompletions.find(event->state);
    if (it == m_pendingCompletions.end() || it->getValue() == 0)
        return false;
    const u32 left = it->getValue() - 1;
    it->setValue(left);
    if (left == 0)
    {
        const auto self = core::share(this);
        const auto finished = core::adopt(new CEventNode84(this, event->state));
        if (!onEvent(finished.get()))
            routeEventUp(m_bubbleStateEvents ? ERM_SELF_UP : ERM_SELF, finished.get());
    }
    return false;
}

bool CBaseNode::onAnimationEnded(CEventNodeAnimationEnded* event)
{
    if (!event || !m_currentAnimator || m_currentAnimator != event->animator)
        return false;
    const core::NameId next = m_currentAnimator->getNextState();
    const auto self = core::share(this);
    const bool taken = routeStateEventUp(core::adopt(new CEventNodeStateAnimationEnded(this, event->notifyState)));
    if (getReferenceCount() > 1 && !taken && !event->stopped && !next.isEmpty())
    {
        if (m_statesInPlay.linear_search(next) >= 0)
        {
            // The state ended inside its own play (it has nothing that
            // runs) and chains back into a state still being played.
            core::stringc text("State chain loops without animation; not playing again: ");
            text += next.getText();
            CLogger::getInstance()->log(text, LOG_WARNING);
        }
        else
        {
            playState(next, nullptr, core::NameId());
        }
    }
    return false;
}
} // namespace ketra::scene
