#pragma once

#include <csetjmp>
#include <png.h>

namespace ketra::video
{
// Error callback for the library's read and write structs: logs the message
// and ends the coding at the jump point set with setjmp(png_jmpbuf(png)).
[[noreturn]] void pngError(png_structp png, png_const_charp message);

// Warning callback for the read struct: writes the message to the error
// stream as the library's own warning does, and counts it for the calling
// thread, so that a decode that warned can be told from a clean one.
void pngWarning(png_structp png, png_const_charp message);
unsigned getPngWarningsOnThisThread();
} // namespace ketra::video
