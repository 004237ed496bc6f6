#pragma once

#include "game/objects/PricedObject.h"

namespace game
{
// A fallen tree across a route: a worker clears it for 3 gold in 10 seconds,
// and the tree disappears.
class GObjectDamTreeNode : public GPricedObjectOf<GObjectDamTreeNode, kDamTreeTraits>
{
    KETRA_TYPE_IDENTITY(TypeIds::ObjectDamTreeNode, GObjectNode, "GObjectDamTreeNode", "GObjectDamTreeNode")

public:
    using GPricedObjectOf::GPricedObjectOf;
};
} // namespace game
