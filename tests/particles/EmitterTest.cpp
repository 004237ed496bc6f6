/*
 * Checks how point and rectangle emitters turn elapsed milliseconds into particles, which random
 * values they draw and in what order, and how emitters are created, cloned, scheduled and set by
 * property name. The emission tests hand a new emitter to an SEmitterRig, set its ranges, call
 * update and read the rig's particle array. SRandomTwin repeats the expected draws next to the
 * emitter, and inStep then shows whether both took the same number. A twin is therefore made
 * before the update it follows, and its calls must keep the emitter's order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/MathUtil.h"
#include "engine/core/PropertyContainer.h"
#include "engine/core/PropertyDataValues.h"
#include "engine/core/RefPtr.h"
#include "engine/core/TaskScheduler.h"
#include "engine/particles/EmitterFactory.h"
#include "engine/particles/PointEmitter.h"
#include "engine/particles/RectangleEmitter.h"
#include "tests/particles/ParticleTestSupport.h"

namespace ketra::scene::test
{
namespace
{
// The result carries its creating reference, so it goes straight into a rig or into core::adopt.
// An empty content reference is enough because the tests set the ranges in code.
CPointEmitter* newPoint()
{
    return new CPointEmitter(content::SContentRef());
}

// Same ownership as newPoint: the receiver takes over the creating reference.
CRectangleEmitter* newRectangle()
{
    return new CRectangleEmitter(content::SContentRef());
}

// Ten particles per second cost 100 ms each. Steps of 30 ms reach 120 at step 3, which pays for
// one and leaves 20; step 6 reaches 110, which pays for the second and leaves 10.
TEST(ParticleEmitter, RateAccumulatesTimeAndCarriesTheRest)
{
    SEmitterRig rig(newPoint());
    // Equal bounds fix the rate, so the expected counts do not depend on chance.
    rig.emitter->setPPSRange(core::vector2df(10.0f, 10.0f));
    const u32 expected[] = {0, 0, 0, 1, 1, 1, 2};
    for (u32 step = 0; step < 7; ++step)
    {
        EXPECT_TRUE(rig.emitter->update(30));
        EXPECT_EQ(rig.particles.size(), expected[step]) << "step " << step;
    }
    // 210 ms paid for two particles; 10 ms carry over.
    EXPECT_FLOAT_EQ(rig.emitter->getAccumulator(), 10.0f);
}

// Relies on the default rate, which gives ten particles for 1000 ms, and on the rig's array having
// 500 places.
TEST(ParticleEmitter, LongStepEmitsAtOnceAndDropsWhatDoesNotFit)
{
    SEmitterRig rig(newPoint());
    EXPECT_TRUE(rig.emitter->update(1000));
    EXPECT_EQ(rig.particles.size(), 10u);

    // 495 of 500 places taken: five are added, the time of the other five
    // is spent all the same and the array is never grown.
    SEmitterRig full(newPoint());
    // Marks 495 places as used without emitting anything, so only five are free for the next
    // update.
    full.particles.set_used(495);
    EXPECT_TRUE(full.emitter->update(1000));
    EXPECT_EQ(full.particles.size(), 500u);
    EXPECT_EQ(full.particles.allocated_size(), 500u);
    EXPECT_FLOAT_EQ(full.emitter->getAccumulator(), 0.0f);
    // A full array is no reason to end the task: update still answers true and the size stays at
    // 500.
    EXPECT_TRUE(full.emitter->update(1000));
    EXPECT_EQ(full.particles.size(), 500u);
}

// A rectangle emitter is used because each particle would cost it a draw for the side, so an
// unwanted emission would also show up in the twin.
TEST(ParticleEmitter, RatesThatEmitNothing)
{
    struct Case
    {
        core::vector2df pps;
        // True where the bounds differ: the rate is then drawn again in each update, even though
        // no value from -10 to 0 can emit.
        bool drawsRate;
    };
    const Case cases[] = {
        {{0.0f, 0.0f}, false},  // no draw, infinite interval
        {{-5.0f, -5.0f}, false}, // a negative rate emits nothing either
        {{-10.0f, 0.0f}, true},
    };
    for (const Case& c : cases)
    {
        // Puts the lower rate bound into a failure message, which tells the cases apart.
        SCOPED_TRACE(c.pps.x);
        SEmitterRig rig(newRectangle());
        rig.emitter->setPPSRange(c.pps);
        SRandomTwin twin;
        for (u32 i = 0; i < 5; ++i)
            EXPECT_TRUE(rig.emitter->update(1000));
        EXPECT_EQ(rig.particles.size(), 0u);
        // The time keeps adding up.
        EXPECT_FLOAT_EQ(rig.emitter->getAccumulator(), 5000.0f);
        // Replays one rate draw for each of the five updates. For equal bounds the twin draws
        // nothing, and inStep then proves that the emitter drew nothing either.
        if (c.drawsRate)
            for (u32 i = 0; i < 5; ++i)
                twin.range(c.pps);
        EXPECT_TRUE(twin.inStep());
    }
}

// Covers the ways out of a scheduler: update answering false, an explicit removal, and the owner
// letting go of its reference first.
TEST(ParticleEmitter, WithoutParticleArrayTheTaskEnds)
{
    auto emitter = core::adopt<CPointEmitter>(newPoint());
    EXPECT_FALSE(emitter->update(30));

    // In a scheduler, answering false takes it out.
    auto scheduler = core::adopt(new core::CTaskScheduler());
    EXPECT_TRUE(emitter->setTaskScheduler(scheduler.get()));
    EXPECT_EQ(emitter->getScheduler(), scheduler.get());
    // The scheduler runs the emitter's update, gets false because no particle array was set, and
    // clears the emitter's link to it.
    scheduler->update(30);
    EXPECT_EQ(emitter->getScheduler(), nullptr);

    emitter->setTaskScheduler(scheduler.get());
    emitter->removeFromScheduler();
    EXPECT_EQ(emitter->getScheduler(), nullptr);
    // Attached once more so that the scheduler holds a reference of its own when the test gives up
    // the local one.
    emitter->setTaskScheduler(scheduler.get());
    emitter.reset(); // leaves the scheduler with the scheduler's reference
    scheduler->update(30);
    // The emitter can no longer be asked through the local pointer, so the scheduler's task count
    // shows that it was taken out.
    EXPECT_EQ(scheduler->getTaskCount(), 0u);
}

// Equal bounds return the bound itself and leave the generator untouched. The draw counts in the
// other tests depend on this rule.
TEST(ParticleEmitter, RandomInRangeDrawsOnlyForUnequalBounds)
{
    SRandomTwin twin;
    EXPECT_EQ(randomInRange(3.5f, 3.5f), 3.5f);
    EXPECT_TRUE(twin.inStep());
    // Bounds in falling order are accepted and still give a value between them, here from 2 to 10.
    const f32 reversed = randomInRange(core::vector2df(10.0f, 2.0f));
    // The twin gets the bounds in the same falling order, since swapping them could map the same
    // draw to another value.
    EXPECT_EQ(reversed, twin.range(10.0f, 2.0f));
    EXPECT_GE(reversed, 2.0f);
    EXPECT_LE(reversed, 10.0f);
    EXPECT_TRUE(twin.inStep());
}

// With no range set, only the life time varies. The default radius is zero, so each particle
// starts exactly at the emission position.
TEST(ParticleEmitter, PointEmitterDefaultsStartStillWhiteParticles)
{
    SEmitterRig rig(newPoint());
    rig.emitter->setEmissionPosition(core::vector2df(12.0f, -7.0f));
    rig.emitter->update(1000);
    // Stops here on a wrong count, because the loop below would pass without checking anything if
    // the array were empty.
    ASSERT_EQ(rig.particles.size(), 10u);
    for (const SParticle& p : rig.particles)
    {
        EXPECT_EQ(p.position, core::vector2df(12.0f, -7.0f));
        EXPECT_EQ(p.velocity, core::vector2df(0.0f, 0.0f));
        EXPECT_EQ(p.acceleration, core::vector2df(0.0f, 0.0f));
        EXPECT_EQ(p.angle, 0.0f);
        EXPECT_EQ(p.angularVelocity, 0.0f);
        EXPECT_EQ(p.color, video::SColorf(1.0f, 1.0f, 1.0f, 1.0f));
        EXPECT_EQ(p.colorSpeed, video::SColorf(0.0f, 0.0f, 0.0f, 0.0f));
        EXPECT_EQ(p.scale, 1.0f);
        EXPECT_EQ(p.scaleSpeed, 0.0f);
        EXPECT_EQ(p.scaleInTime, 0.0f);
        // The 1000 ms step pays for the particles but does not age them: they start at 0.
        EXPECT_EQ(p.age, 0u);
        EXPECT_GE(p.lifeTime, 2000u);
        EXPECT_LE(p.lifeTime, 3000u);
    }
}

// Gives nearly every value a range with unequal bounds and replays the draws one by one. Adding,
// removing or moving a draw in the emitter shifts the values after it and fails here.
TEST(ParticleEmitter, PointEmitterDrawsItsValuesInOrder)
{
    SEmitterRig rig(newPoint());
    CPointEmitter* point = static_cast<CPointEmitter*>(rig.emitter.get());
    point->setPPSRange(core::vector2df(3.0f, 7.0f));
    point->setLifeTimeRange(core::vector2df(1000.0f, 3000.0f));
    point->setRadiusRange(core::vector2df(2.0f, 6.0f));
    point->setEmissionPosition(core::vector2df(100.0f, 50.0f));
    SEmitterStartValues& s = point->getStartValues();
    s.velocityXRange = {10.0f, 20.0f};
    s.velocityYRange = {-5.0f, 5.0f};
    s.velocityRotationAngleRange = {0.0f, 90.0f};
    s.accelerationXRange = {1.0f, 2.0f};
    s.accelerationYRange = {3.0f, 4.0f};
    s.angleRange = {0.0f, 360.0f};
    s.angVelocityRange = {-10.0f, 10.0f};
    s.colorStart = video::SColor(0xFF0000FFu);
    s.colorEnd = video::SColor(0x00FF0000u);
    // Unlike the ranges above, this pair is the scale at the start and at the end of the life. It
    // costs no draw.
    s.scaleRange = {2.0f, 0.0f};
    s.startScaleTimeRange = {100.0f, 200.0f};

    SRandomTwin twin;
    point->update(1000);
    const f32 pps = twin.range(3.0f, 7.0f);
    // Divides by the interval as the rate test does, instead of truncating the rate directly. A
    // drawn rate of 5.5 gives an interval of about 181.8 ms and five whole particles.
    const u32 count = static_cast<u32>(1000.0f / (1000.0f / pps));
    ASSERT_EQ(rig.particles.size(), count);
    ASSERT_GT(count, 0u);
    for (u32 i = 0; i < count; ++i)
    {
        SCOPED_TRACE(i);
        const SParticle& p = rig.particles[i];
        // The radius comes first and the direction second, then the life time; the start values
        // follow after these three.
        const f32 r = twin.range(2.0f, 6.0f);
        // The direction is a whole degree from 0 to 359, taken from the raw generator value and
        // not through range.
        const u32 a = twin.mwc() % 360u;
        const u32 life = static_cast<u32>(twin.range(1000.0f, 3000.0f));
        EXPECT_EQ(p.lifeTime, life);
        // The table holds sines by degree, so the cosine is read 90 places further on. For a = 300
        // the index wraps to 30, and the sine of 30 degrees is the cosine of 300.
        EXPECT_EQ(p.position, core::vector2df(100.0f + r * core::sinTable[(a + 90) % 360], 50.0f + r * core::sinTable[a]));
        core::vector2df velocity(twin.range(10.0f, 20.0f), twin.range(-5.0f, 5.0f));
        // The rotation is rounded to the nearest whole degree before use: 44.6 becomes floor(45.1)
        // = 45.
        velocity.rotateBy(static_cast<s32>(std::floor(twin.range(0.0f, 90.0f) + 0.5f)));
        EXPECT_EQ(p.velocity, velocity);
        EXPECT_EQ(p.acceleration, core::vector2df(twin.range(1.0f, 2.0f), twin.range(3.0f, 4.0f)));
        EXPECT_EQ(p.angle, twin.range(0.0f, 360.0f));
        EXPECT_EQ(p.angularVelocity, twin.range(-10.0f, 10.0f));
        EXPECT_EQ(p.angularAcceleration, 0.0f);
        // Blue to transparent red over the life.
        EXPECT_EQ(p.color, video::SColorf(0.0f, 0.0f, 1.0f, 1.0f));
        // Life times are in milliseconds, while the speeds compared below are per second.
        const f32 seconds = static_cast<f32>(life) * 0.001f;
        // Each channel's speed is end minus start, divided by the life. With a life of 2000 ms red
        // rises by 0.5 per second while blue and alpha fall by 0.5.
        EXPECT_EQ(p.colorSpeed, video::SColorf(1.0f / seconds, 0.0f, -1.0f / seconds, -1.0f / seconds));
        EXPECT_EQ(p.scale, 2.0f);
        EXPECT_EQ(p.startScale, 2.0f);
        // The scale-in time is the last draw of a particle, so the next pass of the loop begins
        // with a radius again.
        const f32 scaleIn = twin.range(100.0f, 200.0f);
        EXPECT_EQ(p.scaleInTime, scaleIn);
        EXPECT_EQ(p.scaleInTimeLeft, scaleIn);
        // The shrinking is spread over what remains after the scale-in. A life of 2100 ms with a
        // scale-in of 100 ms leaves 2 seconds, so the speed is -1 per second. The ranges chosen
        // keep that rest at 800 ms or more.
        EXPECT_EQ(p.scaleSpeed, -2.0f / ((static_cast<f32>(life) - scaleIn) * 0.001f));
    }
    EXPECT_TRUE(twin.inStep());
}

// Each block isolates one special case with its own rig, mostly by using equal bounds so that a
// draw can come only from the value under test.
TEST(ParticleEmitter, PointEmitterShapeCases)
{
    // RadiusRange (0, 0) draws no direction; (5, 5) draws the direction but
    // not the radius.
    {
        SEmitterRig rig(newPoint());
        SRandomTwin twin;
        // One particle per 1000 ms update, with rate and life time fixed, leaves the shape as the
        // only possible source of draws.
        rig.emitter->setPPSRange({1.0f, 1.0f});
        rig.emitter->setLifeTimeRange({500.0f, 500.0f});
        rig.emitter->update(1000);
        EXPECT_TRUE(twin.inStep());
        static_cast<CPointEmitter*>(rig.emitter.get())->setRadiusRange({5.0f, 5.0f});
        rig.emitter->update(1000);
        // Stands for the single direction draw of the one particle emitted by the second update.
        twin.mwc();
        EXPECT_TRUE(twin.inStep());
    }
    // A fixed radius and speed with a drawn rotation: every particle starts
    // 50 pixels out and flies at 100 pixels per second.
    {
        SEmitterRig rig(newPoint());
        CPointEmitter* point = static_cast<CPointEmitter*>(rig.emitter.get());
        point->setRadiusRange({50.0f, 50.0f});
        point->getStartValues().velocityXRange = {100.0f, 100.0f};
        point->getStartValues().velocityRotationAngleRange = {0.0f, 360.0f};
        point->setPPSRange({100.0f, 100.0f});
        point->update(1000);
        ASSERT_EQ(rig.particles.size(), 100u);
        for (const SParticle& p : rig.particles)
        {
            // The distance is measured from the origin because the emission position keeps its
            // default. The tolerance allows for rounding in the sine table products.
            EXPECT_NEAR(std::sqrt(p.position.x * p.position.x + p.position.y * p.position.y), 50.0f, 1e-3f);
            EXPECT_NEAR(std::sqrt(p.velocity.x * p.velocity.x + p.velocity.y * p.velocity.y), 100.0f, 1e-3f);
        }
    }
    // A rotation range of (-0.4, -0.4) rounds to 0 degrees without a draw;
    // a scale-in time not below the life becomes 0.
    {
        SEmitterRig rig(newPoint());
        CPointEmitter* point = static_cast<CPointEmitter*>(rig.emitter.get());
        point->getStartValues().velocityXRange = {30.0f, 30.0f};
        // Rounding gives floor(-0.4 + 0.5) = floor(0.1) = 0, so the velocity must stay exactly
        // (30, 0).
        point->getStartValues().velocityRotationAngleRange = {-0.4f, -0.4f};
        // The scale-in of 500 ms exceeds the life of 300 ms set below, which is the case that
        // resets it to 0.
        point->getStartValues().startScaleTimeRange = {500.0f, 500.0f};
        point->getStartValues().scaleRange = {1.0f, 0.0f};
        point->getStartValues().scaleVariation = 0.5f;
        point->setLifeTimeRange({300.0f, 300.0f});
        point->setPPSRange({1.0f, 1.0f});
        SRandomTwin twin;
        point->update(1000);
        // Also shows that the scale variation of 0.5 took no draw.
        EXPECT_TRUE(twin.inStep());
        ASSERT_EQ(rig.particles.size(), 1u);
        EXPECT_EQ(rig.particles[0].velocity, core::vector2df(30.0f, 0.0f));
        EXPECT_EQ(rig.particles[0].scaleInTime, 0.0f);
        // Shrinks from 1 to 0 over its life; the variation does nothing here.
        EXPECT_EQ(rig.particles[0].scale, 1.0f);
        // With the scale-in dropped, the whole life of 0.3 seconds is used for the change from 1
        // to 0, about -3.33 per second.
        EXPECT_FLOAT_EQ(rig.particles[0].scaleSpeed, -1.0f / 0.3f);
    }
}

// The two ranges give the inner and outer half sizes of a frame around the emission position: 90
// to 100 across and 40 to 50 up and down.
TEST(ParticleEmitter, RectangleEmitterStartsInTheFrame)
{
    SEmitterRig rig(newRectangle());
    CRectangleEmitter* rectangle = static_cast<CRectangleEmitter*>(rig.emitter.get());
    rectangle->setXRange({90.0f, 100.0f});
    rectangle->setYRange({40.0f, 50.0f});
    // 400 particles are enough to expect every side to occur and still fit into the 500 places of
    // the array.
    rectangle->setPPSRange({400.0f, 400.0f});
    rectangle->setEmissionPosition({1000.0f, 2000.0f});
    SRandomTwin twin;
    rectangle->update(1000);
    ASSERT_EQ(rig.particles.size(), 400u);
    u32 sides[4] = {0, 0, 0, 0};
    for (const SParticle& p : rig.particles)
    {
        // Drawn in this order: side, x, y, then the life time.
        const u32 side = twin.mwc() & 3u;
        ++sides[side];
        f32 x = 0.0f;
        f32 y = 0.0f;
        switch (side)
        {
        // Sides 0 and 2 span the full outer width and sides 1 and 3 the full outer height, so the
        // corners can be reached from two sides.
        case 0: x = twin.range(-100.0f, 100.0f); y = twin.range(40.0f, 50.0f); break;
        case 1: x = twin.range(90.0f, 100.0f); y = twin.range(-50.0f, 50.0f); break;
        // The sign is changed after the draw. Drawing from -50 to -40 instead would map the same
        // random number to a different place.
        case 2: x = twin.range(-100.0f, 100.0f); y = -twin.range(40.0f, 50.0f); break;
        default: x = -twin.range(90.0f, 100.0f); y = twin.range(-50.0f, 50.0f); break;
        }
        // The value is not needed, but the draw must be taken or the twin would fall behind before
        // the next particle's side.
        twin.range(2000.0f, 3000.0f);
        EXPECT_EQ(p.position, core::vector2df(1000.0f + x, 2000.0f + y));
        const f32 dx = std::fabs(p.position.x - 1000.0f);
        const f32 dy = std::fabs(p.position.y - 2000.0f);
        EXPECT_TRUE(dx <= 100.0f && dy <= 50.0f);
        // Inside the outer edge, a point must also lie beyond the inner edge on at least one axis.
        // An offset of (30, 45) passes through its y value; (30, 20) would be in the hole.
        EXPECT_TRUE(dx >= 90.0f || dy >= 40.0f);
    }
    EXPECT_TRUE(twin.inStep());
    for (u32 count : sides)
        EXPECT_GT(count, 0u);
}

// Takes the frame down to a point and then to a line, the shapes that result when one or both
// ranges keep their zero defaults.
TEST(ParticleEmitter, RectangleEmitterEdgeShapesAndScaleVariation)
{
    // No frame: only the side and the life time are drawn.
    {
        SEmitterRig rig(newRectangle());
        rig.emitter->setPPSRange({3.0f, 3.0f});
        SRandomTwin twin;
        rig.emitter->update(1000);
        ASSERT_EQ(rig.particles.size(), 3u);
        for (const SParticle& p : rig.particles)
        {
            EXPECT_EQ(p.position, core::vector2df(0.0f, 0.0f));
            // The side is drawn even for a point. The zero bounds of x and y are equal and so cost
            // nothing.
            twin.mwc();
            twin.range(2000.0f, 3000.0f);
        }
        EXPECT_TRUE(twin.inStep());
    }
    // A line: sides 1 and 3 sit on the horizontal line, 0 and 2 anywhere
    // along it, always at y = 0.  Start scales spread around 1 and reach 1
    // at death.
    {
        SEmitterRig rig(newRectangle());
        CRectangleEmitter* rectangle = static_cast<CRectangleEmitter*>(rig.emitter.get());
        // The y range stays at (0, 0), which flattens the frame to a line from -100 to 100.
        rectangle->setXRange({0.0f, 100.0f});
        rectangle->getStartValues().scaleVariation = 0.25f;
        rectangle->setPPSRange({200.0f, 200.0f});
        rectangle->update(1000);
        ASSERT_EQ(rig.particles.size(), 200u);
        // Both starting values lie outside the allowed 0.75 to 1.25, so the first particle
        // replaces them.
        f32 lowest = 2.0f;
        f32 highest = 0.0f;
        for (const SParticle& p : rig.particles)
        {
            EXPECT_EQ(p.position.y, 0.0f);
            EXPECT_LE(std::fabs(p.position.x), 100.0f);
            EXPECT_GE(p.startScale, 0.75f);
            EXPECT_LE(p.startScale, 1.25f);
            EXPECT_EQ(p.scale, p.startScale);
            // Follows the scale to the end of the life. A start of 0.8 with 2500 ms to live needs
            // 0.08 per second, and 0.8 + 0.08 * 2.5 = 1.
            EXPECT_NEAR(p.startScale + p.scaleSpeed * static_cast<f32>(p.lifeTime) * 0.001f, 1.0f, 1e-5f);
            lowest = std::fmin(lowest, p.startScale);
            highest = std::fmax(highest, p.startScale);
        }
        // Among 200 particles some must come near both limits, which shows that the variation
        // works in both directions.
        EXPECT_LT(lowest, 0.8f);
        EXPECT_GT(highest, 1.2f);
    }
}

// Names are case sensitive, and the base class name, like an unknown or empty one, gives null
// instead of an emitter.
TEST(ParticleEmitter, FactoryCreatesByExactName)
{
    auto factory = core::adopt(new CEmitterFactory());
    struct Case
    {
        const char* name;
        TypeId type; // -1: nothing
    };
    const Case cases[] = {
        {"PointEmitter", 1}, {"RectangleEmitter", 2}, {"BaseEmitter", -1}, {"pointemitter", -1}, {"", -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto emitter = core::adopt(factory->createEmitter(w(c.name), content::SContentRef(nullptr, w("fx.xml"))));
        if (c.type < 0)
        {
            EXPECT_EQ(emitter.get(), nullptr);
            continue;
        }
        ASSERT_NE(emitter.get(), nullptr);
        EXPECT_EQ(emitter->getTypeId(), c.type);
        // Type 0 is not the emitter's own id, which is 1 or 2, so this checks the inherited type
        // as well.
        EXPECT_TRUE(emitter->isOfType(0));
        EXPECT_EQ(emitter->getClassName(), w(c.name));
        EXPECT_EQ(emitter->getContentName(), w("fx.xml"));
        EXPECT_EQ(emitter->getContentType(), content::CT_PARTICLE_EMITTER);
        // The factory keeps no reference to what it creates: the one count belongs to the adopted
        // pointer.
        EXPECT_EQ(emitter->getReferenceCount(), 1);
    }
    // The first creator of a name stays; a removed name creates nothing.
    factory->registerEmitterType(u"PointEmitter", [](const content::SContentRef& ref) -> CBaseEmitter* {
        return new CRectangleEmitter(ref);
    });
    auto point = core::adopt(factory->createEmitter(u"PointEmitter", content::SContentRef()));
    // The creator registered second would have made a rectangle emitter of type 2, so 1 proves
    // that it was ignored.
    EXPECT_EQ(point->getTypeId(), 1);
    point.reset();
    factory->unregisterEmitterType(u"PointEmitter");
    EXPECT_EQ(factory->createEmitter(u"PointEmitter", content::SContentRef()), nullptr);
}

// Settings are copied, while the accumulated time, the particle array and the emission position
// start afresh in the clone.
TEST(ParticleEmitter, ClonesCopyValuesButNotTheirWork)
{
    SEmitterRig rig(newRectangle());
    CRectangleEmitter* source = static_cast<CRectangleEmitter*>(rig.emitter.get());
    source->setName("sparks");
    source->setXRange({1.0f, 2.0f});
    source->setYRange({3.0f, 4.0f});
    source->setPPSRange({7.0f, 7.0f});
    source->setLifeTimeRange({10.0f, 20.0f});
    core::array<video::SColor> colors;
    colors.push_back(video::SColor(0xFF00FF00u));
    source->setColorsRange(colors);
    source->getStartValues().colorVariation = 0.5f;
    source->setEmissionPosition({9.0f, 9.0f});
    // At 7 particles per second one costs about 143 ms, so 100 ms emit nothing and stay in the
    // accumulator. Without that rest the zero check on the clone would prove nothing.
    source->update(100);
    ASSERT_GT(source->getAccumulator(), 0.0f);

    auto clone = core::adopt(dynamic_cast<CBaseEmitter*>(source->cloneContent()));
    ASSERT_NE(clone.get(), nullptr);
    EXPECT_EQ(clone->getTypeId(), 2);
    // The clone comes with a single reference, which adopt takes over.
    EXPECT_EQ(clone->getReferenceCount(), 1);
    CRectangleEmitter* copy = static_cast<CRectangleEmitter*>(clone.get());
    EXPECT_EQ(copy->getName(), core::stringc("sparks"));
    EXPECT_EQ(copy->getXRange(), core::vector2df(1.0f, 2.0f));
    EXPECT_EQ(copy->getYRange(), core::vector2df(3.0f, 4.0f));
    EXPECT_EQ(copy->getPPSRange(), core::vector2df(7.0f, 7.0f));
    EXPECT_EQ(copy->getLifeTimeRange(), core::vector2df(10.0f, 20.0f));
    EXPECT_EQ(copy->getColorsRange(), colors);
    EXPECT_EQ(copy->getStartValues().colorVariation, 0.5f);
    EXPECT_EQ(copy->getAccumulator(), 0.0f);
    EXPECT_EQ(copy->getParticles(), nullptr);
    EXPECT_EQ(copy->getEmissionPosition(), core::vector2df(0.0f, 0.0f));
    // A copy from another class takes the shared values only.
    auto point = core::adopt(newPoint());
    // The name crosses from the rectangle to the point emitter, but the start values do not,
    // although both classes have them: the variation stays 0 and not 0.5.
    point->copyFrom(copy);
    EXPECT_EQ(point->getName(), core::stringc("sparks"));
    EXPECT_EQ(point->getStartValues().colorVariation, 0.0f);
}

// Fixes the names and the order of the descriptors, then checks reading and writing through them.
TEST(ParticleEmitter, PropertyDescriptorsByName)
{
    auto point = core::adopt<CPointEmitter>(newPoint());
    auto rectangle = core::adopt<CRectangleEmitter>(newRectangle());
    const char* shared[] = {"VelocityXRange", "VelocityYRange", "VelocityRotationAngleRange", "AccelXRange",
                            "AccelYRange",    "AngleRange",     "AngVelocityRange",           "ColorStart",
                            "ColorEnd",       "ColorVariation", "ScaleRange",                 "ScaleVariation",
                            "StartScaleTimeRange"};
    const PropertyDescriptorList& pointList = point->getPropertyDescriptors();
    const PropertyDescriptorList& rectangleList = rectangle->getPropertyDescriptors();
    // Three base properties come first, then the class's own (one for the point, two for the
    // rectangle), then the 13 shared start values: 17 and 18 in all.
    ASSERT_EQ(pointList.size(), 3u + 1u + 13u);
    ASSERT_EQ(rectangleList.size(), 3u + 2u + 13u);
    const char* base[] = {"Name", "PPSRange", "LifeTimeRange"};
    for (u32 i = 0; i < 3; ++i)
    {
        EXPECT_EQ(pointList[i].name, core::stringc(base[i]));
        EXPECT_EQ(rectangleList[i].name, core::stringc(base[i]));
    }
    EXPECT_EQ(pointList[3].name, core::stringc("RadiusRange"));
    EXPECT_EQ(rectangleList[3].name, core::stringc("XRange"));
    EXPECT_EQ(rectangleList[4].name, core::stringc("YRange"));
    for (u32 i = 0; i < 13; ++i)
    {
        // The shared block starts after the class's own entries, at index 4 for the point and 5
        // for the rectangle.
        EXPECT_EQ(pointList[4 + i].name, core::stringc(shared[i]));
        EXPECT_EQ(rectangleList[5 + i].name, core::stringc(shared[i]));
    }

    // Setters store the value; a value of another type stores zero; the
    // Name takes the text of any value.
    EXPECT_TRUE(point->setPropertyByName("AccelXRange", CPropertyDataVector2d::create({4.0f, 5.0f})));
    EXPECT_EQ(point->getStartValues().accelerationXRange, core::vector2df(4.0f, 5.0f));
    // The property is registered under the shorter name AccelXRange, and an unknown name answers
    // false.
    EXPECT_FALSE(point->setPropertyByName("AccelerationXRange", CPropertyDataVector2d::create({1.0f, 1.0f})));
    // True means that the name was found, not that the type fitted: the integer 3 replaces the
    // rate with (0, 0).
    EXPECT_TRUE(point->setPropertyByName("PPSRange", CPropertyDataInt::create(3)));
    EXPECT_EQ(point->getPPSRange(), core::vector2df(0.0f, 0.0f));
    EXPECT_TRUE(point->setPropertyByName("Name", CPropertyDataInt::create(42)));
    EXPECT_EQ(point->getName(), core::stringc("42"));
    EXPECT_TRUE(rectangle->setPropertyByName("ColorStart", CPropertyDataFloat::create(1.0f)));
    EXPECT_EQ(rectangle->getStartValues().colorStart, video::SColor(0u));
    EXPECT_TRUE(rectangle->setPropertyByName("ScaleVariation", CPropertyDataFloat::create(0.25f)));
    // Values are compared by their text, so the test does not depend on which object the getter
    // returns.
    EXPECT_EQ(rectangle->getPropertyByName("ScaleVariation")->toString(), CPropertyDataFloat(0.25f).toString());
    EXPECT_EQ(rectangle->getPropertyByName("YRange")->toString(), CPropertyDataVector2d({0.0f, 0.0f}).toString());
    point.reset();
}
} // namespace
} // namespace ketra::scene::test
