/*
 * Builds a table of emitters, keyed by name, from one XML document. load walks the nodes, has the
 * factory create an emitter for each known type, lets it read its own contents, and then offers it
 * to both the content cache and the table. Both refer to the same object, so a change made through
 * one is seen through the other.
 */
#include "engine/particles/ParticleCollection.h"

#include "engine/content/ContentManager.h"
#include "engine/core/RefPtr.h"
#include "engine/core/XmlReader.h"
#include "engine/particles/BaseEmitter.h"
#include "engine/particles/EmitterFactory.h"

namespace ketra::scene
{
CParticleCollection::CParticleCollection(const content::SContentRef& ref)
    : IContentObject(ref, content::CONTENT_NOT_CACHEABLE)
{
}

CParticleCollection::~CParticleCollection()
{
    clear();
}

void CParticleCollection::clear()
{
    m_emitters.clear();
}

bool CParticleCollection::addEmitter(CBaseEmitter* emitter)
{
    // The insert refuses a name that is already present, which is why the first emitter of a name
    // stays.
    return emitter && m_emitters.insert(emitter->getName(), core::share(emitter)).inserted;
}

CBaseEmitter* CParticleCollection::findEmitter(const core::stringc& name) const
{
    const auto* entry = m_emitters.findNode(name);
    return entry ? entry->getValue().get() : nullptr;
}

bool CParticleCollection::removeEmitter(const core::stringc& name)
{
    return m_emitters.erase(name);
}

bool CParticleCollection::load(io::IXmlReader* reader, CEmitterFactory* factory)
{
    // Clearing comes before the checks, so a call that returns false also leaves the collection
    // empty.
    clear();
    content::CContentManager* manager = getContentManager();
    if (!reader || !manager)
        return false;
    if (!factory)
        factory = scene::getEmitterFactory();
    while (reader->read())
    {
        const io::XmlNodeType type = reader->getNodeType();
        if (type == io::EXN_ELEMENT_END && reader->getNodeName() == u"ParticleCollection")
            break;
        if (type != io::EXN_ELEMENT || reader->getNodeName() != u"ParticleEmitter")
            continue;
        // An unknown type creates nothing; its contents pass by unread.
        const auto emitter = core::adopt(
            factory ? factory->createEmitter(reader->getAttributeValue(core::stringw(u"Type")),
                                             content::SContentRef(manager, core::stringw()))
                    : nullptr);
        if (!emitter)
            continue;
        emitter->loadFromXml(reader);
        if (!emitter->getName().empty())
        {
            // The cache and the table take their own references.
            manager->addToCacheAs(content::SContentRef(manager, core::stringw(emitter->getName())), emitter.get());
            addEmitter(emitter.get());
        }
    }
    // Reaching the end counts as success, even if no emitter was created or named.
    return true;
}
} // namespace ketra::scene
