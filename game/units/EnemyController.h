#pragma once

#include "engine/core/Array.h"
#include "engine/core/RefArray.h"
#include "engine/core/Vector2d.h"
#include "game/level/BuildingNode.h"
#include "game/units/EnemyNode.h"

namespace game
{
class GGraphMov;

// The level node "enemyController": owns every enemy of the level.  It
// spawns a random ogre at a random enemy point whenever the level's enemy
// timing has passed (never when it is -10000), spawns enemies of a kind for
// the level scripts, drives each enemy once per update (walks, arrivals,
// fights, the time at a field, worker hits, frost, sounds) and removes the
// dead 3000 ms after they fell.  A dying enemy stays in the list until it
// is removed.
class GEnemyController : public GBuildingNode
{
    KETRA_TYPE_IDENTITY(TypeIds::EnemyController, GBuildingNode, "GEnemyController", "GEnemyController")
public:
    GEnemyController(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                     ketra::scene::CSceneManager* sceneManager);
    ~GEnemyController() override;
    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;

    void init(GLevelServices* scene) override;
    bool update(ketra::u32 elapsedMs) override;

    // A random ogre at a random enemy point; null when the level has no
    // enemy point (logged).
    GEnemyNode* addEnemy();
    // One enemy of the kind at the enemy point of that index; null (logged)
    // for an index outside the level's enemy points.
    GEnemyNode* addEnemyOfKind(ketra::s32 pointIndex, const ketra::core::stringc& kind);
    // The damage of one blow of an enemy of the kind, as it is sent.
    static ketra::s32 damageOfKind(const ketra::core::stringc& kind);

    ketra::s32 getEnemyCount() const { return m_enemyCount; }
    void decrementEnemyCount() { --m_enemyCount; }
    const ketra::core::array<GEnemyNode*>& getEnemies() const { return m_enemies.items(); }
    ketra::s32 getSpawnCountdown() const { return m_spawnCountdown; }
    ketra::s32 getSerial() const { return m_serial; }
    // True while the enemy is in the list (alive or dying).
    bool holds(const GEnemyNode* enemy) const;

private:
    GEnemyNode* spawn(ketra::s32 pointIndex, const ketra::core::stringc& kind, const char* templateName,
                      const char* cue, ketra::s32 health, ketra::s32 damage, ketra::f32 speed, bool isSuper,
                      bool random);
    void chooseTarget(GEnemyNode* enemy);
    void onArrival(GEnemyNode* enemy);
    void stepAtTarget(GEnemyNode* enemy, ketra::u32 ms);
    // True when the fight ended (the warrior was knocked out).
    bool stepFight(GEnemyNode* enemy, ketra::u32 ms);
    void hitWorkers(GEnemyNode* enemy);
    // A visible pickup or an active map object stands on the point.
    bool pointBlocked(ketra::s32 pointId) const;
    void remove(ketra::u32 index);
    GGraphMov* graph() const;

    ketra::core::ref_array<GEnemyNode> m_enemies;
    ketra::s32 m_enemyCount = 0;
    ketra::core::array<ketra::core::vector2di> m_enemyPoints;
    ketra::s32 m_spawnCountdown = -10000;
    ketra::s32 m_serial = 0;
};
} // namespace game
