#pragma once

#include "engine/core/Event.h"

namespace ketra
{
namespace audio
{
class CSoundCue;
}

// Base of the sound events.
class CEventSound : public CEvent
{
    KETRA_EVENT_CLASS(EV_SOUND, CEvent)
public:
    CEventSound() : CEvent(EC_SOUND) {}
};

// A playing cue instance has stopped.  The instance is not held: the
// receiver grabs it when it keeps it.
class CEventSoundCueStopped : public CEventSound
{
    KETRA_EVENT_CLASS(EV_SOUND_CUE_STOPPED, CEventSound)
public:
    explicit CEventSoundCueStopped(audio::CSoundCue* stoppedCue) : cue(stoppedCue) {}
    audio::CSoundCue* cue;
};
} // namespace ketra
