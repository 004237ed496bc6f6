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
bool g_firstStart = true;

using S = GIntroScene;

// A step of the intro itself, and one of the program's start content.
template <void (GIntroScene::*Step)()>
void onIntro(GIntroScene* intro)
{
    (intro->*Step)();
}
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
const S::SStep kLevelSteps[] = {
    {&onIntro<&S::loadPeoplesAtlases>, 20.0f, "loadPeoplesAtlases", false},
    {&onIntro<&S::loadBuildingsAtlases>, 20.0f, "loadBuildingsAtlases", false},
    {&onIntro<&S::loadInterfaceAtlases>, 20.0f, "loadInterfaceAtlases", false},
    {&onIntro<&S::loadWeatherAtlases>, 20.0f, "loadWeatherAtlases", false},
    {&onIntro<&S::loadObjectsAtlases>, 20.0f, "loadObjectsAtlases", false},
    {&onIntro<&S::loadGameTemplates>, 10.0f, "loadGameTemplates", false},
    {&onIntro<&S::goToGame>, 0.0f, "goToGame", false},
};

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
        if (!step.shared)
            break;
        step.run(nullptr);
    }
}

bool GIntroScene::OnEventSceneNotifyNavigatePreview(CEventNodeSceneTransitionNotify* event)
{
    GBaseScene::OnEventSceneNotifyNavigatePreview(event);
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
    if (controller() && controller()->getSceneManager())
        controller()->getSceneManager()->setTemplateCollection(nullptr);
    if (content::CContentManager* content = contentManager())
        content->releaseUnused();
    m_elapsed = 0;
    const bool first = m_mode == MODE_START && g_firstStart;
    if (first)
        g_firstStart = false;
    m_steps = getStepTable(m_mode, first, m_stepCount);
    m_totalWeight = 0.0f;
    for (u32 i = 0; i < m_stepCount; ++i)
        m_totalWeight += m_steps[i].weight;
    return true;
}

bool GIntroScene::update(u32 elapsedMs)
{
    GBaseScene::update(elapsedMs);
    m_elapsed += elapsedMs;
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

void GIntroScene::updateBar()
{
    if (m_totalWeight == 0.0f || m_displayedProgress == m_targetProgress)
        return;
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
        if (font && controller())
            controller()->keepFont(font.get());
    }
}

content::IContentObject* GIntroScene::keepCollection(const char16_t* name)
{
    auto collection = core::adopt(getContent(content::CT_ATLAS_COLLECTION, name));
    if (!collection)
        return nullptr;
    m_keptCollections.push_back(std::move(collection));
    return m_keptCollections.getLast().get();
}

void GIntroScene::keepCollectionInController(const char16_t* name)
{
    if (controller())
        keepLevelAtlasCollection(*controller(), name);
}

void GIntroScene::loadMainMenuAtlases()
{
    const core::stringw name(u"atlasCollection/atlasCollectionMainMenu.xml");
    auto* atlas = dynamic_cast<scene::CAtlasTextureCollection*>(keepCollection(name.c_str()));
    // Where nothing is drawn (the null driver) there is nothing to miss.
    CKetraDevice* device = controller() ? controller()->getDevice() : nullptr;
    video::IVideoDriver* driver = device ? device->getVideoDriver() : nullptr;
    if (!driver || driver->getDriverType() == video::EDT_NULL)
        return;
    // A collection or a page that gives no picture leaves the menus bare
    // words that take no press.
    if (const core::stringw damage = shell::xmlFileDamage(name); !damage.empty())
        return noteMenuDamage(name, damage);
    if (!atlas)
        return noteMenuDamage(name, core::stringw(u"it gives no pictures"));
    const auto& files = atlas->getImageFileNames();
    const auto& pages = atlas->getImageTextures();
    const u32 first = pages.size() - files.size();
    for (u32 i = 0; i < files.size(); ++i)
        if (!pages[first + i])
        {
            // Named from the collection's folder: "../atlases/ui_0.png".
            const core::stringw& page = files[i];
            const bool up = page.size() > 3 && page[0] == u'.' && page[1] == u'.' && page[2] == u'/';
            return noteMenuDamage(up ? page.subString(3, static_cast<s32>(page.size()) - 3) : page,
                                  core::stringw(u"it is not a whole picture"));
        }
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
    if (const core::stringw damage = shell::xmlFileDamage(core::stringw(name)); !damage.empty())
        noteMenuDamage(core::stringw(name), damage);
}

void GIntroScene::noteMenuDamage(const core::stringw& file, const core::stringw& why)
{
    CLogger::getInstance()->log(core::stringw(u"A file the menus need is damaged: ") + file + u" (" + why + u")",
                                LOG_ERROR);
    if (m_damagedFile.empty())
        m_damagedFile = file;
}

core::stringw GIntroScene::menuDamageText() const
{
    return shell::dictionaryText("FilesDamaged_Text", m_damagedFile);
}

core::ref_ptr<scene::CSceneNode> GIntroScene::loadWholeScreen(const char16_t* file, TypeId type, bool& damaged)
{
    const core::stringw name(file);
    damaged = !m_damagedFile.empty();
    if (damaged)
        return nullptr;
    const core::stringw damage = shell::xmlFileDamage(name);
    if (damage == core::stringw(u"it is missing"))
        return nullptr; // said by goTo as before
    damaged = true;
    if (!damage.empty())
    {
        noteMenuDamage(name, damage);
        return nullptr;
    }
    content::CContentManager* content = contentManager();
    auto screen = content ? content->loadContent<scene::CSceneNode>(content::CT_SCENE_NODE, name, true) : nullptr;
    if (!screen)
    {
        noteMenuDamage(name, core::stringw(u"its scene is of no known class"));
        return nullptr;
    }
    if (!screen->isOfType(type))
        CLogger::getInstance()->log(core::stringw(u"Intro: the scene is not of the class it stands for: ") + name,
                                    LOG_WARNING);
    if (const core::stringw missing = shell::missingTemplate(screen.get(), getSceneManager()); !missing.empty())
    {
        noteMenuDamage(core::stringw(u"scenes/TemplateCollectionMenu.kscn"),
                       core::stringw(u"it has no template \"") + missing + u"\"");
        return nullptr;
    }
    damaged = false;
    return screen;
}

void GIntroScene::loadGameTemplates()
{
    loadTemplates(kLevelTemplates);
}

void GIntroScene::goTo(const char16_t* name)
{
    if (!navigateTo(core::stringw(name), false, core::NameId("NavFrom"), core::NameId("NavTo")))
        CLogger::getInstance()->log(core::stringw(u"Intro: scene could not be opened: ") + core::stringw(name),
                                    LOG_WARNING);
}

void GIntroScene::goToMainMenu()
{
    const char16_t* const file = u"scenes/MainMenuScene.kscn";
    bool damaged = false;
    const auto menu = loadWholeScreen(file, TypeIds::ChoiceLevelScene, damaged);
    if (damaged)
    {
        // No screen to go back to: the notice alone, and its button ends
        // the game.
        shell::openNoticeAlone(menuDamageText());
        return;
    }
    if (!menu)
        return goTo(file);
    navigateToScene(menu.get(), false, core::NameId("NavFrom"), core::NameId("NavTo"));
}

void GIntroScene::goToMap()
{
    const char16_t* const file = u"scenes/MapScene.kscn";
    bool damaged = false;
    const auto map = loadWholeScreen(file, TypeIds::MapScene, damaged);
    if (damaged)
    {
        // Told over the main menu, which the player can still use.
        if (GGameController* game = controller())
            game->tell(menuDamageText());
        if (m_damagedFile == core::stringw(file))
            m_damagedFile = core::stringw();
        goToMainMenu();
        return;
    }
    if (!map)
        return goTo(file);
    navigateToScene(map.get(), false, core::NameId("NavFrom"), core::NameId("NavTo"));
}

void GIntroScene::goToCartoon()
{
    goTo(u"scenes/CartoonScene.kscn");
}

void GIntroScene::leaveForTheMap()
{
    // Otherwise the player would stay on this loading screen for good: back
    // to the map the level is chosen on, with the menus' pictures and
    // templates in place again.
    loadMainMenuAtlases();
    loadMenuTemplates();
    goToMap();
}

void GIntroScene::goToGame()
{
    CLogger* logger = CLogger::getInstance();
    logger->log("---------___NNNNAAAAAV TO GAME", LOG_INFO);
    GGameController* game = controller();
    if (!game)
        return;
    logger->log("------ 111", LOG_INFO);
    const core::stringw name = levelSceneFile(*game);
    ELevelLoad outcome = LL_NOT_FOUND;
    auto level = loadLevelScene(*game, name, outcome);
    if (outcome == LL_NOT_FOUND)
    {
        logger->log(core::stringw(u"Level scene not found: ") + name + u"; back to the map", LOG_ERROR);
        game->tell(shell::dictionaryText("LevelMissing_Text"));
        leaveForTheMap();
        return;
    }
    logger->log("------ 222", LOG_INFO);
    if (!level)
    {
        logger->log(core::stringw(u"Level scene is not a play scene: ") + name + u"; back to the map", LOG_ERROR);
        game->tell(shell::dictionaryText("LevelMissing_Text"));
        leaveForTheMap();
        return;
    }
    // A level scene read in part, or templates read in part, would play a
    // level without its castle, basket, fields or build places.
    for (const core::stringw& file : {name, core::stringw(kLevelTemplates)})
        if (const core::stringw damage = shell::xmlFileDamage(file);
            !damage.empty() && damage != core::stringw(u"it is missing"))
        {
            logger->log(core::stringw(u"Level file is damaged (") + damage + u"), the level is stopped: " + file,
                        LOG_ERROR);
            game->tell(shell::dictionaryText("LevelDamaged_Text"));
            leaveForTheMap();
            return;
        }
    logger->log("------ 333", LOG_INFO);
    if (scene::CSceneManager* manager = getSceneManager())
        openLevelScene(*game, *manager, level.get());
    logger->log("------ 444", LOG_INFO);
    level.reset();
    logger->log("------ 555", LOG_INFO);
}
} // namespace game
