#pragma once

#include "game/objects/ObjectNode.h"

namespace game
{
// A native waiting on the map: reached once a worker has got to it and it
// runs to the castle, rescued once it has joined the workers.
class GObjectAborigenNode : public GObjectNode
{
    GAME_NODE_CLASS(GObjectAborigenNode, GObjectNode, TypeIds::ObjectAborigenNode, "GObjectAborigenNode")
public:
    ketra::s32 getObjectType() const override { return OT_NATIVE; }
    bool isReached() const { return m_reached; }
    bool isRescued() const { return m_rescued; }

private:
    bool m_reached = false;
    bool m_rescued = false;
};

// A worker locked on the map until the player frees him.
class GObjectLockedWorkerNode : public GObjectNode
{
    GAME_NODE_CLASS(GObjectLockedWorkerNode, GObjectNode, TypeIds::ObjectLockedWorkerNode, "GObjectLockedWorkerNode")
public:
    ketra::s32 getObjectType() const override { return OT_LOCKED_WORKER; }
    bool isFreed() const { return m_freed; }

private:
    bool m_freed = false;
};
} // namespace game
