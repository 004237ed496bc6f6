#include "engine/video/FrameRateCounter.h"

#include <cmath>

namespace ketra::video
{
void CFrameRateCounter::registerFrame(u32 now, u32 primitives)
{
    m_primitivesTotal += primitives;
    m_periodPrimitives += primitives;
    ++m_periodFrames;
    m_primitivesLastFrame = primitives;

    // Unsigned difference, so a wrap of the millisecond clock still measures.
    const u32 elapsed = now - m_periodStart;
    if (elapsed < MEASURING_PERIOD_MS)
        return;

    // Rates in single precision; the products by 1000 wrap like 32-bit
    // integers before they become floats.
    const f32 inverse = 1.0f / static_cast<f32>(elapsed);
    m_framesPerSecond = static_cast<u32>(std::ceil(static_cast<f32>(m_periodFrames * 1000u) * inverse));
    m_primitivesPerSecond = static_cast<u32>(std::ceil(static_cast<f32>(m_periodPrimitives * 1000u) * inverse));

    m_periodStart = now;
    m_periodFrames = 0;
    m_periodPrimitives = 0;
}
} // namespace ketra::video
