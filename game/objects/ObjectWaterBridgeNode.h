#pragma once

#include "game/objects/ObjectNode.h"

namespace game
{
// A floating bridge lying low in a dry bed.  A rain cloud raises the water
// under it (8 s, with its sound); when the effect ends the bridge is up and
// the way open, and a further rain is refused.
class GObjectWaterBridgeNode : public GObjectNode
{
    KETRA_TYPE_IDENTITY(TypeIds::ObjectWaterBridgeNode, GObjectNode, "GObjectWaterBridgeNode",
                        "GObjectWaterBridgeNode")

public:
    GObjectWaterBridgeNode(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                           ketra::scene::CSceneManager* sceneManager);
    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;

    bool update(ketra::u32 elapsedMs) override;
    void init(GLevelServices* scene) override;
    bool applyWeather(GWeatherNode* cloud, const ketra::core::vector3df& point) override;
    void previewWeather(GWeatherNode* cloud, const ketra::core::vector3df& point, bool dragging) override;
    void setFocused(bool focused) override;
    void showHint() override;

    bool isOpen() const { return m_open; }

private:
    // The level point of the "pos" part, 25 pixels lower.
    ketra::core::vector2df bubblePoint();

    bool m_open = false;
};
} // namespace game
