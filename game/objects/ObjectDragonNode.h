#pragma once

#include "engine/core/RefPtr.h"
#include "engine/core/Vector3d.h"
#include "game/objects/ObjectNode.h"

namespace ketra::scene
{
class CSpriteNode;
}

namespace game
{
class GFieldNode;
class GTowerNode;

// The dragon: a map object with 3000 health that throws a fireball every
// 10000 ms after its last launch (1500 ms to aim, 400 ms of flight) at the
// first tower that holds a cloud, whose cloud it ends, or else at a random
// free field, whose crop it ruins.  Towers hurt it; it cannot be clicked.
// Its parts are its own direct children: "worker", "bullet", "blast",
// "timing" (a control holding "full") and "hit".
//
// The tower it aims at is held with a reference and looked up again in the
// level's buildings when the fireball lands: the player may demolish it
// while the fireball flies.
class GObjectDragonNode : public GObjectNode
{
    KETRA_TYPE_IDENTITY(TypeIds::ObjectDragonNode, GObjectNode, "GObjectDragonNode", "GObjectDragonNode")
public:
    GObjectDragonNode(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                      ketra::scene::CSceneManager* sceneManager);
    ~GObjectDragonNode() override;
    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;

    bool update(ketra::u32 elapsedMs) override;
    void init(GLevelServices* scene) override;
    void setSelected(bool) override {}
    void setFocused(bool focused) override;

    // A hit: true when the dragon is dead after it or was already.
    bool takeDamage(ketra::s32 damage);

    ketra::s32 getHealth() const { return m_health; }
    void setHealth(ketra::s32 health) { m_health = health; }
    GFieldNode* getTargetField() const { return m_targetField; }
    GTowerNode* getTargetTower() const { return m_targetTower.get(); }
    const ketra::core::vector3df& getTarget() const { return m_target; }
    ketra::u32 getAttackCount() const { return m_attackCount; }
    ketra::u32 getLaunchCount() const { return m_launchCount; }
    ketra::u32 getExplosionCount() const { return m_explosionCount; }

private:
    void attack();
    void launchFireball();
    void explode();
    // The aimed tower when it is still one of the level's buildings.
    GTowerNode* liveTargetTower() const;

    ketra::core::vector3df m_target;
    GFieldNode* m_targetField = nullptr;
    ketra::core::ref_ptr<GTowerNode> m_targetTower;
    ketra::s32 m_health = 3000;
    ketra::u32 m_attackCount = 0;
    ketra::u32 m_explosionCount = 0;
    ketra::u32 m_launchCount = 0;
    ketra::core::vector3df m_barFull;
    ketra::scene::CSpriteNode* m_bar = nullptr;
};
} // namespace game
