#pragma once

#include "game/level/BuildingNode.h"

namespace game
{
// A farm (template "farm") or, built from its menu, a mill.
class GFarmNode : public GBuildingNode
{
    GAME_NODE_CLASS(GFarmNode, GBuildingNode, TypeIds::FarmNode, "GFarmNode")
public:
    void init(GGamePlayScene* scene) override
    {
        GBuildingNode::init(scene);
        m_kind = getTemplateName() == ketra::core::NameId("farm") ? BK_FARM : BK_MILL;
    }
};
} // namespace game
