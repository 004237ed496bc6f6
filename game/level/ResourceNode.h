#pragma once

#include "game/level/BuildingNode.h"

namespace game
{
// A pickup lying on the map (a resource or an artefact); visible until taken.
class GResourceNode : public GBuildingNode
{
    GAME_NODE_CLASS(GResourceNode, GBuildingNode, TypeIds::ResourceNode, "GResourceNode")
public:
    void init(GGamePlayScene* scene) override
    {
        GBuildingNode::init(scene);
        m_kind = BK_PICKUP;
    }
    bool isFocused() const override { return m_focusedFlag; }
    // Points the HUD's hint arrow "arrow_top" at the pickup.
    void showHint() override;
};
} // namespace game
