#pragma once

#include "engine/core/Vector2d.h"
#include "engine/core/Vector3d.h"

namespace ketra::scene
{
class CBaseNode;
}

namespace game
{
class GObjectNode;
class GLevelServices;

// The level point of an absolute position: the scene manager's shift and
// scale taken off x, only its scale off y (its y shift is not subtracted).
ketra::core::vector2df levelPointOf(const ketra::scene::CBaseNode& node, const ketra::core::vector3df& absolute);

// The info bubble of an object that shows a title and a hint line: the
// HUD's "focus_bubble" moved to the given level point at depth 5100, shown
// with the focus, every child hidden but "title" (when a key is given) and
// "title_mid" with the dictionary texts of their keys.
void showTextBubble(GLevelServices* scene, bool focused, const ketra::core::vector2df& at, const char* titleKey,
                    const char* hintKey);

// Hides the HUD's "focus_bubble".
void hideBubble(GLevelServices* scene);

// Shows the hint of the scene's first altar of a weather kind; nothing
// when the level has none.
void showAltarHint(GLevelServices* scene, ketra::s32 weatherKind);

} // namespace game
