/*
 * Checks the table of easing curves, which turns a time t, a start and a change into a value. Ends
 * and chosen points of the curves are compared with known numbers within a tolerance. The faster
 * ways to the same result, many pairs at once, threes and samples per millisecond, are then held
 * to the single evaluation bit for bit. A change to the arithmetic of one path therefore has to be
 * made in the others too.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "engine/core/Easing.h"

using namespace ketra;
using namespace ketra::core;

TEST(Easing, EveryCurveStartsAtBeginAndEndsAtBeginPlusChange)
{
    const f32 starts[] = {0.0f, 3.0f, -10.0f};
    const f32 changes[] = {1.0f, 4.0f, -250.0f};
    for (u32 i = 0; i < EasingTable::COUNT; ++i)
    {
        ASSERT_NE(EasingTable::get(i), nullptr) << i;
        for (f32 b : starts)
            for (f32 c : changes)
            {
                // The allowed error grows with the size of the numbers: 0.00001 for start 0 and
                // change 1, 0.0026 for start -10 and change -250.
                const f32 tol = 0.00001f * (std::fabs(b) + std::fabs(c));
                EXPECT_NEAR(EasingTable::evaluate(i, 0.0f, b, c), b, tol) << "index " << i;
                EXPECT_NEAR(EasingTable::evaluate(i, 1.0f, b, c), b + c, tol) << "index " << i;
            }
    }
    // The exponential and elastic curves hit both ends exactly.
    for (u32 i : {13u, 14u, 15u, 22u, 23u, 24u})
    {
        EXPECT_EQ(EasingTable::evaluate(i, 0.0f, 3.0f, 4.0f), 3.0f) << i;
        EXPECT_EQ(EasingTable::evaluate(i, 1.0f, 3.0f, 4.0f), 7.0f) << i;
    }
}

// With start 0 and change 1 the result is the eased fraction itself. Curve 3 has a row for each
// half: 2 * 0.25 * 0.25 = 0.125 at a quarter, and its mirror 1 - 0.125 = 0.875 at three quarters.
TEST(Easing, SpotValues)
{
    struct Case
    {
        u32 index;
        f32 t;
        f32 expected;
    } cases[] = {
        {0, 0.25f, 0.25f},
        {1, 0.5f, 0.25f},
        {2, 0.5f, 0.75f},
        {3, 0.25f, 0.125f},
        {3, 0.75f, 0.875f},
        {5, 0.5f, 0.875f},
        {6, 0.75f, 0.9375f},
        {8, 0.5f, 0.9375f},
        {10, 0.5f, 0.03125f},
        {13, 0.5f, 0.03125f},             // 2^-5
        {14, 0.5f, 0.96875f},             // 1 - 2^-5
        {16, 0.5f, 1.0f - 0.70710677f},   // 1 - cos(pi/4)
        {17, 0.5f, 0.70710677f},          // sin(pi/4)
        {18, 0.5f, 0.5f},
        {19, 0.6f, 0.2f},                 // 1 - sqrt(1 - 0.36)
        {20, 0.4f, 0.8f},                 // sqrt(1 - 0.36)
        {24, 0.25f, 0.0120f},
        {26, 0.5f, 0.765625f},
        {25, 0.5f, 0.234375f},
        {27, 0.5f, 0.5f},
        {28, 0.2f, -0.04645f},
        {29, 0.8f, 1.04645f},
        {30, 0.5f, 0.5f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(EasingTable::evaluate(c.index, c.t, 0.0f, 1.0f), c.expected, 0.0001f) << "index " << c.index;

    // Back in dips below the start, elastic out overshoots the end.
    EXPECT_LT(EasingTable::evaluate(28, 0.2f, 0.0f, 1.0f), 0.0f);
    EXPECT_GT(EasingTable::evaluate(23, 0.2f, 0.0f, 1.0f), 1.0f);
    // t outside [0, 1] is not clamped.
    EXPECT_FLOAT_EQ(EasingTable::evaluate(0, 2.0f, 1.0f, 1.0f), 3.0f);
}

TEST(Easing, IndexOutsideTheTable)
{
    // 31 is the first index past the table; 30 still has a curve in the spot values.
    EXPECT_EQ(EasingTable::get(31), nullptr);
    EXPECT_EQ(EasingTable::getThree(31), nullptr);
    // Without a curve the start value comes back unchanged, here 3.
    EXPECT_EQ(EasingTable::evaluate(31, 0.5f, 3.0f, 4.0f), 3.0f);
    // As an unsigned number -1 is the largest index, so the upper bound has to catch it.
    EXPECT_EQ(EasingTable::evaluate(static_cast<u32>(-1), 0.5f, 3.0f, 4.0f), 3.0f);
}

TEST(Easing, ManyPairsAtOnceEqualEachCurveBitForBit)
{
    // Times inside, on and beyond both ends, and both halves of the in-out
    // curves; starts and changes of every sign, zeros of both signs.
    const f32 times[] = {0.0f,  -0.0f, 1e-7f, 0.05f, 0.25f, 0.4999999f, 0.5f,       0.5000001f,
                         0.75f, 0.99f, 1.0f,  1.25f, -0.3f, 2.0f,       0.33333334f};
    const f32 starts[] = {0.0f, -0.0f, 3.0f, -10.0f, 1e20f, 40.0f};
    const f32 changes[] = {1.0f, -0.0f, 40.0f, -250.0f, 1e-30f, -3e5f};
    constexpr u32 kPairs = sizeof(starts) / sizeof(starts[0]);
    // Runs one index past the last curve on purpose: there too evaluateMany must agree with
    // evaluate.
    for (u32 index = 0; index <= EasingTable::COUNT; ++index)
        for (const f32 t : times)
        {
            f32 out[kPairs];
            EasingTable::evaluateMany(index, t, starts, changes, out, kPairs);
            // The same in threes through the curve's own function.
            f32 threes[kPairs];
            // Outside the table there is no function and threes stays unset, which is why it is
            // compared only for valid indices below. Six pairs make two calls, at 0 and at 3;
            // kPairs has to stay a multiple of three for every entry to be filled.
            if (const EasingThreeFunction three = EasingTable::getThree(index))
                for (u32 n = 0; n + 3 <= kPairs; n += 3)
                    three(t, starts + n, changes + n, threes + n);
            for (u32 n = 0; n < kPairs; ++n)
            {
                const f32 one = EasingTable::evaluate(index, t, starts[n], changes[n]);
                // Compared as bits because == would take 0.0 and -0.0 for equal and would never
                // match a NaN with itself.
                EXPECT_EQ(std::bit_cast<u32>(out[n]), std::bit_cast<u32>(one))
                    << "curve " << index << " t " << t << " pair " << n << ": " << out[n] << " vs " << one;
                if (index < EasingTable::COUNT)
                {
                    EXPECT_EQ(std::bit_cast<u32>(threes[n]), std::bit_cast<u32>(one))
                        << "curve " << index << " in threes, t " << t << " pair " << n;
                }
            }
        }
}

// A span of length milliseconds has length + 1 samples, with both ends included. Each holds the
// time as a fraction and, for curves with a sampled factor, the factor k from which fromFactor
// makes the value.
TEST(Easing, SampledSpansEqualTheCurveAtEveryMillisecond)
{
    // Spans of one millisecond, odd lengths, an animation's usual ones and
    // the longest sampled; every curve's time, and the sine curves' value
    // from their factor.
    const u32 lengths[] = {1, 7, 400, 1000, EasingTable::kMaxSampledLength};
    const f32 starts[] = {0.0f, -0.0f, -10.0f, 1e20f};
    const f32 changes[] = {40.0f, -0.0f, -0.0f, -3e5f};
    for (u32 index = 0; index < EasingTable::COUNT; ++index)
        for (const u32 length : lengths)
        {
            const SEasingSample* samples = EasingTable::getSamples(index, length);
            ASSERT_NE(samples, nullptr) << "curve " << index << " span " << length;
            // The same curve and length must give the same pointer again, not a second table.
            EXPECT_EQ(samples, EasingTable::getSamples(index, length)) << "made once";
            for (u32 ms = 0; ms <= length; ++ms)
            {
                // The sample must equal this very division: ms 3 of a span of 7 is 3.0f / 7.0f. A
                // time built up by adding steps could differ in the last bits.
                const f32 t = static_cast<f32>(ms) / static_cast<f32>(length);
                ASSERT_EQ(std::bit_cast<u32>(samples[ms].t), std::bit_cast<u32>(t)) << "span " << length << " ms " << ms;
                // For the other curves only the time is sampled, so k is not looked at.
                if (!EasingTable::hasSampledFactor(index))
                    continue;
                for (u32 n = 0; n < 4; ++n)
                {
                    const f32 expected = EasingTable::evaluate(index, t, starts[n], changes[n]);
                    const f32 got = EasingTable::fromFactor(index, samples[ms].k, starts[n], changes[n]);
                    // Stops at the first difference, since the longest span would otherwise report
                    // thousands.
                    ASSERT_EQ(std::bit_cast<u32>(got), std::bit_cast<u32>(expected))
                        << "curve " << index << " span " << length << " ms " << ms << " pair " << n;
                }
            }
        }
    // No samples for an empty span, for one longer than the limit or for an index past the table;
    // the caller gets null and has to check for it.
    EXPECT_EQ(EasingTable::getSamples(18, 0), nullptr);
    EXPECT_EQ(EasingTable::getSamples(18, EasingTable::kMaxSampledLength + 1), nullptr);
    EXPECT_EQ(EasingTable::getSamples(EasingTable::COUNT, 400), nullptr);
}
