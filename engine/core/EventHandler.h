#pragma once

#include "engine/core/Array.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/Reflection.h"
#include "engine/core/Event.h"

namespace ketra
{
// How sendEvent delivers an event: downwards and upwards are defined by the
// implementing class (children and parent for nodes, the registered handlers
// for the device).
enum EEventRouting : s32
{
    ERM_SELF = 0,
    ERM_SELF_DOWN = 1,
    ERM_DOWN_SELF = 2,
    ERM_SELF_UP = 3,
    ERM_UP_SELF = 4,
};

// Receiver of events.  The pre- and post-handler lists hold plain pointers:
// whoever adds an entry removes it before the listed handler dies.
class IEventHandler : public virtual IReferenceCounted
{
public:
    IEventHandler() = default;
    ~IEventHandler() override = default;

    // The root of the classes' event maps: empty.
    static const EventHandlerMap& getEventHandlerMap() { return emptyEventHandlerMap(); }

    // Offers the event to this handler alone; true when it was taken.
    virtual bool onEvent(CEvent* event);
    virtual bool routeEventUp(s32 mode, CEvent* event);
    virtual bool routeEventDown(s32 mode, CEvent* event);

    // Delivers the event by the routing mode; an unknown mode takes nothing.
    bool sendEvent(s32 mode, CEvent* event);

    bool callPreHandlers(CEvent* event);
    bool callPostHandlers(CEvent* event);

    // Null and entries already listed are refused.
    bool addPreHandler(IEventHandler* handler);
    bool addPostHandler(IEventHandler* handler);
    void removePreHandler(IEventHandler* handler);
    void removePostHandler(IEventHandler* handler);
    u32 getPreHandlerCount() const { return m_preHandlers.size(); }
    u32 getPostHandlerCount() const { return m_postHandlers.size(); }

    u32 getEventCategoryMask() const { return m_categoryMask; }
    void setEventCategoryMask(u32 mask) { m_categoryMask = mask; }
    void addEventCategory(u32 bits) { m_categoryMask |= bits; }
    void removeEventCategory(u32 bits) { m_categoryMask &= ~bits; }

    // True when the mask shares a bit with the event's category; routing
    // implementations test this before they hand an event on.
    bool acceptsEvent(const CEvent* event) const { return event && (m_categoryMask & event->category) != 0; }

protected:
    // The fixed order of a class with an event map: pre-handlers, then the
    // class's handler for the event's type id (null when the map has none),
    // then the post-handlers when the event is still not taken.  Whether
    // post-handlers are asked is decided before the class's handler runs.
    bool dispatchEvent(CEvent* event, EventHandlerAdapter classHandler);

    // Called after an entry was added to or removed from either list.
    virtual void eventHandlersChanged() {}

    u32 m_categoryMask = 0;

private:
    static bool callList(core::array<IEventHandler*>& list, CEvent* event);

    core::array<IEventHandler*> m_preHandlers;
    core::array<IEventHandler*> m_postHandlers;
};
} // namespace ketra
