/*
 * Drives one animator state through three lists of actions: the main ones are started, stopped and
 * sought over time, while the start and end ones are sought to time 0 to apply their values. An
 * action enters a list through addTo, which ties it to this animator as listener and to the
 * animator's node; removal undoes both ties. Calls that fan out over a list go through a snapshot,
 * because an action may change the lists while it runs. The rest reads and writes the state as
 * XML, where the element name tells which list an action belongs to.
 */
#include "engine/scene/ActionAnimator.h"

#include "engine/core/XmlReader.h"
#include "engine/core/XmlWriter.h"
#include "engine/scene/BaseAction.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/NodeFactory.h"

namespace ketra::scene
{
namespace
{
// These names are the XML format, used for both reading and writing. The writers below repeat
// "Name" and "NextState" as literals, so a change to either attribute has to be made there too.
const core::stringw kAnimatorState(u"State");
const core::stringw kMainElement(u"Animator");
const core::stringw kStartElement(u"StartAnimator");
const core::stringw kEndElement(u"EndAnimator");
const core::stringw kActionTypeAttribute(u"Type");
const core::stringw kNameAttribute(u"Name");
const core::stringw kNextStateAttribute(u"NextState");

// Runs f on each action of a snapshot of the list: an action's values may
// reach code that changes the list.  A short list's snapshot is held on the
// stack; its references are let go in order, as the copy of a longer list
// lets go of them.
template <class F>
void forEachAction(const CActionAnimator::ActionList& list, F&& f)
{
    // The count and the snapshot are taken before the first call. An action that an earlier call
    // removes from the list is therefore still visited and still alive, and one that is added is
    // not visited in this pass.
    const u32 count = list.size();
    if (count == 0)
        return;
    // Eight actions are held on the stack; a ninth makes the function copy the whole list instead.
    constexpr u32 kOnStack = 8;
    if (count <= kOnStack)
    {
        core::ref_ptr<CBaseAction> held[kOnStack];
        for (u32 i = 0; i < count; ++i)
            held[i] = list[i];
        for (u32 i = 0; i < count; ++i)
            f(held[i].get());
        // Left to the array's destructor, the references would go from last to first.
        for (u32 i = 0; i < count; ++i)
            held[i].reset();
        return;
    }
    const CActionAnimator::ActionList snapshot(list);
    for (u32 i = 0; i < snapshot.size(); ++i)
        f(snapshot[i].get());
}

s32 indexIn(const CActionAnimator::ActionList& list, const CBaseAction* action)
{
    // Compares identity, not name: two actions with equal names stay distinct.
    for (u32 i = 0; i < list.size(); ++i)
        if (list[i].get() == action)
            return static_cast<s32>(i);
    return -1;
}

core::stringw nameText(core::NameId name)
{
    return core::stringw(name.getText());
}
} // namespace

CActionAnimator::CActionAnimator(core::NameId name) : CAnimator(name) {}

CActionAnimator::~CActionAnimator()
{
    // Actions may outlive the animator through references held elsewhere, so their listener
    // pointer must be cleared before it dangles.
    removeAllActions();
}

void CActionAnimator::setNode(CBaseNode* node)
{
    CAnimator::setNode(node);
    forEachAction(m_mainActions, [node](CBaseAction* a) { a->setNode(node); });
    forEachAction(m_startActions, [node](CBaseAction* a) { a->setNode(node); });
    forEachAction(m_endActions, [node](CBaseAction* a) { a->setNode(node); });
}

void CActionAnimator::seek(f32 timeMs, bool apply)
{
    // Start and end actions have no part in the timeline, so only the main list follows the time.
    forEachAction(m_mainActions, [timeMs, apply](CBaseAction* a) { a->seek(timeMs, apply); });
}

void CActionAnimator::addTo(ActionList& list, CBaseAction* action)
{
    // Null is dropped here, which is why the loops over the lists use their entries unchecked.
    if (!action)
        return;
    // The reference is taken before the action is called, then moved into the list.
    auto held = core::share(action);
    action->setListener(this);
    action->setNode(getNode());
    list.emplace_back(std::move(held));
}

void CActionAnimator::addAction(CBaseAction* action)
{
    addTo(m_mainActions, action);
}

void CActionAnimator::addStartAction(CBaseAction* action)
{
    addTo(m_startActions, action);
}

void CActionAnimator::addEndAction(CBaseAction* action)
{
    addTo(m_endActions, action);
}

bool CActionAnimator::removeAction(CBaseAction* action)
{
    if (!action)
        return false;
    // Searched in this order, and the call ends at the first list that holds the action, taking
    // out one entry. Index 0 is the main list, the only one whose actions are started and so need
    // stopping.
    ActionList* lists[3] = {&m_mainActions, &m_startActions, &m_endActions};
    for (u32 l = 0; l < 3; ++l)
    {
        const s32 index = indexIn(*lists[l], action);
        if (index < 0)
            continue;
        // Keeps the action alive through the erase, which may let go of the last other reference,
        // as it is still used afterwards.
        const auto held = core::share(action);
        if (l == 0)
            action->stop(false, true);
        // The report may have changed the list.
        const s32 now = indexIn(*lists[l], action);
        // The index is looked up again after the stop. If the action stood at 2 and the report
        // removed entry 0, it is now at 1, and erasing at 2 would hit another action. If the
        // report already took it out, nothing is left to undo and the result is still true.
        if (now >= 0)
        {
            lists[l]->erase(static_cast<u32>(now));
            action->setListener(nullptr);
            action->setNode(nullptr);
        }
        return true;
    }
    return false;
}

void CActionAnimator::releaseList(ActionList& list)
{
    // The member list is emptied before any action is called or released, so code reached from
    // there finds it empty and cannot disturb this loop.
    ActionList taken(std::move(list));
    list.clear();
    for (u32 i = 0; i < taken.size(); ++i)
    {
        taken[i]->setListener(nullptr);
        taken[i]->setNode(nullptr);
        taken[i] = nullptr;
    }
}

void CActionAnimator::removeAllActions()
{
    // The main actions are stopped while still tied to the listener and node; the releases below
    // cut those ties.
    forEachAction(m_mainActions, [](CBaseAction* a) { a->stop(false, false); });
    releaseList(m_mainActions);
    releaseList(m_startActions);
    releaseList(m_endActions);
}

CBaseAction* CActionAnimator::findIn(const ActionList& list, core::NameId name)
{
    for (u32 i = 0; i < list.size(); ++i)
        if (list[i]->getName() == name)
            return list[i].get();
    return nullptr;
}

CAnimator* CActionAnimator::clone() const
{
    // The caller owns the returned copy. Its actions are clones too, added through the usual
    // methods so that they report to the copy and not to this animator.
    CActionAnimator* copy = new CActionAnimator(getName());
    copyStateTo(*copy);
    const ActionList* lists[3] = {&m_mainActions, &m_startActions, &m_endActions};
    for (u32 l = 0; l < 3; ++l)
        for (u32 i = 0; i < lists[l]->size(); ++i)
        {
            // The copy takes its own reference.
            const auto action = core::adopt((*lists[l])[i]->clone());
            if (!action)
                continue;
            if (l == 0)
                copy->addAction(action.get());
            else if (l == 1)
                copy->addStartAction(action.get());
            else
                copy->addEndAction(action.get());
        }
    return copy;
}

void CActionAnimator::applyStartValues()
{
    // Start actions are not played: their values at time 0 are applied at once.
    forEachAction(m_startActions, [](CBaseAction* a) { a->seek(0.0f, true); });
}

void CActionAnimator::rewindAnimation()
{
    forEachAction(m_mainActions, [](CBaseAction* a) { a->seek(0.0f, true); });
}

u32 CActionAnimator::startAnimation(core::ITaskScheduler* scheduler)
{
    // Read before the actions start, since starting them may change the list.
    const u32 count = m_mainActions.size();
    forEachAction(m_mainActions, [scheduler](CBaseAction* a) { a->start(scheduler); });
    return count;
}

void CActionAnimator::stopAnimation(bool jumpToEnd)
{
    forEachAction(m_mainActions, [jumpToEnd](CBaseAction* a) { a->stop(jumpToEnd, false); });
}

void CActionAnimator::applyEndValues()
{
    forEachAction(m_endActions, [](CBaseAction* a) { a->seek(0.0f, true); });
}

bool CActionAnimator::deserialize(io::IXmlReader* reader, CSceneManager*, CBaseNode* node,
                                  content::CContentManager* contentManager)
{
    // Reading replaces the present actions, even when there is no reader.
    removeAllActions();
    if (!reader)
        return false;
    // An empty "State" element has no actions and no closing tag.
    if (reader->getNodeType() == io::EXN_ELEMENT && reader->isEmptyElement())
        return true;
    CEngineRegistry* registry = getEngineRegistry();
    CNodeFactory* factory = registry ? registry->getNodeFactory() : nullptr;
    const content::SContentRef ref(contentManager, core::emptyStringW());
    (void)node;
    // Ends at the closing "State" tag or at the end of the input, and both count as success.
    // Elements of other names are passed over.
    while (reader->read())
    {
        const io::XmlNodeType type = reader->getNodeType();
        if (type == io::EXN_ELEMENT_END && reader->getNodeName() == kAnimatorState)
            break;
        if (type != io::EXN_ELEMENT)
            continue;
        // The action reads on to the end of its element by this name: the
        // list's own constant, which stays while the reader moves.
        const core::stringw& nodeName = reader->getNodeName();
        s32 list = -1;
        if (nodeName == kMainElement)
            list = 0;
        else if (nodeName == kStartElement)
            list = 1;
        else if (nodeName == kEndElement)
            list = 2;
        if (list < 0)
            continue;
        const core::stringw& elementName = list == 0 ? kMainElement : (list == 1 ? kStartElement : kEndElement);
        const core::stringw& typeName = reader->getAttributeValue(kActionTypeAttribute);
        // Copied before the action's own deserialize moves the reader off this element and its
        // attributes.
        const core::stringc actionName(reader->getAttributeValue(kNameAttribute));
        // The list takes its own reference.
        const auto action = core::adopt(factory ? factory->createAction(typeName, ref) : nullptr);
        if (!action)
            continue; // its inner elements are met here and ignored
        action->setName(core::NameId(actionName));
        // The action is added only after its values are read, so it gets its listener and node
        // once it is complete.
        action->deserialize(reader, contentManager, elementName);
        if (list == 0)
            addAction(action.get());
        else if (list == 1)
            addStartAction(action.get());
        else
            addEndAction(action.get());
    }
    return true;
}

void CActionAnimator::serialize(io::IXmlWriter* writer) const
{
    if (!writer)
        return;
    // The texts are kept in locals because the writer is given bare pointers into them.
    const core::stringw name = nameText(getName());
    const core::stringw next = nameText(getNextState());
    writer->writeElement(kAnimatorState.c_str(), false, u"Name", name.c_str(), u"NextState",
                         getNextState().isEmpty() ? nullptr : next.c_str());
    writer->writeLineBreak();
    // Order is kept within each list but not between lists: main actions are written first, then
    // start, then end, however they were mixed when read.
    for (u32 i = 0; i < m_mainActions.size(); ++i)
        m_mainActions[i]->serialize(writer, kMainElement);
    for (u32 i = 0; i < m_startActions.size(); ++i)
        m_startActions[i]->serialize(writer, kStartElement);
    for (u32 i = 0; i < m_endActions.size(); ++i)
        m_endActions[i]->serialize(writer, kEndElement);
    writer->writeClosingTag(kAnimatorState.c_str());
    writer->writeLineBreak();
}

CAnimator* readStateElement(io::IXmlReader* reader, CBaseNode* node)
{
    if (!reader)
        return nullptr;
    // Both attributes must be read before deserialize, which moves the reader on to the end of the
    // state. The caller owns the animator returned.
    const core::stringc name(reader->getAttributeValue(kNameAttribute));
    const core::stringc next(reader->getAttributeValue(kNextStateAttribute));
    CActionAnimator* animator = new CActionAnimator(core::NameId(name));
    animator->setNextState(core::NameId(next));
    animator->deserialize(reader, node ? node->getSceneManager() : nullptr, node,
                          node ? node->getContentManager() : nullptr);
    return animator;
}

void writeStateElement(const CAnimator* animator, io::IXmlWriter* writer)
{
    if (!animator || !writer)
        return;
    if (const CActionAnimator* withActions = dynamic_cast<const CActionAnimator*>(animator))
    {
        withActions->serialize(writer);
        return;
    }
    // An animator of another kind is written with its name and next state only. Read back, it
    // becomes a CActionAnimator without actions.
    const core::stringw name = nameText(animator->getName());
    const core::stringw next = nameText(animator->getNextState());
    writer->writeElement(kAnimatorState.c_str(), false, u"Name", name.c_str(), u"NextState",
                         animator->getNextState().isEmpty() ? nullptr : next.c_str());
    writer->writeLineBreak();
    writer->writeClosingTag(kAnimatorState.c_str());
    writer->writeLineBreak();
}
} // namespace ketra::scene
