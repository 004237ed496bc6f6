/*
 * Runs the credits scene's way out and the focus look of its one button. Loading binds the button
 * and lists it; each run of the scene task then tests the pointer against that list. A press of
 * the button and the Escape or Enter key meet in the same back transition, after the base class
 * has had first say.
 */
#include "game/shell/AuthorsScene.h"

#include "engine/core/Cursor.h"
#include "engine/core/KeyCodes.h"
#include "engine/device/KetraDevice.h"
#include "game/shell/GameController.h"
#include "game/shell/ShellSupport.h"

using namespace ketra;

namespace game
{
GAuthorsScene::GAuthorsScene(const content::SContentRef& ref, scene::CBaseNode* parent,
                             scene::CSceneManager* sceneManager)
    : GBaseScene(ref, parent, sceneManager)
{
}

scene::CBaseNode* GAuthorsScene::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

void GAuthorsScene::onLoaded()
{
    GBaseScene::onLoaded();
    // Emptied first, so loading again cannot list the button twice.
    m_hoverList.clear();
    scene::CBaseNode* root = shell::sceneRoot(this);
    m_okButton = scene::nodeCast<scene::CControlNode>(root ? shell::requireChild(root, "OkButton") : nullptr);
    if (m_okButton)
        m_hoverList.push_back(m_okButton);
}

bool GAuthorsScene::update(u32 elapsedMs)
{
    GBaseScene::update(elapsedMs);
    GGameController* controller = GGameController::getInstance();
    CKetraDevice* device = controller ? controller->getDevice() : nullptr;
    ICursor* cursor = device ? device->getCursorControl() : nullptr;
    // Without a device or cursor the focus stays as it was.
    if (!cursor)
        return true;
    const core::position2di position = cursor->getPosition();
    const core::array<scene::CControlNode*> controls = m_hoverList;
    focusNodesAtPoint(controls, core::vector2df(static_cast<f32>(position.x), static_cast<f32>(position.y)));
    return true;
}

bool GAuthorsScene::OnEventSceneNotifyNavigatePreview(CEventNodeSceneTransitionNotify* event)
{
    const bool handled = GBaseScene::OnEventSceneNotifyNavigatePreview(event);
    // The base stops the task and ends hovers but answers false; the notice is taken here when
    // this scene arrives or leaves.
    return handled || (event && (event->arriving == this || event->leaving == this));
}

void GAuthorsScene::goBack()
{
    navigateBack(0, navBackFromTransition(), core::NameId("NavBackToSlide"));
}

bool GAuthorsScene::OnEventSceneNotifyPress(CEventNodeButtonNotify* event)
{
    if (GBaseScene::OnEventSceneNotifyPress(event))
        return true;
    if (event && event->control && event->control->getName() == core::NameId("OkButton"))
    {
        goBack();
        return true;
    }
    return false;
}

bool GAuthorsScene::onKeyUp(CEventInputKeyUp* event)
{
    if (GBaseScene::onKeyUp(event))
        return true;
    // Reached only when the base left the key alone; with its back flag set, it would leave
    // through "NavBackTo" instead.
    if (event && (event->key == KEY_ESCAPE || event->key == KEY_ENTER))
    {
        goBack();
        return true;
    }
    return false;
}
} // namespace game
