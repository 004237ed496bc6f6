/*
 * Plays sounds through whole chains of engine parts and checks what comes out. Two tests build a
 * window device in a scratch folder, read a sound pack through the content manager, hand its cues
 * to the sound manager and play one; they differ in whether the OpenAL device is opened at once or
 * waits until the pack is read. The third goes below the cues: it lets OpenAL Soft write its mix
 * to a wave file and counts the loud samples in it. The OpenAL Soft environment variables are set
 * before the audio device is opened, as they choose its back end.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "engine/audio/OpenALAudioDevice.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Sound.h"
#include "engine/audio/SoundCodecManager.h"
#include "engine/io/ReadFile.h"
#include "engine/audio/SoundCue.h"
#include "engine/audio/SoundEvents.h"
#include "engine/audio/SoundManager.h"
#include "engine/audio/SoundPack.h"
#include "engine/content/ContentManager.h"
#include "engine/device/KetraDeviceWin32.h"
#include "tests/audio/SoundFixtures.h"
#include "tests/device/ProgressClock.h"

using namespace ketra;
using namespace ketra::audio;
using namespace ketra::test;

namespace
{
class CStopRecorder : public IEventHandler
{
public:
    CStopRecorder() { m_categoryMask = EC_SOUND; }
    bool onEvent(CEvent* event) override
    {
        if (eventCast<CEventSoundCueStopped>(event))
            ++stops;
        return false;
    }
    int stops = 0;
};

// A window device (null video driver) working in the scratch folder.
struct SWindowDevice
{
    SWindowDevice()
    {
        // The members are built before this body runs, so the scratch folder exists here. They are
        // destroyed after the destructor's body, so the process has left the folder by the time
        // scratch goes.
        previous = std::filesystem::current_path();
        std::filesystem::current_path(scratch.dir());
        device = core::adopt(new CKetraDeviceWin32(SKetraCreationParameters()));
        // Tracked cues tell the global device.
        setGlobalDevice(device.get());
    }
    // The device goes before the working folder is given back.
    ~SWindowDevice()
    {
        device.reset();
        std::filesystem::current_path(previous);
    }
    void update(u32 ms)
    {
        device->postEvent(new CEventSystemFlowUpdate(ms));
    }
    CScratch scratch;
    std::filesystem::path previous;
    core::ref_ptr<CKetraDeviceWin32> device;
};
} // namespace

TEST(AudioOutput, DeviceSwitchesToOpenALAndPlaysCuesFromAPack)
{
    setenv("ALSOFT_DRIVERS", "null", 1);
    SWindowDevice f;
    ASSERT_NE(f.device->getSoundManager(), nullptr);
    SKetraAudioParameters parameters;
    parameters.driverType = EAT_OPENAL;
    parameters.useUpdateThread = true;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(f.device->applyAudioParameters(parameters));
    const std::string log = testing::internal::GetCapturedStdout();
    const size_t failed = log.find("Failed to open the OpenAL \"Generic Software\" audio device");
    const size_t using_ = log.find("Using audio: OpenAL\r Device: ");
    ASSERT_NE(failed, std::string::npos) << log;
    ASSERT_NE(using_, std::string::npos) << log;
    // The attempt at "Generic Software" comes first, and its failure must not stop the switch: the
    // line naming the device in use has to follow it.
    EXPECT_LT(failed, using_);
    // The sound manager followed the events 12 and 13.
    CSoundManager* sounds = f.device->getSoundManager();
    EXPECT_EQ(sounds->getAudioDevice(), f.device->getAudioDevice());

    f.scratch.write("sounds/beep.wav", wav16(1100)); // 50 ms
    f.scratch.write("sounds/SoundPack.xml", "<SoundPack><SoundCue Name=\"Beep\" TrackPlayStates=\"true\">"
                                            "<Sound Filename=\"beep.wav\"/></SoundCue></SoundPack>");
    auto content = core::adopt<content::CContentManager>(f.device->createContentManager());
    ASSERT_NE(content.get(), nullptr);
    // The cast gives null when the content is of another type, which the assertion below catches
    // as well as a failed load.
    auto pack = core::adopt<CSoundPack>(dynamic_cast<CSoundPack*>(
        content->getContent(content::CT_SOUND_PACK, core::stringw(u"sounds/SoundPack.xml"), false)));
    ASSERT_NE(pack.get(), nullptr);
    pack->addCuesTo(sounds);
    // The test gives up its pack before playing, so the cue has to work from what the sound
    // manager holds.
    pack.reset();

    CStopRecorder recorder;
    f.device->registerEventHandler(&recorder, 10);
    CSoundCue* beep = sounds->play(core::NameId("Beep"));
    ASSERT_NE(beep, nullptr);
    EXPECT_EQ(beep->getState(), 2);
    // 5 s of progress of this process's threads, the mixer's among them
    // (see CProgressClock).
    const auto clock = ketra::test::CProgressClock::ofThisProcess();
    // Ends as soon as the manager has no cue instance left; the clock only bounds the wait. Each
    // turn posts 20 ms and sleeps 20 ms, so the time told to the engine roughly keeps pace with
    // the sound being mixed.
    while (sounds->getInstanceCount() > 0 && clock.seconds() < 5)
    {
        f.update(20);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(sounds->getInstanceCount(), 0u);
    EXPECT_EQ(recorder.stops, 1);
    // The recorder is a local declared after f, so it dies before the device does and must be
    // taken off the device's list first.
    f.device->unregisterEventHandler(&recorder);
}

// Made with its first parameters, the window device leaves its OpenAL
// device to be opened after the first picture; a sound pack read before
// that opens it at once, and the pack's cue plays on it.
TEST(AudioOutput, ASoundPackReadBeforeTheFirstPictureOpensTheWaitingDevice)
{
    setenv("ALSOFT_DRIVERS", "null", 1);
    SWindowDevice f;
    SKetraCreationParameters parameters;
    parameters.audio.driverType = EAT_OPENAL;
    parameters.audio.useUpdateThread = true;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(f.device->applyCreationParameters(parameters));
    std::string log = testing::internal::GetCapturedStdout();
    // The parameters were accepted, yet there is no audio device and no line about one: the
    // opening is only noted as pending.
    ASSERT_TRUE(f.device->isAudioDevicePending());
    EXPECT_EQ(f.device->getAudioDevice(), nullptr);
    EXPECT_EQ(log.find("Using audio: "), std::string::npos) << log;

    f.scratch.write("sounds/beep.wav", wav16(1100)); // 50 ms
    f.scratch.write("sounds/SoundPack.xml", "<SoundPack><SoundCue Name=\"Beep\" TrackPlayStates=\"true\">"
                                            "<Sound Filename=\"beep.wav\"/></SoundCue></SoundPack>");
    auto content = core::adopt<content::CContentManager>(f.device->createContentManager());
    ASSERT_NE(content.get(), nullptr);
    testing::internal::CaptureStdout();
    auto pack = core::adopt<CSoundPack>(dynamic_cast<CSoundPack*>(
        content->getContent(content::CT_SOUND_PACK, core::stringw(u"sounds/SoundPack.xml"), false)));
    log = testing::internal::GetCapturedStdout();
    ASSERT_NE(pack.get(), nullptr);
    // Reading the pack alone has opened the device; no cue has been played and no update event
    // posted up to here.
    EXPECT_FALSE(f.device->isAudioDevicePending());
    ASSERT_NE(f.device->getAudioDevice(), nullptr);
    EXPECT_NE(log.find("Using audio: OpenAL\r Device: "), std::string::npos) << log;
    CSoundManager* sounds = f.device->getSoundManager();
    EXPECT_EQ(sounds->getAudioDevice(), f.device->getAudioDevice());

    pack->addCuesTo(sounds);
    pack.reset();
    CSoundCue* beep = sounds->play(core::NameId("Beep"));
    ASSERT_NE(beep, nullptr);
    EXPECT_EQ(beep->getState(), 2);
}

TEST(AudioOutput, StreamedAndStaticSoundsReachTheOutput)
{
    CScratch scratch;
    // 16-bit mono output at the sounds' own rate: one output sample per
    // sample played.
    const std::string conf = scratch.write("alsoft.conf", "[general]\nsample-type = int16\nchannels = mono\n"
                                                          "frequency = 22050\n[wave]\nfile = " +
                                                              scratch.path("out.wav") + "\n");
    // Both variables must be in place before OpenAL Soft reads its settings. If an earlier test in
    // this process made it do so, out.wav does not appear and the test is skipped below.
    setenv("ALSOFT_DRIVERS", "wave", 1);
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    auto codecs = core::adopt(new CSoundCodecManager());
    SKetraAudioParameters parameters;
    parameters.useUpdateThread = true;
    auto device =
        core::adopt(static_cast<COpenALAudioDevice*>(createOpenALAudioDevice(parameters, nullptr, codecs.get())));
    ASSERT_NE(device.get(), nullptr);
    // The wave writer creates its file when the device opens.
    if (!std::filesystem::exists(scratch.path("out.wav")))
    {
        device.reset();
        codecs.reset();
        GTEST_SKIP() << "OpenAL was set up before this test with other settings (run it alone)";
    }
    // A constant level: easy to find in the mix.
    Bytes samples;
    for (int i = 0; i < 4410; ++i)
        putU16(samples, 12000);
    scratch.write("level.wav", riff(chunk("fmt ", fmtPcm(1, 22050, 16)) + chunk("data", samples)));
    // The samples take 4410 x 2 = 8820 bytes. That is under the first threshold, giving a static
    // sound, and over the second, giving a stream, so both ways of playing run on the same data.
    for (u32 threshold : {0xFFFFFFFFu, 0u})
    {
        // Must come before createSound, which picks the kind of sound by the threshold in force at
        // that moment.
        device->setStreamingThreshold(threshold);
        auto file = core::adopt<io::IReadFile>(io::createReadFile(scratch.wpath("level.wav")));
        auto sound = core::adopt<ISound>(device->createSound(file.get(), content::SContentRef()));
        file.reset();
        ASSERT_NE(sound.get(), nullptr);
        ASSERT_TRUE(sound->play());
        const auto clock = ketra::test::CProgressClock::ofThisProcess();
        // No update call is needed here, not even for the stream, because the device was made with
        // its own update thread.
        while (sound->getState() != 0 && clock.seconds() < 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(sound->getState(), 0) << threshold;
    }
    // Closing the device ends the wave writer, so the file is complete before it is read. The
    // codecs were handed to the device and are let go after it.
    device.reset();
    codecs.reset();

    // The written mix holds the level (as the mixer scales it) for both
    // plays: 2 x 4410 samples.
    const Bytes out = scratch.read("out.wav");
    const size_t data = out.find("data");
    ASSERT_NE(data, Bytes::npos);
    ASSERT_GT(out.find("fmt "), 0u);
    // The chunk's name and size take 8 bytes and the format tag 2 more, so the channel count is at
    // offset 10, low byte first.
    EXPECT_EQ(out.substr(out.find("fmt ") + 10, 2), Bytes("\x01\x00", 2)); // one channel
    size_t loud = 0;
    // Skips the name and size of the data chunk, then steps by one 16-bit mono sample. Testing i +
    // 1 keeps an odd last byte from being read as half a sample.
    for (size_t i = data + 8; i + 1 < out.size(); i += 2)
    {
        // The bytes are widened unsigned, or a low byte of 0x80 and above would fill the upper
        // bits with ones. For example, E0 2E gives 0x2EE0, which is 12000.
        const int16_t value = static_cast<int16_t>(static_cast<uint8_t>(out[i]) | (static_cast<uint8_t>(out[i + 1]) << 8));
        // Far below the 12000 that was played, to leave room for the mixer's scaling, yet high
        // enough to leave out the silence around the plays.
        if (value > 2000 || value < -2000)
            ++loud;
    }
    // Accepts 8620 to 9020 loud samples. A missing play would leave about 4410, and a buffer
    // played twice or cut short by more than 200 samples, about 9 ms, would also fall outside.
    EXPECT_GE(loud, 2 * 4410u - 200u);
    EXPECT_LE(loud, 2 * 4410u + 200u);
}
