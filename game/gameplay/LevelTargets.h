#pragma once

#include "engine/gui/ButtonNode.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/FieldNode.h"
#include "game/level/ResourceNode.h"
#include "game/objects/ObjectNode.h"
#include "game/units/WeatherNode.h"

namespace game
{
// What the node of a name under the player's pointer is among the level's
// own lists: a building or its upgrade or delete button, a map object or its
// cancel button, a pickup, a field or a cloud.
struct SLevelTarget
{
    enum EKind
    {
        LT_NONE,
        LT_BUILDING,
        LT_UPGRADE,
        LT_DELETE,
        LT_OBJECT,
        LT_CANCEL,
        LT_PICKUP,
        LT_FIELD,
        LT_CLOUD,
    };
    EKind kind = LT_NONE;
    GBuildingNode* building = nullptr;
    GObjectNode* object = nullptr;
    GResourceNode* pickup = nullptr;
    GFieldNode* field = nullptr;
    GWeatherNode* cloud = nullptr;
};

// The first node of the name in the order buildings (each before its
// buttons), map objects (each before its cancel button), pickups, fields,
// clouds; names are unique on a level, so the order only settles ties.
inline SLevelTarget findLevelTarget(const GGamePlayScene& scene, ketra::core::NameId name)
{
    SLevelTarget target;
    for (const auto& entry : scene.getBuildings())
    {
        GBuildingNode* building = &*entry;
        target.building = building;
        if (building->getName() == name)
            target.kind = SLevelTarget::LT_BUILDING;
        else if (ketra::scene::CButtonNode* upgrade = building->getUpgradeButton();
                 upgrade && upgrade->getName() == name)
            target.kind = SLevelTarget::LT_UPGRADE;
        else if (ketra::scene::CButtonNode* remove = building->getDeleteButton(); remove && remove->getName() == name)
            target.kind = SLevelTarget::LT_DELETE;
        else
            continue;
        return target;
    }
    target.building = nullptr;
    for (const auto& entry : scene.getMapObjects())
    {
        GObjectNode* object = &*entry;
        target.object = object;
        if (object->getName() == name)
            target.kind = SLevelTarget::LT_OBJECT;
        else if (ketra::scene::CBaseNode* cancel = object->getCancelButton(); cancel && cancel->getName() == name)
            target.kind = SLevelTarget::LT_CANCEL;
        else
            continue;
        return target;
    }
    target.object = nullptr;
    for (const auto& entry : scene.getPickups())
        if (entry->getName() == name)
        {
            target.kind = SLevelTarget::LT_PICKUP;
            target.pickup = &*entry;
            return target;
        }
    for (const auto& entry : scene.getFields())
        if (entry->getName() == name)
        {
            target.kind = SLevelTarget::LT_FIELD;
            target.field = &*entry;
            return target;
        }
    for (const auto& entry : scene.getClouds())
        if (entry->getSprite() && entry->getSprite()->getName() == name)
        {
            target.kind = SLevelTarget::LT_CLOUD;
            target.cloud = &*entry;
            return target;
        }
    return target;
}
} // namespace game
