#pragma once

#include "game/shell/BaseScene.h"

namespace ketra::scene
{
class CControlNode;
class CListNode;
} // namespace ketra::scene

namespace game
{
// The list of players: the player picks one and makes it the active player
// (OK, Enter or Escape), or opens the name entry for a new player (at most
// kMaxPlayers) or the confirmation that deletes the selected one.  It is
// left only by activating a player.
class GSelectPlayerScene : public GBaseScene
{
    KETRA_NODE_TYPE_IDENTITY(TypeIds::SelectPlayerScene, GBaseScene, "GSelectPlayerScene")

public:
    static constexpr ketra::u32 kMaxPlayers = 7;

    GSelectPlayerScene(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                       ketra::scene::CSceneManager* sceneManager);

    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;
    void onLoaded() override;
    bool update(ketra::u32 elapsedMs) override;
    bool onKeyUp(ketra::CEventInputKeyUp* event) override;

    bool OnEventSceneNotifyNavigatePreview(ketra::CEventNodeSceneTransitionNotify* event) override;
    bool OnEventSceneNotifyPress(ketra::CEventNodeButtonNotify* event) override;

    // Fills the rows with the players' names; selects the active player's
    // row when asked.
    void fillList(bool selectActive);
    // Makes the selected player the active one, saves, applies the player's
    // volumes and cursor and goes back (a save that did not reach the disk
    // is told over the scene it goes back to); nothing while no player is
    // active.
    void acceptSelection();

    ketra::scene::CListNode* getPlayersList() const { return m_playersList; }
    ketra::u32 getRememberedCount() const { return m_rememberedCount; }

private:
    void enableButtons(ketra::u32 count);
    bool openDeleteScene();

    ketra::u32 m_rememberedCount = 0;
    ketra::scene::CListNode* m_playersList = nullptr;
    ketra::scene::CControlNode* m_okButton = nullptr;
    ketra::scene::CControlNode* m_newPlayerButton = nullptr;
    ketra::scene::CControlNode* m_deletePlayerButton = nullptr;
};
} // namespace game
