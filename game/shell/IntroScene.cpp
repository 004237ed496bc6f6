/*
 * Runs the loading screen as a list of weighted steps. Entering the scene picks a step table from
 * the mode and sums its weights; update then runs one step at a time and moves the bar towards the
 * weight done so far. The last step of each table has no weight and opens the next screen. The
 * steps share the first file problem found in the menu files, and the screen openers fall back on
 * it: cartoon to map, map to main menu, main menu to a notice alone. The mode must be set before
 * the scene is entered, as the table is chosen there.
 */
#include "game/shell/IntroScene.h"

#include "engine/audio/SoundManager.h"
#include "engine/audio/SoundPack.h"
#include "engine/content/ContentManager.h"
#include "engine/core/Logger.h"
#include "engine/device/KetraDevice.h"
#include "engine/video/VideoDriver.h"
#include "engine/content/AtlasCollection.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "game/shell/GameController.h"
#include "game/shell/SoundGroups.h"
#include "game/shell/GameNodeClasses.h"
#include "game/shell/LevelStart.h"
#include "game/shell/ShellSupport.h"

using namespace ketra;

namespace game
{
namespace
{
// One flag for the whole process, not for one intro: the first intro entered in MODE_START clears
// it, and later ones then get the shorter menu table.
bool g_firstStart = true;

using S = GIntroScene;

// A step of the intro itself, and one of the program's start content.
template <void (GIntroScene::*Step)()>
void onIntro(GIntroScene* intro)
{
    (intro->*Step)();
}
// Gives a static step the same signature as a member step. The intro is ignored, which is why such
// a step may be run with a null one.
template <void (*Step)()>
void shared(GIntroScene*)
{
    Step();
}

// The program's start content comes first: loadStartContent runs the
// leading shared steps.
const S::SStep kStartSteps[] = {
    {&shared<&S::loadSoundPack>, 20.0f, "loadSoundPack", true},
    {&shared<&S::loadFonts>, 10.0f, "loadFonts", true},
    {&onIntro<&S::loadMainMenuAtlases>, 10.0f, "loadMainMenuAtlases", false},
    {&onIntro<&S::loadMenuTemplates>, 20.0f, "loadMenuTemplates", false},
    {&onIntro<&S::goToMainMenu>, 0.0f, "goToMainMenu", false},
};
// The weights add up to 40, so each of the two loading steps fills half of the bar. The closing
// step weighs nothing, because the bar's goal is already full when it runs.
const S::SStep kMenuSteps[] = {
    {&onIntro<&S::loadMainMenuAtlases>, 20.0f, "loadMainMenuAtlases", false},
    {&onIntro<&S::loadMenuTemplates>, 20.0f, "loadMenuTemplates", false},
    {&onIntro<&S::goToMainMenu>, 0.0f, "goToMainMenu", false},
};
const S::SStep kMapSteps[] = {
    {&onIntro<&S::loadMainMenuAtlases>, 20.0f, "loadMainMenuAtlases", false},
    {&onIntro<&S::loadMenuTemplates>, 20.0f, "loadMenuTemplates", false},
    {&onIntro<&S::goToMap>, 0.0f, "goToMap", false},
};
const S::SStep kCartoonSteps[] = {
    {&onIntro<&S::loadCartoonAtlases>, 20.0f, "loadCartoonAtlases", false},
    {&onIntro<&S::loadMenuTemplates>, 20.0f, "loadMenuTemplates", false},
    {&onIntro<&S::goToCartoon>, 0.0f, "goToCartoon", false},
};
// The weights add up to 110: five atlas steps of 20 and the templates with 10. After the first
// step the bar heads for 20 / 110, about 18 percent.
const S::SStep kLevelSteps[] = {
    {&onIntro<&S::loadPeoplesAtlases>, 20.0f, "loadPeoplesAtlases", false},
    {&onIntro<&S::loadBuildingsAtlases>, 20.0f, "loadBuildingsAtlases", false},
    {&onIntro<&S::loadInterfaceAtlases>, 20.0f, "loadInterfaceAtlases", false},
    {&onIntro<&S::loadWeatherAtlases>, 20.0f, "loadWeatherAtlases", false},
    {&onIntro<&S::loadObjectsAtlases>, 20.0f, "loadObjectsAtlases", false},
    {&onIntro<&S::loadGameTemplates>, 10.0f, "loadGameTemplates", false},
    {&onIntro<&S::goToGame>, 0.0f, "goToGame", false},
};

// Takes the length from the array type, so the count cannot differ from the table: 3 for
// kMenuSteps, 7 for kLevelSteps.
template <size_t N>
const S::SStep* table(const S::SStep (&steps)[N], u32& count)
{
    count = static_cast<u32>(N);
    return steps;
}

GGameController* controller()
{
    return GGameController::getInstance();
}

content::CContentManager* contentManager()
{
    return controller() ? controller()->getContentManager() : nullptr;
}

// Gives null both when there is no content manager and when the content is not found, but only the
// second is logged. The callers adopt the result, so they own the reference they get.
content::IContentObject* getContent(u32 type, const char16_t* name)
{
    content::CContentManager* content = contentManager();
    if (!content)
        return nullptr;
    content::IContentObject* object = content->getContent(type, core::stringw(name), true);
    if (!object)
        CLogger::getInstance()->log(core::stringw(u"Intro: content not found: ") + core::stringw(name), LOG_WARNING);
    return object;
}
} // namespace

GIntroScene::GIntroScene(const content::SContentRef& ref, scene::CBaseNode* parent, scene::CSceneManager* sceneManager)
    : GBaseScene(ref, parent, sceneManager)
{
}

GIntroScene::~GIntroScene()
{
    // Clearing the list here lets the collections go before the log line is written, not
    // afterwards with the other members.
    m_keptCollections.clear();
    CLogger::getInstance()->log("intro destr", LOG_INFO);
}

scene::CBaseNode* GIntroScene::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

void GIntroScene::onLoaded()
{
    GBaseScene::onLoaded();
    // The two bars are plain pointers to nodes of this scene. They stay null when the scene has no
    // such nodes, and updateBar then moves no bar.
    if (scene::CBaseNode* root = findChild(core::NameId("Scene"), 1))
    {
        m_emptyBar = root->findChild(core::NameId("ProgressEmpty"), 1);
        m_fillBar = root->findChild(core::NameId("Progress"), 1);
    }
}

void GIntroScene::setMode(s32 mode, const core::stringw& text)
{
    m_mode = mode;
    m_text = text;
}

// The tables are constants, so the returned pointer stays valid for the whole run. `first` matters
// in MODE_START only.
const GIntroScene::SStep* GIntroScene::getStepTable(s32 mode, bool first, u32& count)
{
    switch (mode)
    {
    case MODE_START:
        return first ? table(kStartSteps, count) : table(kMenuSteps, count);
    case MODE_MAP:
        return table(kMapSteps, count);
    case MODE_CARTOON:
        return table(kCartoonSteps, count);
    case MODE_LEVEL:
        return table(kLevelSteps, count);
    default:
        return table(kMenuSteps, count);
    }
}

bool GIntroScene::isFirstStart()
{
    return g_firstStart;
}

void GIntroScene::setFirstStart(bool first)
{
    g_firstStart = first;
}

void GIntroScene::loadStartContent()
{
    for (const SStep& step : kStartSteps)
    {
        // Stops at the first step that needs an intro, so the shared steps must stay at the head
        // of the table. Here loadSoundPack and loadFonts run, and loadMainMenuAtlases ends the
        // loop. A shared step placed after it would not be reached.
        if (!step.shared)
            break;
        step.run(nullptr);
    }
}

bool GIntroScene::OnEventSceneNotifyNavigatePreview(CEventNodeSceneTransitionNotify* event)
{
    GBaseScene::OnEventSceneNotifyNavigatePreview(event);
    // The event may also concern another scene, for instance when this one is left. Only an
    // arrival here may stop the sounds.
    if (!event || event->arriving != this)
        return false;
    CKetraDevice* device = controller() ? controller()->getDevice() : nullptr;
    if (audio::CSoundManager* sounds = device ? device->getSoundManager() : nullptr)
    {
        for (const ESoundGroup group : {SOUND_GROUP_MUSIC, SOUND_GROUP_INTERFACE, SOUND_GROUP_WORLD})
            sounds->stopGroup(group);
    }
    return true;
}

bool GIntroScene::OnEventSceneNotifyNavigateComplete(CEventNodeSceneTransitionA* event)
{
    GBaseScene::OnEventSceneNotifyNavigateComplete(event);
    if (!event || event->arriving != this)
        return false;
    // The templates are taken from the scene manager before unused content is released, so that
    // the manager's hold on them does not keep them loaded.
    if (controller() && controller()->getSceneManager())
        controller()->getSceneManager()->setTemplateCollection(nullptr);
    if (content::CContentManager* content = contentManager())
        content->releaseUnused();
    m_elapsed = 0;
    // Only a MODE_START intro uses up the first start. One entered for the map or a level leaves
    // the flag as it is.
    const bool first = m_mode == MODE_START && g_firstStart;
    if (first)
        g_firstStart = false;
    m_steps = getStepTable(m_mode, first, m_stepCount);
    m_totalWeight = 0.0f;
    for (u32 i = 0; i < m_stepCount; ++i)
        m_totalWeight += m_steps[i].weight;
    return true;
}

// Works at two speeds: a step runs when more than 200 ms have gathered, while the bar moves on
// every update. With updates of 16 ms a step comes on the 13th, at 208 ms, and the count starts
// again from 0. Until the scene has been entered m_steps is null and no step runs.
bool GIntroScene::update(u32 elapsedMs)
{
    GBaseScene::update(elapsedMs);
    m_elapsed += elapsedMs;
    if (m_bare && m_steps)
    {
        // Nothing to show: every step now, the last one moving on.
        const auto self = core::share(this);
        // The index moves on before the step is called, so a step is never run twice, even if it
        // led back into update. The progress values are left alone, as there is no bar to move.
        while (m_stepIndex < m_stepCount)
            m_steps[m_stepIndex++].run(this);
        return true;
    }
    if (m_elapsed > 200)
    {
        m_elapsed = 0;
        if (content::CContentManager* content = contentManager())
            content->releaseUnused();
        if (m_steps && m_stepIndex < m_stepCount)
        {
            // The step may replace this scene: keep it to the end of the run.
            const auto self = core::share(this);
            const SStep& step = m_steps[m_stepIndex];
            // The goal counts the step before it has run, so the bar starts towards it in the same
            // update, once the step returns.
            m_targetProgress += step.weight;
            ++m_stepIndex;
            step.run(this);
            updateBar();
            return true;
        }
    }
    updateBar();
    return true;
}

// Lets the shown progress trail the real one, so the bar glides where the steps would make it
// jump. The empty bar gives the full width, and the fill bar is set to a share of it.
void GIntroScene::updateBar()
{
    // A total of 0 means that no table has been chosen yet, and the division below would fail. If
    // the goal is already reached, there is nothing to move.
    if (m_totalWeight == 0.0f || m_displayedProgress == m_targetProgress)
        return;
    // Each update adds a twentieth of the total, so a full bar takes at least 20 updates. With a
    // total of 40 that is 2 per update, and a step of 20 is caught up in 10. With 110 it is 5.5,
    // and a step of 20 takes four: 5.5, 11, 16.5, then 22 cut back to 20.
    m_displayedProgress += m_totalWeight / 20.0f;
    if (m_displayedProgress > m_targetProgress)
        m_displayedProgress = m_targetProgress;
    const f32 ratio = m_displayedProgress / m_totalWeight;
    if (m_emptyBar && m_fillBar)
    {
        core::vector3df bounds = m_emptyBar->getBoundsRef();
        bounds.x *= ratio;
        m_fillBar->setBounds(bounds);
        m_fillBar->updateAbsoluteTransformationNow();
    }
}

void GIntroScene::loadSoundPack()
{
    // The pack is held only for this function; what remains of it is the cues given to the sound
    // manager. Without a device or sound manager nothing is added.
    const auto pack = core::adopt(getContent(content::CT_SOUND_PACK, u"sounds/SoundPack.xml"));
    if (!pack)
        return;
    CKetraDevice* device = controller() ? controller()->getDevice() : nullptr;
    if (auto* soundPack = dynamic_cast<audio::CSoundPack*>(pack.get());
        soundPack && device && device->getSoundManager())
        soundPack->addCuesTo(device->getSoundManager());
}

void GIntroScene::loadFonts()
{
    static const char16_t* const fonts[] = {u"fonts/font_dark.kfnt", u"fonts/Paltino_Linotype_bold.kfnt",
                                            u"fonts/Paltino_Linotype_regular.kfnt",
                                            u"fonts/Paltino_Linotype_white.kfnt"};
    for (const char16_t* name : fonts)
    {
        const auto font = core::adopt(getContent(content::CT_FONT, name));
        // The local reference ends with each turn of the loop, so the controller is the one asked
        // to keep the font. A font that is not found is skipped and the others are still loaded.
        if (font && controller())
            controller()->keepFont(font.get());
    }
}

// The list owns the collection and the returned pointer is only borrowed, valid while this intro
// lives. A collection that fails to load is not added.
content::IContentObject* GIntroScene::keepCollection(const char16_t* name)
{
    auto collection = core::adopt(getContent(content::CT_ATLAS_COLLECTION, name));
    if (!collection)
        return nullptr;
    m_keptCollections.push_back(std::move(collection));
    return m_keptCollections.getLast().get();
}

// Unlike keepCollection, this passes the controller along and adds nothing to the intro's own
// list, since a level goes on using its atlases after the loading screen is gone.
void GIntroScene::keepCollectionInController(const char16_t* name)
{
    if (controller())
        keepLevelAtlasCollection(*controller(), name);
}

void GIntroScene::loadMainMenuAtlases()
{
    const core::stringw name(u"atlasCollection/atlasCollectionMainMenu.xml");
    keepCollection(name.c_str());
    // A collection or a page that gives no picture leaves the menus bare
    // words that take no press.
    if (GGameController* game = controller())
        noteMenuProblem(game->getFileCheck().check(name, GFileCheck::ATLAS_COLLECTION));
}

void GIntroScene::loadCartoonAtlases()
{
    keepCollection(u"atlasCollection/atlasCollectionCartoon.xml");
}

void GIntroScene::loadPeoplesAtlases()
{
    keepCollectionInController(kPeoplesAtlases);
}

void GIntroScene::loadBuildingsAtlases()
{
    keepCollectionInController(kBuildingsAtlases);
}

void GIntroScene::loadInterfaceAtlases()
{
    keepCollectionInController(kInterfaceAtlases);
}

void GIntroScene::loadWeatherAtlases()
{
    keepCollectionInController(kWeatherAtlases);
}

void GIntroScene::loadObjectsAtlases()
{
    keepCollectionInController(kObjectsAtlases);
}

void GIntroScene::loadTemplates(const char16_t* name)
{
    if (controller())
        loadLevelTemplates(*controller(), name);
}

void GIntroScene::loadMenuTemplates()
{
    const char16_t* const name = u"scenes/TemplateCollectionMenu.kscn";
    loadTemplates(name);
    // The file is checked apart from being loaded, because loadTemplates returns no result. A
    // problem is only noted here and takes effect when a goTo step asks for its screen.
    if (GGameController* game = controller())
        noteMenuProblem(game->getFileCheck().check(core::stringw(name)));
}

void GIntroScene::noteMenuProblem(const SFileProblem& problem)
{
    if (!problem)
        return;
    CLogger::getInstance()->log(core::stringw(u"A file the menus need is missing or damaged: ") + problem.file + u" (" +
                                    problem.why + u")",
                                LOG_ERROR);
    // The first problem wins, so the player is told of one file; later ones appear in the log
    // only.
    if (!m_menuProblem)
        m_menuProblem = problem;
}

core::ref_ptr<scene::CSceneNode> GIntroScene::loadWholeScreen(const char16_t* file, TypeId type, SFileProblem& problem)
{
    // A problem noted by an earlier step rules out every menu screen, so the screen's own file is
    // not even tried.
    problem = m_menuProblem;
    if (problem)
        return nullptr;
    auto screen = shell::loadWholeScreen(core::stringw(file), type, nullptr, getSceneManager(), problem);
    if (screen && !screen->isOfType(type))
        CLogger::getInstance()->log(core::stringw(u"Intro: the scene is not of the class it stands for: ") + file,
                                    LOG_WARNING);
    if (problem)
        CLogger::getInstance()->log(core::stringw(u"A file the menus need is missing or damaged: ") + problem.file +
                                        u" (" + problem.why + u")",
                                    LOG_ERROR);
    return screen;
}

void GIntroScene::loadGameTemplates()
{
    loadTemplates(kLevelTemplates);
}

// The end of the fallback chain, so it must not call goToMap or goToCartoon, which would lead back
// here.
void GIntroScene::goToMainMenu()
{
    SFileProblem problem;
    const auto menu = loadWholeScreen(u"scenes/MainMenuScene.kscn", TypeIds::ChoiceLevelScene, problem);
    if (!menu)
    {
        // No screen to go back to: the notice alone, and its button ends
        // the game.
        shell::openNoticeAlone(shell::dictionaryText("FilesDamaged_Text", problem.file));
        return;
    }
    navigateToScene(menu.get(), false, core::NameId("NavFrom"), core::NameId("NavTo"));
}

void GIntroScene::goToMap()
{
    SFileProblem problem;
    const auto map = loadWholeScreen(u"scenes/MapScene.kscn", TypeIds::MapScene, problem);
    if (!map)
    {
        // Told over the main menu, which the player can still use.
        if (GGameController* game = controller())
            game->tell(shell::dictionaryText("FilesDamaged_Text", problem.file));
        // If the problem came from an earlier step, goToMainMenu meets the same one in
        // loadWholeScreen and ends with the notice alone.
        goToMainMenu();
        return;
    }
    navigateToScene(map.get(), false, core::NameId("NavFrom"), core::NameId("NavTo"));
}

void GIntroScene::goToCartoon()
{
    SFileProblem problem;
    const auto cartoon = loadWholeScreen(u"scenes/CartoonScene.kscn", TypeIds::CartoonScene, problem);
    if (!cartoon)
    {
        // The cartoon only leads to the map: told over the map instead.
        if (GGameController* game = controller())
            game->tell(shell::dictionaryText("FilesDamaged_Text", problem.file));
        goToMap();
        return;
    }
    navigateToScene(cartoon.get(), false, core::NameId("NavFrom"), core::NameId("NavTo"));
}

// The level table loads neither the main menu atlases nor the menu templates, so both steps are
// run here by hand. They must come before goToMap, because they also note the problems it checks
// for.
void GIntroScene::leaveForTheMap()
{
    // Otherwise the player would stay on this loading screen for good: back
    // to the map the level is chosen on, with the menus' pictures and
    // templates in place again.
    loadMainMenuAtlases();
    loadMenuTemplates();
    goToMap();
}

// Checks the level's files before loading the scene, and opens the level only if both succeed. Any
// problem ends in a message and the map.
void GIntroScene::goToGame()
{
    CLogger* logger = CLogger::getInstance();
    logger->log("---------___NNNNAAAAAV TO GAME", LOG_INFO);
    GGameController* game = controller();
    if (!game)
        return;
    // The second scene manager lets go of its scene before the new level is loaded, so the two
    // need not be held there together.
    if (scene::CSceneManager* second = game->getSecondSceneManager())
        second->setScene(nullptr);
    logger->log("------ 111", LOG_INFO);
    const core::stringw name = levelSceneFile(*game);
    // A level without one of its files, or with one read in part, would
    // play without its castle, boxes, HUD or buttons: it is not opened.
    SFileProblem problem = findLevelFileProblem(*game, name);
    ELevelLoad outcome = LL_NOT_FOUND;
    core::ref_ptr<scene::CSceneNode> level;
    if (!problem)
    {
        level = loadLevelScene(*game, name, outcome);
        // The files passed the check but no scene came out, so a problem is made up from the
        // outcome. Both kinds of failure then share the branch below.
        if (!level)
            problem = {name, core::stringw(outcome == LL_NOT_FOUND ? u"it cannot be read" : u"it holds no level")};
    }
    if (problem)
    {
        logger->log(core::stringw(u"Level file is missing or damaged (") + problem.why + u"), the level is stopped: " +
                        problem.file,
                    LOG_ERROR);
        game->tell(shell::dictionaryText("LevelFileDamaged_Text", problem.file));
        leaveForTheMap();
        return;
    }
    logger->log("------ 222", LOG_INFO);
    logger->log("------ 333", LOG_INFO);
    if (scene::CSceneManager* manager = getSceneManager())
        openLevelScene(*game, *manager, level.get());
    logger->log("------ 444", LOG_INFO);
    // Drops this function's own reference once the level has been handed to openLevelScene.
    level.reset();
    logger->log("------ 555", LOG_INFO);
}
} // namespace game
