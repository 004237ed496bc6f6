#pragma once

#include "engine/core/Types.h"

namespace ketra::video
{
// Frames per second and primitive statistics of a driver.  The driver hands
// it the time and the primitive count of every finished frame; the rates
// are worked out once per measuring period of at least 1.5 seconds, so a
// frame costs only a few additions.
class CFrameRateCounter
{
public:
    CFrameRateCounter() = default;

    // Counts one frame that ended at `now` (milliseconds) and drew
    // `primitives` primitives.
    void registerFrame(u32 now, u32 primitives);

    // Frames per second of the last completed period (60 until the first).
    u32 getFPS() const { return m_framesPerSecond; }
    // Primitives of the last registered frame.
    u32 getPrimitive() const { return m_primitivesLastFrame; }
    // Primitives per second of the last completed period.
    u32 getPrimitiveAverage() const { return m_primitivesPerSecond; }
    // Primitives counted since construction.
    u32 getPrimitiveTotal() const { return m_primitivesTotal; }

private:
    static constexpr u32 MEASURING_PERIOD_MS = 1500;

    u32 m_framesPerSecond = 60;
    u32 m_primitivesLastFrame = 0;
    u32 m_periodStart = 0;
    u32 m_periodFrames = 0;
    u32 m_periodPrimitives = 0;
    u32 m_primitivesPerSecond = 0;
    u32 m_primitivesTotal = 0;
};
} // namespace ketra::video
