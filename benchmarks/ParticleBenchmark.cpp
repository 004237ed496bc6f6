// Particle effects at full load: a point emitter keeping about 500 particles
// alive, stepped one 30 ms scheduler turn per iteration, alone (emission and
// life step) and inside a particle system node that also writes the quads.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "benchmarks/FloorRatio.h"

#include "engine/content/AtlasTexture.h"
#include "engine/video/ImageTexture.h"
#include "engine/particles/ParticleSystemNode.h"
#include "engine/particles/PointEmitter.h"
#include "engine/video/Texture.h"
#include "tests/content/SizedTexture.h"

using namespace ketra;

namespace
{
// About 1000 particles a second living about 500 ms settle near 1000 * 0.5 = 500 alive. The caller
// owns the returned emitter and must drop it.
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
    // The range runs downwards on purpose of use: the floor draws its start scale with the same
    // two ends, from 1.0 towards 0.2.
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
    // 100 turns of 30 ms make 3000 ms, more than five of the longest lifetimes, so the population
    // has levelled off before timing starts.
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
        // Counted after the step, so an item is a particle that is still in the array at the end
        // of the turn.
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
    // A quarter of the 64 pixel texture each way gives a 16 pixel sprite, the size the floor uses
    // for its quads.
    scene::SAtlasTexture* atlas = new scene::SAtlasTexture(content::SContentRef(), image, core::rectf(0.0f, 0.0f, 0.25f, 0.25f),
                                                           core::vector2df(0.0f, 0.0f), core::vector2df(0.0f, 0.0f));
    scene::CParticleSystemNode* node = new scene::CParticleSystemNode(content::SContentRef(), nullptr, nullptr);
    node->setTexture(atlas);
    scene::CPointEmitter* emitter = busyEmitter();
    // Only this case draws a start angle, as the floor does; the emitter-only case leaves the
    // angle range alone.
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
    // The emitter is detached first, then the references taken above are released in the reverse
    // order of creation.
    node->setEmitter(nullptr);
    emitter->drop();
    node->drop();
    atlas->drop();
    image->drop();
    texture->drop();
}
BENCHMARK(BM_NodeStep);

// Floor: the same effect as plain structs: about 30 particles drawn per
// 30 ms from the same ranges, every particle aged, moved, turned, coloured
// and scaled, the dead replaced by the last, then one quad per particle
// (corners turned by a sine table) with its colour.
void BM_FloorParticleStep(benchmark::State& state)
{
    struct SPlain
    {
        f32 x, y, vx, vy, ax, ay, angle, angularVelocity, scale, startScale, scaleInLeft, scaleInTime, scaleSpeed;
        f32 r, g, b, a, dr, dg, db, da;
        u32 age, lifeTime;
    };
    f32 sines[360];
    for (u32 d = 0; d < 360; ++d)
        sines[d] = static_cast<f32>(std::sin(d * 3.14159265358979 / 180.0));
    u32 seed = 12345u;
    // A xorshift generator: the fixed non-zero seed repeats the same sequence in each run, and a
    // zero state would stay zero for good. The top 24 bits fit a float exactly, so the result lies
    // from 0 up to, but not including, 1.
    auto unit = [&seed]() {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return static_cast<f32>(seed >> 8) * (1.0f / 16777216.0f);
    };
    auto range = [&unit](f32 lo, f32 hi) { return lo + (hi - lo) * unit(); };
    std::vector<SPlain> particles;
    particles.reserve(500);
    // Four vertices for each of at most 500 particles; the cap in the emission loop keeps the quad
    // index inside this buffer.
    std::vector<video::SVertex> vertices(2000);
    f32 carry = 0.0f;
    auto step = [&](u32 ms) {
        const f32 dt = static_cast<f32>(ms) * 0.001f;
        // A 30 ms step adds 27 to 33 particles. Of a carry of 28.6, 28 are emitted and 0.6 waits
        // for the next step; at the cap, whole particles wait in the carry too.
        carry += range(900.0f, 1100.0f) * dt;
        for (; carry >= 1.0f && particles.size() < 500; carry -= 1.0f)
        {
            // Value-initialised, so the fields not set below (vy, ax, age, scale, scaleSpeed)
            // start at zero.
            SPlain p{};
            const f32 radius = range(0.0f, 20.0f);
            const f32 turn = range(0.0f, 360.0f);
            const u32 degrees = static_cast<u32>(turn) % 360u;
            // Cosine is read from the sine table 90 degrees further on, wrapped at 360.
            p.x = radius * sines[(degrees + 90) % 360];
            p.y = radius * sines[degrees];
            p.vx = range(-50.0f, 50.0f);
            p.ay = range(90.0f, 110.0f);
            p.angle = range(0.0f, 360.0f);
            p.angularVelocity = range(-90.0f, 90.0f);
            p.startScale = range(1.0f, 0.2f);
            p.scaleInTime = p.scaleInLeft = range(50.0f, 100.0f);
            p.r = p.g = p.b = p.a = 1.0f;
            p.lifeTime = static_cast<u32>(range(450.0f, 550.0f));
            p.dr = 0.0f;
            // Rates are per second: with a life of 500 ms green changes by -0.5 / 0.5 = -1 and
            // blue and alpha by -2, so white ends at half green, no blue and zero alpha.
            p.dg = (0.5f - 1.0f) / (static_cast<f32>(p.lifeTime) * 0.001f);
            p.db = -1.0f / (static_cast<f32>(p.lifeTime) * 0.001f);
            p.da = p.db;
            particles.push_back(p);
        }
        for (size_t i = 0; i < particles.size();)
        {
            SPlain& p = particles[i];
            // Testing ms against the lifetime first keeps the unsigned subtraction from wrapping.
            // With a life of 500 and a step of 30, a particle goes once its age is 470 or more.
            if (ms >= p.lifeTime || p.age >= p.lifeTime - ms)
            {
                // The last particle fills the gap and i stays put, so the one moved in is still
                // stepped in this turn. Order is not kept.
                p = particles.back();
                particles.pop_back();
                continue;
            }
            p.age += ms;
            // Velocity changes before position, so the new velocity already moves the particle:
            // from rest at 100 per second squared, 0.03 s gives vy 3 and a move of 0.09.
            p.vx += p.ax * dt;
            p.vy += p.ay * dt;
            p.x += p.vx * dt;
            p.y += p.vy * dt;
            p.angle += p.angularVelocity * dt;
            p.r += p.dr * dt;
            p.g += p.dg * dt;
            p.b += p.db * dt;
            p.a += p.da * dt;
            if (p.scaleInLeft > 0.0f)
            {
                // Uses the time left before this step is subtracted. For 75 ms and a start scale
                // of 0.8 the steps give 0, then 0.32, and the third would give 0.64 but uses up
                // the time and is set to 0.8.
                p.scale = (1.0f - p.scaleInLeft / p.scaleInTime) * p.startScale;
                p.scaleInLeft -= static_cast<f32>(ms);
                if (p.scaleInLeft <= 0.0f)
                    p.scale = p.startScale;
            }
            else
                p.scale += p.scaleSpeed * dt;
            ++i;
        }
        for (size_t i = 0; i < particles.size(); ++i)
        {
            const SPlain& p = particles[i];
            const f32 half = p.scale * 0.5f * 16.0f;
            // The remainder of a negative angle is negative, so 360 is added before the second
            // modulo: -30 becomes 330, and 45 stays 45.
            const u32 degrees = static_cast<u32>(static_cast<s32>(p.angle) % 360 + 360) % 360u;
            const f32 sn = sines[degrees];
            const f32 cs = sines[(degrees + 90) % 360];
            // Two neighbouring corners are turned about the centre; the other two are their
            // negatives. With half 8 and no turn they are (-8, -8) and (8, -8).
            const f32 ax = -half * cs + half * sn, ay = -half * sn - half * cs;
            const f32 bx = half * cs + half * sn, by = half * sn - half * cs;
            // Clamped before the cast, because converting a negative float to unsigned is
            // undefined and colours can step past their end value. 0.5 becomes 127.
            auto channel = [](f32 v) { return static_cast<u32>(v <= 0.0f ? 0.0f : v >= 1.0f ? 255.0f : v * 255.0f); };
            const video::SColor color(channel(p.a), channel(p.r), channel(p.g), channel(p.b));
            video::SVertex* quad = &vertices[4 * i];
            quad[0].pos.x = p.x + ax, quad[0].pos.y = p.y + ay;
            quad[1].pos.x = p.x + bx, quad[1].pos.y = p.y + by;
            quad[2].pos.x = p.x - ax, quad[2].pos.y = p.y - ay;
            quad[3].pos.x = p.x - bx, quad[3].pos.y = p.y - by;
            for (u32 k = 0; k < 4; ++k)
                quad[k].color = color;
        }
    };
    for (u32 i = 0; i < 100; ++i)
        step(30);
    u64 stepped = 0;
    for (auto _ : state)
    {
        step(30);
        // Makes the vertex buffer count as used, so the quad writes cannot be removed as dead
        // stores.
        benchmark::DoNotOptimize(vertices.data());
        stepped += particles.size();
    }
    state.SetItemsProcessed(static_cast<s64>(stepped));
}
BENCHMARK(BM_FloorParticleStep);
// The strings repeat the function names under which BENCHMARK registers the two cases, so a
// renamed function needs its string changed too.
KETRA_FLOOR_RATIO("particle node step + quads", "BM_NodeStep", "BM_FloorParticleStep", 0.9);
} // namespace

KETRA_BENCHMARK_MAIN_WITH_RATIOS()
