#pragma once

namespace ketra
{
class CPropertyContainer;

namespace io
{
// The part of an object that writes its values into a property container and
// reads them back from one (a node's "Properties", an emitter's settings).
// Objects that keep nothing leave both empty.
class ISerializableObject
{
public:
    virtual void saveProperties(CPropertyContainer* container) const = 0;
    virtual void loadProperties(const CPropertyContainer* container) = 0;

protected:
    // Never deleted through this part: the object's own base owns its life.
    ~ISerializableObject() = default;
};
} // namespace io
} // namespace ketra
