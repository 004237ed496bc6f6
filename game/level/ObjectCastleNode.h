#pragma once

#include "game/objects/ObjectNode.h"

namespace game
{
// The player's castle: its workers, warrior figures and work-order queue.
class GObjectCastleNode : public GObjectNode
{
    GAME_NODE_CLASS(GObjectCastleNode, GObjectNode, TypeIds::ObjectCastleNode, "GObjectCastleNode")
public:
    void init(GGamePlayScene* scene) override
    {
        GObjectNode::init(scene);
        m_kind = 12;
    }
    ketra::s32 getObjectType() const override { return OT_CASTLE; }

    ketra::s32 getWorkerCount() override { return m_workerCount; }
    void incrementWarriorsShown() { ++m_warriorsShown; }
    ketra::s32 getWarriorsShown() const { return m_warriorsShown; }
    ketra::u32 getOrderCount() const { return 0; }

private:
    ketra::s32 m_workerCount = 1;
    ketra::s32 m_warriorsShown = 0;
};
} // namespace game
