#include "engine/particles/ParticleCollection.h"

#include "engine/content/ContentManager.h"
#include "engine/io/XmlReader.h"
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
        it->getValue()->drop();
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

bool CParticleCollection::load(io::IXmlReader* reader, CEmitterFactory* factory)
{
    clear();
    if (!reader || !factory)
        return false;
    content::CContentManager* manager = getContentManager();
    while (reader->read())
    {
        if (reader->getNodeType() != io::EXN_ELEMENT || reader->getNodeName() != u"ParticleEmitter")
            continue;
        CBaseEmitter* emitter =
            factory->create(reader->getAttributeValue(core::stringw(u"Type")), content::SContentRef(manager, u""));
        if (!emitter)
            continue;
        emitter->load(reader, 0);
        if (!emitter->getName().empty())
        {
            if (manager)
                manager->addToCacheAs(content::SContentRef(manager, core::stringw(emitter->getName())), emitter);
            addEmitter(emitter);
        }
        emitter->drop();
    }
    return true;
}
} // namespace ketra::scene
