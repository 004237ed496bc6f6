#pragma once

#include "engine/core/Vector3d.h"
#include "game/objects/BossSupport.h"

namespace game
{
class GWarriorNode;

// The ogre boss: a map object that stands in one place with 1500 health,
// throws a fireball every 10000 ms after its last launch (500 ms to aim,
// 400 ms of flight) at the first warrior fighting it or else at a random
// free field, and dies to warriors (20 a blow) and towers.  A fireball on a
// warrior hurts him for 1000; on a field it ruins the crop and cancels the
// field's orders.  Its parts are its own direct children: "worker",
// "bullet", "blast", "smoke", "timing" (a control holding "full"),
// "shadow", the attacker signs "g1" and "g2", "n1" and "hit".
class GObjectOgreBossNode : public GBossNode
{
    KETRA_TYPE_IDENTITY(TypeIds::ObjectOgreBossNode, GObjectNode, "GObjectOgreBossNode", "GObjectOgreBossNode")
public:
    static const SBossTraits kTraits;

    GObjectOgreBossNode(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                        ketra::scene::CSceneManager* sceneManager);
    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;

    void init(GLevelServices* scene) override;
    // Where the warrior just sent stands (the signs tell how many come).
    ketra::core::vector3df takeWorkPosition() override;
    // True while fewer than two warriors are sent.
    bool onClick() override;

    void reserveAttackerMarker();
    void addAttacker(GWarriorNode* warrior);
    void removeAttacker(GWarriorNode* warrior);

    ketra::s32 getAttackerCount() const { return m_attackerCount; }
    GWarriorNode* getAttacker(ketra::u32 slot) const { return slot == 0 ? m_attacker1 : m_attacker2; }
    GWarriorNode* getVictim() const { return m_victim; }

protected:
    bool chooseTarget(ketra::core::vector3df& aim) override;
    void land() override;

private:
    GWarriorNode* m_attacker1 = nullptr;
    GWarriorNode* m_attacker2 = nullptr;
    GWarriorNode* m_victim = nullptr;
    ketra::s32 m_attackerCount = 0;
};
} // namespace game
