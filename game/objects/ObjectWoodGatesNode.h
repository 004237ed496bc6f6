#pragma once

#include "game/objects/ThreeWorkerSite.h"

namespace game
{
// Wooden gates that the workers break for twenty units of food; the
// picture passes six stages.
class GObjectWoodGatesNode : public GThreeWorkerSite
{
    KETRA_TYPE_IDENTITY(TypeIds::ObjectWoodGatesNode, GObjectNode, "GObjectWoodGatesNode", "GObjectWoodGatesNode")

public:
    static const SSiteTraits kTraits;

    GObjectWoodGatesNode(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                         ketra::scene::CSceneManager* sceneManager);
    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;

protected:
    void complete() override;
};
} // namespace game
