#pragma once

#include "game/objects/PricedObject.h"

namespace game
{
// A dam across a route: a worker breaks it for 6 food in 10 seconds, and the
// dam disappears.  The objectives count the broken ones.
class GObjectDamNode : public GPricedObjectOf<GObjectDamNode, kDamTraits>
{
    KETRA_TYPE_IDENTITY(TypeIds::ObjectDamNode, GObjectNode, "GObjectDamNode", "GObjectDamNode")

public:
    using GPricedObjectOf::GPricedObjectOf;

    const char* titleKey() const override;
};
} // namespace game
