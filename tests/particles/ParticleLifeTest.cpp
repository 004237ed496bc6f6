/*
 * Checks stepParticles, which ages, moves, turns, scales and colours an array of particles and
 * removes those whose life is over. The tests fill a ParticleArray by hand, step it by a number of
 * milliseconds and compare the result with values worked out beforehand. Rates are per second, so
 * a step of 500 multiplies them by 0.5.
 */
#include <gtest/gtest.h>

#include "engine/particles/Particle.h"

namespace ketra::scene::test
{
namespace
{
SParticle particle(u32 lifeTime)
{
    SParticle p;
    p.lifeTime = lifeTime;
    p.color = video::SColorf(1.0f, 1.0f, 1.0f, 1.0f);
    return p;
}

core::array<video::SColor> colorList(std::initializer_list<u32> argb)
{
    core::array<video::SColor> colors;
    for (u32 c : argb)
        colors.push_back(video::SColor(c));
    return colors;
}

TEST(ParticleLife, MovesWithTheNewVelocityAndTurns)
{
    ParticleArray particles;
    SParticle p = particle(10000);
    p.position = {10.0f, 20.0f};
    p.velocity = {100.0f, 0.0f};
    p.acceleration = {0.0f, 50.0f};
    p.angularVelocity = 90.0f;
    p.angularAcceleration = 10.0f;
    particles.push_back(p);
    // Speeds are updated before they are used: the y velocity becomes 50 * 0.5 = 25, and y moves
    // by 25 * 0.5 to 32.5. Turning goes the same way, 90 + 5 = 95 and 95 * 0.5 = 47.5.
    stepParticles(particles, 500, core::array<video::SColor>());
    ASSERT_EQ(particles.size(), 1u);
    const SParticle& q = particles[0];
    EXPECT_EQ(q.age, 500u);
    EXPECT_EQ(q.velocity, core::vector2df(100.0f, 25.0f));
    EXPECT_EQ(q.position, core::vector2df(60.0f, 32.5f));
    EXPECT_EQ(q.angularVelocity, 95.0f);
    EXPECT_EQ(q.angle, 47.5f);
}

TEST(ParticleLife, DeadParticlesAreReplacedByTheLastWhichStillSteps)
{
    ParticleArray particles;
    SParticle a = particle(100);
    a.position = {1.0f, 0.0f};
    SParticle b = particle(1000);
    b.position = {2.0f, 0.0f};
    b.velocity = {10.0f, 0.0f};
    SParticle c = particle(1000);
    c.position = {3.0f, 0.0f};
    c.velocity = {10.0f, 0.0f};
    SParticle d = particle(150);
    d.position = {4.0f, 0.0f};
    for (const SParticle& p : {a, b, c, d})
        particles.push_back(p);
    // a jumps past its life and d ends exactly on it: c fills a's slot and
    // is stepped there, once, like b.
    stepParticles(particles, 150, core::array<video::SColor>());
    ASSERT_EQ(particles.size(), 2u);
    // c started at x 3 and gained 10 * 0.15 = 1.5; a second step in the same call would give 6.
    EXPECT_EQ(particles[0].position, core::vector2df(4.5f, 0.0f));
    EXPECT_EQ(particles[0].age, 150u);
    EXPECT_EQ(particles[1].position, core::vector2df(3.5f, 0.0f));
    EXPECT_EQ(particles[1].age, 150u);

    // A step long enough to wrap an age still ends the particle.
    SParticle old = particle(0xFFFFFFF0u);
    // 0xFFFFFFE0 + 0x20 wraps to 0, which looks like a new particle, though only 0x10 ms of life
    // were left.
    old.age = 0xFFFFFFE0u;
    particles.clear();
    particles.push_back(old);
    stepParticles(particles, 0x20u, core::array<video::SColor>());
    EXPECT_EQ(particles.size(), 0u);
    SParticle newborn = particle(0);
    particles.push_back(newborn);
    // Age 0 already equals a life of 0, so the particle ends even in a step of no time.
    stepParticles(particles, 0, core::array<video::SColor>());
    EXPECT_EQ(particles.size(), 0u);
}

TEST(ParticleLife, ColourFollowsTheGradientOrItsSpeed)
{
    struct Case
    {
        core::array<video::SColor> colors;
        u32 ms;           // one step of a particle living 1000 ms
        video::SColor expected;
    };
    // A quarter of the way from white gives 255 * 0.75 = 191.25, cut to BF. With three colours,
    // 750 ms is 1.5 segments in, halfway between the second and third, and 127.5 is cut to 7F.
    const Case cases[] = {
        // White to black: a quarter of the life is three quarters white.
        {colorList({0xFFFFFFFFu, 0xFF000000u}), 250, video::SColor(0xFFBFBFBFu)},
        // Three colours: the first half blends the first two.
        {colorList({0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu}), 250, video::SColor(0xFF7F7F00u)},
        {colorList({0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu}), 750, video::SColor(0xFF007F7Fu)},
        // One entry is ignored: the colour runs at its speed.
        {colorList({0xFF00FF00u}), 500, video::SColor(0x7F7F7F7Fu)},
        {colorList({}), 500, video::SColor(0x7F7F7F7Fu)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ms);
        ParticleArray particles;
        SParticle p = particle(1000);
        p.colorSpeed = video::SColorf(-1.0f, -1.0f, -1.0f, -1.0f);
        particles.push_back(p);
        stepParticles(particles, c.ms, c.colors);
        ASSERT_EQ(particles.size(), 1u);
        EXPECT_EQ(particles[0].color.toSColor().color, c.expected.color);
    }
}

TEST(ParticleLife, ScalesInOneStepBehindThenLinearly)
{
    ParticleArray particles;
    SParticle p = particle(10000);
    p.scale = 1.0f;
    p.startScale = 1.0f;
    p.scaleInTime = 200.0f;
    p.scaleInTimeLeft = 200.0f;
    p.scaleSpeed = 2.0f;
    particles.push_back(p);
    // The scale follows the time left before the step: 200, 150 and 100 ms give 0, 0.25 and 0.5.
    // The fourth step uses up the last 50 ms and jumps to the full start scale; after that 2 *
    // 0.05 = 0.1 is added per step.
    const f32 expected[] = {0.0f, 0.25f, 0.5f, 1.0f, 1.1f, 1.2f};
    for (f32 scale : expected)
    {
        stepParticles(particles, 50, core::array<video::SColor>());
        EXPECT_FLOAT_EQ(particles[0].scale, scale);
    }
}
} // namespace
} // namespace ketra::scene::test
