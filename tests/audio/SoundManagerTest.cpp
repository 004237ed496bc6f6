/*
 * Checks how CSoundManager starts, limits, fades, pauses and ends sound cues, with fake sounds in
 * place of an audio device. A registered cue is a definition; play() returns a separate instance
 * that the manager lists until a later update finds it ended. Time moves only when a test sends an
 * update event through step(), which makes fade positions and volumes exact. Tests set group
 * settings directly and then look at an instance's state, its fade and the volume that reached its
 * fake sound.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/SoundCue.h"
#include "engine/audio/SoundEvents.h"
#include "engine/audio/SoundManager.h"
#include "engine/core/RefPtr.h"
#include "engine/device/KetraDevice.h"
#include "engine/core/EventSystem.h"
#include "tests/audio/FakeSound.h"

using namespace ketra;
using namespace ketra::audio;
using namespace ketra::test;

namespace
{
// Sets up a fresh manager for one test, with the definitions and the counters its fake sounds
// share.
struct SManager
{
    SManager() { manager = core::adopt(new CSoundManager(nullptr)); }
    // Registers a cue of the group with `sounds` fake sounds.
    CSoundCue* addCue(const c8* name, s32 group, int sounds = 1, bool loop = false, f32 vol = 1.0f)
    {
        // The returned cue is the definition, kept alive by `cues`; the pointer stays valid when
        // that vector grows, since just the references move. A name can be added once per manager,
        // as a second registration is refused and fails the check below.
        auto cue = core::adopt(new CSoundCue(core::NameId(name)));
        cue->setGroupId(group);
        cue->setLooping(loop);
        cue->setVol(vol);
        for (int i = 0; i < sounds; ++i)
        {
            auto sound = core::adopt(new CFakeSound(&shared, i));
            cue->addSound(sound.get());
        }
        EXPECT_TRUE(manager->registerCue(cue.get()));
        cues.push_back(std::move(cue));
        return cues.back().get();
    }
    // The pointer is borrowed from the manager's list. A test that looks into an instance after it
    // may have left the list must hold it with core::share first.
    CSoundCue* play(const c8* name, bool onlyIfNotPlaying = false, s32 fadeIn = 0)
    {
        return manager->play(core::NameId(name), onlyIfNotPlaying, fadeIn);
    }
    void step(u32 ms)
    {
        auto event = core::adopt(new CEventSystemFlowUpdate(ms));
        // The manager must answer false, so that the update goes on to other handlers as well.
        EXPECT_FALSE(manager->onEvent(event.get()));
    }
    // The cast relies on cues being filled by addCue, which puts in nothing but CFakeSound.
    static CFakeSound* soundOf(CSoundCue* instance) { return static_cast<CFakeSound*>(instance->getCurrentSound()); }
    // Compares addresses without reading the instance, so it can also be asked about one that the
    // manager has already released.
    bool listed(CSoundCue* instance) const
    {
        for (u32 i = 0; i < manager->getInstanceCount(); ++i)
            if (manager->getInstance(i) == instance)
                return true;
        return false;
    }

    // Declared first and so destroyed last, because the fake sounds keep a pointer to it.
    CFakeSound::SShared shared;
    std::vector<core::ref_ptr<CSoundCue>> cues;
    core::ref_ptr<CSoundManager> manager; // released before the cues
};

// Records the cue-stopped events an instance receives.
class CCueStopRecorder : public IEventHandler
{
public:
    // Returns false for every event, so that recording does not keep it from later handlers.
    bool onEvent(CEvent* event) override
    {
        if (CEventSoundCueStopped* stopped = eventCast<CEventSoundCueStopped>(event))
            seen.push_back(stopped->cue);
        return false;
    }
    std::vector<CSoundCue*> seen;
};
} // namespace

TEST(SoundManager, UnknownNamesDuplicatesAndEmptyCuesGiveNothing)
{
    SManager f;
    EXPECT_EQ(f.play("Nothing"), nullptr);
    CSoundCue* first = f.addCue("Click", 0);
    // Built by hand, since addCue expects its registration to succeed.
    auto second = core::adopt(new CSoundCue(core::NameId("Click")));
    EXPECT_FALSE(f.manager->registerCue(second.get()));
    EXPECT_EQ(f.manager->findCue(core::NameId("Click")), first);
    // A refused cue must not be left pointing to a manager that does not know it.
    EXPECT_EQ(second->getManager(), nullptr);
    second.reset();

    // A cue without sounds registers and never plays.
    f.addCue("Silent", 0, 0);
    EXPECT_EQ(f.play("Silent"), nullptr);
    // A sound that does not start: nothing.
    f.shared.refusePlay = true;
    EXPECT_EQ(f.play("Click"), nullptr);
    // Neither failed attempt may leave an instance behind in the list.
    EXPECT_EQ(f.manager->getInstanceCount(), 0u);
    f.shared.refusePlay = false;

    CSoundCue* instance = f.play("Click");
    ASSERT_NE(instance, nullptr);
    EXPECT_NE(instance, first);
    EXPECT_EQ(instance->getName(), first->getName());
    // The states seen in these tests are 2 for playing, 1 for paused and 0 for ended.
    EXPECT_EQ(instance->getState(), 2);
    // The definition's sound is cloned, never played itself.
    EXPECT_EQ(static_cast<CFakeSound*>(first->getSound(0))->getPlayCount(), 0);

    // Unregistering drops the definition; the playing instance keeps going.
    f.manager->unregisterCue(first);
    // The definition can still be read here because the fixture holds its own reference; the
    // manager has only let go of it.
    EXPECT_EQ(first->getManager(), nullptr);
    EXPECT_EQ(f.manager->findCue(core::NameId("Click")), nullptr);
    EXPECT_TRUE(f.listed(instance));

    // An instance held by the list alone can be unregistered too.
    f.manager->unregisterCue(instance);
    EXPECT_EQ(f.manager->getInstanceCount(), 0u);
}

TEST(SoundManager, OnlyIfNotPlayingWhileAnInstanceIsListed)
{
    SManager f;
    f.addCue("Wind", 0);
    CSoundCue* instance = f.play("Wind");
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(f.play("Wind", true), nullptr);
    // Without this step the stop would end the instance at once, as it does for less than 50 ms of
    // play, and there would be no fade to test.
    f.step(100);
    instance->stop(500); // fading out
    EXPECT_EQ(instance->getFadeState(), 2);
    EXPECT_EQ(f.play("Wind", true), nullptr);
    f.manager->setGroupPaused(true, 0);
    EXPECT_EQ(instance->getState(), 1);
    EXPECT_EQ(f.play("Wind", true), nullptr);
    // The group is still paused, but without the flag a second instance is admitted beside the
    // fading one.
    EXPECT_NE(f.play("Wind", false), nullptr);
}

TEST(SoundManager, MusicCrossFadeInAGroupOfOne)
{
    SManager f;
    // A reference to the manager's own settings, so the values written below take effect without
    // being handed back.
    SSoundGroupSettings& music = f.manager->getGroupSettings(1);
    music.policy = 1;
    music.maxInstances = 1;
    music.fadeInMs = 1000;
    music.fadeOutMs = 1000;
    f.addCue("Menu", 1);
    f.addCue("Map", 1);

    CSoundCue* menu = f.play("Menu");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getFadeState(), 1);
    EXPECT_FLOAT_EQ(SManager::soundOf(menu)->getVolume(), 0.0f);
    f.step(250);
    EXPECT_FLOAT_EQ(SManager::soundOf(menu)->getVolume(), 0.25f);
    // Goes 250 ms past the end of the fade-in; the level must stop at 1 and the fade state return
    // to 0.
    f.step(1000);
    EXPECT_EQ(menu->getFadeState(), 0);
    EXPECT_FLOAT_EQ(SManager::soundOf(menu)->getVolume(), 1.0f);

    // Keeps the instance alive after the manager drops it, for the reads at the end of the test.
    auto keptMenu = core::share(menu);
    CSoundCue* map = f.play("Map");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(menu->getFadeState(), 2);
    // A fade-out starts at its full length and counts down. After 600 ms, 400 of 1000 remain,
    // which is volume 0.4, while the new cue has risen to 0.6.
    EXPECT_EQ(menu->getFadePosMs(), 1000);
    EXPECT_EQ(map->getFadeState(), 1);
    f.step(600);
    EXPECT_FLOAT_EQ(SManager::soundOf(menu)->getVolume(), 0.4f);
    EXPECT_FLOAT_EQ(SManager::soundOf(map)->getVolume(), 0.6f);
    EXPECT_TRUE(f.listed(menu));
    // The last 400 ms bring the position to 0; the same step ends the instance and takes it off
    // the list.
    f.step(400);
    EXPECT_FALSE(f.listed(menu));
    EXPECT_EQ(menu->getState(), 0);
    EXPECT_EQ(menu->stop(100), -1); // already ended
    EXPECT_TRUE(f.listed(map));
}

TEST(SoundManager, FullGroupPolicies)
{
    struct Case
    {
        s32 policy;
        bool admitted;
        bool oldestStopped;
    };
    // With the group full, policy 0 refuses the newcomer, 1 stops the oldest instance to make
    // room, and 7 lets it in beyond the limit.
    for (const Case c : {Case{0, false, false}, Case{1, true, true}, Case{7, true, false}})
    {
        SManager f;
        SSoundGroupSettings& group = f.manager->getGroupSettings(2);
        group.policy = c.policy;
        group.maxInstances = 2;
        f.addCue("Hit", 2);
        CSoundCue* fading = f.play("Hit");
        CSoundCue* oldest = f.play("Hit");
        // Takes both instances past 50 ms, so that the stop below really fades.
        f.step(100);
        // An instance fading out is not counted and not chosen.
        fading->stop(300);
        // The group holds two, but with `fading` left out only `oldest` counts, so this one fits
        // under every policy. The next play is the one that meets a full group.
        CSoundCue* third = f.play("Hit");
        ASSERT_NE(third, nullptr) << c.policy;
        EXPECT_EQ(f.play("Hit") != nullptr, c.admitted) << c.policy;
        // No step has run since, so a stopped `oldest` is still listed and can be read.
        EXPECT_EQ(oldest->getState() == 0, c.oldestStopped) << c.policy;
        EXPECT_EQ(fading->getFadeState(), 2) << c.policy;
    }
}

TEST(SoundManager, StopsWithAndWithoutFade)
{
    SManager f;
    f.addCue("A", 0);
    f.manager->getGroupSettings(0).fadeOutMs = 400;

    // Less than 50 ms played: at once, whatever fade is asked.
    CSoundCue* early = f.play("A");
    f.step(49);
    // 0 reports a stop that took effect at once, in contrast to -1 for an instance that had
    // already ended.
    EXPECT_EQ(early->stop(500), 0);
    EXPECT_EQ(early->getState(), 0);
    EXPECT_EQ(early->getFadeState(), 0);

    // Half way through a 1000 ms fade-in, a 500 ms fade-out keeps the level:
    // 250 of 500 ms remain.
    CSoundCue* rising = f.play("A", false, 1000);
    f.step(500);
    rising->stop(500);
    EXPECT_EQ(rising->getFadeState(), 2);
    EXPECT_EQ(rising->getFadeLengthMs(), 500);
    EXPECT_EQ(rising->getFadePosMs(), 250);
    f.step(100);
    // 150 of 500 ms are left.
    EXPECT_FLOAT_EQ(SManager::soundOf(rising)->getVolume(), 0.3f);

    // stopCue takes the first listed instance of the name, also one that
    // is already fading out, and the group's fade-out for 0 ms.
    CSoundCue* a1 = f.play("A");
    CSoundCue* a2 = f.play("A");
    // Brings a1 and a2 over 50 ms and leaves `rising` 90 ms of its fade.
    f.step(60);
    f.manager->stopCue(core::NameId("A"), 0);
    // Had the fade been started anew, its length would now be the group's 400.
    EXPECT_EQ(rising->getFadeLengthMs(), 500);
    EXPECT_EQ(a1->getFadeState(), 0);
    f.step(100); // `rising` ends and leaves the list
    EXPECT_FALSE(f.listed(rising));
    f.manager->stopCue(core::NameId("A"), 0);
    EXPECT_EQ(a1->getFadeState(), 2);
    // With `rising` gone, a1 is the first of that name, and the 0 passed is replaced by the
    // group's 400 ms.
    EXPECT_EQ(a1->getFadePosMs(), 400);
    EXPECT_EQ(a2->getFadeState(), 0);

    // A paused instance stops at once.
    f.manager->setGroupPaused(true, 0);
    // a2 has played 160 ms, so it is the pause and not the 50 ms rule that rules out a fade.
    a2->stop(500);
    EXPECT_EQ(a2->getState(), 0);
}

TEST(SoundManager, SilentGroupAndVolumes)
{
    SManager f;
    CSoundCue* definition = f.addCue("Step", 0, 1, false, 0.5f);
    f.manager->setGroupVolume(0.8f, 0);
    // The cue's own volume times the group's: 0.5 * 0.8 = 0.4.
    EXPECT_FLOAT_EQ(definition->getEffectiveVolume(), 0.4f);
    CSoundCue* playing = f.play("Step");
    ASSERT_NE(playing, nullptr);
    EXPECT_FLOAT_EQ(SManager::soundOf(playing)->getVolume(), 0.4f);

    f.manager->setGroupVolume(0.0f, 0);
    EXPECT_FLOAT_EQ(f.manager->getGroupVolume(0), 0.0f);
    // Volume 0 mutes what is already playing without stopping it, but new plays in the group are
    // refused until the volume is raised.
    EXPECT_EQ(playing->getState(), 2);
    EXPECT_FLOAT_EQ(SManager::soundOf(playing)->getVolume(), 0.0f);
    EXPECT_EQ(f.play("Step"), nullptr);
    f.manager->setGroupVolume(1.0f, 0);
    EXPECT_NE(f.play("Step"), nullptr);
    // The master group scales everything.
    f.manager->setGroupVolume(0.5f, -1);
    // 0.5 of the cue, 1.0 of group 0 and 0.5 of the master group multiply to 0.25.
    EXPECT_FLOAT_EQ(SManager::soundOf(playing)->getVolume(), 0.25f);
    EXPECT_FLOAT_EQ(definition->getEffectiveVolume(), 0.25f);
}

TEST(SoundManager, StoppedInstancesReportOnTheNextStepInListOrder)
{
    SManager f;
    f.addCue("A", 0);
    f.addCue("B", 3);
    CCueStopRecorder recorder;
    std::vector<CSoundCue*> started;
    // Two groups are mixed, so that the expected order can come from the list and not from going
    // through group by group.
    for (const c8* name : {"A", "B", "A"})
    {
        CSoundCue* instance = f.play(name);
        instance->addPreHandler(&recorder);
        started.push_back(instance);
    }
    f.manager->stopGroup(-1);
    // stopGroup only ends the instances; taking them off the list and sending their events is left
    // to the next update.
    EXPECT_EQ(f.manager->getInstanceCount(), 3u);
    EXPECT_TRUE(recorder.seen.empty());
    std::vector<core::ref_ptr<CSoundCue>> kept; // so that the handler can be taken off after the stop
    for (CSoundCue* instance : started)
        kept.push_back(core::share(instance));
    f.step(10);
    EXPECT_EQ(recorder.seen, started);
    EXPECT_EQ(f.manager->getInstanceCount(), 0u);
    for (const auto& instance : kept)
        instance->removePreHandler(&recorder);
}

TEST(SoundManager, TrackedCuesTellTheDevice)
{
    SManager f;
    auto device = core::adopt(new CKetraDevice(SKetraCreationParameters()));
    setGlobalDevice(device.get());
    CCueStopRecorder recorder;
    device->registerEventHandler(&recorder, 5);
    // Limits the recorder to sound events. It is attached to the device and not to the instances,
    // so what it sees has come through the device.
    recorder.setEventCategoryMask(EC_SOUND);
    // The flag is set on the definition and has to carry over to the instance that play() makes.
    f.addCue("Quiet", 0)->setTrackPlayStates(false);
    f.addCue("Told", 0)->setTrackPlayStates(true);
    CSoundCue* quiet = f.play("Quiet");
    CSoundCue* told = f.play("Told");
    // The sounds finish by themselves here instead of being stopped; the manager notices during
    // the step.
    SManager::soundOf(quiet)->end();
    SManager::soundOf(told)->end();
    f.step(10);
    EXPECT_EQ(recorder.seen, std::vector<CSoundCue*>{told});
    device->unregisterEventHandler(&recorder);
    device.reset();
    // Leaves no global device behind for tests that run later in the same process.
    setGlobalDevice(nullptr);
}

TEST(SoundManager, PausedGroupStartsPausedAndResumes)
{
    SManager f;
    f.addCue("Rain", 2);
    f.manager->setGroupPaused(true, 2);
    EXPECT_TRUE(f.manager->getGroupSettings(2).paused);
    CSoundCue* rain = f.play("Rain");
    ASSERT_NE(rain, nullptr);
    // A paused group does not refuse the play: the instance is created and listed, but starts in
    // the paused state.
    EXPECT_EQ(rain->getState(), 1);
    f.step(1000);
    EXPECT_TRUE(f.listed(rain));
    // Play time goes on counting during the pause.
    EXPECT_EQ(rain->getPlayTimeMs(), 1000u);
    // -1 resumes everything and stores nothing.
    f.manager->setGroupPaused(false, -1);
    EXPECT_EQ(rain->getState(), 2);
    // The instance runs again while the group's own setting still says paused, because resuming by
    // -1 does not write to it.
    EXPECT_TRUE(f.manager->getGroupSettings(2).paused);
    EXPECT_FALSE(f.manager->getGroupSettings(-1).paused);
}

TEST(SoundManager, LoopingCues)
{
    SManager f;
    CSoundCue* single = f.addCue("Engine", 0, 1, true);
    CSoundCue* several = f.addCue("Birds", 0, 3, true);
    CSoundCue* engine = f.play("Engine");
    // A single sound loops by itself.
    EXPECT_TRUE(SManager::soundOf(engine)->isLooping());
    (void)single;
    (void)several;

    // With several sounds the cue does the looping: when the current sound ends, the next update
    // starts another, and none of them may loop on its own.
    CSoundCue* birds = f.play("Birds");
    ASSERT_NE(birds, nullptr);
    int plays = f.shared.plays;
    for (int i = 0; i < 20; ++i)
    {
        CFakeSound* current = SManager::soundOf(birds);
        ASSERT_NE(current, nullptr);
        EXPECT_FALSE(current->isLooping());
        current->end();
        f.step(30);
        EXPECT_EQ(birds->getState(), 2) << i;
        // Exactly one new start per round; a sound started twice or not at all would break the
        // count.
        EXPECT_EQ(f.shared.plays, ++plays);
    }
    EXPECT_TRUE(f.listed(birds));
}
