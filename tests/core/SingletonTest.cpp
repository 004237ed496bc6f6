/*
 * Checks manual reference counting, the lifetime of CSingleton instances and the locking rules of
 * CMutex. A global counter of live objects shows when an instance is built or deleted, while the
 * threaded tests collect what each thread saw and compare it after joining.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/core/ReferenceCounted.h"
#include "engine/core/Singleton.h"

using namespace ketra;
using namespace ketra::core;

namespace
{
// The singleton test expects exactly 1 after its first use, so the counting test has to leave this
// at 0.
int g_alive = 0;

struct SCountedInstance : IReferenceCounted
{
    SCountedInstance() { ++g_alive; }
    ~SCountedInstance() override { --g_alive; }
    int value = 7;
};
} // namespace

// The manual grabs and drops are what this test checks.
TEST(ReferenceCounted, DropDeletesAtZero)
{
    auto* c = new SCountedInstance();
    EXPECT_EQ(c->getReferenceCount(), 1);
    c->grab();
    // drop answers whether it deleted the object: false on the way from 2 to 1, true from 1 to 0.
    EXPECT_FALSE(c->drop());
    EXPECT_EQ(g_alive, 1);
    EXPECT_TRUE(c->drop());
    EXPECT_EQ(g_alive, 0);

    SCountedInstance* p = new SCountedInstance();
    SCountedInstance* q = grabIfNotNull(p);
    EXPECT_EQ(p->getReferenceCount(), 2);
    // p and q are the same object, so this takes the count from 2 to 1 and clears q alone.
    dropAndClear(q);
    EXPECT_EQ(q, nullptr);
    dropAndClear(p);
    EXPECT_EQ(g_alive, 0);
}

TEST(Singleton, RebuiltAfterExitTimeDestruction)
{
    SCountedInstance* first = CSingleton<SCountedInstance>::getInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(CSingleton<SCountedInstance>::getInstance(), first);
    EXPECT_EQ(g_alive, 1);

    CSingleton<SCountedInstance>::destroyInstance();
    EXPECT_TRUE(CSingleton<SCountedInstance>::isDestroyed());
    EXPECT_EQ(g_alive, 0);

    SCountedInstance* second = CSingleton<SCountedInstance>::getInstance();
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(CSingleton<SCountedInstance>::isDestroyed());
    EXPECT_EQ(second->value, 7);
    EXPECT_EQ(g_alive, 1);
}

TEST(Singleton, ConcurrentFirstUseBuildsOneInstance)
{
    // A local type gives CSingleton an instance of its own that no other test has built, so the
    // threads really race for the first use.
    struct Other : IReferenceCounted
    {
    };
    std::vector<std::thread> threads;
    std::vector<Other*> seen(8, nullptr);
    // Each thread writes a slot of its own, so the vector needs no lock as long as it is read
    // after the joins.
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&seen, i] { seen[i] = CSingleton<Other>::getInstance(); });
    for (auto& t : threads)
        t.join();
    for (Other* o : seen)
        EXPECT_EQ(o, seen[0]);
}

TEST(Mutex, ReentrantOnOneThread)
{
    CMutex m;
    m.lock();
    EXPECT_TRUE(m.tryLock());
    m.unlock();
    m.unlock();
    bool otherGotIt = true;
    m.lock();
    // The attempt has to come from another thread, because the owner would get the mutex again.
    std::thread t([&] { otherGotIt = m.tryLock(); if (otherGotIt) m.unlock(); });
    t.join();
    m.unlock();
    EXPECT_FALSE(otherGotIt);
}
