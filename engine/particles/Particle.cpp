#include "engine/particles/Particle.h"

#include <cmath>

#include "engine/core/RandomGenerator.h"
#include "engine/scene/EngineRegistry.h"

namespace ketra::scene
{
f32 randomInRange(f32 min, f32 max)
{
    const f32 d = max - min;
    if (d == 0.0f)
        return min;
    core::CRandomGenerator* generator = getEngineRegistry()->getRandomGenerator();
    if (!generator)
        return min;
    return min + d * generator->randomUnit();
}

f32 randomInRange(const core::vector2df& range)
{
    return randomInRange(range.x, range.y);
}

u32 lifeTimeFromFloat(f32 milliseconds)
{
    // Only values a 64-bit integer holds may be converted.
    if (!(milliseconds > -9.2e18f && milliseconds < 9.2e18f))
        return 0;
    return static_cast<u32>(static_cast<u64>(static_cast<s64>(milliseconds)));
}

namespace
{
void stepOne(SParticle& p, u32 ms, f32 dt, const video::SColor* colors, u32 n)
{
    p.velocity.x += p.acceleration.x * dt;
    p.velocity.y += p.acceleration.y * dt;
    p.position.x += p.velocity.x * dt;
    p.position.y += p.velocity.y * dt;

    p.angularVelocity += p.angularAcceleration * dt;
    p.angle += p.angularVelocity * dt;

    if (n >= 2)
    {
        // age < lifeTime here, so t lies in [0, 1).
        const f32 t = static_cast<f32>(p.age) / static_cast<f32>(p.lifeTime);
        const f32 segment = 1.0f / static_cast<f32>(n - 1);
        const s32 k = core::truncToS32(std::floor(t / segment));
        if (k >= 0 && static_cast<u32>(k) < n - 1)
        {
            const f32 f = (t - static_cast<f32>(k) * segment) * static_cast<f32>(n - 1);
            p.color = video::SColorf(colors[static_cast<u32>(k) + 1].getInterpolated(colors[static_cast<u32>(k)], f));
        }
    }
    else
    {
        p.color.r += p.colorSpeed.r * dt;
        p.color.g += p.colorSpeed.g * dt;
        p.color.b += p.colorSpeed.b * dt;
        p.color.a += p.colorSpeed.a * dt;
    }

    if (p.scaleInTimeLeft > 0.0f && p.scaleInTime > 0.0f)
    {
        // One step behind: the scale reached before this step's time.
        p.scale = (1.0f - p.scaleInTimeLeft / p.scaleInTime) * p.startScale;
        p.scaleInTimeLeft -= static_cast<f32>(ms);
        if (p.scaleInTimeLeft <= 0.0f)
            p.scale = p.startScale;
    }
    else
        p.scale += p.scaleSpeed * dt;
}
} // namespace

void stepParticles(ParticleArray& particles, u32 ms, const core::array<video::SColor>& colors)
{
    const f32 dt = static_cast<f32>(ms) * 0.001f;
    // Walked through a plain pointer and count (the array's own size would
    // be reloaded after every store into a particle); the count is written
    // back once at the end.
    SParticle* data = particles.pointer();
    u32 count = particles.size();
    const video::SColor* colorTable = colors.const_pointer();
    const u32 colorCount = colors.size();
    u32 i = 0;
    while (i < count)
    {
        SParticle& p = data[i];
        // Compared before adding, so that a long step cannot wrap the age.
        if (ms >= p.lifeTime || p.age >= p.lifeTime - ms)
        {
            // The last particle fills the gap and is stepped in this slot.
            --count;
            if (i != count)
                p = data[count];
            continue;
        }
        p.age += ms;
        stepOne(p, ms, dt, colorTable, colorCount);
        ++i;
    }
    if (count != particles.size())
        particles.set_used(count);
}
} // namespace ketra::scene
