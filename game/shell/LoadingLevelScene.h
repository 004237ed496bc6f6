#pragma once

#include "engine/core/Array.h"
#include "game/shell/BaseScene.h"

namespace game
{
// A loading screen with a time-driven bar: over three seconds it loads six
// atlas collections into the controller, one every 500 ms, then replaces
// itself with the main menu.
class GLoadingLevelScene : public GBaseScene
{
    KETRA_NODE_TYPE_IDENTITY(TypeIds::LoadingLevelScene, GBaseScene, "GLoadingLevelScene")

public:
    GLoadingLevelScene(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                       ketra::scene::CSceneManager* sceneManager);
    ~GLoadingLevelScene() override;

    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;
    void onLoaded() override;
    bool update(ketra::u32 elapsedMs) override;

    bool OnEventSceneNotifyMessageBoxResult(ketra::CEventNodeScene48* event) override;
    bool OnEventSceneNotifyNavigatePreview(ketra::CEventNodeSceneTransitionNotify* event) override;
    bool OnEventSceneNotifyNavigateComplete(ketra::CEventNodeSceneTransitionA* event) override;

    ketra::f32 getElapsed() const { return m_elapsed; }
    ketra::f32 getTotal() const { return m_total; }
    ketra::u32 getNext() const { return m_next; }
    const ketra::core::array<ketra::core::stringw>& getCollectionNames() const { return m_names; }

private:
    ketra::scene::CBaseNode* m_emptyBar = nullptr;
    ketra::scene::CBaseNode* m_fillBar = nullptr;
    ketra::f32 m_elapsed = 0.0f;
    ketra::f32 m_total = 100.0f;
    ketra::u32 m_next = 0;
    ketra::core::array<ketra::core::stringw> m_names;
};
} // namespace game
