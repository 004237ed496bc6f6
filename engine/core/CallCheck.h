#pragma once

#include "engine/core/Types.h"

namespace ketra::core
{
// Logs one error a graphics or sound library reported after a call:
//     <library> error <name> (0x0500) after <call> at <file>:<line>
// with the file given without its folders.
void logCallError(const c8* library, const c8* errorName, u32 code, const c8* call, const c8* file, s32 line);
} // namespace ketra::core
