#include <gtest/gtest.h>

#include <AL/al.h>
#include <AL/alc.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/audio/OpenALAudioDevice.h"
#include "engine/audio/OpenALSound.h"
#include "engine/audio/SoundCodecManager.h"
#include "engine/audio/SoundDecoder.h"
#include "engine/core/EventSystem.h"
#include "engine/core/RefPtr.h"
#include "engine/io/ReadFile.h"
#include "tests/audio/SoundFixtures.h"
#include "tests/device/ProgressClock.h"

using namespace ketra;
using namespace ketra::audio;
using namespace ketra::test;

namespace
{
// An OpenAL device on OpenAL Soft's silent back end.
struct SOpenALDevice
{
    explicit SOpenALDevice(bool thread = false)
    {
        setenv("ALSOFT_DRIVERS", "null", 1);
        codecs = core::adopt(new CSoundCodecManager());
        SKetraAudioParameters parameters;
        parameters.driverType = EAT_OPENAL;
        parameters.useUpdateThread = thread;
        device =
            core::adopt(static_cast<COpenALAudioDevice*>(createOpenALAudioDevice(parameters, nullptr, codecs.get())));
    }
    ISound* load(const CScratch& scratch, const std::string& name, const Bytes& bytes)
    {
        scratch.write(name, bytes);
        auto file = core::adopt<io::IReadFile>(io::createReadFile(scratch.wpath(name)));
        if (!file)
            return nullptr;
        ISound* sound = device->createSound(file.get(), content::SContentRef(nullptr, scratch.wpath(name)));
        return sound;
    }
    core::ref_ptr<CSoundCodecManager> codecs;
    core::ref_ptr<COpenALAudioDevice> device;
};

// Runs the device's update (on this thread) until the condition holds, for
// at most the given time of progress of this process's threads, OpenAL's
// mixer among them (see CProgressClock).
template <class F>
bool updateUntil(COpenALAudioDevice* device, F condition, int ms = 5000)
{
    const auto clock = ketra::test::CProgressClock::ofThisProcess();
    while (clock.seconds() * 1000.0 < ms)
    {
        if (device)
            device->update();
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

ALint sourceInt(u32 source, ALenum what)
{
    ALint value = 0;
    alGetSourcei(source, what, &value);
    return value;
}

// A decoder whose header promises frames that never come.
class CSilentDecoder : public CSoundDecoder
{
public:
    CSilentDecoder()
    {
        m_channels = 1;
        m_sampleRate = 22050;
        m_format = ESF_MONO16;
        m_frameCount = 1000;
    }
};
} // namespace

TEST(OpenALDevice, OpensTheDefaultDeviceAfterGenericSoftwareAndFillsThePools)
{
    testing::internal::CaptureStdout();
    SOpenALDevice f;
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_NE(f.device, nullptr) << log;
    // A default device that works after it is no error.
    EXPECT_NE(log.find("INF: Failed to open the OpenAL \"Generic Software\" audio device"), std::string::npos) << log;
    EXPECT_EQ(log.find("ERR: "), std::string::npos) << log;
    const std::string name = f.device->getName().c_str();
    EXPECT_EQ(name.rfind("OpenAL\r Device: ", 0), 0u) << name;
    EXPECT_EQ(name.back(), '\r');
    EXPECT_TRUE(f.device->isActive());
    EXPECT_EQ(f.device->getFreeSourceCount(), COpenALAudioDevice::kMaxSources);
    EXPECT_EQ(f.device->getFreeBufferCount(), COpenALAudioDevice::kMaxBuffers);
    EXPECT_EQ(f.device->getStreamingThreshold(), 0x40000u);

    // Buffers come all or none; released ids return, zeros are ignored.
    u32 ids[600] = {};
    EXPECT_FALSE(f.device->acquireBuffers(513, ids));
    EXPECT_EQ(f.device->getFreeBufferCount(), 512u);
    ASSERT_TRUE(f.device->acquireBuffers(512, ids));
    EXPECT_FALSE(f.device->acquireBuffers(1, ids + 512));
    ids[512] = 0;
    f.device->releaseBuffers(513, ids);
    EXPECT_EQ(f.device->getFreeBufferCount(), 512u);

    f.device->setActive(false);
    EXPECT_FALSE(f.device->isActive());
    f.device->setActive(true);
    EXPECT_TRUE(f.device->isActive());
}

TEST(OpenALDevice, AnOpeningStartedBeforehandGivesTheSameDeviceAndLines)
{
    setenv("ALSOFT_DRIVERS", "null", 1);
    const auto codecs = core::adopt(new CSoundCodecManager());
    SKetraAudioParameters parameters;
    parameters.driverType = EAT_OPENAL;

    testing::internal::CaptureStdout();
    auto plain = core::adopt(createOpenALAudioDevice(parameters, nullptr, codecs.get()));
    const std::string plainLog = testing::internal::GetCapturedStdout();
    ASSERT_NE(plain.get(), nullptr) << plainLog;
    const std::string plainName = plain->getName().c_str();
    plain.reset();

    // The opening says nothing by itself; the device taking it says what
    // the plain opening said, and works the same.
    testing::internal::CaptureStdout();
    const auto opening = core::adopt(startOpenALDeviceOpening());
    ASSERT_TRUE(opening);
    const std::string openingLog = testing::internal::GetCapturedStdout();
    EXPECT_EQ(openingLog, "");
    testing::internal::CaptureStdout();
    auto device = core::adopt(
        static_cast<COpenALAudioDevice*>(createOpenALAudioDevice(parameters, nullptr, codecs.get(), opening.get())));
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_NE(device.get(), nullptr) << log;
    EXPECT_EQ(log, plainLog);
    EXPECT_EQ(std::string(device->getName().c_str()), plainName);
    EXPECT_TRUE(device->isActive());
    EXPECT_EQ(device->getFreeSourceCount(), COpenALAudioDevice::kMaxSources);
    // Taken once: a second take gives nothing to own twice.
    const COpenALDeviceOpening::SResult again = opening->take();
    EXPECT_EQ(again.device, nullptr);
    EXPECT_EQ(again.context, nullptr);
    device.reset();

    // An opening never taken closes what it opened.
    const auto unused = core::adopt(startOpenALDeviceOpening());
    ASSERT_TRUE(unused);
}

TEST(OpenALDevice, SizeAgainstTheStreamingThresholdChoosesStaticOrStream)
{
    CScratch scratch;
    SOpenALDevice f;
    ASSERT_NE(f.device, nullptr);
    struct Case
    {
        const char* name;
        Bytes bytes;
        u32 threshold;
        bool streamed;
    };
    const Case cases[] = {
        // Exactly 0x40000 bytes of PCM is static; one byte more streams.
        {"exact.wav", wav16(0x20000), 0x40000, false},
        {"more.wav", riff(chunk("fmt ", fmtPcm(1, 8000, 8)) + chunk("data", Bytes(0x40001, '\x80'))), 0x40000, true},
        {"zero.wav", wav16(10), 0, true},
        {"never.wav", wav16(0x30000), 0xFFFFFFFFu, false},
        {"tone.ogg", oggTone(0x20001), 0x40000, true},
    };
    for (const Case& c : cases)
    {
        f.device->setStreamingThreshold(c.threshold);
        auto sound = core::adopt<ISound>(f.load(scratch, c.name, c.bytes));
        ASSERT_NE(sound.get(), nullptr) << c.name;
        EXPECT_EQ(dynamic_cast<COpenALStreamSound*>(sound.get()) != nullptr, c.streamed) << c.name;
        EXPECT_EQ(sound->getContentFlags(), c.streamed ? content::CONTENT_NOT_CACHEABLE : content::CONTENT_CLONED)
            << c.name;
        EXPECT_EQ(sound->getContentType(), content::CT_SOUND);
    }
    EXPECT_EQ(f.load(scratch, "bad.wav", Bytes(100, 'x')), nullptr);

    // A device that is not open makes nothing.
    SKetraAudioParameters parameters;
    auto closed = core::adopt(new COpenALAudioDevice(parameters, nullptr, f.codecs.get()));
    scratch.write("c.wav", wav16(10));
    auto file = core::adopt<io::IReadFile>(io::createReadFile(scratch.wpath("c.wav")));
    EXPECT_EQ(closed->createSound(file.get(), content::SContentRef()), nullptr);
}

TEST(OpenALStaticSound, PlaysOnAPooledSourceSharedBufferAndRestarts)
{
    CScratch scratch;
    SOpenALDevice f;
    ASSERT_NE(f.device, nullptr);
    auto sound = core::adopt(f.load(scratch, "s.wav", wav16(22050)));
    ASSERT_NE(sound.get(), nullptr);
    COpenALStaticSound* original = dynamic_cast<COpenALStaticSound*>(sound.get());
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(f.device->getFreeBufferCount(), 511u);
    sound->setVolume(0.5f);
    sound->setLooping(true);

    auto copy = core::adopt(static_cast<COpenALStaticSound*>(sound->clone()));
    EXPECT_EQ(copy->getBufferObject(), original->getBufferObject());
    EXPECT_FLOAT_EQ(copy->getVolume(), 0.5f);
    EXPECT_TRUE(copy->isLooping());
    EXPECT_EQ(copy->getState(), 0);

    ASSERT_TRUE(copy->play());
    const u32 source = copy->getSourceId();
    ASSERT_NE(source, 0u);
    EXPECT_EQ(f.device->getFreeSourceCount(), 63u);
    EXPECT_EQ(copy->getState(), 2);
    EXPECT_EQ(sourceInt(source, AL_BUFFER), static_cast<ALint>(copy->getBufferObject()->getBufferId()));
    EXPECT_EQ(sourceInt(source, AL_LOOPING), AL_TRUE);
    // Well into the sound (a few mixing periods would not get this far)...
    ALint offset = 0;
    ASSERT_TRUE(updateUntil(nullptr, [&] {
        alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
        return offset >= 8000;
    }));
    // ...played while playing: from the start again, on the same source.
    ASSERT_TRUE(copy->play());
    ALint restarted = 0;
    alGetSourcei(source, AL_SAMPLE_OFFSET, &restarted);
    EXPECT_EQ(copy->getSourceId(), source);
    EXPECT_LT(restarted, offset);

    copy->setPaused(true);
    EXPECT_EQ(copy->getState(), 1);
    copy->setPaused(false);
    EXPECT_EQ(copy->getState(), 2);
    copy->stop();
    EXPECT_EQ(copy->getState(), 0);
    EXPECT_EQ(copy->getSourceId(), 0u);
    EXPECT_EQ(f.device->getFreeSourceCount(), 64u);

    // The shared buffer goes back to the pool with the last holder.
    copy.reset();
    EXPECT_EQ(f.device->getFreeBufferCount(), 511u);
    sound.reset();
    EXPECT_EQ(f.device->getFreeBufferCount(), 512u);
}

TEST(OpenALStaticSound, PlayFailsWhenNoSourceIsFree)
{
    CScratch scratch;
    SOpenALDevice f;
    ASSERT_NE(f.device, nullptr);
    auto sound = core::adopt<ISound>(f.load(scratch, "s.wav", wav16(100)));
    ASSERT_NE(sound.get(), nullptr);
    u32 taken[64];
    for (u32& id : taken)
        id = f.device->acquireSource();
    EXPECT_EQ(f.device->acquireSource(), 0u);
    EXPECT_FALSE(sound->play());
    for (u32 id : taken)
        f.device->releaseSource(id);
    EXPECT_TRUE(sound->play());
    sound.reset();
    EXPECT_EQ(f.device->getFreeSourceCount(), 64u);
}

TEST(OpenALStreamSound, LoopingStreamWrapsInsideEachBuffer)
{
    for (const char* name : {"loop.wav", "loop.ogg"})
    {
        CScratch scratch;
        SOpenALDevice f;
        ASSERT_NE(f.device, nullptr);
        f.device->setStreamingThreshold(0);
        const bool ogg = std::string(name).find(".ogg") != std::string::npos;
        auto sound = core::adopt(f.load(scratch, name, ogg ? oggTone(30000) : wav16(30000)));
        COpenALStreamSound* stream = dynamic_cast<COpenALStreamSound*>(sound.get());
        ASSERT_NE(stream, nullptr) << name;
        EXPECT_TRUE(stream->hasBuffers());
        EXPECT_EQ(f.device->getFreeBufferCount(), 508u);

        // The 30000 frames as a decoder of their own delivers them.
        auto file = core::adopt<io::IReadFile>(io::createReadFile(scratch.wpath(name)));
        auto decoder = core::adopt<CSoundDecoder>(f.codecs->createDecoder(file.get(), content::SContentRef()));
        file.reset();
        ASSERT_NE(decoder.get(), nullptr);
        Bytes reference(60000, '\0');
        ASSERT_EQ(decoder->read(reference.data(), 30000), 30000);
        decoder.reset();
        auto staged = [&](u32 from, u32 count) {
            return Bytes(reinterpret_cast<const char*>(stream->getStagingBuffer()) + 2 * from, 2 * count);
        };
        auto frames = [&](u32 from, u32 count) { return reference.substr(2 * from, 2 * count); };

        stream->setLooping(true);
        ASSERT_TRUE(stream->play());
        EXPECT_EQ(stream->getState(), 2);
        EXPECT_FALSE(f.device->isStreamActive(stream));
        f.device->update();
        EXPECT_TRUE(f.device->isStreamActive(stream));
        EXPECT_EQ(sourceInt(stream->getSourceId(), AL_BUFFERS_QUEUED), 4);
        EXPECT_EQ(sourceInt(stream->getSourceId(), AL_LOOPING), AL_FALSE);
        // Four buffers of 22050 frames from 30000 frames: the second wrapped
        // around; the fourth holds frames 6150 to 28199.
        ASSERT_NE(stream->getStagingBuffer(), nullptr);
        EXPECT_EQ(stream->getStagedFrames(), 22050);
        EXPECT_TRUE(staged(0, 22050) == frames(6150, 22050)) << name;
        // Once the first buffer has played it is refilled from frame 28200,
        // going on from the start after 1800 frames without a gap.  (Should
        // the test fall behind the playing, a later fill that wraps, the
        // k-th beginning at k x 22050 modulo 30000, shows the same.)
        auto wrapsWithoutGap = [&] {
            for (u32 k = 4; k < 64; ++k)
            {
                const u32 start = k * 22050 % 30000;
                if (start + 22050 <= 30000)
                    continue;
                const u32 first = 30000 - start;
                if (staged(0, first) == frames(start, first) && staged(first, 22050 - first) == frames(0, 22050 - first))
                    return true;
            }
            return false;
        };
        ASSERT_TRUE(updateUntil(f.device.get(), wrapsWithoutGap)) << name;
        EXPECT_EQ(stream->getStagedFrames(), 22050);
        EXPECT_EQ(stream->getState(), 2);
        sound.reset();
        EXPECT_EQ(f.device->getFreeBufferCount(), 512u);
        EXPECT_EQ(f.device->getFreeSourceCount(), 64u);
    }
}

TEST(OpenALStreamSound, PausedBeforeItsFirstRefillFillsButWaits)
{
    CScratch scratch;
    SOpenALDevice f;
    ASSERT_NE(f.device, nullptr);
    f.device->setStreamingThreshold(0);
    auto sound = core::adopt<ISound>(f.load(scratch, "p.ogg", oggTone(50000)));
    COpenALStreamSound* stream = dynamic_cast<COpenALStreamSound*>(sound.get());
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(stream->play());
    stream->setPaused(true);
    EXPECT_EQ(stream->getState(), 1);
    // Without the thread the update event refills; 50000 frames fill three
    // of the four buffers.
    auto update = core::adopt(new CEventSystemFlowUpdate(30));
    EXPECT_FALSE(f.device->onEvent(update.get()));
    update.reset();
    EXPECT_EQ(sourceInt(stream->getSourceId(), AL_BUFFERS_QUEUED), 3);
    EXPECT_NE(sourceInt(stream->getSourceId(), AL_SOURCE_STATE), AL_PLAYING);
    stream->setPaused(false);
    EXPECT_EQ(stream->getState(), 2);
    EXPECT_EQ(sourceInt(stream->getSourceId(), AL_SOURCE_STATE), AL_PLAYING);
    stream->stop();
    EXPECT_EQ(stream->getState(), 0);
}

TEST(OpenALStreamSound, EndsByItselfWhenItsDecoderRunsDry)
{
    for (bool thread : {false, true})
    {
        CScratch scratch;
        SOpenALDevice f(thread);
        ASSERT_NE(f.device, nullptr);
        EXPECT_EQ(f.device->isStarted(), thread);
        f.device->setStreamingThreshold(0);
        // A tenth of a second at 22050 Hz: less than one buffer.
        auto sound = core::adopt(f.load(scratch, "short.wav", wav16(2205)));
        ASSERT_NE(sound.get(), nullptr);
        ASSERT_TRUE(sound->play());
        EXPECT_TRUE(updateUntil(thread ? nullptr : f.device.get(), [&] { return sound->getState() == 0; }))
            << "thread " << thread;
        // It can be played again from the start.
        ASSERT_TRUE(sound->play());
        EXPECT_EQ(sound->getState(), 2);
    }
}

TEST(OpenALStreamSound, DestroyedWhileTheThreadRefillsIt)
{
    CScratch scratch;
    SOpenALDevice f(true);
    ASSERT_NE(f.device, nullptr);
    f.device->setStreamingThreshold(0);
    scratch.write("m.ogg", oggTone(44100));
    for (int i = 0; i < 20; ++i)
    {
        auto file = core::adopt<io::IReadFile>(io::createReadFile(scratch.wpath("m.ogg")));
        auto sound = core::adopt<ISound>(f.device->createSound(file.get(), content::SContentRef()));
        file.reset();
        ASSERT_NE(sound.get(), nullptr);
        sound->setLooping(true);
        ASSERT_TRUE(sound->play());
        std::this_thread::sleep_for(std::chrono::milliseconds(i % 5 * 10));
    }
    EXPECT_EQ(f.device->getFreeSourceCount(), 64u);
    EXPECT_EQ(f.device->getFreeBufferCount(), 512u);
}

TEST(OpenALSounds, OutliveTheirDeviceSilently)
{
    CScratch scratch;
    SOpenALDevice f(true);
    ASSERT_NE(f.device, nullptr);
    auto still = core::adopt<ISound>(f.load(scratch, "a.wav", wav16(1000)));
    f.device->setStreamingThreshold(0);
    auto stream = core::adopt<ISound>(f.load(scratch, "b.wav", wav16(1000)));
    ASSERT_NE(still.get(), nullptr);
    ASSERT_NE(stream.get(), nullptr);
    ASSERT_TRUE(still->play());
    stream->setLooping(true);
    ASSERT_TRUE(stream->play());
    EXPECT_EQ(stream->getState(), 2);
    f.device.reset();
    EXPECT_EQ(still->getState(), 0);
    // The stream was playing: it reports stopped, so a cue instance ends.
    EXPECT_EQ(stream->getState(), 0);
    EXPECT_FALSE(still->play());
    EXPECT_FALSE(stream->play());
    still->stop();
    stream->setVolume(0.5f);
    still.reset();
}

TEST(OpenALStreamSound, EndsAtOnceWhenItHasNothingToQueue)
{
    // Without buffers (the pool was empty at its making) or with a decoder
    // that delivers nothing, a stream ends at its first refill instead of
    // holding its cue instance for ever.
    for (bool withBuffers : {false, true})
    {
        SOpenALDevice f;
        ASSERT_NE(f.device, nullptr);
        u32 taken[COpenALAudioDevice::kMaxBuffers];
        if (!withBuffers)
        {
            ASSERT_TRUE(f.device->acquireBuffers(COpenALAudioDevice::kMaxBuffers, taken));
        }
        auto decoder = core::adopt<CSoundDecoder>(new CSilentDecoder());
        auto stream = core::adopt(new COpenALStreamSound(content::SContentRef(), f.device.get(), decoder.get(), 64));
        decoder.reset();
        EXPECT_EQ(stream->hasBuffers(), withBuffers);
        stream->setLooping(true);
        ASSERT_TRUE(stream->play());
        EXPECT_EQ(stream->getState(), 2);
        f.device->update();
        EXPECT_EQ(stream->getState(), 0) << withBuffers;
        EXPECT_FALSE(stream->isStreaming());
        stream.reset();
        if (!withBuffers)
            f.device->releaseBuffers(COpenALAudioDevice::kMaxBuffers, taken);
        EXPECT_EQ(f.device->getFreeBufferCount(), COpenALAudioDevice::kMaxBuffers);
        EXPECT_EQ(f.device->getFreeSourceCount(), COpenALAudioDevice::kMaxSources);
    }
}

TEST(OpenALStreamSound, PausedAfterItsQueueRanDryStaysPaused)
{
    CScratch scratch;
    SOpenALDevice f;
    ASSERT_NE(f.device, nullptr);
    scratch.write("d.wav", wav16(1000));
    auto file = core::adopt<io::IReadFile>(io::createReadFile(scratch.wpath("d.wav")));
    auto decoder = core::adopt<CSoundDecoder>(f.codecs->createDecoder(file.get(), content::SContentRef()));
    file.reset();
    ASSERT_NE(decoder.get(), nullptr);
    // Buffers of 64 frames: the queue runs dry in about 12 ms when nothing
    // refills it.
    auto stream = core::adopt(new COpenALStreamSound(content::SContentRef(), f.device.get(), decoder.get(), 64));
    decoder.reset();
    stream->setLooping(true);
    ASSERT_TRUE(stream->play());
    f.device->update();
    const u32 source = stream->getSourceId();
    ASSERT_TRUE(updateUntil(nullptr, [&] { return sourceInt(source, AL_SOURCE_STATE) == AL_STOPPED; }));
    stream->setPaused(true);
    EXPECT_EQ(stream->getState(), 1);
    // The refill queues the played buffers again but does not start them.
    f.device->update();
    EXPECT_EQ(sourceInt(source, AL_BUFFERS_QUEUED), 4);
    EXPECT_NE(sourceInt(source, AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_EQ(stream->getState(), 1);
    stream->setPaused(false);
    EXPECT_EQ(sourceInt(source, AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_EQ(stream->getState(), 2);
}

TEST(OpenALDevice, DamagedOggIsNotMadeIntoAStaticSound)
{
    CScratch scratch;
    SOpenALDevice f;
    ASSERT_NE(f.device, nullptr);
    // A page taken out of the middle: the last page still tells the full
    // length, but the decoder meets a hole before the promised frames.
    const Bytes whole = oggTone(200000);
    std::vector<size_t> pages;
    for (size_t at = whole.find("OggS"); at != Bytes::npos; at = whole.find("OggS", at + 4))
        pages.push_back(at);
    // Two pages of headers, then sound; the last page stays.
    ASSERT_GE(pages.size(), 4u);
    const size_t cut = pages.size() - 2;
    const Bytes ogg = whole.substr(0, pages[cut]) + whole.substr(pages[cut + 1]);
    f.device->setStreamingThreshold(0xFFFFFFFFu);
    testing::internal::CaptureStdout();
    auto sound = core::adopt<ISound>(f.load(scratch, "hole.ogg", ogg));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(sound.get(), nullptr);
    sound.reset();
    EXPECT_NE(log.find("Could not decode the sound file: "), std::string::npos) << log;
    EXPECT_NE(log.find("hole.ogg"), std::string::npos) << log;
    EXPECT_EQ(f.device->getFreeBufferCount(), COpenALAudioDevice::kMaxBuffers);
}

TEST(OpenALDevice, ReleasingAnOlderDeviceLeavesTheNewerOnesSounds)
{
    CScratch scratch;
    SOpenALDevice older;
    SOpenALDevice newer;
    ASSERT_NE(older.device, nullptr);
    ASSERT_NE(newer.device, nullptr);
    auto sound = core::adopt<ISound>(newer.load(scratch, "n.wav", wav16(22050)));
    ASSERT_NE(sound.get(), nullptr);
    older.device.reset();
    // The newer device's context is still the current one, with its
    // sources and buffers intact.
    ASSERT_TRUE(sound->play());
    EXPECT_EQ(sound->getState(), 2);
    const u32 source = static_cast<COpenALStaticSound*>(sound.get())->getSourceId();
    EXPECT_EQ(sourceInt(source, AL_BUFFER),
              static_cast<ALint>(static_cast<COpenALStaticSound*>(sound.get())->getBufferObject()->getBufferId()));
}

// Closing at once (the display lost, the program about to end) while
// sounds play and others still hold the device: the update thread ends,
// the context and the device go, and what is left falls silent and can
// still be used and released without touching OpenAL's freed objects.
TEST(OpenALDevice, ClosingWhileSoundsPlayLeavesEveryHolderSilentAndSafe)
{
    CScratch scratch;
    SOpenALDevice f(true);
    ASSERT_NE(f.device, nullptr);
    ASSERT_TRUE(f.device->usesUpdateThread());
    auto still = core::adopt<ISound>(f.load(scratch, "s.wav", wav16(22050)));
    f.device->setStreamingThreshold(0);
    auto streamed = core::adopt<ISound>(f.load(scratch, "t.ogg", oggTone(0x20001)));
    ASSERT_NE(still.get(), nullptr);
    ASSERT_NE(dynamic_cast<COpenALStreamSound*>(streamed.get()), nullptr);
    ASSERT_TRUE(still->play());
    ASSERT_TRUE(streamed->play());
    ASSERT_TRUE(updateUntil(nullptr, [&] { return f.device->isStreamActive(
                                                    static_cast<COpenALStreamSound*>(streamed.get())); }));
    ASSERT_NE(alcGetCurrentContext(), nullptr);

    f.device->close();
    EXPECT_FALSE(f.device->isOpen());
    EXPECT_FALSE(f.device->isActive());
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    EXPECT_EQ(f.device->getFreeSourceCount(), 0u);
    EXPECT_EQ(f.device->getFreeBufferCount(), 0u);
    EXPECT_EQ(f.device->getLink()->device, nullptr);

    // What holds the device goes on without sound.
    EXPECT_FALSE(still->play());
    EXPECT_FALSE(streamed->play());
    still->stop();
    streamed->stop();
    scratch.write("later.wav", wav16(10));
    auto file = core::adopt<io::IReadFile>(io::createReadFile(scratch.wpath("later.wav")));
    EXPECT_EQ(f.device->createSound(file.get(), content::SContentRef()), nullptr);
    f.device->update();
    f.device->setActive(true);
    EXPECT_FALSE(f.device->isActive());
    f.device->close(); // a second close changes nothing
    still.reset();
    streamed.reset();
}
