#pragma once

#include "engine/core/PropertyContainer.h"

namespace ketra
{
namespace io
{
class IXmlReader;
class IXmlWriter;
} // namespace io

class CProfileManager;

// One profile: a property container with a name, kept by the profile
// manager.  The manager's pointer is not a reference; the manager clears it
// when it goes, so a profile kept elsewhere longer cannot reach a dead one.
class CProfile : public CPropertyContainer
{
public:
    explicit CProfile(CProfileManager* manager);

    const core::stringw& getName() const { return m_name; }
    void setName(const core::stringw& name) { m_name = name; }

    CProfileManager* getManager() const { return m_manager; }
    void detachManager() { m_manager = nullptr; }

    // Writes the file that holds this profile (through the manager); false
    // without a manager.
    bool save();

    // The reader stands on the profile's own element: its values are read
    // from the "Parameters" element inside, up to the end of the profile's
    // element.  The profile is emptied first.  False for a null reader.
    // `ended`, when given, tells whether the element's end was reached (a
    // document cut short inside it leaves only the values before the cut).
    bool readParameters(io::IXmlReader* reader, bool* ended = nullptr);

    // The values as a "Parameters" element.  False for a null writer.
    bool writeParameters(io::IXmlWriter* writer) const;

    // Adds, in order, every entry of the defaults whose name this profile
    // lacks; the value object is shared, not copied.
    void setDefaults(const CProfile& defaults);

private:
    core::stringw m_name;
    CProfileManager* m_manager;
};
} // namespace ketra
