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
    // An enemy's death is counted once, whoever dealt the last blow
    // (towers, warriors, the attack spell): true the first time only.
    bool takeKillCount()
    {
        if (m_killCounted)
            return false;
        m_killCounted = true;
        return true;
    }
    bool canBeAttacked() const { return m_state != 3 && m_state != 5; }
    // True when this hit kills the enemy (it starts dying: state 3, the
    // "death_" animations).
    bool takeDamage(ketra::f32 damage)
    {
        if (m_state == 3)
            return false;
        m_health -= damage;
        if (m_health > 0)
            return false;
        m_state = 3;
        m_animationPrefix = "death_";
        return true;
    }
    ketra::f32 getHealth() const { return m_health; }
    void setHealth(ketra::f32 health) { m_health = health; }
    ketra::core::stringc getAnimationPrefix() const { return m_animationPrefix; }
    void setAnimationPrefix(const ketra::core::stringc& prefix) { m_animationPrefix = prefix; }
    // Half speed for 4000 ms.
    void freeze() { m_frozenMs = 4000; }
    ketra::u32 getFrozenMs() const { return m_frozenMs; }

private:
    ketra::core::stringc m_kindName;
    ketra::f32 m_health = 100;
    ketra::s32 m_state = 0;
    bool m_killCounted = false;
    ketra::core::stringc m_animationPrefix;
    ketra::u32 m_frozenMs = 0;
};
} // namespace game
