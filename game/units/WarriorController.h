#pragma once

#include "game/level/BuildingNode.h"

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

private:
    ketra::s32 m_warriorCount = 0;
    ketra::s32 m_enemiesKilled = 0;
    ketra::s32 m_golemsKilled = 0;
};
} // namespace game
