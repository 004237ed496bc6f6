/*
 * Checks how an event travels through handlers: the routing modes of sendEvent, the category mask,
 * and the chain of pre-handlers, the class's own handler and post-handlers. Small handler classes
 * append their name to a shared string when asked, so one string comparison proves who was asked,
 * in which order and who was left out. A handler that returns true takes the event and ends the
 * chain. The last tests change the handler lists while an event is being delivered.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/EventHandler.h"
#include "engine/core/EventInput.h"
#include "engine/core/EventSystem.h"
#include "engine/core/RefPtr.h"

using namespace ketra;

namespace
{
// Writes what it is asked into a shared trace and answers as configured.
class CRecorder : public IEventHandler
{
public:
    CRecorder(std::string* trace, const char* name) : m_trace(trace), m_name(name) {}

    // The trace is written before the answer is given, so a handler that takes the event still
    // shows up in it.
    bool onEvent(CEvent*) override
    {
        *m_trace += m_name + ".self ";
        return takeSelf;
    }
    // The mode goes into the trace as a number, which proves that sendEvent passes it on
    // unchanged.
    bool routeEventUp(s32 mode, CEvent*) override
    {
        *m_trace += m_name + ".up" + std::to_string(mode) + " ";
        return takeUp;
    }
    bool routeEventDown(s32 mode, CEvent*) override
    {
        *m_trace += m_name + ".down" + std::to_string(mode) + " ";
        return takeDown;
    }

    bool takeSelf = false;
    bool takeUp = false;
    bool takeDown = false;

private:
    // Borrowed from the test, which must keep the string alive longer than the recorder.
    std::string* m_trace;
    std::string m_name;
};

// A class with a "map": handles update events only, through dispatchEvent.
class CMapped : public IEventHandler
{
public:
    explicit CMapped(std::string* trace) : m_trace(trace) {}

    bool onEvent(CEvent* event) override
    {
        // The type must match exactly. For every other event dispatchEvent gets null in place of a
        // handler and still asks the pre- and post-handlers.
        return dispatchEvent(event, event->getTypeId() == CEventSystemFlowUpdate::staticTypeId() ? &onUpdateAdapter : nullptr);
    }

    bool handlerResult = false;
    // When set, the class's handler adds it as a post-handler in the middle of the event.
    IEventHandler* addPostDuringHandler = nullptr;

private:
    static bool onUpdateAdapter(IEventHandler* handler, CEvent*)
    {
        // The cast holds because only CMapped::onEvent hands out this function, and it does so for
        // its own object.
        CMapped* self = static_cast<CMapped*>(handler);
        *self->m_trace += "map ";
        if (self->addPostDuringHandler)
            self->addPostHandler(self->addPostDuringHandler);
        return self->handlerResult;
    }

    std::string* m_trace;
};
} // namespace

// Each row gives the mode, who would take the event, the expected trace and the result. Handlers
// that must not be asked are often set to take it, so a wrong call changes the result as well as
// the trace. With ERM_DOWN_SELF and both willing, only "h.down2 " appears: the first taker ends
// the routing. Modes outside the known ones, 7 and -1, ask nobody and return false.
TEST(EventHandlerTest, RoutingModesDeliverInOrderAndStopAtTheTaker)
{
    struct Case
    {
        s32 mode;
        bool takeSelf, takeUp, takeDown;
        const char* trace;
        bool result;
    };
    const Case cases[] = {
        {ERM_SELF, false, true, true, "h.self ", false},
        {ERM_SELF, true, false, false, "h.self ", true},
        {ERM_SELF_DOWN, false, false, false, "h.self h.down1 ", false},
        {ERM_SELF_DOWN, true, false, true, "h.self ", true},
        {ERM_SELF_DOWN, false, false, true, "h.self h.down1 ", true},
        {ERM_DOWN_SELF, false, false, false, "h.down2 h.self ", false},
        {ERM_DOWN_SELF, true, false, true, "h.down2 ", true},
        {ERM_SELF_UP, false, false, false, "h.self h.up3 ", false},
        {ERM_SELF_UP, true, true, false, "h.self ", true},
        {ERM_UP_SELF, false, false, false, "h.up4 h.self ", false},
        {ERM_UP_SELF, true, true, false, "h.up4 ", true},
        {7, true, true, true, "", false},
        {-1, true, true, true, "", false},
    };
    for (const Case& c : cases)
    {
        std::string trace;
        // adopt takes over the reference that new created, so nothing has to be dropped by hand at
        // the end of the round.
        auto handler = core::adopt(new CRecorder(&trace, "h"));
        handler->takeSelf = c.takeSelf;
        handler->takeUp = c.takeUp;
        handler->takeDown = c.takeDown;
        auto event = core::adopt(new CEventSystemFlowRender());
        EXPECT_EQ(c.result, handler->sendEvent(c.mode, event.get())) << "mode " << c.mode;
        EXPECT_EQ(c.trace, trace) << "mode " << c.mode;
    }
}

TEST(EventHandlerTest, DefaultsTakeNothingAndMaskStartsEmpty)
{
    auto handler = core::adopt(new IEventHandler());
    auto event = core::adopt(new CEventSystemFlowRender());
    EXPECT_EQ(0u, handler->getEventCategoryMask());
    EXPECT_FALSE(handler->acceptsEvent(event.get()));
    // The five routing modes, 0 to 4; a plain handler takes the event in none of them.
    for (s32 mode = 0; mode < 5; ++mode)
        EXPECT_FALSE(handler->sendEvent(mode, event.get()));
    EXPECT_FALSE(handler->callPreHandlers(event.get()));
    EXPECT_FALSE(handler->callPostHandlers(event.get()));
    // Several categories can be added in one call. After EC_FLOW is removed the other bit does not
    // make the handler accept a flow event.
    handler->addEventCategory(EC_FLOW | 4096);
    EXPECT_TRUE(handler->acceptsEvent(event.get()));
    handler->removeEventCategory(EC_FLOW);
    EXPECT_FALSE(handler->acceptsEvent(event.get()));
}

TEST(EventHandlerTest, PreMapPostOrder)
{
    // Declared first and so destroyed last: the handlers below keep a bare pointer to it.
    std::string trace;
    auto mapped = core::adopt(new CMapped(&trace));
    auto pre1 = core::adopt(new CRecorder(&trace, "pre1"));
    auto pre2 = core::adopt(new CRecorder(&trace, "pre2"));
    auto post1 = core::adopt(new CRecorder(&trace, "post1"));
    auto post2 = core::adopt(new CRecorder(&trace, "post2"));
    EXPECT_TRUE(mapped->addPreHandler(pre1.get()));
    EXPECT_TRUE(mapped->addPreHandler(pre2.get()));
    // A handler already in the list is refused, as is null, so pre1 is asked once per event and
    // one removal is enough.
    EXPECT_FALSE(mapped->addPreHandler(pre1.get()));
    EXPECT_FALSE(mapped->addPreHandler(nullptr));
    EXPECT_TRUE(mapped->addPostHandler(post1.get()));
    EXPECT_TRUE(mapped->addPostHandler(post2.get()));

    auto update = core::adopt(new CEventSystemFlowUpdate(15));
    auto render = core::adopt(new CEventSystemFlowRender());

    // Nobody takes it: everyone is asked once, in order.
    EXPECT_FALSE(mapped->onEvent(update.get()));
    EXPECT_EQ("pre1.self pre2.self map post1.self post2.self ", trace);

    // The class's handler takes it: post-handlers are not asked.
    trace.clear();
    mapped->handlerResult = true;
    EXPECT_TRUE(mapped->onEvent(update.get()));
    EXPECT_EQ("pre1.self pre2.self map ", trace);

    // No map entry: post-handlers are asked; the first taker ends it.
    trace.clear();
    // The render event has no entry in CMapped, so "map" is missing from the trace although
    // handlerResult is still true.
    post1->takeSelf = true;
    EXPECT_TRUE(mapped->onEvent(render.get()));
    EXPECT_EQ("pre1.self pre2.self post1.self ", trace);

    // A pre-handler that takes it hides it from the map and the post list.
    trace.clear();
    pre1->takeSelf = true;
    EXPECT_TRUE(mapped->onEvent(update.get()));
    EXPECT_EQ("pre1.self ", trace);

    // Removal keeps the order of the others.
    trace.clear();
    mapped->removePreHandler(pre1.get());
    // Removing a handler that is no longer listed does nothing.
    mapped->removePreHandler(pre1.get());
    mapped->removePostHandler(post1.get());
    mapped->handlerResult = false;
    EXPECT_FALSE(mapped->onEvent(update.get()));
    EXPECT_EQ("pre2.self map post2.self ", trace);
    EXPECT_EQ(1u, mapped->getPreHandlerCount());
    EXPECT_EQ(1u, mapped->getPostHandlerCount());

    update.reset();
    render.reset();
}

// The handler added during the event would take it, so the false result and the missing name both
// show that it was not asked.
TEST(EventHandlerTest, PostHandlerAddedByTheClassHandlerIsNotAskedForThatEvent)
{
    std::string trace;
    auto mapped = core::adopt(new CMapped(&trace));
    auto post = core::adopt(new CRecorder(&trace, "post"));
    post->takeSelf = true;
    mapped->addPostDuringHandler = post.get();
    auto update = core::adopt(new CEventSystemFlowUpdate(1));
    EXPECT_FALSE(mapped->onEvent(update.get()));
    EXPECT_EQ("map ", trace);
    // From the next event on it is consulted.
    mapped->addPostDuringHandler = nullptr;
    // The handler was added by the first event and stays listed, so this time it is asked after
    // the map and takes the event.
    trace.clear();
    EXPECT_TRUE(mapped->onEvent(update.get()));
    EXPECT_EQ("map post.self ", trace);
    update.reset();
    mapped.reset();
}

TEST(EventHandlerTest, EventOfDerivedClassDoesNotUseTheParentsMapEntry)
{
    // CMapped handles 19 only; the kind test of a key event never reaches
    // the map entry of a parent class either.
    std::string trace;
    auto mapped = core::adopt(new CMapped(&trace));
    // Set to true so that a wrong call of the update handler would show in the result and in the
    // trace.
    mapped->handlerResult = true;
    auto key = core::adopt(new CEventInputKeyDown(u'a', 65, 0, 0, 0));
    EXPECT_FALSE(mapped->onEvent(key.get()));
    EXPECT_EQ("", trace);
}

TEST(EventHandlerTest, ListEntriesRemovedDuringTheCallDoNotHideOthers)
{
    // Each entry may remove an entry of the list it sits in (itself or a
    // later one) while it handles the event.
    class CRemover : public CRecorder
    {
    public:
        CRemover(std::string* trace, const char* name) : CRecorder(trace, name) {}
        bool onEvent(CEvent* event) override
        {
            // Recorded first, so the trace names this handler even when it removes itself next.
            const bool taken = CRecorder::onEvent(event);
            if (owner && toRemove)
            {
                // Both lists are tried because the same handlers serve first as pre- and then as
                // post-handlers; where the entry is absent the removal has no effect.
                owner->removePreHandler(toRemove);
                owner->removePostHandler(toRemove);
            }
            return taken;
        }
        IEventHandler* owner = nullptr;
        IEventHandler* toRemove = nullptr;
    };

    std::string trace;
    auto mapped = core::adopt(new CMapped(&trace));
    auto self = core::adopt(new CRemover(&trace, "self"));
    auto next = core::adopt(new CRemover(&trace, "next"));
    auto later = core::adopt(new CRemover(&trace, "later"));
    auto last = core::adopt(new CRemover(&trace, "last"));
    // Only self and next get an owner, so later and last remove nothing.
    self->owner = next->owner = mapped.get();
    // self removes itself during its own turn. A loop that simply counted on would then find later
    // at position 1 and skip next.
    self->toRemove = self.get();
    // later is removed before its turn and must not be asked any more, while last behind it still
    // must.
    next->toRemove = later.get();
    for (CRemover* h : {self.get(), next.get(), later.get(), last.get()})
        mapped->addPreHandler(h);
    auto render = core::adopt(new CEventSystemFlowRender());
    EXPECT_FALSE(mapped->callPreHandlers(render.get()));
    EXPECT_EQ("self.self next.self last.self ", trace);
    // Of four entries self and later are gone; next and last remain. The test's own references
    // keep the removed handlers alive for the second half.
    EXPECT_EQ(2u, mapped->getPreHandlerCount());

    // The same for the post-handlers.
    trace.clear();
    // Empties the pre list, so that the second half starts with the four handlers in the post list
    // alone.
    mapped->removePreHandler(next.get());
    mapped->removePreHandler(last.get());
    for (CRemover* h : {self.get(), next.get(), later.get(), last.get()})
        mapped->addPostHandler(h);
    EXPECT_FALSE(mapped->callPostHandlers(render.get()));
    EXPECT_EQ("self.self next.self last.self ", trace);
    EXPECT_EQ(2u, mapped->getPostHandlerCount());

    render.reset();
}
