/*
 * Scatters new particles over a rectangular frame: initParticle picks one of four sides, draws a
 * point in that side's band and adds it to the emission position. Lifetime, motion and scale
 * follow, the last two through the shared start values. Cloning goes through copyFrom, which, like
 * loading and saving, lets the base class act first and then treats both ranges and the start
 * values.
 */
#include "engine/particles/RectangleEmitter.h"

#include "engine/core/PropertyContainer.h"
#include "engine/core/RandomGenerator.h"
#include "engine/scene/EngineRegistry.h"

namespace ketra::scene
{
KETRA_PROPERTIES_BEGIN(CRectangleEmitter, CBaseEmitter)
KETRA_PROPERTY("XRange", (callSetter<ThisClass, &ThisClass::setXRange>), (callGetter<ThisClass, &ThisClass::getXRange>))
KETRA_PROPERTY("YRange", (callSetter<ThisClass, &ThisClass::setYRange>), (callGetter<ThisClass, &ThisClass::getYRange>))
KETRA_EMITTER_START_VALUE_PROPERTIES()
KETRA_PROPERTIES_END()

CRectangleEmitter::CRectangleEmitter(const content::SContentRef& ref) : CBaseEmitter(ref)
{
}

content::IContentObject* CRectangleEmitter::cloneContent()
{
    CRectangleEmitter* clone = new CRectangleEmitter(getContentRef());
    clone->copyFrom(this);
    return clone;
}

bool CRectangleEmitter::update(u32 elapsedMs)
{
    return emit(elapsedMs);
}

void CRectangleEmitter::copyFrom(const CBaseEmitter* emitter)
{
    CBaseEmitter::copyFrom(emitter);
    // Null when the source is another kind of emitter; only the base settings are taken over then.
    const CRectangleEmitter* rectangle = reflectCast<CRectangleEmitter>(emitter);
    if (!rectangle || rectangle == this)
        return;
    m_xRange = rectangle->m_xRange;
    m_yRange = rectangle->m_yRange;
    m_start = rectangle->m_start;
}

void CRectangleEmitter::loadProperties(const CPropertyContainer* container)
{
    CBaseEmitter::loadProperties(container);
    if (!container)
        return;
    if (container->contains("XRange"))
        m_xRange = container->getVector2d("XRange");
    if (container->contains("YRange"))
        m_yRange = container->getVector2d("YRange");
    m_start.load(container);
}

void CRectangleEmitter::saveProperties(CPropertyContainer* container) const
{
    CBaseEmitter::saveProperties(container);
    if (!container)
        return;
    container->setVector2d("XRange", m_xRange);
    container->setVector2d("YRange", m_yRange);
    m_start.save(container);
}

void CRectangleEmitter::initParticle(SParticle& p)
{
    core::CRandomGenerator* generator = getEngineRegistry()->getRandomGenerator();
    // The mask keeps the two lowest bits, giving sides 0 to 3; without a generator it is side 0
    // every time.
    const u32 side = generator ? generator->nextMwc() & 3u : 0u;
    const f32 outerX = m_xRange.y;
    const f32 outerY = m_yRange.y;
    // Sides 0 and 2 are the bands above and below, spanning the outer
    // width; sides 1 and 3 the bands right and left, spanning the outer
    // height.  x is drawn before y.
    f32 x = 0.0f;
    f32 y = 0.0f;
    // With XRange (10, 20) and YRange (5, 8), side 0 gives x from -20 to 20 and y from 5 to 8,
    // side 1 x from 10 to 20 and y from -8 to 8. Both cover the corner between them, so corners
    // can be reached from two sides.
    switch (side)
    {
    case 0:
        x = randomInRange(-outerX, outerX);
        y = randomInRange(m_yRange);
        break;
    case 1:
        x = randomInRange(m_xRange);
        y = randomInRange(-outerY, outerY);
        break;
    case 2:
        x = randomInRange(-outerX, outerX);
        y = -randomInRange(m_yRange);
        break;
    // Side 3, the one value the mask leaves over.
    default:
        x = -randomInRange(m_xRange);
        y = randomInRange(-outerY, outerY);
        break;
    }
    p.age = 0;
    p.lifeTime = lifeTimeFromFloat(randomInRange(getLifeTimeRange()));
    p.position = getEmissionPosition() + core::vector2df(x, y);
    m_start.initMotion(p);
    const f32 v = m_start.scaleVariation;
    // The scale is drawn around scaleRange.x: 1 with a variation of 0.25 gives 0.75 to 1.25.
    m_start.initScale(p, randomInRange(m_start.scaleRange.x - v, m_start.scaleRange.x + v));
}
} // namespace ketra::scene
