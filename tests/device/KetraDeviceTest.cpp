#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/RefPtr.h"
#include "engine/core/Timer.h"
#include "engine/core/EventInput.h"
#include "engine/core/EventSystem.h"
#include "engine/device/KetraDevice.h"

using namespace ketra;

namespace
{
// Records the events it is given; may take them, and may register or
// unregister other handlers while it handles one.
class CRecordingHandler : public IEventHandler
{
public:
    CRecordingHandler(std::vector<std::string>* trace, const char* name, u32 mask = EC_ALL)
        : m_trace(trace), m_name(name)
    {
        m_categoryMask = mask;
    }

    bool onEvent(CEvent* event) override
    {
        std::string entry = m_name + ":" + std::to_string(event->getTypeId());
        if (const CEventSystemFlowUpdate* update = eventCast<CEventSystemFlowUpdate>(event))
            entry += "/" + std::to_string(update->elapsed);
        m_trace->push_back(entry);
        if (device && toUnregister)
            device->unregisterEventHandler(toUnregister);
        if (device && toRegister)
            device->registerEventHandler(toRegister, 100);
        return take;
    }

    bool take = false;
    CKetraDevice* device = nullptr;
    IEventHandler* toUnregister = nullptr;
    IEventHandler* toRegister = nullptr;

private:
    std::vector<std::string>* m_trace;
    std::string m_name;
};

// A device whose game clock follows a manual time source.
struct SDeviceFixture
{
    SDeviceFixture()
    {
        source = core::adopt(new core::CManualTimerSource(1000));
        timer = new core::CTimer(source.get());
        device = core::adopt(new CKetraDevice(SKetraCreationParameters(), timer));
    }
    // Real time passes and the timer takes it, as one run call does.
    void advance(u32 ms)
    {
        source->advance(ms);
        timer->tick();
    }

    core::ref_ptr<core::CManualTimerSource> source;
    core::CTimer* timer;
    core::ref_ptr<CKetraDevice> device;
};
} // namespace

TEST(KetraDeviceTest, RegistrationKeepsOneEntryPerHandlerInPriorityOrder)
{
    SDeviceFixture f;
    std::vector<std::string> trace;
    CRecordingHandler a(&trace, "a"), b(&trace, "b"), c(&trace, "c"), d(&trace, "d");
    EXPECT_TRUE(f.device->registerEventHandler(&a, 2));
    EXPECT_TRUE(f.device->registerEventHandler(&b, -1));
    EXPECT_FALSE(f.device->registerEventHandler(&a, 0));
    EXPECT_FALSE(f.device->registerEventHandler(nullptr, 0));
    EXPECT_TRUE(f.device->registerEventHandler(&c, 1000));
    EXPECT_TRUE(f.device->registerEventHandler(&d, 1));
    ASSERT_EQ(4u, f.device->getEventHandlers().size());

    f.device->postEvent(new CEventSystemFlowRender());
    EXPECT_EQ((std::vector<std::string>{"b:20", "d:20", "a:20", "c:20"}), trace);

    // Unregistering keeps the order of the rest; an unknown handler is ignored.
    trace.clear();
    f.device->unregisterEventHandler(&d);
    f.device->unregisterEventHandler(&d);
    f.device->postEvent(new CEventSystemFlowRender());
    EXPECT_EQ((std::vector<std::string>{"b:20", "a:20", "c:20"}), trace);
    f.device->unregisterEventHandler(&a);
    f.device->unregisterEventHandler(&b);
    f.device->unregisterEventHandler(&c);
}

TEST(KetraDeviceTest, DispatchHonoursMasksTakersAndChangesDuringDispatch)
{
    SDeviceFixture f;
    std::vector<std::string> trace;
    CRecordingHandler keysOnly(&trace, "keys", EC_KEYBOARD);
    CRecordingHandler first(&trace, "first");
    CRecordingHandler later(&trace, "later");
    CRecordingHandler added(&trace, "added");
    CRecordingHandler last(&trace, "last");
    f.device->registerEventHandler(&keysOnly, -100);
    f.device->registerEventHandler(&first, 0);
    f.device->registerEventHandler(&later, 1);
    f.device->registerEventHandler(&last, 2);

    // The lowest-priority handler's mask lacks the flow bit; first removes
    // a later handler and registers a new one during the dispatch.
    first.device = f.device.get();
    first.toUnregister = &later;
    first.toRegister = &added;
    EXPECT_FALSE(f.device->postEvent(new CEventSystemFlowRender()));
    EXPECT_EQ((std::vector<std::string>{"first:20", "last:20"}), trace);
    EXPECT_FALSE(f.device->isEventHandlerRegistered(&later));
    EXPECT_TRUE(f.device->isEventHandlerRegistered(&added));

    // A taker hides the event from handlers of higher priority.
    trace.clear();
    first.toUnregister = first.toRegister = nullptr;
    first.take = true;
    EXPECT_TRUE(f.device->postEvent(new CEventInputKeyDown(u'a', 65, 0, 0, 0)));
    EXPECT_EQ((std::vector<std::string>{"keys:37", "first:37"}), trace);

    for (IEventHandler* h : {static_cast<IEventHandler*>(&keysOnly), static_cast<IEventHandler*>(&first),
                             static_cast<IEventHandler*>(&added), static_cast<IEventHandler*>(&last)})
        f.device->unregisterEventHandler(h);
}

TEST(KetraDeviceTest, ZeroIntervalAndStepAreStoredAsOne)
{
    SDeviceFixture f;
    EXPECT_EQ(5u, f.device->getUpdateInterval());
    EXPECT_EQ(15u, f.device->getUpdateStep());
    f.device->setUpdateInterval(0);
    f.device->setUpdateStep(0);
    EXPECT_EQ(1u, f.device->getUpdateInterval());
    EXPECT_EQ(1u, f.device->getUpdateStep());
    f.device->setUpdateInterval(15);
    EXPECT_EQ(15u, f.device->getUpdateInterval());
}

TEST(KetraDeviceTest, FrameStepCadence)
{
    struct Case
    {
        u32 interval, step, elapsed;
        std::vector<std::string> events;
        u32 trailing; // game clock minus the last update time afterwards
        u32 clock = 0; // game clock to start from (0: the device's own)
    };
    const Case cases[] = {
        // The lag is clamped to 200 ms and delivered as one update.
        {15, 1000, 250, {"h:19/200", "h:20"}, 0},
        // Longer spans are cut into whole steps; the remainder waits.
        {5, 15, 47, {"h:19/15", "h:19/15", "h:19/15", "h:20"}, 2},
        {5, 15, 15, {"h:19/15", "h:20"}, 0},
        {5, 15, 16, {"h:19/15", "h:20"}, 1},
        // Not due yet: no update, and no render unless asked.
        {15, 1000, 14, {}, 14},
        {15, 1000, 15, {"h:19/15", "h:20"}, 0},
        // A zero step still uses up the time, one millisecond at a time.
        {1, 0, 3, {"h:19/1", "h:19/1", "h:19/1", "h:20"}, 0},
        // The game clock passing its 32-bit wrap changes nothing.
        {5, 15, 47, {"h:19/15", "h:19/15", "h:19/15", "h:20"}, 2, 0xFFFFFFF0u},
        {15, 1000, 250, {"h:19/200", "h:20"}, 0, 0xFFFFFF00u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.interval) + "/" + std::to_string(c.step) + "/" + std::to_string(c.elapsed));
        SDeviceFixture f;
        std::vector<std::string> trace;
        CRecordingHandler h(&trace, "h");
        f.device->registerEventHandler(&h, 0);
        if (c.clock)
        {
            // Catch up with the new clock first.
            f.timer->setTime(c.clock);
            f.device->frameStep(true, false, c.interval, c.step, 200);
            f.device->frameStep(true, false, c.interval, c.step, 200);
        }
        const u32 start = f.timer->getTime();
        f.device->frameStep(true, false, c.interval, c.step, 200);
        EXPECT_EQ(start, f.device->getLastUpdateTime());
        trace.clear();
        f.advance(c.elapsed);
        f.device->frameStep(true, false, c.interval, c.step, 200);
        EXPECT_EQ(c.events, trace);
        EXPECT_EQ(c.trailing, f.timer->getTime() - f.device->getLastUpdateTime());
        f.device->unregisterEventHandler(&h);
    }
}

TEST(KetraDeviceTest, RenderIntervalSpacesTheRendersWhileTheUpdatesKeepTheirPace)
{
    struct Case
    {
        u32 renderInterval;
        u32 frames;        // update phases, 15 ms of game clock apart
        u32 renders;       // renders among them
    };
    const Case cases[] = {
        // Off: a render after every update phase.
        {0, 10, 10},
        // At most one per 100 ms: the first phase, then every seventh.
        {100, 10, 2},
        {100, 15, 3},
        // Shorter than the update interval: no phase goes without one.
        {10, 10, 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.renderInterval) + "/" + std::to_string(c.frames));
        SDeviceFixture f;
        std::vector<std::string> trace;
        CRecordingHandler h(&trace, "h");
        f.device->registerEventHandler(&h, 0);
        f.device->setRenderInterval(c.renderInterval);
        EXPECT_EQ(c.renderInterval, f.device->getRenderInterval());
        f.device->frameStep(true, false, 15, 1000, 200);
        trace.clear();
        for (u32 i = 0; i < c.frames; ++i)
        {
            f.advance(15);
            f.device->frameStep(true, false, 15, 1000, 200);
        }
        u32 updates = 0, renders = 0;
        for (const std::string& entry : trace)
            (entry == "h:20" ? renders : updates) += 1;
        EXPECT_EQ(c.frames, updates);
        EXPECT_EQ(c.renders, renders);
        // A window that renders always (inactive, running) is not held back.
        trace.clear();
        f.advance(15);
        f.device->frameStep(true, true, 15, 1000, 200);
        EXPECT_EQ((std::vector<std::string>{"h:19/15", "h:20"}), trace);
        f.device->unregisterEventHandler(&h);
    }
}

TEST(KetraDeviceTest, RenderAlwaysWithoutDueUpdateAndNoUpdateWhenInactive)
{
    SDeviceFixture f;
    std::vector<std::string> trace;
    CRecordingHandler h(&trace, "h");
    f.device->registerEventHandler(&h, 0);
    f.device->frameStep(true, true, 15, 1000, 200);
    trace.clear();
    f.advance(5);
    f.device->frameStep(true, true, 15, 1000, 200);
    EXPECT_EQ((std::vector<std::string>{"h:20"}), trace);

    // Rendering without updates stops the game clock.
    trace.clear();
    f.device->frameStep(false, true, 15, 1000, 200);
    EXPECT_EQ((std::vector<std::string>{"h:20"}), trace);
    EXPECT_TRUE(f.timer->isStopped());
    f.device->unregisterEventHandler(&h);
}

TEST(KetraDeviceTest, InactiveStepStopsTheGameClockWhichResumesFromItsValue)
{
    SDeviceFixture f;
    std::vector<std::string> trace;
    CRecordingHandler h(&trace, "h");
    f.device->registerEventHandler(&h, 0);
    f.device->setUpdateInterval(15);
    f.device->setUpdateStep(1000);
    f.advance(100);
    f.device->frameStep(true, false, 15, 1000, 200);
    const u32 clockWhenDeactivated = f.timer->getTime();
    trace.clear();

    // Inactive for 5 seconds: nothing is posted and the clock stands still.
    f.device->frameStep(false, false, 200, 200, 200);
    for (int i = 0; i < 50; ++i)
    {
        f.advance(100);
        f.device->frameStep(false, false, 200, 200, 200);
    }
    EXPECT_TRUE(trace.empty());
    EXPECT_TRUE(f.timer->isStopped());
    EXPECT_EQ(clockWhenDeactivated, f.timer->getTime());

    // Reactivated: the clock continues from where it stopped, so the first
    // update carries only the time that passed since.
    f.device->frameStep(true, false, 15, 1000, 200);
    EXPECT_FALSE(f.timer->isStopped());
    EXPECT_EQ(clockWhenDeactivated, f.timer->getTime());
    EXPECT_TRUE(trace.empty());
    f.advance(20);
    f.device->frameStep(true, false, 15, 1000, 200);
    EXPECT_EQ((std::vector<std::string>{"h:19/20", "h:20"}), trace);
    f.device->unregisterEventHandler(&h);
}

TEST(KetraDeviceTest, PostedEventsAreDroppedAfterDeliveryUnlessAHandlerKeepsThem)
{
    // A handler that queues the event for later grabs it; the device drops
    // only the sender's reference.
    class CKeeper : public IEventHandler
    {
    public:
        CKeeper() { m_categoryMask = EC_ALL; }
        bool onEvent(CEvent* event) override
        {
            kept.push_back(core::share(event));
            return false;
        }
        std::vector<core::ref_ptr<CEvent>> kept;
    };
    SDeviceFixture f;
    CKeeper keeper;
    f.device->registerEventHandler(&keeper, 0);
    EXPECT_FALSE(f.device->postEvent(new CEventSystemFlowRender()));
    auto own = core::adopt<CEvent>(new CEventSystemFlowUpdate(15));
    EXPECT_FALSE(f.device->deliverEvent(own.get()));
    EXPECT_EQ(2, own->getReferenceCount());
    own.reset();
    EXPECT_FALSE(f.device->postEvent(nullptr));
    ASSERT_EQ(2u, keeper.kept.size());
    for (const auto& event : keeper.kept)
        EXPECT_EQ(1, event->getReferenceCount());
    keeper.kept.clear();
    f.device->unregisterEventHandler(&keeper);
}
