#pragma once

#include "game/level/BuildingNode.h"

namespace game
{
class GMineNode : public GBuildingNode
{
    GAME_NODE_CLASS(GMineNode, GBuildingNode, TypeIds::MineNode, "GMineNode")
public:
    void init(GGamePlayScene* scene) override
    {
        GBuildingNode::init(scene);
        m_kind = BK_MINE;
    }
};
} // namespace game
