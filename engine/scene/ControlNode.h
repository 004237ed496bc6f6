#pragma once

#include "engine/core/EventInput.h"
#include "engine/scene/BaseNode.h"

namespace ketra::scene
{
class CNodeFactory;

// The interactive node: it can be hovered, focused, pressed and disabled,
// reacts to the mouse and the arrow keys, and shows each situation by
// applying a named state ("Focus", "Pressed", "Press", "NormalHover" ...)
// to its parts.  Its look is a template of the scene manager's template
// collection, cloned into an unlisted child, the template instance.
//
// Press modes: 0 fires on the release of a press that began on the
// control; 1 fires on the button going down; 2 fires on a release over the
// control; 3 fires on the button going down and again on a release over
// the control once the earlier "Press" state has finished.  A finished
// press reaches the scene as event 67, queued with the scene manager.
class CControlNode : public CBaseNode
{
    KETRA_NODE_TYPE_IDENTITY(NT_CONTROL_NODE, CBaseNode, "ControlNode")
    KETRA_NODE_PASSES_FLOW_EVENTS(CControlNode)
    KETRA_DECLARE_PROPERTIES()
    KETRA_DECLARE_EVENT_MAP()

public:
    CControlNode(const content::SContentRef& ref, CBaseNode* parent, CSceneManager* sceneManager);
    // Releases the template instance.
    ~CControlNode() override;

    CBaseNode* clone(CBaseNode* parent = nullptr, CSceneManager* sceneManager = nullptr) const override;
    // The base node's copy, the control's settings and a copy of the
    // source's template instance.
    void copyFrom(const CBaseNode* source, CSceneManager* sceneManager) override;

    void collectRenderList(RenderList& list) override;
    void render(video::IVideoDriver* driver, void* reserved = nullptr) override;
    void settleAsDrawn() override;
    // Hit where one of the template instance's nodes is hit.
    bool hitTest(const core::vector2df& point) override;
    // Applies the state to the template instance and the children and
    // reports (event 84) when all of them have ended it.
    void setState(core::NameId state, StateFallback fallback = nullptr) override;
    void stopChildrenAnimators(bool jumpToEnd) override;
    void updateAbsoluteTransformation() override;
    void setSubtreeTransformOwed(bool owed) override;
    bool isSubtreeTransformCurrent() const override;
    void updateAbsoluteTintColor() override;

    void saveProperties(CPropertyContainer* container) const override;
    void loadProperties(const CPropertyContainer* container) override;

    // A disabled or hidden control passes no input to its children; a
    // pointer move still ends the hovers of those it left.
    bool routeEventDown(s32 mode, CEvent* event) override;

    // ---- control operations -------------------------------------------

    virtual void setFocused(bool focused);
    virtual void setEnabled(bool enabled);
    // Stored only: no state is shown.
    virtual void setHoverTrack(bool track) { m_hoverTrack = track; }
    virtual void setHovered(bool hovered);
    // Ends the hover of this control and of every control inside it,
    // wherever the pointer is: a scene covered by another receives the
    // pointer no longer, and what its hovers show would stay.
    void endHovers();
    virtual void setPressed(bool pressed);
    // Fires a press; false while the last one's "Press" state still plays.
    virtual bool press();
    // (Re)fills the template instance from the scene manager's templates.
    virtual void instantiateTemplate();
    virtual void showPressState();
    virtual void showReleaseState();
    virtual void showPressedState();
    virtual void showHoverState();
    virtual void showFocusState();
    virtual void showEnabledState();
    // Gives the focus to the default focus object, else to the last child
    // control that takes it.
    virtual void focusDefaultObject();

    // Handlers of the event map.
    virtual bool onHovered(CEventNodeHovered* event);
    virtual bool onUnhovered(CEventNodeUnhovered* event);
    virtual bool onFocused(CEventNodeFocused* event);
    virtual bool onUnfocused(CEventNodeUnfocused* event);
    virtual bool onPressed(CEventNodePressed* event);
    virtual bool onReleased(CEventNodeReleased* event);
    virtual bool onButton(CEventNodeButton* event);
    virtual bool onMouseMove(CEventInputMouseMove* event);
    virtual bool onMouseLeftDown(CEventInputMouseLeftDown* event);
    virtual bool onMouseLeftUp(CEventInputMouseLeftUp* event);
    virtual bool onKeyDown(CEventInputKeyDown* event);
    virtual bool onKeyUp(CEventInputKeyUp* event);

    bool onSceneAttached(CEventNodeSceneAttached* event) override;
    bool onTemplatesChanged(CEventNodeTemplatesChanged* event) override;
    bool onDictionaryChanged(CEvent* event) override;
    bool onAnimationStarted(CEventNodeAnimationStarted* event) override;
    bool onStateFinished(CEventNode84* event) override;

    // ---- settings -----------------------------------------------------

    bool isEnabled() const { return m_enabled; }
    bool isFocused() const { return m_focused; }
    bool isHovered() const { return m_hovered; }
    bool isPressed() const { return m_pressed; }
    bool isPressFired() const { return m_pressFired; }
    bool getHoverTrack() const { return m_hoverTrack; }
    bool wantsFocus() const { return m_wantFocus; }
    void setWantFocus(bool want) { m_wantFocus = want; }
    bool isFocusOnHover() const { return m_focusOnHover; }
    void setFocusOnHover(bool on) { m_focusOnHover = on; }
    s32 getPressMode() const { return m_pressMode; }
    // Values outside 0..3 are ignored.
    void setPressMode(s32 mode);

    core::NameId getTemplateName() const { return m_templateName; }
    core::stringw getTemplateNameText() const { return core::stringw(m_templateName.getText()); }
    // Stores the name and instantiates the template.
    void setTemplateName(core::NameId templateName);
    // The template instance, or null (no reference added).
    CControlNode* getTemplateRoot() const { return m_templateInstance.get(); }

    core::NameId getDefaultFocusObject() const { return m_defaultFocusObject; }
    void setDefaultFocusObject(core::NameId name) { m_defaultFocusObject = name; }
    core::NameId getNavLeft() const { return m_navLeft; }
    core::NameId getNavRight() const { return m_navRight; }
    core::NameId getNavDown() const { return m_navDown; }
    core::NameId getNavUp() const { return m_navUp; }
    void setNavLeft(core::NameId name) { m_navLeft = name; }
    void setNavRight(core::NameId name) { m_navRight = name; }
    void setNavDown(core::NameId name) { m_navDown = name; }
    void setNavUp(core::NameId name) { m_navUp = name; }

    // The descendant that last took the focus through this control, when
    // it is still in the subtree; else null.
    CBaseNode* getFocusedDescendant() const;

    // The control's mapping of missing states ("Pressed" -> "Focus" ...).
    static core::NameId stateFallback(core::NameId state);

protected:
    // Whether the node is in this control's subtree (found by address, so
    // a node that has since died is never touched).  A control that keeps
    // controls under an unlisted node of its own adds that node's subtree.
    virtual bool isDescendant(const CBaseNode* node) const;
    // Whether a node of the subtree is one of this control's own children:
    // a focused one keeps the focus when the control takes it.
    virtual bool holdsAsChild(const CBaseNode* node) const;
    // Whether the node lies below the root, searched through the listed
    // children by address.
    static bool subtreeHolds(const CBaseNode* root, const CBaseNode* node);
    // Hidden or removed, the control is hovered no longer, wherever the
    // pointer rests: what its hover shows goes with it.
    void leaveSight(CBaseNode* witness) override;

private:
    // The template instance's and the children's entries, which a control
    // that clips its children draws inside its bounds.
    void collectClippedEntries(RenderList& entries);
    // Creates the unlisted template instance under this control.
    void createTemplateInstance();
    void releaseTemplateInstance();
    // Queues the event for this control with the scene manager (self, then
    // up); for one that leaves its tree, for the node it leaves.
    void post(const core::ref_ptr<CEvent>& event, CBaseNode* receiver = nullptr);
    // Whether the point hits this control (template, then children).
    bool isHit(const CEventInputMouse* event);
    // The pointer moved while this control passes no input to its children
    // (disabled or hidden): the controls inside it that the pointer is no
    // longer over end their hover (every hovered one without an event).
    void endHoversInside(const CEventInputMouse* event);
    core::NameId applyShowState(core::NameId state);

    core::NameId m_defaultFocusObject;
    core::NameId m_navLeft;
    core::NameId m_navRight;
    core::NameId m_navDown;
    core::NameId m_navUp;
    core::NameId m_templateName;
    // Unlisted: the parent lists it not, and this holder alone keeps it.
    core::ref_ptr<CControlNode> m_templateInstance;
    CBaseNode* m_focusedDescendant = nullptr;
    bool m_wantFocus = true;
    bool m_focused = false;
    bool m_enabled = true;
    bool m_hoverTrack = true;
    bool m_hovered = false;
    bool m_focusOnHover = false;
    bool m_pressed = false;
    bool m_pressFired = false;
    s32 m_pressMode = 0;
};

void registerControlNodeType(CNodeFactory* factory);
} // namespace ketra::scene
