#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace ketra::video
{
// The library's error manager with a jump point beside it: errors are
// logged and end the coding there instead of ending the program.
struct SJpegErrorManager
{
    jpeg_error_mgr manager;
    std::jmp_buf jumpBuffer;
};

// Fills in the manager (messages go to the log, errors jump to jumpBuffer)
// and returns it for the library's err field.  The caller still sets the
// jump point with setjmp before its first library call.
jpeg_error_mgr* initJpegErrorManager(SJpegErrorManager& error);
} // namespace ketra::video
