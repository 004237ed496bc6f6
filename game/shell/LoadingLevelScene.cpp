/*
 * Shows a progress bar while atlas collections are loaded, then replaces itself with the menu
 * scene. onLoaded sets up the list of names and the clock; each update adds the elapsed time,
 * loads at most one collection that has fallen due and stretches the bar. Once the full time has
 * passed, update reads the menu and hands it to the scene manager.
 */
#include "game/shell/LoadingLevelScene.h"

#include "engine/content/ContentManager.h"
#include "engine/core/Logger.h"
#include "engine/core/RefPtr.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SpriteNode.h"
#include "game/shell/GameController.h"
#include "game/shell/LevelStart.h"

using namespace ketra;

namespace game
{
GLoadingLevelScene::GLoadingLevelScene(const content::SContentRef& ref, scene::CBaseNode* parent,
                                       scene::CSceneManager* sceneManager)
    : GBaseScene(ref, parent, sceneManager)
{
}

GLoadingLevelScene::~GLoadingLevelScene()
{
    CLogger::getInstance()->log(">>>>>>>>>>>>>>>>>>loading scene destruct", LOG_INFO);
}

scene::CBaseNode* GLoadingLevelScene::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

// Starts the clock and the list afresh, so loading again does not append the names twice. If
// "Scene" is missing, the bars are not bound here.
void GLoadingLevelScene::onLoaded()
{
    GBaseScene::onLoaded();
    if (scene::CBaseNode* root = findChild(core::NameId("Scene"), 1))
    {
        m_emptyBar = root->findChild(core::NameId("ProgressEmpty"), 1);
        m_fillBar = root->findChild(core::NameId("Progress"), 1);
    }
    m_elapsed = 1.0f;
    m_total = 3000.0f;
    m_next = 0;
    m_names.clear();
    for (const char16_t* name : {kWeatherAtlases, kPeoplesAtlases, kBuildingsAtlases, kInterfaceAtlases, kObjectsAtlases,
                                 u"atlasCollection/atlasCollectionMainMenu.xml"})
        m_names.push_back(core::stringw(name));
}

bool GLoadingLevelScene::update(u32 elapsedMs)
{
    GBaseScene::update(elapsedMs);
    GGameController* game = GGameController::getInstance();
    content::CContentManager* content = game ? game->getContentManager() : nullptr;
    m_elapsed += static_cast<f32>(elapsedMs);
    const u32 count = m_names.size();
    // Spreads the loading evenly over the full time: six names in 3000 ms fall due 500 ms apart,
    // the first at 0 and the last at 2500. Only one is loaded per call, so that the bar can move
    // in between.
    if (count > 0 && m_next < count && m_elapsed >= m_total / static_cast<f32>(count) * static_cast<f32>(m_next))
    {
        const core::stringw& name = m_names[m_next];
        const auto collection =
            core::adopt(content ? content->getContent(content::CT_ATLAS_COLLECTION, name, true) : nullptr);
        // A collection can only have come from an existing controller and content manager, which
        // is why both are used here without a test.
        if (collection)
        {
            game->keepAtlasCollection(collection.get());
            CLogger::getInstance()->log(core::stringw(u">>add ") + name, LOG_INFO);
            content->releaseUnused();
        }
        else
            CLogger::getInstance()->log(core::stringw(u"Loading: content not found: ") + name, LOG_WARNING);
        // Moves on after a failure too, so a missing collection is logged once and not tried
        // again.
        ++m_next;
    }
    auto* empty = scene::nodeCast<scene::CSpriteNode>(m_emptyBar);
    auto* fill = scene::nodeCast<scene::CSpriteNode>(m_fillBar);
    if (empty && fill)
    {
        // Measured from the empty bar's full width each time, not from the last fill: at 1500 of
        // 3000 ms the fill is half as wide.
        core::vector3df bounds = empty->getBoundsRef();
        bounds.x *= m_elapsed / m_total;
        fill->setBounds(bounds);
        fill->updateAbsoluteTransformationNow();
    }
    // If the menu cannot be read or has the wrong type, this scene stays, and the next update
    // tries again because the elapsed time remains past the total.
    if (m_total <= m_elapsed && game)
    {
        if (scene::CSceneManager* second = game->getSecondSceneManager())
            second->setScene(nullptr);
        if (content)
            content->releaseUnused();
        const auto loaded = core::adopt(
            content ? content->getContent(content::CT_SCENE_NODE, core::stringw(u"scenes/MainMenuScene.kscn"), false)
                    : nullptr);
        if (!loaded)
            return true;
        scene::CBaseNode* node = dynamic_cast<scene::CBaseNode*>(loaded.get());
        scene::CSceneNode* menu = node && node->isOfType(TypeIds::ChoiceLevelScene)
                                      ? dynamic_cast<scene::CSceneNode*>(node)
                                      : nullptr;
        if (menu && getSceneManager())
        {
            // Setting the new scene can drop the manager's reference to this one. The extra
            // reference keeps this object alive until update has returned.
            const auto self = core::share(this);
            getSceneManager()->setScene(menu, core::NameId());
            content->releaseUnused();
            return true;
        }
    }
    return true;
}

// The base class sees the result first, but its answer is ignored and the event always counts as
// handled.
bool GLoadingLevelScene::OnEventSceneNotifyMessageBoxResult(CEventNodeScene48* event)
{
    GBaseScene::OnEventSceneNotifyMessageBoxResult(event);
    return true;
}

// Counts as handled when the base class took the event or when this scene is either side of the
// change, leaving or arriving.
bool GLoadingLevelScene::OnEventSceneNotifyNavigatePreview(CEventNodeSceneTransitionNotify* event)
{
    const bool result = GBaseScene::OnEventSceneNotifyNavigatePreview(event);
    return result || (event && (event->leaving == this || event->arriving == this));
}

bool GLoadingLevelScene::OnEventSceneNotifyNavigateComplete(CEventNodeSceneTransitionA* event)
{
    const bool result = GBaseScene::OnEventSceneNotifyNavigateComplete(event);
    return result || (event && (event->leaving == this || event->arriving == this));
}
} // namespace game
