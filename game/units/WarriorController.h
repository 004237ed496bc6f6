#pragma once

#include "game/level/BuildingNode.h"
#include "game/units/EnemyNode.h"

namespace game
{
// Recruits and leads the level's warriors and counts the enemies killed.
class GWarriorController : public GBuildingNode
{
    GAME_NODE_CLASS(GWarriorController, GBuildingNode, TypeIds::WarriorController, "GWarriorController")
public:
    ketra::s32 getWarriorCount() const { return m_warriorCount; }
    ketra::s32 getEnemiesKilled() const { return m_enemiesKilled; }
    void incrementEnemiesKilled() { ++m_enemiesKilled; }
    ketra::s32 getGolemsKilled() const { return m_golemsKilled; }
    void incrementGolemsKilled() { ++m_golemsKilled; }
    // The one place a killed enemy is counted: enemies killed, and golems
    // killed for a golem.  An enemy already counted (a tower and a warrior
    // both finishing it) is not counted again; false then.
    bool countKill(GEnemyNode* enemy)
    {
        if (!enemy || !enemy->takeKillCount())
            return false;
        incrementEnemiesKilled();
        if (enemy->getKindName() == "golem")
            incrementGolemsKilled();
        return true;
    }

private:
    ketra::s32 m_warriorCount = 0;
    ketra::s32 m_enemiesKilled = 0;
    ketra::s32 m_golemsKilled = 0;
};
} // namespace game
