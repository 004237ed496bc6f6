/*
 * Declares an emitter that adds a radius range and a set of start values to CBaseEmitter, which
 * supplies the emission position and the lifetime range.
 */
#pragma once

#include "engine/particles/BaseEmitter.h"
#include "engine/particles/EmitterStartValues.h"

namespace ketra::scene
{
// Starts particles on a circle of random radius around the emission
// position, in a whole-degree direction drawn per particle.
class CPointEmitter : public CBaseEmitter
{
    KETRA_TYPE_IDENTITY(1, CBaseEmitter, "PointEmitter", "PointEmitter")
    KETRA_DECLARE_PROPERTIES()

public:
    explicit CPointEmitter(const content::SContentRef& ref);

    content::IContentObject* cloneContent() override;
    bool update(u32 elapsedMs) override;
    void copyFrom(const CBaseEmitter* emitter) override;
    void saveProperties(CPropertyContainer* container) const override;
    void loadProperties(const CPropertyContainer* container) override;

    const core::vector2df& getRadiusRange() const { return m_radiusRange; }
    void setRadiusRange(const core::vector2df& range) { m_radiusRange = range; }
    // Hands out the member itself, so changes made through the reference apply to particles
    // started afterwards; those already started are not revisited here.
    SEmitterStartValues& getStartValues() { return m_start; }
    const SEmitterStartValues& getStartValues() const { return m_start; }

protected:
    void initParticle(SParticle& particle) override;

private:
    // Smallest distance in x, largest in y; with both at zero, particles start on the emission
    // position.
    core::vector2df m_radiusRange{0.0f, 0.0f};
    SEmitterStartValues m_start;
};
} // namespace ketra::scene
