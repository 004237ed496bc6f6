#include "engine/audio/SoundPack.h"

#include "engine/content/ContentManager.h"
#include "engine/io/XmlReader.h"

namespace ketra::audio
{
CSoundPack::CSoundPack(const content::SContentRef& ref) : IContentObject(ref, content::CONTENT_SHARED) {}

bool CSoundPack::load(io::IXmlReader* reader)
{
    m_cues.clear();
    if (!reader)
        return false;
    content::CContentManager* manager = getContentManager();
    s32 current = -1;
    while (reader->read())
    {
        if (reader->getNodeType() != io::EXN_ELEMENT)
            continue;
        const core::stringw& element = reader->getNodeName();
        if (element == u"SoundCue")
        {
            // Cue names are 8-bit: each character keeps its low byte.
            const core::stringw& wide = reader->getAttributeValue(core::stringw(u"Name"));
            core::stringc narrow;
            for (u32 i = 0; i < wide.size(); ++i)
                narrow.append(static_cast<c8>(wide[i] & 0xFF));
            SCueEntry entry;
            entry.name = core::NameId(narrow);
            m_cues.push_back(entry);
            current = static_cast<s32>(m_cues.size()) - 1;
        }
        else if (element == u"Sound" && current >= 0)
        {
            const core::stringw& file = reader->getAttributeValue(core::stringw(u"Filename"));
            if (!file.empty())
                m_cues[static_cast<u32>(current)].soundFiles.push_back(
                    manager ? manager->resolveFromBaseDirectory(file) : file);
        }
    }
    return !m_cues.empty();
}
} // namespace ketra::audio
