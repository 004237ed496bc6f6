#pragma once

#include "engine/core/EventHandler.h"
#include "engine/core/NameId.h"
#include "engine/core/Reflection.h"
#include "engine/core/EventNode.h"

namespace ketra::core
{
class ITaskScheduler;
}

namespace ketra::scene
{
class CBaseNode;

// A named state of a node.  Playing it applies its start values, runs its
// animation on the task scheduler of the node's scene and tells the node
// with event 77 when the animation has ended (or was stopped).  The events
// go to the node's own onEvent.
//
// The animation itself is supplied through four hooks; this class runs the
// protocol around them (start and end events, the running count, end values
// applied once).  With the default hooks a state has no animation: played in
// a scene it ends at once.
class CAnimator : public IObjectWithProperties, public IEventHandler
{
    KETRA_DECLARE_PROPERTIES()
    KETRA_DECLARE_EVENT_MAP()

public:
    explicit CAnimator(core::NameId name = core::NameId());
    ~CAnimator() override;

    // Binds the state to its node (not counted); its events reach that node.
    virtual void setNode(CBaseNode* node);
    CBaseNode* getNode() const { return m_node; }

    core::NameId getName() const { return m_name; }
    void setName(core::NameId name) { m_name = name; }
    core::NameId getNextState() const { return m_nextState; }
    void setNextState(core::NameId state) { m_nextState = state; }
    // The name reported in this state's events; empty until played.
    core::NameId getNotifyState() const { return m_notifyState; }

    // Number of running parts that have not reported their end.
    u32 getRunningCount() const { return m_running; }
    bool isRunning() const { return m_running != 0; }

    // Sends event 76, applies the start values and, with a scheduler, starts
    // the animation; an empty notify state means the state's own name.
    // Without a scheduler only the start values are applied and no end is
    // ever reported.  A state without animation reports its end at once.
    void play(core::ITaskScheduler* scheduler, core::NameId notifyState = core::NameId());

    // Ends the animation (at its end values when jumpToEnd), applies the end
    // values once, and sends event 77 with the stopped flag when it was
    // running.  True when it was running.
    bool stop(bool jumpToEnd);

    // A new unbound state with the same name, next state and animation.
    virtual CAnimator* clone() const;

    // Event 75 from a running part: passed to the node; the last part to
    // end (not merely completing a loop) applies the end values; the end is
    // then reported.  Always false.
    bool onActionFinished(CEventNodeActionFinished* event);

    // Event 77 to the node; the result of the delivery.
    bool notifyEnded(bool stopped);

    // Events go up to the node when it accepts their category.
    bool routeEventUp(s32 mode, CEvent* event) override;
    bool routeEventDown(s32 mode, CEvent* event) override;

protected:
    // Puts the start values in place.
    virtual void applyStartValues() {}
    // Puts the animation at its beginning, applying its values.
    virtual void rewindAnimation() {}
    // Starts the animation on the scheduler; answers how many parts run
    // (each reports its end with event 75).
    virtual u32 startAnimation(core::ITaskScheduler* scheduler)
    {
        (void)scheduler;
        return 0;
    }
    // Stops every running part without reporting.
    virtual void stopAnimation(bool jumpToEnd) { (void)jumpToEnd; }
    // Puts the end values in place.
    virtual void applyEndValues() {}

    // Copies name and next state into a clone (derived clones call it).
    void copyStateTo(CAnimator& target) const;

private:
    void applyEndValuesOnce();

    CBaseNode* m_node = nullptr;
    core::NameId m_name;
    core::NameId m_nextState;
    core::NameId m_notifyState;
    u32 m_running = 0;
    bool m_endValuesApplied = false;
};
} // namespace ketra::scene
