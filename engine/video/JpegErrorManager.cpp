/*
 * Sends libjpeg's messages to the log and turns its fatal errors into a longjmp, because the
 * library's default handler would end the program.
 */
#include "engine/video/JpegErrorManager.h"

#include "engine/core/Logger.h"

namespace ketra::video
{
namespace
{
void outputMessage(j_common_ptr cinfo)
{
    char buffer[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, buffer);
    core::stringc line("JPEG FATAL ERROR: ");
    line += buffer;
    logLine(line, LOG_ERROR);
}

[[noreturn]] void errorExit(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    // The cast relies on manager being the struct's first member.
    std::longjmp(reinterpret_cast<SJpegErrorManager*>(cinfo->err)->jumpBuffer, 1);
}
} // namespace

jpeg_error_mgr* initJpegErrorManager(SJpegErrorManager& error)
{
    // Installs the defaults first; the overrides below would otherwise be overwritten.
    jpeg_error_mgr* manager = jpeg_std_error(&error.manager);
    manager->error_exit = errorExit;
    manager->output_message = outputMessage;
    return manager;
}
} // namespace ketra::video
