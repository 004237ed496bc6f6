#pragma once

#include "game/objects/PricedObject.h"

namespace game
{
// A closed box on a route: a worker opens it for 3 food in 3 seconds; the
// open box stays on the map without input.
class GObjectBoxNode : public GPricedObjectOf<GObjectBoxNode, kBoxTraits>
{
    KETRA_TYPE_IDENTITY(TypeIds::ObjectBoxNode, GObjectNode, "GObjectBoxNode", "GObjectBoxNode")

public:
    using GPricedObjectOf::GPricedObjectOf;

    void onWorkStarted() override;
    // The work is done: the box is shown open and takes no more input.
    // Nothing on a box already open.
    void open();
};
} // namespace game
