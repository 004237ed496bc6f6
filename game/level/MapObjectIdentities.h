#pragma once

#include "engine/core/Types.h"
#include "game/level/BuildingNode.h"
#include "game/level/MapObjectKinds.h"

namespace game
{
// Who a map-object class is: the kind a castle order and the scripts know it
// by (BK_NONE for the objects no order targets), the object type the level
// objectives count, and the trace line its constructor writes right after
// the base's "obj node constructor" (none when null).
struct SMapObjectIdentity
{
    ketra::s32 kind;
    ketra::s32 objectType;
    const char* madeLog;
};

// The map-object classes, one row each in kMapObjectIdentities.
enum EMapObjectClass : ketra::u32
{
    MO_PLAIN,
    MO_AEROSTAT,
    MO_BIG_BRIDGE,
    MO_BOX,
    MO_BRIDGE,
    MO_CASTLE,
    MO_CRYSTAL,
    MO_DAM,
    MO_DAM_TREE,
    MO_DRAGON,
    MO_EGG,
    MO_ENT_BOSS,
    MO_FLY_BUTTON,
    MO_ICE,
    MO_LAIR,
    MO_LOCKED_WORKER,
    MO_NATIVE,
    MO_OGRE_BOSS,
    MO_SMOG,
    MO_STATUE,
    MO_STONE_BLOCK,
    MO_STONE_BRIDGE,
    MO_STONE_BUTTON,
    MO_STONE_GATES,
    MO_SWAMP,
    MO_TELEPORT,
    MO_TREE_BRIDGE,
    MO_WATER_BRIDGE,
    MO_WELL,
    MO_WOOD_GATES,
    MO_COUNT
};

// The trace lines are the game's own marks, word for word (the swamp's is
// shared by the tree and water bridges, the lair's by the ent boss); they go
// out through logKeptTraceLine.
inline constexpr SMapObjectIdentity kMapObjectIdentities[MO_COUNT] = {
    /* MO_PLAIN */ {BK_NONE, OT_OTHER, nullptr},
    /* MO_AEROSTAT */ {MK_AEROSTAT, OT_OTHER, nullptr},
    /* MO_BIG_BRIDGE */ {MK_BIG_BRIDGE, OT_OTHER, "@@@@@@@@GObjectBigBridgeNode node constructor"},
    /* MO_BOX */ {BK_BOX, OT_OTHER, nullptr},
    /* MO_BRIDGE */ {BK_BRIDGE, OT_BRIDGE, "@@@@@@@@bridge node constructor"},
    /* MO_CASTLE */ {BK_CASTLE, OT_CASTLE, "castle node constructor"},
    /* MO_CRYSTAL */ {MK_CRYSTAL, OT_OTHER, nullptr},
    /* MO_DAM */ {MK_DAM, OT_DAM, "@@@@@@@@dam node constructor"},
    /* MO_DAM_TREE */ {MK_DAM_TREE, OT_OTHER, nullptr},
    /* MO_DRAGON */ {MK_DRAGON, OT_OTHER, nullptr},
    /* MO_EGG */ {MK_EGG, OT_OTHER, nullptr},
    /* MO_ENT_BOSS */ {MK_ENT_BOSS, OT_OTHER, "@@@@@@@@lair node constructor"},
    /* MO_FLY_BUTTON */ {MK_FLY_BUTTON, OT_OTHER, nullptr},
    /* MO_ICE */ {MK_ICE, OT_OTHER, nullptr},
    /* MO_LAIR */ {MK_LAIR, OT_LAIR, "@@@@@@@@lair node constructor"},
    /* MO_LOCKED_WORKER */ {BK_NONE, OT_LOCKED_WORKER, "@@@@@@@@lock worker node constructor"},
    /* MO_NATIVE */ {BK_NONE, OT_NATIVE, "@@@@@@@@aborigen node constructor"},
    /* MO_OGRE_BOSS */ {MK_OGRE_BOSS, OT_OTHER, nullptr},
    /* MO_SMOG */ {BK_NONE, OT_SMOG, "@@@@@@@@smog node constructor"},
    /* MO_STATUE */ {MK_STATUE, OT_OTHER, nullptr},
    /* MO_STONE_BLOCK */ {MK_STONE_BLOCK, OT_OTHER, nullptr},
    /* MO_STONE_BRIDGE */ {MK_STONE_BRIDGE, OT_OTHER, nullptr},
    /* MO_STONE_BUTTON */ {MK_STONE_BUTTON, OT_OTHER, nullptr},
    /* MO_STONE_GATES */ {MK_STONE_GATES, OT_OTHER, nullptr},
    /* MO_SWAMP */ {BK_NONE, OT_SWAMP, "@@@@@@@@swamp node constructor"},
    /* MO_TELEPORT */ {MK_TELEPORT, OT_OTHER, nullptr},
    /* MO_TREE_BRIDGE */ {MK_TREE_BRIDGE, OT_OTHER, "@@@@@@@@swamp node constructor"},
    /* MO_WATER_BRIDGE */ {BK_NONE, OT_WATER_BRIDGE, "@@@@@@@@swamp node constructor"},
    /* MO_WELL */ {BK_WELL, OT_OTHER, nullptr},
    /* MO_WOOD_GATES */ {MK_WOOD_GATES, OT_OTHER, nullptr},
};

constexpr const SMapObjectIdentity& mapObjectIdentity(EMapObjectClass which)
{
    return kMapObjectIdentities[which];
}
} // namespace game
