#pragma once

#include "engine/core/Types.h"

namespace ketra::core
{
// The one set of text-to-number rules used by every text format of the
// engine.  Each takes the text and an optional out pointer that receives the
// position of the first character not consumed.

// Optional '-' or '+', then decimal digits; clamps at 2147483647 (the digit
// that passes the limit is consumed and parsing stops).  No digits give 0.
s32 parseInt(const c8* text, const c8** end = nullptr);
s32 parseIntW(const c16* text, const c16** end = nullptr);

// Hexadecimal digits without sign or prefix; 0xFFFFFFFF once a digit would
// be added to a value above 0x0FFFFFFF (that digit is not consumed).
u32 parseHex(const c8* text, const c8** end = nullptr);
u32 parseHexW(const c16* text, const c16** end = nullptr);

// Optional '-', integer part, optional fraction and exponent, computed in
// single precision.  A null text answers 0 with a null end position.
f32 parseFloat(const c8* text, const c8** end = nullptr);
f32 parseFloatW(const c16* text, const c16** end = nullptr);

// Number texts.  Each writes into buffer (at least 32 characters for the
// integer forms, 256 for the floating form) and answers the text's length.
u32 formatInt(s32 value, c8* buffer);
u32 formatUnsigned(u32 value, c8* buffer);
// "%f" with trailing zeros (and then a trailing point) stripped: 2.5 gives
// "2.5", 3.0 gives "3", 0.0000001 gives "0".  Numbers whose fixed text does
// not fit the buffer are written as "%.17g".
u32 formatDouble(f64 value, c8* buffer, u32 bufferSize);

constexpr u32 kFloatTextBufferSize = 256;
} // namespace ketra::core
