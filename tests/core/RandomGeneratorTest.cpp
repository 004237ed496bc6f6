#include <gtest/gtest.h>

#include "engine/core/RandomGenerator.h"
#include "engine/core/RefPtr.h"

using namespace ketra;
using namespace ketra::core;

// The published MT19937 reference outputs.
TEST(RandomGenerator, ReferenceSequences)
{
    auto random = core::adopt(new CRandomGenerator());
    const u32 defaultSeed[] = {3499211612u, 581869302u, 3890346734u, 3586334585u, 545404204u};
    for (u32 expected : defaultSeed)
        EXPECT_EQ(random->next(), expected);

    random->seed(1);
    random->seed(5489);
    EXPECT_EQ(random->next(), 3499211612u) << "seeding starts the sequence again";

    const u32 keys[] = {0x123, 0x234, 0x345, 0x456};
    random->seedByArray(keys, 4);
    const u32 byArray[] = {1067595299u, 955945823u, 477289528u, 4107218783u, 4228976476u};
    for (u32 expected : byArray)
        EXPECT_EQ(random->next(), expected);

    // The 625th output needs a second regeneration of the state.
    random->seed(5489);
    u32 last = 0;
    for (int i = 0; i < 10000; ++i)
        last = random->next();
    EXPECT_EQ(last, 4123659995u) << "the 10000th output of the default seed";

    // No keys: no read past the array, and the generator still runs.
    random->seedByArray(nullptr, 3);
    const u32 zeroKey[] = {0};
    const u32 first = random->next();
    random->seedByArray(zeroKey, 1);
    EXPECT_EQ(random->next(), first);
}

TEST(RandomGenerator, MultiplyWithCarryPair)
{
    auto random = core::adopt(new CRandomGenerator());
    // Reproduce the recurrence from the documented start words.
    u32 a = 0x38D4B27Cu;
    u32 b = 0x29169588u;
    for (int i = 0; i < 100; ++i)
    {
        a = 36969u * (a & 0xFFFFu) + (a >> 16);
        b = 18000u * (b & 0xFFFFu) + (b >> 16);
        ASSERT_EQ(random->nextMwc(), (a << 16) + b);
    }
    // The pair is separate from the MT stream.
    EXPECT_EQ(random->next(), 3499211612u);

    // seed sets b; seedByArray sets b to the first key.
    random = core::adopt(new CRandomGenerator());
    random->seed(77);
    auto other = core::adopt(new CRandomGenerator());
    const u32 key[] = {77, 1};
    other->seedByArray(key, 2);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(random->nextMwc(), other->nextMwc());

    for (int i = 0; i < 100000; ++i)
    {
        const f32 unit = random->randomUnit();
        ASSERT_GE(unit, 0.0f);
        ASSERT_LT(unit, 1.0f);
    }
    // A range without width draws nothing.
    auto copyA = core::adopt(new CRandomGenerator());
    auto copyB = core::adopt(new CRandomGenerator());
    EXPECT_EQ(copyA->randomRange(3.0f, 3.0f), 3.0f);
    EXPECT_EQ(copyA->nextMwc(), copyB->nextMwc());
    const f32 r = copyA->randomRange(10.0f, 20.0f);
    EXPECT_GE(r, 10.0f);
    EXPECT_LE(r, 20.0f);
    const f32 reversed = copyA->randomRange(5.0f, -5.0f);
    EXPECT_LE(reversed, 5.0f);
    EXPECT_GE(reversed, -5.0f);
    random.reset();
    other.reset();
    copyA.reset();
}

// seed leaves the pair's a where the draws before left it; restart puts both
// streams back where a generator just made starts.
TEST(RandomGenerator, RestartIsANewGenerator)
{
    auto used = core::adopt(new CRandomGenerator());
    for (int i = 0; i < 1000; ++i)
    {
        used->next();
        used->nextMwc();
    }
    used->seed(9);
    auto seeded = core::adopt(new CRandomGenerator());
    seeded->seed(9);
    EXPECT_NE(used->nextMwc(), seeded->nextMwc()) << "a is kept by seed";

    used->restart();
    auto fresh = core::adopt(new CRandomGenerator());
    for (int i = 0; i < 700; ++i)
    {
        ASSERT_EQ(used->next(), fresh->next()) << i;
        ASSERT_EQ(used->nextMwc(), fresh->nextMwc()) << i;
    }
}
