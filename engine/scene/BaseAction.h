#pragma once

#include "engine/core/EventHandler.h"
#include "engine/core/NameId.h"
#include "engine/core/Reflection.h"
#include "engine/core/String.h"
#include "engine/core/Task.h"

namespace ketra
{
namespace io
{
class IXmlReader;
class IXmlWriter;
} // namespace io
namespace content
{
class CContentManager;
}
} // namespace ketra

namespace ketra::scene
{
class CAnimator;
class CBaseNode;

// Type ids of the action classes (a family of their own).
enum EActionType : TypeId
{
    EAT_BASE = 0,
    EAT_KEY_FRAME = 1,
    EAT_SET_PROPS = 2,
    EAT_SET_STATES = 3,
};

// An action drives one node for one state: either over time, as a task of
// the scene's task scheduler, or at once when the state starts or ends
// (seek with apply).  An action that ends tells its animator (the listener)
// with event 75.  Created with one reference; the animator that lists it
// holds another.
class CBaseAction : public IEventHandler, public IObjectWithProperties, public core::ITask
{
    KETRA_TYPE_IDENTITY_ROOT(EAT_BASE, "Base", "Base")

public:
    static constexpr u32 kDefaultPeriod = 20;

    CBaseAction();
    // Leaves its scheduler without telling anyone.
    ~CBaseAction() override;

    CBaseAction(const CBaseAction&) = delete;
    CBaseAction& operator=(const CBaseAction&) = delete;

    core::NameId getName() const { return m_name; }
    void setName(core::NameId name) { m_name = name; }

    // The animator that receives event 75 (not counted).
    void setListener(CAnimator* listener) { m_listener = listener; }
    CAnimator* getListener() const { return m_listener; }

    // The node the action drives (not counted).
    virtual void setNode(CBaseNode* node) { m_node = node; }
    CBaseNode* getNode() const { return m_node; }

    // Puts the action at a time (milliseconds) and, with apply, hands its
    // values to the node.  The base has nothing to put.
    virtual void seek(f32 timeMs, bool apply)
    {
        (void)timeMs;
        (void)apply;
    }
    virtual f32 getTime() const { return 0.0f; }
    virtual s32 getDuration() const { return 0; }

    // Moves the task into the scheduler (out of any other) and marks the
    // action running.  True.
    virtual bool start(core::ITaskScheduler* scheduler);
    // Takes the task out of its scheduler; with notify, reports the end
    // (time 0, not looped).  The base ignores jumpToEnd.
    virtual void stop(bool jumpToEnd, bool notify);

    // Reads the action's element (the reader stands on it) up to its
    // closing tag; false when nothing could be read.  The base only passes
    // over the element.
    virtual bool deserialize(io::IXmlReader* reader, content::CContentManager* contentManager,
                             const core::stringw& elementName);
    // Writes the action as an element of that name.
    virtual void serialize(io::IXmlWriter* writer, const core::stringw& elementName) const;
    // A new action (one reference) with the same settings, not bound to a
    // node or a listener.
    virtual CBaseAction* clone() const;

    // The task: the base does nothing and leaves the scheduler.
    bool update(u32 elapsedMs) override;

    bool isRunning() const { return m_running; }

    // Clears running and gives event 75 to the listener's onEvent when the
    // listener takes node events; the listener's answer, else false.
    bool notifyFinished(s32 timeMs, bool looped);

protected:
    // Writes "Type" and, when set, "Name" as the start of the element.
    void writeStart(io::IXmlWriter* writer, const core::stringw& elementName, bool empty,
                    const core::array<core::stringw>& extraNames = {},
                    const core::array<core::stringw>& extraValues = {}) const;
    // Copies name and period into a clone.
    void copyBaseTo(CBaseAction& target) const;

    core::NameId m_name;
    CAnimator* m_listener = nullptr;
    CBaseNode* m_node = nullptr;
    bool m_running = false;
};

// Reads until the closing tag of the element the reader stands on (nothing
// for an empty element).
void skipXmlElement(io::IXmlReader* reader);
} // namespace ketra::scene
