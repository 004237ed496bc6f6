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
    for (auto it = m_emitters.begin(); it != m_emitters.end(); ++it)
        it->getValue()->drop(); // the table's reference
    m_emitters.clear();
}

bool CParticleCollection::addEmitter(CBaseEmitter* emitter)
{
    if (!emitter || !m_emitters.insert(emitter->getName(), emitter).inserted)
        return false;
    emitter->grab();
    return true;
}

CBaseEmitter* CParticleCollection::findEmitter(const core::stringc& name) const
{
    const auto* entry = m_emitters.findNode(name);
    return entry ? entry->getValue() : nullptr;
}

bool CParticleCollection::removeEmitter(const core::stringc& name)
{
    auto emitter = core::adopt<CBaseEmitter>(findEmitter(name));
    if (!emitter)
        return false;
    m_emitters.erase(name);
    return true;
}

bool CParticleCollection::load(io::IXmlReader* reader, CEmitterFactory* factory)
{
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
        CBaseEmitter* emitter =
            factory ? factory->createEmitter(reader->getAttributeValue(core::stringw(u"Type")),
                                             content::SContentRef(manager, core::stringw()))
                    : nullptr;
        if (!emitter)
            continue;
        emitter->loadFromXml(reader);
        if (!emitter->getName().empty())
        {
            manager->addToCacheAs(content::SContentRef(manager, core::stringw(emitter->getName())), emitter);
            addEmitter(emitter);
        }
        emitter->drop(); // the cache and the table hold their own references
    }
    return true;
}
} // namespace ketra::scene
