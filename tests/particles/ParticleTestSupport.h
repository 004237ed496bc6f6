#pragma once

// Helpers of the particle tests: the engine's random generator, a copy of
// it that predicts its draws, emitters with a particle array of their own,
// and a content manager over a data folder made at test time with the
// particle processors and an atlas whose frames have driver textures.

#include <gtest/gtest.h>

#include <string>

#include "engine/particles/ParticleProcessors.h"
#include "engine/core/RandomGenerator.h"
#include "engine/particles/BaseEmitter.h"
#include "engine/scene/EngineRegistry.h"
#include "tests/content/AtlasTestSupport.h"

namespace ketra::scene::test
{
using content::test::w;

inline core::CRandomGenerator* engineRandom()
{
    return getEngineRegistry()->getRandomGenerator();
}

// Predicts the engine generator's draws: a copy of its state drawing the
// same way the emitters do.
struct SRandomTwin
{
    SRandomTwin() : twin(*engineRandom()) {}
    f32 range(f32 min, f32 max)
    {
        const f32 d = max - min;
        return d == 0.0f ? min : min + d * twin.randomUnit();
    }
    f32 range(const core::vector2df& r) { return range(r.x, r.y); }
    u32 mwc() { return twin.nextMwc(); }
    // True when the engine generator stands where the twin stands.
    bool inStep() { return core::CRandomGenerator(twin).nextMwc() == core::CRandomGenerator(*engineRandom()).nextMwc(); }

    core::CRandomGenerator twin;
};

// An emitter of the factory linked to an array with room for `capacity`.
struct SEmitterRig
{
    // Takes over the created emitter.
    SEmitterRig(CBaseEmitter* created, u32 capacity = 500) : emitter(core::adopt(created))
    {
        particles.reallocate(capacity);
        if (emitter)
            emitter->setParticles(&particles);
    }
    SEmitterRig(const SEmitterRig&) = delete;
    SEmitterRig& operator=(const SEmitterRig&) = delete;

    ParticleArray particles;
    core::ref_ptr<CBaseEmitter> emitter; // released before its particles
};

// Atlas "atlas.png" (64x32) with the frame "spark" (0,0)-(16,8) and the
// content manager's particle processors, in a working folder of the test.
struct SParticleContent
{
    explicit SParticleContent(const char* folder) : data(folder)
    {
        // The registry installs the property values that name content.
        getEngineRegistry();
        content.add(new content::CParticleCollectionProcessor(content.fileSystem.get()));
        content.add(new content::CParticleEmitterProcessor(content.fileSystem.get()));
        content.writePng("atlas.png", 64, 32, [](s32, s32) { return video::SColor(0xFFFFFFFFu); });
        data.write("atlas.xml", "<AtlasTextureCollection><a f=\"atlas.png\"/>"
                                "<t n=\"spark\" r=\"0 0 16 8\"/></AtlasTextureCollection>");
        atlases = core::adopt(content.get<CAtlasTextureCollection>(content::CT_ATLAS_COLLECTION, "atlas.xml"));
    }

    SAtlasTexture* spark() const
    {
        return dynamic_cast<SAtlasTexture*>(
            content.manager->findCached(content::CT_ATLAS_TEXTURE, content::SContentRef(nullptr, w("spark"))));
    }

    content::test::CDataFolder data;
    content::test::SAtlasContent content;
    core::ref_ptr<CAtlasTextureCollection> atlases;
};

// A "ParticleEmitter" element with the given value elements inside its
// "Properties".
inline std::string emitterElement(const std::string& type, const std::string& values)
{
    return "<ParticleEmitter Type=\"" + type + "\">\n  <Properties>\n" + values + "  </Properties>\n</ParticleEmitter>\n";
}

inline std::string value(const std::string& type, const std::string& name, const std::string& text)
{
    return "    <" + type + " Name=\"" + name + "\" Value=\"" + text + "\"/>\n";
}
} // namespace ketra::scene::test
