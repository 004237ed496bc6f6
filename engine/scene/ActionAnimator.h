#pragma once

#include "engine/core/Array.h"
#include "engine/core/RefPtr.h"
#include "engine/core/RefPtr.h"
#include "engine/scene/Animator.h"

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
class CBaseAction;
class CSceneManager;

// A state made of animation actions: start actions are applied when the
// state is played, main actions run in the scene's task scheduler until
// each has reported its end (event 75), end actions are applied once when
// the state has ended by itself or is stopped.  Each list holds one
// reference per action; the state is each action's listener and binds it
// to its node.
class CActionAnimator : public CAnimator
{
public:
    explicit CActionAnimator(core::NameId name = core::NameId());
    ~CActionAnimator() override;

    // Binds the state and every action to the node.
    void setNode(CBaseNode* node) override;

    // Puts every main action at the time (milliseconds).
    void seek(f32 timeMs, bool apply);

    // Grab the action, listen to it, bind it to the node and append it.
    // Null is ignored.
    void addAction(CBaseAction* action);
    void addStartAction(CBaseAction* action);
    void addEndAction(CBaseAction* action);
    // Looks in the main, then the start, then the end list; a main action
    // is stopped (reporting its end) first.  False when it is not listed.
    bool removeAction(CBaseAction* action);
    // Main actions are stopped without reporting; every action is unbound
    // and released.
    void removeAllActions();

    // The first action of the list with that name, or null.
    CBaseAction* findAction(core::NameId name) const { return findIn(m_mainActions, name); }
    CBaseAction* findStartAction(core::NameId name) const { return findIn(m_startActions, name); }
    CBaseAction* findEndAction(core::NameId name) const { return findIn(m_endActions, name); }

    using ActionList = core::array<core::ref_ptr<CBaseAction>>;
    const ActionList& getActions() const { return m_mainActions; }
    const ActionList& getStartActions() const { return m_startActions; }
    const ActionList& getEndActions() const { return m_endActions; }

    // Same name, next state and a clone of every action, not bound.
    CAnimator* clone() const override;

    // Reads the actions of the "State" element the reader stands on (its
    // "Name" and "NextState" are read by whoever built the state) up to its
    // closing tag.  Actions come from the node factory of the engine
    // registry; unknown types are passed over.
    bool deserialize(io::IXmlReader* reader, CSceneManager* sceneManager, CBaseNode* node,
                     content::CContentManager* contentManager);
    // The whole "State" element with its actions.
    void serialize(io::IXmlWriter* writer) const;

protected:
    void applyStartValues() override;
    void rewindAnimation() override;
    u32 startAnimation(core::ITaskScheduler* scheduler) override;
    void stopAnimation(bool jumpToEnd) override;
    void applyEndValues() override;

private:
    void addTo(ActionList& list, CBaseAction* action);
    static CBaseAction* findIn(const ActionList& list, core::NameId name);
    void releaseList(ActionList& list);

    ActionList m_mainActions;
    ActionList m_startActions;
    ActionList m_endActions;
};

// A state read from the "State" element the reader stands on: its "Name",
// its "NextState" and its actions, up to the closing tag.  The state is not
// yet bound to the node; the caller stores it (addState) and releases its
// own reference.  Null without a reader.
CAnimator* readStateElement(io::IXmlReader* reader, CBaseNode* node);
// Writes the state's "State" element; a state without action lists is
// written with its names only.
void writeStateElement(const CAnimator* animator, io::IXmlWriter* writer);
} // namespace ketra::scene
