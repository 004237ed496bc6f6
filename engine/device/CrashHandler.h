#pragma once

#include "engine/core/Types.h"

namespace ketra
{
// Catches the fatal signals nothing else handles, writes a text crash
// report beside the executable (signal, faulting address, backtrace, memory
// map) named "<folder><executable>.<seconds>.dmp", and ends the process with
// a non-zero status (128 + the signal number), so launchers and scripts see
// the crash.  Where a display exists and asking is on, the player is asked
// whether to keep the report; a "no" removes it.  The environment variable
// KETRA_CRASH_NO_ASK turns the question off (unattended runs).
class CCrashHandler
{
public:
    // Once per process; later calls change nothing.  dumpKind 1 asks for
    // the larger report (process status added), any other value the
    // normal one.  True when the handlers are in place.
    static bool install(bool ask, s32 dumpKind);

    // "%s%s.%ld.dmp" of folder, executable name and seconds, bounded by the
    // buffer size: when it does not fit the buffer holds an empty text and
    // the answer is false.
    static bool makeDumpFileName(c8* buffer, u32 bufferSize, const c8* folder, const c8* executableName,
                                 long seconds);
};
} // namespace ketra
