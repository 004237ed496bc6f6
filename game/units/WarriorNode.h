#pragma once

#include "engine/core/RefPtr.h"
#include "engine/core/Vector3d.h"
#include "game/units/EnemyNode.h"
#include "game/units/PeopleNode.h"

namespace ketra::scene
{
class CSoundNode;
class CSpriteNode;
} // namespace ketra::scene

namespace game
{
class GObjectOgreBossNode;
class GWarriorController;

// What a warrior is doing.
enum WarriorState : ketra::s32
{
    WRS_PATROLLING = 0,
    WRS_RUNNING_TO_ENEMY = 1,
    WRS_FIGHTING = 2,
    WRS_RUNNING_HOME = 3,
    WRS_RUNNING_TO_BOSS = 4,
    WRS_FIGHTING_BOSS = 5,
    WRS_HEALING = 6,
};

// One of the player's warriors: a walker that patrols between the level's
// warrior points, fights the enemies that come within its "zone", runs to
// an enemy or to the ogre boss when sent, and, when beaten, runs home to
// heal hidden inside the castle.  The warrior controller creates and drives
// it; its look is the castle stage's template with the parts "worker",
// "timing" (a control whose template holds "full"), "health" and "zone".
//
// The enemy it runs to or fights is held with a reference: the enemy
// controller may remove a dead enemy while the warrior is still on its way.
class GWarriorNode : public GPeopleNode
{
    KETRA_TYPE_IDENTITY(TypeIds::WarriorNode, GPeopleNode, "GWarriorNode", "GWarriorNode")
public:
    GWarriorNode(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                 ketra::scene::CSceneManager* sceneManager);
    ~GWarriorNode() override;
    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;

    ketra::s32 getState() const { return m_state; }
    ketra::s32 getIndex() const { return m_index; }
    ketra::s32 getHealth() const { return m_health; }
    ketra::s32 getMaxHealth() const { return m_maxHealth; }
    bool isEngaged() const { return m_engaged; }
    bool isQuickHeal() const { return m_quickHeal; }
    ketra::s32 getWaitTimer() const { return m_waitTimer; }
    GEnemyNode* getEnemy() const { return m_enemy.get(); }
    GObjectOgreBossNode* getBoss() const { return m_boss; }
    ketra::s32 getFromPoint() const { return m_from; }
    ketra::s32 getToPoint() const { return m_to; }
    ketra::scene::CSoundNode* getSoundNode() const { return m_sound.get(); }
    ketra::scene::CSpriteNode* getBarSprite() const { return m_bar; }
    const ketra::core::vector3df& getBarReference() const { return m_barReference; }

private:
    friend class GWarriorController;
    void setEnemy(GEnemyNode* enemy);
    void startAttackSound();
    void stopAttackSound();

    ketra::s32 m_waitTimer = 0;
    ketra::s32 m_state = WRS_PATROLLING;
    ketra::s32 m_index = 0;
    ketra::s32 m_from = 0;
    ketra::s32 m_to = 0;
    bool m_engaged = false;
    ketra::core::ref_ptr<GEnemyNode> m_enemy;
    GObjectOgreBossNode* m_boss = nullptr;
    ketra::core::vector3df m_barReference;
    ketra::scene::CSpriteNode* m_bar = nullptr;
    ketra::s32 m_health = 100;
    ketra::s32 m_maxHealth = 100;
    ketra::s32 m_hitTimer = 0;
    ketra::core::ref_ptr<ketra::scene::CSoundNode> m_sound;
    bool m_quickHeal = false;
};
} // namespace game
