#include <gtest/gtest.h>

#include "engine/core/Assert.h"

#ifndef NDEBUG
// A broken invariant stops the program with the condition, the message and
// the place; a kept one passes without a word.
TEST(AssertDeathTest, BrokenInvariantStopsWithConditionMessageAndPlace)
{
    int children = 2;
    KETRA_ASSERT(children == 2, "two children");
    EXPECT_DEATH(KETRA_ASSERT(children == 3, "three children"),
                 "Assertion failed: children == 3 \\(three children\\) at .*AssertTest\\.cpp:[0-9]+");
}
#endif
