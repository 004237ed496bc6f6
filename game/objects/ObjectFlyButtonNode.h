#pragma once

#include "game/objects/ObjectNode.h"

namespace game
{
// A switch the level's own animation flips: it stops blocking as soon as
// its image reaches the state "stop_down".
class GObjectFlyButtonNode : public GObjectNode
{
    KETRA_TYPE_IDENTITY(TypeIds::ObjectFlyButtonNode, GObjectNode, "GObjectFlyButtonNode", "GObjectFlyButtonNode")

public:

    GObjectFlyButtonNode(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                         ketra::scene::CSceneManager* sceneManager);
    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;

    bool update(ketra::u32 elapsedMs) override;
    void init(GLevelServices* scene) override;
    void setFocused(bool focused) override;
};
} // namespace game
