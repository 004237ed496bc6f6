#pragma once

#include "engine/core/Array.h"
#include "engine/core/Color.h"
#include "engine/core/Types.h"
#include "engine/core/Vector2d.h"

namespace ketra::scene
{
// One live particle.  Times are whole milliseconds; rates are per second.
struct SParticle
{
    core::vector2df position{0.0f, 0.0f};     // centre, in the emitter's space
    core::vector2df velocity{0.0f, 0.0f};     // pixels per second
    core::vector2df acceleration{0.0f, 0.0f}; // pixels per second squared
    f32 angle = 0.0f;                         // degrees
    f32 angularVelocity = 0.0f;               // degrees per second
    f32 angularAcceleration = 0.0f;           // degrees per second squared
    f32 scale = 1.0f;                         // current size factor
    f32 startScale = 1.0f;                    // size at the end of the scale-in phase
    f32 scaleInTimeLeft = 0.0f;               // milliseconds
    f32 scaleInTime = 0.0f;                   // milliseconds, 0: no scale-in phase
    f32 scaleSpeed = 0.0f;                    // per second, after the scale-in phase
    video::SColorf color;                     // 0..1 per channel
    video::SColorf colorSpeed;                // per second (without a colour gradient)
    u32 age = 0;                              // milliseconds lived
    u32 lifeTime = 0;                         // dies when age reaches it
};

using ParticleArray = core::array<SParticle>;

// A float between min and max from the engine generator's multiply-with-
// carry pair; min itself, without a draw, when both are equal.  The order
// of the draws is part of every emitter's behaviour.
f32 randomInRange(f32 min, f32 max);
// x is the minimum, y the maximum.
f32 randomInRange(const core::vector2df& range);

// A drawn life time truncated toward zero (the low 32 bits of a 64-bit
// truncation); values no integer can hold give 0.
u32 lifeTimeFromFloat(f32 milliseconds);

// Ages, moves, turns, colours and scales every particle by ms; particles
// whose age reaches their life time are replaced by the last particle,
// which is then stepped in the same slot.  With two or more colours the
// colour follows that gradient over the life, otherwise colorSpeed.
void stepParticles(ParticleArray& particles, u32 ms, const core::array<video::SColor>& colors);
} // namespace ketra::scene
