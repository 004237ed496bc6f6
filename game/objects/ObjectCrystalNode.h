#pragma once

#include "game/objects/ThreeWorkerSite.h"

namespace game
{
// A crystal that the workers repair for twenty units of gold.  Once
// repaired it no longer stands in the way, every field grows back, and it
// takes sun clouds one at a time: each one, after 3000 ms, grows every
// field back again.
class GObjectCrystalNode : public GThreeWorkerSite
{
    KETRA_TYPE_IDENTITY(TypeIds::ObjectCrystalNode, GObjectNode, "GObjectCrystalNode", "GObjectCrystalNode")

public:
    static const SSiteTraits kTraits;

    GObjectCrystalNode(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                       ketra::scene::CSceneManager* sceneManager);
    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;

    bool update(ketra::u32 elapsedMs) override;
    bool applyWeather(GWeatherNode* cloud, const ketra::core::vector3df& point) override;
    void setFocused(bool focused) override;
    bool onClick() override;

protected:
    void complete() override;

private:
    void restoreFields();
};
} // namespace game
