/*
 * Keeps the option controls and the stored settings in step. Arriving at the scene fills the
 * controls from the shared and the player's profile; after that a slider move or button press
 * writes to the profile, saves it and lets the controller apply the settings that need it. The
 * scene has no flags of its own for the on/off options: a button's template is the state, and
 * toggling reads it back. The sliders, the tutorial and back buttons and the notice are bound in
 * onLoaded, but the full screen and cursor buttons only on arrival, so those two are null before
 * the first visit. Each save ends by refreshing the notice.
 */
#include "game/shell/OptionsScene.h"

#include "engine/core/KeyCodes.h"
#include "engine/core/Logger.h"
#include "engine/device/KetraDevice.h"
#include "engine/device/VideoModeList.h"
#include "engine/gui/ButtonNode.h"
#include "engine/gui/SliderNode.h"
#include "engine/io/Profile.h"
#include "engine/io/ProfileManager.h"
#include "engine/scene/TextNode.h"
#include "game/shell/SoundCueIds.h"
#include "game/shell/GameController.h"
#include "game/shell/ProfileNotices.h"
#include "game/shell/ShellSupport.h"

using namespace ketra;

namespace game
{
namespace
{
// Built on the first call and then reused, so setOnOffLook and isOn compare against the same name.
const core::NameId& onTemplate()
{
    static const core::NameId name("OnOffBlueButton");
    return name;
}

const core::NameId& offTemplate()
{
    static const core::NameId name("OnOffRedButton");
    return name;
}

// A missing child and a child of another type both come back as null, and only the second is
// logged here. Users of the bound pointers therefore have to test them.
template <class T>
T* controlUnder(scene::CBaseNode* root, const char* name)
{
    scene::CBaseNode* node = shell::requireChild(root, name);
    T* control = scene::nodeCast<T>(node);
    if (node && !control)
        CLogger::getInstance()->log(core::stringw(u"Options: \"") + core::stringw(name) + u"\" is a " +
                                        node->getClassName() + u", not the control it should be",
                                    LOG_WARNING);
    return control;
}

void warnNoPlayer(const char* what)
{
    CLogger::getInstance()->log(core::stringc("Options: no active player, ") + what + " left as it is", LOG_WARNING);
}
} // namespace

GOptionsScene::GOptionsScene(const content::SContentRef& ref, scene::CBaseNode* parent,
                             scene::CSceneManager* sceneManager)
    : GBaseScene(ref, parent, sceneManager)
{
}

GOptionsScene::~GOptionsScene()
{
    CLogger::getInstance()->log(">>>>>>>Options destruct", LOG_INFO);
}

scene::CBaseNode* GOptionsScene::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

void GOptionsScene::onLoaded()
{
    GBaseScene::onLoaded();
    scene::CBaseNode* root = shell::sceneRoot(this);
    // Without a root the controls stay null, which the handlers allow for.
    if (!root)
        return;
    m_soundSlider = controlUnder<scene::CSliderNode>(root, "SoundSlider");
    m_musicSlider = controlUnder<scene::CSliderNode>(root, "MusicSlider");
    m_tutorialButton = controlUnder<scene::CButtonNode>(root, "TutorialButton");
    m_backButton = controlUnder<scene::CButtonNode>(root, "BackButton");
    // Looked up with a plain findChild: when it is absent, showSaveNotice sends its text to the
    // log instead.
    m_saveNotice = scene::nodeCast<scene::CTextNode>(root->findChild(core::NameId("SaveNotice"), 1));
}

// An empty text means there is nothing to report: it hides the notice, or does nothing at all when
// the scene has none.
void GOptionsScene::showSaveNotice(const core::stringw& text)
{
    if (!m_saveNotice)
    {
        if (!text.isEmpty())
            CLogger::getInstance()->log(core::stringw(u"Options: no \"SaveNotice\" to say: ") + text, LOG_WARNING);
        return;
    }
    m_saveNotice->setText(shell::escapeDictionaryText(text));
    m_saveNotice->setVisible(!text.isEmpty());
}

void GOptionsScene::saveChange(CProfile* profile)
{
    // The outcome is turned into text whether or not the save worked, so a message left by an
    // earlier failure is replaced by the result of this one.
    const notices::ESaveOutcome outcome = notices::saveProfile(shell::profileManager(), profile);
    if (outcome == notices::ESaveOutcome::FAILED)
        CLogger::getInstance()->log("Options: the change could not be saved; it is tried again at the next change "
                                    "and at exit",
                                    LOG_WARNING);
    // The line has no room for the folder's path: the cause alone.
    showSaveNotice(notices::saveOutcomeText(outcome, "Options_SaveFailed", "Options_KeptForThisRun",
                                            shell::profileManager(), false));
}

bool GOptionsScene::update(u32)
{
    return true;
}

// Sets the template and the mark together, because isOn looks only at the template while the
// player also sees the mark.
void GOptionsScene::setOnOffLook(scene::CButtonNode* button, bool on)
{
    if (!button)
        return;
    button->setTemplateName(on ? onTemplate() : offTemplate());
    if (scene::CBaseNode* mark = shell::requireChild(button, "g"))
        mark->setVisible(on);
}

// A null button counts as off.
bool GOptionsScene::isOn(const scene::CButtonNode* button)
{
    return button && button->getTemplateName() == onTemplate();
}

bool GOptionsScene::OnEventSceneNotifyNavigatePreview(CEventNodeSceneTransitionNotify* event)
{
    if (GBaseScene::OnEventSceneNotifyNavigatePreview(event))
        return true;
    if (!event || event->arriving != this)
        return false;
    scene::CBaseNode* root = shell::sceneRoot(this);
    // Bound again on each arrival, and before the values below are shown on them.
    m_fullscreenButton = root ? controlUnder<scene::CButtonNode>(root, "FullscreenButton") : nullptr;
    m_cursorButton = root ? controlUnder<scene::CButtonNode>(root, "CursorButton") : nullptr;

    CProfileManager* profiles = shell::profileManager();
    // A change the disk refused earlier is still owed.
    showSaveNotice(
        profiles && profiles->hasUnsavedChanges()
            ? notices::saveOutcomeText(notices::ESaveOutcome::FAILED, "Options_SaveFailed", "", profiles, false)
            : core::stringw());
    // Without the shared profile the full screen button keeps the look it had.
    if (CProfile* global = profiles ? profiles->getUserGlobalProfile() : nullptr)
        setOnOffLook(m_fullscreenButton, global->getBool("FullScreen"));
    if (CProfile* player = shell::activeProfile())
    {
        if (m_soundSlider)
            m_soundSlider->setValue(player->getFloat("SoundVolume"));
        if (m_musicSlider)
            m_musicSlider->setValue(player->getFloat("MusicVolume"));
        setOnOffLook(m_cursorButton, player->getBool("WindowsCursor"));
        setOnOffLook(m_tutorialButton, player->getBool("TutorialActive"));
    }
    else
        warnNoPlayer("the player's options are");
    return true;
}

// Puts the value into the profile before applyVolumes is called, as that call is handed neither
// key nor value. A failed save does not stop the volume from being applied; it only shows the
// notice.
void GOptionsScene::storeVolume(const char* key, f32 value)
{
    CProfile* player = shell::activeProfile();
    if (!player)
    {
        warnNoPlayer(key);
        return;
    }
    player->setFloat(key, value);
    saveChange(player);
    if (GGameController* controller = GGameController::getInstance())
        controller->applyVolumes();
}

bool GOptionsScene::OnEventSceneNotifyValueChanged(CEventNodeValueChanged* event)
{
    if (GBaseScene::OnEventSceneNotifyValueChanged(event))
        return true;
    scene::CBaseNode* control = event ? event->control : nullptr;
    // A null control has to leave here: a slider that was not found is null too, so it would
    // compare equal below and then be dereferenced.
    if (!control)
        return false;
    if (control == m_soundSlider)
        storeVolume("SoundVolume", m_soundSlider->getValue());
    else if (control == m_musicSlider)
        storeVolume("MusicVolume", m_musicSlider->getValue());
    // The event is reported as not handled even after a volume was stored.
    return false;
}

void GOptionsScene::goBack()
{
    navigateBack(0, navBackFromTransition(), navBackToTransition());
}

// Flips full screen only when the desktop is more than 800 high. A 1280 by 800 desktop, or a
// missing device or mode list, opens the error scene and leaves button and profile alone; 1920 by
// 1080 goes on.
void GOptionsScene::toggleFullScreen()
{
    GGameController* controller = GGameController::getInstance();
    CKetraDevice* device = controller ? controller->getDevice() : nullptr;
    video::CVideoModeList* modes = device ? device->getVideoModeList() : nullptr;
    if (!modes || modes->getDesktopMode().height <= 800)
    {
        // A desktop this small is always played in full screen.
        shell::openOver(this, u"scenes/ScreenErrorScene.kscn", true, "NoTransTo", "NavTo");
        return;
    }
    const bool on = !isOn(m_fullscreenButton);
    setOnOffLook(m_fullscreenButton, on);
    CProfileManager* profiles = shell::profileManager();
    if (CProfile* global = profiles ? profiles->getUserGlobalProfile() : nullptr)
    {
        global->setBool("FullScreen", on);
        saveChange(global);
    }
    // The controller cannot be null here, since the mode list was reached through it. The call
    // comes last so that the profile already holds the new value.
    controller->updateWindowSize();
}

// The new value is the opposite of what the button shows, not of what the profile holds, so the
// button must have been filled on arrival. Without a player nothing changes and the result is
// false.
bool GOptionsScene::togglePlayerOption(scene::CButtonNode* button, const char* key)
{
    CProfile* player = shell::activeProfile();
    if (!player)
    {
        warnNoPlayer(key);
        return false;
    }
    const bool on = !isOn(button);
    setOnOffLook(button, on);
    player->setBool(key, on);
    saveChange(player);
    return true;
}

// The slider and the back button are known by name and end the event with true. The on/off buttons
// are known by pointer, and their presses are still reported as not handled.
bool GOptionsScene::OnEventSceneNotifyPress(CEventNodeButtonNotify* event)
{
    if (GBaseScene::OnEventSceneNotifyPress(event))
        return true;
    scene::CControlNode* pressed = event ? event->control : nullptr;
    if (!pressed)
        return false;
    if (pressed->getName() == core::NameId("SoundSlider"))
    {
        // A sample of the effect volume, restarted on every press.
        shell::playCue(SoundCueIds::Resource, false);
        return true;
    }
    if (pressed->getName() == core::NameId("BackButton"))
    {
        goBack();
        return true;
    }
    if (m_fullscreenButton && pressed == m_fullscreenButton)
        toggleFullScreen();
    else if (m_tutorialButton && pressed == m_tutorialButton)
        togglePlayerOption(m_tutorialButton, "TutorialActive");
    else if (m_cursorButton && pressed == m_cursorButton)
    {
        // The cursor is refreshed only if the option really changed, which it does not without an
        // active player.
        if (togglePlayerOption(m_cursorButton, "WindowsCursor"))
            if (GGameController* controller = GGameController::getInstance())
                controller->updateCursor();
    }
    return false;
}

// The base class sees the key first, so goBack runs only for a key it did not take.
bool GOptionsScene::onKeyUp(CEventInputKeyUp* event)
{
    if (GBaseScene::onKeyUp(event))
        return true;
    if (event && (event->key == KEY_ESCAPE || event->key == KEY_ENTER))
    {
        goBack();
        return true;
    }
    return false;
}
} // namespace game
