#pragma once

#include "engine/core/RefPtr.h"
#include "engine/core/String.h"
#include "engine/core/Vector3d.h"
#include "game/units/PeopleNode.h"

namespace ketra::scene
{
class CSoundNode;
class CSpriteNode;
} // namespace ketra::scene

namespace game
{
class GEnemyController;
class GFieldNode;
class GWarriorNode;

// What an enemy is doing.
enum EnemyState : ketra::s32
{
    ES_WALKING = 0,
    ES_FIGHTING = 2,
    ES_DYING = 3,
    ES_AT_TARGET = 4,
    ES_RETURNING = 6,
};

// What an enemy heads for.
enum EnemyTargetCode : ketra::s32
{
    ETC_FIELD = 13,
    ETC_CASTLE = 14,
    ETC_NONE = 43,
};

// An enemy on the level map: a walker of one kind ("ogre", "birdman", "ent",
// "superent", "yeti", "golem", "supergolem"; any other text walks and
// fights as an ogre) that heads for a field of the player's and blocks it,
// or for the castle and back, fights the warriors that engage it and dies
// under blows and tower shots.  The enemy controller creates, drives and
// removes it; its look is the kind's template with the parts "worker",
// "timing" (a control whose template holds "full"), "shadow", "frost",
// "zone", "g1" and "n1".
//
// Damage and kills: whoever hurts an enemy calls takeDamage; when it answers
// true the enemy is dead (or was already dying) and the kill is counted with
// the warrior controller's countKill (enemy), which counts each enemy once
// however many hits report its death.
class GEnemyNode : public GPeopleNode
{
    KETRA_TYPE_IDENTITY(TypeIds::EnemyNode, GPeopleNode, "GEnemyNode", "GEnemyNode")
public:
    GEnemyNode(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
               ketra::scene::CSceneManager* sceneManager);
    ~GEnemyNode() override;
    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;

    // A blow or a shot: true when the enemy dies from it or is already
    // dying (its health is then left as it is).  Dying unblocks the field
    // this enemy blocks and no other.
    bool takeDamage(ketra::s32 damage);
    // Frost: half speed for 4000 ms; a second frost renews the time only.
    void freeze();
    void unfreeze();
    // False while dying or while a warrior is on its way ("g1" shown).
    bool canBeAttacked() const;
    // A warrior engages it: it turns to face him and fights.
    void startFight(const ketra::core::stringc& attackerDirection);

    const ketra::core::stringc& getKindName() const { return m_kind; }
    ketra::s32 getState() const { return m_state; }
    ketra::s32 getSavedState() const { return m_savedState; }
    ketra::s32 getHealth() const { return m_health; }
    ketra::s32 getMaxHealth() const { return m_maxHealth; }
    ketra::s32 getDamage() const { return m_damage; }
    bool isSuper() const { return m_super; }
    bool isDying() const { return m_state == ES_DYING; }
    bool isFrozen() const { return m_frostTimer != 0; }
    ketra::s32 getFrostTimer() const { return m_frostTimer; }
    ketra::s32 getTargetCode() const { return m_targetCode; }
    GFieldNode* getTargetField() const { return m_target; }
    bool holdsField() const { return m_holdsField; }
    ketra::s32 getFromPoint() const { return m_from; }
    ketra::s32 getToPoint() const { return m_to; }
    ketra::s32 getSpawnIndex() const { return m_spawnIndex; }
    ketra::s32 getAtTargetTimer() const { return m_atTargetTimer; }
    ketra::s32 getDeathTimer() const { return m_deathTimer; }
    GWarriorNode* getOpponent() const { return m_opponent; }
    void setOpponent(GWarriorNode* warrior) { m_opponent = warrior; }
    // The kill is counted once (see GWarriorController::countKill): true
    // the first time only.
    bool takeKillCount()
    {
        if (m_killCounted)
            return false;
        m_killCounted = true;
        return true;
    }
    bool isKillCounted() const { return m_killCounted; }
    // The kind text; the controller sets it at spawn.
    void setKindName(const ketra::core::stringc& kind) { m_kind = kind; }
    ketra::scene::CSoundNode* getSoundNode() const { return m_sound.get(); }
    // Starts the kind's own cue (the warrior controller's refusal).
    void playOwnSound();

private:
    friend class GEnemyController;
    // Hidden while the walker crosses a teleport (it then runs at the
    // teleport's pace and keeps its own in the walker's saved speed).
    bool isInTransit() const;

    ketra::s32 m_deathTimer = 0;
    ketra::s32 m_state = ES_WALKING;
    ketra::s32 m_savedState = ES_WALKING;
    ketra::s32 m_from = 0;
    ketra::s32 m_to = 0;
    ketra::s32 m_afterField = 0;
    ketra::s32 m_spawnIndex = 0;
    ketra::s32 m_health = 100;
    ketra::s32 m_maxHealth = 100;
    ketra::s32 m_hitTimer = 0;
    ketra::s32 m_frostTimer = 0;
    ketra::core::stringc m_kind;
    ketra::s32 m_damage = 12;
    bool m_super = false;
    GFieldNode* m_target = nullptr;
    ketra::s32 m_targetCode = ETC_NONE;
    ketra::core::vector3df m_barReference;
    ketra::scene::CSpriteNode* m_bar = nullptr;
    ketra::s32 m_atTargetTimer = 0;
    GWarriorNode* m_opponent = nullptr;
    ketra::core::stringc m_workDirection;
    ketra::s32 m_soundCountdown = 0;
    ketra::core::ref_ptr<ketra::scene::CSoundNode> m_sound;
    ketra::core::stringc m_preFightDirection;
    // The pace before frost, kept apart from the walker's saved speed that
    // the teleport uses.
    ketra::f32 m_frostSpeed = 1.0f;
    bool m_killCounted = false;
    // This enemy has blocked its target field and not left it since.
    bool m_holdsField = false;
};
} // namespace game
