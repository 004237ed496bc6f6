#pragma once

#include "engine/core/ReferenceCounted.h"

namespace ketra::core
{
// The engine's random numbers: an MT19937 stream (next) and, separate from
// it, a multiply-with-carry pair (nextMultiplyWithCarry, randomUnit,
// randomRange).  The sequences are exact, so the order of draws is part of
// the behaviour of its callers.  Main thread only.
class CRandomGenerator : public IReferenceCounted
{
public:
    static constexpr u32 kStateSize = 624;

    // MT19937 seeded with 5489; the pair starts at b = 0x29169588,
    // a = 0x38D4B27C.
    CRandomGenerator();

    // The reference initialization of MT19937 by one value; b = value.
    void seed(u32 value);
    // The reference initialization by an array of keys; b = the first key when
    // there is one.  No keys (or a null array) count as the single key 0.
    void seedByArray(const u32* keys, u32 count);

    // The next MT19937 output.
    u32 next();

    // a = 36969 * (a & 0xFFFF) + (a >> 16); b = 18000 * (b & 0xFFFF) + (b >> 16);
    // result (a << 16) + b.
    u32 nextMultiplyWithCarry();
    u32 nextMwc() { return nextMultiplyWithCarry(); }

    // nextMultiplyWithCarry * 2^-32 as a float in [0, 1).
    f32 randomUnit();
    // min when max - min is 0 (no draw), else min + (max - min) * randomUnit.
    f32 randomRange(f32 min, f32 max);

    // Back to the state of a generator just made (seed leaves the pair's a
    // as it stands).
    void restart();

private:
    void regenerate();

    u32 m_state[kStateSize];
    u32 m_index = kStateSize + 1;
    u32 m_b = 0;
    u32 m_a = 0;
};
} // namespace ketra::core
