#pragma once

#include "engine/core/Vector2d.h"

namespace game
{
class GObjectNode;

// What the objects a worker opens or repairs for a price share: the price,
// the click that judges it against the stock, and the info bubble that
// shows it.
struct SObjectPrice
{
    // "food", "wood" or "gold": the stock it is paid from and the bubble's
    // resource picture.
    const char* resource;
    ketra::u32 amount;
};

// The scene's stock of the price's resource (0 without a scene).
ketra::u32 stockFor(const GObjectNode& object, const SObjectPrice& price);

// The click test of a priced object: refused while an order is under way
// ("g1" shown); refused with the cue "Need_Resource" and the need sign
// ("n1" plays "open") when the stock is below the price; otherwise the
// cursor goes back to normal and the click is accepted.  No stock is taken.
bool acceptPricedClick(GObjectNode& object, const SObjectPrice& price);

// The info bubble of a priced object: hidden (normal cursor) when the
// object is opened or its order is under way; otherwise the build cursor
// while focused, the "hit" highlight, and the HUD's "focus_bubble" at the
// object's position plus offset with the title, "Need", the price in red
// when the stock is short (black otherwise) and the resource's picture.
void showPriceBubble(GObjectNode& object, bool focused, const ketra::core::vector2df& offset, const char* titleKey,
                     const SObjectPrice& price);
} // namespace game
