#pragma once

#include "engine/core/String.h"
#include "engine/core/Vector3d.h"

namespace ketra::scene
{
class CBaseNode;
class CSpriteNode;
} // namespace ketra::scene

namespace game
{
class GFieldNode;
class GGamePlayScene;
class GObjectNode;

// What the two bosses share: their parts, their fireball and their bubble.
namespace boss
{
// A direct child of the boss node (bosses keep their parts there).
ketra::scene::CBaseNode* part(const ketra::scene::CBaseNode* boss, const char* name);
void showPart(const ketra::scene::CBaseNode* boss, const char* name, bool visible);
void playPart(const ketra::scene::CBaseNode* boss, const char* name, const char* state);
// The "full" sprite of the "timing" bar, and its full size.
ketra::scene::CSpriteNode* healthBar(const ketra::scene::CBaseNode* boss, ketra::core::vector3df& fullSize);
// The bar at a share of its full width.
void showHealth(ketra::scene::CSpriteNode* bar, const ketra::core::vector3df& fullSize, ketra::f32 share);
// A random field that is not blocked, and the point on it a fireball aims
// at (level coordinates); null when every field is blocked.
GFieldNode* randomFreeField(GGamePlayScene* scene, ketra::core::vector3df& aim);
// A level point in the boss's own frame, at depth 1000.
ketra::core::vector3df toBossFrame(const ketra::scene::CBaseNode* boss, const ketra::core::vector3df& point);
// Sets the end of the "bullet" flight (the second action of its "work"
// state, second key frame) and flies it.
void launchBullet(const ketra::scene::CBaseNode* boss, const ketra::core::vector3df& target);
// The fireball landed on a field: its crop is lost and its orders dropped;
// it is usable again at once.
void ruinField(GGamePlayScene* scene, GFieldNode* field);
// The title bubble while hovered.
void showBubble(GObjectNode* boss, bool focused, const ketra::core::vector3df& offset, const char* titleKey);
} // namespace boss
} // namespace game
