#pragma once

#include <csetjmp>
#include <png.h>

namespace ketra::video
{
// Error callback for the library's read and write structs: logs the message
// and ends the coding at the jump point set with setjmp(png_jmpbuf(png)).
[[noreturn]] void pngError(png_structp png, png_const_charp message);
} // namespace ketra::video
