#pragma once

#include "engine/content/ContentProcessor.h"

namespace ketra::content
{
// 'prtc': particle collections (never cached, every request reads anew).
class CParticleCollectionProcessor : public CXmlContentProcessor
{
public:
    using CXmlContentProcessor::CXmlContentProcessor;
    u32 getType() const override { return CT_PARTICLE_COLLECTION; }
    IContentObject* load(CContentManager* manager, io::IReadFile* file, const SContentRef& ref) override;
    bool save(CContentManager* manager, IContentObject* object, io::IWriteFile* file, void* parameter) override;
    void onCachedContentEvent(CEvent*, ContentCacheMap&) override {}
};

// 'pemt': emitter files.  Every named emitter of the file is cached under
// its name; the last one is the result.
class CParticleEmitterProcessor : public CXmlContentProcessor
{
public:
    using CXmlContentProcessor::CXmlContentProcessor;
    u32 getType() const override { return CT_PARTICLE_EMITTER; }
    IContentObject* load(CContentManager* manager, io::IReadFile* file, const SContentRef& ref) override;
    bool save(CContentManager* manager, IContentObject* object, io::IWriteFile* file, void* parameter) override;
    void onCachedContentEvent(CEvent*, ContentCacheMap&) override {}
};
} // namespace ketra::content
