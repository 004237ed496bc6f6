#pragma once

#include "engine/core/RefPtr.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/Reflection.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace ketra
{
namespace io
{
class IXmlReader;
class IXmlWriter;
} // namespace io

// Type ids of the property values (a TypeId family of its own).
enum EPropertyType : TypeId
{
    EPT_NONE = 0,
    EPT_INT = 1,
    EPT_BOOL = 2,
    EPT_FLOAT = 3,
    EPT_COLOR = 4,
    EPT_COLORF = 5,
    EPT_VECTOR2D = 6,
    EPT_VECTOR3D = 7,
    EPT_RECT = 8,
    EPT_STRING = 9,
    EPT_STRINGW = 10,
    EPT_STRINGW_ARRAY = 11,
    EPT_PROPERTIES = 12,
    EPT_ATLAS_TEXTURE = 13,
    EPT_FONT = 14,
    EPT_SOUND = 15,
};

// A typed property value: converts itself to and from text, compares itself
// with a value of its own type, interpolates towards another value and
// reads and writes itself as one XML element.  Created with one reference;
// normally held by a PropertyDataPtr.
class IPropertyData : public IReferenceCounted
{
    KETRA_TYPE_IDENTITY_ROOT(EPT_NONE, "none", "IPropertyData")

public:
    ~IPropertyData() override = default;

    // A new value (one reference) holding a copy of this one.
    virtual IPropertyData* clone() const = 0;

    // Wide text: the 8-bit text widened, unless a class has its own.
    virtual core::stringw toStringW() const;
    virtual core::stringc toString() const = 0;
    virtual void fromString(const core::stringc& text) = 0;
    // The text narrowed (low byte of each character), then fromString.
    virtual void fromStringW(const core::stringw& text);

    // Values of another type are never equal.
    virtual bool equals(const IPropertyData& other) const = 0;

    // `this` is the start value, target the end value and out (of the same
    // type) receives the value at t (0 start, 1 end).  The result tells
    // whether out now holds a value to apply; values of another type, or
    // null ones, give false.  The base ignores the easing and interpolates
    // linearly; the reserved floats are ignored by every class.
    virtual bool interpolateEased(const IPropertyData* target, IPropertyData* out, f32 t, u32 easing,
                                  f32 reserved1 = 0.0f, f32 reserved2 = 0.0f) const;
    virtual bool interpolate(const IPropertyData* target, IPropertyData* out, f32 t) const = 0;
    // Called once before a run of interpolations towards target.
    virtual void prepareInterpolation(const IPropertyData* target);

    // The reader is on the value's element: fromStringW of its "Value".
    virtual void readXml(io::IXmlReader* reader);
    // <typeName Name="name" Value="text"/>
    virtual void writeXml(io::IXmlWriter* writer, const core::stringc& name) const;

protected:
    // True when target and out are set and of this value's own type.
    bool canInterpolateWith(const IPropertyData* target, const IPropertyData* out) const
    {
        return target && out && target->isOfType(getTypeId()) && out->isOfType(getTypeId());
    }
};

// Holder of one reference to a property value (or null).  Built from a raw
// pointer it adopts the creation reference; copies grab.
class PropertyDataPtr
{
public:
    PropertyDataPtr() = default;
    PropertyDataPtr(IPropertyData* adopted) : m_value(core::adopt(adopted)) {}

    // Drops the old value and adopts the new one without grabbing it;
    // resetting to the value already held changes nothing.
    void reset(IPropertyData* adopted = nullptr)
    {
        if (adopted != m_value.get())
            m_value.adoptReset(adopted);
    }

    // A holder of the value's clone; null for null.
    PropertyDataPtr clone() const { return PropertyDataPtr(m_value ? m_value->clone() : nullptr); }

    IPropertyData* get() const { return m_value.get(); }
    IPropertyData* operator->() const { return m_value.get(); }
    IPropertyData& operator*() const { return *m_value; }
    explicit operator bool() const { return m_value != nullptr; }
    bool operator==(const PropertyDataPtr& other) const { return m_value == other.m_value; }
    bool operator!=(const PropertyDataPtr& other) const { return m_value != other.m_value; }

private:
    core::ref_ptr<IPropertyData> m_value;
};

// The value as T when it is one (isOfType of T's id), else null.
template <class T>
inline T* propertyCast(IPropertyData* value)
{
    return reflectCast<T>(value);
}
template <class T>
inline const T* propertyCast(const IPropertyData* value)
{
    return reflectCast<T>(value);
}
template <class T>
inline T* propertyCast(const PropertyDataPtr& value)
{
    return reflectCast<T>(value.get());
}

// The 8-bit or wide text of any value; empty for none.
core::stringc propertyToString(const PropertyDataPtr& value);
core::stringw propertyToStringW(const PropertyDataPtr& value);
} // namespace ketra
