#pragma once

#include "engine/core/Types.h"

namespace ketra::core
{
// Byte order reversal.
u16 byteSwap16(u16 value);
s16 byteSwap16(s16 value);
u32 byteSwap32(u32 value);
s32 byteSwap32(s32 value);
// The float's bit pattern reversed (the result may not be a usable number
// until swapped back).
f32 byteSwap32(f32 value);

// Suspends the calling thread for at least the given time.
void sleepMilliseconds(u32 milliseconds);

// A process-wide minimal random sequence:
// state = state * 40692 - (state / 52774) * 2147483399, unsigned 32-bit.
u32 randomMinimal();
// Puts the state back to its first value, 0x0F0F0F0F.
void resetRandomMinimal();
} // namespace ketra::core
