#pragma once

#include <functional>

#include "engine/core/NameId.h"
#include "engine/core/RefPtr.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "game/shell/FileCheck.h"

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

// Opens a screen over the one in front once it can be shown whole (see
// loadWholeScreen); otherwise the notice over the screen in front names the
// first file that cannot be used (tellUnusableScreen), and its OK leaves the
// player where they were.  The opened screen, or null.
ketra::scene::CSceneNode* openOver(ketra::scene::CSceneNode* from, const char16_t* file, bool keepVisible,
                                   const char* leavingState, const char* arrivingState);
// Logs the file a screen to be opened over `from` cannot use, and names it in
// the notice over the screen in front.
void tellUnusableScreen(ketra::scene::CSceneNode* from, const SFileProblem& problem);
// The question whether to leave the game, over the screen in front.  Where
// it cannot be shown whole the game ends at once, as the question's Yes
// ends it.
void askToQuit(ketra::scene::CSceneNode* from);
// Ends the run: what the players' files still owe gets its last save as
// the controller ends.
void endGame();

// The one way the game tells the player something in a dialog: the notice
// scene, a panel with the text shown as it is ("%" and all: a dictionary
// text is looked up with dictionaryText first) and one button that closes
// it.  Opened over `from`, kept drawn; `afterClosed` runs once the scene
// below is in front again.  The notice, or null.  Notices that wait for a
// menu to show them go through GGameController::tell.  Where the notice's
// own files (its scene, button template, page) cannot be used, the plain
// notice the engine draws stands in (createPlainNotice); where no font of
// the game can write it, the text goes to standard error and the game ends
// with exit status 1 (null then).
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
// A screen of the menus from its file when it can be shown whole: every
// file it needs can be used (see GFileCheck), its scene is of the class
// `type` (with `classWhy` as the reason when it is not; any class will do
// without), and every template its controls name is among the templates of
// `manager` (else the file of those templates is named, the menus' when
// the manager has none).  Otherwise null, and
// `problem` names the first file that cannot be used and why.
// Without `looks` only its scene files are checked (see GFileCheck::check).
ketra::core::ref_ptr<ketra::scene::CSceneNode> loadWholeScreen(const ketra::core::stringw& file, ketra::TypeId type,
                                                               const char16_t* classWhy,
                                                               ketra::scene::CSceneManager* manager,
                                                               SFileProblem& problem, bool looks = true);
// Whether the run draws: its pictures are made into textures.
bool drawsPictures();
// A screen to open over another, as loadWholeScreen makes it; in a run that
// draws nothing (see drawsPictures) only its scene files are checked, as
// for a level there.
ketra::core::ref_ptr<ketra::scene::CSceneNode> loadScreenOver(const ketra::core::stringw& file, ketra::TypeId type,
                                                              const char16_t* classWhy,
                                                              ketra::scene::CSceneManager* manager,
                                                              SFileProblem& problem);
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
