#pragma once

#include "engine/core/EventIds.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace ketra
{
// Each event carries exactly one of these bits; a handler's category mask may
// hold several.  Bit 16 carries no event.
enum EEventCategory : u32
{
    EC_SYSTEM = 1,
    EC_FLOW = 2,
    EC_KEYBOARD = 4,
    EC_MOUSE = 8,
    EC_NODE = 32,
    EC_SOUND = 64,
    EC_ALL = 0xFFFFFFFFu,
};

// The base of every event: a small reference-counted object with one
// category bit and the payload of its class.  Events are created with a
// count of 1 by the sender, delivered and dropped; a receiver that keeps one
// grabs it.  The classes are header-only so that every library (the task
// scheduler of the foundation included) can create and read them.
class CEvent : public IReferenceCounted
{
public:
    static constexpr s32 staticTypeId() { return 0; }

    // Every event class answers the same text here, each from a string of
    // its own.
    virtual const core::stringw& getClassName() const
    {
        static const core::stringw name(u"#thisClassName");
        return name;
    }

    virtual s32 getTypeId() const { return 0; }

    // True for the class's own id, the ids of its ancestors and 0.
    virtual bool isKindOf(s32 id) const { return id == 0; }

    u32 getCategory() const { return category; }

    // Set by the constructor of the event class: exactly one category bit.
    u32 category;

protected:
    explicit CEvent(u32 eventCategory) : category(eventCategory) {}
};

// The glue of one event class: its type id, the kind test that walks up to
// the parent class, and its own class-name string.
#define KETRA_EVENT_CLASS(ID, PARENT)                                          \
public:                                                                        \
    static constexpr s32 staticTypeId() { return ID; }                         \
    const core::stringw& getClassName() const override                         \
    {                                                                          \
        static const core::stringw name(u"#thisClassName");                    \
        return name;                                                           \
    }                                                                          \
    s32 getTypeId() const override { return ID; }                              \
    bool isKindOf(s32 id) const override { return id == ID || PARENT::isKindOf(id); }

// Casts an event to an event class after testing its kind; null otherwise.
template <class T>
inline T* eventCast(CEvent* event)
{
    return (event && event->isKindOf(T::staticTypeId())) ? static_cast<T*>(event) : nullptr;
}

template <class T>
inline const T* eventCast(const CEvent* event)
{
    return (event && event->isKindOf(T::staticTypeId())) ? static_cast<const T*>(event) : nullptr;
}
} // namespace ketra
