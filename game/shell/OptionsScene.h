#pragma once

#include "game/shell/BaseScene.h"

namespace ketra
{
class CProfile;
}

namespace ketra::scene
{
class CButtonNode;
class CSliderNode;
class CTextNode;
} // namespace ketra::scene

namespace game
{
// The options: the effect and music volumes (two sliders) and on/off
// buttons for full screen, the system cursor and the tutorial hints.  Every
// change is applied and saved at once.  Full screen belongs to the profile
// all players of the account share, the rest to the active player.  An
// on/off button is on exactly when its template is "OnOffBlueButton"; its
// child "g" shows only then.  A change that could not be saved is said in
// "SaveNotice" until a later change saves.
class GOptionsScene : public GBaseScene
{
    KETRA_NODE_TYPE_IDENTITY(TypeIds::OptionsScene, GBaseScene, "GOptionsScene")

public:
    GOptionsScene(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                  ketra::scene::CSceneManager* sceneManager);
    ~GOptionsScene() override;

    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;
    // Binds the sliders and the tutorial and back buttons under "Scene".
    void onLoaded() override;
    bool update(ketra::u32 elapsedMs) override;

    // Fills the controls from the profiles when this scene is opened.
    bool OnEventSceneNotifyNavigatePreview(ketra::CEventNodeSceneTransitionNotify* event) override;
    bool OnEventSceneNotifyPress(ketra::CEventNodeButtonNotify* event) override;
    // A moved slider is stored, saved and applied at once.
    bool OnEventSceneNotifyValueChanged(ketra::CEventNodeValueChanged* event) override;
    // Escape and Enter go back.
    bool onKeyUp(ketra::CEventInputKeyUp* event) override;

    // The template "OnOffBlueButton" (on) or "OnOffRedButton" (off), and
    // the child "g" shown only when on.  Nothing for a null button.
    static void setOnOffLook(ketra::scene::CButtonNode* button, bool on);
    static bool isOn(const ketra::scene::CButtonNode* button);

    ketra::scene::CSliderNode* getSoundSlider() const { return m_soundSlider; }
    ketra::scene::CSliderNode* getMusicSlider() const { return m_musicSlider; }
    ketra::scene::CButtonNode* getFullscreenButton() const { return m_fullscreenButton; }
    ketra::scene::CButtonNode* getCursorButton() const { return m_cursorButton; }
    ketra::scene::CButtonNode* getTutorialButton() const { return m_tutorialButton; }
    ketra::scene::CButtonNode* getBackButton() const { return m_backButton; }

private:
    void goBack();
    void toggleFullScreen();
    // Flips a player option shown by an on/off button and saves it.
    bool togglePlayerOption(ketra::scene::CButtonNode* button, const char* key);
    void storeVolume(const char* key, ketra::f32 value);
    // Saves the file that holds the profile and says on the scene when the
    // change did not reach the disk.
    void saveChange(ketra::CProfile* profile);
    void showSaveNotice(const ketra::core::stringw& text);

    ketra::scene::CSliderNode* m_soundSlider = nullptr;
    ketra::scene::CSliderNode* m_musicSlider = nullptr;
    ketra::scene::CButtonNode* m_fullscreenButton = nullptr;
    ketra::scene::CButtonNode* m_cursorButton = nullptr;
    ketra::scene::CButtonNode* m_tutorialButton = nullptr;
    ketra::scene::CButtonNode* m_backButton = nullptr;
    // "SaveNotice": why the last change was not saved; hidden while empty.
    ketra::scene::CTextNode* m_saveNotice = nullptr;
};
} // namespace game
