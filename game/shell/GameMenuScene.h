#pragma once

#include "game/shell/BaseScene.h"

namespace game
{
// The pause menu of a level, opened over the level scene.  "ResumeButton",
// Escape and Enter go back to the level; the other buttons open a scene
// over the menu: the options, the achievements, or the confirmations for
// the main menu, a restart and quitting.  The level stands still meanwhile,
// because its scene task stops while it is not the scene shown.
class GGameMenuScene : public GBaseScene
{
    KETRA_NODE_TYPE_IDENTITY(TypeIds::GameMenuScene, GBaseScene, "GGameMenuScene")

public:
    GGameMenuScene(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                   ketra::scene::CSceneManager* sceneManager);

    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;
    // Binds "Scene".
    void onLoaded() override;
    // Does nothing: the time in scene is not counted.
    bool update(ketra::u32 elapsedMs) override;

    bool OnEventSceneNotifyNavigatePreview(ketra::CEventNodeSceneTransitionNotify* event) override;
    bool OnEventSceneNotifyNavigateComplete(ketra::CEventNodeSceneTransitionA* event) override;
    bool OnEventSceneNotifyPress(ketra::CEventNodeButtonNotify* event) override;
    bool OnEventSceneNotifyHover(ketra::CEventNodeHoveredNotify* event) override;

    ketra::scene::CSceneNode* getSceneRoot() const { return m_sceneRoot; }

private:
    ketra::scene::CSceneNode* m_sceneRoot = nullptr;
};
} // namespace game
