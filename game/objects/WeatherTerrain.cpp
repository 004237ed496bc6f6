/*
 * Keeps node places current for hit tests and position reads, and uses the hit test to drive the
 * "hit" highlight for a dragged cloud.
 */
#include "game/objects/WeatherTerrain.h"

#include <cmath>
#include <vector>

#include "engine/scene/ControlNode.h"
#include "game/level/NodeParts.h"
#include "game/units/WeatherNode.h"

using namespace ketra;

namespace game
{
void refreshPlace(scene::CBaseNode* node)
{
    std::vector<scene::CBaseNode*> chain;
    for (scene::CBaseNode* at = node; at; at = at->getParent())
        chain.push_back(at);
    // The chain was gathered from the node upwards, so it is walked backwards: a parent is updated
    // before the child whose place depends on it. A null node gives an empty chain and nothing
    // happens.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        (*it)->updateAbsoluteTransformation();
}

core::vector3df freshPosition(scene::CBaseNode* node)
{
    if (!node)
        return core::vector3df();
    refreshPlace(node);
    return node->getAbsolutePosition();
}

bool spriteContains(scene::CBaseNode* sprite, const core::vector3df& point)
{
    if (!sprite)
        return false;
    refreshPlace(sprite);
    return sprite->isPointInside(core::vector2df(point.x, point.y));
}

void placeCloudNear(GWeatherNode* cloud, const core::vector3df& at, f32 dx, f32 dy)
{
    if (!cloud)
        return;
    // lround takes halves away from zero: 10.5 + 2 gives 13, where a bare cast would cut it to 12.
    cloud->placeAt(core::vector2di(static_cast<s32>(std::lround(at.x + dx)), static_cast<s32>(std::lround(at.y + dy))));
}

scene::CBaseNode* firstLookPart(const scene::CControlNode* node)
{
    if (!node)
        return nullptr;
    if (scene::CControlNode* root = filledTemplateRoot(node))
        return root->getChild(0);
    return node->getChildCount() > 0 ? node->getChild(0) : nullptr;
}

void previewHitPart(const scene::CControlNode* node, scene::CBaseNode* probe, GWeatherNode* cloud,
                    const core::vector3df& point, bool dragging, bool suits)
{
    // A null probe counts as outside, so it hides the highlight too.
    if (!dragging || !cloud || !spriteContains(probe, point))
        showPart(node, "hit", false);
    else if (suits)
        showPart(node, "hit", true);
}
} // namespace game
