#pragma once

#include "game/objects/ObjectNode.h"

namespace ketra::audio
{
class CSoundCue;
}

namespace game
{
// A swamp across a route.  A sun cloud dries it: it stays in the way while
// the sun works (10 s, with its steam and its sound) and is dry for good
// when the effect ends.  On the levels that say so it is rain-ready
// instead: rain, with no enemy alive, grows the great tree over it at once.
// A swamp takes one effect only.
class GObjectSwampNode : public GObjectNode
{
    KETRA_TYPE_IDENTITY(TypeIds::ObjectSwampNode, GObjectNode, "GObjectSwampNode", "GObjectSwampNode")

public:
    GObjectSwampNode(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                     ketra::scene::CSceneManager* sceneManager);
    ~GObjectSwampNode() override;
    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;

    bool update(ketra::u32 elapsedMs) override;
    void init(GLevelServices* scene) override;
    bool applyWeather(GWeatherNode* cloud, const ketra::core::vector3df& point) override;
    void previewWeather(GWeatherNode* cloud, const ketra::core::vector3df& point, bool dragging) override;
    void setFocused(bool focused) override;
    void showHint() override;

    void setRainReady(bool rainReady) { m_rainReady = rainReady; }
    bool isRainReady() const { return m_rainReady; }
    bool isReady() const { return m_ready; }

private:
    bool enemyAlive() const;
    void stopSound();

    bool m_ready = true;
    ketra::core::ref_ptr<ketra::audio::CSoundCue> m_sound;
    bool m_rainReady = false;
};
} // namespace game
