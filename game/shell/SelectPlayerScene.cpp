/*
 * Runs the screen where a player is chosen from the list of profiles. The profile manager holds
 * the players and the scene keeps no copy of them, so the rows are filled again each time the
 * scene is arrived at. The navigation event does this work: arriving fills the list and sets the
 * buttons, and leaving stores the count that a later return is compared with. Button presses and
 * key releases then lead to accepting the selection, opening the name entry or opening the
 * deletion question. Accepting sets the active player first, then saves, then applies volumes and
 * cursor, and goes back last.
 */
#include "game/shell/SelectPlayerScene.h"

#include "engine/content/ContentManager.h"
#include "engine/core/KeyCodes.h"
#include "engine/core/Logger.h"
#include "engine/core/RefPtr.h"
#include "engine/device/KetraDevice.h"
#include "engine/gui/ListNode.h"
#include "engine/io/Profile.h"
#include "engine/io/ProfileManager.h"
#include "game/shell/DeletePlayerScene.h"
#include "game/shell/GameController.h"
#include "game/shell/PlayerScenesSupport.h"
#include "game/shell/ProfileNotices.h"
#include "game/shell/ShellSupport.h"

using namespace ketra;

namespace game
{
namespace
{
const char16_t* const kDeletePlayerScene = u"scenes/DeletePlayerScene.kscn";
} // namespace

GSelectPlayerScene::GSelectPlayerScene(const content::SContentRef& ref, scene::CBaseNode* parent,
                                       scene::CSceneManager* sceneManager)
    : GBaseScene(ref, parent, sceneManager)
{
}

scene::CBaseNode* GSelectPlayerScene::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

void GSelectPlayerScene::onLoaded()
{
    GBaseScene::onLoaded();
    // Cleared before the lookup, so that a scene without a root, or with a node of another class,
    // leaves null pointers rather than old ones. The other methods test each pointer before using
    // it.
    m_playersList = nullptr;
    m_okButton = m_newPlayerButton = m_deletePlayerButton = nullptr;
    scene::CBaseNode* root = players::sceneRoot(this);
    if (!root)
        return;
    m_playersList = scene::nodeCast<scene::CListNode>(players::child(root, "PlayersList"));
    m_okButton = scene::nodeCast<scene::CControlNode>(players::child(root, "OkButton"));
    m_newPlayerButton = scene::nodeCast<scene::CControlNode>(players::child(root, "NewPlayerButton"));
    m_deletePlayerButton = scene::nodeCast<scene::CControlNode>(players::child(root, "DeletePlayerButton"));
}

bool GSelectPlayerScene::update(u32 elapsedMs)
{
    GBaseScene::update(elapsedMs);
    return true;
}

void GSelectPlayerScene::fillList(bool selectActive)
{
    if (!m_playersList)
        return;
    CProfileManager* profiles = players::profileManager();
    const u32 count = profiles ? profiles->getProfileCount() : 0;
    m_playersList->setItemsCount(static_cast<s32>(count));
    // A row keeps the chosen look it was last given: every row starts
    // plain, and the refresh below marks the chosen one.
    for (s32 row = 0; scene::CBaseNode* node = m_playersList->getRow(row); ++row)
        if (scene::CControlNode* control = scene::nodeCast<scene::CControlNode>(node); control && !control->isFocused())
            node->setState(core::NameId("KillFocus"));
    for (u32 i = 0; i < count; ++i)
    {
        CProfile* profile = profiles->getProfile(i);
        // Rows pass their texts through the dictionary: a "%" in a name is
        // doubled so that it shows as typed.
        // A name is cut to its row, and what the row's font cannot draw
        // shows as "?", so that no row stands empty.
        const core::stringw name = profile ? profile->getName() : core::stringw();
        // The order matters: the name is measured and cut as typed, and only then are its percent
        // signs doubled. Escaping first would count the doubled signs as width, and a cut could
        // split a pair. The first row's text node serves as the measure for all rows.
        m_playersList->setItemText(static_cast<s32>(i), 0,
                                   players::escapeForDisplay(shell::fitNameToNode(m_playersList->getRowText(0, 0), name)));
        if (selectActive && profile && profile == profiles->getActiveProfile())
            m_playersList->setSelectedItem(static_cast<s32>(i));
    }
    m_playersList->updateItems();
}

// With 0 players only the new-player button is enabled, with 1 to 6 all three are, and with 7 only
// OK and delete are.
void GSelectPlayerScene::enableButtons(u32 count)
{
    if (m_okButton)
        m_okButton->setEnabled(count > 0);
    if (m_newPlayerButton)
        m_newPlayerButton->setEnabled(count < kMaxPlayers);
    if (m_deletePlayerButton)
        m_deletePlayerButton->setEnabled(count > 0);
}

void GSelectPlayerScene::acceptSelection()
{
    CProfileManager* profiles = players::profileManager();
    if (!profiles)
        return;
    // Without a list node the first player is taken. A negative selection leaves the active player
    // as it is, and the scene can still be left if there is one.
    const s32 index = m_playersList ? m_playersList->getSelectedItem() : 0;
    if (index >= 0)
        profiles->setActiveProfile(static_cast<u32>(index));
    if (!profiles->getActiveProfile())
        return;
    // A failed save does not undo the choice: the player stays active for this run, and the
    // outcome only decides what is logged and told below.
    const notices::ESaveOutcome outcome = notices::saveProfile(profiles);
    if (outcome == notices::ESaveOutcome::FAILED)
        CLogger::getInstance()->log("Player selection: the players could not be saved; they are tried again at the "
                                    "next change and at exit",
                                    LOG_WARNING);
    if (GGameController* controller = GGameController::getInstance())
    {
        controller->applyVolumes();
        controller->updateCursor();
    }
    const core::stringw notice =
        notices::saveOutcomeText(outcome, "SelectPlayer_SaveFailed", "SelectPlayer_KeptForThisRun", profiles);
    // An empty text means that there is nothing to tell, and the scene simply goes back.
    if (!notice.isEmpty())
    {
        // Told over the scene the selection goes back to, once it is there;
        // over the selection itself when there is none (OK then saves
        // again).
        if (!dynamic_cast<GBaseScene*>(getOpenedFrom()))
        {
            shell::openNotice(this, notice);
            return;
        }
        if (GGameController* controller = GGameController::getInstance())
            controller->tell(notice);
    }
    navigateBack(0, core::NameId(), core::NameId("NavBackToSlide"));
}

bool GSelectPlayerScene::OnEventSceneNotifyNavigatePreview(CEventNodeSceneTransitionNotify* event)
{
    if (GBaseScene::OnEventSceneNotifyNavigatePreview(event))
        return true;
    if (!event)
        return false;
    CProfileManager* profiles = players::profileManager();
    const u32 count = profiles ? profiles->getProfileCount() : 0;
    if (event->arriving == this)
    {
        // Forward means that the scene is newly opened, so the active player's row is selected. On
        // the way back from a scene opened over this one, the selection is left alone unless the
        // number of players has changed.
        if (event->forward)
        {
            fillList(true);
            m_rememberedCount = count;
            // Arrow keys move the selection from the start.
            if (m_playersList)
                m_playersList->setFocused(true);
        }
        else
        {
            fillList(false);
            if (m_playersList)
            {
                // A changed count means that a player was added or deleted meanwhile, and the last
                // row is selected. Left with 2 players and returned to with 3, the scene selects
                // row 2; from 3 down to 2 it selects row 1.
                if (count != m_rememberedCount && count > 0)
                {
                    m_playersList->setSelectedItem(static_cast<s32>(count) - 1);
                    m_playersList->updateItems();
                }
                m_playersList->setFocused(true);
            }
        }
        enableButtons(count);
        return true;
    }
    if (event->leaving == this)
    {
        // Taken at the moment of leaving, so that the comparison on return sees just what changed
        // while another scene was in front.
        m_rememberedCount = count;
        return true;
    }
    return false;
}

bool GSelectPlayerScene::openDeleteScene()
{
    SFileProblem problem;
    const auto loaded =
        shell::loadScreenOver(core::stringw(kDeletePlayerScene), TypeIds::DeletePlayerScene,
                              u"its scene is not a question to delete a player", getSceneManager(), problem);
    GDeletePlayerScene* confirm = scene::nodeCast<GDeletePlayerScene>(loaded.get());
    if (!confirm)
    {
        shell::tellUnusableScreen(this, problem);
        return true;
    }
    const s32 index = m_playersList ? m_playersList->getSelectedItem() : -1;
    // Set before the navigation, so that the question knows its player when it appears. The index
    // is -1 when there is no list.
    confirm->setPlayerIndex(index);
    navigateToScene(confirm, true, core::NameId("NavFrom"), core::NameId("NavTo"));

    // Refreshed at once; the deletion itself happens in the confirmation.
    fillList(false);
    CProfileManager* profiles = players::profileManager();
    const u32 count = profiles ? profiles->getProfileCount() : 0;
    if (count > 0)
    {
        if (m_playersList)
        {
            const s32 last = static_cast<s32>(count) - 1;
            // Keeps the selection within the rows: with 3 players an index of 5 becomes 2, an
            // index of 1 stays, and a negative one becomes 0.
            m_playersList->setSelectedItem(index < 0 ? 0 : (index < last ? index : last));
            m_playersList->updateItems();
        }
    }
    else if (m_okButton)
        m_okButton->setEnabled(false);
    if (m_newPlayerButton)
        m_newPlayerButton->setEnabled(count < kMaxPlayers);
    if (m_deletePlayerButton)
        m_deletePlayerButton->setEnabled(count > 0);
    return true;
}

bool GSelectPlayerScene::OnEventSceneNotifyPress(CEventNodeButtonNotify* event)
{
    if (GBaseScene::OnEventSceneNotifyPress(event))
        return true;
    const scene::CBaseNode* pressed = event ? event->control : nullptr;
    if (!pressed)
        return false;
    const core::NameId name = pressed->getName();
    if (name == core::NameId("OkButton"))
    {
        acceptSelection();
        return true;
    }
    if (name == core::NameId("NewPlayerButton"))
    {
        CProfileManager* profiles = players::profileManager();
        // The limit is tested here as well as through the button's enabled state; the press counts
        // as handled, but nothing opens.
        if (profiles && profiles->getProfileCount() >= kMaxPlayers)
            return true;
        // The name entry is opened only when this check returns false; otherwise the check has
        // already dealt with the press.
        if (!players::endWhenNoPlayerCanBeMade(getSceneManager()))
            players::openOver(this, players::kInputNameScene);
        return true;
    }
    if (name == core::NameId("DeletePlayerButton"))
        return openDeleteScene();
    return false;
}

bool GSelectPlayerScene::onKeyUp(CEventInputKeyUp* event)
{
    if (GBaseScene::onKeyUp(event))
        return true;
    // Escape does the same as Enter, as there is no way to cancel. The key is taken even when no
    // player is active and the scene stays open.
    if (event && (event->key == KEY_ESCAPE || event->key == KEY_ENTER))
    {
        acceptSelection();
        return true;
    }
    return false;
}
} // namespace game
