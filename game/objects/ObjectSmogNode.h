#pragma once

#include "game/objects/ObjectNode.h"

namespace game
{
// Puffs of smog lying over a route.  A wind cloud dropped on any puff
// blows them all away: the way is clear at the moment the wind is
// dropped, and the cloud's short effect ends on the next updates.
class GObjectSmogNode : public GObjectNode
{
    KETRA_TYPE_IDENTITY(TypeIds::ObjectSmogNode, GObjectNode, "GObjectSmogNode", "GObjectSmogNode")

public:
    GObjectSmogNode(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                    ketra::scene::CSceneManager* sceneManager);
    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;

    bool update(ketra::u32 elapsedMs) override;
    void init(GLevelServices* scene) override;
    bool applyWeather(GWeatherNode* cloud, const ketra::core::vector3df& point) override;
    // Smog shows no text: hovering it only hides the bubble.
    void setFocused(bool focused) override;

private:
    // The node whose children are the puffs: the template instance, or the
    // node itself when the level spells its puffs out.
    ketra::scene::CBaseNode* puffs() const;
};
} // namespace game
