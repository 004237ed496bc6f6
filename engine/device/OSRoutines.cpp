/*
 * Reverses byte order, sleeps, and draws pseudo-random numbers from one atomic state shared by the
 * whole process.
 */
#include "engine/device/OSRoutines.h"

#include <atomic>
#include <cstring>

#include "engine/platform/Clock.h"

namespace ketra::core
{
namespace
{
std::atomic<u32> g_randomState{0x0F0F0F0Fu};
}

u16 byteSwap16(u16 value)
{
    // The shift works on a promoted int, so the cast must drop the excess: 0x1234 gives 0x123412,
    // then 0x3412.
    return static_cast<u16>((value >> 8) | (value << 8));
}

s16 byteSwap16(s16 value)
{
    return static_cast<s16>(byteSwap16(static_cast<u16>(value)));
}

u32 byteSwap32(u32 value)
{
    return (value >> 24) | ((value >> 8) & 0x0000FF00u) | ((value << 8) & 0x00FF0000u) | (value << 24);
}

s32 byteSwap32(s32 value)
{
    return static_cast<s32>(byteSwap32(static_cast<u32>(value)));
}

f32 byteSwap32(f32 value)
{
    u32 bits;
    // The bits are copied, since a numeric conversion would change them.
    std::memcpy(&bits, &value, sizeof(bits));
    bits = byteSwap32(bits);
    f32 result;
    std::memcpy(&result, &bits, sizeof(result));
    return result;
}

void sleepMilliseconds(u32 milliseconds)
{
    platform::sleepMilliseconds(milliseconds);
}

u32 randomMinimal()
{
    const u32 state = g_randomState.load(std::memory_order_relaxed);
    const u32 next = state * 40692u - (state / 52774u) * 2147483399u;
    g_randomState.store(next, std::memory_order_relaxed);
    return next;
}

void resetRandomMinimal()
{
    // This equals the initial state, so the same sequence starts over.
    g_randomState.store(0x0F0F0F0Fu, std::memory_order_relaxed);
}
} // namespace ketra::core
