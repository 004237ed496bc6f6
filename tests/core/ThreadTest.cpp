/*
 * Checks CThread with both ways of giving it work: a function pointer with an argument, and a
 * derived class that overrides run. The worker leaves its result in an atomic that the test reads
 * after join, so the expected totals are exact. One object is also taken through start, a refused
 * second start, join and a restart.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "engine/core/RefPtr.h"
#include "engine/core/Thread.h"

using namespace ketra;
using namespace ketra::core;

namespace
{
// Not reset between runs, so the total builds up: 5 after the first, 10 after the second.
std::atomic<u32> g_sum{0};

u32 addArgument(void* argument)
{
    g_sum += *static_cast<u32*>(argument);
    return 7;
}

class CCounter : public CThread
{
public:
    // Joins here because count is destroyed before the base destructor runs, while run may still
    // be adding to it.
    ~CCounter() override { join(); }
    u32 run() override
    {
        for (int i = 0; i < 1000; ++i)
            ++count;
        return 0;
    }
    std::atomic<int> count{0};
};
} // namespace

TEST(Thread, StartsJoinsAndRefusesASecondStart)
{
    u32 value = 5;
    auto thread = core::adopt(new CThread(&addArgument, &value));
    EXPECT_FALSE(thread->isStarted());
    EXPECT_FALSE(thread->setPriority(CThread::PRIORITY_LOW)) << "not started: nothing applied";
    // The refused request is still remembered as the thread's priority.
    EXPECT_EQ(thread->getPriority(), CThread::PRIORITY_LOW);
    ASSERT_TRUE(thread->start()) << "a lowest priority the system refuses is tolerated";
    EXPECT_TRUE(thread->isStarted());
    EXPECT_FALSE(thread->start());
    thread->join();
    EXPECT_FALSE(thread->isStarted());
    EXPECT_EQ(g_sum.load(), 5u);

    // After a join the object may run again.
    ASSERT_TRUE(thread->start());
    thread->join();
    EXPECT_EQ(g_sum.load(), 10u);
    thread->join(); // nothing to wait for
}

TEST(Thread, DerivedRunAndDestructionWaitForTheThread)
{
    auto counter = core::adopt(new CCounter());
    ASSERT_TRUE(counter->start());
    counter->setPriority(CThread::PRIORITY_NORMAL);
    EXPECT_FALSE(counter->suspend()) << "not offered on this platform";
    EXPECT_FALSE(counter->isSuspended());
    counter->resume();
    counter->join();
    EXPECT_EQ(counter->count.load(), 1000);
    counter.reset();

    // A plain thread without a function runs nothing; dropping it joins.
    auto empty = core::adopt(new CThread());
    EXPECT_EQ(empty->run(), 0u);
    ASSERT_TRUE(empty->start());
}
