#pragma once

#include "game/shell/BaseScene.h"

namespace game
{
// The main menu: greets the active player, leads to the options, the
// credits, the quit dialog, the player selection and into the game (the
// cartoon on a player's first game, else the map of levels), plays the menu
// music and animates the chest ("sunduk") and the tree while the pointer is
// over them.  Opened without an active player, it stacks the player
// selection and the name entry over itself (and the profile error on top
// when the players' file or the shared settings file was found damaged,
// empty or unreadable).
class GChoiceLevelScene : public GBaseScene
{
    KETRA_NODE_TYPE_IDENTITY(TypeIds::ChoiceLevelScene, GBaseScene, "GChoiceLevelScene")

public:
    GChoiceLevelScene(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                      ketra::scene::CSceneManager* sceneManager);
    ~GChoiceLevelScene() override;

    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;
    // Binds "Scene" and writes the greeting.
    void onLoaded() override;
    // The scene's own task counts nothing.
    bool update(ketra::u32 elapsedMs) override;

    bool OnEventSceneNotifyNavigatePreview(ketra::CEventNodeSceneTransitionNotify* event) override;
    bool OnEventSceneNotifyNavigateComplete(ketra::CEventNodeSceneTransitionA* event) override;
    bool OnEventSceneNotifyPress(ketra::CEventNodeButtonNotify* event) override;
    bool OnEventSceneNotifyHover(ketra::CEventNodeHoveredNotify* event) override;
    bool OnEventSceneNotifyUnhover(ketra::CEventNodeUnhoveredNotify* event) override;
    // Escape opens the quit dialog, Enter the player selection; nothing else
    // (neither the base scene's nor the control's key handling runs).
    bool onKeyUp(ketra::CEventInputKeyUp* event) override;

    // "WelcomeText" under "Scene" gets the greeting with the active
    // player's name; without an active player it shows nothing.
    void updateGreeting();

    ketra::scene::CSceneNode* getSceneContainer() const { return m_sceneContainer; }

private:
    // "GameButton": the cartoon through the intro on the player's first
    // game (after the notice when its save did not reach the disk), else
    // the map of levels as the only scene.
    bool startGame();
    void openQuitDialog();
    // Tells the player, once a run, what the start found wrong with the
    // players' save file and the shared settings file; `frontTells`: the
    // scene in front can tell a waiting notice once it is back in front.
    void tellStartProfileProblem(bool frontTells);
    void playOnChild(ketra::scene::CBaseNode* node, const char* child, const char* state);
    // The scene file lost the way into the game or out of it (logged).
    bool isDamaged() const;

    ketra::scene::CSceneNode* m_sceneContainer = nullptr;
};
} // namespace game
