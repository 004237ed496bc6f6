#pragma once

#include "engine/core/NameId.h"
#include "engine/core/Event.h"

namespace ketra
{
namespace scene
{
class CBaseNode;
class CControlNode;
class CSceneNode;
class CSceneManager;
class CTemplateCollectionNode;
class CAnimator;
class CBaseAction;
} // namespace scene

// Base of the events of the scene graph: scenes, controls, animators and
// node states.
class CEventNode : public CEvent
{
    KETRA_EVENT_CLASS(EV_NODE, CEvent)
protected:
    CEventNode() : CEvent(EC_NODE) {}
};

// The scene manager attached a scene.
class CEventNodeSceneAttached : public CEventNode
{
    KETRA_EVENT_CLASS(EV_NODE_SCENE_ATTACHED, CEventNode)
public:
    explicit CEventNodeSceneAttached(scene::CSceneManager* manager) : sceneManager(manager) {}
    scene::CSceneManager* sceneManager;
};

class CEventNodeTemplatesChanged : public CEventNode
{
    KETRA_EVENT_CLASS(EV_NODE_TEMPLATES_CHANGED, CEventNode)
public:
    explicit CEventNodeTemplatesChanged(scene::CTemplateCollectionNode* collection) : templates(collection) {}
    scene::CTemplateCollectionNode* templates;
};

// A navigation between scenes; either scene may be null.  forward is 1 when
// a scene is set or opened, 0 when scenes are closed.
class CEventNodeSceneTransition : public CEventNode
{
    KETRA_EVENT_CLASS(EV_NODE_SCENE_TRANSITION, CEventNode)
public:
    CEventNodeSceneTransition(scene::CSceneNode* sceneLeft, scene::CSceneNode* sceneEntered, u8 isForward)
        : leaving(sceneLeft), arriving(sceneEntered), forward(isForward)
    {
    }
    scene::CSceneNode* leaving;
    scene::CSceneNode* arriving;
    u8 forward;
};

// One scene's part of a navigation finished.
class CEventNodeSceneTransitionA : public CEventNodeSceneTransition
{
    KETRA_EVENT_CLASS(EV_NODE_SCENE_TRANSITION_A, CEventNodeSceneTransition)
public:
    CEventNodeSceneTransitionA(scene::CSceneNode* sceneLeft, scene::CSceneNode* sceneEntered, u8 isForward)
        : CEventNodeSceneTransition(sceneLeft, sceneEntered, isForward)
    {
    }
};

// Sent right after the transition event; scenes load their content on it.
class CEventNodeSceneTransitionNotify : public CEventNodeSceneTransition
{
    KETRA_EVENT_CLASS(EV_NODE_SCENE_TRANSITION_NOTIFY, CEventNodeSceneTransition)
public:
    CEventNodeSceneTransitionNotify(scene::CSceneNode* sceneLeft, scene::CSceneNode* sceneEntered, u8 isForward)
        : CEventNodeSceneTransition(sceneLeft, sceneEntered, isForward)
    {
    }
};

// A message box closed with this result.
class CEventNodeScene48 : public CEventNode
{
    KETRA_EVENT_CLASS(EV_NODE_SCENE_48, CEventNode)
public:
    explicit CEventNodeScene48(s32 boxResult) : result(boxResult) {}
    s32 result;
};
using CEventNodeMessageBoxResult = CEventNodeScene48;

// Events about a node that loses (oldNode) and a node that gains (newNode)
// a state such as pressed, hovered or focused; either may be null.
#define KETRA_NODE_CHANGE_EVENT(NAME, ID, PARENT)                              \
    class NAME : public PARENT                                                 \
    {                                                                          \
        KETRA_EVENT_CLASS(ID, PARENT)                                          \
    public:                                                                    \
        NAME(scene::CBaseNode* losing, scene::CBaseNode* gaining) : PARENT(losing, gaining) {} \
    };

class CEventNodeChange : public CEventNode
{
protected:
    CEventNodeChange(scene::CBaseNode* losing, scene::CBaseNode* gaining) : oldNode(losing), newNode(gaining) {}

public:
    scene::CBaseNode* oldNode;
    scene::CBaseNode* newNode;
};

KETRA_NODE_CHANGE_EVENT(CEventNodePressed, EV_NODE_PRESSED, CEventNodeChange)
KETRA_NODE_CHANGE_EVENT(CEventNodePressedNotify, EV_NODE_PRESSED_NOTIFY, CEventNodePressed)
KETRA_NODE_CHANGE_EVENT(CEventNodeReleased, EV_NODE_RELEASED, CEventNodeChange)
KETRA_NODE_CHANGE_EVENT(CEventNodeReleasedNotify, EV_NODE_RELEASED_NOTIFY, CEventNodeReleased)
KETRA_NODE_CHANGE_EVENT(CEventNodeHovered, EV_NODE_HOVERED, CEventNodeChange)
KETRA_NODE_CHANGE_EVENT(CEventNodeHoveredNotify, EV_NODE_HOVERED_NOTIFY, CEventNodeHovered)
KETRA_NODE_CHANGE_EVENT(CEventNodeUnhovered, EV_NODE_UNHOVERED, CEventNodeChange)
KETRA_NODE_CHANGE_EVENT(CEventNodeUnhoveredNotify, EV_NODE_UNHOVERED_NOTIFY, CEventNodeUnhovered)
KETRA_NODE_CHANGE_EVENT(CEventNodeFocused, EV_NODE_FOCUSED, CEventNodeChange)
KETRA_NODE_CHANGE_EVENT(CEventNodeFocusedNotify, EV_NODE_FOCUSED_NOTIFY, CEventNodeFocused)
KETRA_NODE_CHANGE_EVENT(CEventNodeUnfocused, EV_NODE_UNFOCUSED, CEventNodeChange)
KETRA_NODE_CHANGE_EVENT(CEventNodeUnfocusedNotify, EV_NODE_UNFOCUSED_NOTIFY, CEventNodeUnfocused)

#undef KETRA_NODE_CHANGE_EVENT

// Events that carry the control they are about.
#define KETRA_CONTROL_EVENT(NAME, ID, PARENT)                                  \
    class NAME : public PARENT                                                 \
    {                                                                          \
        KETRA_EVENT_CLASS(ID, PARENT)                                          \
    public:                                                                    \
        explicit NAME(scene::CControlNode* sender) : PARENT(sender) {}         \
    };

class CEventNodeControl : public CEventNode
{
protected:
    explicit CEventNodeControl(scene::CControlNode* sender) : control(sender) {}

public:
    scene::CControlNode* control;
};

KETRA_CONTROL_EVENT(CEventNodeClicked, EV_NODE_CLICKED, CEventNodeControl)
KETRA_CONTROL_EVENT(CEventNodeClickedNotify, EV_NODE_CLICKED_NOTIFY, CEventNodeClicked)
KETRA_CONTROL_EVENT(CEventNodeButton, EV_NODE_BUTTON, CEventNodeControl)
KETRA_CONTROL_EVENT(CEventNodeButtonNotify, EV_NODE_BUTTON_NOTIFY, CEventNodeButton)

#undef KETRA_CONTROL_EVENT

// An action told its animator that it finished.
class CEventNodeActionFinished : public CEventNode
{
    KETRA_EVENT_CLASS(EV_NODE_ACTION_FINISHED, CEventNode)
public:
    CEventNodeActionFinished(scene::CBaseAction* sender, s32 timeMs, u8 isLooped)
        : action(sender), time(timeMs), looped(isLooped)
    {
    }
    scene::CBaseAction* action;
    s32 time;
    u8 looped;
};

class CEventNodeAnimationStarted : public CEventNode
{
    KETRA_EVENT_CLASS(EV_NODE_ANIMATION_STARTED, CEventNode)
public:
    CEventNodeAnimationStarted(scene::CAnimator* sender, core::NameId state) : animator(sender), notifyState(state) {}
    scene::CAnimator* animator;
    core::NameId notifyState;
};

// stopped is 1 when the animator was stopped rather than ending by itself.
class CEventNodeAnimationEnded : public CEventNode
{
    KETRA_EVENT_CLASS(EV_NODE_ANIMATION_ENDED, CEventNode)
public:
    CEventNodeAnimationEnded(scene::CAnimator* sender, core::NameId state, u8 wasStopped)
        : animator(sender), notifyState(state), stopped(wasStopped)
    {
    }
    scene::CAnimator* animator;
    core::NameId notifyState;
    u8 stopped;
};

// Events about a node and one of its states.
#define KETRA_NODE_STATE_EVENT(NAME, ID)                                       \
    class NAME : public CEventNode                                             \
    {                                                                          \
        KETRA_EVENT_CLASS(ID, CEventNode)                                      \
    public:                                                                    \
        NAME(scene::CBaseNode* sender, core::NameId stateName) : node(sender), state(stateName) {} \
        scene::CBaseNode* node;                                                \
        core::NameId state;                                                    \
    };

// The state asked for does not exist on the node.
KETRA_NODE_STATE_EVENT(CEventNode78, EV_NODE_78)
KETRA_NODE_STATE_EVENT(CEventNodeStateAnimationEnded, EV_NODE_STATE_ANIMATION_ENDED)
KETRA_NODE_STATE_EVENT(CEventNodeStateApplied, EV_NODE_STATE_APPLIED)
// The state applied with setState has finished on all the node's children.
KETRA_NODE_STATE_EVENT(CEventNode84, EV_NODE_84)

#undef KETRA_NODE_STATE_EVENT

// Readable names of the state events named by their number.
using CEventNodeStateMissing = CEventNode78;
using CEventNodeStateFinished = CEventNode84;
} // namespace ketra
