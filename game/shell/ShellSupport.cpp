/*
 * Gives the shell's screens their common services: access to the engine's managers, opening
 * screens and notices, checking files, and preparing texts for display. Nothing is cached here;
 * the managers are looked up through the game controller at each call, and the lookups yield null
 * while there is none. A screen passes a file check, the load, a class check and a template check
 * before it is shown, and a failure in these is described by an SFileProblem that can be logged
 * and told in a notice. Notices take a loading path of their own with simpler fallbacks, so that a
 * damaged screen can still be reported.
 */
#include "game/shell/ShellSupport.h"

#include <cstdio>

#include "engine/audio/SoundManager.h"
#include "engine/core/Logger.h"
#include "engine/device/KetraDevice.h"
#include "engine/io/ProfileManager.h"
#include "engine/content/ContentManager.h"
#include "engine/content/Dictionary.h"
#include "engine/content/FontBase.h"
#include "engine/core/Utf8.h"
#include "engine/core/XmlReader.h"
#include "engine/io/FileSystem.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "engine/scene/TextNode.h"
#include "game/shell/GameController.h"
#include "game/shell/GameNodeClasses.h"
#include "game/shell/PlainNotice.h"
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

// The file of the templates a scene manager's controls draw from: the
// menus' when it has none.
core::stringw templatesFileOf(const scene::CSceneManager* manager)
{
    const scene::CTemplateCollectionNode* templates = manager ? manager->getTemplateCollection() : nullptr;
    const core::stringw file = templates ? templates->getContentRef().getName() : core::stringw();
    return file.empty() ? core::stringw(u"scenes/TemplateCollectionMenu.kscn") : file;
}

// Used for log texts: a node without a name is labelled with its class name, so that the message
// still points somewhere.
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

// A missing child is logged once, here. A null parent returns null without a message, so in a
// chain of lookups only the first failure is reported and callers need to test just the last
// result.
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
    SFileProblem problem;
    // The empty type together with the null reason switches the class check off, so any scene
    // class is accepted here.
    const auto screen = loadScreenOver(core::stringw(file), TypeId(), nullptr, from->getSceneManager(), problem);
    if (!screen)
    {
        tellUnusableScreen(from, problem);
        return nullptr;
    }
    if (!from->navigateToScene(screen.get(), keepVisible, core::NameId(leavingState), core::NameId(arrivingState)))
    {
        CLogger::getInstance()->log(core::stringw(u"Scene could not be opened: ") + core::stringw(file), LOG_WARNING);
        return nullptr;
    }
    // The raw pointer carries no ownership. The local reference ends with this return, so callers
    // must not treat the result as theirs to release.
    return screen.get();
}

// The log gets both the reason and the file, while the player is told only which file is at fault.
void tellUnusableScreen(scene::CSceneNode* from, const SFileProblem& problem)
{
    CLogger::getInstance()->log(core::stringw(u"A screen cannot be opened, a file it needs is missing or damaged (") +
                                    problem.why + u"): " + problem.file,
                                LOG_ERROR);
    openNotice(from, dictionaryText("FilesDamaged_Text", problem.file));
}

void endGame()
{
    // Profiles are saved whenever they change; a save the disk refused gets
    // its last try as the controller ends.
    GGameController* controller = GGameController::getInstance();
    if (CKetraDevice* dev = controller ? controller->getDevice() : nullptr)
        dev->closeDevice();
}

void askToQuit(scene::CSceneNode* from)
{
    if (!from)
        return;
    const core::stringw file(u"scenes/QuitScene.kscn");
    SFileProblem problem;
    const auto question =
        loadScreenOver(file, TypeIds::QuitScene, u"its scene is not a question", from->getSceneManager(), problem);
    // A question that did not load and one that refused to open both fall through to the ending
    // below.
    if (question && from->navigateToScene(question.get(), true, core::NameId("NoTransTo"), core::NameId("NavTo")))
        return;
    // Without its question the game can still be left: as its Yes leaves it.
    CLogger::getInstance()->log(
        core::stringw(u"The quit question cannot be shown, a file it needs is missing or damaged (") +
            (problem ? problem.why + u"): " + problem.file : core::stringw(u"it did not open): ") + file) +
            u"; the game ends without asking",
        LOG_ERROR);
    endGame();
}

namespace
{
const char16_t* const kNoticeScene = u"scenes/NoticeScene.kscn";
const char16_t* const kNoticeTemplates = u"scenes/TemplateCollectionNotice.kscn";
const char* const kNoticeButtonTemplate = "notice_button";

// The notice's button draws from the notice's own template: added to the
// templates in use when they lack it (none at all, or a damaged file).  The
// notice's template file when it cannot be used.
SFileProblem provideNoticeTemplate(GGameController& game, scene::CSceneManager* manager)
{
    content::CContentManager* content = game.getContentManager();
    scene::CTemplateCollectionNode* templates = manager->getTemplateCollection();
    // Once the button has been added, later notices end here and neither load the file nor add a
    // second copy.
    if (templates && templates->findTemplate(core::NameId(kNoticeButtonTemplate)))
        return {};
    const core::stringw file(kNoticeTemplates);
    if (SFileProblem problem = game.getFileCheck().check(file))
        return problem;
    const auto loaded = core::adopt(content->getContent(content::CT_SCENE_NODE, file, true));
    auto* own = scene::nodeCast<scene::CTemplateCollectionNode>(dynamic_cast<scene::CBaseNode*>(loaded.get()));
    if (!own)
        return {file, core::stringw(u"it holds no templates")};
    if (!templates)
    {
        // With no templates in use, the notice's whole collection becomes the manager's. Otherwise
        // just the button is added below, so that the templates already there stay as they are.
        manager->setTemplateCollection(own);
        return {};
    }
    // A file without this button still counts as success here. The template check in loadNotice
    // finds the gap and reports it against the template file.
    if (scene::CBaseNode* button = own->findTemplate(core::NameId(kNoticeButtonTemplate)))
    {
        // A clone is added because the original belongs to the collection just loaded, which is
        // let go when this function returns.
        const auto copy = core::adopt(button->clone(nullptr, manager));
        templates->addChild(copy.get());
    }
    return {};
}

// The notice from its own files, or null with `problem` naming the first of
// them that cannot be used.
core::ref_ptr<scene::CSceneNode> loadNotice(GGameController& game, scene::CSceneManager* manager,
                                            SFileProblem& problem)
{
    const core::stringw file(kNoticeScene);
    problem = game.getFileCheck().check(file);
    if (problem)
        return nullptr;
    // A problem with the templates does not stop the load at once. It is reported only if the
    // notice really lacks a template; a notice that finds all it names is shown regardless.
    const SFileProblem templateProblem = provideNoticeTemplate(game, manager);
    auto notice = game.getContentManager()->loadContent<scene::CSceneNode>(content::CT_SCENE_NODE, file, true);
    if (!notice)
        problem = {file, core::stringw(u"its scene is of no known class")};
    else if (!notice->isOfType(TypeIds::QuitScene))
        problem = {file, core::stringw(u"its scene is not a notice")};
    else if (const core::stringw missing = missingTemplate(notice.get(), manager); !missing.empty())
        problem = templateProblem ? templateProblem
                                  : SFileProblem{core::stringw(kNoticeTemplates),
                                                 core::stringw(u"it has no template \"") + missing + u"\""};
    if (problem)
        return nullptr;
    return notice;
}

// The notice as its own files make it, else the plain one the engine draws;
// null when no font can write its text: then the text goes to standard
// error, and the game ends.
core::ref_ptr<scene::CSceneNode> makeNotice(scene::CSceneManager* manager, const core::stringw& text)
{
    // Without a controller, manager or content manager not even the plain notice can be made, so
    // null is returned with neither the standard error text nor the ending of the game.
    GGameController* game = GGameController::getInstance();
    if (!game || !manager || !game->getContentManager())
        return nullptr;
    SFileProblem problem;
    // On failure the problem is filled in, and the log line below relies on it for the file and
    // the reason.
    if (auto notice = loadNotice(*game, manager, problem))
        return notice;
    CLogger::getInstance()->log(core::stringw(u"The notice's own files cannot be used, a plain notice is shown: ") +
                                    problem.file + u" (" + problem.why + u")",
                                LOG_ERROR);
    if (auto notice = createPlainNotice(manager))
        return notice;
    std::fprintf(stderr, "Nimbara cannot show its notice on the screen, and ends:\n%s\n",
                 core::wideToUtf8(text).c_str());
    std::fflush(stderr);
    // Set before the device is closed, so that the ending already carries the failing status.
    game->setExitStatus(1);
    if (CKetraDevice* dev = game->getDevice())
        dev->closeDevice();
    return nullptr;
}

// Must run before the notice is navigated to, so that it never appears with the text from its
// scene file. A notice without a "Question" node is still returned, after a warning in the log.
scene::CSceneNode* fillNotice(scene::CSceneNode* notice, const core::stringw& text, std::function<void()> afterClosed)
{
    if (!notice)
        return nullptr;
    scene::CBaseNode* root = sceneRoot(notice);
    // The text is escaped because a percent sign has a meaning in dictionary texts; a file name
    // that contains one would otherwise not show as it is.
    if (auto* question = scene::nodeCast<scene::CTextNode>(requireChild(root, "Question")))
        question->setText(escapeDictionaryText(text));
    // The callback is kept only by a GQuitScene; with any other class it is dropped and nothing
    // runs after the notice closes.
    if (auto* dialog = scene::nodeCast<GQuitScene>(notice))
        dialog->setAfterClosed(std::move(afterClosed));
    return notice;
}
} // namespace

scene::CSceneNode* openNotice(scene::CSceneNode* from, const core::stringw& text, std::function<void()> afterClosed)
{
    CLogger::getInstance()->log(core::stringw(u"Notice shown: ") + text, LOG_INFO);
    // A null scene gives a null manager, for which makeNotice returns null. The return below
    // therefore also ensures that the scene is not null where it is used to navigate.
    const auto notice = makeNotice(from ? from->getSceneManager() : nullptr, text);
    if (!notice)
        return nullptr;
    fillNotice(notice.get(), text, std::move(afterClosed));
    if (!from->navigateToScene(notice.get(), true, core::NameId("NoTransTo"), core::NameId("NavTo")))
    {
        CLogger::getInstance()->log(core::stringw(u"Scene could not be opened: ") + core::stringw(kNoticeScene),
                                    LOG_WARNING);
        return nullptr;
    }
    return notice.get();
}

// For a notice with no scene to go back to: it is set as the manager's scene instead of being
// opened over another, and closing it ends the game.
scene::CSceneNode* openNoticeAlone(const core::stringw& text)
{
    CLogger::getInstance()->log(core::stringw(u"Notice shown: ") + text, LOG_INFO);
    GGameController* controller = GGameController::getInstance();
    scene::CSceneManager* manager = controller ? controller->getSceneManager() : nullptr;
    const auto notice = makeNotice(manager, text);
    if (!notice)
        return nullptr;
    // The controller is looked up again when the notice closes rather than captured now, because
    // it may be gone by then.
    fillNotice(notice.get(), text, [] {
        GGameController* game = GGameController::getInstance();
        if (CKetraDevice* dev = game ? game->getDevice() : nullptr)
            dev->closeDevice();
    });
    manager->setScene(notice.get(), core::NameId("NavTo"));
    return notice.get();
}

core::stringw dictionaryText(const char* key)
{
    CDictionary* dictionary = getEngineRegistry()->getDictionary();
    // Without a dictionary the key itself is returned, so a text is still shown and can be traced
    // to its entry.
    return dictionary ? dictionary->getText(core::stringc(key)) : core::stringw(key);
}

core::stringw dictionaryText(const char* key, const core::stringw& argument)
{
    CDictionary* dictionary = getEngineRegistry()->getDictionary();
    // Without a dictionary the argument alone is returned; for a damaged file that still leaves
    // the file's name on the screen.
    return dictionary
               ? dictionary->formatText(core::stringc(key), argument, core::stringw(), core::stringw(), core::stringw())
               : argument;
}

// Returns the reason a file is unusable, or an empty string when no damage was found. The string
// is also empty when there is no file system to ask, so an empty result is not proof that the file
// exists.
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
    // Read to the end even after the first element, since a file that is cut short shows its
    // damage only where it breaks off. A file that parses but holds no element, such as one with
    // just a comment, counts as damaged too.
    while (reader->read())
        element = element || reader->getNodeType() == io::EXN_ELEMENT;
    if (reader->isDamaged() || !element)
        return core::stringw(u"it is cut short or not well-formed");
    return core::stringw();
}

core::ref_ptr<scene::CSceneNode> loadWholeScreen(const core::stringw& file, TypeId type, const char16_t* classWhy,
                                                 scene::CSceneManager* manager, SFileProblem& problem, bool looks)
{
    problem = SFileProblem();
    GGameController* controller = GGameController::getInstance();
    content::CContentManager* content = controller ? controller->getContentManager() : nullptr;
    // Null is returned here with an unset problem, so callers cannot take null to mean that a file
    // has been named.
    if (!content)
        return nullptr;
    controller->getFileCheck().letGoOfPictures();
    // The check comes before the load, so that a damaged file is reported with its reason and
    // never reaches the content manager from here.
    problem = controller->getFileCheck().check(file, GFileCheck::SCENE, looks);
    if (problem)
        return nullptr;
    auto screen = content->loadContent<scene::CSceneNode>(content::CT_SCENE_NODE, file, true);
    if (!screen)
        problem = {file, core::stringw(u"its scene is of no known class")};
    else if (classWhy && !screen->isOfType(type))
        problem = {file, core::stringw(classWhy)};
    else if (const core::stringw missing = missingTemplate(screen.get(), manager); !missing.empty())
        problem = {templatesFileOf(manager), core::stringw(u"it has no template \"") + missing + u"\""};
    if (problem)
        return nullptr;
    return screen;
}

// The result tells the file check whether to look at pictures as well. It is false when there is
// no controller or content manager.
bool drawsPictures()
{
    GGameController* controller = GGameController::getInstance();
    content::CContentManager* content = controller ? controller->getContentManager() : nullptr;
    return content && !content->makesNoImageTextures();
}

core::ref_ptr<scene::CSceneNode> loadScreenOver(const core::stringw& file, TypeId type, const char16_t* classWhy,
                                                scene::CSceneManager* manager, SFileProblem& problem)
{
    return loadWholeScreen(file, type, classWhy, manager, problem, drawsPictures());
}

// Walks the tree depth first, each node before its children, and returns the first template name
// that cannot be found. An empty string means that none is missing. Without a template collection,
// any control that names a template counts as lacking it, while a control with an empty template
// name is passed over.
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
    // Without a font, or with one that has no glyphs, nothing can be measured or replaced, and the
    // name is returned unchanged.
    if (!font || font->getGlyphCount() == 0)
        return name;
    core::stringw shown;
    for (u32 i = 0; i < name.size(); ++i)
        shown += font->hasGlyph(name[i]) ? name[i] : c16(u'?');
    const f32 room = node->getBounds().x;
    const scene::CTextLayout& layout = node->getLayout();
    // Measures the text as it will stand on the screen. When compose is given, the name is
    // measured inside the whole text it builds, but only the name is ever cut and returned; the
    // caller has to compose the final text itself.
    auto width = [&](const core::stringw& candidate) {
        const core::stringw whole = compose ? compose(candidate) : candidate;
        return layout.getFontScale() * font->getDimension(whole, layout.getKerning()).x;
    };
    // A node without a width of its own sets no limit, so the name is not cut. The replaced
    // characters remain in either case.
    if (room <= 0.0f || width(shown) <= room)
        return shown;
    // The single ellipsis character is used only if the font can draw it; three full stops stand
    // in for it otherwise.
    const core::stringw ellipsis = font->hasGlyph(u'\u2026') ? core::stringw(u"\u2026") : core::stringw(u"...");
    // The longest start of the name that fits with the ellipsis.
    u32 low = 0, high = shown.size();
    while (low < high)
    {
        // Rounded up so that the search ends: with low 6 and high 7, rounding down would try 6
        // again and again. If 6 of 10 characters fit, the tries are 5 (fits), 8 (too wide), 6
        // (fits) and 7 (too wide), which leaves low at 6.
        const u32 middle = (low + high + 1) / 2;
        if (width(shown.subString(0, static_cast<s32>(middle)) + ellipsis) <= room)
            low = middle;
        else
            high = middle - 1;
    }
    // If not even one character fits, low is 0 and the ellipsis stands alone, even where it is
    // itself wider than the room.
    return shown.subString(0, static_cast<s32>(low)) + ellipsis;
}

// Doubles each percent sign, so "50%" becomes "50%%". To be applied once, as the last step before
// the text is set: a second pass would turn the two signs into four, and one of each pair would
// then show.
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
