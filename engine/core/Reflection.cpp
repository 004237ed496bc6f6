/*
 * Builds and searches the tables behind properties and event handlers: lists scanned by name and
 * maps looked up by event type id. Setting a property by name finds its index in the list of the
 * object's own class, then calls that entry's setter.
 */
#include "engine/core/Reflection.h"

namespace ketra
{
void inheritPropertyDescriptors(PropertyDescriptorList& own, const PropertyDescriptorList& base)
{
    for (u32 i = 0; i < base.size(); ++i)
        own.push_back(base[i]);
}

s32 findPropertyDescriptor(const PropertyDescriptorList& list, const core::stringc& name)
{
    for (u32 i = 0; i < list.size(); ++i)
        if (list[i].name == name)
            return static_cast<s32>(i);
    return -1;
}

s32 findPropertyDescriptor(const PropertyDescriptorList& list, const c8* name)
{
    if (!name)
        return -1;
    for (u32 i = 0; i < list.size(); ++i)
        if (list[i].name == name)
            return static_cast<s32>(i);
    return -1;
}

PropertyDescriptorList makePropertyDescriptorList(const PropertyDescriptorList& base,
                                                  std::initializer_list<PropertyDescriptor> own)
{
    PropertyDescriptorList list;
    list.reallocate(base.size() + static_cast<u32>(own.size()));
    // Inherited entries go first, so an index into the base list names the same property here.
    // With 3 inherited and 2 own entries, the own ones get indices 3 and 4; an own entry repeating
    // an inherited name is not found by name, since the search stops at the first match.
    inheritPropertyDescriptors(list, base);
    for (const PropertyDescriptor& descriptor : own)
        list.push_back(descriptor);
    return list;
}

const PropertyDescriptorList& IObjectWithProperties::getStaticPropertyDescriptors()
{
    static const PropertyDescriptorList list;
    return list;
}

bool IObjectWithProperties::setPropertyByName(const core::stringc& name, const PropertyDataPtr& value)
{
    // An unknown name arrives as -1, which the range check turns into false.
    return setPropertyByIndex(findProperty(name), value);
}

bool IObjectWithProperties::setPropertyByIndex(s32 index, const PropertyDataPtr& value)
{
    const PropertyDescriptorList& list = getPropertyDescriptors();
    // An entry without a setter is refused too, as calling a null function pointer is undefined.
    if (index < 0 || static_cast<u32>(index) >= list.size() || !list[static_cast<u32>(index)].setter)
        return false;
    list[static_cast<u32>(index)].setter(this, value);
    return true;
}

bool inheritEventHandlerMap(EventHandlerMap& own, const EventHandlerMap& base)
{
    for (auto it = base.begin(); it != base.end(); ++it)
        own.insert(it->getKey(), it->getValue());
    return true;
}

EventHandlerAdapter findEventHandler(const EventHandlerMap& map, TypeId eventTypeId)
{
    const auto* node = map.findNode(eventTypeId);
    // Null means no entry for exactly this id; base event types are not tried.
    return node ? node->getValue() : nullptr;
}

const EventHandlerMap& emptyEventHandlerMap()
{
    static const EventHandlerMap map;
    return map;
}
} // namespace ketra
