#pragma once

#include "engine/core/Vector3d.h"
#include "game/level/BuildingNode.h"

namespace game
{
// A weather altar: it charges clouds of one weather, chosen by its node
// name ("altar_rain", "altar_lightning", "altar_sun", "altar_wind",
// "altar_snow").  An unlocked altar grows a cloud over 5000 ms (10000 for
// lightning) above itself, announces it and holds it until the player drags
// it away; when a cloud of its weather is used up it charges the next one,
// and a cloud that drifted for 2000 ms comes back to it.  A locked altar
// starts no charge until it is unlocked (by the level's "artefact" group, a
// fetched artefact or a level script).
class GWeatherTowerNode : public GBuildingNode
{
    KETRA_TYPE_IDENTITY(TypeIds::WeatherTowerNode, GBuildingNode, "GWeatherTowerNode", "GWeatherTowerNode")
public:
    GWeatherTowerNode(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                      ketra::scene::CSceneManager* sceneManager);
    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;

    bool update(ketra::u32 elapsedMs) override;
    void init(GLevelServices* scene) override;
    void setSelected(bool) override {}
    // A cloud of the altar's weather that drifted for 2000 ms comes back.
    void setWeatherNode(GWeatherNode* cloud) override;
    // Points the HUD's hint arrow at the altar (not while locked).
    void showHint() override;

    ketra::s32 getWeatherKind() const { return m_weatherKind; }
    bool isLocked() const { return m_locked; }
    void setLocked(bool locked) { m_locked = locked; }
    void startCharging(ketra::s32 ms);
    void restartCharging() { startCharging(m_chargeTime); }
    // One charge step; false when the charge completed in this step.
    bool updateCharging(ketra::u32 elapsedMs);
    bool isCharging() const { return m_chargeElapsed != 0; }
    ketra::s32 getChargeTime() const { return m_chargeTime; }

    // The weather code of an altar node name, 0 for none.
    static ketra::s32 weatherOfName(const ketra::core::stringc& name);

private:
    void placeCloud(GWeatherNode* cloud) const;

    ketra::s32 m_chargeTime = 5000;
    ketra::s32 m_weatherKind = 0;
    ketra::u32 m_chargeElapsed = 0;
    ketra::u32 m_chargeTotal = 3000;
    bool m_startPending = true;
    bool m_locked = true;
    ketra::core::vector3df m_barFullSize;
};
} // namespace game
