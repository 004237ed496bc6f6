/*
 * Plays the splash pictures as a countdown driven by update. selectNextLogo takes the front entry
 * off the controller's list and sets m_remaining to its time, and update calls it again once the
 * count falls below zero. An empty list marks the scene finished and starts a last wait of 1000
 * ms, after which update asks for the intro and, failing that, the main menu or a notice. On
 * arrival the first picture is chosen at once or, while no frame has been presented, left to
 * update. A click only sets the count to zero; the change itself comes with a later update.
 */
#include "game/shell/LogosScene.h"

#include "engine/content/AtlasTexture.h"
#include "engine/content/ContentManager.h"
#include "engine/core/Logger.h"
#include "engine/core/RefPtr.h"
#include "engine/device/KetraDevice.h"
#include "engine/scene/SpriteNode.h"
#include "game/shell/GameController.h"
#include "game/shell/LevelStart.h"
#include "game/shell/LogosConfig.h"
#include "game/shell/ShellSupport.h"

using namespace ketra;

namespace game
{
// The table is static, so its done flags are shared by all logos scenes: a second scene goes on
// where the first stopped unless resetPreloadStages is called. Array order is running order.
GLogosScene::SPreloadStage GLogosScene::s_preloadStages[3] = {
    {&GLogosScene::preloadStage1, false},
    {&GLogosScene::preloadStage2, false},
    {&GLogosScene::preloadStage3, false},
};

GLogosScene::GLogosScene(const content::SContentRef& ref, scene::CBaseNode* parent, scene::CSceneManager* sceneManager)
    : GBaseScene(ref, parent, sceneManager)
{
}

scene::CBaseNode* GLogosScene::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

void GLogosScene::onLoaded()
{
    GBaseScene::onLoaded();
    // Without "Scene" both sprites stay null. selectNextLogo tests for that, and the list still
    // runs through its times with nothing shown.
    if (scene::CBaseNode* root = findChild(core::NameId("Scene"), 1))
    {
        m_previous = scene::nodeCast<scene::CSpriteNode>(root->findChild(core::NameId("Logo1"), 1));
        m_current = scene::nodeCast<scene::CSpriteNode>(root->findChild(core::NameId("Logo2"), 1));
    }
    GGameController* controller = GGameController::getInstance();
    if (CKetraDevice* device = controller ? controller->getDevice() : nullptr)
        device->setRunWhileInactive(true);
}

// True means only that this scene is the one arriving; the base handler's result is dropped,
// unlike in the preview handler below.
bool GLogosScene::OnEventSceneNotifyNavigateComplete(CEventNodeSceneTransitionA* event)
{
    GBaseScene::OnEventSceneNotifyNavigateComplete(event);
    if (event && event->arriving == this)
    {
        // The first picture fades in from transparent, so the first frame
        // shows only the backdrop: the picture is chosen (and its texture
        // made) once that frame is on the screen.
        const GGameController* controller = GGameController::getInstance();
        if (controller && controller->getFramesPresented() == 0)
        {
            m_firstPictureWaits = true;
            return true;
        }
        selectNextLogo();
        return true;
    }
    return false;
}

bool GLogosScene::OnEventSceneNotifyNavigatePreview(CEventNodeSceneTransitionNotify* event)
{
    const bool result = GBaseScene::OnEventSceneNotifyNavigatePreview(event);
    return result || (event && event->arriving == this);
}

namespace
{
// The main menu as the intro would have opened it, after what the intro
// reads first: the menus' atlas collection and the templates of their
// buttons.  Null with `problem` naming the first file that cannot be used.
core::ref_ptr<scene::CSceneNode> loadMenuWithoutIntro(GGameController* controller, scene::CSceneManager* manager,
                                                      SFileProblem& problem)
{
    // This is the one early return that leaves problem as it came in.
    if (!controller)
        return nullptr;
    const char16_t* const menuTemplates = u"scenes/TemplateCollectionMenu.kscn";
    // The second check runs only when the first finds nothing, so problem keeps the first failure.
    problem = controller->getFileCheck().check(core::stringw(u"atlasCollection/atlasCollectionMainMenu.xml"),
                                               GFileCheck::ATLAS_COLLECTION);
    if (!problem)
        problem = controller->getFileCheck().check(core::stringw(menuTemplates));
    if (problem)
        return nullptr;
    loadLevelTemplates(*controller, menuTemplates);
    return shell::loadWholeScreen(core::stringw(u"scenes/MainMenuScene.kscn"), TypeIds::ChoiceLevelScene, nullptr,
                                  manager, problem);
}
} // namespace

bool GLogosScene::update(u32 elapsedMs)
{
    GBaseScene::update(elapsedMs);
    if (m_firstPictureWaits)
    {
        // A run that draws no frames does not hold the pictures back long.
        const GGameController* controller = GGameController::getInstance();
        m_firstPictureWaitedMs += elapsedMs;
        // With updates of 16 ms and no frame presented, six of them add up to 96 and still wait;
        // the seventh makes 112 and the picture is chosen.
        if (controller && controller->getFramesPresented() == 0 && m_firstPictureWaitedMs < kFirstPictureWaitMs)
            return true;
        m_firstPictureWaits = false;
        selectNextLogo();
        return true;
    }
    // The count is signed so that it can pass below zero, and exactly 0 still holds the picture.
    // For 2500 ms in steps of 16, 4 ms are left after 156 updates and the next gives -12. That
    // overshoot is not carried over, as selectNextLogo sets a new count.
    m_remaining -= static_cast<s32>(elapsedMs);
    if (m_remaining >= 0)
        return true;
    GGameController* controller = GGameController::getInstance();
    GLogosConfig* config = controller ? controller->getLogosConfig() : nullptr;
    // The list must be empty as well: entries added after it ran out are shown before the intro is
    // asked for.
    if (m_finished && (!config || config->getLogos().empty()))
    {
        // The intro replaces this scene; keep it alive to the end of the run.
        const auto self = core::share(this);
        if (!m_introAsked)
        {
            // Set before the call, so that a failed opening is not tried again on a later pass.
            m_introAsked = true;
            if (!openIntroScene(0))
            {
                // Without the intro the player would stay before an empty
                // picture: the menu the intro leads to comes at once.
                CLogger::getInstance()->log("Going on to the main menu without the intro.", LOG_WARNING);
                SFileProblem problem;
                const auto menu = loadMenuWithoutIntro(controller, getSceneManager(), problem);
                if (menu)
                    navigateToScene(menu.get(), false, core::NameId("NavFrom"), core::NameId("NavTo"));
                else
                {
                    // Nothing to go on to: the notice alone, whose button
                    // ends the game.
                    CLogger::getInstance()->log(core::stringw(u"A file the menus need is missing or damaged: ") +
                                                    problem.file + u" (" + problem.why + u")",
                                                LOG_ERROR);
                    shell::openNoticeAlone(shell::dictionaryText("FilesDamaged_Text", problem.file));
                }
            }
        }
        // With the list empty this only sets the wait to 1000 ms again, so the branch is not
        // entered on each update while the scene is still there.
        selectNextLogo();
        return true;
    }
    selectNextLogo();
    return true;
}

bool GLogosScene::routeEventDown(s32 mode, CEvent* event)
{
    // skip is evaluated only for a left press, and its result decides whether the press is taken;
    // an override returning false would pass it on to the base class.
    if (event && event->getTypeId() == CEventInputMouseLeftDown::staticTypeId() && skip())
        return true;
    return GBaseScene::routeEventDown(mode, event);
}

bool GLogosScene::skip()
{
    // Clearing the flag below makes a second click on the same picture do nothing, so the cut is
    // logged once.
    if (m_skippable)
    {
        CLogger::getInstance()->log(core::stringw(u"Logo cut short: ") + m_image, LOG_INFO);
        m_remaining = 0;
        m_skippable = false;
    }
    return true;
}

// Runs the first stage not yet done and returns; once all are done, a call does nothing.
void GLogosScene::runNextPreloadStage()
{
    for (SPreloadStage& stage : s_preloadStages)
    {
        if (!stage.done)
        {
            (this->*stage.run)();
            stage.done = true;
            return;
        }
    }
}

u32 GLogosScene::getPreloadStagesRun()
{
    u32 count = 0;
    for (const SPreloadStage& stage : s_preloadStages)
        count += stage.done ? 1u : 0u;
    return count;
}

void GLogosScene::resetPreloadStages()
{
    for (SPreloadStage& stage : s_preloadStages)
        stage.done = false;
}

bool GLogosScene::selectNextLogo()
{
    runNextPreloadStage();
    CLogger::getInstance()->trace("GLogosScene::selectNextLogo() - PreLoadStages");
    GGameController* controller = GGameController::getInstance();
    GLogosConfig* config = controller ? controller->getLogosConfig() : nullptr;
    if (config && !config->getLogos().empty())
    {
        // A copy, because the entry is erased from the list further down.
        const GLogosConfig::SLogo entry = config->getLogos()[0];
        CLogger::getInstance()->trace("GLogosScene::selectNextLogo() - Swap");
        scene::SAtlasTexture* texture = nullptr;
        core::ref_ptr<content::IContentObject> loaded;
        if (content::CContentManager* content = controller->getContentManager())
        {
            if (!entry.image.empty())
                loaded = core::adopt(content->getContent(content::CT_ATLAS_TEXTURE, entry.image, true));
            // The cast gives null both for content that did not load and for content of another
            // type. Such an entry still takes up its time, with no picture. The reference in
            // loaded keeps the texture alive until the sprite has been given it.
            texture = dynamic_cast<scene::SAtlasTexture*>(loaded.get());
            if (!texture)
                CLogger::getInstance()->log(core::stringw(u"Logo picture not found: ") + entry.image, LOG_WARNING);
        }
        CLogger::getInstance()->trace("GLogosScene::selectNextLogo() - after createContent<scene::SAtlasTexture>");
        m_remaining = entry.time;
        m_skippable = entry.skippable;
        m_image = entry.image;
        // Removing the front entry moves the next one up to index 0, where the following call
        // looks for it.
        config->getLogos().erase(0);
        if (m_current)
        {
            if (m_previous)
            {
                m_previous->playState(core::NameId("Swap"));
                // The old texture must be handed over before m_current gets the new one, or both
                // sprites would show the same picture.
                m_previous->setAtlasTexture(m_current->getAtlasTexture());
            }
            // The state depends on the texture still in place, so it is chosen before the new one
            // is set. "Swap0" therefore also follows an entry whose picture was not found.
            m_current->playState(core::NameId(m_current->getAtlasTexture() ? "Swap" : "Swap0"));
            m_current->setAtlasTexture(texture);
        }
        return true;
    }
    // The last picture moves to m_previous and m_current is emptied. A further call with an empty
    // list hands on that null, which clears m_previous too.
    if (m_current)
    {
        if (m_previous)
        {
            m_previous->playState(core::NameId("Swap"));
            m_previous->setAtlasTexture(m_current->getAtlasTexture());
        }
        m_current->setAtlasTexture(nullptr);
    }
    // Pictures decoded ahead for the start and never asked for go now.
    if (controller && controller->getContentManager())
        controller->getContentManager()->setImagePreloader(nullptr);
    m_finished = true;
    // update counts this down like a picture's time before it asks for the intro.
    m_remaining = 1000;
    return false;
}
} // namespace game
