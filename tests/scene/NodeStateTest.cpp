#include <gtest/gtest.h>

#include "engine/core/RefPtr.h"
#include "engine/core/TaskScheduler.h"
#include "engine/scene/SceneNode.h"
#include "tests/scene/SceneTestNodes.h"

using namespace ketra;
using namespace ketra::scene;
using namespace ketra::scene::test;

namespace
{
// A scene with a scheduler, so that states run and end.
class NodeStates : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scheduler = core::adopt(new core::CTaskScheduler());
        scene = core::adopt(new CSceneNode(content::SContentRef(), nullptr, nullptr));
        scene->setTaskScheduler(scheduler.get());
    }

    // Binds everything under the scene to it.
    void enterScene() { scene->setSceneManager(nullptr, scene.get()); }

    CAnimator* addState(CBaseNode* node, const char* state, const char* next = nullptr, bool held = false)
    {
        auto animator = core::adopt(held ? new CHeldAnimator(core::NameId(state)) : new CAnimator(core::NameId(state)));
        if (next)
            animator->setNextState(core::NameId(next));
        node->addState(animator.get());
        return animator.get(); // the node holds it
    }

    CHeldAnimator* addHeldState(CBaseNode* node, const char* state, const char* next = nullptr)
    {
        return static_cast<CHeldAnimator*>(addState(node, state, next, true));
    }

    core::ref_ptr<core::CTaskScheduler> scheduler;
    core::ref_ptr<CSceneNode> scene; // released before the scheduler
    SStateEventLog log;
};

core::NameId hoverFallback(core::NameId state)
{
    return state == core::NameId("Hover") ? core::NameId("Normal") : core::NameId();
}

// Ping -> Pong -> Pang -> Ping ...
core::NameId circularFallback(core::NameId state)
{
    if (state == core::NameId("Ping"))
        return core::NameId("Pong");
    if (state == core::NameId("Pong"))
        return core::NameId("Pang");
    return core::NameId("Ping");
}

TEST_F(NodeStates, SetStateReportsWhenEveryChildHasEnded)
{
    auto* parent = new CStateLogNode(scene.get(), "parent", &log);
    auto* first = new CStateLogNode(parent, "first", &log);
    auto* second = new CStateLogNode(parent, "second", &log);
    new CStateLogNode(parent, "without", &log);
    CHeldAnimator* firstX = addHeldState(first, "X");
    CHeldAnimator* secondX = addHeldState(second, "X");
    enterScene();

    parent->setState(core::NameId("X"));
    // Applied at once; the child without the state reports 78 and 80 at once.
    ASSERT_GE(log.entries.size(), 3u);
    EXPECT_EQ(log.entries[0], (SStateEventLog::SEntry{82, parent, parent, "X"}));
    EXPECT_EQ(log.entries[1].type, 78);
    EXPECT_EQ(log.entries[2].type, 80);
    EXPECT_EQ(log.count(84, parent), 0u);
    EXPECT_EQ(parent->getPendingCompletions(core::NameId("X")), 2u);
    EXPECT_TRUE(firstX->isRunning());

    firstX->finish();
    EXPECT_EQ(log.count(84, parent), 0u);
    secondX->finish();
    EXPECT_EQ(log.count(84, parent), 1u);
    EXPECT_EQ(log.entries.back(), (SStateEventLog::SEntry{84, parent, parent, "X"}));
    EXPECT_EQ(firstX->endValuesApplied, 1u);

    // Late or foreign reports change nothing.
    firstX->finish();
    EXPECT_EQ(log.count(84, parent), 1u);

    // Without children the state is applied and finished at once.
    log.entries.clear();
    first->setState(core::NameId("Y"));
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[0], (SStateEventLog::SEntry{82, first, first, "Y"}));
    EXPECT_EQ(log.entries[1], (SStateEventLog::SEntry{84, first, first, "Y"}));
}

TEST_F(NodeStates, FinishedStateChainsToItsNextStateUnlessTakenOrStopped)
{
    auto* parent = new CStateLogNode(scene.get(), "parent", &log);
    auto* node = new CStateLogNode(parent, "node", &log);
    addState(node, "X", "Y");
    CHeldAnimator* y = addHeldState(node, "Y");
    CHeldAnimator* held = addHeldState(node, "Held", "Y");
    addState(node, "Z");
    enterScene();

    node->playState(core::NameId("X"));
    EXPECT_EQ(node->getCurrentAnimator(), y);
    EXPECT_TRUE(y->isRunning());
    ASSERT_EQ(log.count(80, parent), 1u);
    EXPECT_EQ(log.entries[0], (SStateEventLog::SEntry{80, parent, node, "X"}));

    // A parent that takes event 80 ends the chain.
    parent->takeStateEnded = true;
    node->playState(core::NameId("X"));
    EXPECT_EQ(node->getCurrentAnimator(), node->getStateAnimator(core::NameId("X")));
    parent->takeStateEnded = false;

    // A stopped state reports its end but does not chain.
    log.entries.clear();
    node->playState(core::NameId("Held"));
    node->playState(core::NameId("Z"));
    EXPECT_FALSE(held->isRunning());
    EXPECT_EQ(node->getCurrentAnimator(), node->getStateAnimator(core::NameId("Z")));
    ASSERT_EQ(log.count(80, parent), 2u);
    EXPECT_EQ(log.entries[0].state, "Held");
    EXPECT_EQ(log.entries[1].state, "Z");
}

TEST_F(NodeStates, StatesChainedInALoopWithoutAnimationStop)
{
    auto* parent = new CStateLogNode(scene.get(), "parent", &log);
    auto* node = new CStateLogNode(parent, "node", &log);
    addState(node, "Self", "Self");
    addState(node, "Ping", "Pong");
    addState(node, "Pong", "Ping");
    CHeldAnimator* loop = addHeldState(node, "Loop", "Loop");
    enterScene();

    node->playState(core::NameId("Self"));
    EXPECT_EQ(log.count(80, parent), 1u);

    log.entries.clear();
    node->playState(core::NameId("Ping"));
    ASSERT_EQ(log.count(80, parent), 2u);
    EXPECT_EQ(log.entries[0].state, "Ping");
    EXPECT_EQ(log.entries[1].state, "Pong");
    EXPECT_EQ(node->getCurrentAnimator(), node->getStateAnimator(core::NameId("Pong")));

    // A state that runs may loop onto itself: every end starts it again.
    log.entries.clear();
    node->playState(core::NameId("Loop"));
    for (int i = 0; i < 3; ++i)
    {
        loop->finish();
        EXPECT_TRUE(loop->isRunning());
    }
    EXPECT_EQ(log.count(80, parent), 3u);
}

TEST_F(NodeStates, StateEventsBubbleOnlyWhenAsked)
{
    auto* grandParent = new CStateLogNode(scene.get(), "grand", &log);
    auto* parent = new CStateLogNode(grandParent, "parent", &log);
    auto* node = new CStateLogNode(parent, "node", &log);
    addState(node, "X");
    enterScene();

    for (bool bubble : {false, true})
    {
        log.entries.clear();
        node->setBubbleStateEvents(bubble);
        node->playState(core::NameId("X"));
        EXPECT_EQ(log.count(80, parent), 1u) << bubble;
        EXPECT_EQ(log.count(80, grandParent), bubble ? 1u : 0u) << bubble;
    }
}

TEST_F(NodeStates, MissingStatesFallBackOrReportAtOnce)
{
    auto* parent = new CStateLogNode(scene.get(), "parent", &log);
    auto* node = new CStateLogNode(parent, "node", &log);
    CHeldAnimator* normal = addHeldState(node, "Normal");
    enterScene();

    // The fallback plays, reporting the name asked for.
    node->playState(core::NameId("Hover"), &hoverFallback);
    EXPECT_EQ(node->getCurrentAnimator(), normal);
    normal->finish();
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0], (SStateEventLog::SEntry{80, parent, node, "Hover"}));

    log.entries.clear();
    node->playState(core::NameId("Hover"));
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[0], (SStateEventLog::SEntry{78, parent, node, "Hover"}));
    EXPECT_EQ(log.entries[1], (SStateEventLog::SEntry{80, parent, node, "Hover"}));

    // Fallbacks that lead in a circle end in the same report.
    log.entries.clear();
    node->playState(core::NameId("Ping"), &circularFallback);
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[0], (SStateEventLog::SEntry{78, parent, node, "Ping"}));
    EXPECT_EQ(log.entries[1], (SStateEventLog::SEntry{80, parent, node, "Ping"}));

    log.entries.clear();
    node->playState(core::NameId()); // no state: nothing happens
    EXPECT_TRUE(log.entries.empty());
}

TEST_F(NodeStates, OutsideASceneOnlyTheStartIsShown)
{
    // Not entered into the scene: no scheduler reaches the states.
    auto parent = core::adopt(new CStateLogNode(nullptr, "parent", &log));
    auto* node = new CStateLogNode(parent.get(), "node", &log);
    CAnimator* x = addState(node, "X");

    parent->setState(core::NameId("X"));
    EXPECT_EQ(node->getCurrentAnimator(), x);
    EXPECT_EQ(x->getNotifyState(), core::NameId("X"));
    EXPECT_EQ(log.count(80, parent.get()), 0u);
    EXPECT_EQ(log.count(84, parent.get()), 0u);
    EXPECT_EQ(parent->getPendingCompletions(core::NameId("X")), 1u);
    // Applying it again restarts the count instead of adding to it.
    parent->setState(core::NameId("X"));
    EXPECT_EQ(parent->getPendingCompletions(core::NameId("X")), 1u);
}

TEST_F(NodeStates, JoiningASceneRestartsTheDefaultState)
{
    auto* node = new CStateLogNode(nullptr, "node", &log);
    CHeldAnimator* idle = addHeldState(node, "Idle");
    node->setDefaultState(core::NameId("Idle"));
    enterScene();
    scene->addChild(core::adopt(node).get()); // the scene takes it over
    EXPECT_EQ(node->getCurrentAnimator(), idle);
    EXPECT_TRUE(idle->isRunning());

    // Stopping ends it once: end values applied once, one stopped report.
    EXPECT_TRUE(node->stopState(core::NameId("Idle"), true));
    EXPECT_FALSE(idle->isRunning());
    EXPECT_FALSE(node->stopState(core::NameId("Idle"), true));
    EXPECT_EQ(idle->endValuesApplied, 1u);
    EXPECT_FALSE(node->stopState(core::NameId("Unknown"), true));

    // An idle state that was never played still applies its end values once.
    auto lonely = core::adopt(new CHeldAnimator(core::NameId("Lonely")));
    EXPECT_FALSE(lonely->stop(false));
    EXPECT_FALSE(lonely->stop(false));
    EXPECT_EQ(lonely->endValuesApplied, 1u);
    lonely.reset();

    // The first state stored under a name stays.
    auto second = core::adopt(new CAnimator(core::NameId("Idle")));
    EXPECT_FALSE(node->addState(second.get()));
    EXPECT_EQ(node->getStateAnimator(core::NameId("Idle")), idle);
    second.reset();

    node->clearStates();
    EXPECT_EQ(node->getStateCount(), 0u);
    EXPECT_EQ(node->getCurrentAnimator(), nullptr);
}

TEST_F(NodeStates, StoppingChildrenSurvivesAParentThatRemovesThem)
{
    auto* parent = new CStateLogNode(scene.get(), "parent", &log);
    auto* first = new CStateLogNode(parent, "first", &log);
    auto* second = new CStateLogNode(parent, "second", &log);
    CHeldAnimator* firstX = addHeldState(first, "X");
    addHeldState(second, "X");
    enterScene();
    parent->setState(core::NameId("X"));
    EXPECT_TRUE(firstX->isRunning());

    // Each stopped child reports to the parent, which lets it go at once.
    parent->removeReporter = true;
    parent->stopChildrenAnimators(false);
    EXPECT_EQ(parent->getChildCount(), 0u);
    EXPECT_EQ(log.count(80, parent), 2u);
    EXPECT_EQ(log.count(84, parent), 1u);

    // The same when a running state gives way to the default state.
    auto* third = new CStateLogNode(parent, "third", &log);
    addHeldState(third, "Idle");
    third->setDefaultState(core::NameId("Idle"));
    third->playState(core::NameId("Idle"));
    third->restartDefaultState();
    EXPECT_EQ(parent->getChildCount(), 0u);
    EXPECT_EQ(log.count(80, parent), 3u);
}
} // namespace
