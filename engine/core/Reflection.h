#pragma once

#include <initializer_list>

#include "engine/core/Array.h"
#include "engine/core/Map.h"
#include "engine/core/RefPtr.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

// The engine's own small reflection layer, independent of the language's
// run-time type information:
//  - class identity: a constant TypeId per class, isOfType walking up the
//    class chain, type and class names (KETRA_TYPE_IDENTITY...);
//  - checked casts that test the TypeId first (reflectCast, scene::nodeCast);
//  - per-class property descriptor lists {name, setter, getter}
//    (KETRA_DECLARE_PROPERTIES / KETRA_PROPERTIES_BEGIN ... END);
//  - per-class event-handler maps from event TypeId to an adapter that calls
//    one handler of the class (KETRA_DECLARE_EVENT_MAP / KETRA_EVENT_MAP_BEGIN
//    ... END).
// Lists and maps are function-local statics built once on first use, starting
// from a copy of the base class's list or map, and destroyed at exit.  They
// are built and read on the main thread.
//
// Setter and getter adapters for the usual member kinds are in
// engine/core/PropertyAdapters.h.

namespace ketra
{
class IPropertyData;
class PropertyDataPtr;
class IEventHandler;
class CEvent;
class IObjectWithProperties;

// Class identity number; each family (nodes, property values, actions,
// events) is a number space of its own.
using TypeId = s32;

// ---------------------------------------------------------------------------
// Property descriptors

// Adapters of one property.  The setter reads the value with type-tested
// access (a value of another type or no value reads as the type's zero); the
// getter returns a new value (a snapshot).
using PropertySetter = void (*)(IObjectWithProperties* object, const PropertyDataPtr& value);
using PropertyGetter = PropertyDataPtr (*)(IObjectWithProperties* object);

struct PropertyDescriptor
{
    core::stringc name; // as written in scene files and actions; case-sensitive
    PropertySetter setter = nullptr;
    PropertyGetter getter = nullptr;
};

using PropertyDescriptorList = core::array<PropertyDescriptor>;

// Appends a copy of every entry of the base list, in order.
void inheritPropertyDescriptors(PropertyDescriptorList& own, const PropertyDescriptorList& base);

// Index of the first descriptor whose name equals `name` exactly, or -1.
s32 findPropertyDescriptor(const PropertyDescriptorList& list, const core::stringc& name);
s32 findPropertyDescriptor(const PropertyDescriptorList& list, const c8* name);

// A list made of a copy of the base list followed by the class's own entries.
PropertyDescriptorList makePropertyDescriptorList(const PropertyDescriptorList& base,
                                                  std::initializer_list<PropertyDescriptor> own);

// The interface of every object that publishes properties.  Its own list is
// empty and is the root of the node classes' lists.  Derive from it as an
// ordinary (non-virtual) base: the adapters convert it to the class with a
// static cast.
class IObjectWithProperties
{
public:
    virtual ~IObjectWithProperties() = default;

    virtual const PropertyDescriptorList& getPropertyDescriptors() const { return getStaticPropertyDescriptors(); }

    // The empty root list.
    static const PropertyDescriptorList& getStaticPropertyDescriptors();

    s32 findProperty(const core::stringc& name) const { return findPropertyDescriptor(getPropertyDescriptors(), name); }

    // Gives the value to the first descriptor of that name; false (and
    // nothing happens) when the class has no such property.
    bool setPropertyByName(const core::stringc& name, const PropertyDataPtr& value);
    // The same by an index found before; false for an index out of range.
    bool setPropertyByIndex(s32 index, const PropertyDataPtr& value);

    // A new value of the property, or an empty holder when the class has no
    // such property or it cannot be read (defined with the property values).
    PropertyDataPtr getPropertyByName(const core::stringc& name);
    PropertyDataPtr getPropertyByIndex(s32 index);
};

// ---------------------------------------------------------------------------
// Event-handler maps

// Calls the class's handler with the event; the result tells whether the
// event was taken.
using EventHandlerAdapter = bool (*)(IEventHandler* handler, CEvent* event);
using EventHandlerMap = core::map<s32, EventHandlerAdapter>;

// Inserts every entry of the base map (entries already present stay);
// answers true.
bool inheritEventHandlerMap(EventHandlerMap& own, const EventHandlerMap& base);

// The adapter stored for an event type id, or null.
EventHandlerAdapter findEventHandler(const EventHandlerMap& map, TypeId eventTypeId);

// The shared empty map: the root map of the event handlers.
const EventHandlerMap& emptyEventHandlerMap();

// Names the empty root map as the base of a class's first event map:
// KETRA_EVENT_MAP_BEGIN(CMyHandler, ketra::EventMapRoot).
struct EventMapRoot
{
    static const EventHandlerMap& getEventHandlerMap() { return emptyEventHandlerMap(); }
};

namespace detail
{
template <class T>
struct MemberHandlerTraits;

template <class C, class E>
struct MemberHandlerTraits<bool (C::*)(E*)>
{
    using Event = E;
};

// Converts a pointer to a base part into the class: a static cast where the
// language allows it (ordinary bases), else a checked dynamic cast (virtual
// bases).  A null pointer stays null.
template <class To, class From>
inline To* downCast(From* from)
{
    if constexpr (requires { static_cast<To*>(from); })
        return static_cast<To*>(from);
    else
        return dynamic_cast<To*>(from);
}
} // namespace detail

// The adapter of one map entry: converts the handler to Class and calls
// Handler (a member `bool onX(SomeEvent*)`, virtual or not) with the event
// converted to the handler's event class.  The map is keyed by exact type id,
// so the event is of that class.
template <class Class, auto Handler>
bool eventAdapter(IEventHandler* handler, CEvent* event)
{
    using Event = typename detail::MemberHandlerTraits<decltype(Handler)>::Event;
    Class* object = detail::downCast<Class>(handler);
    if (!object)
        return false;
    return (object->*Handler)(static_cast<Event*>(event));
}

// ---------------------------------------------------------------------------
// Checked casts

// T* when the object's isOfType accepts T's type id, else null (null for null).
template <class T, class From>
inline T* reflectCast(From* object)
{
    if (!object || !object->isOfType(T::staticTypeId()))
        return nullptr;
    return detail::downCast<T>(object);
}

template <class T, class From>
inline const T* reflectCast(const From* object)
{
    if (!object || !object->isOfType(T::staticTypeId()))
        return nullptr;
    return detail::downCast<const T>(object);
}

template <class T, class From>
inline bool reflectIs(const From* object)
{
    return object && object->isOfType(T::staticTypeId());
}

namespace scene
{
// Casts between node classes: the type id is tested before the cast.
template <class T, class Node>
inline T* nodeCast(Node* node)
{
    return reflectCast<T>(node);
}

template <class T, class Node>
inline bool nodeIs(const Node* node)
{
    return reflectIs<T>(node);
}

// The clone contract of node classes: the same class built with the source's
// content identity, the parent and the scene manager (the source's when none
// is given), a copy of the source's state, then the loaded hook.  When a
// parent holds the clone the creation reference is dropped.
template <class T, class Parent, class Manager>
T* cloneNode(const T& source, Parent* parent, Manager* sceneManager)
{
    if (!sceneManager)
        sceneManager = source.getSceneManager();
    auto node = core::adopt(new T(source.getContentRef(), parent, sceneManager));
    node->copyFrom(&source, sceneManager);
    node->onLoaded();
    if (parent)
        return node.get(); // the parent holds it
    return node.release(); // the caller's reference
}
} // namespace scene
} // namespace ketra

// ---------------------------------------------------------------------------
// Class glue macros (inside a class body; they leave the access at public).

// The identity of the root class of a family: isOfType compares with its own
// id only.
#define KETRA_TYPE_IDENTITY_ROOT(ID, TYPE_NAME, CLASS_NAME)                                                            \
public:                                                                                                                \
    static constexpr ::ketra::TypeId staticTypeId() { return ID; }                                                     \
    virtual const ::ketra::core::stringw& getTypeName() const                                                          \
    {                                                                                                                  \
        static const ::ketra::core::stringw name(TYPE_NAME);                                                           \
        return name;                                                                                                   \
    }                                                                                                                  \
    virtual const ::ketra::core::stringw& getClassName() const                                                         \
    {                                                                                                                  \
        static const ::ketra::core::stringw name(CLASS_NAME);                                                          \
        return name;                                                                                                   \
    }                                                                                                                  \
    virtual ::ketra::TypeId getTypeId() const { return ID; }                                                           \
    virtual bool isOfType(::ketra::TypeId id) const { return id == ID; }

// The identity of a derived class: isOfType answers its own id and then asks
// CHAIN_BASE (normally the direct base; a class may name another reflected
// ancestor to answer for).
#define KETRA_TYPE_IDENTITY(ID, CHAIN_BASE, TYPE_NAME, CLASS_NAME)                                                     \
public:                                                                                                                \
    static constexpr ::ketra::TypeId staticTypeId() { return ID; }                                                     \
    const ::ketra::core::stringw& getTypeName() const override                                                         \
    {                                                                                                                  \
        static const ::ketra::core::stringw name(TYPE_NAME);                                                           \
        return name;                                                                                                   \
    }                                                                                                                  \
    const ::ketra::core::stringw& getClassName() const override                                                        \
    {                                                                                                                  \
        static const ::ketra::core::stringw name(CLASS_NAME);                                                          \
        return name;                                                                                                   \
    }                                                                                                                  \
    ::ketra::TypeId getTypeId() const override { return ID; }                                                          \
    bool isOfType(::ketra::TypeId id) const override { return id == ID || CHAIN_BASE::isOfType(id); }

// Node classes: the type name and the class name are the registered name.
#define KETRA_NODE_TYPE_IDENTITY(ID, CHAIN_BASE, NAME) KETRA_TYPE_IDENTITY(ID, CHAIN_BASE, NAME, NAME)

// Declares the class's descriptor list (defined with KETRA_PROPERTIES_BEGIN).
#define KETRA_DECLARE_PROPERTIES()                                                                                     \
public:                                                                                                                \
    static const ::ketra::PropertyDescriptorList& getStaticPropertyDescriptors();                                     \
    const ::ketra::PropertyDescriptorList& getPropertyDescriptors() const override                                    \
    {                                                                                                                  \
        return getStaticPropertyDescriptors();                                                                         \
    }

// Defines the list: a copy of BASE's list, then the entries in order.
//   KETRA_PROPERTIES_BEGIN(CMyNode, CBaseNode)
//       KETRA_PROPERTY("Speed", (ketra::callSetter<ThisClass, &ThisClass::setSpeed>), ...)
//   KETRA_PROPERTIES_END()
#define KETRA_PROPERTIES_BEGIN(CLASS, BASE)                                                                            \
    const ::ketra::PropertyDescriptorList& CLASS::getStaticPropertyDescriptors()                                       \
    {                                                                                                                  \
        using ThisClass [[maybe_unused]] = CLASS;                                                                      \
        static const ::ketra::PropertyDescriptorList list = ::ketra::makePropertyDescriptorList(                      \
            BASE::getStaticPropertyDescriptors(), {
#define KETRA_PROPERTY(NAME, SETTER, GETTER) ::ketra::PropertyDescriptor{::ketra::core::stringc(NAME), SETTER, GETTER},
#define KETRA_PROPERTIES_END()                                                                                         \
    });                                                                                                                \
    return list;                                                                                                       \
    }

// Declares the class's event map (defined with KETRA_EVENT_MAP_BEGIN) and
// an onEvent that dispatches through it: pre-handlers, the map entry of the
// event's exact type id, then post-handlers (IEventHandler::dispatchEvent).
#define KETRA_DECLARE_EVENT_MAP()                                                                                      \
    KETRA_DECLARE_EVENT_MAP_ONLY()                                                                                     \
    bool onEvent(::ketra::CEvent* event) override                                                                      \
    {                                                                                                                  \
        if (!event)                                                                                                    \
            return false;                                                                                              \
        return dispatchEvent(event, ::ketra::findEventHandler(getEventHandlerMap(), event->getTypeId()));             \
    }

// Only the map, for classes that write their own onEvent.
#define KETRA_DECLARE_EVENT_MAP_ONLY()                                                                                 \
public:                                                                                                                \
    static const ::ketra::EventHandlerMap& getEventHandlerMap();

// Defines the map: a copy of BASE's map, then one entry per handler in order
// (an entry replaces an inherited one with the same event id).
//   KETRA_EVENT_MAP_BEGIN(CMyNode, CBaseNode)
//       KETRA_EVENT_HANDLER(EV_NODE_PRESSED, &ThisClass::onPressed)
//   KETRA_EVENT_MAP_END()
#define KETRA_EVENT_MAP_BEGIN(CLASS, BASE)                                                                             \
    const ::ketra::EventHandlerMap& CLASS::getEventHandlerMap()                                                        \
    {                                                                                                                  \
        using ThisClass [[maybe_unused]] = CLASS;                                                                      \
        static const ::ketra::EventHandlerMap map = [] {                                                               \
            ::ketra::EventHandlerMap built;                                                                            \
            ::ketra::inheritEventHandlerMap(built, BASE::getEventHandlerMap());
#define KETRA_EVENT_HANDLER(EVENT_ID, HANDLER) built.set(EVENT_ID, &::ketra::eventAdapter<ThisClass, HANDLER>);
#define KETRA_EVENT_MAP_END()                                                                                          \
    return built;                                                                                                      \
    }();                                                                                                               \
    return map;                                                                                                        \
    }
