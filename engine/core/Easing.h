#pragma once

#include "engine/core/Types.h"

namespace ketra::core
{
// An easing curve: t is the normalised time (0 start, 1 end), b the start
// value and c the change; every curve gives b at t = 0 and b + c at t = 1.
using EasingFunction = f32 (*)(f32 t, f32 b, f32 c);
// One curve for three pairs (b[n], c[n]) at the same t, into out[0..2].
using EasingThreeFunction = void (*)(f32 t, const f32* b, const f32* c, f32* out);
// A span of whole milliseconds, sampled at each: t = f32(ms) / f32(length)
// and, for the curves whose part that depends on t alone is a call into
// the math library (the sine curves, 16 to 18), that part, the factor k.
struct SEasingSample
{
    f32 t = 0.0f;
    f32 k = 0.0f;
};

// The sine curves' arithmetic on one pair from their factor (the same
// steps as the curves themselves).
inline f32 sineInFromFactor(f32 k, f32 b, f32 c) { return -c * k + c + b; }
inline f32 sineOutFromFactor(f32 k, f32 b, f32 c) { return c * k + b; }
inline f32 sineInOutFromFactor(f32 k, f32 b, f32 c) { return -c / 2.0f * k + b; }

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

    // The longest span sampled.
    static constexpr u32 kMaxSampledLength = 8192;
    // The samples of a span lengthMs long for the curve of the index, at
    // every whole millisecond 0 to lengthMs; made on first use and kept
    // for the program's run, so that a curve played many times over the
    // same span reads its time and cosine instead of working them out.
    // Null for an index above 30, a span of 0 and spans above
    // kMaxSampledLength.  Safe from any thread.
    static const SEasingSample* getSamples(u32 index, u32 lengthMs);
    // Whether the samples of the index carry the factor k.
    static constexpr bool hasSampledFactor(u32 index) { return index >= 16 && index <= 18; }
    // The curve of the index at a sample of it, for the curves whose
    // samples carry the factor: what evaluate gives at the sample's t, bit
    // for bit.
    [[gnu::always_inline]] static f32 fromFactor(u32 index, f32 k, f32 b, f32 c)
    {
        if (index == 16)
            return sineInFromFactor(k, b, c);
        if (index == 17)
            return sineOutFromFactor(k, b, c);
        return sineInOutFromFactor(k, b, c);
    }
};
} // namespace ketra::core
