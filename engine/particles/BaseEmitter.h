#pragma once

#include "engine/content/ContentObject.h"

namespace ketra::io
{
class IXmlReader;
}

namespace ketra::scene
{
// Stand-in for the particle emitter until the particle system exists: a
// content object of type 'pemt' (cached as a prototype, handed out as
// clones) that knows its type name and reads its Name from a
// "ParticleEmitter" element.
class CBaseEmitter : public content::IContentObject
{
public:
    static constexpr u32 CONTENT_TYPE = content::CT_PARTICLE_EMITTER;

    CBaseEmitter(const content::SContentRef& ref, const core::stringw& typeName);

    u32 getContentType() const override { return CONTENT_TYPE; }
    content::IContentObject* cloneContent() override;

    // Reads the body of a "ParticleEmitter" element, the reader standing on
    // that element, up to and including its closing tag.  The Name is the
    // "Value" of the property whose "Name" is "Name".
    bool load(io::IXmlReader* reader, u32 parameter = 0);

    const core::stringc& getName() const { return m_name; }
    void setName(const core::stringc& name) { m_name = name; }
    const core::stringw& getTypeName() const { return m_typeName; }

private:
    core::stringw m_typeName;
    core::stringc m_name;
};
} // namespace ketra::scene
