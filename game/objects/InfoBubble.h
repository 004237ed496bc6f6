#pragma once

#include "engine/core/String.h"
#include "engine/core/Vector2d.h"
#include "engine/core/Vector3d.h"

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

// The bubble's layout as the HUD file gives it: the bubble's size and the
// hint line's ("title_mid") place and box.
struct SFocusBubbleLayout
{
    ketra::core::vector3df bubble;
    ketra::core::vector3df hintPosition;
    ketra::core::vector3df hintBounds;
    bool read = false;
};
SFocusBubbleLayout readFocusBubbleLayout(ketra::scene::CBaseNode* bubble);

// Lays the bubble's hint out for the lines it shows: under a shown title the
// hint starts a small gap below the title's box, alone it keeps the place the
// HUD file gives it; it wraps within its width, and the bubble grows down to
// hold it, keeping the margin the HUD file leaves below the hint.  Nothing
// changes while the layout is already right; nothing without a read layout.
void fitFocusBubble(ketra::scene::CBaseNode* bubble, const SFocusBubbleLayout& layout);
} // namespace game
