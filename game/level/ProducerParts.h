#pragma once

#include "engine/core/RefPtr.h"
#include "engine/core/String.h"
#include "engine/core/Vector3d.h"

namespace ketra::scene
{
class CBaseNode;
class CButtonNode;
} // namespace ketra::scene

namespace game
{
class GBuildingNode;
class GLevelServices;

// What the farm, the mill, the lumber camp and the mine share: their buttons
// on the level map, the selection marker over them, their yield tooltip and
// their level digits.
namespace producer
{
// A hidden button on the level map (the scene's "Scene" node) at the given
// place, with its template and name; null without a level map.
ketra::core::ref_ptr<ketra::scene::CButtonNode> makeButton(GLevelServices* scene, const ketra::core::vector3df& at,
                                      const char* templateName, const ketra::core::stringc& name);

// Places the HUD's selection marker over the building, offset by (dx, dy)
// in the level's own coordinates, and shows or hides it.
void placeMarker(const GBuildingNode* building, ketra::f32 dx, ketra::f32 dy, ketra::f32 depth, bool visible);

// The yield tooltip in the HUD's focus bubble: the title, "x <amount>" and
// the resource icon ("food", "wood" or "gold") alone among its siblings.
void showYieldTooltip(const GBuildingNode* building, const ketra::core::vector3df& offset, const char* titleKey,
                      const char* icon, ketra::s32 amount, bool visible);


// Shows or hides a child of a part of the building's look.
void showSubPart(const GBuildingNode* building, const char* part, const char* child, bool visible);

// Writes "+<amount>" into the text "text" of the named part.
void setYieldText(const GBuildingNode* building, const char* part, ketra::s32 amount);

// True on the winter levels (31 to 40).
bool isWinterLevel(const GLevelServices* scene);
} // namespace producer
} // namespace game
