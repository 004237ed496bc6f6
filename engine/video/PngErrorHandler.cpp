#include "engine/video/PngErrorHandler.h"

#include "engine/core/Logger.h"

namespace ketra::video
{
void pngError(png_structp png, png_const_charp message)
{
    {
        core::stringc line("PNG FATAL ERROR: ");
        line += message ? message : "";
        logLine(line, LOG_ERROR);
    }
    png_longjmp(png, 1);
}
} // namespace ketra::video
