#pragma once

#include "engine/core/ContentObject.h"
#include "engine/core/Map.h"
#include "engine/core/RefPtr.h"
#include "engine/core/String.h"

namespace ketra::io
{
class IXmlReader;
}

namespace ketra::scene
{
class CBaseEmitter;
class CEmitterFactory;

// A file that defines many emitters at once, such as
// "scenes/ParticleCollection.xml" (content type 'prtc', never cached):
//   <ParticleCollection>
//     <ParticleEmitter Type="PointEmitter"><Properties>...</Properties></ParticleEmitter>
//   </ParticleCollection>
// Every emitter with a Name is offered to the content cache as 'pemt' under
// that Name (where particle system nodes find it) and kept here; the first
// emitter of a name wins.  A collection cannot be copied or written.
class CParticleCollection : public content::IContentObject
{
public:
    static constexpr u32 CONTENT_TYPE = content::CT_PARTICLE_COLLECTION;

    explicit CParticleCollection(const content::SContentRef& ref);
    ~CParticleCollection() override;

    CParticleCollection(const CParticleCollection&) = delete;
    CParticleCollection& operator=(const CParticleCollection&) = delete;

    u32 getContentType() const override { return CONTENT_TYPE; }

    // Empties the collection, then reads the emitters of the open document
    // up to the closing "ParticleCollection" tag, creating them through the
    // factory (the shared one when none is given).  Without a content
    // manager nothing is read.
    bool load(io::IXmlReader* reader, CEmitterFactory* factory = nullptr);

    // Keeps the emitter under its Name with a reference; false (nothing
    // kept) for null or a Name already present.
    bool addEmitter(CBaseEmitter* emitter);
    // No reference is added; null for a name not kept.
    CBaseEmitter* findEmitter(const core::stringc& name) const;
    bool removeEmitter(const core::stringc& name);
    u32 getEmitterCount() const { return m_emitters.size(); }
    // Name order; no references added.
    const core::map<core::stringc, core::ref_ptr<CBaseEmitter>>& getEmitters() const { return m_emitters; }
    void clear();

private:
    core::map<core::stringc, core::ref_ptr<CBaseEmitter>> m_emitters;
};
} // namespace ketra::scene
