/*
 * Supplies the default behaviour of a property value on top of the two 8-bit text conversions that
 * each class writes itself. Wide text is routed through them, and the XML form goes through the
 * wide pair, so a class that only defines its text conversions needs no XML code. Access by name
 * first finds an index, then runs that descriptor's getter on the object.
 */
#include "engine/core/PropertyData.h"

#include "engine/core/XmlReader.h"
#include "engine/core/XmlWriter.h"

namespace ketra
{
core::stringw IPropertyData::toStringW() const { return core::stringw(toString()); }

void IPropertyData::fromStringW(const core::stringw& text) { fromString(core::stringc(text)); }

bool IPropertyData::interpolateEased(const IPropertyData* target, IPropertyData* out, f32 t, u32, f32, f32) const
{
    return interpolate(target, out, t);
}

void IPropertyData::prepareInterpolation(const IPropertyData*) {}

void IPropertyData::readXml(io::IXmlReader* reader)
{
    if (!reader)
        return;
    // Built on the first call and reused, so that reading a value does not construct the attribute
    // name again.
    static const core::stringw kValue(u"Value");
    fromStringW(reader->getAttributeValue(kValue));
}

void IPropertyData::writeXml(io::IXmlWriter* writer, const core::stringc& name) const
{
    if (!writer)
        return;
    const core::stringw wideName(name);
    const core::stringw text = toStringW();
    writer->writeElement(getTypeName().c_str(), true, u"Name", wideName.c_str(), u"Value", text.c_str());
}

core::stringc propertyToString(const PropertyDataPtr& value)
{
    return value ? value->toString() : core::stringc();
}

core::stringw propertyToStringW(const PropertyDataPtr& value)
{
    return value ? value->toStringW() : core::stringw();
}

PropertyDataPtr IObjectWithProperties::getPropertyByName(const core::stringc& name)
{
    return getPropertyByIndex(findProperty(name));
}

PropertyDataPtr IObjectWithProperties::getPropertyByIndex(s32 index)
{
    const PropertyDescriptorList& list = getPropertyDescriptors();
    // Tested in this order so that the list is read only at an index inside it.
    if (index < 0 || static_cast<u32>(index) >= list.size() || !list[static_cast<u32>(index)].getter)
        return PropertyDataPtr();
    return list[static_cast<u32>(index)].getter(this);
}
} // namespace ketra
