// Particle effects at full load: a point emitter keeping about 500 particles
// alive, stepped one 30 ms scheduler turn per iteration, alone (emission and
// life step) and inside a particle system node that also writes the quads.
#include <benchmark/benchmark.h>

#include "engine/content/AtlasTexture.h"
#include "engine/video/ImageTexture.h"
#include "engine/particles/ParticleSystemNode.h"
#include "engine/particles/PointEmitter.h"
#include "engine/video/Texture.h"
#include "tests/content/SizedTexture.h"

using namespace ketra;

namespace
{
scene::CPointEmitter* busyEmitter()
{
    scene::CPointEmitter* emitter = new scene::CPointEmitter(content::SContentRef());
    emitter->setPPSRange({900.0f, 1100.0f});
    emitter->setLifeTimeRange({450.0f, 550.0f});
    emitter->setRadiusRange({0.0f, 20.0f});
    scene::SEmitterStartValues& start = emitter->getStartValues();
    start.velocityXRange = {-50.0f, 50.0f};
    start.velocityRotationAngleRange = {0.0f, 360.0f};
    start.accelerationYRange = {90.0f, 110.0f};
    start.angVelocityRange = {-90.0f, 90.0f};
    start.colorEnd = video::SColor(0x00FF8000u);
    start.scaleRange = {1.0f, 0.2f};
    start.startScaleTimeRange = {50.0f, 100.0f};
    return emitter;
}

void BM_EmitAndStep(benchmark::State& state)
{
    scene::CPointEmitter* emitter = busyEmitter();
    scene::ParticleArray particles;
    particles.reallocate(500);
    emitter->setParticles(&particles);
    const core::array<video::SColor> noGradient;
    for (u32 i = 0; i < 100; ++i)
    {
        emitter->update(30);
        scene::stepParticles(particles, 30, noGradient);
    }
    u64 stepped = 0;
    for (auto _ : state)
    {
        emitter->update(30);
        scene::stepParticles(particles, 30, noGradient);
        stepped += particles.size();
    }
    state.SetItemsProcessed(static_cast<s64>(stepped));
    emitter->drop();
}
BENCHMARK(BM_EmitAndStep);

void BM_NodeStep(benchmark::State& state)
{
    video::ITexture* texture = new content::test::CSizedTexture(64, 64);
    scene::SImageTexture* image = new scene::SImageTexture(content::SContentRef(), core::stringw(u"bench"), texture);
    scene::SAtlasTexture* atlas = new scene::SAtlasTexture(content::SContentRef(), image, core::rectf(0.0f, 0.0f, 0.25f, 0.25f),
                                                           core::vector2df(0.0f, 0.0f), core::vector2df(0.0f, 0.0f));
    scene::CParticleSystemNode* node = new scene::CParticleSystemNode(content::SContentRef(), nullptr, nullptr);
    node->setTexture(atlas);
    scene::CPointEmitter* emitter = busyEmitter();
    emitter->getStartValues().angleRange = {0.0f, 360.0f};
    node->setEmitter(emitter);
    for (u32 i = 0; i < 100; ++i)
    {
        emitter->update(30);
        node->update(30);
    }
    u64 stepped = 0;
    for (auto _ : state)
    {
        emitter->update(30);
        node->update(30);
        stepped += node->getParticles().size();
    }
    state.SetItemsProcessed(static_cast<s64>(stepped));
    node->setEmitter(nullptr);
    emitter->drop();
    node->drop();
    atlas->drop();
    image->drop();
    texture->drop();
}
BENCHMARK(BM_NodeStep);
} // namespace
