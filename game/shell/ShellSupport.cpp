#include "game/shell/ShellSupport.h"

#include "engine/audio/SoundManager.h"
#include "engine/core/Logger.h"
#include "engine/device/KetraDevice.h"
#include "engine/io/ProfileManager.h"
#include "engine/content/ContentManager.h"
#include "engine/content/Dictionary.h"
#include "engine/content/FontBase.h"
#include "engine/core/XmlReader.h"
#include "engine/io/FileSystem.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "engine/scene/TextNode.h"
#include "game/shell/GameController.h"
#include "game/shell/QuitScene.h"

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

namespace
{
const char16_t* const kNoticeScene = u"scenes/NoticeScene.kscn";
const char16_t* const kNoticeTemplates = u"scenes/TemplateCollectionNotice.kscn";
const char* const kNoticeButtonTemplate = "notice_button";

// The notice's button draws from the notice's own template: added to the
// templates in use when they lack it (none at all, or a damaged file).
void provideNoticeTemplate(scene::CSceneManager* manager)
{
    GGameController* controller = GGameController::getInstance();
    content::CContentManager* content = controller ? controller->getContentManager() : nullptr;
    if (!manager || !content)
        return;
    scene::CTemplateCollectionNode* templates = manager->getTemplateCollection();
    if (templates && templates->findTemplate(core::NameId(kNoticeButtonTemplate)))
        return;
    const auto loaded = core::adopt(content->getContent(content::CT_SCENE_NODE, core::stringw(kNoticeTemplates), true));
    auto* own = scene::nodeCast<scene::CTemplateCollectionNode>(dynamic_cast<scene::CBaseNode*>(loaded.get()));
    if (!own)
    {
        CLogger::getInstance()->log(core::stringw(u"The notice's button template could not be read: ") +
                                        core::stringw(kNoticeTemplates),
                                    LOG_ERROR);
        return;
    }
    if (!templates)
    {
        manager->setTemplateCollection(own);
        return;
    }
    if (scene::CBaseNode* button = own->findTemplate(core::NameId(kNoticeButtonTemplate)))
    {
        const auto copy = core::adopt(button->clone(nullptr, manager));
        templates->addChild(copy.get());
    }
}

scene::CSceneNode* fillNotice(scene::CSceneNode* notice, const core::stringw& text, std::function<void()> afterClosed)
{
    if (!notice)
        return nullptr;
    scene::CBaseNode* root = sceneRoot(notice);
    if (auto* question = scene::nodeCast<scene::CTextNode>(requireChild(root, "Question")))
        question->setText(escapeDictionaryText(text));
    if (auto* dialog = scene::nodeCast<GQuitScene>(notice))
        dialog->setAfterClosed(std::move(afterClosed));
    return notice;
}
} // namespace

scene::CSceneNode* openNotice(scene::CSceneNode* from, const core::stringw& text, std::function<void()> afterClosed)
{
    CLogger::getInstance()->log(core::stringw(u"Notice shown: ") + text, LOG_INFO);
    provideNoticeTemplate(from ? from->getSceneManager() : nullptr);
    return fillNotice(openOver(from, kNoticeScene, true, "NoTransTo", "NavTo"), text, std::move(afterClosed));
}

scene::CSceneNode* openNoticeAlone(const core::stringw& text)
{
    CLogger::getInstance()->log(core::stringw(u"Notice shown: ") + text, LOG_INFO);
    GGameController* controller = GGameController::getInstance();
    scene::CSceneManager* manager = controller ? controller->getSceneManager() : nullptr;
    content::CContentManager* content = controller ? controller->getContentManager() : nullptr;
    if (!manager || !content)
        return nullptr;
    provideNoticeTemplate(manager);
    const auto notice = content->loadContent<scene::CSceneNode>(content::CT_SCENE_NODE, core::stringw(kNoticeScene), true);
    if (!notice)
    {
        CLogger::getInstance()->log(core::stringw(u"Scene could not be opened: ") + core::stringw(kNoticeScene),
                                    LOG_WARNING);
        return nullptr;
    }
    manager->setScene(notice.get(), core::NameId("NavTo"));
    return fillNotice(notice.get(), text, [] {
        GGameController* game = GGameController::getInstance();
        if (CKetraDevice* dev = game ? game->getDevice() : nullptr)
            dev->closeDevice();
    });
}

core::stringw dictionaryText(const char* key)
{
    CDictionary* dictionary = getEngineRegistry()->getDictionary();
    return dictionary ? dictionary->getText(core::stringc(key)) : core::stringw(key);
}

core::stringw dictionaryText(const char* key, const core::stringw& argument)
{
    CDictionary* dictionary = getEngineRegistry()->getDictionary();
    return dictionary
               ? dictionary->formatText(core::stringc(key), argument, core::stringw(), core::stringw(), core::stringw())
               : argument;
}

core::stringw xmlFileDamage(const core::stringw& file)
{
    CKetraDevice* dev = device();
    io::IFileSystem* files = dev ? dev->getFileSystem() : nullptr;
    if (!files)
        return core::stringw();
    if (!files->exists(file))
        return core::stringw(u"it is missing");
    const auto reader = core::adopt(files->createXMLReader(file));
    if (!reader)
        return core::stringw(u"it cannot be read");
    bool element = false;
    while (reader->read())
        element = element || reader->getNodeType() == io::EXN_ELEMENT;
    if (reader->isDamaged() || !element)
        return core::stringw(u"it is cut short or not well-formed");
    return core::stringw();
}

core::stringw missingTemplate(const scene::CBaseNode* tree, scene::CSceneManager* manager)
{
    if (!tree)
        return core::stringw();
    const scene::CTemplateCollectionNode* templates = manager ? manager->getTemplateCollection() : nullptr;
    if (const auto* control = scene::nodeCast<scene::CControlNode>(const_cast<scene::CBaseNode*>(tree)))
    {
        const core::NameId name = control->getTemplateName();
        if (!name.isEmpty() && (!templates || !templates->findTemplate(name)))
            return control->getTemplateNameText();
    }
    for (u32 i = 0; i < tree->getChildCount(); ++i)
        if (const core::stringw missing = missingTemplate(tree->getChild(i), manager); !missing.empty())
            return missing;
    return core::stringw();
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
