#pragma once

#include "engine/core/ContentObject.h"
#include "engine/core/Array.h"
#include "engine/core/RefPtr.h"
#include "engine/core/NameId.h"

namespace ketra::io
{
class IXmlReader;
}

namespace ketra::audio
{
class CSoundCue;
class CSoundManager;

// The cues of one sound pack file ("SoundCue" elements with their "Sound"
// children), in file order.  Shared by the content cache: every request
// gets this object.
class CSoundPack : public content::IContentObject
{
public:
    static constexpr u32 CONTENT_TYPE = content::CT_SOUND_PACK;

    // What the file said of one cue: its name and its sound files resolved
    // against the pack's folder (whether they loaded or not).
    struct SCueEntry
    {
        core::NameId name;
        core::array<core::stringw> soundFiles;
    };

    explicit CSoundPack(const content::SContentRef& ref);
    ~CSoundPack() override;

    u32 getContentType() const override { return CONTENT_TYPE; }

    // Reads the cues up to the end element "SoundPack" (or the end of the
    // document); their sounds come from the owning content manager.
    // Answers whether any cue was read.  A pack without cues, or with cues
    // written inside other cues (passed over), is reported in one line; so
    // is a pack with damaged values (numbers, flags, attribute names, cue
    // names written twice or, once the sound manager knows the game's cues,
    // names and groups it does not play, sound files that are not there).
    bool load(io::IXmlReader* reader);

    // Registers every cue in file order; a name already registered keeps
    // its first definition.
    void addCuesTo(CSoundManager* manager);

    u32 getCueCount() const { return m_cues.size(); }
    CSoundCue* getSoundCue(u32 index) const { return m_cues[index].get(); }
    const SCueEntry& getCue(u32 index) const { return m_entries[index]; }

private:
    void clear();

    core::array<core::ref_ptr<CSoundCue>> m_cues;
    core::array<SCueEntry> m_entries;
};
} // namespace ketra::audio
