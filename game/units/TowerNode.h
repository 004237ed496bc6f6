#pragma once

#include "game/level/BuildingNode.h"

namespace game
{
// A defence tower; its kind comes from its template name.
class GTowerNode : public GBuildingNode
{
    GAME_NODE_CLASS(GTowerNode, GBuildingNode, TypeIds::TowerNode, "GTowerNode")
public:
    void init(GGamePlayScene* scene) override
    {
        GBuildingNode::init(scene);
        const ketra::core::NameId name = getTemplateName();
        m_kind = name == ketra::core::NameId("wind_tower")        ? BK_WIND_TOWER
                 : name == ketra::core::NameId("lightning_tower") ? BK_LIGHTNING_TOWER
                 : name == ketra::core::NameId("snow_tower")      ? BK_SNOW_TOWER
                                                                  : BK_SUN_TOWER;
    }
    void removeWeatherEffect() {}
};
} // namespace game
