// Run by CTest with the leak checker on (not discovered as ordinary tests:
// both fail on purpose).  A failing assertion returns from the test at once;
// an object held in a ref_ptr is still released, one held by a raw pointer
// whose drop comes later is reported as a leak.

#include <gtest/gtest.h>

#include "engine/core/RefPtr.h"

using namespace ketra;

namespace
{
struct SPayload : IReferenceCounted
{
    int value = 0;
};
} // namespace

TEST(HeldObject, FailingAssertionLeavesNothingBehind)
{
    auto held = core::adopt(new SPayload());
    ASSERT_EQ(held->value, 1) << "fails on purpose";
}

TEST(RawObject, FailingAssertionLeavesTheObjectBehind)
{
    SPayload* raw = new SPayload();
    ASSERT_EQ(raw->value, 1) << "fails on purpose";
    raw->drop(); // the manual drop the failing assertion skips is what this shows
}
