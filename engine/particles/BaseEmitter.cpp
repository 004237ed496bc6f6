/*
 * Holds the values common to particle emitters, loads and saves them, and turns elapsed time into
 * new particles. In emit, time gathers in m_accumulator, a rate drawn from m_ppsRange sets the
 * price of one particle, and initParticle fills each one appended to m_particles. Loading runs
 * from loadFromXml through a property container to loadProperties, and saveProperties writes the
 * same keys back. The particle array has to be set before emit can do anything.
 */
#include "engine/particles/BaseEmitter.h"

#include <cmath>
#include <cstdio>

#include "engine/core/NumberText.h"
#include "engine/core/PropertyAdapters.h"
#include "engine/core/PropertyContainer.h"
#include "engine/core/RefPtr.h"
#include "engine/core/TaskScheduler.h"
#include "engine/core/XmlReader.h"

namespace ketra::scene
{
namespace
{
// An object that is not an emitter is left untouched; the getter below answers an empty string for
// one.
void setNameProperty(IObjectWithProperties* object, const PropertyDataPtr& value)
{
    if (CBaseEmitter* emitter = detail::downCast<CBaseEmitter>(object))
        emitter->setName(propertyToString(value));
}

PropertyDataPtr getNameProperty(IObjectWithProperties* object)
{
    const CBaseEmitter* emitter = detail::downCast<CBaseEmitter>(object);
    return CPropertyDataString::create(emitter ? emitter->getName() : core::stringc());
}

// "ff0000ff;ff00ff00": ARGB colours as hexadecimal text split at ';'.
// Every piece counts, an empty one (or an empty text) reading as 0.
void parseColors(const core::stringc& text, core::array<video::SColor>& colors)
{
    colors.clear();
    const c8* piece = text.c_str();
    for (;;)
    {
        // The piece is not cut out of the text, so parseHex has to stop at the ';' by itself.
        // "ff;;1" gives three colours, the middle one 0, and a trailing ';' adds one more 0.
        colors.push_back(video::SColor(core::parseHex(piece)));
        const c8* separator = piece;
        while (*separator && *separator != ';')
            ++separator;
        if (!*separator)
            break;
        piece = separator + 1;
    }
}

// The reverse of parseColors. Eight padded digits per colour keep a zero alpha visible: 0x000000ff
// becomes "000000ff".
core::stringc colorsText(const core::array<video::SColor>& colors)
{
    core::stringc text;
    for (u32 i = 0; i < colors.size(); ++i)
    {
        c8 digits[16];
        std::snprintf(digits, sizeof(digits), "%08x", colors[i].color);
        if (i > 0)
            text += ";";
        text += digits;
    }
    return text;
}
} // namespace

// The colours are not in this table; loadProperties and saveProperties handle them.
KETRA_PROPERTIES_BEGIN(CBaseEmitter, IObjectWithProperties)
KETRA_PROPERTY("Name", &setNameProperty, &getNameProperty)
KETRA_PROPERTY("PPSRange", (fieldSetter<ThisClass, &ThisClass::m_ppsRange>),
               (fieldGetter<ThisClass, &ThisClass::m_ppsRange>))
KETRA_PROPERTY("LifeTimeRange", (fieldSetter<ThisClass, &ThisClass::m_lifeTimeRange>),
               (fieldGetter<ThisClass, &ThisClass::m_lifeTimeRange>))
KETRA_PROPERTIES_END()

CBaseEmitter::CBaseEmitter(const content::SContentRef& ref) : IContentObject(ref, content::CONTENT_CLONED)
{
}

CBaseEmitter::~CBaseEmitter() = default;

content::IContentObject* CBaseEmitter::cloneContent()
{
    // This creates exactly a CBaseEmitter, so a derived emitter needs its own override to keep its
    // class.
    CBaseEmitter* clone = new CBaseEmitter(getContentRef());
    clone->copyFrom(this);
    return clone;
}

bool CBaseEmitter::update(u32)
{
    return true;
}

bool CBaseEmitter::setTaskScheduler(core::ITaskScheduler* scheduler)
{
    setScheduler(scheduler);
    return true;
}

void CBaseEmitter::removeFromScheduler()
{
    if (core::ITaskScheduler* scheduler = getScheduler())
        scheduler->removeTask(this);
}

void CBaseEmitter::copyFrom(const CBaseEmitter* emitter)
{
    if (!emitter || emitter == this)
        return;
    m_name = emitter->m_name;
    m_ppsRange = emitter->m_ppsRange;
    m_lifeTimeRange = emitter->m_lifeTimeRange;
    m_colorsRange = emitter->m_colorsRange;
}

// ---- emission ----------------------------------------------------------------

bool CBaseEmitter::emit(u32 elapsedMs)
{
    if (!m_particles)
        return false;
    m_accumulator += static_cast<f32>(elapsedMs);
    // One rate per step, drawn whether or not a particle is due.
    const f32 pps = randomInRange(m_ppsRange);
    // A rate of zero or below emits nothing (the time keeps adding up).
    if (!(pps > 0.0f))
        return true;
    // Milliseconds per particle. At 20 per second this is 50, so 120 ms gathered make 2.4 due: two
    // particles are made and 20 ms stay for the next step.
    const f32 interval = 1000.0f / pps;
    const f32 due = m_accumulator / interval;
    // Written as a negation so that NaN also leaves here, for instance from 0 / 0 when an infinite
    // rate makes the interval 0.
    if (!(due >= 1.0f))
        return true;
    // Huge rates cannot be converted whole; the cap below is far smaller.
    const u32 n = due < 4294967040.0f ? static_cast<u32>(due) : 0xFFFFFF00u;
    m_accumulator -= static_cast<f32>(n) * interval;
    // Rounding can push the remainder just below zero, and extreme rates can make it NaN; both
    // restart from 0.
    if (!(m_accumulator >= 0.0f))
        m_accumulator = 0.0f;

    // Particles that do not fit are dropped; their time is spent anyway.
    const u32 used = m_particles->size();
    // The capacity is a hard limit, so set_used below never has to grow the node's array. With 98
    // of 100 used and 5 due, 2 are added.
    const u32 capacity = m_particles->allocated_size();
    const u32 room = capacity > used ? capacity - used : 0;
    const u32 added = n < room ? n : room;
    if (added == 0)
        return true;
    // The size is raised first so that the new slots are valid to index; they hold no start values
    // until initParticle has run.
    m_particles->set_used(used + added);
    for (u32 i = used; i < used + added; ++i)
        initParticle((*m_particles)[i]);
    return true;
}

// ---- files ---------------------------------------------------------------------

bool CBaseEmitter::loadFromXml(io::IXmlReader* reader)
{
    if (!reader)
        return false;
    // A self-closing element has no body; reading on would swallow the
    // elements after it.
    if (reader->getNodeType() == io::EXN_ELEMENT && reader->getNodeName() == u"ParticleEmitter" &&
        reader->isEmptyElement())
        return true;
    // Stops at the closing tag or when the reader has no more nodes, and both count as success.
    // With several "Properties" elements, later values replace earlier ones.
    while (reader->read())
    {
        const io::XmlNodeType type = reader->getNodeType();
        if (type == io::EXN_ELEMENT_END && reader->getNodeName() == u"ParticleEmitter")
            break;
        if (type != io::EXN_ELEMENT || reader->getNodeName() != u"Properties")
            continue;
        auto container = core::adopt(new CPropertyContainer(getContentManager()));
        container->load(reader, true, core::stringw(u"Properties"));
        // A virtual call, so a derived emitter can read its own values from the same container.
        loadProperties(container.get());
    }
    return true;
}

bool CBaseEmitter::load(io::IXmlReader* reader, u32)
{
    return loadFromXml(reader);
}

// A key that is missing leaves the current value in place, so defaults survive a partial file.
void CBaseEmitter::loadProperties(const CPropertyContainer* container)
{
    if (!container)
        return;
    if (container->contains("Name"))
        m_name = CPropertyContainer::stringValueOf(container->get("Name"));
    if (container->contains("PPSRange"))
        m_ppsRange = container->getVector2d("PPSRange");
    if (container->contains("LifeTimeRange"))
        m_lifeTimeRange = container->getVector2d("LifeTimeRange");
    if (container->contains("ColorsRange"))
        parseColors(CPropertyContainer::stringValueOf(container->get("ColorsRange")), m_colorsRange);
}

void CBaseEmitter::saveProperties(CPropertyContainer* container) const
{
    if (!container)
        return;
    container->setString("Name", m_name);
    container->setVector2d("PPSRange", m_ppsRange);
    container->setVector2d("LifeTimeRange", m_lifeTimeRange);
    // An empty list is left out because its empty text would load as one colour of value 0.
    if (!m_colorsRange.empty())
        container->setString("ColorsRange", colorsText(m_colorsRange));
}
} // namespace ketra::scene
