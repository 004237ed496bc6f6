/*
 * Keeps two number streams in one object: a 624-word Mersenne Twister table, refilled in whole
 * passes and read word by word, and a two-word multiply-with-carry state behind the float draws.
 * Seeding fills the table and also touches m_b, while m_a changes only on restart and on
 * multiply-with-carry draws.
 */
#include "engine/core/RandomGenerator.h"

namespace ketra::core
{
namespace
{
constexpr u32 kShift = 397;
constexpr u32 kMatrixA = 0x9908B0DFu;
constexpr u32 kUpperMask = 0x80000000u;
constexpr u32 kLowerMask = 0x7FFFFFFFu;
// The largest float below 1.
constexpr f32 kBelowOne = 0.99999994f;
} // namespace

CRandomGenerator::CRandomGenerator()
{
    restart();
}

void CRandomGenerator::restart()
{
    // seed stores its argument in m_b, so the pair's start values must be written after it.
    seed(5489u);
    m_b = 0x29169588u;
    m_a = 0x38D4B27Cu;
}

void CRandomGenerator::seed(u32 value)
{
    m_state[0] = value;
    for (u32 i = 1; i < kStateSize; ++i)
        m_state[i] = 1812433253u * (m_state[i - 1] ^ (m_state[i - 1] >> 30)) + i;
    // Marks the table as used up, so the following next() runs regenerate first.
    m_index = kStateSize;
    m_b = value;
}

void CRandomGenerator::seedByArray(const u32* keys, u32 count)
{
    // seed overwrites m_b; restoring it lets a call without keys leave the float stream untouched.
    const u32 b = m_b;
    seed(19650218u);
    m_b = b;
    if (!keys)
        count = 0;
    u32 i = 1;
    u32 j = 0;
    for (u32 k = kStateSize > count ? kStateSize : count; k; --k)
    {
        const u32 key = count ? keys[j] : 0u;
        m_state[i] = (m_state[i] ^ ((m_state[i - 1] ^ (m_state[i - 1] >> 30)) * 1664525u)) + key + j;
        ++i;
        ++j;
        if (i >= kStateSize)
        {
            // Slot 0 takes the last word so that the step at i = 1 still chains from its
            // predecessor.
            m_state[0] = m_state[kStateSize - 1];
            i = 1;
        }
        if (j >= count)
            j = 0;
    }
    for (u32 k = kStateSize - 1; k; --k)
    {
        m_state[i] = (m_state[i] ^ ((m_state[i - 1] ^ (m_state[i - 1] >> 30)) * 1566083941u)) - i;
        ++i;
        if (i >= kStateSize)
        {
            m_state[0] = m_state[kStateSize - 1];
            i = 1;
        }
    }
    // A fixed nonzero word rules out the all-zero state, which would yield zeros forever.
    m_state[0] = 0x80000000u;
    m_index = kStateSize;
    if (count)
        m_b = keys[0];
}

void CRandomGenerator::regenerate()
{
    // Must run in ascending order: from k = 227 on, (k + 397) % 624 reads words already renewed in
    // this pass.
    for (u32 k = 0; k < kStateSize; ++k)
    {
        const u32 y = (m_state[k] & kUpperMask) | (m_state[(k + 1) % kStateSize] & kLowerMask);
        m_state[k] = m_state[(k + kShift) % kStateSize] ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
    }
    m_index = 0;
}

u32 CRandomGenerator::next()
{
    if (m_index >= kStateSize)
        regenerate();
    u32 y = m_state[m_index++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

u32 CRandomGenerator::nextMultiplyWithCarry()
{
    m_a = 36969u * (m_a & 0xFFFFu) + (m_a >> 16);
    m_b = 18000u * (m_b & 0xFFFFu) + (m_b >> 16);
    return (m_a << 16) + m_b;
}

f32 CRandomGenerator::randomUnit()
{
    // Rounding the top 128 values of the 32-bit range to float would give
    // exactly 1; callers scale indices with this, so keep it below 1.
    const f32 unit = static_cast<f32>(nextMultiplyWithCarry()) * (1.0f / 4294967296.0f);
    return unit < 1.0f ? unit : kBelowOne;
}

f32 CRandomGenerator::randomRange(f32 min, f32 max)
{
    const f32 range = max - min;
    if (range == 0.0f)
        return min;
    return min + range * randomUnit();
}
} // namespace ketra::core
