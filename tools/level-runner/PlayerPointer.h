#pragma once

#include <string>

#include "engine/core/Vector2d.h"

namespace ketra::scene
{
class CBaseNode;
class CControlNode;
class CSceneNode;
} // namespace ketra::scene

namespace game::runner
{
// The nodes' places are taken as they stand: a caller brings the scene's
// transformations up to date first (nothing draws a headless level).

// What a left press of the pointer at a window point meets, found the way
// the scene manager hands the press down (the scene's children from the
// last to the first, each one's children before itself; a disabled or
// hidden control keeps it from everything inside).
struct SPointerHit
{
    // The control that takes the press; the scene itself when nothing on
    // it does.
    ketra::scene::CControlNode* taker = nullptr;
    // The drawn node under the pointer that made the taker take it.
    ketra::scene::CBaseNode* drawn = nullptr;
};

// With drawnLooks, a picture the Null driver has no texture for counts as
// hit on its whole rectangle, as a person sees it drawn; without, only the
// engine's own hit tests count (what real input does in a headless level).
SPointerHit findPointerHit(ketra::scene::CSceneNode* scene, const ketra::core::vector2df& point, bool drawnLooks);

// Why a person could not press the control now, or "" when nothing stands
// in the way: it or a node above it is hidden, it takes no presses, or the
// scene is not the one shown.
std::string pressBlocker(ketra::scene::CControlNode* control, ketra::scene::CSceneNode* shown);

// Why the press at the point would not reach the control, or "" when it
// would: an open panel of the HUD (the node holding the panels, when given)
// is drawn over it, or another node takes the press first.
std::string pointerMiss(ketra::scene::CControlNode* control, ketra::scene::CSceneNode* shown,
                        ketra::scene::CBaseNode* hud, const ketra::core::vector2df& point);

// The name of a node for messages.
std::string nodeName(const ketra::scene::CBaseNode* node);
} // namespace game::runner
