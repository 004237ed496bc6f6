#pragma once

#include "game/objects/PricedObject.h"

namespace game
{
// A fallen tree across a route: a worker clears it for 3 gold in 10 seconds,
// and the tree disappears.
class GObjectDamTreeNode : public GPricedObjectNode
{
    KETRA_TYPE_IDENTITY(TypeIds::ObjectDamTreeNode, GObjectNode, "GObjectDamTreeNode", "GObjectDamTreeNode")

public:
    static const SPricedTraits kTraits;

    GObjectDamTreeNode(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                      ketra::scene::CSceneManager* sceneManager);
    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;
};
} // namespace game
