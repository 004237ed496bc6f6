#pragma once

#include "game/objects/ObjectNode.h"
#include "game/objects/PricedObject.h"

namespace game
{
// A dam across a route: a worker breaks it for 6 food in 10 seconds, and the
// dam disappears.  The objectives count the broken ones.
class GObjectDamNode : public GObjectNode
{
    KETRA_TYPE_IDENTITY(TypeIds::ObjectDamNode, GObjectNode, "GObjectDamNode", "GObjectDamNode")

public:
    static constexpr SObjectPrice kPrice{"food", 6};

    GObjectDamNode(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                   ketra::scene::CSceneManager* sceneManager);
    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;

    void init(GLevelServices* scene) override;
    void setFocused(bool focused) override;
    void showHint() override;
    bool onClick() override;

    // The dictionary key of the info bubble's title.
    const char* titleKey() const;
};
} // namespace game
