#pragma once

#include "engine/core/RefPtr.h"

namespace ketra::scene
{
class CSceneManager;
class CSceneNode;
} // namespace ketra::scene

namespace game::shell
{
// The notice built without any file of the game's own, for when the
// notice's scene, picture or button template cannot be used: a veil over
// the screen, a panel, the text and one button, drawn by the engine in plain
// colours, with the nodes the notice scene has ("Scene", "Scene/Question",
// "Scene/NoButton") in its places, and its class.  The button's look joins
// the templates of `manager`.  Null when no font of the game can be used to
// write its text.
ketra::core::ref_ptr<ketra::scene::CSceneNode> createPlainNotice(ketra::scene::CSceneManager* manager);
} // namespace game::shell
