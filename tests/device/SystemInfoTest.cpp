/*
 * Checks the system information object against the running machine, and the byte swap and random
 * helpers against fixed values. Memory and speed differ between machines, so those answers are
 * only held to ranges and to each other. The clipboard test asks once before video starts, then
 * needs an X display for the round trips.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sys/utsname.h>

#include "TestVideo.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Utf8.h"
#include "engine/device/OSRoutines.h"
#include "engine/device/Win32SystemInfo.h"
#include "engine/platform/Window.h"

using ketra::CWin32SystemInfo;
using ketra::core::stringw;

TEST(SystemInfo, VersionMemoryAndProcessorComeFromTheSystem)
{
    auto info = ketra::core::adopt(new CWin32SystemInfo());
    utsname names;
    ASSERT_EQ(uname(&names), 0);
    const stringw version = info->getOperatingSystemVersion();
    const stringw release = ketra::core::utf8ToWide(names.release);
    EXPECT_NE(version.find(release.c_str()), -1) << ketra::core::wideToUtf8(version).c_str();

    ketra::u32 total = 0, available = 0;
    ASSERT_TRUE(info->getSystemMemory(&total, &available));
    EXPECT_GT(total, 0u);
    EXPECT_LE(available, total);
    EXPECT_TRUE(info->getSystemMemory(nullptr, nullptr));
    ketra::u32 onlyTotal = 0;
    EXPECT_TRUE(info->getSystemMemory(&onlyTotal, nullptr));
    EXPECT_EQ(onlyTotal, total);

    // Some virtual machines do not tell the speed; when told it is sane.
    ketra::u32 megahertz = 12345678;
    // The start value lies above the upper bound below, so a true answer that writes nothing
    // fails; a false answer must leave it untouched.
    if (info->getProcessorSpeedMHz(&megahertz))
    {
        EXPECT_GT(megahertz, 0u);
        EXPECT_LT(megahertz, 100000u);
    }
    else
        EXPECT_EQ(megahertz, 12345678u);
}

TEST(SystemInfo, ClipboardTextRoundTrips)
{
    auto info = ketra::core::adopt(new CWin32SystemInfo());
    // Before the video subsystem is up there is no clipboard: no effect.
    info->copyToClipboard(u"early");
    EXPECT_TRUE(info->getTextFromClipboard().empty());

    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
    {
        info.reset();
        GTEST_SKIP() << "no X display";
    }
    ASSERT_TRUE(ketra::test::startTestVideo()) << ketra::platform::getLastError();

    // U+1F600 does not fit in 16 bits and takes two char16_t units, which must both survive the
    // round trip.
    const char16_t* texts[] = {u"plain", u"Gr\u00fc\u00dfe \u2713 \U0001F600", u"two\nlines\ttab"};
    for (const char16_t* text : texts)
    {
        info->copyToClipboard(text);
        EXPECT_EQ(info->getTextFromClipboard(), stringw(text));
    }
    // An empty text leaves the clipboard as it is.
    info->copyToClipboard(u"");
    info->copyToClipboard(nullptr);
    EXPECT_EQ(info->getTextFromClipboard(), stringw(texts[2]));
    // Released first, so that the object does not outlive the video part its clipboard calls need.
    info.reset();
    ketra::platform::shutdownVideo();
}

TEST(OSRoutines, ByteSwapsAndTheMinimalRandomSequence)
{
    using namespace ketra::core;
    EXPECT_EQ(byteSwap16(static_cast<ketra::u16>(0x1234)), 0x3412);
    EXPECT_EQ(byteSwap16(static_cast<ketra::s16>(0x00FF)), static_cast<ketra::s16>(0xFF00));
    EXPECT_EQ(byteSwap32(0x12345678u), 0x78563412u);
    // -2 is 0xFFFFFFFE; its bytes reversed give 0xFEFFFFFF, the sign bit moving like any other.
    EXPECT_EQ(byteSwap32(static_cast<ketra::s32>(-2)), static_cast<ketra::s32>(0xFEFFFFFF));
    const float values[] = {1.5f, -0.0f, 3.25e-20f};
    for (float value : values)
    {
        const float swapped = byteSwap32(value);
        const float back = byteSwap32(swapped);
        // Compared by bytes, because == takes -0.0f and 0.0f as equal and would miss a lost sign.
        EXPECT_EQ(std::memcmp(&back, &value, sizeof(float)), 0);
    }
    ketra::u32 bits;
    const float one = byteSwap32(1.0f); // 0x3F800000 reversed
    std::memcpy(&bits, &one, sizeof(bits));
    EXPECT_EQ(bits, 0x0000803Fu);

    resetRandomMinimal();
    EXPECT_EQ(randomMinimal(), 0x25b7cc67u);
    EXPECT_EQ(randomMinimal(), 0x6383f252u);
    // After the reset the first value must come again, not the third.
    resetRandomMinimal();
    EXPECT_EQ(randomMinimal(), 0x25b7cc67u);
}
