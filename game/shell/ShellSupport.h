#pragma once

#include <functional>

#include "engine/core/NameId.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace ketra
{
class CProfile;
class CProfileManager;
namespace audio
{
class CSoundManager;
}
namespace scene
{
class CBaseNode;
class CSceneManager;
class CSceneNode;
class CTextNode;
} // namespace scene
} // namespace ketra

namespace game
{
// Small helpers the menu scenes share: the services they reach through the
// controller, and lookups that say in the log what a scene file lacks.
namespace shell
{
ketra::audio::CSoundManager* soundManager();
ketra::CProfileManager* profileManager();
// The active player's profile, or null.
ketra::CProfile* activeProfile();
// Plays a cue through the device's sound manager with the group's default
// fade-in; nothing without a sound manager.
void playCue(ketra::core::NameId cue, bool onlyIfNotPlaying);

// The direct child of that name, or null; a missing node is logged as a
// warning naming the scene file's node it was looked for under.
ketra::scene::CBaseNode* requireChild(const ketra::scene::CBaseNode* parent, const char* name);
// The direct child "Scene" of a scene (logged when missing).
ketra::scene::CBaseNode* sceneRoot(const ketra::scene::CBaseNode* scene);

// Opens a scene file over the current scene; a file that does not open is
// logged.  The opened scene, or null.
ketra::scene::CSceneNode* openOver(ketra::scene::CSceneNode* from, const char16_t* file, bool keepVisible,
                                   const char* leavingState, const char* arrivingState);

// The one way the game tells the player something in a dialog: the notice
// scene, a panel with the text shown as it is ("%" and all: a dictionary
// text is looked up with dictionaryText first) and one button that closes
// it.  Opened over `from`, kept drawn; `afterClosed` runs once the scene
// below is in front again.  The notice, or null.  Notices that wait for a
// menu to show them go through GGameController::tell.
ketra::scene::CSceneNode* openNotice(ketra::scene::CSceneNode* from, const ketra::core::stringw& text,
                                     std::function<void()> afterClosed = {});
// The notice as the only scene of the main scene manager, for when no
// screen can be shown under it; its button ends the game.
ketra::scene::CSceneNode* openNoticeAlone(const ketra::core::stringw& text);
// The dictionary's text of a key (the key itself without a dictionary).
ketra::core::stringw dictionaryText(const char* key);
// The dictionary's text of a key with one argument in it.
ketra::core::stringw dictionaryText(const char* key, const ketra::core::stringw& argument);

// What is wrong with an XML file of the game (a scene, an atlas): empty
// when it is whole.
ketra::core::stringw xmlFileDamage(const ketra::core::stringw& file);
// The first template a control of the tree asks for that the scene
// manager's templates lack (all of them when it has none); empty when
// every one is there.
ketra::core::stringw missingTemplate(const ketra::scene::CBaseNode* tree, ketra::scene::CSceneManager* manager);

// A player's name as a one-line text node shows it: characters its font
// has no glyph for become "?", and a name too wide for the node is cut and
// ends with an ellipsis ("..." when the font has no ellipsis), so that
// compose(name), the node's whole text, fits its width.  compose is
// called with the name as it would be shown; null: the name alone.
ketra::core::stringw fitNameToNode(const ketra::scene::CTextNode* node, const ketra::core::stringw& name,
                                   const std::function<ketra::core::stringw(const ketra::core::stringw&)>& compose = {});

// The text with every "%" doubled, so that a text node shows it as it is
// instead of reading dictionary keys out of it.
ketra::core::stringw escapeDictionaryText(const ketra::core::stringw& text);
} // namespace shell
} // namespace game
