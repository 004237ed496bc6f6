#pragma once

#include "game/level/BuildingNode.h"

namespace game
{
// The level's main altar: broken from its set-up until a worker repairs it.
class GMainAltarNode : public GBuildingNode
{
    GAME_NODE_CLASS(GMainAltarNode, GBuildingNode, TypeIds::MainAltarNode, "GMainAltarNode")
public:
    void init(GGamePlayScene* scene) override
    {
        GBuildingNode::init(scene);
        m_kind = BK_MAIN_ALTAR;
        m_broken = true;
    }
    bool isBroken() const { return m_broken; }
    void setBroken(bool broken) { m_broken = broken; }

private:
    bool m_broken = false;
};
} // namespace game
