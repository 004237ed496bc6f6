/*
 * Loads sound packs written as XML through a content manager and checks the cues, sounds and
 * warnings that come out. The pack text goes to a scratch folder that is made the working folder,
 * the content manager turns it into a pack, and the pack's cues are then handed to a sound manager
 * that plays them by name. One test uses an OpenAL device with a silent output, the others the
 * null audio device. The audio device is made first and must outlive the content built on it,
 * hence the inner blocks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "engine/audio/NullAudioDevice.h"
#include "engine/audio/OpenALAudioDevice.h"
#include "engine/audio/OpenALSound.h"
#include "engine/audio/SoundCodecManager.h"
#include "engine/audio/SoundCue.h"
#include "engine/audio/SoundManager.h"
#include "engine/audio/SoundPack.h"
#include "engine/content/ContentManager.h"
#include "engine/content/ContentProcessorsManager.h"
#include "engine/core/RefPtr.h"
#include "engine/io/Win32FileSystem.h"
#include "tests/audio/SoundFixtures.h"

using namespace ketra;
using namespace ketra::audio;
using namespace ketra::test;

namespace
{
// A content manager over the scratch folder whose sounds come from the
// given audio device.
struct SContent
{
    // The whole process moves into the scratch folder, so relative names such as
    // "sounds/SoundPack.xml" are found there. The file system is made before the processors and
    // the processors before the manager, as each is handed to the next.
    explicit SContent(IAudioDevice* audio)
    {
        // Must be read before the switch below, or the way back would be lost.
        previous = std::filesystem::current_path();
        std::filesystem::current_path(scratch.dir());
        fileSystem = core::adopt<io::IFileSystem>(new io::CWin32FileSystem());
        processors = core::adopt(new content::CContentProcessorsManager(nullptr, audio, fileSystem.get(), nullptr));
        manager = core::adopt(new content::CContentManager(nullptr, fileSystem.get(), processors.get()));
    }
    // Everything goes before the working folder is given back.
    ~SContent()
    {
        // Released in the reverse order of their making. The scratch member is destroyed only
        // after this body, by which time the process no longer stands in its folder.
        manager.reset();
        processors.reset();
        fileSystem.reset();
        std::filesystem::current_path(previous);
    }
    // Writes the text under the same name on each call, asks the content manager for it and casts
    // the result down. The returned pointer carries a reference that the caller has to adopt; it
    // is null when no pack came back.
    CSoundPack* loadPack(const std::string& xml)
    {
        scratch.write("sounds/SoundPack.xml", xml);
        content::IContentObject* object =
            manager->getContent(content::CT_SOUND_PACK, core::stringw(u"sounds/SoundPack.xml"), false);
        return dynamic_cast<CSoundPack*>(object);
    }
    CScratch scratch;
    std::filesystem::path previous;
    core::ref_ptr<io::IFileSystem> fileSystem;
    core::ref_ptr<content::CContentProcessorsManager> processors;
    core::ref_ptr<content::CContentManager> manager;
};

// Seven cues stand directly in the root. They bring in a missing sound file, a name used twice,
// "True" beside "true", an unknown element and a cue behind the root's end tag, which must not be
// counted.
const char* kPack = "<SoundPack>\n"
                    "  <SoundCue Name=\"Music\" GroupID=\"1\" Vol=\"0.5\" Loop=\"true\" TrackPlayStates=\"1\">\n"
                    "    <Sound Filename=\"missing.ogg\"/>\n"
                    "    <Sound Filename=\"music/theme.ogg\"/>\n"
                    "  </SoundCue>\n"
                    "  <SoundCue Name=\"Music\" GroupID=\"2\"/>\n"
                    "  <SoundCue Name=\"Short\" Loop=\"True\" TrackPlayStates=\"true\" StreamingType=\"1\">\n"
                    "    <Sound Filename=\"click.wav\"/>\n"
                    "  </SoundCue>\n"
                    "  <SoundCue Name=\"Long\" StreamingType=\"2\"><Sound Filename=\"long.wav\"/></SoundCue>\n"
                    "  <SoundCue Name=\"ByDefault\"><Sound Filename=\"long.wav\"/><Other/></SoundCue>\n"
                    "  <SoundCue Name=\"Empty\"/>\n"
                    "  <SoundCue Name=\"Next\"><Sound Filename=\"click.wav\"/></SoundCue>\n"
                    "</SoundPack>\n"
                    "<SoundCue Name=\"AfterTheEnd\"/>\n";
} // namespace

TEST(SoundPack, ReadsCuesWithTheirSoundsAndStreamingTypes)
{
    // OpenAL Soft takes its output from this variable, so it has to be set before the device is
    // created. The null output needs no sound hardware.
    setenv("ALSOFT_DRIVERS", "null", 1);
    auto codecs = core::adopt(new CSoundCodecManager());
    SKetraAudioParameters parameters;
    auto audio = core::adopt<IAudioDevice>(createOpenALAudioDevice(parameters, nullptr, codecs.get()));
    ASSERT_NE(audio.get(), nullptr);
    {
        // The inner block lets the content manager and the packs go while the audio device still
        // exists.
        SContent f(audio.get());
        f.scratch.write("sounds/music/theme.ogg", oggTone(4000));
        f.scratch.write("sounds/click.wav", wav16(100));
        f.scratch.write("sounds/long.wav", wav16(0x30000)); // above the threshold
        auto pack = core::adopt<CSoundPack>(f.loadPack(kPack));
        ASSERT_NE(pack.get(), nullptr);
        // The load must leave the threshold at this value, although "Short" was streamed at a
        // small size and "Long" kept static at a large one.
        EXPECT_EQ(audio->getStreamingThreshold(), 0x40000u);
        ASSERT_EQ(pack->getCueCount(), 7u);
        // What one cue of the pack must look like after the load; the rows stand in the order of
        // the file.
        struct Row
        {
            const c8* name;
            s32 group;
            f32 vol;
            bool loop;
            bool track;
            u32 sounds;
            bool streamed;
        };
        // The first "Music" names two files but has one sound, since missing.ogg gives none.
        // "Short" does not loop because "True" is not taken for "true", while TrackPlayStates
        // accepts both "1" and "true". Without a GroupID the group is -1, without a Vol the volume
        // is 1.
        const Row rows[] = {
            {"Music", 1, 0.5f, true, false, 1, false},   {"Music", 2, 1.0f, false, false, 0, false},
            {"Short", -1, 1.0f, false, true, 1, true},   {"Long", -1, 1.0f, false, false, 1, false},
            // Cached by "Long" as a static sound: handed out as its clone.
            {"ByDefault", -1, 1.0f, false, false, 1, false}, {"Empty", -1, 1.0f, false, false, 0, false},
            {"Next", -1, 1.0f, false, false, 1, false},
        };
        for (u32 i = 0; i < 7; ++i)
        {
            const Row& row = rows[i];
            CSoundCue* cue = pack->getSoundCue(i);
            EXPECT_EQ(cue->getName(), core::NameId(row.name)) << i;
            EXPECT_EQ(cue->getGroupId(), row.group) << i;
            EXPECT_FLOAT_EQ(cue->getVol(), row.vol) << i;
            EXPECT_EQ(cue->isLooping(), row.loop) << i;
            EXPECT_EQ(cue->getTrackPlayStates(), row.track) << i;
            // Stops the test on a wrong count, because getSound(0) below relies on it.
            ASSERT_EQ(cue->getSoundCount(), row.sounds) << i;
            if (row.sounds)
            {
                EXPECT_EQ(dynamic_cast<COpenALStreamSound*>(cue->getSound(0)) != nullptr, row.streamed) << i;
            }
        }
        // The definition keeps both file names, even the one without a sound, and each is resolved
        // against the folder of the pack.
        EXPECT_EQ(pack->getCue(0).soundFiles.size(), 2u);
        EXPECT_EQ(pack->getCue(0).soundFiles[1], core::stringw(u"sounds/music/theme.ogg"));

        // The first definition of a name wins; the pack is the shared one.
        auto manager = core::adopt(new CSoundManager(audio.get()));
        pack->addCuesTo(manager.get());
        // Seven cues with two called "Music" leave six names.
        EXPECT_EQ(manager->getCueCount(), 6u);
        EXPECT_EQ(manager->findCue(core::NameId("Music")), pack->getSoundCue(0));
        auto again = core::adopt<content::IContentObject>(
            f.manager->getContent(content::CT_SOUND_PACK, core::stringw(u"sounds/SoundPack.xml"), false));
        // The second request returns the same object with a reference of its own, which is dropped
        // again below.
        EXPECT_EQ(again.get(), pack.get());
        again.reset();
        pack.reset();

        // The definitions live on in the manager and play through OpenAL.
        CSoundCue* music = manager->play(core::NameId("Music"));
        ASSERT_NE(music, nullptr);
        EXPECT_EQ(music->getState(), 2);
        // The cue's Vol of 0.5 has reached the sound that plays.
        EXPECT_FLOAT_EQ(music->getCurrentSound()->getVolume(), 0.5f);
        // A streamed sound's clone is loaded anew under the threshold of
        // that moment: this short one plays from memory.
        CSoundCue* click = manager->play(core::NameId("Short"));
        ASSERT_NE(click, nullptr);
        EXPECT_NE(dynamic_cast<COpenALStaticSound*>(click->getCurrentSound()), nullptr);
        EXPECT_EQ(click->getState(), 2);
        // The cue is known to the manager but has no sound to start, so nothing is returned.
        EXPECT_EQ(manager->play(core::NameId("Empty")), nullptr);
    }
}

// The null device makes no sounds, so the pack still loads but its cues stay without any.
TEST(SoundPack, WithoutAnAudioDeviceEveryCueIsEmpty)
{
    auto codecs = core::adopt(new CSoundCodecManager());
    auto audio = core::adopt(new CNullAudioDevice(SKetraAudioParameters(), nullptr, codecs.get()));
    {
        SContent f(audio.get());
        // The file exists, so the empty cues come from the device and not from a missing file.
        f.scratch.write("sounds/click.wav", wav16(100));
        auto pack = core::adopt<CSoundPack>(f.loadPack(kPack));
        ASSERT_NE(pack.get(), nullptr);
        auto manager = core::adopt(new CSoundManager(audio.get()));
        pack->addCuesTo(manager.get());
        for (u32 i = 0; i < pack->getCueCount(); ++i)
            EXPECT_EQ(pack->getSoundCue(i)->getSoundCount(), 0u);
        EXPECT_EQ(manager->play(core::NameId("Next")), nullptr);
        pack.reset();
        manager.reset();

        // A broken pack file reads what comes before the damage.
        auto broken = core::adopt<CSoundPack>(f.loadPack("<SoundPack><SoundCue Name=\"A\"><Sound Filename="));
    }
}

// Cues lost in a damaged pack are said in one line: cues written inside
// other cues (nested deeply or not), or a pack without any cue; so are
// values written wrong.
TEST(SoundPack, LostCuesAreReportedOnce)
{
    auto codecs = core::adopt(new CSoundCodecManager());
    auto audio = core::adopt(new CNullAudioDevice(SKetraAudioParameters(), nullptr, codecs.get()));
    // C0 stands directly in the root and C1 to C1999 each inside another cue, which makes 1999
    // passed over. With "After", 2 cues remain.
    std::string deep = "<SoundPack>";
    for (int i = 0; i < 2000; ++i)
        deep += "<SoundCue Name=\"C" + std::to_string(i) + "\">";
    // The end tags lead back to the root level, so that "After" counts as a cue of the pack again.
    for (int i = 0; i < 2000; ++i)
        deep += "</SoundCue>";
    deep += "<SoundCue Name=\"After\"/></SoundPack>";
    struct SCase
    {
        const char* what;
        std::string pack;
        // The complete expected output, not a part of it; an empty text means that nothing may be
        // printed.
        const char* line;
        u32 cues;
    };
    // In "a damaged value" both cues are kept. The second one has nothing odd but its repeated
    // name, which is the "1 more" of the line.
    const SCase cases[] = {
        {"cues nested deeply", deep, "WRN: Sound pack has sound cues inside other cues, passed over: "
                                     "sounds/SoundPack.xml (1999)\n", 2},
        {"no cue at all", "<SoundPack><Sound Filename=\"click.wav\"/></SoundPack>",
         "WRN: Sound pack holds no sound cues: sounds/SoundPack.xml\n", 0},
        {"a pack cut short", "<SoundPack><Sound",
         "WRN: XML document ends inside a tag: sounds/SoundPack.xml\n"
         "WRN: Sound pack holds no sound cues: sounds/SoundPack.xml\n",
         0},
        {"a whole pack", "<SoundPack><SoundCue Name=\"A\"/></SoundPack>", "", 1},
        {"a damaged value", "<SoundPack><SoundCue Name=\"A\" Vol=\"0.x\"/><SoundCue Name=\"A\"/></SoundPack>",
         "WRN: Data file has damaged values: sounds/SoundPack.xml: <SoundCue Name=\"A\"> Vol=\"0.x\" is not a number "
         "(and 1 more in the file)\n",
         2},
        // The lost cues are the pack's one line.
        {"a lost cue and a damaged value",
         "<SoundPack><SoundCue Name=\"A\" Loop=\"yes\"><SoundCue Name=\"B\"/></SoundCue></SoundPack>",
         "WRN: Sound pack has sound cues inside other cues, passed over: sounds/SoundPack.xml (1)\n", 1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new content manager for each case: the file name stays the same, and a manager that
        // still holds a pack would hand that one out again.
        SContent f(audio.get());
        // Starts after the content is set up, so only the output of the load is compared.
        testing::internal::CaptureStdout();
        auto pack = core::adopt<CSoundPack>(f.loadPack(c.pack));
        std::string said = testing::internal::GetCapturedStdout();
        said.erase(std::remove(said.begin(), said.end(), '\r'), said.end()); // console lines end in "\r\n"
        ASSERT_NE(pack.get(), nullptr);
        EXPECT_EQ(pack->getCueCount(), c.cues);
        EXPECT_EQ(said, c.line);
    }
}
