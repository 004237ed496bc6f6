#pragma once

#include "engine/core/Types.h"

namespace game
{
// Kind numbers of the map objects a worker or the warriors deal with,
// beside the buildings' (BK_BRIDGE, BK_BOX and BK_WELL are map objects as
// well).  A castle order carries the kind of its target.
enum MapObjectKind : ketra::s32
{
    MK_ICE = 20,
    MK_TREE_BRIDGE = 21,
    MK_FLY_BUTTON = 22,
    MK_DAM = 23,
    MK_DAM_TREE = 24,
    MK_EGG = 25,
    MK_LAIR = 26,
    MK_ENT_BOSS = 27,
    MK_STATUE = 28,
    MK_WOOD_GATES = 29,
    MK_OGRE_BOSS = 30,
    MK_DRAGON = 31,
    MK_BIG_BRIDGE = 32,
    MK_STONE_BLOCK = 33,
    MK_STONE_BUTTON = 34,
    MK_STONE_BRIDGE = 36,
    MK_STONE_GATES = 37,
    MK_TELEPORT = 38,
    MK_AEROSTAT = 39,
    MK_CRYSTAL = 40,
};

// Object types of map objects, read by the level objectives.
enum ObjectType : ketra::s32
{
    OT_SWAMP = 0,
    OT_WATER_BRIDGE = 1,
    OT_DAM = 2,
    OT_LAIR = 3,
    OT_BRIDGE = 4,
    OT_CASTLE = 5,
    OT_NATIVE = 6,
    OT_LOCKED_WORKER = 7,
    OT_SMOG = 8,
    OT_OTHER = 100,
};
} // namespace game
