#pragma once

#include "engine/core/Vector3d.h"
#include "game/level/BuildingNode.h"

namespace game
{
class GObjectNode;

// A defence tower of one weather, chosen by its template name: "sun_tower"
// (kind 5), "lightning_tower" (6), "wind_tower" (7), "snow_tower" (8).  It
// fights only while it holds a cloud of its own weather: for the cloud's
// 10000 ms it shoots once per shot interval at the first enemy in reach
// (inside its "zone" for sun and snow, anywhere for wind and lightning), or
// at the level's boss when no enemy is in reach.
class GTowerNode : public GBuildingNode
{
    KETRA_TYPE_IDENTITY(TypeIds::TowerNode, GBuildingNode, "GTowerNode", "GTowerNode")
public:
    GTowerNode(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
               ketra::scene::CSceneManager* sceneManager);
    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;

    bool update(ketra::u32 elapsedMs) override;
    bool upgrade() override;
    void setLevel(ketra::s32 level) override;
    void init(GLevelServices* scene) override;
    bool applyWeather(GWeatherNode* cloud, const ketra::core::vector3df& point) override;
    void previewWeather(GWeatherNode* cloud, const ketra::core::vector3df& point, bool show) override;
    void setSelected(bool on) override;
    void setFocused(bool on) override;
    void setWeatherNode(GWeatherNode* cloud) override { m_weatherNode = cloud; }
    GWeatherNode* getWeatherNode() const override { return m_weatherNode; }
    // Ends and removes the tower's cloud at once (the tower is deleted or
    // burnt).
    void removeWeatherEffect();

    // The weather of the clouds the tower takes.
    ketra::s32 getCloudKind() const;
    ketra::s32 getDamage() const { return m_damage; }
    ketra::s32 getShotInterval() const { return m_shotInterval; }
    ketra::s32 getAttackState() const { return m_attackState; }
    // The level's boss (the last dragon or ogre boss among the map
    // objects), looked up when asked: towers are bound before the map
    // objects, and a boss may join later.
    GObjectNode* getBoss() const;
    ketra::u32 getShotsFired() const { return m_shotsFired; }

private:
    void attack();
    void startWait();
    void fireAt(const ketra::core::vector3df& target);
    void playShotCue() const;

    ketra::s32 m_cooldownElapsed = 0;
    ketra::s32 m_cooldownTotal = 3000;
    ketra::s32 m_attackState = 0;
    ketra::s32 m_shotInterval = 1000;
    ketra::s32 m_damage = 30;
    ketra::u32 m_shotsFired = 0;
};
} // namespace game
