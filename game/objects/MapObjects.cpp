/*
 * Works out the point at which a map object's hint is placed, in the way its HintPlace selects;
 * `at` is written only when the result is true.
 */
#include "game/objects/MapObjects.h"

#include "engine/scene/SceneManager.h"

using namespace ketra;

namespace game
{
bool mapObjectHintPoint(const GObjectNode& object, HintPlace place, f32 dx, f32 dy, core::vector2df& at)
{
    const core::vector3df position = object.getPosition();
    switch (place)
    {
    case HintPlace::None:
        return false;
    case HintPlace::Offset:
        at = core::vector2df(position.x + dx, position.y + dy);
        return true;
    case HintPlace::ImgBounds:
    {
        // Without an "img" part the size is zero and the point is the object's own position. dx
        // and dy are not used in this case.
        const scene::CBaseNode* img = templatePart(&object, "img");
        const core::vector3df size = img ? img->getBounds() : core::vector3df();
        at = core::vector2df(position.x + size.x, position.y + size.y);
        return true;
    }
    case HintPlace::PosChild:
    {
        const scene::CBaseNode* pos = templatePart(&object, "pos");
        // Without a "pos" part the object's own absolute position stands in for it.
        const core::vector3df absolute = pos ? pos->getAbsolutePosition() : object.getAbsolutePosition();
        core::vector3df origin, scale(1, 1, 1);
        if (const scene::CSceneManager* manager = object.getSceneManager())
        {
            origin = manager->getPosition();
            scale = manager->getScale();
        }
        // A zero scale counts as 1 to keep the divisions below defined.
        const f32 sx = scale.x != 0 ? scale.x : 1.0f;
        const f32 sy = scale.y != 0 ? scale.y : 1.0f;
        at = core::vector2df((absolute.x - origin.x) / sx + dx, absolute.y / sy + dy);
        return true;
    }
    }
    return false;
}
} // namespace game
