/*
 * Turns a scene node into an interactive control: input and node events change its hovered,
 * focused, pressed and enabled flags, and the flags together choose a named state to play. The
 * state is played on the listed children and on the template instance, a further control that
 * holds the content taken from the manager's template collection. That instance is kept out of the
 * children list, so drawing, hit tests, transforms, tints and states each have to pass through to
 * it explicitly. Event handlers call the setters, which store the flag, send notifications and
 * then pick a state through the show methods. A press ends later, when the Press state reports its
 * end to onStateFinished, which sends the button event.
 */
#include "engine/scene/ControlNode.h"

#include "engine/core/KeyCodes.h"
#include "engine/core/Logger.h"
#include "engine/core/PropertyAdapters.h"
#include "engine/core/PropertyContainer.h"
#include "engine/core/PropertyDataValues.h"
#include "engine/scene/Animator.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "engine/video/QuadBatch2D.h"
#include "engine/video/VideoDriver.h"

namespace ketra::scene
{
// TemplateName, Enabled and PressMode go through methods because setting them fills a template,
// plays a state or checks a range. The other entries write the field directly, so changing them
// shows nothing by itself.
KETRA_PROPERTIES_BEGIN(CControlNode, CBaseNode)
KETRA_PROPERTY("DefaultFocusObject", (nameSetter<ThisClass, &ThisClass::m_defaultFocusObject>),
               (nameGetter<ThisClass, &ThisClass::m_defaultFocusObject>))
KETRA_PROPERTY("NavLeftObjectName", (nameSetter<ThisClass, &ThisClass::m_navLeft>),
               (nameGetter<ThisClass, &ThisClass::m_navLeft>))
KETRA_PROPERTY("NavRightObjectName", (nameSetter<ThisClass, &ThisClass::m_navRight>),
               (nameGetter<ThisClass, &ThisClass::m_navRight>))
KETRA_PROPERTY("NavDownObjectName", (nameSetter<ThisClass, &ThisClass::m_navDown>),
               (nameGetter<ThisClass, &ThisClass::m_navDown>))
KETRA_PROPERTY("NavUpObjectName", (nameSetter<ThisClass, &ThisClass::m_navUp>),
               (nameGetter<ThisClass, &ThisClass::m_navUp>))
KETRA_PROPERTY("TemplateName", (callNameSetter<ThisClass, &ThisClass::setTemplateName>),
               (callNameGetter<ThisClass, &ThisClass::getTemplateName>))
KETRA_PROPERTY("Enabled", (callSetter<ThisClass, &ThisClass::setEnabled>),
               (callGetter<ThisClass, &ThisClass::isEnabled>))
KETRA_PROPERTY("PressMode", (callSetter<ThisClass, &ThisClass::setPressMode>),
               (callGetter<ThisClass, &ThisClass::getPressMode>))
KETRA_PROPERTY("WantFocus", (fieldSetter<ThisClass, &ThisClass::m_wantFocus>),
               (fieldGetter<ThisClass, &ThisClass::m_wantFocus>))
KETRA_PROPERTY("IsFocusOnHover", (fieldSetter<ThisClass, &ThisClass::m_focusOnHover>),
               (fieldGetter<ThisClass, &ThisClass::m_focusOnHover>))
KETRA_PROPERTY("HoverTrack", (fieldSetter<ThisClass, &ThisClass::m_hoverTrack>),
               (fieldGetter<ThisClass, &ThisClass::m_hoverTrack>))
KETRA_PROPERTIES_END()

KETRA_EVENT_MAP_BEGIN(CControlNode, CBaseNode)
KETRA_EVENT_HANDLER(CEventNodeHovered::staticTypeId(), &ThisClass::onHovered)
KETRA_EVENT_HANDLER(CEventNodeUnhovered::staticTypeId(), &ThisClass::onUnhovered)
KETRA_EVENT_HANDLER(CEventNodeFocused::staticTypeId(), &ThisClass::onFocused)
KETRA_EVENT_HANDLER(CEventNodeUnfocused::staticTypeId(), &ThisClass::onUnfocused)
KETRA_EVENT_HANDLER(CEventNodePressed::staticTypeId(), &ThisClass::onPressed)
KETRA_EVENT_HANDLER(CEventNodeReleased::staticTypeId(), &ThisClass::onReleased)
KETRA_EVENT_HANDLER(CEventNodeButton::staticTypeId(), &ThisClass::onButton)
KETRA_EVENT_HANDLER(CEventInputMouseMove::staticTypeId(), &ThisClass::onMouseMove)
KETRA_EVENT_HANDLER(CEventInputMouseLeftDown::staticTypeId(), &ThisClass::onMouseLeftDown)
KETRA_EVENT_HANDLER(CEventInputMouseLeftUp::staticTypeId(), &ThisClass::onMouseLeftUp)
KETRA_EVENT_HANDLER(CEventInputKeyDown::staticTypeId(), &ThisClass::onKeyDown)
KETRA_EVENT_HANDLER(CEventInputKeyUp::staticTypeId(), &ThisClass::onKeyUp)
KETRA_EVENT_MAP_END()

namespace
{
// The state names the control shows, interned once.
struct SControlStates
{
    core::NameId normal{"Normal"};
    core::NameId focus{"Focus"};
    core::NameId killFocus{"KillFocus"};
    core::NameId normalDisable{"NormalDisable"};
    core::NameId focusDisable{"FocusDisable"};
    core::NameId pressed{"Pressed"};
    core::NameId killPressed{"KillPressed"};
    core::NameId press{"Press"};
    core::NameId normalHover{"NormalHover"};
    core::NameId normalKillHover{"NormalKillHover"};
    core::NameId focusHover{"FocusHover"};
    core::NameId focusKillHover{"FocusKillHover"};
};

// The names are built on the first call, so interning them does not depend on the order in which
// statics of other translation units are initialised.
const SControlStates& states()
{
    static const SControlStates names;
    return names;
}

// Templates filled inside templates, at most (a template that contains
// itself is cut here).
constexpr u32 kMaxTemplateNesting = 32;

// The control starts without a parent or scene manager. instantiateTemplate returns early in that
// condition, so a template name loaded now is filled on a later scene attachment.
CBaseNode* createControlNode(const content::SContentRef& ref)
{
    return new CControlNode(ref, nullptr, nullptr);
}

// An empty name is left out, and loadName keeps the field as it is when the key is missing. An
// empty name therefore survives a save and load only if the receiving field is still empty.
void saveName(CPropertyContainer* container, const c8* name, core::NameId value)
{
    if (!value.isEmpty())
        container->setString(name, value.getText());
}

void loadName(const CPropertyContainer* container, const c8* name, core::NameId& value)
{
    if (container->contains(name))
        value = CPropertyContainer::nameIdValueOf(container->get(name));
}
} // namespace

void registerControlNodeType(CNodeFactory* factory)
{
    if (factory)
        factory->registerNodeType(u"ControlNode", &createControlNode);
}

// Gives one fallback step, and an empty name ends the chain. Press goes to Focus, then Normal,
// then empty; FocusHover goes to NormalHover, then empty. A new entry must not lead back to an
// earlier state, or a caller that follows the chain would never reach the end.
core::NameId CControlNode::stateFallback(core::NameId state)
{
    const SControlStates& s = states();
    if (state == s.focus || state == s.killFocus || state == s.normalDisable || state == s.normalKillHover)
        return s.normal;
    if (state == s.focusDisable)
        return s.normalDisable;
    if (state == s.pressed || state == s.killPressed || state == s.press || state == s.focusKillHover)
        return s.focus;
    if (state == s.focusHover)
        return s.normalHover;
    return core::NameId();
}

CControlNode::CControlNode(const content::SContentRef& ref, CBaseNode* parent, CSceneManager* sceneManager)
    : CBaseNode(ref, parent, sceneManager)
{
    // The keyboard category is missing here on purpose: setFocused adds it when focus arrives and
    // removes it when focus goes.
    addEventCategory(EC_MOUSE | EC_NODE);
}

CControlNode::~CControlNode()
{
    // Clears the walk lead as well as the reference, so the base destructor does not run with a
    // raw pointer to a destroyed instance.
    releaseTemplateInstance();
}

CBaseNode* CControlNode::clone(CBaseNode* parent, CSceneManager* sceneManager) const
{
    return cloneNode(*this, parent, sceneManager);
}

// Copies settings but not the hovered, focused or pressed flags. The fields are assigned directly,
// because the setters would play states and fill the template from the collection, while the
// content here is cloned from the source's own instance.
void CControlNode::copyFrom(const CBaseNode* source, CSceneManager* sceneManager)
{
    CBaseNode::copyFrom(source, sceneManager);
    const CControlNode* control = nodeCast<const CControlNode>(source);
    if (!control || control == this)
        return;
    m_enabled = control->m_enabled;
    m_pressMode = control->m_pressMode;
    m_wantFocus = control->m_wantFocus;
    m_hoverTrack = control->m_hoverTrack;
    m_focusOnHover = control->m_focusOnHover;
    m_defaultFocusObject = control->m_defaultFocusObject;
    m_navLeft = control->m_navLeft;
    m_navRight = control->m_navRight;
    m_navDown = control->m_navDown;
    m_navUp = control->m_navUp;
    m_templateName = control->m_templateName;
    // The old instance has to go first: createTemplateInstance returns at once when one exists,
    // and the cloned children would then join the old content.
    releaseTemplateInstance();
    if (control->m_templateInstance)
    {
        createTemplateInstance();
        if (m_templateInstance)
            control->m_templateInstance->cloneChildrenAndStates(m_templateInstance.get());
    }
}

// ---- template instance -------------------------------------------------------

void CControlNode::createTemplateInstance()
{
    // An existing instance is kept, so filling a template again reuses the same root node.
    if (m_templateInstance)
        return;
    const auto instance = core::adopt(new CControlNode(
        content::SContentRef(getContentManager(), core::stringw(u"TemplateRoot")), nullptr, getSceneManager()));
    // Marked before the parent link is made. The instance is drawn, hit and played apart from the
    // children, so a listed one would be handled twice.
    instance->setUnlisted(true);
    instance->setParent(this);
    // The link is read back rather than assumed. If the parent was not taken, the local reference
    // drops the new node on return and m_templateInstance stays null.
    if (instance->getParent() != this)
        return;
    // An unlisted child is held by this control alone.
    m_templateInstance = instance;
    // collectRenderList finds the instance through this raw pointer, so it must change together
    // with m_templateInstance.
    setWalkLead(instance.get());
}

void CControlNode::releaseTemplateInstance()
{
    settleTransform();
    // Cleared before the reference is dropped, since that may destroy the instance the lead points
    // to.
    setWalkLead(nullptr);
    m_templateInstance = nullptr;
}

// Fills the instance from the collection under the current template name. It runs when the name is
// set, on scene attachment and when templates change; without a manager or collection it does
// nothing and the stored name waits for a later call.
void CControlNode::instantiateTemplate()
{
    CSceneManager* manager = getSceneManager();
    CTemplateCollectionNode* templates = manager ? manager->getTemplateCollection() : nullptr;
    if (!templates)
        return;
    // Controls inside a template fill their own templates from here; a
    // template that (through others) contains itself would never stop.
    static u32 nesting = 0;
    // The counter is shared by all controls, so it measures how deep the calls are nested across
    // different nodes. Calls entering at 0 to 31 are filled; the next one inside them sees 32,
    // logs the name and stops.
    if (nesting >= kMaxTemplateNesting)
    {
        core::stringc text("Templates nested too deep; not filled: ");
        text += m_templateName.getText();
        CLogger::getInstance()->log(text, LOG_ERROR);
        return;
    }
    // Each path from here must reach the decrement below. An added early return would raise the
    // count for good and in time block all template filling.
    ++nesting;
    // Filling and the events it sends run other nodes' code, which may drop the last outside
    // reference to this control.
    const auto self = core::share(this);
    createTemplateInstance();
    // The local reference keeps the instance alive even if m_templateInstance is replaced during
    // the filling.
    if (const core::ref_ptr<CControlNode> instance = m_templateInstance)
    {
        // The instance is left out of later attachments of this control:
        // bring it to the control's scene before it is filled.
        if (instance->getSceneManager() != manager || instance->getScene() != getScene())
            instance->setSceneManager(manager, getScene());
        templates->instantiate(m_templateName, instance.get());
        instance->updateAbsoluteTransformation();
        instance->updateAbsoluteTintColor();
        // Sent once the content is in place and its transforms are current. Controls inside react
        // by filling their own templates, which is what raises the nesting count.
        instance->routeEventDown(ERM_SELF_DOWN, core::adopt(new CEventNodeTemplatesChanged(templates)).get());
    }
    // Fresh content has not played any state yet, so the one matching the current flags is played
    // again. An enabled control that is pressed or still playing its press is left alone by
    // showFocusState.
    showEnabledState();
    --nesting;
}

void CControlNode::setTemplateName(core::NameId templateName)
{
    m_templateName = templateName;
    instantiateTemplate();
}

void CControlNode::setPressMode(s32 mode)
{
    // The unsigned cast rejects negative values with the same comparison, as -1 becomes
    // 4294967295. A rejected value leaves the mode unchanged. Mode 0 presses on release after a
    // button down on the control, 1 on button down, 2 on release alone, and 3 on both.
    if (static_cast<u32>(mode) <= 3u)
        m_pressMode = mode;
}

// ---- drawing and hits ----------------------------------------------------------

void CControlNode::collectRenderList(RenderList& list)
{
    if (!isVisible())
        return;
    // Without clipping, the instance and children add their own entries to the caller's list. With
    // clipping, the control adds one entry for itself, and render later collects and draws the
    // content inside its bounds.
    if (!isChildrenClipped())
    {
        // The walk refreshes the template instance and the children as it
        // reaches them.  The instance's lines are fetched while this node
        // refreshes.  It is found as the walk lead, in the line of the
        // parent link, which the walk of a moved control reads anyway.
        auto* const instance = static_cast<CControlNode*>(getWalkLead());
        if (instance)
        {
            prefetchMovedLines(instance);
            __builtin_prefetch(&instance->getChildren());
        }
        // Read before the refresh, because the instance and the children still need to know
        // whether this node's transform or tint changed.
        const bool moved = isTransformDirty();
        if (moved)
            updateOwnAbsoluteTransformation();
        const bool tinted = isTintDirty();
        if (tinted)
            updateOwnAbsoluteTintColor();
        if (instance)
        {
            if (moved || tinted)
                instance->followParent(moved, tinted);
            // The instance is collected ahead of the children, the same order
            // collectClippedEntries uses, so turning clipping on does not reorder the content.
            instance->collectRenderList(list);
        }
        collectChildren(list, moved, tinted);
        return;
    }
    // The walk stops at a clipped control, so the full updates are used here, which also reach the
    // instance.
    if (isTransformDirty())
        updateAbsoluteTransformation();
    if (isTintDirty())
        updateAbsoluteTintColor();
    if (!m_templateInstance && getChildCount() == 0)
        return;
    list.emplace_back(this, 0u, getAbsoluteTransformation()[14]);
}

void CControlNode::collectClippedEntries(RenderList& entries)
{
    if (m_templateInstance)
        m_templateInstance->collectRenderList(entries);
    const core::array<CBaseNode*>& children = getChildren();
    for (u32 i = 0; i < children.size(); ++i)
        children[i]->collectRenderList(entries);
}

// Only a clipped control draws here; the content of an unclipped one is already in the list that
// collectRenderList filled.
void CControlNode::render(video::IVideoDriver* driver, void*)
{
    if (!isChildrenClipped() || !driver)
        return;
    RenderList entries;
    collectClippedEntries(entries);
    renderInsideBounds(driver, entries);
}

// Gathers the same entries as render but settles them instead of drawing. An unclipped control has
// nothing to do, as its content is not drawn through it.
void CControlNode::settleAsDrawn()
{
    if (!isChildrenClipped())
        return;
    RenderList entries;
    collectClippedEntries(entries);
    settleInsideBounds(entries);
}

// The control is hit only through its template content. Without an instance the answer is false,
// whatever children it has.
bool CControlNode::hitTest(const core::vector2df& point)
{
    return isVisible() && canBeHit() && m_templateInstance && m_templateInstance->hitNode(point) != nullptr;
}

// The base call comes first because the instance's absolute transform builds on this node's. The
// overrides below forward to the instance for the same reason: it is not among the children.
void CControlNode::updateAbsoluteTransformation()
{
    CBaseNode::updateAbsoluteTransformation();
    if (m_templateInstance)
        m_templateInstance->updateAbsoluteTransformation();
}

void CControlNode::setSubtreeTransformOwed(bool owed)
{
    CBaseNode::setSubtreeTransformOwed(owed);
    if (m_templateInstance)
        m_templateInstance->setSubtreeTransformOwed(owed);
}

bool CControlNode::isSubtreeTransformCurrent() const
{
    return CBaseNode::isSubtreeTransformCurrent() &&
           (!m_templateInstance || m_templateInstance->isSubtreeTransformCurrent());
}

void CControlNode::updateAbsoluteTintColor()
{
    CBaseNode::updateAbsoluteTintColor();
    if (m_templateInstance)
        m_templateInstance->updateAbsoluteTintColor();
}

// ---- states ----------------------------------------------------------------

void CControlNode::setState(core::NameId state, StateFallback fallback)
{
    // The events and states started here can run handlers that release the control, so it is held
    // until the method ends.
    const auto self = core::share(this);
    CControlNode* instance = m_templateInstance.get();
    const bool instanceTakesPart = instance && instance->getChildCount() > 0;
    if (getChildCount() == 0 && !instanceTakesPart)
    {
        // Nothing plays the state (an empty template counts as none): it is
        // over at once, so a press can finish.
        sendOwnEvent(core::adopt(new CEventNodeStateApplied(this, state)));
        // Reports the end of the state in the same call. For Press this reaches onStateFinished
        // before setState returns.
        sendOwnEvent(core::adopt(new CEventNode84(this, state)));
        return;
    }
    sendOwnEvent(core::adopt(new CEventNodeStateApplied(this, state)));
    // A snapshot with references held, since playing a state on one child may add, remove or
    // destroy others.
    const auto children = core::shareAll(getChildren());
    // The count is set before anything plays, because a child may finish at once. Three children
    // and a filled instance make four expected completions; an empty instance is not counted, as
    // it is not played either.
    setPendingCompletions(state, children.size() + (instanceTakesPart ? 1u : 0u));
    if (instanceTakesPart)
        core::share(instance)->setState(state, fallback);
    for (u32 i = 0; i < children.size(); ++i)
        children[i]->playState(state, fallback, core::NameId());
}

// Handles two endings. One from the template instance is passed on as an animation-ended event;
// the end of Press while a press is under way completes that press. Anything else returns false.
bool CControlNode::onStateFinished(CEventNode84* event)
{
    if (!event)
        return false;
    if (m_templateInstance && event->node == m_templateInstance.get())
    {
        sendOwnEvent(core::adopt(new CEventNodeStateAnimationEnded(m_templateInstance.get(), event->state)));
        return true;
    }
    if (event->state == states().press && m_pressFired)
    {
        const auto self = core::share(this);
        // Cleared before the release state and the button event, so a handler reached from them
        // can start a new press, which press() refuses while the flag is set.
        m_pressFired = false;
        showReleaseState();
        const auto button = core::adopt(new CEventNodeButton(this));
        // The control's own handlers get the button event first, and it travels up only if they
        // leave it.
        if (!onEvent(button.get()))
            routeEventUp(ERM_SELF_UP, button.get());
        return true;
    }
    return false;
}

void CControlNode::stopChildrenAnimators(bool jumpToEnd)
{
    // An instance without children is skipped, matching setState, which does not play states on an
    // empty one.
    if (m_templateInstance && m_templateInstance->getChildCount() > 0)
        if (CAnimator* current = m_templateInstance->getCurrentAnimator())
            core::share(current)->stop(jumpToEnd);
    CBaseNode::stopChildrenAnimators(jumpToEnd);
}

core::NameId CControlNode::applyShowState(core::NameId state)
{
    setState(state, &CControlNode::stateFallback);
    return state;
}

void CControlNode::showPressState()
{
    applyShowState(states().press);
}

// Chooses what to show after a press: pressed wins over hovered, and focus picks between the two
// variants. A focused control the pointer has left gets FocusKillHover, which falls back to Focus.
void CControlNode::showReleaseState()
{
    const SControlStates& s = states();
    if (m_pressed)
        applyShowState(s.pressed);
    else if (m_hovered)
        applyShowState(m_focused ? s.focusHover : s.normalHover);
    else
        applyShowState(m_focused ? s.focusKillHover : s.normalKillHover);
}

// Shows only the start of being pressed. When the flag drops this plays nothing, and a running
// Press state is not interrupted.
void CControlNode::showPressedState()
{
    if (m_pressed && !m_pressFired)
        applyShowState(states().pressed);
}

// A hover change during a press is stored but not shown; showReleaseState reads m_hovered when the
// press ends. A disabled control keeps its disabled look.
void CControlNode::showHoverState()
{
    if (!m_enabled || m_pressFired)
        return;
    const SControlStates& s = states();
    if (m_hovered)
        applyShowState(m_pressed ? s.pressed : m_focused ? s.focusHover : s.normalHover);
    else
        applyShowState(m_pressed ? s.killPressed : m_focused ? s.focusKillHover : s.normalKillHover);
}

void CControlNode::showFocusState()
{
    const SControlStates& s = states();
    // Tested before the press flags, so disabling shows at once even during a press.
    if (!m_enabled)
    {
        applyShowState(m_focused ? s.focusDisable : s.normalDisable);
        return;
    }
    if (m_pressFired || m_pressed)
        return;
    if (m_focused)
        applyShowState(m_hovered ? s.focusHover : s.focus);
    else
        applyShowState(m_hovered ? s.normalHover : s.killFocus);
}

// Enabling is chosen like a focus change. An enabled control with no flag set plays KillFocus,
// which falls back to Normal.
void CControlNode::showEnabledState()
{
    showFocusState();
}

// ---- hover, focus, press -------------------------------------------------------

void CControlNode::post(const core::ref_ptr<CEvent>& event, CBaseNode* receiver)
{
    // Without a receiver the notification starts at this control; leaveSight passes its witness
    // instead.
    postEvent(receiver ? receiver : this, ERM_SELF_UP, event.get());
}

// Ends the hover like setHovered(false), but sends the notification from the witness, which is why
// it does not call that setter.
void CControlNode::leaveSight(CBaseNode* witness)
{
    if (m_hovered)
    {
        const auto self = core::share(this);
        m_hovered = false;
        post(core::adopt(new CEventNodeUnhoveredNotify(this, nullptr)), witness);
        showHoverState();
    }
    CBaseNode::leaveSight(witness);
}

void CControlNode::setHovered(bool hovered)
{
    // Unchanged values stop here, so each real change is notified once however many mouse moves
    // report it.
    if (hovered == m_hovered)
        return;
    const auto self = core::share(this);
    // Stored before the event is routed. The event can come back through onHovered to
    // setHovered(true), which must then stop at the equality test.
    m_hovered = hovered;
    if (hovered)
    {
        routeEventUp(ERM_SELF_UP, core::adopt(new CEventNodeHovered(nullptr, this)).get());
        post(core::adopt(new CEventNodeHoveredNotify(nullptr, this)));
        if (m_focusOnHover)
            setFocused(true);
    }
    else
    {
        post(core::adopt(new CEventNodeUnhoveredNotify(this, nullptr)));
    }
    showHoverState();
}

void CControlNode::setPressed(bool pressed)
{
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    if (pressed)
        post(core::adopt(new CEventNodePressedNotify(nullptr, this)));
    else
        post(core::adopt(new CEventNodeReleasedNotify(this, nullptr)));
    showPressedState();
}

bool CControlNode::press()
{
    if (m_pressFired)
        return false;
    // Set before the Press state is shown. With nothing to play, setState ends the state
    // immediately and onStateFinished has to find the flag set, or the button event would not be
    // sent.
    m_pressFired = true;
    // Cleared directly rather than through setPressed, so no released notification is posted and
    // showReleaseState does not choose Pressed when the press ends.
    m_pressed = false;
    post(core::adopt(new CEventNodeClickedNotify(this)));
    showPressState();
    return true;
}

void CControlNode::setFocused(bool focused)
{
    // m_wantFocus blocks only gaining focus; losing it is always accepted.
    if (focused == m_focused || (focused && !m_wantFocus))
        return;
    const auto self = core::share(this);
    m_focused = focused;
    if (focused)
    {
        addEventCategory(EC_KEYBOARD);
        routeEventUp(ERM_SELF_UP, core::adopt(new CEventNodeFocused(nullptr, this)).get());
        post(core::adopt(new CEventNodeFocusedNotify(nullptr, this)));
        // Focus that came up from a direct child stays there. With no focused descendant, or one
        // deeper down, the default object is offered the focus.
        CBaseNode* descendant = getFocusedDescendant();
        if (!descendant || !holdsAsChild(descendant))
            focusDefaultObject();
    }
    else
    {
        removeEventCategory(EC_KEYBOARD);
        post(core::adopt(new CEventNodeUnfocusedNotify(this, nullptr)));
    }
    showFocusState();
}

// There is no test for an unchanged value, so setting the same one again replays the state.
void CControlNode::setEnabled(bool enabled)
{
    m_enabled = enabled;
    showEnabledState();
}

void CControlNode::focusDefaultObject()
{
    // A null new node means that whoever receives the event should take the focus itself;
    // onFocused tests for exactly that.
    const auto event = core::adopt(new CEventNodeFocused(nullptr, nullptr));
    bool taken = false;
    if (!m_defaultFocusObject.isEmpty())
        if (CBaseNode* child = findChild(m_defaultFocusObject, 1))
            taken = child->onEvent(event.get());
    if (!taken)
        routeEventDown(ERM_SELF, event.get());
}

bool CControlNode::isDescendant(const CBaseNode* node) const
{
    return subtreeHolds(this, node);
}

// Reads the node, unlike isDescendant, so the pointer must already be known to be alive.
// setFocused gets it from getFocusedDescendant, which has just found it in the subtree.
bool CControlNode::holdsAsChild(const CBaseNode* node) const
{
    return node->getParent() == this;
}

// Compares addresses only and never reads through the searched node, so a pointer to a node that
// has since been destroyed may be passed. The root itself does not count, and content of template
// instances is not found, as only listed children are walked.
bool CControlNode::subtreeHolds(const CBaseNode* root, const CBaseNode* node)
{
    if (!root || !node)
        return false;
    // Walk the subtree without touching the node itself.
    core::array<const CBaseNode*> stack;
    stack.push_back(root);
    while (!stack.empty())
    {
        const CBaseNode* current = stack.getLast();
        stack.erase(stack.size() - 1);
        const core::array<CBaseNode*>& below = current->getChildren();
        for (u32 j = 0; j < below.size(); ++j)
        {
            if (below[j] == node)
                return true;
            stack.push_back(below[j]);
        }
    }
    return false;
}

// m_focusedDescendant is not an owning pointer, so it is looked up in the subtree on each use and
// reads as null once the node has left.
CBaseNode* CControlNode::getFocusedDescendant() const
{
    return isDescendant(m_focusedDescendant) ? m_focusedDescendant : nullptr;
}

bool CControlNode::onHovered(CEventNodeHovered* event)
{
    if (event->newNode == this)
    {
        setHovered(true);
        return true;
    }
    // Hovering a node inside also hovers this control. The event sent down has no old node, which
    // asks the controls below other than the new node to end their hover.
    if (isDescendant(event->newNode))
    {
        const auto self = core::share(this);
        setHovered(true);
        routeEventDown(ERM_SELF, core::adopt(new CEventNodeUnhovered(nullptr, event->newNode)).get());
    }
    return true;
}

bool CControlNode::onUnhovered(CEventNodeUnhovered* event)
{
    // A null old node addresses everyone except the new node; a given one addresses that node
    // alone. Returning false lets the event go on to other controls. onUnfocused and onReleased
    // use the same test.
    if (event->newNode != this && (!event->oldNode || event->oldNode == this))
        setHovered(false);
    return false;
}

bool CControlNode::onFocused(CEventNodeFocused* event)
{
    if (!event->newNode || event->newNode == this)
    {
        setFocused(true);
    }
    else if (isDescendant(event->newNode))
    {
        const auto self = core::share(this);
        // Recorded before setFocused, which reads it to decide whether the default object should
        // get the focus.
        m_focusedDescendant = event->newNode;
        setFocused(true);
        routeEventDown(ERM_SELF, core::adopt(new CEventNodeUnfocused(nullptr, event->newNode)).get());
    }
    return true;
}

bool CControlNode::onUnfocused(CEventNodeUnfocused* event)
{
    if (event->newNode != this && (!event->oldNode || event->oldNode == this))
        setFocused(false);
    return false;
}

bool CControlNode::onPressed(CEventNodePressed* event)
{
    // Unlike hover and focus, being pressed does not spread to the controls around the pressed
    // one.
    if (event->newNode == this)
        setPressed(true);
    return true;
}

bool CControlNode::onReleased(CEventNodeReleased* event)
{
    if (event->newNode != this && (!event->oldNode || event->oldNode == this))
        setPressed(false);
    return false;
}

bool CControlNode::onButton(CEventNodeButton*)
{
    post(core::adopt(new CEventNodeButtonNotify(this)));
    return true;
}

// ---- input -----------------------------------------------------------------------

bool CControlNode::isHit(const CEventInputMouse* event)
{
    const core::vector2df point(static_cast<f32>(event->x), static_cast<f32>(event->y));
    return hitNode(point) != nullptr;
}

bool CControlNode::onMouseMove(CEventInputMouseMove* event)
{
    if (!m_hoverTrack)
        return false;
    const bool hit = isHit(event);
    // One call covers both entering and leaving, since the setter ignores an unchanged result.
    setHovered(hit);
    return hit;
}

bool CControlNode::onMouseLeftDown(CEventInputMouseLeftDown* event)
{
    if (!m_enabled || !isHit(event))
        return false;
    // Mode 2 takes the button down without acting on it and waits for the release.
    if (m_pressMode != 2)
    {
        const auto self = core::share(this);
        // While an earlier press is still playing, the new button down moves focus but does not
        // mark the control as pressed.
        if (!m_pressFired)
            setPressed(true);
        setFocused(true);
        if (m_pressMode == 1 || m_pressMode == 3)
            press();
    }
    return true;
}

bool CControlNode::onMouseLeftUp(CEventInputMouseLeftUp* event)
{
    // Mode 1 has already fired on the button down.
    if (m_pressMode == 1)
        return false;
    if (!m_enabled || !isHit(event))
    {
        // Releasing outside cancels: the pressed flag drops and no press follows.
        setPressed(false);
        return false;
    }
    const auto self = core::share(this);
    bool taken = false;
    if (m_pressMode == 2 || m_pressMode == 3)
    {
        setPressed(true);
        setFocused(true);
        press();
        taken = true;
    }
    else if (m_pressed)
    {
        // Mode 0 needs the button down to have landed here too. The release is still reported as
        // not taken, so others can see it.
        press();
    }
    return taken;
}

// A control moves focus among the nodes below it: the target name comes from the focused
// descendant, but is looked up from this control. False is returned when there is no target,
// leaving the key to others.
bool CControlNode::onKeyDown(CEventInputKeyDown* event)
{
    CControlNode* focused = nodeCast<CControlNode>(getFocusedDescendant());
    if (!focused)
        return false;
    core::NameId target;
    switch (event->key)
    {
    case KEY_LEFT:
        target = focused->m_navLeft;
        break;
    case KEY_UP:
        target = focused->m_navUp;
        break;
    case KEY_RIGHT:
        target = focused->m_navRight;
        break;
    case KEY_DOWN:
        target = focused->m_navDown;
        break;
    default:
        return false;
    }
    if (target.isEmpty())
        return false;
    CControlNode* next = nodeCast<CControlNode>(findChild(target, 1));
    // m_wantFocus is tested here because setFocused would refuse silently and the key would be
    // used up without effect.
    if (!next || !next->m_wantFocus)
        return false;
    // The focus event rises to this control's onFocused, which records the new descendant and
    // tells the others to let go.
    next->setFocused(true);
    return true;
}

bool CControlNode::onKeyUp(CEventInputKeyUp*)
{
    return false;
}

bool CControlNode::routeEventDown(s32 mode, CEvent* event)
{
    // A disabled or invisible control stops input for its whole subtree, while other kinds of
    // event still pass.
    if (event && (!m_enabled || !isVisible()) && event->isKindOf(EV_INPUT))
    {
        // The controls inside still follow the pointer out: one left hovered
        // would keep what its hover shows (a tooltip) for good.
        if (event->getTypeId() == CEventInputMouseMove::staticTypeId())
            endHoversInside(static_cast<CEventInputMouse*>(event));
        return false;
    }
    return CBaseNode::routeEventDown(mode, event);
}

void CControlNode::endHovers()
{
    const auto self = core::share(this);
    setHovered(false);
    endHoversInside(nullptr);
}

// Goes through the nodes below with its own stack. Plain nodes are opened up in place, while a
// control handles its own subtree by a recursive call. A null event ends every hover found.
void CControlNode::endHoversInside(const CEventInputMouse* event)
{
    const auto self = core::share(this);
    core::array<CBaseNode*> below;
    for (u32 i = 0; i < getChildCount(); ++i)
        below.push_back(getChild(i));
    while (!below.empty())
    {
        CBaseNode* node = below.getLast();
        below.erase(below.size() - 1);
        if (CControlNode* control = nodeCast<CControlNode>(node))
        {
            // With an event, only controls that track the pointer and are no longer under it lose
            // their hover; one whose hover is set by other means keeps it.
            if (control->m_hovered && (!event || (control->m_hoverTrack && !control->isHit(event))))
                control->setHovered(false);
            control->endHoversInside(event);
            continue;
        }
        for (u32 i = 0; i < node->getChildCount(); ++i)
            below.push_back(node->getChild(i));
    }
}

// ---- scene events ----------------------------------------------------------------

bool CControlNode::onSceneAttached(CEventNodeSceneAttached*)
{
    instantiateTemplate();
    return false;
}

bool CControlNode::onTemplatesChanged(CEventNodeTemplatesChanged*)
{
    instantiateTemplate();
    return false;
}

bool CControlNode::onDictionaryChanged(CEvent* event)
{
    // Normal routing follows the children list, so the instance is handed the event here. It goes
    // further down only if the instance does not take it.
    if (const core::ref_ptr<CControlNode> instance = m_templateInstance)
        if (!instance->onEvent(event))
            instance->routeEventDown(ERM_SELF_DOWN, event);
    return false;
}

bool CControlNode::onAnimationStarted(CEventNodeAnimationStarted*)
{
    return true;
}

// ---- scene files ----------------------------------------------------------------

void CControlNode::saveProperties(CPropertyContainer* container) const
{
    if (!container)
        return;
    CBaseNode::saveProperties(container);
    saveName(container, "DefaultFocusObjectName", m_defaultFocusObject);
    saveName(container, "NavLeftObjectName", m_navLeft);
    saveName(container, "NavRightObjectName", m_navRight);
    saveName(container, "NavDownObjectName", m_navDown);
    saveName(container, "NavUpObjectName", m_navUp);
    saveName(container, "TemplateName", m_templateName);
    // Only values that differ from these defaults are written, and loading leaves a field alone
    // when its key is missing. The fields' initial values must therefore match what is omitted
    // here.
    if (!m_enabled)
        container->setBool("Enabled", false);
    if (m_pressMode != 0)
        container->setInt("PressMode", m_pressMode);
    if (!m_wantFocus)
        container->setBool("WantFocus", false);
    if (m_focusOnHover)
        container->setBool("IsFocusOnHover", true);
    if (!m_hoverTrack)
        container->setBool("HoverTrack", false);
}

void CControlNode::loadProperties(const CPropertyContainer* container)
{
    if (!container)
        return;
    CBaseNode::loadProperties(container);
    loadName(container, "DefaultFocusObjectName", m_defaultFocusObject);
    loadName(container, "NavLeftObjectName", m_navLeft);
    loadName(container, "NavRightObjectName", m_navRight);
    loadName(container, "NavDownObjectName", m_navDown);
    loadName(container, "NavUpObjectName", m_navUp);
    if (container->contains("WantFocus"))
        m_wantFocus = container->getBool("WantFocus");
    if (container->contains("IsFocusOnHover"))
        m_focusOnHover = container->getBool("IsFocusOnHover");
    if (container->contains("HoverTrack"))
        m_hoverTrack = container->getBool("HoverTrack");
    if (container->contains("Enabled"))
        setEnabled(container->getBool("Enabled"));
    if (container->contains("PressMode"))
    {
        const PropertyDataPtr value = container->get("PressMode");
        // A value of another type resets the mode to 0, while an integer outside 0 to 3 is ignored
        // by setPressMode and keeps the current mode.
        if (!propertyCast<CPropertyDataInt>(value))
            m_pressMode = 0;
        else
            setPressMode(container->getInt("PressMode"));
    }
    // Loaded last because it may fill the template at once and then play the state for the enabled
    // flag, which has to be loaded by then.
    if (container->contains("TemplateName"))
        setTemplateName(CPropertyContainer::nameIdValueOf(container->get("TemplateName")));
}
} // namespace ketra::scene
