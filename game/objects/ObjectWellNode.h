#pragma once

#include "game/objects/ObjectNode.h"

namespace game
{
// A dry well overgrown by roots.  A worker sent to it chops the roots away
// (the castle's well job, 3 s); then a rain cloud fills it: it stays in the
// way while the rain works (10 s) and is done for good when the effect
// ends.  Rain on a well that still has its roots is refused.
class GObjectWellNode : public GObjectNode
{
    KETRA_TYPE_IDENTITY(TypeIds::ObjectWellNode, GObjectNode, "GObjectWellNode", "GObjectWellNode")

public:
    GObjectWellNode(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                    ketra::scene::CSceneManager* sceneManager);
    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;

    bool update(ketra::u32 elapsedMs) override;
    void init(GLevelServices* scene) override;
    bool applyWeather(GWeatherNode* cloud, const ketra::core::vector3df& point) override;
    void previewWeather(GWeatherNode* cloud, const ketra::core::vector3df& point, bool dragging) override;
    void setFocused(bool focused) override;
    void showHint() override;
    // Takes the job while the roots stand and no worker is on his way.
    bool onClick() override;

    // The castle's well job is done: the roots and the worker marker go.
    void clearRoots();
    bool hasRoots() const;
    bool isReady() const { return m_ready; }

private:
    bool m_ready = true;
};
} // namespace game
