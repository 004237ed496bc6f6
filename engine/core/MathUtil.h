#pragma once

#include <cmath>

#include "engine/core/Types.h"

namespace ketra::core
{
// Process-wide constants, each in the precision of its type.
struct MathConstants
{
    static constexpr f32 PI = 3.14159265359f;
    static constexpr f64 PI64 = 3.1415926535897932384626433832795028841971693993751;
    static constexpr f32 RECIPROCAL_PI = 1.0f / PI;
    static constexpr f32 HALF_PI = PI / 2.0f;
    static constexpr f64 RECIPROCAL_PI64 = 1.0 / PI64;
    static constexpr f32 DEG_TO_RAD = PI / 180.0f;
    static constexpr f32 RAD_TO_DEG = 180.0f / PI;
    static constexpr f64 DEG_TO_RAD64 = PI64 / 180.0;
    static constexpr f64 RAD_TO_DEG64 = 180.0 / PI64;
};

// Tolerance of the float comparisons of vectors and matrices.
constexpr f32 ROUNDING_ERROR_F32 = 0.000001f;

// Sine of whole degrees 0..359 in single precision; the quarter turns are
// exact (0, 1, 0, -1) so that rotations by them keep integer coordinates.
extern const f32 sinTable[360];

// Sine and cosine of whole degrees through the table; any degree value is
// brought into 0..359 first (negative ones included).
inline u32 wrapDegrees(s32 degrees)
{
    const s32 m = degrees % 360;
    return static_cast<u32>(m < 0 ? m + 360 : m);
}
inline f32 sinDegrees(s32 degrees) { return sinTable[wrapDegrees(degrees)]; }
inline f32 cosDegrees(s32 degrees) { return sinTable[(wrapDegrees(degrees) + 90) % 360]; }

// Float to integer, truncating toward zero.  Out-of-range values saturate
// and NaN gives 0 instead of the undefined conversion.
inline s32 truncToS32(f32 value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483648.0f)
        return 0x7FFFFFFF;
    if (value <= -2147483648.0f)
        return static_cast<s32>(0x80000000u);
    return static_cast<s32>(value);
}

inline bool equalsFloat(f32 a, f32 b, f32 tolerance = ROUNDING_ERROR_F32)
{
    return (a + tolerance >= b) && (a - tolerance <= b);
}
} // namespace ketra::core

namespace ketra
{
// The value limited to [lo, hi]; when lo is the larger bound it wins.
inline f32 clampFloat(f32 lo, f32 hi, f32 value)
{
    const f32 upper = value < hi ? value : hi;
    return upper > lo ? upper : lo;
}
} // namespace ketra
