/*
 * Runs a small question or notice over another scene, turning the name of the pressed button into
 * its action: end the game, go to the intro in one of two modes, or close. The base class sees
 * each event first, and what it takes is not looked at again here. "NoButton" and Escape share one
 * way out, decline, which also deals with the action stored by setAfterClosed.
 */
#include "game/shell/QuitScene.h"

#include "engine/core/KeyCodes.h"
#include "engine/core/Logger.h"
#include "engine/io/ProfileManager.h"
#include "engine/scene/TextNode.h"
#include "game/shell/GameController.h"
#include "game/shell/IntroScene.h"
#include "game/shell/ShellSupport.h"

using namespace ketra;

namespace game
{
GQuitScene::GQuitScene(const content::SContentRef& ref, scene::CBaseNode* parent, scene::CSceneManager* sceneManager)
    : GBaseScene(ref, parent, sceneManager)
{
}

scene::CBaseNode* GQuitScene::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

bool GQuitScene::update(u32)
{
    return true;
}

bool GQuitScene::OnEventSceneNotifyNavigatePreview(CEventNodeSceneTransitionNotify* event)
{
    if (GBaseScene::OnEventSceneNotifyNavigatePreview(event))
        return true;
    // Only the arrival of this scene matters; other transitions are left to others.
    if (!event || event->arriving != this)
        return false;
    // The question to leave the game says so while saves are owed: what the
    // last try at exit cannot write is lost.
    CProfileManager* profiles = shell::profileManager();
    scene::CBaseNode* root = shell::sceneRoot(this);
    // "YesButton" marks the question to leave the game. Questions that only replay a level or go
    // to the menu keep their own text.
    if (event->forward && profiles && profiles->hasUnsavedChanges() && root &&
        root->findChild(core::NameId("YesButton")))
        if (auto* question = scene::nodeCast<scene::CTextNode>(root->findChild(core::NameId("Question"))))
            question->setText(core::stringw(u"%Quit_Unsaved%"));
    return true;
}

void GQuitScene::decline()
{
    // Taken out of the member before anything else happens, so a second decline finds nothing to
    // run again, and the action no longer depends on this scene while it runs. A moved-from
    // function has no defined content, hence the explicit null.
    std::function<void()> after = std::move(m_afterClosed);
    m_afterClosed = nullptr;
    // With no scene below there is nothing to go back to, so the action decides what comes next.
    if (!getOpenedFrom())
    {
        if (after)
            after();
        return;
    }
    // Handed to the controller before the way back starts, so it is already waiting when the scene
    // below is in front.
    if (after)
        if (GGameController* controller = GGameController::getInstance())
            controller->setAfterNotice(std::move(after));
    // The scene below stays as it was: it plays no entry animation.
    navigateBack(0, navBackFromTransition(), core::NameId("NoTransTo"));
}

bool GQuitScene::OnEventSceneNotifyPress(CEventNodeButtonNotify* event)
{
    if (GBaseScene::OnEventSceneNotifyPress(event))
        return true;
    const scene::CBaseNode* pressed = event ? event->control : nullptr;
    if (!pressed)
        return false;
    const core::NameId name = pressed->getName();
    if (name == core::NameId("NoButton"))
    {
        decline();
        return true;
    }
    if (name == core::NameId("YesButton"))
    {
        shell::endGame();
        return true;
    }
    if (name == core::NameId("ReplayButton"))
    {
        openIntroScene(GIntroScene::MODE_LEVEL);
        return true;
    }
    if (name == core::NameId("MainMenuButton"))
    {
        openIntroScene(GIntroScene::MODE_START);
        return true;
    }
    return false;
}

bool GQuitScene::onKeyUp(CEventInputKeyUp* event)
{
    if (GBaseScene::onKeyUp(event))
        return true;
    if (event && event->key == KEY_ESCAPE)
    {
        decline();
        return true;
    }
    return false;
}
} // namespace game
