#pragma once

#include "engine/core/Array.h"
#include "game/level/BuildingNode.h"
#include "game/units/EnemyNode.h"

namespace game
{
// Spawns the level's enemies; a dying enemy stays in the list until its
// death animation ends, and the count never exceeds the list's length.
class GEnemyController : public GBuildingNode
{
    GAME_NODE_CLASS(GEnemyController, GBuildingNode, TypeIds::EnemyController, "GEnemyController")
public:
    ketra::s32 getEnemyCount() const { return m_enemyCount; }
    const ketra::core::array<GEnemyNode*>& getEnemies() const { return m_enemies; }

private:
    ketra::core::array<GEnemyNode*> m_enemies;
    ketra::s32 m_enemyCount = 0;
};
} // namespace game
