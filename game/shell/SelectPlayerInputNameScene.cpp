#include "game/shell/SelectPlayerInputNameScene.h"

#include "engine/content/Dictionary.h"
#include "engine/core/KeyCodes.h"
#include "engine/core/Logger.h"
#include "engine/gui/EditNode.h"
#include "engine/io/Profile.h"
#include "engine/io/ProfileManager.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/TextNode.h"
#include "game/shell/GameController.h"
#include "game/shell/PlayerScenesSupport.h"
#include "game/shell/ProfileNotices.h"
#include "game/shell/SelectPlayerScene.h"
#include "game/shell/ShellSupport.h"

using namespace ketra;

namespace game
{
GSelectPlayerInputNameScene::GSelectPlayerInputNameScene(const content::SContentRef& ref, scene::CBaseNode* parent,
                                                         scene::CSceneManager* sceneManager)
    : GBaseScene(ref, parent, sceneManager)
{
}

scene::CBaseNode* GSelectPlayerInputNameScene::clone(scene::CBaseNode* parent,
                                                     scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

scene::CEditNode* GSelectPlayerInputNameScene::editNode() const
{
    scene::CBaseNode* root = findChild(core::NameId("Scene"), 1);
    return root ? scene::nodeCast<scene::CEditNode>(root->findChild(core::NameId("EditNode"), 1)) : nullptr;
}

void GSelectPlayerInputNameScene::onLoaded()
{
    GBaseScene::onLoaded();
    m_nameText = nullptr;
    m_okButton = nullptr;
    m_prompt = nullptr;
    scene::CBaseNode* root = players::sceneRoot(this);
    if (!root)
        return;
    m_nameText = scene::nodeCast<scene::CTextNode>(players::child(root, "NameText"));
    // The scene may come again from the content cache showing a failure.
    m_prompt = scene::nodeCast<scene::CTextNode>(players::child(root, "Prompt"));
    if (m_prompt)
        m_prompt->setText(core::stringw(u"%InputName_Prompt%"));
    m_okButton = scene::nodeCast<scene::CControlNode>(players::child(root, "OkButton"));
    scene::CEditNode* edit = scene::nodeCast<scene::CEditNode>(players::child(root, "EditNode"));
    // The name is what the player typed: shown without the dictionary.
    if (m_nameText)
        m_nameText->setLiteral(true);

    CProfileManager* profiles = players::profileManager();
    if (profiles && profiles->getProfileCount() > 0)
    {
        if (m_okButton)
            m_okButton->setEnabled(false);
        if (m_nameText)
            m_nameText->setText(core::stringw());
        // The scene may come again from the content cache with the last
        // name still in its field: the field starts empty like the name.
        if (edit)
            edit->setText(core::stringw());
        return;
    }
    // The first player: the proposed name, which OK accepts at once.
    IDictionary* dictionary = getEngineRegistry()->getDictionary();
    const core::stringw proposal = dictionary ? dictionary->getText("Player") : core::stringw();
    if (edit)
        edit->setText(proposal);
    if (m_nameText)
        m_nameText->setText(proposal);
}

bool GSelectPlayerInputNameScene::update(u32)
{
    return true;
}

core::stringw GSelectPlayerInputNameScene::getName() const
{
    return m_nameText ? m_nameText->getText() : core::stringw();
}

bool GSelectPlayerInputNameScene::isAcceptableName(const core::stringw& name)
{
    if (name.isEmpty())
        return false;
    CProfileManager* profiles = players::profileManager();
    if (!profiles)
        return true;
    for (u32 i = 0; i < profiles->getProfileCount(); ++i)
    {
        const CProfile* profile = profiles->getProfile(i);
        if (profile && profile->getName() == name)
            return false;
    }
    return true;
}

bool GSelectPlayerInputNameScene::OnEventSceneNotifyValueChanged(CEventNodeValueChanged* event)
{
    if (GBaseScene::OnEventSceneNotifyValueChanged(event))
        return true;
    CLogger::getInstance()->log("value", LOG_INFO);
    scene::CEditNode* edit = editNode();
    if (m_nameText && edit)
        m_nameText->setText(edit->getText());
    core::stringw name = getName();
    if (m_nameText && !name.isEmpty())
    {
        // Enter typed into the field ends the name with a line feed: the
        // name keeps none.  The field is given its text again only then:
        // setting it makes the field ignore keys for a moment, which would
        // lose the characters of a fast typist.
        if (name[name.size() - 1] == u'\n')
        {
            name = name.subString(0, static_cast<s32>(name.size()) - 1);
            if (edit)
                edit->setText(name);
        }
        m_nameText->setText(name);
    }
    if (m_okButton)
        m_okButton->setEnabled(isAcceptableName(name));
    return false;
}

void GSelectPlayerInputNameScene::createPlayer()
{
    CProfileManager* profiles = players::profileManager();
    if (profiles)
    {
        if (profiles->getProfileCount() >= GSelectPlayerScene::kMaxPlayers)
            CLogger::getInstance()->log("New player refused: there are already as many players as there can be.",
                                        LOG_WARNING);
        else if (profiles->addProfile(getName()) && notices::saveProfile(profiles) == notices::ESaveOutcome::FAILED)
        {
            // The player is kept for the run (the save is owed: tried again
            // at the next save and when the game closes), and the selection
            // says why the disk refused him, with the folder's path.
            CLogger::getInstance()->log("New player: the players could not be saved; the player is kept for this "
                                        "run and saved at the next change or at exit",
                                        LOG_WARNING);
            const core::stringw notice =
                notices::saveOutcomeText(notices::ESaveOutcome::FAILED, "InputName_KeptForThisRun", "", profiles);
            if (!dynamic_cast<GBaseScene*>(getOpenedFrom()))
            {
                shell::openNotice(this, notice);
                return;
            }
            if (GGameController* controller = GGameController::getInstance())
                controller->tell(notice);
        }
    }
    navigateBack(0, core::NameId("NavBackFrom"), core::NameId("NavBackTo"));
}

bool GSelectPlayerInputNameScene::OnEventSceneNotifyPress(CEventNodeButtonNotify* event)
{
    if (GBaseScene::OnEventSceneNotifyPress(event))
        return true;
    const scene::CBaseNode* pressed = event ? event->control : nullptr;
    if (!pressed)
        return false;
    if (pressed->getName() == core::NameId("OkButton"))
    {
        createPlayer();
        return true;
    }
    if (pressed->getName() == core::NameId("CancelButton"))
    {
        navigateBack(0, core::NameId("NavBackFrom"), core::NameId("NavBackTo"));
        return true;
    }
    return false;
}

bool GSelectPlayerInputNameScene::onKeyDown(CEventInputKeyDown*)
{
    return true;
}

bool GSelectPlayerInputNameScene::onKeyUp(CEventInputKeyUp* event)
{
    if (!event || event->key != KEY_ENTER)
        return false;
    if (m_okButton && m_okButton->isEnabled())
        createPlayer();
    return true;
}

bool GSelectPlayerInputNameScene::OnEventSceneNotifyNavigatePreview(CEventNodeSceneTransitionNotify* event)
{
    if (GBaseScene::OnEventSceneNotifyNavigatePreview(event))
        return true;
    if (!event || event->arriving != this || !event->forward)
        return false;
    // The field takes the keyboard from the first key after the opening.
    if (scene::CEditNode* edit = editNode())
        edit->setFocused(true);
    return true;
}
} // namespace game
