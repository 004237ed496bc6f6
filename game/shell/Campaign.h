#pragma once

#include "engine/core/Types.h"

namespace game
{
// The campaign's levels are numbered 1 to kLevelCount: the map's buttons,
// the players' "Level<N>" values, one level script each, the results'
// next level and the closing card of the last.
constexpr ketra::s32 kLevelCount = 50;
} // namespace game
