/*
 * Reads, writes and completes the values of one profile on top of the property container. Saving
 * goes through the manager, which writes the whole file the profile belongs to. Reading empties
 * the profile first, so defaults have to be added after it and not before.
 */
#include "engine/io/Profile.h"

#include "engine/io/ProfileManager.h"
#include "engine/core/XmlReader.h"
#include "engine/core/XmlWriter.h"

namespace ketra
{
CProfile::CProfile(CProfileManager* manager) : CPropertyContainer(nullptr), m_manager(manager) {}

bool CProfile::save() { return m_manager ? m_manager->saveProfile(this) : false; }

bool CProfile::readParameters(io::IXmlReader* reader, bool* ended)
{
    if (ended)
        *ended = false;
    if (!reader)
        return false;
    clear();
    // An empty element has no end node to wait for, so it counts as ended at once and leaves the
    // profile empty.
    if (reader->isEmptyElement())
    {
        if (ended)
            *ended = true;
        return true;
    }
    // Stop at the end of the profile's own element, so a profile without a
    // "Parameters" element never reads into the next one.
    const core::stringw ownElement = reader->getNodeName();
    const core::stringw parameters(u"Parameters");
    while (reader->read())
    {
        const io::XmlNodeType type = reader->getNodeType();
        if (type == io::EXN_ELEMENT && reader->getNodeName() == parameters)
            load(reader, true, parameters);
        else if (type == io::EXN_ELEMENT_END && reader->getNodeName() == ownElement)
        {
            if (ended)
                *ended = true;
            break;
        }
    }
    return true;
}

bool CProfile::writeParameters(io::IXmlWriter* writer) const
{
    if (!writer)
        return false;
    return CPropertyContainer::save(writer, false, core::stringw(u"Parameters"), true);
}

void CProfile::setDefaults(const CProfile& defaults)
{
    for (u32 i = 0; i < defaults.getCount(); ++i)
    {
        const core::stringc& name = defaults.getNameByIndex(i);
        // Values the profile already has win; a default only fills a gap.
        if (!contains(name))
            add(name, defaults.getByIndex(i));
    }
}
} // namespace ketra
