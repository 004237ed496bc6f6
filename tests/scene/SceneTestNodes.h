#pragma once

#include <string>
#include <vector>

#include "engine/core/NameId.h"
#include "engine/core/RefPtr.h"
#include "engine/scene/Animator.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/SceneManager.h"

namespace ketra::scene::test
{
inline core::NameId name(const char* text)
{
    return core::NameId(text);
}

// A node that draws: one render entry of its own with a chosen batch key;
// its render writes its name into the shared draw log.
class CDrawNode : public CBaseNode
{
public:
    CDrawNode(CBaseNode* parent, const char* nodeName, u32 key, std::vector<std::string>* log)
        : CBaseNode(content::SContentRef(), parent, nullptr), m_key(key), m_log(log)
    {
        setName(core::NameId(nodeName));
        if (parent)
            drop(); // the parent keeps it
    }

    void collectRenderList(RenderList& list) override
    {
        if (!isVisible())
            return;
        if (isTransformDirty())
            updateAbsoluteTransformation();
        if (isTintDirty())
            updateAbsoluteTintColor();
        SRenderEntry entry;
        entry.node = this;
        entry.batchKey = m_key;
        entry.depth = getAbsoluteTransformation()[14];
        list.push_back(entry);
        CBaseNode::collectRenderList(list);
    }

    void render(video::IVideoDriver*, void*) override
    {
        if (m_log)
            m_log->push_back(getName().getText().c_str());
    }

    bool hitTest(const core::vector2df& point) override { return isPointInside(point); }

private:
    u32 m_key;
    std::vector<std::string>* m_log;
};

// Writes down the state events that reach a node.
struct SStateEventLog
{
    struct SEntry
    {
        s32 type;
        CBaseNode* receiver;
        CBaseNode* node;
        std::string state;
        bool operator==(const SEntry& other) const = default;
    };
    std::vector<SEntry> entries;

    u32 count(s32 type, CBaseNode* receiver) const
    {
        u32 n = 0;
        for (const SEntry& entry : entries)
            if (entry.type == type && entry.receiver == receiver)
                ++n;
        return n;
    }
};

// A node that logs the state events it receives (and may take event 80).
class CStateLogNode : public CBaseNode
{
public:
    CStateLogNode(CBaseNode* parent, const char* nodeName, SStateEventLog* log)
        : CBaseNode(content::SContentRef(), parent, nullptr), m_log(log)
    {
        setName(core::NameId(nodeName));
        if (parent)
            drop();
    }

    bool takeStateEnded = false;
    // Removes the child that reports the end of a state.
    bool removeReporter = false;

    bool onEvent(CEvent* event) override
    {
        const s32 type = event->getTypeId();
        if (type == EV_NODE_78)
            record(type, static_cast<CEventNode78*>(event));
        else if (type == EV_NODE_STATE_ANIMATION_ENDED)
            record(type, static_cast<CEventNodeStateAnimationEnded*>(event));
        else if (type == EV_NODE_STATE_APPLIED)
            record(type, static_cast<CEventNodeStateApplied*>(event));
        else if (type == EV_NODE_84)
            record(type, static_cast<CEventNode84*>(event));
        const bool taken = CBaseNode::onEvent(event);
        if (type == EV_NODE_STATE_ANIMATION_ENDED && removeReporter)
            removeChild(static_cast<CEventNodeStateAnimationEnded*>(event)->node);
        if (type == EV_NODE_STATE_ANIMATION_ENDED && takeStateEnded)
            return true;
        return taken;
    }

private:
    template <class E>
    void record(s32 type, E* event)
    {
        m_log->entries.push_back({type, this, event->node, event->state.getText().c_str()});
    }

    SStateEventLog* m_log;
};

// A state whose animation keeps running until the test finishes it.
class CHeldAnimator : public CAnimator
{
public:
    explicit CHeldAnimator(core::NameId stateName) : CAnimator(stateName) {}

    CAnimator* clone() const override
    {
        auto* copy = new CHeldAnimator(getName());
        copyStateTo(*copy);
        return copy;
    }

    // Reports the end of the running part, as an action would.
    void finish()
    {
        auto event = core::adopt(new CEventNodeActionFinished(nullptr, 0, 0));
        onEvent(event.get());
    }

    u32 endValuesApplied = 0;

protected:
    u32 startAnimation(core::ITaskScheduler*) override { return 1; }
    void applyEndValues() override { ++endValuesApplied; }
};
} // namespace ketra::scene::test
