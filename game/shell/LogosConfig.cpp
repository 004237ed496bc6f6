/*
 * Turns an XML list of pictures into entries of a GLogosConfig and, when a damage record is given,
 * checks the same attributes against small tables. loadFile opens a reader and hands it to
 * loadChecked, which makes the damage record, runs load and logs the outcome. load stores an entry
 * before it checks it, so a damaged value is noted but its entry stays in the list. Both element
 * kinds add to one list of picture names per load, so a repeat is noticed across them.
 */
#include "game/shell/LogosConfig.h"

#include "engine/core/PropertyDataValues.h"
#include "engine/core/RefPtr.h"
#include "engine/core/XmlReader.h"
#include "engine/io/DataDamage.h"
#include "engine/io/FileSystem.h"

using namespace ketra;

namespace game
{
namespace
{
// A picture shown longer than this is no splash or cartoon picture.
constexpr s32 kLongestTimeMs = 60000;

// The attributes of each element, and how each one's value must read.
enum class EValue
{
    Picture,
    Time,
    Flag,
    Position,
    Text,
};

struct SAttribute
{
    const c16* name;
    EValue value;
};

// These tables drive both passes of checkElement: a name not listed is noted as unknown, and a
// listed picture or time that is absent is noted as missing. An attribute newly read in load needs
// a row here too, or correct files are reported as damaged.
const SAttribute kLogoAttributes[] = {
    {u"Image", EValue::Picture}, {u"Time", EValue::Time}, {u"Skippable", EValue::Flag}};
const SAttribute kMMLogoAttributes[] = {
    {u"Image", EValue::Picture}, {u"Pos", EValue::Position}, {u"URL", EValue::Text}};

// Taking the table as an array reference keeps its length, so one body serves tables of different
// sizes. The caller owns pictures and passes the same list for each element.
template <size_t N>
void checkElement(io::IXmlReader* reader, const SAttribute (&attributes)[N], io::CDataDamage& damage,
                  io::IFileSystem* files, core::array<core::stringw>& pictures)
{
    const core::stringw& element = reader->getNodeName();
    for (u32 i = 0; i < reader->getAttributeCount(); ++i)
    {
        const core::stringw& name = reader->getAttributeName(i);
        const core::stringw& value = reader->getAttributeValue(i);
        const SAttribute* known = nullptr;
        for (const SAttribute& attribute : attributes)
            if (name == attribute.name)
                known = &attribute;
        if (!known)
        {
            damage.note(element, name, value, u"is not an attribute of the element");
            continue;
        }
        switch (known->value)
        {
        case EValue::Picture:
        {
            // An empty name is noted here and not remembered, so two empty ones do not count as a
            // repeat. The loop at the end finds the attribute present and does not note it again.
            if (value.empty())
            {
                damage.noteMissing(element, u"Image");
                break;
            }
            bool twice = false;
            for (u32 p = 0; p < pictures.size() && !twice; ++p)
                twice = pictures[p] == value;
            // The repeat test comes first, so an absent file named twice is noted once as absent
            // and once as a repeat.
            if (twice)
                damage.note(element, name, value, u"names a picture twice");
            else if (files && !files->exists(value))
                damage.note(element, name, value, u"names no file");
            pictures.push_back(value);
            break;
        }
        case EValue::Time:
        {
            // The text is tested before the range because unreadable text could pass as a number.
            // Both ends are allowed: 0 and 60000 pass, -1 and 60001 are noted.
            const s32 time = reader->getAttributeValueAsInt(i, 0);
            if (!io::isWholeNumberText(value))
                damage.note(element, name, value, u"is not a number");
            else if (time < 0 || time > kLongestTimeMs)
                damage.note(element, name, value, u"is no time to show a picture");
            break;
        }
        case EValue::Flag:
            if (!io::isBooleanText(value))
                damage.note(element, name, value, u"is neither true nor false");
            break;
        case EValue::Position:
            if (!io::isNumberListText(value, 1, 2))
                damage.note(element, name, value, u"is not two numbers");
            break;
        case EValue::Text:
            break;
        }
    }
    // What an entry cannot go without: its picture and, where it has one,
    // its time (without it the picture would show for 0 ms).
    for (const SAttribute& attribute : attributes)
    {
        // Flags, positions and texts may be left out without a note.
        if (attribute.value != EValue::Picture && attribute.value != EValue::Time)
            continue;
        bool present = false;
        for (u32 i = 0; i < reader->getAttributeCount() && !present; ++i)
            present = reader->getAttributeName(i) == attribute.name;
        if (!present)
            damage.noteMissing(element, attribute.name);
    }
}
} // namespace

void GLogosConfig::load(io::IXmlReader* reader, io::CDataDamage* damage, io::IFileSystem* files)
{
    if (!reader)
        return;
    const core::stringw logos(u"Logos");
    core::array<core::stringw> pictures;
    while (reader->read())
    {
        const io::XmlNodeType type = reader->getNodeType();
        const core::stringw& name = reader->getNodeName();
        if (type == io::EXN_ELEMENT)
        {
            if (name == u"Logo")
            {
                SLogo entry;
                entry.image = reader->getAttributeValue(core::stringw(u"Image"));
                // The fallback of 0 replaces the 1000 ms that SLogo starts with, so that default
                // does not apply to entries read here.
                entry.time = reader->getAttributeValueAsInt(core::stringw(u"Time"), 0);
                entry.skippable = reader->getAttributeValue(core::stringw(u"Skippable")) == u"true";
                m_logos.push_back(entry);
                if (damage)
                    checkElement(reader, kLogoAttributes, *damage, files, pictures);
            }
            else if (name == u"MMLogo")
            {
                SMMLogo entry;
                entry.image = reader->getAttributeValue(core::stringw(u"Image"));
                entry.position = parseVector2dW(reader->getAttributeValue(core::stringw(u"Pos")));
                entry.url = core::stringc(reader->getAttributeValue(core::stringw(u"URL")));
                m_mmLogos.push_back(entry);
                if (damage)
                    checkElement(reader, kMMLogoAttributes, *damage, files, pictures);
            }
            else if (damage && name != logos)
                damage->noteElement(name, u"is not known among the pictures");
        }
        else if (type == io::EXN_ELEMENT_END && name == logos)
            break;
    }
}

bool GLogosConfig::loadFile(io::IFileSystem* files, const core::stringw& path)
{
    // The adopted reference is released on return. A null file system gives a null reader and so
    // the same false as a file that does not open; damaged values still give true.
    auto reader = core::adopt(files ? files->createXMLReader(path) : nullptr);
    if (!reader)
        return false;
    loadChecked(reader.get(), files, path);
    return true;
}

void GLogosConfig::loadChecked(io::IXmlReader* reader, io::IFileSystem* files, const core::stringw& path)
{
    io::CDataDamage damage;
    load(reader, &damage, files);
    damage.log(path, reader);
}
} // namespace game
