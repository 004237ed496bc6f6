/*
 * Takes a level from its files to the running scene: the atlas collections are kept, the templates
 * set, the level scene read and then opened. The steps can be called singly or run together by
 * startLevel, and they share the controller's content and scene managers. Templates have to be set
 * before the level scene is read, since they fill the controls of scenes loaded afterwards. A
 * separate check can look through the needed files beforehand and report the first problem.
 */
#include "game/shell/LevelStart.h"

#include "engine/audio/SoundManager.h"
#include "engine/content/ContentManager.h"
#include "engine/core/Logger.h"
#include "engine/device/KetraDevice.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "game/shell/GameController.h"
#include "game/shell/GameNodeClasses.h"
#include "game/shell/SoundCueIds.h"

using namespace ketra;

namespace game
{
namespace
{
// Gives null, with the same warning, both when the content is not found and when the controller
// has no content manager.
core::ref_ptr<content::IContentObject> loadShared(GGameController& game, u32 type, const char16_t* name)
{
    content::CContentManager* content = game.getContentManager();
    auto object = core::adopt(content ? content->getContent(type, core::stringw(name), true) : nullptr);
    if (!object)
        CLogger::getInstance()->log(core::stringw(u"Intro: content not found: ") + core::stringw(name), LOG_WARNING);
    return object;
}
} // namespace

bool keepLevelAtlasCollection(GGameController& game, const char16_t* name)
{
    const auto collection = loadShared(game, content::CT_ATLAS_COLLECTION, name);
    if (collection)
        game.keepAtlasCollection(collection.get());
    return collection != nullptr;
}

// True means that the file holds a template collection. Without a scene manager it is still true,
// although the collection is set nowhere.
bool loadLevelTemplates(GGameController& game, const char16_t* name)
{
    const auto loaded = loadShared(game, content::CT_SCENE_NODE, name);
    if (!loaded)
        return false;
    auto* collection = scene::nodeCast<scene::CTemplateCollectionNode>(dynamic_cast<scene::CBaseNode*>(loaded.get()));
    if (collection && game.getSceneManager())
        game.getSceneManager()->setTemplateCollection(collection);
    else if (!collection)
        CLogger::getInstance()->log(core::stringw(u"Intro: not a template collection: ") + core::stringw(name),
                                    LOG_WARNING);
    return collection != nullptr;
}

// Stops at the first problem, in the order level scene, templates, level screens, atlas
// collections; an empty result means that none was found.
SFileProblem findLevelFileProblem(GGameController& game, const core::stringw& file, const char16_t* templates,
                                  bool looks)
{
    GFileCheck& check = game.getFileCheck();
    check.letGoOfPictures();
    for (const core::stringw& scene : {file, core::stringw(templates)})
        if (SFileProblem problem = check.check(scene, GFileCheck::SCENE, looks))
            return problem;
    for (const char16_t* screen : kLevelScreens)
        if (SFileProblem problem = check.check(core::stringw(screen), GFileCheck::SCENE, looks))
            return problem;
    if (looks)
        for (const char16_t* atlas : kLevelAtlasCollections)
            if (SFileProblem problem = check.check(core::stringw(atlas), GFileCheck::ATLAS_COLLECTION))
                return problem;
    return {};
}

// The index counts from 0 and the files from 1, so index 0 gives "scenes/Scene1.kscn".
core::stringw levelSceneFile(const GGameController& game)
{
    return core::stringw(u"scenes/Scene") + core::stringw(core::stringc(game.getLevelIndex() + 1)) + u".kscn";
}

core::ref_ptr<scene::CSceneNode> loadLevelScene(GGameController& game, const core::stringw& file, ELevelLoad& outcome)
{
    if (scene::CSceneManager* second = game.getSecondSceneManager())
        second->setScene(nullptr);
    const auto loaded = core::adopt(
        game.getContentManager() ? game.getContentManager()->getContent(content::CT_SCENE_NODE, file, false) : nullptr);
    if (!loaded)
    {
        outcome = LL_NOT_FOUND;
        return nullptr;
    }
    scene::CBaseNode* node = dynamic_cast<scene::CBaseNode*>(loaded.get());
    // A scene of another type can load without error, so the type is tested before the cast and
    // the result reported as LL_NOT_A_LEVEL.
    scene::CSceneNode* level = node && node->isOfType(TypeIds::GamePlayScene) ? dynamic_cast<scene::CSceneNode*>(node)
                                                                              : nullptr;
    outcome = level ? LL_LOADED : LL_NOT_A_LEVEL;
    // The caller gets a reference of its own, because the one in `loaded` ends with this function.
    return core::share(level);
}

// Needs a controller with a content manager; startLevel meets this, as a level can only have been
// loaded through one. The caller must hold its reference to the level throughout, since unused
// content is released before the manager receives the scene.
void openLevelScene(GGameController& game, scene::CSceneManager& manager, scene::CSceneNode* level)
{
    game.getContentManager()->releaseUnused();
    if (CKetraDevice* device = game.getDevice(); device && device->getSoundManager())
        device->getSoundManager()->stopCue(SoundCueIds::MusicMenu, 0);
    manager.setScene(level, core::NameId());
}

core::ref_ptr<scene::CSceneNode> startLevel(GGameController& game, scene::CSceneManager& manager,
                                            const core::stringw& file, ELevelLoad& outcome, const char16_t* templates)
{
    // Failures here and in the templates are only logged. Whether the level scene itself loads
    // decides if the level opens.
    for (const char16_t* name : kLevelAtlasCollections)
        keepLevelAtlasCollection(game, name);
    loadLevelTemplates(game, templates);
    auto level = loadLevelScene(game, file, outcome);
    if (level)
        openLevelScene(game, manager, level.get());
    return level;
}
} // namespace game
