#pragma once

#include "engine/core/String.h"
#include "engine/core/Vector2d.h"

namespace ketra::scene
{
class CBaseNode;
} // namespace ketra::scene

namespace game
{
// The HUD's info bubble ("focus_bubble") over a map object.

// Puts the bubble at the point (at the bubble's depth 5100), shown while
// focused, with every one of its parts hidden for the caller to fill.
void placeInfoBubble(ketra::scene::CBaseNode* bubble, const ketra::core::vector2df& at, bool focused);

// Fills the bubble of an obstacle that needs something: the title, "Need",
// the count (red while the need is unmet, black otherwise) and the picture
// of the resource among "food", "wood", "gold" and "ppl".
void fillNeedBubble(ketra::scene::CBaseNode* bubble, const char* titleKey, const ketra::core::stringw& count,
                    bool unmet, const char* resource);
} // namespace game
