#pragma once

#include "game/level/BuildingNode.h"

namespace game
{
// A weather altar ("altar_rain", "altar_lightning", "altar_sun",
// "altar_wind", "altar_snow" by template name).  Locked from construction;
// a locked altar charges no cloud.
class GWeatherTowerNode : public GBuildingNode
{
    GAME_NODE_CLASS(GWeatherTowerNode, GBuildingNode, TypeIds::WeatherTowerNode, "GWeatherTowerNode")
public:
    void init(GGamePlayScene* scene) override
    {
        GBuildingNode::init(scene);
        const ketra::core::stringc& name = getTemplateName().getText();
        m_weatherKind = name == "altar_lightning" ? WK_LIGHTNING
                        : name == "altar_sun"     ? WK_SUN
                        : name == "altar_wind"    ? WK_WIND
                        : name == "altar_snow"    ? WK_SNOW
                                                  : WK_RAIN;
    }
    ketra::s32 getWeatherKind() const { return m_weatherKind; }
    bool isLocked() const { return m_locked; }
    void setLocked(bool locked) { m_locked = locked; }
    // Starts charging a new cloud of the altar's weather (not while locked).
    void restartCharging() { ++m_chargesStarted; }
    ketra::s32 getChargesStarted() const { return m_chargesStarted; }

private:
    ketra::s32 m_weatherKind = WK_RAIN;
    ketra::s32 m_chargesStarted = 0;
    bool m_locked = true;
};
} // namespace game
