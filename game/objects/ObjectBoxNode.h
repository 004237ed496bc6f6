#pragma once

#include "game/objects/PricedObject.h"

namespace game
{
// A closed box on a route: a worker opens it for 3 food in 3 seconds; the
// open box stays on the map without input.
class GObjectBoxNode : public GPricedObjectNode
{
    KETRA_TYPE_IDENTITY(TypeIds::ObjectBoxNode, GObjectNode, "GObjectBoxNode", "GObjectBoxNode")

public:
    static const SPricedTraits kTraits;

    GObjectBoxNode(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                  ketra::scene::CSceneManager* sceneManager);
    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;

    void onWorkStarted() override;
    // The work is done: the box is shown open and takes no more input.
    // Nothing on a box already open.
    void open();
};
} // namespace game
