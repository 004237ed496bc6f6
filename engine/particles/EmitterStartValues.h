#pragma once

#include "engine/core/Color.h"
#include "engine/core/PropertyAdapters.h"
#include "engine/core/Vector2d.h"
#include "engine/particles/Particle.h"

namespace ketra
{
class CPropertyContainer;
}

namespace ketra::scene
{
// The start values that the point and the rectangle emitter share: how a
// new particle moves, turns, changes colour and grows after its start
// position is chosen.  Ranges are (min, max); ScaleRange is (start, end).
struct SEmitterStartValues
{
    core::vector2df velocityXRange{0.0f, 0.0f};             // pixels per second
    core::vector2df velocityYRange{0.0f, 0.0f};
    core::vector2df velocityRotationAngleRange{0.0f, 0.0f}; // degrees
    core::vector2df accelerationXRange{0.0f, 0.0f};         // pixels per second squared
    core::vector2df accelerationYRange{0.0f, 0.0f};
    core::vector2df angleRange{0.0f, 0.0f};                 // degrees
    core::vector2df angVelocityRange{0.0f, 0.0f};           // degrees per second
    video::SColor colorStart{0xFFFFFFFFu};
    video::SColor colorEnd{0xFFFFFFFFu};
    f32 colorVariation = 0.0f; // stored only
    core::vector2df scaleRange{1.0f, 1.0f};
    f32 scaleVariation = 0.0f;
    core::vector2df startScaleTimeRange{0.0f, 0.0f}; // milliseconds

    // Each saved key that is present; a value of another type reads as 0.
    void load(const CPropertyContainer* container);
    void save(CPropertyContainer* container) const;

    // Velocity (then its rotation by whole degrees), acceleration, angle,
    // angular velocity and the colour ramp that ends at colorEnd when the
    // particle dies; drawn in that order.  lifeTime must be set.
    void initMotion(SParticle& particle) const;
    // scale = startScale = the given value, then the scale-in time drawn and
    // the speed that reaches ScaleRange's end at death.
    void initScale(SParticle& particle, f32 startScale) const;
};

// Descriptor adapters of the shared start values of an emitter class that
// answers getStartValues().
template <class Class, auto Field>
void startValueSetter(IObjectWithProperties* object, const PropertyDataPtr& value)
{
    using T = typename detail::MemberDataTraits<decltype(Field)>::Type;
    if (Class* typed = detail::downCast<Class>(object))
        typed->getStartValues().*Field = readPropertyValue<T>(value);
}

template <class Class, auto Field>
PropertyDataPtr startValueGetter(IObjectWithProperties* object)
{
    using T = typename detail::MemberDataTraits<decltype(Field)>::Type;
    Class* typed = detail::downCast<Class>(object);
    return makePropertyValue<T>(typed ? typed->getStartValues().*Field : T());
}
} // namespace ketra::scene

// The shared descriptors in their published order, inside a class's
// KETRA_PROPERTIES_BEGIN ... END.  The accelerations are published as
// "AccelXRange" and "AccelYRange" (files name them in full).
#define KETRA_START_VALUE_PROPERTY(NAME, FIELD)                                                                        \
    KETRA_PROPERTY(NAME, (::ketra::scene::startValueSetter<ThisClass, &::ketra::scene::SEmitterStartValues::FIELD>),  \
                   (::ketra::scene::startValueGetter<ThisClass, &::ketra::scene::SEmitterStartValues::FIELD>))
#define KETRA_EMITTER_START_VALUE_PROPERTIES()                                                                         \
    KETRA_START_VALUE_PROPERTY("VelocityXRange", velocityXRange)                                                       \
    KETRA_START_VALUE_PROPERTY("VelocityYRange", velocityYRange)                                                       \
    KETRA_START_VALUE_PROPERTY("VelocityRotationAngleRange", velocityRotationAngleRange)                               \
    KETRA_START_VALUE_PROPERTY("AccelXRange", accelerationXRange)                                                      \
    KETRA_START_VALUE_PROPERTY("AccelYRange", accelerationYRange)                                                      \
    KETRA_START_VALUE_PROPERTY("AngleRange", angleRange)                                                               \
    KETRA_START_VALUE_PROPERTY("AngVelocityRange", angVelocityRange)                                                   \
    KETRA_START_VALUE_PROPERTY("ColorStart", colorStart)                                                               \
    KETRA_START_VALUE_PROPERTY("ColorEnd", colorEnd)                                                                   \
    KETRA_START_VALUE_PROPERTY("ColorVariation", colorVariation)                                                       \
    KETRA_START_VALUE_PROPERTY("ScaleRange", scaleRange)                                                               \
    KETRA_START_VALUE_PROPERTY("ScaleVariation", scaleVariation)                                                       \
    KETRA_START_VALUE_PROPERTY("StartScaleTimeRange", startScaleTimeRange)
