#pragma once

#include "engine/core/Types.h"
#include "engine/core/Vector3d.h"

namespace ketra::scene
{
class CBaseNode;
class CControlNode;
} // namespace ketra::scene

namespace game
{
class GWeatherNode;

// The steps the map objects that take a weather cloud share.

// Brings the node's place up to date from the top of its tree down
// (nothing draws a headless level, and a part's place follows its parents').
void refreshPlace(ketra::scene::CBaseNode* node);

// The absolute position of a node, brought up to date first.
ketra::core::vector3df freshPosition(ketra::scene::CBaseNode* node);

// Whether a level point lies inside a sprite (its place brought up to date
// first).  False without a sprite.
bool spriteContains(ketra::scene::CBaseNode* sprite, const ketra::core::vector3df& point);

// Moves the cloud to a point plus an offset, each coordinate rounded.
void placeCloudNear(GWeatherNode* cloud, const ketra::core::vector3df& at, ketra::f32 dx, ketra::f32 dy);

// The first child of the object's look: its template instance when the
// template gave it one, else its own first child.  Null when it has none.
ketra::scene::CBaseNode* firstLookPart(const ketra::scene::CControlNode* node);

// The highlight while a cloud is dragged: "hit" is hidden when the point
// is outside the probe or the drag has ended, shown when inside and the
// cloud suits the object, and left as it is otherwise.
void previewHitPart(const ketra::scene::CControlNode* node, ketra::scene::CBaseNode* probe, GWeatherNode* cloud,
                    const ketra::core::vector3df& point, bool dragging, bool suits);
} // namespace game
