#pragma once

#include "game/objects/ObjectNode.h"

namespace game
{
// The map-object classes as the level set-up binds them: each fixes its
// kind and object type.  Their behaviour (prices, work, weather) belongs to
// each class.
#define GAME_MAP_OBJECT(CLASS, ID, KIND, OBJECT_TYPE)                                                                  \
    class CLASS : public GObjectNode                                                                                   \
    {                                                                                                                  \
        GAME_NODE_CLASS(CLASS, GObjectNode, ID, #CLASS)                                                                \
    public:                                                                                                            \
        void init(GGamePlayScene* scene) override                                                                      \
        {                                                                                                              \
            GObjectNode::init(scene);                                                                                  \
            m_kind = KIND;                                                                                             \
        }                                                                                                              \
        ketra::s32 getObjectType() const override { return OBJECT_TYPE; }                                              \
    };

GAME_MAP_OBJECT(GObjectSwampNode, TypeIds::ObjectSwampNode, 43, 0)
GAME_MAP_OBJECT(GObjectTreeBridgeNode, TypeIds::ObjectTreeBridgeNode, 21, 100)
GAME_MAP_OBJECT(GObjectBridgeNode, TypeIds::ObjectBridgeNode, 9, 4)
GAME_MAP_OBJECT(GObjectEntBossNode, TypeIds::ObjectEntBossNode, 27, 100)
GAME_MAP_OBJECT(GObjectWellNode, TypeIds::ObjectWellNode, 11, 100)
GAME_MAP_OBJECT(GObjectIceNode, TypeIds::ObjectIceNode, 20, 100)
GAME_MAP_OBJECT(GObjectFlyButtonNode, TypeIds::ObjectFlyButtonNode, 22, 100)
GAME_MAP_OBJECT(GObjectDamNode, TypeIds::ObjectDamNode, 23, 2)
GAME_MAP_OBJECT(GObjectDamTreeNode, TypeIds::ObjectDamTreeNode, 24, 100)
GAME_MAP_OBJECT(GObjectEggNode, TypeIds::ObjectEggNode, 25, 100)
GAME_MAP_OBJECT(GObjectAerostatNode, TypeIds::ObjectAerostatNode, 39, 100)
GAME_MAP_OBJECT(GObjectWaterBridgeNode, TypeIds::ObjectWaterBridgeNode, 43, 1)
GAME_MAP_OBJECT(GObjectStoneBridgeNode, TypeIds::ObjectStoneBridgeNode, 36, 100)
GAME_MAP_OBJECT(GObjectStoneGatesNode, TypeIds::ObjectStoneGatesNode, 37, 100)
GAME_MAP_OBJECT(GObjectStoneButtonNode, TypeIds::ObjectStoneButtonNode, 34, 100)
GAME_MAP_OBJECT(GObjectLairNode, TypeIds::ObjectLairNode, 26, 3)
GAME_MAP_OBJECT(GObjectStatueNode, TypeIds::ObjectStatueNode, 28, 100)
GAME_MAP_OBJECT(GObjectCrystalNode, TypeIds::ObjectCrystalNode, 40, 100)
GAME_MAP_OBJECT(GObjectWoodGatesNode, TypeIds::ObjectWoodGatesNode, 29, 100)
GAME_MAP_OBJECT(GObjectStoneBlockNode, TypeIds::ObjectStoneBlockNode, 33, 100)
GAME_MAP_OBJECT(GObjectBigBridgeNode, TypeIds::ObjectBigBridgeNode, 32, 100)
GAME_MAP_OBJECT(GObjectSmogNode, TypeIds::ObjectSmogNode, 43, 8)
GAME_MAP_OBJECT(GObjectBoxNode, TypeIds::ObjectBoxNode, 10, 100)
GAME_MAP_OBJECT(GObjectTeleportNode, TypeIds::ObjectTeleportNode, 38, 100)
GAME_MAP_OBJECT(GObjectOgreBossNode, TypeIds::ObjectOgreBossNode, 30, 100)
GAME_MAP_OBJECT(GObjectDragonNode, TypeIds::ObjectDragonNode, 31, 100)

#undef GAME_MAP_OBJECT
} // namespace game
