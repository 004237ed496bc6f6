#pragma once

#include "engine/audio/SoundTypes.h"
#include "engine/core/Array.h"
#include "engine/core/EventHandler.h"
#include "engine/core/Map.h"
#include "engine/core/NameId.h"
#include "engine/core/EventSystem.h"
#include "engine/core/RefPtr.h"

namespace ketra::audio
{
class IAudioDevice;
class CSoundCue;

// The one way the game makes sound: knows the cues by name, keeps the
// playing instances, applies the rules of each sound group (instance limit,
// full-group policy, default fades, volume, pause) and advances fades and
// endings at each update event.  Group -1 is the master group.  Main thread
// only.
class CSoundManager : public IEventHandler
{
    KETRA_DECLARE_EVENT_MAP()

public:
    explicit CSoundManager(IAudioDevice* audioDevice);
    ~CSoundManager() override;
    CSoundManager(const CSoundManager&) = delete;
    CSoundManager& operator=(const CSoundManager&) = delete;

    // A new instance of the named cue, or null.  The list holds it; a caller
    // that keeps it takes a reference.  0 ms means the group's fade-in.
    CSoundCue* play(core::NameId cueName, bool onlyIfNotPlaying = false, s32 fadeInMs = 0);
    // Told the name of every cue that play is asked to start (after the
    // only-if-not-playing test); tools that run the game headless list them.
    using PlayListener = void (*)(void* context, core::NameId cueName);
    void setPlayListener(PlayListener listener, void* context)
    {
        m_playListener = listener;
        m_playListenerContext = context;
    }
    // Stops the oldest instance of the cue; 0 ms means the group's fade-out.
    void stopCue(core::NameId cueName, s32 fadeOutMs = 0);
    // Stops every instance of the group (-1: all) at once.
    void stopGroup(s32 groupId);
    void setGroupPaused(bool paused, s32 groupId);
    void setGroupVolume(f32 volume, s32 groupId);
    f32 getGroupVolume(s32 groupId);
    // Created with the defaults when absent; the caller writes the fields.
    SSoundGroupSettings& getGroupSettings(s32 groupId);

    // False when the name is taken (the first definition stays).
    bool registerCue(CSoundCue* cue);
    void unregisterCue(CSoundCue* cue);
    CSoundCue* findCue(core::NameId cueName) const;
    u32 getCueCount() const { return m_cues.size(); }
    bool isCuePlaying(core::NameId cueName) const;
    bool canStartInstance(CSoundCue* cue);
    void addInstance(CSoundCue* instance);
    u32 getInstanceCount() const { return m_instances.size(); }
    CSoundCue* getInstance(u32 index) const { return m_instances[index].get(); }

    // One step of every instance; stopped ones leave the list.
    void update(u32 elapsedMs);

    IAudioDevice* getAudioDevice() const { return m_audioDevice.get(); }

    // The cue names the program plays and the groups it has set up.  A
    // sound pack read while they are known reports a cue of another name or
    // group among its damaged values.  Until then every name and group is
    // taken.
    void setKnownCues(const core::array<core::NameId>& names, const core::array<s32>& groups);
    bool knowsCues() const { return !m_knownCueNames.empty(); }
    bool isKnownCueName(core::NameId name) const { return !knowsCues() || m_knownCueNames.contains(name); }
    bool isKnownGroup(s32 groupId) const { return !knowsCues() || m_knownGroups.contains(groupId); }

    bool onUpdate(CEventSystemFlowUpdate* event);
    bool onAudioDriverReleased(CEventSystemAudioDriverReleased* event);
    bool onAudioDriverCreated(CEventSystemAudioDriverCreated* event);

private:
    core::ref_ptr<IAudioDevice> m_audioDevice;
    core::map<s32, SSoundGroupSettings> m_groupSettings;
    core::map<core::NameId, core::ref_ptr<CSoundCue>> m_cues;
    core::array<core::ref_ptr<CSoundCue>> m_instances;
    core::map<core::NameId, bool> m_knownCueNames;
    core::map<s32, bool> m_knownGroups;
    PlayListener m_playListener = nullptr;
    void* m_playListenerContext = nullptr;
};
} // namespace ketra::audio
