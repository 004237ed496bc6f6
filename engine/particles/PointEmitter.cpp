/*
 * Starts each particle at a random distance and whole-degree angle from the emission position,
 * then leaves its motion and scale to the start values shared with other emitters. The step passes
 * the elapsed time to the base class's emit, while initParticle fills in one particle. Cloning,
 * loading and saving each run the base class's part first, then handle the radius range and start
 * values.
 */
#include "engine/particles/PointEmitter.h"

#include "engine/core/MathUtil.h"
#include "engine/core/PropertyContainer.h"
#include "engine/core/RandomGenerator.h"
#include "engine/scene/EngineRegistry.h"

namespace ketra::scene
{
KETRA_PROPERTIES_BEGIN(CPointEmitter, CBaseEmitter)
KETRA_PROPERTY("RadiusRange", (callSetter<ThisClass, &ThisClass::setRadiusRange>),
               (callGetter<ThisClass, &ThisClass::getRadiusRange>))
KETRA_EMITTER_START_VALUE_PROPERTIES()
KETRA_PROPERTIES_END()

CPointEmitter::CPointEmitter(const content::SContentRef& ref) : CBaseEmitter(ref)
{
}

content::IContentObject* CPointEmitter::cloneContent()
{
    CPointEmitter* clone = new CPointEmitter(getContentRef());
    clone->copyFrom(this);
    return clone;
}

bool CPointEmitter::update(u32 elapsedMs)
{
    return emit(elapsedMs);
}

void CPointEmitter::copyFrom(const CBaseEmitter* emitter)
{
    CBaseEmitter::copyFrom(emitter);
    // The cast gives null for another kind of emitter, which then passes on only its base
    // settings.
    const CPointEmitter* point = reflectCast<CPointEmitter>(emitter);
    if (!point || point == this)
        return;
    m_radiusRange = point->m_radiusRange;
    m_start = point->m_start;
}

void CPointEmitter::loadProperties(const CPropertyContainer* container)
{
    CBaseEmitter::loadProperties(container);
    if (!container)
        return;
    // A container without the key leaves the current range as it is.
    if (container->contains("RadiusRange"))
        m_radiusRange = container->getVector2d("RadiusRange");
    m_start.load(container);
}

void CPointEmitter::saveProperties(CPropertyContainer* container) const
{
    CBaseEmitter::saveProperties(container);
    if (!container)
        return;
    container->setVector2d("RadiusRange", m_radiusRange);
    m_start.save(container);
}

void CPointEmitter::initParticle(SParticle& p)
{
    core::vector2df offset(0.0f, 0.0f);
    const f32 r = randomInRange(m_radiusRange);
    // A radius of zero or less keeps the particle on the emission position, and no angle is drawn.
    if (r > 0.0f)
    {
        core::CRandomGenerator* generator = getEngineRegistry()->getRandomGenerator();
        const u32 a = generator ? generator->nextMwc() % 360u : 0u;
        // The cosine is the sine 90 degrees further on, wrapped at 360: with r = 10 and a = 300, x
        // is 10 * sinTable[30] = 5 and y is 10 * sinTable[300], about -8.66.
        offset = core::vector2df(r * core::sinTable[(a + 90u) % 360u], r * core::sinTable[a]);
    }
    p.age = 0;
    p.lifeTime = lifeTimeFromFloat(randomInRange(getLifeTimeRange()));
    p.position = getEmissionPosition() + offset;
    m_start.initMotion(p);
    m_start.initScale(p, m_start.scaleRange.x);
}
} // namespace ketra::scene
