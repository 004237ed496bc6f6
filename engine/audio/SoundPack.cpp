/*
 * Reads the cues of a sound pack from XML, notes damaged values on the way and hands the cues to a
 * sound manager. load() fills two parallel lists, so one index names the same cue in both: the cue
 * object and the entry with its name and sound files. Damage only leads to log lines and never
 * drops a cue. addCuesTo() registers what the last load() left, so it has to come after it.
 */
#include "engine/audio/SoundPack.h"

#include <unordered_set>

#include "engine/audio/SoundCue.h"
#include "engine/audio/SoundManager.h"
#include "engine/core/Logger.h"
#include "engine/core/DeviceServices.h"
#include "engine/core/XmlReader.h"
#include "engine/io/DataDamage.h"

namespace ketra::audio
{
CSoundPack::CSoundPack(const content::SContentRef& ref) : IContentObject(ref, content::CONTENT_SHARED) {}

CSoundPack::~CSoundPack()
{
    clear();
}

void CSoundPack::clear()
{
    m_cues.clear();
    m_entries.clear();
}

bool CSoundPack::load(io::IXmlReader* reader)
{
    clear();
    if (!reader)
        return false;
    // The names and groups the program plays, once it has said them.
    IDeviceServices* device = getDeviceServices();
    // Null without a device or a sound manager; the checks against the game's cue names and groups
    // are then left out.
    const CSoundManager* known = device ? device->getSoundManager() : nullptr;
    io::CDataDamage damage;
    std::unordered_set<u32> names;
    u32 nestedCues = 0;
    while (reader->read())
    {
        const io::XmlNodeType type = reader->getNodeType();
        if (type == io::EXN_ELEMENT_END && reader->getNodeName() == core::stringw(u"SoundPack"))
            break;
        if (type != io::EXN_ELEMENT || reader->getNodeName() != core::stringw(u"SoundCue"))
            continue;
        // Cue names are 8-bit: each character keeps its low byte.
        const core::stringw& wide = reader->getAttributeValue(core::stringw(u"Name"));
        core::stringc narrow;
        // U+0141, for instance, becomes 0x41, so two different wide names can end up as the same
        // cue name.
        for (u32 i = 0; i < wide.size(); ++i)
            narrow.append(static_cast<c8>(wide[i] & 0xFF));
        SCueEntry entry;
        entry.name = core::NameId(narrow);
        core::stringw element(u"SoundCue");
        if (wide.empty())
            damage.noteMissing(element, u"Name");
        else
        {
            element += core::stringw(u" Name=\"") + wide + u"\"";
            // At most one note about the name: its id joins the set only when the text is a name,
            // and the check against the game's cues comes last.
            if (!io::isNameText(wide))
                damage.note(element, core::stringw(u"Name"), wide, u"is not a cue name");
            else if (!names.insert(entry.name.getId()).second)
                damage.note(element, core::stringw(u"Name"), wide, u"names a cue twice");
            else if (known && !known->isKnownCueName(entry.name))
                damage.note(element, core::stringw(u"Name"), wide, u"is not a cue the game plays");
        }
        auto cue = core::adopt(new CSoundCue(entry.name));
        // Fills entry.soundFiles and can raise the nested count, so the entry may be stored only
        // after this call.
        cue->load(reader, getContentManager(), &entry.soundFiles, &nestedCues, &damage);
        if (known && !known->isKnownGroup(cue->getGroupId()))
            damage.note(element, core::stringw(u"GroupID"), core::stringw(cue->getGroupId()),
                        u"is not a sound group of the game");
        m_cues.push_back(cue);
        m_entries.push_back(entry);
    }
    bool said = false;
    if (nestedCues > 0)
    {
        core::stringw line(u"Sound pack has sound cues inside other cues, passed over: ");
        line += getContentName();
        line += u" (";
        line += core::stringw(core::stringc(nestedCues));
        line += u")";
        logLine(line, LOG_WARNING);
        said = true;
    }
    if (m_cues.empty())
    {
        logLine(core::stringw(u"Sound pack holds no sound cues: ") + getContentName(), LOG_WARNING);
        said = true;
    }
    // One line a file: a pack reported above is not reported again.
    if (!said)
        damage.log(getContentName(), reader);
    // Damage does not count here: a pack whose single cue has a faulty value still answers true.
    return !m_cues.empty();
}

void CSoundPack::addCuesTo(CSoundManager* manager)
{
    if (!manager)
        return;
    for (u32 i = 0; i < m_cues.size(); ++i)
        manager->registerCue(m_cues[i].get());
}
} // namespace ketra::audio
