#pragma once

#include "engine/content/ContentObject.h"
#include "engine/core/Map.h"

namespace ketra::io
{
class IXmlReader;
}

namespace ketra::scene
{
class CBaseEmitter;
class CEmitterFactory;

// A file that defines many emitters at once (content type 'prtc', never
// cached).  Each named emitter is offered to the content cache as 'pemt'
// under its Name and kept here.  Stand-in until the particle system exists.
class CParticleCollection : public content::IContentObject
{
public:
    static constexpr u32 CONTENT_TYPE = content::CT_PARTICLE_COLLECTION;

    explicit CParticleCollection(const content::SContentRef& ref);
    ~CParticleCollection() override;

    u32 getContentType() const override { return CONTENT_TYPE; }

    // Reads the "ParticleEmitter" elements of the open file, creating each
    // through the factory.
    bool load(io::IXmlReader* reader, CEmitterFactory* factory);

    // Keeps the emitter under its Name; the first one of a name stays.
    bool addEmitter(CBaseEmitter* emitter);
    CBaseEmitter* findEmitter(const core::stringc& name) const;
    u32 getEmitterCount() const { return m_emitters.size(); }
    void clear();

private:
    core::map<core::stringc, CBaseEmitter*> m_emitters;
};
} // namespace ketra::scene
