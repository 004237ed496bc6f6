/*
 * Checks that a mode list orders its entries by width, then height, then bits, drops repeats and
 * reports the desktop mode it was given.
 */
#include <gtest/gtest.h>

#include "engine/core/RefPtr.h"
#include "engine/device/VideoModeList.h"

using namespace ketra::video;

TEST(VideoModeListTest, ModesStaySortedAndDistinct)
{
    auto list = ketra::core::adopt(new CVideoModeList());
    const SVideoMode added[] = {{1024, 768, 32}, {800, 600, 32}, {1024, 768, 16}, {800, 600, 32},
                                {1024, 600, 32}, {1366, 768, 32}, {1024, 768, 32}};
    for (const SVideoMode& mode : added)
        list->addMode(mode.width, mode.height, mode.bits);
    // Seven modes went in; 800x600x32 and 1024x768x32 each came twice, leaving five.
    const SVideoMode expected[] = {{800, 600, 32}, {1024, 600, 32}, {1024, 768, 16}, {1024, 768, 32}, {1366, 768, 32}};
    ASSERT_EQ(5u, list->getModeCount());
    for (unsigned i = 0; i < 5; ++i)
        EXPECT_EQ(list->getMode(i), expected[i]) << i;
    // Index 5 is one past the end and answers a default-made mode.
    EXPECT_EQ(list->getMode(5), SVideoMode());
    list->setDesktopMode(1366, 768, 32);
    EXPECT_EQ(1366u, list->getDesktopMode().width);
}
