#pragma once

#include <string>

#include "engine/core/Types.h"

namespace ketra::video
{
// The fewest instructions (the closing END counted) an assembly fragment
// program is handed to OpenGL with.  The software rasteriser of Mesa 22
// reads a word 288 bytes into such a program's instruction list (40 bytes an
// instruction) at each draw with a program that samples a texture or that
// follows a draw that did, as if the list were a compiled shader's data: a
// shorter list is read past its end, which crashes when the page after it
// is not mapped.  Eight instructions hold that word.
constexpr s32 MIN_FRAGMENT_PROGRAM_INSTRUCTIONS = 8;

// The text of an assembly program that OpenGL took as the given number of
// instructions, with moves into a temporary nothing reads put before its END
// up to the minimum; the text itself when it has that many already or when
// it has no END outside its comments.
std::string padFragmentProgram(const std::string& text, s32 instructions);
} // namespace ketra::video
