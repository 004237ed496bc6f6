#include "game/shell/ShellSupport.h"

#include "engine/audio/SoundManager.h"
#include "engine/core/Logger.h"
#include "engine/device/KetraDevice.h"
#include "engine/io/ProfileManager.h"
#include "engine/scene/SceneNode.h"
#include "engine/content/FontBase.h"
#include "engine/scene/TextNode.h"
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

scene::CSceneNode* openNotice(scene::CSceneNode* from, const core::stringw& text)
{
    CLogger::getInstance()->log(core::stringw(u"Notice shown: ") + text, LOG_INFO);
    scene::CSceneNode* notice = openOver(from, u"scenes/NoticeScene.kscn", true, "NoTransTo", "NavTo");
    scene::CBaseNode* root = notice ? notice->findChild(core::NameId("Scene"), 1) : nullptr;
    if (auto* question = scene::nodeCast<scene::CTextNode>(root ? root->findChild(core::NameId("Question"), 1) : nullptr))
        question->setText(text);
    return notice;
}

core::stringw fitNameToNode(const scene::CTextNode* node, const core::stringw& name,
                            const std::function<core::stringw(const core::stringw&)>& compose)
{
    const scene::CFontBase* font = node ? node->getFont() : nullptr;
    if (!font || font->getGlyphCount() == 0)
        return name;
    core::stringw shown;
    for (u32 i = 0; i < name.size(); ++i)
        shown += font->hasGlyph(name[i]) ? name[i] : c16(u'?');
    const f32 room = node->getBounds().x;
    const scene::CTextLayout& layout = node->getLayout();
    auto width = [&](const core::stringw& candidate) {
        const core::stringw whole = compose ? compose(candidate) : candidate;
        return layout.getFontScale() * font->getDimension(whole, layout.getKerning()).x;
    };
    if (room <= 0.0f || width(shown) <= room)
        return shown;
    const core::stringw ellipsis = font->hasGlyph(u'\u2026') ? core::stringw(u"\u2026") : core::stringw(u"...");
    // The longest start of the name that fits with the ellipsis.
    u32 low = 0, high = shown.size();
    while (low < high)
    {
        const u32 middle = (low + high + 1) / 2;
        if (width(shown.subString(0, static_cast<s32>(middle)) + ellipsis) <= room)
            low = middle;
        else
            high = middle - 1;
    }
    return shown.subString(0, static_cast<s32>(low)) + ellipsis;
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
