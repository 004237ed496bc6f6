#pragma once

#include <cstdio>

#include "engine/core/String.h"

// What the disk read and write files share over their C stream.  Sizes and
// positions are 32-bit: beyond 2 GiB they read as 0x7FFFFFFF.
namespace ketra::io
{
// Opens the file in the given mode and measures its size, leaving the
// position at the start; null (size untouched) for an empty name or a file
// that does not open.
std::FILE* openDiskFile(const core::stringw& fileName, const c8* mode, s32& size);

bool seekDiskFile(std::FILE* file, s32 finalPos, bool relativeMovement);

// 0 without a file.
s32 getDiskFilePos(std::FILE* file);
} // namespace ketra::io
