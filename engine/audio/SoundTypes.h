#pragma once

#include "engine/core/Types.h"

namespace ketra::audio
{
// PCM layouts that decoders deliver and the back ends play; 0 is unusable.
enum ESoundFormat : s32
{
    ESF_NONE = 0,
    ESF_MONO8 = 1,
    ESF_STEREO8 = 2,
    ESF_MONO16 = 3,
    ESF_STEREO16 = 4,
};

// 1 for the 8-bit formats, 2 for the 16-bit ones, 0 for anything else.
inline s32 bytesPerSample(s32 format)
{
    switch (format)
    {
    case ESF_MONO8:
    case ESF_STEREO8:
        return 1;
    case ESF_MONO16:
    case ESF_STEREO16:
        return 2;
    default:
        return 0;
    }
}

// The rules of one sound group (see CSoundManager).
struct SSoundGroupSettings
{
    // When the group is full: 0 refuse, 1 stop the oldest, else admit.
    s32 policy = 0;
    s32 fadeOutMs = 0;
    s32 fadeInMs = 0;
    // 0: no limit.
    u32 maxInstances = 0;
    f32 volume = 1.0f;
    // New instances start paused.
    bool paused = false;
};

// The state answered by sounds and cues.
enum ESoundState : s32
{
    ESS_STOPPED = 0,
    ESS_PAUSED = 1,
    ESS_PLAYING = 2,
};
} // namespace ketra::audio
