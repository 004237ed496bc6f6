/*
 * Asks whether one player should really be deleted and, on Yes, deletes that player. The caller
 * hands over the player's index, which both picks the name shown in the question and selects the
 * profile to remove. Each navigation looks the two buttons up again, and the update then focuses
 * whichever lies under the pointer. Yes removes saved files and profile, saves the remaining
 * players and tells the user if that save has something to report; No and Escape only go back.
 */
#include "game/shell/DeletePlayerScene.h"

#include "engine/content/Dictionary.h"
#include "engine/core/Cursor.h"
#include "engine/core/KeyCodes.h"
#include "engine/core/Logger.h"
#include "engine/device/KetraDevice.h"
#include "engine/gui/ButtonNode.h"
#include "engine/io/ProfileManager.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TextNode.h"
#include "game/shell/GameController.h"
#include "game/shell/PlayerScenesSupport.h"
#include "game/shell/ProfileNotices.h"
#include "game/shell/ShellSupport.h"

using namespace ketra;

namespace game
{
GDeletePlayerScene::GDeletePlayerScene(const content::SContentRef& ref, scene::CBaseNode* parent,
                                       scene::CSceneManager* sceneManager)
    : GBaseScene(ref, parent, sceneManager)
{
}

scene::CBaseNode* GDeletePlayerScene::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

// The question is rewritten at once, so the name on screen and the profile that Yes removes come
// from the same index. A negative index stands for no player.
void GDeletePlayerScene::setPlayerIndex(s32 index)
{
    m_playerIndex = index;
    showQuestion();
}

// Without the text node, the profile or the dictionary the text stays as it was.
void GDeletePlayerScene::showQuestion()
{
    auto* question = scene::nodeCast<scene::CTextNode>(players::child(players::sceneRoot(this), "Question"));
    if (!question)
        return;
    CProfileManager* profiles = players::profileManager();
    // The sign is tested before the cast: -1 as an unsigned 32-bit value would be 4294967295.
    const CProfile* profile =
        profiles && m_playerIndex >= 0 ? profiles->getProfile(static_cast<u32>(m_playerIndex)) : nullptr;
    const IDictionary* dictionary = getEngineRegistry() ? getEngineRegistry()->getDictionary() : nullptr;
    if (!profile || !dictionary)
        return;
    // The text node reads "%key%" references out of its text: a name with
    // "%" in it must come through as typed.
    question->setText(players::escapeForDisplay(dictionary->formatText("DeletePlayer_Question", profile->getName())));
}

bool GDeletePlayerScene::update(u32)
{
    GGameController* controller = GGameController::getInstance();
    CKetraDevice* device = controller ? controller->getDevice() : nullptr;
    ICursor* cursor = device ? device->getCursorControl() : nullptr;
    if (!cursor || m_hoverButtons.empty())
        return true;
    // Only the buttons the scene file has are focused by the pointer.
    core::array<scene::CControlNode*> controls;
    for (u32 i = 0; i < m_hoverButtons.size(); ++i)
        if (m_hoverButtons[i])
            controls.push_back(m_hoverButtons[i]);
    const core::position2di position = cursor->getPosition();
    focusNodesAtPoint(controls, core::vector2df(static_cast<f32>(position.x), static_cast<f32>(position.y)));
    return true;
}

bool GDeletePlayerScene::OnEventSceneNotifyNavigatePreview(CEventNodeSceneTransitionNotify* event)
{
    // Looked up again on every navigation, without adding the same button
    // twice.
    m_sceneContainer = scene::nodeCast<scene::CSceneNode>(players::sceneRoot(this));
    // Emptied even when the scene root is not found, so update() then has no buttons to focus and
    // returns early.
    m_hoverButtons.clear();
    if (m_sceneContainer)
    {
        for (const char* name : {"YesButton", "NoButton"})
            if (auto* button = scene::nodeCast<scene::CButtonNode>(players::child(m_sceneContainer, name)))
                m_hoverButtons.push_back(button);
    }
    if (GBaseScene::OnEventSceneNotifyNavigatePreview(event))
        return true;
    // Only a forward arrival at this dialog is reported as handled; leaving it, or coming back to
    // it, yields false.
    return event && event->arriving == this && event->forward;
}

bool GDeletePlayerScene::OnEventSceneNotifyNavigateComplete(CEventNodeSceneTransitionA* event)
{
    return GBaseScene::OnEventSceneNotifyNavigateComplete(event);
}

void GDeletePlayerScene::goBack()
{
    navigateBack(0, core::NameId("NavBackFrom"), core::NameId("NoTransTo"));
}

bool GDeletePlayerScene::OnEventSceneNotifyPress(CEventNodeButtonNotify* event)
{
    if (GBaseScene::OnEventSceneNotifyPress(event))
        return true;
    const scene::CBaseNode* pressed = event ? event->control : nullptr;
    if (!pressed)
        return false;
    if (pressed->getName() == core::NameId("NoButton"))
    {
        goBack();
        return true;
    }
    if (pressed->getName() == core::NameId("YesButton"))
    {
        CProfileManager* profiles = players::profileManager();
        if (profiles && m_playerIndex >= 0)
        {
            const u32 index = static_cast<u32>(m_playerIndex);
            // The saved files go first, because finding them takes the profile, which must still
            // be in the list; removeProfile() follows by index.
            if (CProfile* profile = profiles->getProfile(index))
            {
                if (GGameController* controller = GGameController::getInstance())
                    controller->deleteSavedFiles(profile);
            }
            profiles->removeProfile(index);
        }
        // With no profile manager nothing was changed, so the outcome counts as saved.
        const notices::ESaveOutcome outcome = profiles ? notices::saveProfile(profiles) : notices::ESaveOutcome::SAVED;
        if (outcome == notices::ESaveOutcome::FAILED)
            CLogger::getInstance()->log("Delete player: the players could not be saved; they are tried again at the "
                                        "next change and at exit",
                                        LOG_WARNING);
        const core::stringw notice =
            notices::saveOutcomeText(outcome, "DeletePlayer_SaveFailed", "DeletePlayer_KeptForThisRun", profiles);
        if (!notice.isEmpty())
        {
            // Told over the player selection this dialog goes back to, once
            // it is there; over this dialog when there is none (OK then
            // leads back).
            if (!dynamic_cast<GBaseScene*>(getOpenedFrom()))
            {
                // Captures nothing and looks up the scene in front when it runs, so it holds no
                // pointer to a dialog that may be gone by then. If another kind of scene is in
                // front, the cast gives null and nothing happens.
                const auto leave = [] {
                    GGameController* game = GGameController::getInstance();
                    scene::CSceneManager* manager = game ? game->getSceneManager() : nullptr;
                    if (auto* dialog = dynamic_cast<GDeletePlayerScene*>(manager ? manager->getCurrentScene() : nullptr))
                        dialog->goBack();
                };
                // Once the notice is open the dialog must stay beneath it, and going back is left
                // to the callback. If it cannot be opened, control falls through to goBack()
                // below, so the player is not stuck here.
                if (shell::openNotice(this, notice, leave))
                    return true;
            }
            else if (GGameController* controller = GGameController::getInstance())
                controller->tell(notice);
        }
        goBack();
        return true;
    }
    return false;
}

bool GDeletePlayerScene::onKeyUp(CEventInputKeyUp* event)
{
    // The base scene gets the key first; Escape counts here only if it was not taken there, and
    // then acts like No.
    if (GBaseScene::onKeyUp(event))
        return true;
    if (event && event->key == KEY_ESCAPE)
    {
        goBack();
        return true;
    }
    return false;
}
} // namespace game
