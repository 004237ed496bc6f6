#pragma once

#include "engine/content/ContentObject.h"
#include "engine/core/Array.h"
#include "engine/core/NameId.h"

namespace ketra::io
{
class IXmlReader;
}

namespace ketra::audio
{
// Stand-in for the sound pack until the sound manager with its cues
// exists: reads the "SoundCue" elements of a pack file and keeps, per cue,
// its interned name and the content names of its sound files (resolved
// against the pack file).  Shared by the content cache.
class CSoundPack : public content::IContentObject
{
public:
    static constexpr u32 CONTENT_TYPE = content::CT_SOUND_PACK;

    struct SCueEntry
    {
        core::NameId name;
        core::array<core::stringw> soundFiles;
    };

    explicit CSoundPack(const content::SContentRef& ref);

    u32 getContentType() const override { return CONTENT_TYPE; }

    // Reads to the end of the pack; answers whether any cue was read.
    bool load(io::IXmlReader* reader);

    u32 getCueCount() const { return m_cues.size(); }
    const SCueEntry& getCue(u32 index) const { return m_cues[index]; }

private:
    core::array<SCueEntry> m_cues;
};
} // namespace ketra::audio
