/*
 * Runs the silent audio device through its interface in one pass, checking its defaults, its
 * refusal of sounds and events, and the file system reference it holds while it lives.
 */
#include <gtest/gtest.h>

#include "engine/audio/NullAudioDevice.h"
#include "engine/core/ContentRef.h"
#include "engine/core/EventSystem.h"
#include "engine/io/BufferFile.h"
#include "engine/io/Win32FileSystem.h"

using namespace ketra;

TEST(NullAudioDeviceTest, MakesNoSoundsAndTakesNoEvents)
{
    auto fileSystem = core::adopt<io::IFileSystem>(new io::CWin32FileSystem());
    auto device = core::adopt(new audio::CNullAudioDevice(SKetraAudioParameters(), fileSystem.get(), nullptr));
    // One reference is the test's own, the other is held by the device.
    EXPECT_EQ(2, fileSystem->getReferenceCount());
    EXPECT_EQ(device->getName(), core::stringc("Null audio device"));
    EXPECT_EQ(static_cast<u32>(EC_SYSTEM | EC_FLOW), device->getEventCategoryMask());
    EXPECT_EQ(0x40000u, device->getStreamingThreshold());
    // The largest u32 must read back unchanged, so the setter may not clamp it.
    device->setStreamingThreshold(0xFFFFFFFFu);
    EXPECT_EQ(0xFFFFFFFFu, device->getStreamingThreshold());
    EXPECT_FALSE(device->isActive());
    device->setActive(true);
    EXPECT_FALSE(device->isActive());

    const content::SContentRef ref;
    EXPECT_EQ(nullptr, device->createSoundFromFile(core::stringw(u"no/such/sound.ogg"), ref));
    EXPECT_EQ(nullptr, device->createSound(nullptr, ref));

    // The update event reaches the device's handler (which takes nothing)
    // through its event map.
    EXPECT_FALSE(device->onEvent(core::adopt(new CEventSystemFlowUpdate(15)).get()));
    EXPECT_FALSE(device->onEvent(nullptr));

    // Dropping the only device reference destroys it, which must take the file system's count from
    // 2 back to 1.
    device.reset();
    EXPECT_EQ(1, fileSystem->getReferenceCount());
}
