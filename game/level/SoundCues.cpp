/*
 * Forwards a cue to the device's sound manager, and does nothing while either of the two is
 * absent.
 */
#include "game/level/SoundCues.h"

#include "engine/audio/SoundManager.h"
#include "engine/device/KetraDevice.h"

namespace game
{
void playCue(ketra::core::NameId cue, bool onlyIfNotPlaying)
{
    if (ketra::CKetraDevice* device = ketra::getDevice())
        if (ketra::audio::CSoundManager* sounds = device->getSoundManager())
            sounds->play(cue, onlyIfNotPlaying, 0);
}
} // namespace game
