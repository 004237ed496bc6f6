#pragma once

#include <functional>

#include "game/shell/BaseScene.h"

namespace game
{
// A small confirmation shown over another scene.  One class serves every
// confirmation; the scene file decides which buttons it shows:
// "YesButton" ends the program, "ReplayButton" plays the current level
// again and "MainMenuButton" returns to the main menu (both through the
// intro), "NoButton" and Escape go back to the scene below unchanged.
class GQuitScene : public GBaseScene
{
    KETRA_NODE_TYPE_IDENTITY(TypeIds::QuitScene, GBaseScene, "GQuitScene")

public:
    GQuitScene(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
               ketra::scene::CSceneManager* sceneManager);

    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;
    bool update(ketra::u32 elapsedMs) override;

    bool OnEventSceneNotifyNavigatePreview(ketra::CEventNodeSceneTransitionNotify* event) override;
    bool OnEventSceneNotifyPress(ketra::CEventNodeButtonNotify* event) override;
    // Escape declines; Enter is not taken.
    bool onKeyUp(ketra::CEventInputKeyUp* event) override;

    // As a notice: what its "NoButton" (or Escape) leaves to do once the
    // scene below is in front again; done at once when there is no scene
    // below (the notice alone on the screen).
    void setAfterClosed(std::function<void()> action) { m_afterClosed = std::move(action); }

private:
    void decline();

    std::function<void()> m_afterClosed;
};
} // namespace game
