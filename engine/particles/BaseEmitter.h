#pragma once

#include "engine/core/ContentObject.h"
#include "engine/core/Array.h"
#include "engine/core/Color.h"
#include "engine/core/Reflection.h"
#include "engine/core/String.h"
#include "engine/core/Task.h"
#include "engine/core/Vector2d.h"
#include "engine/io/SerializableObject.h"
#include "engine/particles/Particle.h"

namespace ketra::io
{
class IXmlReader;
}

namespace ketra::core
{
class ITaskScheduler;
}

namespace ketra::scene
{
// What every emitter shares: its Name, the rate (particles per second,
// one rate drawn per step), the life time range of its particles and an
// optional colour gradient that the particle system node copies.  An
// emitter is a content object of type 'pemt' (cached as a prototype and
// handed out as clones) and a task: its step appends new particles to the
// particle array of the node that owns it.
//
// Emitter type ids are a numbering of their own: 0 "BaseEmitter",
// 1 "PointEmitter", 2 "RectangleEmitter".  Main thread only.
class CBaseEmitter : public IObjectWithProperties,
                     public io::ISerializableObject,
                     public content::IContentObject,
                     public core::ITask
{
    KETRA_TYPE_IDENTITY_ROOT(0, "BaseEmitter", "BaseEmitter")
    KETRA_DECLARE_PROPERTIES()

public:
    static constexpr u32 CONTENT_TYPE = content::CT_PARTICLE_EMITTER;

    explicit CBaseEmitter(const content::SContentRef& ref);
    ~CBaseEmitter() override;

    CBaseEmitter(const CBaseEmitter&) = delete;
    CBaseEmitter& operator=(const CBaseEmitter&) = delete;

    // ---- content object -------------------------------------------------

    u32 getContentType() const override { return CONTENT_TYPE; }
    // An emitter of the same class and content identity with this one's
    // values (not its position, particle link, accumulator or scheduler).
    content::IContentObject* cloneContent() override;

    // ---- task -----------------------------------------------------------

    // The base emitter emits nothing.
    bool update(u32 elapsedMs) override;
    // Moves the emitter's task to the scheduler (null: out of every one).
    bool setTaskScheduler(core::ITaskScheduler* scheduler);
    void removeFromScheduler();

    // ---- values ---------------------------------------------------------

    // Copies Name, PPSRange, LifeTimeRange and the colours; concrete classes
    // add their own values when the source is of their class.
    virtual void copyFrom(const CBaseEmitter* emitter);

    // Reads the body of a "ParticleEmitter" element, the reader standing on
    // that element, up to and including its closing tag.  The values come
    // from its "Properties" child.
    bool loadFromXml(io::IXmlReader* reader);
    // The same, in the form the content processors call it.
    bool load(io::IXmlReader* reader, u32 parameter = 0);

    void saveProperties(CPropertyContainer* container) const override;
    void loadProperties(const CPropertyContainer* container) override;

    const core::stringc& getName() const { return m_name; }
    void setName(const core::stringc& name) { m_name = name; }
    const core::vector2df& getPPSRange() const { return m_ppsRange; }
    void setPPSRange(const core::vector2df& range) { m_ppsRange = range; }
    const core::vector2df& getLifeTimeRange() const { return m_lifeTimeRange; }
    void setLifeTimeRange(const core::vector2df& range) { m_lifeTimeRange = range; }
    const core::array<video::SColor>& getColorsRange() const { return m_colorsRange; }
    void setColorsRange(const core::array<video::SColor>& colors) { m_colorsRange = colors; }

    // Written by the particle system node before each use.
    const core::vector2df& getEmissionPosition() const { return m_position; }
    void setEmissionPosition(const core::vector2df& position) { m_position = position; }
    // The node's particle array (not owned); new particles are appended up
    // to its capacity, which the node reserves.
    ParticleArray* getParticles() const { return m_particles; }
    void setParticles(ParticleArray* particles) { m_particles = particles; }

    // Milliseconds not yet turned into particles.
    f32 getAccumulator() const { return m_accumulator; }

protected:
    // The emission step of the concrete emitters: adds the particles that
    // ms (plus the carried time) pays for at one rate drawn now, each set
    // up by initParticle.  False without a particle array.
    bool emit(u32 elapsedMs);
    // Gives a new particle its start values.
    virtual void initParticle(SParticle&) {}

private:
    core::stringc m_name;
    core::vector2df m_position{0.0f, 0.0f};
    core::vector2df m_ppsRange{10.0f, 10.0f};
    core::vector2df m_lifeTimeRange{2000.0f, 3000.0f};
    core::array<video::SColor> m_colorsRange;
    ParticleArray* m_particles = nullptr;
    f32 m_accumulator = 0.0f;
};
} // namespace ketra::scene
