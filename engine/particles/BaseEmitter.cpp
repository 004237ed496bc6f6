#include "engine/particles/BaseEmitter.h"

#include "engine/io/XmlReader.h"

namespace ketra::scene
{
CBaseEmitter::CBaseEmitter(const content::SContentRef& ref, const core::stringw& typeName)
    : IContentObject(ref, content::CONTENT_CLONED), m_typeName(typeName)
{
}

content::IContentObject* CBaseEmitter::cloneContent()
{
    CBaseEmitter* clone = new CBaseEmitter(getContentRef(), m_typeName);
    clone->m_name = m_name;
    return clone;
}

bool CBaseEmitter::load(io::IXmlReader* reader, u32)
{
    if (!reader)
        return false;
    if (reader->isEmptyElement())
        return true;
    while (reader->read())
    {
        const io::XmlNodeType type = reader->getNodeType();
        if (type == io::EXN_ELEMENT_END && reader->getNodeName() == u"ParticleEmitter")
            return true;
        if (type == io::EXN_ELEMENT && reader->getAttributeValue(core::stringw(u"Name")) == u"Name")
            m_name = core::stringc(reader->getAttributeValue(core::stringw(u"Value")));
    }
    return true;
}
} // namespace ketra::scene
