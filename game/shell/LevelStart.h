#pragma once

#include "engine/core/RefPtr.h"
#include "engine/core/String.h"
#include "game/shell/FileCheck.h"

namespace ketra::scene
{
class CSceneManager;
class CSceneNode;
} // namespace ketra::scene

namespace game
{
class GGameController;

// The atlas collections the scenes of a level draw from.
inline constexpr const char16_t* kPeoplesAtlases = u"atlasCollection/atlasCollectionPeoples.xml";
inline constexpr const char16_t* kBuildingsAtlases = u"atlasCollection/atlasCollectionBuildings.xml";
inline constexpr const char16_t* kInterfaceAtlases = u"atlasCollection/atlasCollectionInterface.xml";
inline constexpr const char16_t* kWeatherAtlases = u"atlasCollection/atlasCollectionWeather.xml";
inline constexpr const char16_t* kObjectsAtlases = u"atlasCollection/atlasCollectionObjects.xml";
// In the order a level's start keeps them.
inline constexpr const char16_t* kLevelAtlasCollections[] = {kPeoplesAtlases, kBuildingsAtlases, kInterfaceAtlases,
                                                             kWeatherAtlases, kObjectsAtlases};
// The templates of a level's controls, clouds and units.
inline constexpr const char16_t* kLevelTemplates = u"scenes/TemplateCollection.kscn";
// The level's HUD, and the screens a level opens over itself: its pause
// menu, its results (where a win is recorded) and the word that it can no
// longer be won.
inline constexpr const char16_t* kLevelScreens[] = {u"scenes/Interface.kscn", u"scenes/GameMenuScene.kscn",
                                                    u"scenes/LevelResultsScene.kscn", u"scenes/LevelLostScene.kscn"};

// A level's start, step by step (the loading screen before a level runs
// one step at a time) or at once (startLevel).

// Keeps the atlas collection `name` in the controller for the level; false,
// logged as content not found, when it cannot be read.
bool keepLevelAtlasCollection(GGameController& game, const char16_t* name);
// Fills the controls of the scenes to come from the template collection
// `name`; false, logged, when the file holds none.
bool loadLevelTemplates(GGameController& game, const char16_t* name);

// The first file a level cannot do without that is missing or damaged (see
// GFileCheck): its scene file, the template collection `templates` with the
// template files it takes in, the HUD and the screens over a level, each
// with all it names, and the level's atlas collections with their pictures.
// Without `looks` (a run that draws nothing) only the scene files.
SFileProblem findLevelFileProblem(GGameController& game, const ketra::core::stringw& file,
                                  const char16_t* templates = kLevelTemplates, bool looks = true);

// The scene file of the controller's current level, "scenes/Scene<N>.kscn".
ketra::core::stringw levelSceneFile(const GGameController& game);

enum ELevelLoad
{
    LL_LOADED,
    LL_NOT_FOUND,
    LL_NOT_A_LEVEL
};
// Clears the second scene manager and reads the level scene `file`: the
// scene when it is a play scene, null otherwise (`outcome` says why).
ketra::core::ref_ptr<ketra::scene::CSceneNode> loadLevelScene(GGameController& game, const ketra::core::stringw& file,
                                                              ELevelLoad& outcome);
// Opens a loaded level in `manager`: unused content is released and the
// menu's music stopped first.
void openLevelScene(GGameController& game, ketra::scene::CSceneManager& manager, ketra::scene::CSceneNode* level);

// Every step of a level's start at once: keeps the level's atlas
// collections, loads the template collection `templates` and opens the
// level scene `file` in `manager`.  The opened scene, or null (`outcome`
// says why) when the file holds no level.
ketra::core::ref_ptr<ketra::scene::CSceneNode> startLevel(GGameController& game, ketra::scene::CSceneManager& manager,
                                                          const ketra::core::stringw& file, ELevelLoad& outcome,
                                                          const char16_t* templates = kLevelTemplates);
} // namespace game
