#pragma once

#include "engine/core/Types.h"

// KETRA_AL(call): makes an OpenAL call and, in debug builds (NDEBUG not
// defined), reads the error flag right after it and logs it with the call's
// text and place, e.g.
//     OpenAL error AL_INVALID_NAME (0xA001) after alSourcePlay(m_sourceId) at OpenALSound.cpp:186
// Release builds make the bare call.  Only for calls that return nothing and
// whose error no other code reads (the check clears the flag).
namespace ketra::audio
{
// Reads and clears the error flag; logs it with the call when set.
// Answers whether there was none.
bool checkALError(const c8* call, const c8* file, s32 line);
// "AL_INVALID_NAME" and the like; "unknown" for other codes.
const c8* getALErrorName(s32 code);
} // namespace ketra::audio

#ifndef NDEBUG
#define KETRA_AL(...)                                                                                                  \
    do                                                                                                                 \
    {                                                                                                                  \
        __VA_ARGS__;                                                                                                   \
        ::ketra::audio::checkALError(#__VA_ARGS__, __FILE__, __LINE__);                                                \
    } while (false)
#else
#define KETRA_AL(...) __VA_ARGS__
#endif
