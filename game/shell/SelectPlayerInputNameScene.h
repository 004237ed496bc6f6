#pragma once

#include "game/shell/BaseScene.h"

namespace ketra::scene
{
class CControlNode;
class CEditNode;
class CTextNode;
} // namespace ketra::scene

namespace game
{
// The name of a new player: the player types it into "EditNode"; "NameText"
// holds the name that will be stored, and "OkButton" is enabled while the
// name is not empty and no player has exactly that name.  OK or Enter
// create the player (not made active) and go back; "CancelButton" goes back.
class GSelectPlayerInputNameScene : public GBaseScene
{
    KETRA_NODE_TYPE_IDENTITY(TypeIds::SelectPlayerInputNameScene, GBaseScene, "GSelectPlayerInputNameScene")

public:
    GSelectPlayerInputNameScene(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                                ketra::scene::CSceneManager* sceneManager);

    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;
    void onLoaded() override;
    bool update(ketra::u32 elapsedMs) override;
    // Key-downs that reach the scene are taken (no arrow-key focus moves).
    bool onKeyDown(ketra::CEventInputKeyDown* event) override;
    bool onKeyUp(ketra::CEventInputKeyUp* event) override;

    bool OnEventSceneNotifyNavigatePreview(ketra::CEventNodeSceneTransitionNotify* event) override;
    bool OnEventSceneNotifyPress(ketra::CEventNodeButtonNotify* event) override;
    bool OnEventSceneNotifyValueChanged(ketra::CEventNodeValueChanged* event) override;

    // Adds the player of the name shown, saves and goes back.
    void createPlayer();
    // The name that would be stored.
    ketra::core::stringw getName() const;
    // Not empty and not the name of an existing player (exact compare).
    static bool isAcceptableName(const ketra::core::stringw& name);

private:
    ketra::scene::CEditNode* editNode() const;

    ketra::scene::CTextNode* m_nameText = nullptr;
    // The line above the field: the prompt, or why the last OK failed.
    ketra::scene::CTextNode* m_prompt = nullptr;
    ketra::scene::CControlNode* m_okButton = nullptr;
};
} // namespace game
