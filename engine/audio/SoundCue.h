#pragma once

#include "engine/core/Array.h"
#include "engine/core/EventHandler.h"
#include "engine/core/NameId.h"
#include "engine/core/RefPtr.h"

namespace ketra::io
{
class IXmlReader;
class CDataDamage;
} // namespace ketra::io
namespace ketra::content
{
class CContentManager;
}

namespace ketra::audio
{
class ISound;
class CSoundManager;

// A named sound event of the game: a group, a volume, a loop flag and one
// or more sounds of which one is chosen at random at each play.  The same
// class is the registered definition and each playing instance (a clone of
// the definition with clones of its sounds).  Events given to a cue reach
// only the handlers attached to it.  Main thread only.
class CSoundCue : public IEventHandler
{
public:
    explicit CSoundCue(core::NameId name);
    ~CSoundCue() override;
    CSoundCue(const CSoundCue&) = delete;
    CSoundCue& operator=(const CSoundCue&) = delete;

    // Pre-handlers, then post-handlers.
    bool onEvent(CEvent* event) override;

    // Reads the attributes and the "Sound" children of the "SoundCue"
    // element the reader stands on.  The names of the sound files, resolved
    // against the content manager's base directory, go to soundFiles when
    // it is given, loaded or not.  Cues written inside this one are passed
    // over (their sounds are not this cue's) and counted in nestedCues when
    // it is given.  With damage given, the values are checked as they are
    // read: numbers, flags, attribute names, sound files that are not there
    // or named twice.
    void load(io::IXmlReader* reader, content::CContentManager* contentManager,
              core::array<core::stringw>* soundFiles = nullptr, u32* nestedCues = nullptr,
              io::CDataDamage* damage = nullptr);

    // A new instance for the manager (one reference, the caller's).
    CSoundCue* createInstance(CSoundManager* manager) const;
    // Chooses a sound and starts it; false when there is none or it fails.
    bool startRandomSound();

    // A new playing instance (held by the manager's list) or null.
    CSoundCue* play(s32 fadeInMs);
    // -1 when the instance was not playing.
    s32 stop(s32 fadeOutMs);
    // One step of fades and endings.
    void update(u32 elapsedMs);
    // 0 stopped, 1 paused, 2 playing.
    s32 getState() const;
    void setPaused(bool paused);
    // vol x master volume x group volume, set on every sound at once.
    void updateVolume();

    core::NameId getName() const { return m_name; }
    s32 getGroupId() const { return m_groupId; }
    void setGroupId(s32 group) { m_groupId = group; }
    f32 getVol() const { return m_vol; }
    void setVol(f32 vol) { m_vol = vol; }
    f32 getEffectiveVolume() const { return m_effectiveVolume; }
    bool isLooping() const { return m_loop; }
    void setLooping(bool loop) { m_loop = loop; }
    bool getTrackPlayStates() const { return m_trackPlayStates; }
    void setTrackPlayStates(bool track) { m_trackPlayStates = track; }
    CSoundManager* getManager() const { return m_manager; }
    void setManager(CSoundManager* manager) { m_manager = manager; }

    u32 getPlayTimeMs() const { return m_playTimeMs; }
    s32 getFadeState() const { return m_fadeState; }
    s32 getFadePosMs() const { return m_fadePosMs; }
    s32 getFadeLengthMs() const { return m_fadeLengthMs; }
    s32 getCurrentSoundIndex() const { return m_currentSound; }
    ISound* getCurrentSound() const;

    // The cue takes a reference; null is ignored.
    void addSound(ISound* sound);
    u32 getSoundCount() const { return m_sounds.size(); }
    ISound* getSound(u32 index) const { return m_sounds[index].get(); }

private:
    // "SoundCue Name=..." as a damage line shows the element.
    core::stringw describeElement() const;
    void checkCueAttributes(io::IXmlReader* reader, io::CDataDamage& damage) const;
    void checkSound(io::IXmlReader* reader, content::CContentManager* contentManager, const core::stringw& resolved,
                    core::array<core::stringw>& resolvedHere, io::CDataDamage& damage) const;

    CSoundManager* m_manager = nullptr;
    core::NameId m_name;
    s32 m_groupId = -1;
    f32 m_vol = 1.0f;
    f32 m_effectiveVolume = 1.0f;
    bool m_loop = false;
    bool m_trackPlayStates = false;
    u32 m_playTimeMs = 0;
    s32 m_fadeState = 0;
    s32 m_fadePosMs = 0;
    s32 m_fadeLengthMs = 0;
    core::array<core::ref_ptr<ISound>> m_sounds;
    s32 m_currentSound = -1;
};
} // namespace ketra::audio
