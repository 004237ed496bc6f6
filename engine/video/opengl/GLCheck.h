#pragma once

#include "engine/core/Types.h"

// KETRA_GL(call): makes an OpenGL call and, in debug builds (NDEBUG not
// defined), reads the error flags right after it and logs each one with the
// call's text and place, e.g.
//     OpenGL error GL_INVALID_ENUM (0x0500) after glEnable(0xFFFF) at GLDriver.cpp:120
// Release builds make the bare call.  Only for calls that return nothing and
// whose errors no other code reads (the check clears the flags).
namespace ketra::video
{
// Reads and clears the error flags; logs each set flag with the call.
// Answers whether there was none.
bool checkGLError(const c8* call, const c8* file, s32 line);
// "GL_INVALID_ENUM" and the like; "unknown" for other codes.
const c8* getGLErrorName(u32 code);
} // namespace ketra::video

#ifndef NDEBUG
#define KETRA_GL(...)                                                                                                  \
    do                                                                                                                 \
    {                                                                                                                  \
        __VA_ARGS__;                                                                                                   \
        ::ketra::video::checkGLError(#__VA_ARGS__, __FILE__, __LINE__);                                                \
    } while (false)
#else
#define KETRA_GL(...) __VA_ARGS__
#endif
