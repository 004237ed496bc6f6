/*
 * Computes easing curves one value at a time through a function table, for several pairs at one t,
 * and from cached time samples. The scalar functions define the results; evaluateEach repeats the
 * curves that call the math library with their t-only part taken once, and its callers supply the
 * loop that writes each pair. The routes are meant to agree bit for bit, so a change to a curve's
 * arithmetic or grouping must be made in both places. The sample tables are the only mutable
 * shared state, and a mutex guards their creation.
 */
#include "engine/core/Easing.h"

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace ketra::core
{
namespace
{
constexpr f32 kPi = 3.1415927f;
constexpr f32 kHalfPi = 1.5707964f;
constexpr f32 kTwoPi = 6.2831855f;

f32 exp2f32(f32 x) { return std::pow(2.0f, x); }

f32 linear(f32 t, f32 b, f32 c) { return c * t + b; }

f32 quadIn(f32 t, f32 b, f32 c) { return c * t * t + b; }
// Starts fast and slows down: at t = 0.5 this is -c * 0.5 * (-1.5) = 0.75c above b.
f32 quadOut(f32 t, f32 b, f32 c) { return -c * t * (t - 2.0f) + b; }
f32 quadInOut(f32 t, f32 b, f32 c)
{
    // Doubling t gives each half of the span its own piece covering c / 2, and the pieces meet at
    // d = 1. t = 0.25 gives d = 0.5 and 0.125c; t = 0.75 gives d = 1.5 and 0.875c.
    const f32 d = t * 2.0f;
    if (d < 1.0f)
        return c / 2.0f * d * d + b;
    return -c / 2.0f * ((d - 1.0f) * (d - 3.0f) - 1.0f) + b;
}

f32 cubicIn(f32 t, f32 b, f32 c) { return c * t * t * t + b; }
f32 cubicOut(f32 t, f32 b, f32 c)
{
    // Shifted time runs from -1 to 0, and the odd power keeps its sign, so adding 1 makes the
    // factor rise from 0 to 1: t = 0.5 gives -0.125 + 1 = 0.875.
    const f32 d = t - 1.0f;
    return c * (d * d * d + 1.0f) + b;
}
f32 cubicInOut(f32 t, f32 b, f32 c)
{
    f32 d = t * 2.0f;
    if (d < 1.0f)
        return c / 2.0f * d * d * d + b;
    // Moves the second half from 1..2 to -1..0, so that it ends at rest: t = 0.75 gives d = -0.5
    // and c / 2 * 1.875 = 0.9375c.
    d -= 2.0f;
    return c / 2.0f * (d * d * d + 2.0f) + b;
}

f32 quartIn(f32 t, f32 b, f32 c) { return c * t * t * t * t + b; }
f32 quartOut(f32 t, f32 b, f32 c)
{
    // An even power loses the sign of d, hence the negated form, unlike cubicOut: t = 0.5 gives
    // -(0.0625 - 1) = 0.9375.
    const f32 d = t - 1.0f;
    return -c * (d * d * d * d - 1.0f) + b;
}
f32 quartInOut(f32 t, f32 b, f32 c)
{
    f32 d = t * 2.0f;
    if (d < 1.0f)
        return c / 2.0f * d * d * d * d + b;
    d -= 2.0f;
    return -c / 2.0f * (d * d * d * d - 2.0f) + b;
}

f32 quintIn(f32 t, f32 b, f32 c) { return c * t * t * t * t * t + b; }
f32 quintOut(f32 t, f32 b, f32 c)
{
    const f32 d = t - 1.0f;
    return c * (d * d * d * d * d + 1.0f) + b;
}
f32 quintInOut(f32 t, f32 b, f32 c)
{
    f32 d = t * 2.0f;
    if (d < 1.0f)
        return c / 2.0f * d * d * d * d * d + b;
    d -= 2.0f;
    return c / 2.0f * (d * d * d * d * d + 2.0f) + b;
}

// The power never reaches 0: at t = 0 it is still 2^-10, so without the test the curve would start
// c / 1024 away from b. expoOut has the same gap at its end.
f32 expoIn(f32 t, f32 b, f32 c) { return t == 0.0f ? b : c * exp2f32(10.0f * (t - 1.0f)) + b; }
f32 expoOut(f32 t, f32 b, f32 c) { return t == 1.0f ? b + c : c * (1.0f - exp2f32(-10.0f * t)) + b; }
f32 expoInOut(f32 t, f32 b, f32 c)
{
    if (t == 0.0f)
        return b;
    if (t == 1.0f)
        return b + c;
    const f32 d = t * 2.0f;
    if (d < 1.0f)
        return c / 2.0f * exp2f32(10.0f * (d - 1.0f)) + b;
    return c / 2.0f * (2.0f - exp2f32(-10.0f * (d - 1.0f))) + b;
}

// The sine curves: a value of t alone from the math library (the factor),
// then each pair's arithmetic on it.
f32 sineInFactor(f32 t) { return std::cos(t * kHalfPi); }
f32 sineOutFactor(f32 t) { return std::sin(t * kHalfPi); }
// Runs from 0 down to -2, which sineInOutFromFactor scales by -c / 2: at t = 0.5 the factor is
// about -1 and the value about b + c / 2.
f32 sineInOutFactor(f32 t) { return std::cos(kPi * t) - 1.0f; }

f32 sineIn(f32 t, f32 b, f32 c) { return sineInFromFactor(sineInFactor(t), b, c); }
f32 sineOut(f32 t, f32 b, f32 c) { return sineOutFromFactor(sineOutFactor(t), b, c); }
f32 sineInOut(f32 t, f32 b, f32 c) { return sineInOutFromFactor(sineInOutFactor(t), b, c); }

// The root needs t between -1 and 1; since t is not clamped, a t above 1 gives NaN here.
f32 circIn(f32 t, f32 b, f32 c) { return -c * (std::sqrt(1.0f - t * t) - 1.0f) + b; }
f32 circOut(f32 t, f32 b, f32 c)
{
    const f32 d = t - 1.0f;
    return c * std::sqrt(1.0f - d * d) + b;
}
f32 circInOut(f32 t, f32 b, f32 c)
{
    f32 d = t * 2.0f;
    if (d < 1.0f)
        return -c / 2.0f * (std::sqrt(1.0f - d * d) - 1.0f) + b;
    d -= 2.0f;
    return c / 2.0f * (std::sqrt(1.0f - d * d) + 1.0f) + b;
}

// Elastic curves: period 0.3 (0.45 for in-out) and a quarter of it as the
// phase shift.
f32 elasticIn(f32 t, f32 b, f32 c)
{
    // The end tests return exact values. At t = 0 the formula would still leave a swing of about c
    // / 2048, because the decaying power is 2^-10 there and not 0.
    if (t == 0.0f)
        return b;
    if (t == 1.0f)
        return b + c;
    const f32 d = t - 1.0f;
    return -(c * exp2f32(10.0f * d) * std::sin((d - 0.075f) * kTwoPi / 0.3f)) + b;
}
f32 elasticOut(f32 t, f32 b, f32 c)
{
    if (t == 0.0f)
        return b;
    if (t == 1.0f)
        return b + c;
    return c * exp2f32(-10.0f * t) * std::sin((t - 0.075f) * kTwoPi / 0.3f) + c + b;
}
f32 elasticInOut(f32 t, f32 b, f32 c)
{
    if (t == 0.0f)
        return b;
    if (t == 1.0f)
        return b + c;
    // Centred time runs from -1 to 1 and the swing is largest in the middle. At d = 0 the sine is
    // about -1, so both halves meet near b + c / 2.
    const f32 d = t * 2.0f - 1.0f;
    if (t * 2.0f < 1.0f)
        return -0.5f * (c * exp2f32(10.0f * d) * std::sin((d - 0.1125f) * kTwoPi / 0.45f)) + b;
    return 0.5f * c * exp2f32(-10.0f * d) * std::sin((d - 0.1125f) * kTwoPi / 0.45f) + c + b;
}

f32 bounceOut(f32 t, f32 b, f32 c)
{
    // Four parabolas with joints at 4/11, 8/11 and 10/11 of the span. 7.5625 is 2.75 squared, so
    // the first piece reaches c at t = 4/11. The later ones are centred between their joints and
    // dip to 0.75c, 0.9375c and 0.984375c before returning to c.
    if (t < 0.36363637f)
        return c * (7.5625f * t * t) + b;
    if (t < 0.72727275f)
    {
        const f32 d = t - 0.54545456f;
        return c * (7.5625f * d * d + 0.75f) + b;
    }
    if (static_cast<f64>(t) < 0.9090909090909091)
    {
        const f32 d = t - 0.8181818f;
        return c * (7.5625f * d * d + 0.9375f) + b;
    }
    const f32 d = t - 0.95454544f;
    return c * (7.5625f * d * d + 0.984375f) + b;
}
// Plays bounceOut backwards. The inner call gets a start of 0 so that b is added once, after the
// mirroring.
f32 bounceIn(f32 t, f32 b, f32 c) { return c - bounceOut(1.0f - t, 0.0f, c) + b; }
f32 bounceInOut(f32 t, f32 b, f32 c)
{
    // Each half is a whole bounce over half the change: t = 0.25 gives d = 0.5, bounceOut gives
    // 0.765625c, and the value is 0.5 * (c - 0.765625c) = 0.1171875c above b.
    const f32 d = t * 2.0f;
    if (d < 1.0f)
        return 0.5f * (c - bounceOut(1.0f - d, 0.0f, c)) + b;
    return 0.5f * bounceOut(d - 1.0f, 0.0f, c) + 0.5f * c + b;
}

// Back curves overshoot by s = 1.70158 (2.5949094 for in-out).
f32 backIn(f32 t, f32 b, f32 c) { return c * t * t * (2.70158f * t - 1.70158f) + b; }
f32 backOut(f32 t, f32 b, f32 c)
{
    // The larger coefficient is s + 1, which makes the curve pass its target before settling: at t
    // = 0.5 the factor is already about 1.088.
    const f32 d = t - 1.0f;
    return c * (d * d * (2.70158f * d + 1.70158f) + 1.0f) + b;
}
f32 backInOut(f32 t, f32 b, f32 c)
{
    f32 d = t * 2.0f;
    if (d < 1.0f)
        return c / 2.0f * d * d * (3.5949094f * d - 2.5949094f) + b;
    d -= 2.0f;
    return c / 2.0f * (d * d * (3.5949094f * d + 2.5949094f) + 2.0f) + b;
}

// The position is the curve's index, which the case numbers in evaluateEach and factorAt, and
// hasSampledFactor and fromFactor in the header, repeat as plain numbers. Reordering entries means
// changing those as well.
constexpr EasingFunction kCurves[EasingTable::COUNT] = {
    linear,     quadIn,     quadOut,    quadInOut,  cubicIn,    cubicOut,     cubicInOut, quartIn,
    quartOut,   quartInOut, quintIn,    quintOut,   quintInOut, expoIn,       expoOut,    expoInOut,
    sineIn,     sineOut,    sineInOut,  circIn,     circOut,    circInOut,    elasticIn,  elasticOut,
    elasticInOut, bounceIn, bounceOut,  bounceInOut, backIn,    backOut,      backInOut};
} // namespace

EasingFunction EasingTable::get(u32 index) { return index < COUNT ? kCurves[index] : nullptr; }

namespace
{
// The curve of the index for every pair that each hands it: each(value)
// writes value(b, c) per pair.  The curves that call the math library
// compute the part that depends on t alone once, the rest exactly as the
// curve writes it.  With a constant index only that curve's code is left.
template <class Each>
[[gnu::always_inline]] inline void evaluateEach(u32 index, f32 t, Each each)
{
    // The table holds each curve once: its index names it.
    switch (index)
    {
        // Each path calls each exactly once, so the tests on t run once per call and not once per
        // pair. The end cases must match those of the scalar curve.
        case 13: // expoIn
        {
            if (t == 0.0f)
                return each([](f32 b, f32) { return b; });
            const f32 e = exp2f32(10.0f * (t - 1.0f));
            return each([e](f32 b, f32 c) { return c * e + b; });
        }
        case 14: // expoOut
        {
            if (t == 1.0f)
                return each([](f32 b, f32 c) { return b + c; });
            const f32 e = 1.0f - exp2f32(-10.0f * t);
            return each([e](f32 b, f32 c) { return c * e + b; });
        }
        case 15: // expoInOut
        {
            if (t == 0.0f)
                return each([](f32 b, f32) { return b; });
            if (t == 1.0f)
                return each([](f32 b, f32 c) { return b + c; });
            const f32 d = t * 2.0f;
            if (d < 1.0f)
            {
                const f32 e = exp2f32(10.0f * (d - 1.0f));
                // c / 2.0f is kept apart from e, in the order expoInOut uses; folding the half
                // into e could round differently.
                return each([e](f32 b, f32 c) { return c / 2.0f * e + b; });
            }
            const f32 e = 2.0f - exp2f32(-10.0f * (d - 1.0f));
            return each([e](f32 b, f32 c) { return c / 2.0f * e + b; });
        }
        case 16: // sineIn
        {
            const f32 k = sineInFactor(t);
            return each([k](f32 b, f32 c) { return sineInFromFactor(k, b, c); });
        }
        case 17: // sineOut
        {
            const f32 k = sineOutFactor(t);
            return each([k](f32 b, f32 c) { return sineOutFromFactor(k, b, c); });
        }
        case 18: // sineInOut
        {
            const f32 k = sineInOutFactor(t);
            return each([k](f32 b, f32 c) { return sineInOutFromFactor(k, b, c); });
        }
        case 19: // circIn
        {
            const f32 k = std::sqrt(1.0f - t * t) - 1.0f;
            return each([k](f32 b, f32 c) { return -c * k + b; });
        }
        case 20: // circOut
        {
            const f32 d = t - 1.0f;
            const f32 k = std::sqrt(1.0f - d * d);
            return each([k](f32 b, f32 c) { return c * k + b; });
        }
        case 21: // circInOut
        {
            f32 d = t * 2.0f;
            if (d < 1.0f)
            {
                const f32 k = std::sqrt(1.0f - d * d) - 1.0f;
                return each([k](f32 b, f32 c) { return -c / 2.0f * k + b; });
            }
            d -= 2.0f;
            const f32 k = std::sqrt(1.0f - d * d) + 1.0f;
            return each([k](f32 b, f32 c) { return c / 2.0f * k + b; });
        }
        // The three elastic curves share their end tests, then part by index; what remains after
        // 22 and 23 is the in-out curve.
        case 22: // elasticIn
        case 23: // elasticOut
        case 24: // elasticInOut
        {
            if (t == 0.0f)
                return each([](f32 b, f32) { return b; });
            if (t == 1.0f)
                return each([](f32 b, f32 c) { return b + c; });
            if (index == 22)
            {
                const f32 d = t - 1.0f;
                const f32 e = exp2f32(10.0f * d);
                const f32 w = std::sin((d - 0.075f) * kTwoPi / 0.3f);
                // The power and the sine are captured separately because c * e * w multiplies from
                // the left, as elasticIn does. A ready product e * w could change the last bits.
                return each([e, w](f32 b, f32 c) { return -(c * e * w) + b; });
            }
            if (index == 23)
            {
                const f32 e = exp2f32(-10.0f * t);
                const f32 w = std::sin((t - 0.075f) * kTwoPi / 0.3f);
                return each([e, w](f32 b, f32 c) { return c * e * w + c + b; });
            }
            const f32 d = t * 2.0f - 1.0f;
            const f32 w = std::sin((d - 0.1125f) * kTwoPi / 0.45f);
            if (t * 2.0f < 1.0f)
            {
                const f32 e = exp2f32(10.0f * d);
                return each([e, w](f32 b, f32 c) { return -0.5f * (c * e * w) + b; });
            }
            const f32 e = exp2f32(-10.0f * d);
            return each([e, w](f32 b, f32 c) { return 0.5f * c * e * w + c + b; });
        }
        default:
            break;
    }
    // Indices 0 to 12 and 25 to 30 arrive here: their curves make no math library call worth
    // sharing, so the scalar function runs for each pair.
    const EasingFunction curve = index < EasingTable::COUNT ? kCurves[index] : nullptr;
    if (curve)
        return each([curve, t](f32 b, f32 c) { return curve(t, b, c); });
    // An index without a curve writes the start values, the same fallback as evaluate.
    each([](f32 b, f32) { return b; });
}

// Three pairs (a position, a rotation, a scale: the common case) written
// out, without a loop's checks.
template <class Value>
[[gnu::always_inline]] inline void writeThree(Value value, const f32* b, const f32* c, f32* out)
{
    // All three results are worked out before the first store, so out may overlap b or c.
    const f32 x = value(b[0], c[0]);
    const f32 y = value(b[1], c[1]);
    const f32 z = value(b[2], c[2]);
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

template <u32 Index>
void evaluateThree(f32 t, const f32* b, const f32* c, f32* out)
{
    // The index is a template argument here, so the switch in evaluateEach can be settled at
    // compile time for each instance.
    evaluateEach(Index, t, [b, c, out](auto value) { writeThree(value, b, c, out); });
}

template <u32... Index>
constexpr std::array<EasingThreeFunction, sizeof...(Index)> threeTable(std::integer_sequence<u32, Index...>)
{
    // Expands to one function address per index in ascending order, so that entry n evaluates
    // curve n.
    return {&evaluateThree<Index>...};
}

constexpr std::array<EasingThreeFunction, EasingTable::COUNT> kThree =
    threeTable(std::make_integer_sequence<u32, EasingTable::COUNT>());
} // namespace

void EasingTable::evaluateMany(u32 index, f32 t, const f32* b, const f32* c, f32* out, u32 count)
{
    auto each = [b, c, out, count](auto value) {
        if (count == 3)
            return writeThree(value, b, c, out);
        // Stores as it goes: out may be b or c itself, but an overlap shifted by some elements
        // would feed results back in as input. A count of 0 writes nothing.
        for (u32 n = 0; n < count; ++n)
            out[n] = value(b[n], c[n]);
    };
    evaluateEach(index, t, each);
}

EasingThreeFunction EasingTable::getThree(u32 index) { return index < COUNT ? kThree[index] : nullptr; }

f32 EasingTable::evaluate(u32 index, f32 t, f32 b, f32 c)
{
    const EasingFunction f = get(index);
    return f ? f(t, b, c) : b;
}

namespace
{
// The tables made so far, by curve and length; never freed before the
// program ends, so that the pointers handed out stay good.
struct SSampleTables
{
    std::mutex lock;
    // The key is the curve index, then the length in milliseconds. The arrays live outside the
    // map's nodes, so later insertions do not move them.
    std::map<std::pair<u32, u32>, std::unique_ptr<SEasingSample[]>> tables;
};

SSampleTables& sampleTables()
{
    static SSampleTables tables;
    return tables;
}

f32 factorAt(u32 index, f32 t)
{
    switch (index)
    {
        case 16:
            return sineInFactor(t);
        case 17:
            return sineOutFactor(t);
        case 18:
            return sineInOutFactor(t);
        default:
            // Curves without a sampled factor store 0 here; hasSampledFactor tells whether k may
            // be used.
            return 0.0f;
    }
}
} // namespace

const SEasingSample* EasingTable::getSamples(u32 index, u32 lengthMs)
{
    // Refused before the map is touched, so that bad requests leave no entries; the length limit
    // also bounds a table to 8193 samples.
    if (index >= COUNT || lengthMs == 0 || lengthMs > kMaxSampledLength)
        return nullptr;
    SSampleTables& all = sampleTables();
    const std::lock_guard<std::mutex> guard(all.lock);
    // Inserts a null pointer for a new key, and null means not yet built. If the allocation below
    // throws, the entry stays null and the next request tries again.
    std::unique_ptr<SEasingSample[]>& table = all.tables[{index, lengthMs}];
    if (!table)
    {
        // Both ends are sampled, hence one more than the length: 4 ms gives t = 0, 0.25, 0.5, 0.75
        // and 1.
        table = std::make_unique<SEasingSample[]>(lengthMs + 1);
        const f32 length = static_cast<f32>(lengthMs);
        for (u32 ms = 0; ms <= lengthMs; ++ms)
        {
            const f32 t = static_cast<f32>(ms) / length;
            table[ms] = {t, factorAt(index, t)};
        }
    }
    // The table is complete before the lock is released and is not written again, so callers read
    // it without locking.
    return table.get();
}
} // namespace ketra::core
