/*
 * Forwards both calls to the platform layer, which does the work and supplies the answers; install
 * first packs its arguments into a settings structure.
 */
#include "engine/device/CrashHandler.h"

#include "engine/platform/CrashSignals.h"

namespace ketra
{
bool CCrashHandler::install(bool ask, s32 dumpKind)
{
    platform::CrashSignalSettings settings;
    settings.ask = ask;
    settings.dumpKind = dumpKind;
    return platform::installCrashSignals(settings);
}

bool CCrashHandler::makeDumpFileName(c8* buffer, u32 bufferSize, const c8* folder, const c8* executableName,
                                     long seconds)
{
    // Without a buffer there is nowhere to put even an empty text.
    if (!buffer)
        return false;
    return platform::formatCrashReportName(buffer, bufferSize, folder, executableName, seconds);
}
} // namespace ketra
