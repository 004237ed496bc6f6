/*
 * Puts a name to OpenAL's error codes and logs a pending error together with the text, file and
 * line of the call being checked.
 */
#include "engine/audio/ALCheck.h"

#include <AL/al.h>

#include "engine/core/CallCheck.h"

namespace ketra::audio
{
const c8* getALErrorName(s32 code)
{
    switch (code)
    {
    case AL_INVALID_NAME:
        return "AL_INVALID_NAME";
    case AL_INVALID_ENUM:
        return "AL_INVALID_ENUM";
    case AL_INVALID_VALUE:
        return "AL_INVALID_VALUE";
    case AL_INVALID_OPERATION:
        return "AL_INVALID_OPERATION";
    case AL_OUT_OF_MEMORY:
        return "AL_OUT_OF_MEMORY";
    default:
        return "unknown";
    }
}

bool checkALError(const c8* call, const c8* file, s32 line)
{
    // OpenAL keeps one error, the first since the last read.
    const ALenum code = alGetError();
    if (code == AL_NO_ERROR)
        return true;
    // The number goes along with the name, so a code that only maps to "unknown" can still be told
    // from the log.
    core::logCallError("OpenAL", getALErrorName(code), static_cast<u32>(code), call, file, line);
    return false;
}
} // namespace ketra::audio
