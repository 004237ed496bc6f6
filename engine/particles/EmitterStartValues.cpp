/*
 * Moves an emitter's shared start values between a property container and memory, and turns them
 * into the state of one new particle. load and save use the same keys, so a saved set reads back
 * into the same fields. initMotion and initScale draw from the ranges and derive speeds by
 * dividing by the particle's life, so its lifeTime must be set before either runs. They change
 * nothing here, so one set of values serves many particles.
 */
#include "engine/particles/EmitterStartValues.h"

#include <cmath>

#include "engine/core/MathUtil.h"
#include "engine/core/PropertyContainer.h"

namespace ketra::scene
{
namespace
{
// A missing key leaves the field as it was, so a default or an earlier loaded value survives a
// partial file.
void loadRange(const CPropertyContainer* container, const c8* key, core::vector2df& field)
{
    if (container->contains(key))
        field = container->getVector2d(key);
}
} // namespace

void SEmitterStartValues::load(const CPropertyContainer* container)
{
    if (!container)
        return;
    loadRange(container, "VelocityXRange", velocityXRange);
    loadRange(container, "VelocityYRange", velocityYRange);
    loadRange(container, "VelocityRotationAngleRange", velocityRotationAngleRange);
    loadRange(container, "AccelerationXRange", accelerationXRange);
    loadRange(container, "AccelerationYRange", accelerationYRange);
    loadRange(container, "AngleRange", angleRange);
    loadRange(container, "AngVelocityRange", angVelocityRange);
    if (container->contains("ColorStart"))
        colorStart = container->getColor("ColorStart");
    if (container->contains("ColorEnd"))
        colorEnd = container->getColor("ColorEnd");
    if (container->contains("ColorVariation"))
        colorVariation = container->getFloat("ColorVariation");
    loadRange(container, "ScaleRange", scaleRange);
    if (container->contains("ScaleVariation"))
        scaleVariation = container->getFloat("ScaleVariation");
    loadRange(container, "StartScaleTimeRange", startScaleTimeRange);
}

void SEmitterStartValues::save(CPropertyContainer* container) const
{
    if (!container)
        return;
    container->setVector2d("VelocityXRange", velocityXRange);
    container->setVector2d("VelocityYRange", velocityYRange);
    container->setVector2d("VelocityRotationAngleRange", velocityRotationAngleRange);
    container->setVector2d("AccelerationXRange", accelerationXRange);
    container->setVector2d("AccelerationYRange", accelerationYRange);
    container->setVector2d("AngleRange", angleRange);
    container->setVector2d("AngVelocityRange", angVelocityRange);
    container->setColor("ColorStart", colorStart);
    container->setColor("ColorEnd", colorEnd);
    container->setFloat("ColorVariation", colorVariation);
    container->setVector2d("ScaleRange", scaleRange);
    container->setFloat("ScaleVariation", scaleVariation);
    container->setVector2d("StartScaleTimeRange", startScaleTimeRange);
}

void SEmitterStartValues::initMotion(SParticle& p) const
{
    p.velocity = core::vector2df(randomInRange(velocityXRange), randomInRange(velocityYRange));
    // (0, 0) draws nothing and keeps the direction; any other range turns
    // the velocity by the drawn angle rounded to whole degrees.
    if (velocityRotationAngleRange.x != 0.0f || velocityRotationAngleRange.y != 0.0f)
    {
        const f32 degrees = randomInRange(velocityRotationAngleRange);
        // Adding 0.5 before the floor rounds halves upward: 2.5 turns by 3 degrees, -2.5 by -2.
        p.velocity.rotateBy(core::truncToS32(std::floor(degrees + 0.5f)));
    }
    p.acceleration = core::vector2df(randomInRange(accelerationXRange), randomInRange(accelerationYRange));
    p.angle = randomInRange(angleRange);
    p.angularVelocity = randomInRange(angVelocityRange);
    p.angularAcceleration = 0.0f;

    p.color = video::SColorf(colorStart);
    const video::SColorf end(colorEnd);
    // Milliseconds become seconds because colorSpeed is per second: with a lifeTime of 2000, an
    // alpha that falls from 1 to 0 gets a speed of -0.5.
    const f32 life = static_cast<f32>(p.lifeTime) * 0.001f;
    // A particle without life dies at its first step, before it is drawn.
    if (life > 0.0f)
        p.colorSpeed = video::SColorf((end.r - p.color.r) / life, (end.g - p.color.g) / life,
                                      (end.b - p.color.b) / life, (end.a - p.color.a) / life);
    else
        p.colorSpeed = video::SColorf(0.0f, 0.0f, 0.0f, 0.0f);
}

void SEmitterStartValues::initScale(SParticle& p, f32 startScale) const
{
    p.scale = startScale;
    p.startScale = startScale;
    f32 s = randomInRange(startScaleTimeRange);
    // The negated test also catches NaN. A scale-in time as long as the life or longer is dropped
    // altogether, not shortened, so that some life is left for the ramp below.
    if (!(s >= 0.0f) || s >= static_cast<f32>(p.lifeTime))
        s = 0.0f;
    p.scaleInTimeLeft = s;
    p.scaleInTime = s;
    // The scale speed acts after the scale-in phase, so it is spread over the remaining life: 2000
    // ms with 500 ms of scale-in leaves 1.5 s, and going from 1 to 4 needs 2 per second. No life
    // left gives 0 and avoids the division.
    const f32 rest = (static_cast<f32>(p.lifeTime) - s) * 0.001f;
    p.scaleSpeed = rest > 0.0f ? (scaleRange.y - startScale) / rest : 0.0f;
}
} // namespace ketra::scene
