#pragma once

#include "engine/core/Types.h"

namespace game
{
// The sound groups the game's cues play in ("GroupID" of each cue in
// "sounds/SoundPack.xml"); the game controller gives each its rules.
enum ESoundGroup : ketra::s32
{
    // Menus, buttons and messages.
    SOUND_GROUP_INTERFACE = 0,
    SOUND_GROUP_MUSIC = 1,
    // The level's own sounds: buildings, workers, weather.
    SOUND_GROUP_WORLD = 2,
    // The level's looping background (river, forest, winter, desert).
    SOUND_GROUP_AMBIENCE = 3,
};
} // namespace game
