/*
 * Follows the reference count of one object through the ways a core::ref_ptr can gain, pass on or
 * lose a reference. Counted adds one to an outside counter in its destructor, so a test reads both
 * the live count and, once the holders are gone, whether the object died exactly once. The counter
 * must outlive the holders, hence the inner scopes before the final checks.
 */
#include <gtest/gtest.h>

#include "engine/core/RefPtr.h"

using namespace ketra;

namespace
{
struct Counted : IReferenceCounted
{
    explicit Counted(int* deaths) : deaths(deaths) {}
    ~Counted() override { ++*deaths; }
    int* deaths;
};
struct Derived : Counted
{
    using Counted::Counted;
};
} // namespace

TEST(RefPtr, HoldsAndSharesReferences)
{
    int deaths = 0;
    {
        auto a = core::adopt(new Counted(&deaths));
        EXPECT_EQ(a->getReferenceCount(), 1);
        core::ref_ptr<Counted> b = a;           // copy grabs
        EXPECT_EQ(a->getReferenceCount(), 2);
        core::ref_ptr<Counted> c = std::move(b); // move keeps the count
        EXPECT_EQ(a->getReferenceCount(), 2);
        EXPECT_FALSE(b);
        c = nullptr;
        EXPECT_EQ(a->getReferenceCount(), 1);
        auto shared = core::share(a.get());     // sharing grabs
        EXPECT_EQ(a->getReferenceCount(), 2);
    }
    EXPECT_EQ(deaths, 1);
}

TEST(RefPtr, ResetGrabsNewBeforeDroppingOld)
{
    int deaths = 0;
    auto outer = core::adopt(new Counted(&deaths));
    Counted* raw = outer.get();
    outer.reset(raw); // same object: must survive
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(raw->getReferenceCount(), 1);
    // adoptReset takes over a reference without grabbing, so one has to exist first: the count
    // goes to 2 here and back to 1 when the old reference is dropped.
    raw->grab();
    outer.adoptReset(raw); // the caller's reference replaces ours
    EXPECT_EQ(raw->getReferenceCount(), 1);
    const auto& same = outer;
    outer = same; // self-assignment
    EXPECT_EQ(raw->getReferenceCount(), 1);
    Counted* kept = outer.release();
    EXPECT_FALSE(outer);
    EXPECT_EQ(kept->getReferenceCount(), 1);
    kept->drop(); // release handed the reference over: the caller drops it
    EXPECT_EQ(deaths, 1);
}

TEST(RefPtr, ConvertsToBaseHolder)
{
    int deaths = 0;
    {
        auto derived = core::adopt(new Derived(&deaths));
        core::ref_ptr<Counted> base = derived;
        EXPECT_EQ(base->getReferenceCount(), 2);
        // The moved holder gives up its reference, so the count stays at 2 where a copy would make
        // it 3.
        core::ref_ptr<Counted> moved = std::move(derived);
        EXPECT_EQ(base->getReferenceCount(), 2);
        EXPECT_EQ(base.get(), moved.get());
    }
    EXPECT_EQ(deaths, 1);
}

// A failing assertion returns from the test early; held objects are still released.
TEST(RefPtr, EarlyReturnReleases)
{
    int deaths = 0;
    auto body = [&]() {
        auto held = core::adopt(new Counted(&deaths));
        // held is set, so the lambda leaves here with a count of 1; had the grab below run, the
        // object would outlive its holder.
        if (held)
            return;
        held->grab();
    };
    body();
    EXPECT_EQ(deaths, 1);
}
