/*
 * Gives the player scenes what they share: the profile store, lookups of named children, opening a
 * scene over another and text made ready for display. The lookups accept null and give null, so
 * they can be chained and the end result alone needs a check. At a start without players, one
 * function also finds out whether the game can go on at all, by trying to load the name entry.
 */
#include "game/shell/PlayerScenesSupport.h"

#include "engine/core/Logger.h"
#include "engine/device/KetraDevice.h"
#include "engine/io/ProfileManager.h"
#include "engine/scene/SceneNode.h"
#include "game/shell/GameController.h"
#include "game/shell/ShellSupport.h"

using namespace ketra;

namespace game::players
{
CProfileManager* profileManager()
{
    GGameController* controller = GGameController::getInstance();
    CKetraDevice* device = controller ? controller->getDevice() : nullptr;
    return device ? device->getProfileManager() : nullptr;
}

scene::CBaseNode* child(const scene::CBaseNode* parent, const char* name)
{
    // A null parent gives no warning of its own: when "Scene" is missing, sceneRoot has already
    // logged it.
    if (!parent)
        return nullptr;
    scene::CBaseNode* found = parent->findChild(core::NameId(name), 1);
    if (!found)
        CLogger::getInstance()->log(core::stringw(u"Scene node not found: ") + core::stringw(name) + u" under " +
                                        core::stringw(parent->getName().getText()),
                                    LOG_WARNING);
    return found;
}

const char16_t* const kInputNameScene = u"scenes/SelectPlayerInputNameScene.kscn";

bool endWhenNoPlayerCanBeMade(scene::CSceneManager* manager)
{
    CProfileManager* profiles = profileManager();
    if (!profiles || profiles->getProfileCount() > 0)
        return false;
    SFileProblem problem;
    // The load itself is the test: only a failed one goes on, with `problem` naming the file and
    // the reason for the log and the notice.
    if (shell::loadScreenOver(core::stringw(kInputNameScene), TypeId(), nullptr, manager, problem))
        return false;
    CLogger::getInstance()->log(core::stringw(u"No player can be made, the name entry is missing or damaged (") +
                                    problem.why + u"): " + problem.file,
                                LOG_ERROR);
    return shell::openNoticeAlone(shell::dictionaryText("FilesDamaged_Text", problem.file)) != nullptr;
}

scene::CBaseNode* sceneRoot(const scene::CSceneNode* scene)
{
    return child(scene, "Scene");
}

scene::CSceneNode* openOver(scene::CSceneNode* from, const char16_t* file)
{
    return shell::openOver(from, file, true, "NavFrom", "NavTo");
}

core::stringw escapeForDisplay(const core::stringw& text)
{
    core::stringw escaped;
    for (u32 i = 0; i < text.size(); ++i)
    {
        // The sign is added once more before itself: "50%" becomes "50%%".
        if (text[i] == u'%')
            escaped += u'%';
        escaped += text[i];
    }
    return escaped;
}
} // namespace game::players
