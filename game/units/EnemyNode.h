#pragma once

#include "engine/core/Task.h"
#include "engine/scene/ControlNode.h"
#include "game/level/GameNodeGlue.h"

namespace game
{
// An enemy: its kind name ("ogre", "birdman", "ent", "yeti", "golem" ...),
// its state (2 fighting, 3 dying) and its health.
class GEnemyNode : public ketra::core::ITask, public ketra::scene::CControlNode
{
    GAME_NODE_CLASS(GEnemyNode, CControlNode, TypeIds::EnemyNode, "GEnemyNode")
public:
    bool update(ketra::u32) override { return true; }
    const ketra::core::stringc& getKindName() const { return m_kindName; }
    void setKindName(const ketra::core::stringc& kind) { m_kindName = kind; }
    ketra::s32 getState() const { return m_state; }
    bool canBeAttacked() const { return m_state != 3 && m_state != 5; }
    void takeDamage(ketra::f32 damage)
    {
        m_health -= damage;
        if (m_health <= 0)
            m_state = 3;
    }

private:
    ketra::core::stringc m_kindName;
    ketra::f32 m_health = 100;
    ketra::s32 m_state = 0;
};
} // namespace game
