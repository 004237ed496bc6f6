#pragma once

#include "engine/core/String.h"

namespace ketra
{
class CProfileManager;
namespace scene
{
class CBaseNode;
class CSceneNode;
class CSceneManager;
} // namespace scene
} // namespace ketra

namespace game::players
{
// The device's profile store, or null.
ketra::CProfileManager* profileManager();
// The scene's direct child "Scene"; a missing one is logged as a warning.
ketra::scene::CBaseNode* sceneRoot(const ketra::scene::CSceneNode* scene);
// The direct child of that name; a missing one is logged as a warning
// naming the scene it was looked for in.
ketra::scene::CBaseNode* child(const ketra::scene::CBaseNode* parent, const char* name);
// Opens the scene file over `from`, which stays drawn ("NavFrom", "NavTo"),
// as shell::openOver does: a file it cannot use is named in a notice.
ketra::scene::CSceneNode* openOver(ketra::scene::CSceneNode* from, const char16_t* file);
// The name entry, "scenes/SelectPlayerInputNameScene.kscn".
extern const char16_t* const kInputNameScene;
// Where no player is saved, a player is made in the name entry alone: when
// its file cannot be used nobody can play, and the notice naming the file
// is opened alone, its button ending the game (true then).  False, and
// nothing done, while a player is saved or the name entry can be shown.
bool endWhenNoPlayerCanBeMade(ketra::scene::CSceneManager* manager);
// The text with each "%" doubled: shown as it is by a text node that reads
// dictionary keys.
ketra::core::stringw escapeForDisplay(const ketra::core::stringw& text);
} // namespace game::players
