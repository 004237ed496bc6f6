/*
 * Stamps out five small map-object classes from one macro, so that they differ in the values on
 * their macro line and not in code. The constructor sets the kind and logs its line if there is
 * one; init binds the object to the scene with its object type and then sets the kind again, so
 * the class's own kind is what stands after bindObject. For a hint, showHint asks
 * mapObjectHintPoint for a level point and passes it to showHintArrowAt when the answer is true.
 * The macro is undefined at the end, so it does not reach the files that include this header.
 */
#pragma once

#include "engine/core/Logger.h"
#include "game/level/NodeParts.h"
#include "game/objects/ObjectAerostatNode.h"
#include "game/objects/ObjectBigBridgeNode.h"
#include "game/objects/ObjectBoxNode.h"
#include "game/objects/ObjectBridgeNode.h"
#include "game/objects/ObjectCrystalNode.h"
#include "game/objects/ObjectDamNode.h"
#include "game/objects/ObjectDamTreeNode.h"
#include "game/objects/ObjectDragonNode.h"
#include "game/objects/ObjectEggNode.h"
#include "game/objects/ObjectEntBossNode.h"
#include "game/objects/ObjectFlyButtonNode.h"
#include "game/objects/ObjectLairNode.h"
#include "game/objects/ObjectNode.h"
#include "game/objects/ObjectOgreBossNode.h"
#include "game/objects/ObjectStatueNode.h"
#include "game/objects/ObjectStoneBlockNode.h"
#include "game/objects/ObjectStoneBridgeNode.h"
#include "game/objects/ObjectStoneButtonNode.h"
#include "game/objects/ObjectStoneGatesNode.h"
#include "game/objects/ObjectSwampNode.h"
#include "game/objects/ObjectTeleportNode.h"
#include "game/objects/ObjectWoodGatesNode.h"

namespace game
{
// Where a map object's hint arrow points when the object blocks an order.
enum class HintPlace
{
    // With this place mapObjectHintPoint answers false, so showHint ends without calling
    // showHintArrowAt. The smog object uses it and passes 0, 0, since no offset is needed.
    None,      // the object shows no hint arrow
    // The offset is the HINT_X and HINT_Y of the macro line. With 35 and 40, an object at (100,
    // 200) gets its arrow at (135, 240).
    Offset,    // its position plus a fixed offset
    // The distance comes from the sprite and not from the macro line, which is why the ice object
    // passes 0, 0. A sprite of another size moves the arrow with it.
    ImgBounds, // its position plus the size of its "img" sprite
    // The result goes to the same showHintArrowAt call as for the other places, so a child's point
    // has to be in level coordinates before it is handed over. The water bridge passes 0, 25: a
    // child at level point (200, 300) puts the arrow at (200, 325).
    PosChild,  // its "pos" child, 25 pixels lower, in level coordinates
};

// The level point a map object's hint arrow points at, or false when the
// object shows none.
bool mapObjectHintPoint(const GObjectNode& object, HintPlace place, ketra::f32 dx, ketra::f32 dy,
                        ketra::core::vector2df& at);

// The map-object classes as the level set-up binds them: each fixes its
// kind, its object type, its constructor line and its hint arrow.  The work,
// prices and weather of each class follow with the class.
#define GAME_MAP_OBJECT(CLASS, ID, KIND, OBJECT_TYPE, LOG_TEXT, HINT, HINT_X, HINT_Y)                                 \
    class CLASS : public GObjectNode                                                                                   \
    {                                                                                                                  \
        KETRA_TYPE_IDENTITY(ID, GObjectNode, #CLASS, #CLASS)                                                           \
    public:                                                                                                            \
        CLASS(const ::ketra::content::SContentRef& ref, ::ketra::scene::CBaseNode* parent,                             \
              ::ketra::scene::CSceneManager* sceneManager)                                                             \
            : GObjectNode(ref, parent, sceneManager)                                                                   \
        {                                                                                                              \
            m_kind = KIND;                                                                                             \
            if (const char* line = LOG_TEXT)                                                                           \
                ::ketra::logLine(line, ::ketra::LOG_INFO);                                                             \
        }                                                                                                              \
        ::ketra::scene::CBaseNode* clone(::ketra::scene::CBaseNode* parent = nullptr,                                  \
                                         ::ketra::scene::CSceneManager* sceneManager = nullptr) const override         \
        {                                                                                                              \
            return ::ketra::scene::cloneNode(*this, parent, sceneManager);                                             \
        }                                                                                                              \
        void init(GGamePlayScene* scene) override                                                                      \
        {                                                                                                              \
            bindObject(scene, OBJECT_TYPE);                                                                            \
            m_kind = KIND;                                                                                             \
        }                                                                                                              \
        void showHint() override                                                                                       \
        {                                                                                                              \
            ::ketra::core::vector2df at;                                                                               \
            if (mapObjectHintPoint(*this, HINT, HINT_X, HINT_Y, at))                                                   \
                showHintArrowAt(at);                                                                                   \
        }                                                                                                              \
    };

// The arguments are class, type id, kind, object type, log line, hint place and the two hint
// offsets. The macro body already ends the class with its semicolon, so none follows these lines.
// A nullptr log line makes the constructor skip logging. Kinds need not be unique: the water
// bridge and the smog object both have 43 and are told apart by their object types,
// OT_WATER_BRIDGE and OT_SMOG, so code that must separate them cannot go by m_kind alone. A new
// class also needs its own entry in TypeIds.
GAME_MAP_OBJECT(GObjectTreeBridgeNode, TypeIds::ObjectTreeBridgeNode, 21, OT_OTHER, "@@@@@@@@swamp node constructor",
                HintPlace::Offset, 35, 40)
GAME_MAP_OBJECT(GObjectWellNode, TypeIds::ObjectWellNode, 11, OT_OTHER, nullptr, HintPlace::Offset, 35, 40)
GAME_MAP_OBJECT(GObjectIceNode, TypeIds::ObjectIceNode, 20, OT_OTHER, nullptr, HintPlace::ImgBounds, 0, 0)
GAME_MAP_OBJECT(GObjectWaterBridgeNode, TypeIds::ObjectWaterBridgeNode, 43, OT_WATER_BRIDGE,
                "@@@@@@@@swamp node constructor", HintPlace::PosChild, 0, 25)
GAME_MAP_OBJECT(GObjectSmogNode, TypeIds::ObjectSmogNode, 43, OT_SMOG, "@@@@@@@@smog node constructor",
                HintPlace::None, 0, 0)

#undef GAME_MAP_OBJECT
} // namespace game
