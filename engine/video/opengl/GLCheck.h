#pragma once

#include "engine/core/Types.h"

// How debug builds (NDEBUG not defined) see failing OpenGL calls:
// - where the context offers the driver's debug output (GL_KHR_debug), the
//   driver reports every failing call as it is made and each report is
//   logged with the driver's message, e.g.
//     OpenGL error reported by the driver: GL_INVALID_ENUM in glEnable(GL_...)
// - where it does not, the drivers read the error flags once a frame and log
//   what the frame's calls left set;
// - KETRA_GL(call) makes an OpenGL call, reads the error flags right after it
//   and logs each one with the call's text and place, e.g.
//     OpenGL error GL_INVALID_ENUM (0x0500) after glEnable(0xFFFF) at GLDriver.cpp:120
//   Release builds make the bare call.  Only for calls that return nothing
//   and whose errors no other code reads (the check clears the flags).
namespace ketra::video
{
// Reads and clears the error flags; logs each set flag with the call.
// Answers whether there was none.
bool checkGLError(const c8* call, const c8* file, s32 line);
// "GL_INVALID_ENUM" and the like; "unknown" for other codes.
const c8* getGLErrorName(u32 code);

// Turns on, in debug builds, the logging of every error the driver reports
// through the current context's debug output.  Answers whether the context
// offers it (always false in release builds).
bool enableGLDebugOutput();

// While one lives on a thread, the errors the driver reports there are
// expected (a probe, a program the driver may refuse) and read by the code
// that made the call: they are not logged.
class CGLExpectedErrors
{
public:
    CGLExpectedErrors();
    ~CGLExpectedErrors();
    CGLExpectedErrors(const CGLExpectedErrors&) = delete;
    CGLExpectedErrors& operator=(const CGLExpectedErrors&) = delete;
};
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
