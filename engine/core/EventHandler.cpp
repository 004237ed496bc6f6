/*
 * Delivers an event to a handler itself and up or down its surroundings, stopping at the first
 * receiver that returns true. The base versions of onEvent and both routing methods take nothing,
 * so a subclass overrides the ones it needs. The two handler lists are consulted through
 * dispatchEvent, not by sendEvent itself.
 */
#include "engine/core/EventHandler.h"

namespace ketra
{
bool IEventHandler::onEvent(CEvent*)
{
    return false;
}

bool IEventHandler::routeEventUp(s32, CEvent*)
{
    return false;
}

bool IEventHandler::routeEventDown(s32, CEvent*)
{
    return false;
}

bool IEventHandler::sendEvent(s32 mode, CEvent* event)
{
    // The order of each || decides who is asked first, and its short circuit ends delivery: with
    // ERM_DOWN_SELF, onEvent runs only if routeEventDown returned false.
    switch (mode)
    {
    case ERM_SELF:
        return onEvent(event);
    case ERM_SELF_DOWN:
        return onEvent(event) || routeEventDown(mode, event);
    case ERM_DOWN_SELF:
        return routeEventDown(mode, event) || onEvent(event);
    case ERM_SELF_UP:
        return onEvent(event) || routeEventUp(mode, event);
    case ERM_UP_SELF:
        return routeEventUp(mode, event) || onEvent(event);
    default:
        return false;
    }
}

bool IEventHandler::callList(core::array<IEventHandler*>& list, CEvent* event)
{
    if (list.empty())
        return false;
    // An entry may remove itself or others while it handles the event: walk
    // a copy, so removing one does not make the next miss the event, and
    // skip entries that are no longer listed (they may be gone already).
    // Entries added meanwhile are asked from the next event on.
    const core::array<IEventHandler*> entries(list);
    for (u32 i = 0; i < entries.size(); ++i)
    {
        IEventHandler* handler = entries[i];
        // The search runs on the live list, before the pointer is used. With A, B, C listed and A
        // removing B, the entry at i = 1 is skipped and C is still asked at i = 2.
        if (!handler || list.linear_search(handler) < 0)
            continue;
        if (handler->onEvent(event))
            return true;
    }
    return false;
}

bool IEventHandler::callPreHandlers(CEvent* event)
{
    return callList(m_preHandlers, event);
}

bool IEventHandler::callPostHandlers(CEvent* event)
{
    return callList(m_postHandlers, event);
}

bool IEventHandler::addPreHandler(IEventHandler* handler)
{
    // Refusing duplicates keeps each handler listed at most once, so the single erase in
    // removePreHandler is enough.
    if (!handler || m_preHandlers.linear_search(handler) >= 0)
        return false;
    m_preHandlers.push_back(handler);
    eventHandlersChanged();
    return true;
}

bool IEventHandler::addPostHandler(IEventHandler* handler)
{
    if (!handler || m_postHandlers.linear_search(handler) >= 0)
        return false;
    m_postHandlers.push_back(handler);
    eventHandlersChanged();
    return true;
}

void IEventHandler::removePreHandler(IEventHandler* handler)
{
    const s32 index = m_preHandlers.linear_search(handler);
    // Removing a handler that is not listed changes nothing and sends no eventHandlersChanged.
    if (index < 0)
        return;
    m_preHandlers.erase(static_cast<u32>(index));
    eventHandlersChanged();
}

void IEventHandler::removePostHandler(IEventHandler* handler)
{
    const s32 index = m_postHandlers.linear_search(handler);
    if (index < 0)
        return;
    m_postHandlers.erase(static_cast<u32>(index));
    eventHandlersChanged();
}

bool IEventHandler::dispatchEvent(CEvent* event, EventHandlerAdapter classHandler)
{
    if (callPreHandlers(event))
        return true;
    // Read after the pre-handlers, so a post-handler added by one of them counts for this event,
    // while one that the class handler adds to an empty list does not.
    const bool askPostHandlers = !m_postHandlers.empty();
    bool taken = false;
    if (classHandler)
        taken = classHandler(this, event);
    if (!taken && askPostHandlers)
        taken = callPostHandlers(event);
    return taken;
}
} // namespace ketra
