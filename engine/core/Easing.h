#pragma once

#include "engine/core/Types.h"

namespace ketra::core
{
// An easing curve: t is the normalised time (0 start, 1 end), b the start
// value and c the change; every curve gives b at t = 0 and b + c at t = 1.
using EasingFunction = f32 (*)(f32 t, f32 b, f32 c);
// One curve for three pairs (b[n], c[n]) at the same t, into out[0..2].
using EasingThreeFunction = void (*)(f32 t, const f32* b, const f32* c, f32* out);

// The 31 curves of key-frame animation, addressed by the index that scene
// files carry (0 linear ... 30 back in-out).  Arithmetic is single
// precision; t is not clamped.
class EasingTable
{
public:
    static constexpr u32 COUNT = 31;

    // The curve of an index, or null above 30.
    static EasingFunction get(u32 index);

    // The curve's value, or b when the index has no curve.
    static f32 evaluate(u32 index, f32 t, f32 b, f32 c);
    // evaluate for count pairs (b[n], c[n]) at the same t, bit for bit;
    // the sines, powers and roots that depend on t alone are taken once.
    static void evaluateMany(u32 index, f32 t, const f32* b, const f32* c, f32* out, u32 count);
    // evaluateMany of the index for three pairs, as a function of that
    // curve alone (a vector eased many times picks it once); null above 30.
    static EasingThreeFunction getThree(u32 index);
};
} // namespace ketra::core
