#pragma once

#include "engine/core/RefPtr.h"
#include "engine/core/Vector3d.h"
#include "game/objects/BossSupport.h"

namespace game
{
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
class GObjectDragonNode : public GBossNode
{
    KETRA_TYPE_IDENTITY(TypeIds::ObjectDragonNode, GObjectNode, "GObjectDragonNode", "GObjectDragonNode")
public:
    static const SBossTraits kTraits;

    GObjectDragonNode(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                      ketra::scene::CSceneManager* sceneManager);
    ~GObjectDragonNode() override;
    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;

    void init(GLevelServices* scene) override;

    GTowerNode* getTargetTower() const { return m_targetTower.get(); }

protected:
    bool chooseTarget(ketra::core::vector3df& aim) override;
    void land() override;

private:
    // The aimed tower when it is still one of the level's buildings.
    GTowerNode* liveTargetTower() const;

    ketra::core::ref_ptr<GTowerNode> m_targetTower;
};
} // namespace game
