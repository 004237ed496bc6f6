#pragma once

#include "game/objects/ThreeWorkerSite.h"

namespace game
{
class GFieldNode;

// An ent boss that the workers fell for twenty units of food.  While it
// stands it roots one of the level's fields every 25 seconds: the field
// loses its growth and its workers.  Its parts are its own children.
class GObjectEntBossNode : public GThreeWorkerSite
{
    KETRA_TYPE_IDENTITY(TypeIds::ObjectEntBossNode, GObjectNode, "GObjectEntBossNode", "GObjectEntBossNode")

public:
    static const SSiteTraits kTraits;

    GObjectEntBossNode(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                       ketra::scene::CSceneManager* sceneManager);
    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;
    bool update(ketra::u32 elapsedMs) override;
    void init(GLevelServices* scene) override;

    // Picks the field of the next rooting and plays the attack.
    void attackField();
    // Roots the picked field; a field an enemy holds is left alone.
    void rootTargetField();
    ketra::u32 getAttackTimer() const { return m_attackTimer; }
    GFieldNode* getTargetField() const { return m_targetField; }

protected:
    void complete() override;

private:
    ketra::u32 m_attackTimer = 0;
    GFieldNode* m_targetField = nullptr;
};
} // namespace game
