#pragma once

#include "engine/particles/BaseEmitter.h"
#include "engine/particles/EmitterStartValues.h"

namespace ketra::scene
{
// Starts particles in the frame between an inner and an outer rectangle
// around the emission position, on one of its four sides drawn per
// particle.  XRange holds the inner and outer half-width, YRange the inner
// and outer half-height.  The start scale varies by ScaleVariation.
class CRectangleEmitter : public CBaseEmitter
{
    KETRA_TYPE_IDENTITY(2, CBaseEmitter, "RectangleEmitter", "RectangleEmitter")
    KETRA_DECLARE_PROPERTIES()

public:
    explicit CRectangleEmitter(const content::SContentRef& ref);

    content::IContentObject* cloneContent() override;
    bool update(u32 elapsedMs) override;
    void copyFrom(const CBaseEmitter* emitter) override;
    void saveProperties(CPropertyContainer* container) const override;
    void loadProperties(const CPropertyContainer* container) override;

    const core::vector2df& getXRange() const { return m_xRange; }
    void setXRange(const core::vector2df& range) { m_xRange = range; }
    const core::vector2df& getYRange() const { return m_yRange; }
    void setYRange(const core::vector2df& range) { m_yRange = range; }
    SEmitterStartValues& getStartValues() { return m_start; }
    const SEmitterStartValues& getStartValues() const { return m_start; }

protected:
    void initParticle(SParticle& particle) override;

private:
    core::vector2df m_xRange{0.0f, 0.0f};
    core::vector2df m_yRange{0.0f, 0.0f};
    SEmitterStartValues m_start;
};
} // namespace ketra::scene
