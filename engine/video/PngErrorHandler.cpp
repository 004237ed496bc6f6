/*
 * Reports libpng's messages: an error is logged and leaves by a long jump, a warning goes to
 * stderr and raises a per-thread count.
 */
#include "engine/video/PngErrorHandler.h"

#include <cstdio>

#include "engine/core/Logger.h"

namespace ketra::video
{
void pngError(png_structp png, png_const_charp message)
{
    {
        // The inner block destroys the string before the jump, since longjmp runs no destructors.
        core::stringc line("PNG FATAL ERROR: ");
        line += message ? message : "";
        logLine(line, LOG_ERROR);
    }
    png_longjmp(png, 1);
}

namespace
{
thread_local unsigned t_pngWarnings = 0;
}

void pngWarning(png_structp, png_const_charp message)
{
    ++t_pngWarnings;
    std::fprintf(stderr, "libpng warning: %s\n", message ? message : "");
}

unsigned getPngWarningsOnThisThread()
{
    return t_pngWarnings;
}
} // namespace ketra::video
