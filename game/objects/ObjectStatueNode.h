#pragma once

#include "game/objects/ThreeWorkerSite.h"

namespace game
{
// A statue that the workers repair for twenty units of food; a repaired
// statue counts as a repaired object.
class GObjectStatueNode : public GThreeWorkerSite
{
    KETRA_TYPE_IDENTITY(TypeIds::ObjectStatueNode, GObjectNode, "GObjectStatueNode", "GObjectStatueNode")

public:
    static const SSiteTraits kTraits;

    GObjectStatueNode(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                      ketra::scene::CSceneManager* sceneManager);
    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;

protected:
    void complete() override;
};
} // namespace game
