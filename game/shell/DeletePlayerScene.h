#pragma once

#include "engine/core/Array.h"
#include "game/shell/BaseScene.h"

namespace ketra::scene
{
class CButtonNode;
class CControlNode;
} // namespace ketra::scene

namespace game
{
// Asks before a player is deleted, naming the player in its "Question".
// "YesButton" deletes the player at the index it was given (its saved games
// too), saves and goes back; a save that did not reach the disk is told over
// the scene it goes back to.  "NoButton" and Escape go back without a change.
// The button under the pointer shows its focus look.
class GDeletePlayerScene : public GBaseScene
{
    KETRA_NODE_TYPE_IDENTITY(TypeIds::DeletePlayerScene, GBaseScene, "GDeletePlayerScene")

public:
    GDeletePlayerScene(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                       ketra::scene::CSceneManager* sceneManager);

    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;
    bool update(ketra::u32 elapsedMs) override;
    bool onKeyUp(ketra::CEventInputKeyUp* event) override;

    bool OnEventSceneNotifyNavigatePreview(ketra::CEventNodeSceneTransitionNotify* event) override;
    // Goes back once the notice told over this dialog is closed.
    bool OnEventSceneNotifyNavigateComplete(ketra::CEventNodeSceneTransitionA* event) override;
    bool OnEventSceneNotifyPress(ketra::CEventNodeButtonNotify* event) override;

    // The player the question is about; its text names them.
    void setPlayerIndex(ketra::s32 index);
    ketra::s32 getPlayerIndex() const { return m_playerIndex; }

private:
    void goBack();
    void showQuestion();

    ketra::scene::CSceneNode* m_sceneContainer = nullptr;
    ketra::core::array<ketra::scene::CButtonNode*> m_hoverButtons;
    ketra::s32 m_playerIndex = 0;
};
} // namespace game
