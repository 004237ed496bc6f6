/*
 * Drives CTimer from a time source moved by hand, so elapsed times are exact without sleeping. The
 * source supplies real time; the timer's own clock takes up the difference on tick, unless a stop
 * is outstanding. The last test uses the default source and so only bounds how far real time
 * moves.
 */
#include <gtest/gtest.h>

#include "engine/core/RefPtr.h"
#include "engine/core/Timer.h"

using namespace ketra;
using namespace ketra::core;

namespace
{
struct TimerFixture : ::testing::Test
{
    TimerFixture() : source(core::adopt(new CManualTimerSource(1000))), timer(core::adopt(new CTimer(source.get()))) {}
    // One run call of the device: real time passes, then the timer ticks.
    void step(u32 ms)
    {
        source->advance(ms);
        timer->tick();
    }
    // Declared before the timer: members are built in this order, and the timer's constructor is
    // given source.get().
    core::ref_ptr<CManualTimerSource> source;
    core::ref_ptr<CTimer> timer;
};

TEST_F(TimerFixture, GameClockAdvancesOnTicksOnly)
{
    EXPECT_EQ(timer->getTime(), 0u);
    EXPECT_EQ(timer->getRealTime(), 1000u);
    step(16);
    EXPECT_EQ(timer->getTime(), 16u);
    source->advance(50);
    EXPECT_EQ(timer->getTime(), 16u) << "no tick, no change";
    EXPECT_EQ(timer->getTime(), 16u);
    EXPECT_EQ(timer->getRealTime(), 1066u);
    timer->tick();
    EXPECT_EQ(timer->getTime(), 66u);

    timer->setTime(5000);
    EXPECT_EQ(timer->getTime(), 5000u);
    step(10);
    EXPECT_EQ(timer->getTime(), 5010u);
}

TEST_F(TimerFixture, StopsNestAndTheClockResumesFromWhereItStopped)
{
    step(100);
    timer->stop();
    timer->stop();
    EXPECT_TRUE(timer->isStopped());
    step(500);
    EXPECT_EQ(timer->getTime(), 100u) << "stopped: virtual time does not advance";
    timer->start();
    EXPECT_TRUE(timer->isStopped()) << "stop, stop, start: still stopped";
    step(500);
    EXPECT_EQ(timer->getTime(), 100u);
    timer->start();
    EXPECT_FALSE(timer->isStopped());
    EXPECT_EQ(timer->getTime(), 100u) << "continues from the frozen time";
    step(30);
    EXPECT_EQ(timer->getTime(), 130u);

    // A start without a stop changes nothing; a later single stop still stops.
    timer->start();
    // A count of -1 here would let the next single stop bring it only to 0, leaving the clock
    // running.
    EXPECT_EQ(timer->getStopCount(), 0);
    step(20);
    EXPECT_EQ(timer->getTime(), 150u);
    timer->stop();
    step(20);
    EXPECT_EQ(timer->getTime(), 150u);
    EXPECT_TRUE(timer->isStopped());

    // Setting the time while stopped shows the new value at once.
    timer->setTime(7);
    EXPECT_EQ(timer->getTime(), 7u);
    timer->start();
    step(3);
    EXPECT_EQ(timer->getTime(), 10u);
}

TEST_F(TimerFixture, RealTimeWrapsWithoutDisturbingTheClock)
{
    // This is 0x10 below the 32-bit wrap, so a step of 0x20 ends at 0x10. setTime follows the jump
    // so that only the step counts.
    source->setRealTime(0xFFFFFFF0u);
    timer->setTime(0);
    step(0x20);
    EXPECT_EQ(timer->getTime(), 0x20u);
    EXPECT_EQ(timer->getRealTime(), 0x10u);
}

TEST(Timer, SystemSourceIsMonotonic)
{
    auto timer = core::adopt(new CTimer());
    const u32 first = timer->getRealTime();
    timer->tick();
    const u32 later = timer->getRealTime();
    // The unsigned difference stays right across a wrap, while a small step backwards would give a
    // huge value and fail.
    EXPECT_LE(later - first, 10000u);
    EXPECT_EQ(timer->getTime(), timer->getTime());
}
} // namespace
