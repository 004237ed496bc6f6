#pragma once

#include "game/objects/PricedObject.h"

namespace game
{
// A dam across a route: a worker breaks it for 6 food in 10 seconds, and the
// dam disappears.  The objectives count the broken ones.
class GObjectDamNode : public GPricedObjectNode
{
    KETRA_TYPE_IDENTITY(TypeIds::ObjectDamNode, GObjectNode, "GObjectDamNode", "GObjectDamNode")

public:
    static const SPricedTraits kTraits;

    GObjectDamNode(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                  ketra::scene::CSceneManager* sceneManager);
    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;

    const char* titleKey() const override;
};
} // namespace game
