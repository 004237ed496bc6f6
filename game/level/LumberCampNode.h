#pragma once

#include "game/level/BuildingNode.h"

namespace game
{
class GLumberCampNode : public GBuildingNode
{
    GAME_NODE_CLASS(GLumberCampNode, GBuildingNode, TypeIds::LumberCampNode, "GLumberCampNode")
public:
    void init(GGamePlayScene* scene) override
    {
        GBuildingNode::init(scene);
        m_kind = BK_LUMBER_CAMP;
    }
};
} // namespace game
