#pragma once

#include "game/objects/PricedObject.h"

namespace game
{
// A broken bridge: a worker repairs it for 5 wood in 10 seconds; the
// repaired bridge stays on the map without input and counts as a repair.
class GObjectBridgeNode : public GPricedObjectOf<GObjectBridgeNode, kBridgeTraits>
{
    KETRA_TYPE_IDENTITY(TypeIds::ObjectBridgeNode, GObjectNode, "GObjectBridgeNode", "GObjectBridgeNode")

public:
    using GPricedObjectOf::GPricedObjectOf;

    void init(GLevelServices* scene) override;
    void onWorkStarted() override;
    // The work is done: the bridge is shown repaired, takes no more input and
    // counts one repair.  Nothing on a bridge already repaired.
    void repair();

    const char* titleKey() const override;
};
} // namespace game
