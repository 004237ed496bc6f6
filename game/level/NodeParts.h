#pragma once

#include "engine/core/NameId.h"
#include "engine/scene/ControlNode.h"

namespace game
{
// A named part of a level node's look: a direct child of its template
// instance, or of the node itself when the node has no template (level
// files may spell a node's parts out in place).  Null when there is none.
inline ketra::scene::CBaseNode* templatePart(const ketra::scene::CControlNode* node, const char* name)
{
    if (!node)
        return nullptr;
    const ketra::core::NameId id(name);
    if (ketra::scene::CControlNode* root = node->getTemplateRoot())
        if (ketra::scene::CBaseNode* part = root->findChild(id, 1))
            return part;
    return node->findChild(id, 1);
}

// The node's template instance when its template gave it a look; null when
// it has none or its template is missing from the collection (the instance
// is then empty and the node's own children are its look).
inline ketra::scene::CControlNode* filledTemplateRoot(const ketra::scene::CControlNode* node)
{
    ketra::scene::CControlNode* root = node ? node->getTemplateRoot() : nullptr;
    return root && root->getChildCount() > 0 ? root : nullptr;
}

// Whether the point lies on the rectangle of the template's "img" part: the
// area of a field or pickup whose look comes from its template (the picture
// inside may be mostly transparent, as a grove's ground is).  False without
// a filled template or an "img" part.
inline bool hitsTemplateArea(ketra::scene::CControlNode* node, const ketra::core::vector2df& point)
{
    ketra::scene::CControlNode* root = filledTemplateRoot(node);
    ketra::scene::CBaseNode* area = root ? root->findChild(ketra::core::NameId("img"), 1) : nullptr;
    if (!area || !area->isVisible())
        return false;
    // Nothing draws the instance in a headless level: its place is brought
    // up to date here, from the node down, unless it is up to date already
    // (a refresh would write the same bits into every node of the subtree).
    if (!node->isSubtreeTransformCurrent())
    {
        node->updateAbsoluteTransformation();
        area->updateAbsoluteTransformation();
    }
    return area->isPointInside(point);
}

// A bar at a share of its full width: `full` is the size the bar has full.
inline void showBarShare(ketra::scene::CBaseNode* bar, const ketra::core::vector3df& full, ketra::f32 share)
{
    if (!bar)
        return;
    ketra::core::vector3df bounds = full;
    bounds.x = full.x * share;
    bar->setBounds(bounds);
    bar->updateAbsoluteTransformationNow();
}

inline void showPart(const ketra::scene::CControlNode* node, const char* name, bool visible)
{
    if (ketra::scene::CBaseNode* part = templatePart(node, name))
        part->setVisible(visible);
}

inline void playPart(const ketra::scene::CControlNode* node, const char* name, const char* state)
{
    if (ketra::scene::CBaseNode* part = templatePart(node, name))
        part->playState(ketra::core::NameId(state));
}
} // namespace game
