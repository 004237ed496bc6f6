#pragma once

#include "engine/core/PropertyData.h"
#include "engine/core/RefPtr.h"

namespace ketra
{
class CPropertyContainer;

// A nested property container as a value (held by reference).  It has no
// text form; in XML it is a "properties" element around the inner values.
class CPropertyDataProperties : public IPropertyData
{
    KETRA_TYPE_IDENTITY(EPT_PROPERTIES, IPropertyData, "properties", "CPropertyDataProperties")

public:
    CPropertyDataProperties();
    // The container is grabbed.
    explicit CPropertyDataProperties(CPropertyContainer* container);
    ~CPropertyDataProperties() override;
    static PropertyDataPtr create(CPropertyContainer* container)
    {
        return PropertyDataPtr(new CPropertyDataProperties(container));
    }

    CPropertyContainer* getContainer() const { return m_container.get(); }
    void setContainer(CPropertyContainer* container);

    // Holds a clone of the container (nothing when none is held).
    IPropertyData* clone() const override;
    core::stringw toStringW() const override { return core::stringw(); }
    core::stringc toString() const override { return core::stringc(); }
    void fromString(const core::stringc&) override {}
    void fromStringW(const core::stringw&) override {}
    // The same container object.
    bool equals(const IPropertyData& other) const override;
    // Nothing to interpolate: always false.
    bool interpolate(const IPropertyData* target, IPropertyData* out, f32 t) const override;
    void readXml(io::IXmlReader* reader) override;
    // Writes nothing when no container is held.
    void writeXml(io::IXmlWriter* writer, const core::stringc& name) const override;

private:
    core::ref_ptr<CPropertyContainer> m_container;
};
} // namespace ketra
