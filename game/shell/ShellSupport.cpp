#include "game/shell/ShellSupport.h"

#include "engine/audio/SoundManager.h"
#include "engine/core/Logger.h"
#include "engine/device/KetraDevice.h"
#include "engine/io/ProfileManager.h"
#include "engine/scene/SceneNode.h"
#include "game/shell/GameController.h"

using namespace ketra;

namespace game::shell
{
namespace
{
CKetraDevice* device()
{
    GGameController* controller = GGameController::getInstance();
    return controller ? controller->getDevice() : nullptr;
}

core::stringw nodeLabel(const scene::CBaseNode* node)
{
    if (!node)
        return core::stringw(u"(none)");
    const core::stringc& name = node->getName().getText();
    return name.empty() ? core::stringw(node->getClassName()) : core::stringw(name);
}
} // namespace

audio::CSoundManager* soundManager()
{
    CKetraDevice* dev = device();
    return dev ? dev->getSoundManager() : nullptr;
}

CProfileManager* profileManager()
{
    CKetraDevice* dev = device();
    return dev ? dev->getProfileManager() : nullptr;
}

CProfile* activeProfile()
{
    CProfileManager* profiles = profileManager();
    return profiles ? profiles->getActiveProfile() : nullptr;
}

void playCue(core::NameId cue, bool onlyIfNotPlaying)
{
    if (audio::CSoundManager* sounds = soundManager())
        sounds->play(cue, onlyIfNotPlaying, 0);
}

scene::CBaseNode* requireChild(const scene::CBaseNode* parent, const char* name)
{
    if (!parent)
        return nullptr;
    scene::CBaseNode* child = parent->findChild(core::NameId(name), 1);
    if (!child)
        CLogger::getInstance()->log(core::stringw(u"Scene file has no node \"") + core::stringw(name) +
                                        u"\" under \"" + nodeLabel(parent) + u"\"",
                                    LOG_WARNING);
    return child;
}

scene::CBaseNode* sceneRoot(const scene::CBaseNode* scene)
{
    return requireChild(scene, "Scene");
}

scene::CSceneNode* openOver(scene::CSceneNode* from, const char16_t* file, bool keepVisible, const char* leavingState,
                            const char* arrivingState)
{
    if (!from)
        return nullptr;
    scene::CSceneNode* opened =
        from->navigateTo(core::stringw(file), keepVisible, core::NameId(leavingState), core::NameId(arrivingState));
    if (!opened)
        CLogger::getInstance()->log(core::stringw(u"Scene could not be opened: ") + core::stringw(file), LOG_WARNING);
    return opened;
}

core::stringw escapeDictionaryText(const core::stringw& text)
{
    core::stringw escaped;
    for (u32 i = 0; i < text.size(); ++i)
    {
        if (text[i] == u'%')
            escaped += u'%';
        escaped += text[i];
    }
    return escaped;
}
} // namespace game::shell
