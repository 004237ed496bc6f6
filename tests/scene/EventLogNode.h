#pragma once

// A node that writes down the type of every event reaching it, for tests
// that drive controls and check what they announce.

#include <vector>

#include "engine/scene/BaseNode.h"

namespace ketra::scene::test
{
class CEventLogNode : public CBaseNode
{
public:
    CEventLogNode(CBaseNode* parent, const char* nodeName) : CBaseNode(content::SContentRef(), parent, nullptr)
    {
        setName(core::NameId(nodeName));
        setEventCategoryMask(EC_ALL);
        if (parent)
            drop();
    }

    bool onEvent(CEvent* event) override
    {
        types.push_back(event->getTypeId());
        return CBaseNode::onEvent(event);
    }

    // How many events of the type arrived.
    u32 count(s32 type) const
    {
        u32 n = 0;
        for (s32 t : types)
            n += t == type ? 1u : 0u;
        return n;
    }

    // The types among the control notices (53 ... 67) only.
    std::vector<s32> notices() const
    {
        std::vector<s32> out;
        for (s32 t : types)
            if (t == EV_NODE_PRESSED_NOTIFY || t == EV_NODE_RELEASED_NOTIFY || t == EV_NODE_HOVERED_NOTIFY ||
                t == EV_NODE_UNHOVERED_NOTIFY || t == EV_NODE_FOCUSED_NOTIFY || t == EV_NODE_UNFOCUSED_NOTIFY ||
                t == EV_NODE_CLICKED_NOTIFY || t == EV_NODE_BUTTON_NOTIFY)
                out.push_back(t);
        return out;
    }

    std::vector<s32> types;
};
} // namespace ketra::scene::test
