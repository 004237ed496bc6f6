#pragma once

#include "game/objects/ObjectNode.h"

namespace game
{
// Open water across a route.  A snow cloud freezes it: the level's ice
// sheet for this point ("ice" + the point id, a node of the level scene)
// spreads while the snow works (10 s), and the water can be crossed for
// good when the effect ends.  It takes one effect only.
class GObjectIceNode : public GObjectNode
{
    KETRA_TYPE_IDENTITY(TypeIds::ObjectIceNode, GObjectNode, "GObjectIceNode", "GObjectIceNode")

public:
    GObjectIceNode(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                   ketra::scene::CSceneManager* sceneManager);
    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;

    bool update(ketra::u32 elapsedMs) override;
    void init(GLevelServices* scene) override;
    bool applyWeather(GWeatherNode* cloud, const ketra::core::vector3df& point) override;
    void setFocused(bool focused) override;
    void showHint() override;

    bool isReady() const { return m_ready; }
    // The level's ice sheet of this point, or null when the level has none.
    ketra::scene::CBaseNode* findIceSheet() const;

private:
    // "pos" and "pos_w" belong to the node itself; its look may carry them
    // when the level does not.
    ketra::scene::CBaseNode* ownPart(const char* name) const;

    bool m_ready = true;
    bool m_sheetMissingLogged = false;
};
} // namespace game
