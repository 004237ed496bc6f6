#pragma once

#include "game/objects/ObjectNode.h"
#include "game/objects/PricedObject.h"

namespace game
{
// A fallen tree across a route: a worker clears it for 3 gold in 10 seconds,
// and the tree disappears.
class GObjectDamTreeNode : public GObjectNode
{
    KETRA_TYPE_IDENTITY(TypeIds::ObjectDamTreeNode, GObjectNode, "GObjectDamTreeNode", "GObjectDamTreeNode")

public:
    static constexpr SObjectPrice kPrice{"gold", 3};

    GObjectDamTreeNode(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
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
