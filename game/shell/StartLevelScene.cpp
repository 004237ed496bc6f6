/*
 * Runs the briefing from loading to leaving. Loading binds the Continue button into the hover list
 * and takes the level number from the game controller; each update then passes that list and the
 * cursor position to the focus handling. A press on the button navigates back with the scene's own
 * transitions.
 */
#include "game/shell/StartLevelScene.h"

#include "engine/core/Cursor.h"
#include "engine/core/KeyCodes.h"
#include "engine/core/Logger.h"
#include "engine/device/KetraDevice.h"
#include "engine/gui/ButtonNode.h"
#include "engine/scene/TextNode.h"
#include "game/shell/GameController.h"
#include "game/shell/ShellSupport.h"

using namespace ketra;

namespace game
{
GStartLevelScene::GStartLevelScene(const content::SContentRef& ref, scene::CBaseNode* parent,
                                   scene::CSceneManager* sceneManager)
    : GBaseScene(ref, parent, sceneManager)
{
}

GStartLevelScene::~GStartLevelScene()
{
    CLogger::getInstance()->log("start level destruct", LOG_INFO);
    // Looked up afresh and not through m_sceneRoot, which is null until onLoaded has set it.
    if (scene::CBaseNode* root = findChild(core::NameId("Scene"), 1))
        root->removeAllChildren();
    m_hoverList.clear();
}

scene::CBaseNode* GStartLevelScene::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

void GStartLevelScene::onLoaded()
{
    GBaseScene::onLoaded();
    // Emptied first, so that loading again does not list the button twice.
    m_hoverList.clear();
    m_sceneRoot = shell::sceneRoot(this);
    if (auto* button = scene::nodeCast<scene::CButtonNode>(shell::requireChild(m_sceneRoot, "ContinueButton")))
        m_hoverList.push_back(button);
    GGameController* controller = GGameController::getInstance();
    // The controller counts levels from 0 and the player sees them from 1: index 4 shows "5".
    // Without a controller the text is "1".
    m_levelNumber = (controller ? controller->getLevelIndex() : 0) + 1;
    if (auto* text = scene::nodeCast<scene::CTextNode>(shell::requireChild(m_sceneRoot, "levelNumber")))
        text->setText(core::stringw(m_levelNumber));
}

bool GStartLevelScene::update(u32)
{
    GGameController* controller = GGameController::getInstance();
    CKetraDevice* device = controller ? controller->getDevice() : nullptr;
    ICursor* cursor = device ? device->getCursorControl() : nullptr;
    if (!cursor)
        return true;
    const core::position2di position = cursor->getPosition();
    // A copy, so a change to m_hoverList during the call would not disturb the list being walked.
    const core::array<scene::CControlNode*> controls = m_hoverList;
    focusNodesAtPoint(controls, core::vector2df(static_cast<f32>(position.x), static_cast<f32>(position.y)));
    return true;
}

bool GStartLevelScene::onKeyUp(CEventInputKeyUp* event)
{
    // The base class sees the key first, whatever it is; its answer can only be widened here.
    const bool handled = GBaseScene::onKeyUp(event);
    return handled || (event && (event->key == KEY_ESCAPE || event->key == KEY_ENTER));
}

bool GStartLevelScene::OnEventSceneNotifyNavigatePreview(CEventNodeSceneTransitionNotify* event)
{
    const bool handled = GBaseScene::OnEventSceneNotifyNavigatePreview(event);
    return handled || (event && event->arriving == this);
}

bool GStartLevelScene::OnEventSceneNotifyPress(CEventNodeButtonNotify* event)
{
    const scene::CBaseNode* pressed = event ? event->control : nullptr;
    if (pressed && pressed->getName() == core::NameId("ContinueButton"))
        navigateBack(0, navBackFromTransition(), navBackToTransition());
    // Presses of other controls are reported as handled too.
    return true;
}
} // namespace game
