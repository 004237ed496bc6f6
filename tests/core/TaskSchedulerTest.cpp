#include <gtest/gtest.h>

#include <vector>

#include "engine/core/RefPtr.h"
#include "engine/core/Task.h"
#include "engine/core/TaskScheduler.h"
#include "engine/core/EventSystem.h"

using namespace ketra;
using namespace ketra::core;

namespace
{
// Records the elapsed times it was called with; answers `keep`.
class CRecordingTask : public ITask
{
public:
    explicit CRecordingTask(u32 period = 30) { setPeriod(period); }
    bool update(u32 elapsedMs) override
    {
        calls.push_back(elapsedMs);
        if (onUpdate)
            onUpdate(this);
        return keep;
    }
    std::vector<u32> calls;
    bool keep = true;
    void (*onUpdate)(CRecordingTask*) = nullptr;
    ITaskScheduler* other = nullptr;
};

// A handler that counts the update events that reach it.
class CCountingHandler : public IEventHandler
{
public:
    bool onEvent(CEvent*) override
    {
        ++count;
        return true;
    }
    int count = 0;
};
} // namespace

TEST(TaskScheduler, FirstRunOnePeriodAfterAdding)
{
    auto s = core::adopt<CTaskScheduler>(new CTaskScheduler);
    s->update(100);
    auto task = core::adopt(new CRecordingTask(30));
    ASSERT_TRUE(s->addTask(task.get()));
    EXPECT_TRUE(task->isAttached());
    EXPECT_EQ(task->getScheduler(), s.get());
    s->update(29); // now 129
    EXPECT_TRUE(task->calls.empty());
    s->update(1); // now 130
    ASSERT_EQ(task->calls.size(), 1u);
    EXPECT_EQ(task->calls[0], 30u);
    s->update(45); // now 175: 45 since the last run
    ASSERT_EQ(task->calls.size(), 2u);
    EXPECT_EQ(task->calls[1], 45u);
    EXPECT_FALSE(s->addTask(nullptr));
    task.reset(); // the scheduler still holds it
}

TEST(TaskScheduler, FalseDetachesAndDropsInTheSameUpdate)
{
    auto s = core::adopt(new CTaskScheduler);
    auto task = core::adopt(new CRecordingTask(0)); // ours, so we can look after the scheduler lets go
    s->addTask(task.get());
    task->keep = false;
    s->update(10);
    EXPECT_EQ(task->calls.size(), 1u);
    EXPECT_FALSE(task->isAttached());
    EXPECT_EQ(s->getTaskCount(), 0u);
    EXPECT_EQ(task->getReferenceCount(), 1);
    s->update(10);
    EXPECT_EQ(task->calls.size(), 1u);
    task.reset();

    // A task nobody else holds is released at the end of the next update.
    s->addTask(core::adopt(new CRecordingTask(1000)).get());
    EXPECT_EQ(s->getTaskCount(), 1u);
    s->update(1);
    EXPECT_EQ(s->getTaskCount(), 0u);
}

TEST(TaskScheduler, SpeedDisableAndEvents)
{
    auto s = core::adopt<CTaskScheduler>(new CTaskScheduler);
    s->setSpeed(0.5f);
    EXPECT_EQ(s->getSpeed(), 0.5f);
    s->update(40);
    EXPECT_EQ(s->getVirtualTime(), 20.0);
    s->update(40);
    EXPECT_EQ(s->getVirtualTime(), 40.0);

    auto task = core::adopt(new CRecordingTask(0));
    s->addTask(task.get());
    s->setEnabled(false);
    EXPECT_FALSE(s->isEnabled());
    s->update(1000);
    EXPECT_EQ(s->getVirtualTime(), 40.0);
    EXPECT_TRUE(task->calls.empty());
    task.reset(); // a disabled scheduler still drops what nobody holds
    EXPECT_EQ(s->getTaskCount(), 1u);
    s->update(1);
    EXPECT_EQ(s->getTaskCount(), 0u);

    // The update event advances the clock and goes on to later handlers.
    s->setEnabled(true);
    s->setSpeed(1.0f);
    EXPECT_NE(s->getEventCategoryMask() & EC_FLOW, 0u);
    auto later = core::adopt<CCountingHandler>(new CCountingHandler);
    auto update = core::adopt(new CEventSystemFlowUpdate(15));
    EXPECT_FALSE(s->sendEvent(ERM_SELF, update.get()));
    EXPECT_EQ(s->getVirtualTime(), 55.0);
    EXPECT_TRUE(later->sendEvent(ERM_SELF, update.get()));
    EXPECT_EQ(later->count, 1);
}

TEST(TaskScheduler, RemoveAndReAddWithinOneUpdateKeepsOneEntry)
{
    auto s = core::adopt(new CTaskScheduler);
    auto subject = core::adopt(new CRecordingTask(10));
    s->addTask(subject.get());
    s->update(10); // subject runs at 10
    ASSERT_EQ(subject->calls.size(), 1u);

    // The mover removes and re-adds the subject from inside an update in
    // which the subject is not due.
    static CRecordingTask* gSubject;
    static bool gAct;
    gSubject = subject.get();
    gAct = false;
    auto mover = core::adopt(new CRecordingTask(0));
    mover->other = s.get();
    mover->onUpdate = [](CRecordingTask* self) {
        if (!gAct)
            return;
        gAct = false;
        self->other->removeTask(gSubject);
        EXPECT_FALSE(gSubject->isAttached());
        self->other->addTask(gSubject);
        EXPECT_TRUE(gSubject->isAttached());
    };
    s->addTask(mover.get());
    s->update(2); // now 12; the mover joins at the end of this update
    gAct = true;
    s->update(3); // now 15: the mover acts
    EXPECT_FALSE(gAct);
    EXPECT_EQ(s->getTaskCount(), 2u);
    EXPECT_EQ(subject->getReferenceCount(), 2);
    s->update(5); // now 20: due by its old last run (10), not by 15
    ASSERT_EQ(subject->calls.size(), 2u);
    EXPECT_EQ(subject->calls.back(), 10u);
    mover->onUpdate = nullptr;

    // setScheduler moves a task between schedulers.
    auto t = core::adopt(new CTaskScheduler);
    subject->setScheduler(t.get());
    EXPECT_EQ(subject->getScheduler(), t.get());
    EXPECT_EQ(s->getTaskCount(), 1u);
    EXPECT_EQ(t->getTaskCount(), 1u);
    subject->setScheduler(nullptr);
    EXPECT_FALSE(subject->isAttached());
    EXPECT_EQ(t->getTaskCount(), 0u);
}

TEST(TaskScheduler, LongRunsKeepAdvancing)
{
    auto s = core::adopt<CTaskScheduler>(new CTaskScheduler);
    // Past 2^28 ms a single-precision clock would swallow a 15 ms step.
    const u32 day = 86400000u;
    for (int i = 0; i < 60; ++i) // 60 days, past 2^32 ms as well
        s->update(day);
    const f64 before = s->getVirtualTime();
    EXPECT_EQ(before, 60.0 * day);
    auto task = core::adopt(new CRecordingTask(30));
    s->addTask(task.get());
    for (int i = 0; i < 4; ++i)
        s->update(15);
    EXPECT_EQ(s->getVirtualTime(), before + 60.0);
    ASSERT_EQ(task->calls.size(), 2u);
    EXPECT_EQ(task->calls[0], 30u);
}

TEST(TaskScheduler, TaskDestroyedWhileAttached)
{
    // A task with a lifetime of its own (a member, here on the stack) leaves
    // its scheduler when it dies, also during an update.
    auto s = core::adopt<CTaskScheduler>(new CTaskScheduler);
    {
        CRecordingTask local(0);
        s->addTask(&local);
        EXPECT_EQ(s->getTaskCount(), 1u);
    }
    EXPECT_EQ(s->getTaskCount(), 0u);
    s->update(10);

    static CRecordingTask* gVictim;
    gVictim = new CRecordingTask(0);
    gVictim->grab(); // we hold one, the scheduler one, the killer deletes it outright
    s->addTask(gVictim);
    auto killer = core::adopt(new CRecordingTask(0));
    killer->onUpdate = [](CRecordingTask*) {
        if (gVictim)
        {
            CRecordingTask* v = gVictim;
            gVictim = nullptr;
            delete v;
        }
    };
    s->addTask(killer.get());
    s->update(10);
    s->update(10);
    EXPECT_EQ(s->getTaskCount(), 1u);
}

namespace
{
// One run of a task, by its run function (row) or by the scheduler's call.
struct SRun
{
    char name;
    u32 elapsed;
    bool row;
    bool operator==(const SRun& other) const = default;
};

std::vector<SRun> gRuns;

// A task with a run function that takes the entries whose tasks allow it
// (inRow) and leaves the others to the scheduler's call of update.
class CRowTask final : public ITask
{
public:
    CRowTask(char taskName, u32 period, bool rowAllowed) : name(taskName), inRow(rowAllowed)
    {
        setPeriod(period);
        setRunFunction(&runRow);
    }
    bool update(u32 elapsedMs) override
    {
        gRuns.push_back({name, elapsedMs, false});
        if (onUpdate)
            onUpdate();
        return true;
    }

    static u32 runRow(STaskEntry* entries, u32 count, STaskRun& run)
    {
        u32 n = 0;
        for (; n < count && entries[n].run == &runRow; ++n)
        {
            CRowTask* task = static_cast<CRowTask*>(entries[n].task);
            if (task->getScheduler() != run.scheduler)
            {
                run.sweep = true;
                continue;
            }
            if (run.now >= entries[n].lastRun + task->getPeriod())
            {
                if (!task->inRow)
                    break;
                gRuns.push_back({task->name, static_cast<u32>(run.now - entries[n].lastRun), true});
                entries[n].lastRun = run.now;
            }
            if (entries[n].counted->getReferenceCount() == 1)
                run.sweep = true;
        }
        return n;
    }

    char name;
    bool inRow;
    void (*onUpdate)() = nullptr;
};
} // namespace

TEST(TaskScheduler, RunFunctionsTakeRowsInListOrderAndLeaveTheRestToUpdate)
{
    // Row tasks a, b (refused by the row), c, a plain task d and a row task
    // e with a longer period: every due task runs once per update in list
    // order, with the time since its own last run.
    gRuns.clear();
    auto s = core::adopt(new CTaskScheduler);
    core::ref_ptr<ITask> tasks[] = {core::adopt<ITask>(new CRowTask('a', 10, true)),
                                    core::adopt<ITask>(new CRowTask('b', 10, false)),
                                    core::adopt<ITask>(new CRowTask('c', 10, true)),
                                    core::adopt<ITask>(new CRecordingTask(10)),
                                    core::adopt<ITask>(new CRowTask('e', 25, true))};
    for (const auto& task : tasks)
        s->addTask(task.get());
    s->update(10);
    s->update(10);
    s->update(10);
    const std::vector<SRun> expected = {
        {'a', 10, true}, {'b', 10, false}, {'c', 10, true},                   // at 10
        {'a', 10, true}, {'b', 10, false}, {'c', 10, true},                   // at 20
        {'a', 10, true}, {'b', 10, false}, {'c', 10, true}, {'e', 30, true}}; // at 30
    EXPECT_EQ(gRuns, expected);
    EXPECT_EQ(static_cast<CRecordingTask*>(tasks[3].get())->calls, (std::vector<u32>{10, 10, 10}));
    EXPECT_EQ(s->getTaskCount(), 5u);
}

TEST(TaskScheduler, RowTasksNobodyHoldsAreReleasedAtTheEndOfTheUpdate)
{
    // When: 0 = dropped before an update in which only rows run, 1 = the
    // same for a task that is not due in it, 2 = dropped during it by a
    // task's update that comes after it in the list.
    for (int when = 0; when < 3; ++when)
    {
        SCOPED_TRACE(when);
        gRuns.clear();
        auto s = core::adopt(new CTaskScheduler);
        static core::ref_ptr<ITask> gHeld;
        gHeld = core::adopt<ITask>(new CRowTask('a', when == 1 ? 1000 : 10, true));
        auto kept = core::adopt(new CRowTask('k', 10, true));
        s->addTask(gHeld.get());
        s->addTask(kept.get());
        static bool gDrop;
        gDrop = false;
        auto dropper = core::adopt(new CRowTask('d', 10, false));
        dropper->onUpdate = [] {
            if (gDrop)
                gHeld.reset();
        };
        s->addTask(dropper.get());
        s->update(10);
        ASSERT_EQ(s->getTaskCount(), 3u);
        if (when == 2)
            gDrop = true;
        else
            gHeld.reset();
        s->update(10);
        EXPECT_EQ(s->getTaskCount(), 2u);
        EXPECT_EQ(kept->getReferenceCount(), 2);
        gHeld.reset();
    }
}
