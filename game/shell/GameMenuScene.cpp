/*
 * Drives the menu shown over a paused level. The main path is a button press: the base scene sees
 * it first, then the resume and exit buttons are tried, and the others are looked up by name in a
 * table that gives the scene to open. A press that fits none of these is reported as unhandled.
 * The two navigation handlers also claim a transition that arrives at this scene, even if the base
 * class does not.
 */
#include "game/shell/GameMenuScene.h"

#include "engine/core/Logger.h"
#include "game/shell/ShellSupport.h"

using namespace ketra;

namespace game
{
namespace
{
// The buttons and the scenes they open over the menu.
struct SMenuTarget
{
    const char* button;
    const char16_t* scene;
};

// A button is found by its exact name, so the spelling here must equal the node's. A press on
// "RestartButton" passes the resume and exit tests, matches the second row and opens
// scenes/ReplayScene.kscn.
const SMenuTarget kTargets[] = {
    {"MainMenuButton", u"scenes/GoToMainScene.kscn"},
    {"RestartButton", u"scenes/ReplayScene.kscn"},
    {"OptionsButton", u"scenes/OptionsScene.kscn"},
    {"AchivementsButton", u"scenes/AchivmentsScene.kscn"},
};
} // namespace

GGameMenuScene::GGameMenuScene(const content::SContentRef& ref, scene::CBaseNode* parent,
                               scene::CSceneManager* sceneManager)
    : GBaseScene(ref, parent, sceneManager)
{
    // Escape and Enter resume the level.
    setBackOnEscape(true);
}

scene::CBaseNode* GGameMenuScene::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

void GGameMenuScene::onLoaded()
{
    GBaseScene::onLoaded();
    m_sceneRoot = scene::nodeCast<scene::CSceneNode>(shell::sceneRoot(this));
}

bool GGameMenuScene::update(u32)
{
    return true;
}

bool GGameMenuScene::OnEventSceneNotifyNavigatePreview(CEventNodeSceneTransitionNotify* event)
{
    const bool handled = GBaseScene::OnEventSceneNotifyNavigatePreview(event);
    return handled || (event && event->arriving == this);
}

bool GGameMenuScene::OnEventSceneNotifyNavigateComplete(CEventNodeSceneTransitionA* event)
{
    const bool handled = GBaseScene::OnEventSceneNotifyNavigateComplete(event);
    return handled || (event && event->arriving == this);
}

bool GGameMenuScene::OnEventSceneNotifyPress(CEventNodeButtonNotify* event)
{
    const scene::CBaseNode* pressed = event ? event->control : nullptr;
    if (pressed)
        CLogger::getInstance()->log(pressed->getName().getText(), LOG_INFO);
    // The base class has first claim on the press. If it takes it, the buttons below must not act
    // as well.
    if (GBaseScene::OnEventSceneNotifyPress(event))
        return true;
    // An event that is null or has no control still reaches the base class, but has no name to
    // compare.
    if (!pressed)
        return false;
    const core::NameId name = pressed->getName();
    if (name == core::NameId("ResumeButton"))
    {
        navigateBack(0, navBackFromTransition(), navBackToTransition());
        return true;
    }
    if (name == core::NameId("ExitButton"))
    {
        shell::askToQuit(this);
        return true;
    }
    for (const SMenuTarget& target : kTargets)
    {
        if (name == core::NameId(target.button))
        {
            // The menu, and the level beneath it, stay drawn and still.
            shell::openOver(this, target.scene, true, "NoTransTo", "NavTo");
            return true;
        }
    }
    return false;
}

bool GGameMenuScene::OnEventSceneNotifyHover(CEventNodeHoveredNotify* event)
{
    return GBaseScene::OnEventSceneNotifyHover(event);
}
} // namespace game
