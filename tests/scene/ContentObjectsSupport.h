/*
 * Supplies content objects that carry their reference but no real data. registerObjectProcessors()
 * hands the given manager three processors, each fixed to one type when built. load() then chooses
 * the object from that type and makes it from the reference alone, without touching the file.
 */
#pragma once

// Stand-in fonts, sounds and atlas textures for tests that read content
// values by name.

#include "engine/core/RefPtr.h"
#include "engine/core/Sound.h"
#include "engine/content/AtlasTexture.h"
#include "engine/content/ContentProcessor.h"
#include "engine/content/FontBase.h"

namespace ketra::scene::test
{
// Ignores every command and reports constants: after setVolume(0.5f), getVolume() still gives 1.0.
class CTestSound : public audio::ISound
{
public:
    explicit CTestSound(const content::SContentRef& ref) : ISound(ref, content::CONTENT_SHARED) {}
    // Callers get null here, so a test must not rely on copies.
    ISound* clone() override { return nullptr; }
    s32 getState() const override { return 0; }
    bool play() override { return false; }
    void stop() override {}
    void setPaused(bool) override {}
    f32 getVolume() const override { return 1.0f; }
    void setVolume(f32) override {}
    bool isLooping() const override { return false; }
    void setLooping(bool) override {}
};

class CNamedTestFont : public CFontBase
{
public:
    using CFontBase::CFontBase;
    void load(io::IXmlReader*, u32) override {}
    void save(io::IXmlWriter*, u32) override {}
};

// Builds a shared font, sound or atlas texture for every file that exists.
class CObjectProcessor : public content::IContentProcessor
{
public:
    explicit CObjectProcessor(u32 type) : m_type(type) {}
    u32 getType() const override { return m_type; }
    // File contents have no effect on the result, and the new object goes to the caller.
    content::IContentObject* load(content::CContentManager*, io::IReadFile*, const content::SContentRef& ref) override
    {
        if (m_type == content::CT_FONT)
            return new CNamedTestFont(ref);
        if (m_type == content::CT_SOUND)
            return new CTestSound(ref);
        // Any type other than font or sound ends up here, with a null argument and
        // default-constructed geometry.
        return new SAtlasTexture(ref, nullptr, core::rectf(), core::vector2df(), core::vector2df());
    }
    bool save(content::CContentManager*, content::IContentObject*, io::IWriteFile*, void*) override { return false; }
    void onCachedContentEvent(CEvent*, content::ContentCacheMap&) override {}

private:
    u32 m_type;
};

// Registers one object processor per content value type.
template <class Manager>
void registerObjectProcessors(Manager* processors)
{
    for (u32 type : {content::CT_FONT, content::CT_SOUND, content::CT_ATLAS_TEXTURE})
    {
        // This reference ends with each pass, so a processor lives on only if the manager keeps
        // its own.
        auto processor = core::adopt(new CObjectProcessor(type));
        processors->registerProcessor(processor.get());
    }
}
} // namespace ketra::scene::test
