#pragma once

#include <cstddef>

namespace ketra::platform
{
// Settings of the crash signal handlers, fixed at installation.
struct CrashSignalSettings
{
    // Ask the player (a yes/no message box) before keeping the report; only
    // where a display exists and KETRA_CRASH_NO_ASK is not set.
    bool ask = true;
    // 1: the report also copies the process's status (memory figures),
    // the larger kind; anything else gives the normal report.
    int dumpKind = 0;
};

// Installs handlers for the fatal signals (segmentation fault, bus error,
// illegal instruction, floating-point error, abort), running on an
// alternate stack in the installing thread.
// On a fatal signal a text report (signal, faulting address, backtrace,
// memory map) named "<folder><executable>.<seconds>.dmp" is written beside
// the executable, and the process ends with 128 + the signal number.
// Everything that needs memory or the loader is prepared here, so the
// handler itself only uses async-signal-safe calls (the message box aside).
// Only the first call installs; answers whether the handlers are in place.
bool installCrashSignals(const CrashSignalSettings& settings);

// Splits the executable's path into its folder (with the trailing slash) and
// its file name.  False when the path cannot be read or does not fit.
bool readExecutablePath(char* folder, std::size_t folderSize, char* name, std::size_t nameSize);

// Builds "%s%s.%ld.dmp" from folder, name and seconds into the buffer,
// without allocating.  When it does not fit, the buffer holds an empty text
// and the answer is false.
bool formatCrashReportName(char* buffer, std::size_t size, const char* folder, const char* name, long seconds);
} // namespace ketra::platform
