#pragma once

#include "game/objects/ObjectNode.h"

namespace game
{
// A tree bridge not yet grown across a river.  A rain cloud dropped on it
// grows the bridge: it stays in the way while the rain works (10 s) and is
// open for good when the effect ends.  It takes one effect only.
class GObjectTreeBridgeNode : public GObjectNode
{
    KETRA_TYPE_IDENTITY(TypeIds::ObjectTreeBridgeNode, GObjectNode, "GObjectTreeBridgeNode", "GObjectTreeBridgeNode")

public:
    GObjectTreeBridgeNode(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                          ketra::scene::CSceneManager* sceneManager);
    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;

    bool update(ketra::u32 elapsedMs) override;
    void init(GLevelServices* scene) override;
    bool applyWeather(GWeatherNode* cloud, const ketra::core::vector3df& point) override;
    void previewWeather(GWeatherNode* cloud, const ketra::core::vector3df& point, bool dragging) override;
    void setFocused(bool focused) override;
    void showHint() override;

    bool isReady() const { return m_ready; }

private:
    bool m_ready = true;
};
} // namespace game
