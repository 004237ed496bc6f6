#pragma once

#include "engine/core/NameId.h"
#include "game/shell/SoundCueIds.h"

namespace game
{
// Plays a sound cue (one of SoundCueIds) through the process's device with
// its group's default fade-in; with onlyIfNotPlaying, nothing while the cue
// already plays.  Nothing without a sound manager.
void playCue(ketra::core::NameId cue, bool onlyIfNotPlaying = false);
} // namespace game
