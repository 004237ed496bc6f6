#pragma once

#include "engine/core/Types.h"

namespace game
{
// What the level's things tell the level script (QXTutorial::onEvent); the
// numbers are the codes the scripts compare against.
enum ScriptEvent : ketra::s32
{
    // A mine's worker brought gold into the castle.
    SE_GOLD_DELIVERED = 53,
    // An altar finished charging its cloud.
    SE_ALTAR_CHARGED = 62,
    // A swamp took a sun cloud.
    SE_SWAMP_TOOK_SUN = 63,
    // An enemy left the level.
    SE_ENEMY_LEFT = 102,
};
} // namespace game
