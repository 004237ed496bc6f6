#pragma once

#include "engine/core/Vector3d.h"
#include "game/objects/ObjectNode.h"

namespace ketra::scene
{
class CSpriteNode;
}

namespace game
{
class GFieldNode;
class GWarriorNode;

// The ogre boss: a map object that stands in one place with 1500 health,
// throws a fireball every 10000 ms after its last launch (500 ms to aim,
// 400 ms of flight) at the first warrior fighting it or else at a random
// free field, and dies to warriors (20 a blow) and towers.  A fireball on a
// warrior hurts him for 1000; on a field it ruins the crop and cancels the
// field's orders.  Its parts are its own direct children: "worker",
// "bullet", "blast", "smoke", "timing" (a control holding "full"),
// "shadow", the attacker signs "g1" and "g2", "n1" and "hit".
class GObjectOgreBossNode : public GObjectNode
{
    KETRA_TYPE_IDENTITY(TypeIds::ObjectOgreBossNode, GObjectNode, "GObjectOgreBossNode", "GObjectOgreBossNode")
public:
    GObjectOgreBossNode(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                        ketra::scene::CSceneManager* sceneManager);
    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;

    bool update(ketra::u32 elapsedMs) override;
    void init(GLevelServices* scene) override;
    void setSelected(bool) override {}
    void setFocused(bool focused) override;
    // Where the warrior just sent stands (the signs tell how many come).
    ketra::core::vector3df takeWorkPosition() override;
    // True while fewer than two warriors are sent.
    bool onClick() override;

    // A hit: true when the boss is dead after it or was already.
    bool takeDamage(ketra::s32 damage);
    void reserveAttackerMarker();
    void addAttacker(GWarriorNode* warrior);
    void removeAttacker(GWarriorNode* warrior);

    ketra::s32 getHealth() const { return m_health; }
    void setHealth(ketra::s32 health) { m_health = health; }
    ketra::s32 getAttackerCount() const { return m_attackerCount; }
    GWarriorNode* getAttacker(ketra::u32 slot) const { return slot == 0 ? m_attacker1 : m_attacker2; }
    GWarriorNode* getVictim() const { return m_victim; }
    GFieldNode* getTargetField() const { return m_targetField; }
    const ketra::core::vector3df& getTarget() const { return m_target; }
    ketra::u32 getAttackCount() const { return m_attackCount; }
    ketra::u32 getLaunchCount() const { return m_launchCount; }
    ketra::u32 getExplosionCount() const { return m_explosionCount; }

private:
    void attack();
    void launchFireball();
    void explode();

    ketra::core::vector3df m_target;
    GFieldNode* m_targetField = nullptr;
    ketra::s32 m_health = 1500;
    ketra::u32 m_attackCount = 0;
    ketra::u32 m_explosionCount = 0;
    ketra::u32 m_launchCount = 0;
    GWarriorNode* m_attacker1 = nullptr;
    GWarriorNode* m_attacker2 = nullptr;
    GWarriorNode* m_victim = nullptr;
    ketra::s32 m_attackerCount = 0;
    ketra::core::vector3df m_barFull;
    ketra::scene::CSpriteNode* m_bar = nullptr;
};
} // namespace game
