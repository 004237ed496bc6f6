/*
 * Turns the checked, focused, hovered and enabled flags into one state name and shows it.
 * getCheckStateName picks the name, and setState receives it together with resolveStateFallback,
 * which supplies a substitute for a state that is missing. A press flips m_checked, refreshes the
 * state and then reports the change, whereas setChecked does the first two steps without a report.
 * Code that changes one of these flags has to refresh afterwards, because the state is not derived
 * again by itself.
 */
#include "engine/gui/CheckBoxNode.h"

#include "engine/core/PropertyAdapters.h"
#include "engine/core/PropertyContainer.h"
#include "engine/core/RefPtr.h"
#include "engine/gui/GuiEvents.h"

namespace ketra::scene
{
namespace
{
struct SCheckStates
{
    core::NameId focusCheckHover{"FocusCheckHover"};
    core::NameId focusCheck{"FocusCheck"};
    core::NameId normalCheckHover{"NormalCheckHover"};
    core::NameId normalCheck{"NormalCheck"};
    core::NameId focusCheckDisable{"FocusCheckDisable"};
    core::NameId normalCheckDisable{"NormalCheckDisable"};
    core::NameId focusCheckKillHover{"FocusCheckKillHover"};
    core::NameId normalCheckKillHover{"NormalCheckKillHover"};
    core::NameId focusHover{"FocusHover"};
    core::NameId focus{"Focus"};
    core::NameId normalHover{"NormalHover"};
    core::NameId normal{"Normal"};
    core::NameId focusDisable{"FocusDisable"};
    core::NameId normalDisable{"NormalDisable"};
    core::NameId focusKillHover{"FocusKillHover"};
    core::NameId normalKillHover{"NormalKillHover"};
    core::NameId press{"Press"};
};

const SCheckStates& checkStates()
{
    // Built on the first call and shared from then on, so the names do not depend on the order in
    // which global objects are set up.
    static const SCheckStates names;
    return names;
}
} // namespace

KETRA_PROPERTIES_BEGIN(CCheckBoxNode, CButtonNode)
KETRA_PROPERTY("IsChecked", (callSetter<ThisClass, &ThisClass::setChecked>),
               (callGetter<ThisClass, &ThisClass::isChecked>))
KETRA_PROPERTIES_END()

CCheckBoxNode::CCheckBoxNode(const content::SContentRef& ref, CBaseNode* parent, CSceneManager* sceneManager)
    : CButtonNode(ref, parent, sceneManager)
{
    setFocusOnHover(true);
}

CBaseNode* CCheckBoxNode::clone(CBaseNode* parent, CSceneManager* sceneManager) const
{
    return cloneNode(*this, parent, sceneManager);
}

core::NameId CCheckBoxNode::resolveStateFallback(core::NameId state)
{
    // Each step gives a plainer state and none leads back: FocusCheckDisable goes to FocusCheck,
    // then NormalCheck, and from there to the control's own mapping. FocusCheckHover gives up the
    // focus before the hover, so it goes to NormalCheckHover first.
    const SCheckStates& s = checkStates();
    if (state == s.focusCheck || state == s.normalCheckDisable || state == s.normalCheckHover ||
        state == s.normalCheckKillHover)
        return s.normalCheck;
    if (state == s.focusCheckDisable || state == s.focusCheckKillHover)
        return s.focusCheck;
    if (state == s.focusCheckHover)
        return s.normalCheckHover;
    return CControlNode::stateFallback(state);
}

core::NameId CCheckBoxNode::getCheckStateName(bool leavingHover) const
{
    const SCheckStates& s = checkStates();
    const bool focused = isFocused();
    // The order of the tests sets the priority: disabled hides any hover, and leaving hides the
    // current hover flag. A checked, focused, enabled box without hover gives FocusCheck; the same
    // box disabled gives FocusCheckDisable.
    if (!isEnabled())
    {
        if (m_checked)
            return focused ? s.focusCheckDisable : s.normalCheckDisable;
        return focused ? s.focusDisable : s.normalDisable;
    }
    if (leavingHover)
    {
        if (m_checked)
            return focused ? s.focusCheckKillHover : s.normalCheckKillHover;
        return focused ? s.focusKillHover : s.normalKillHover;
    }
    const bool hovered = isHovered();
    if (m_checked)
    {
        if (focused)
            return hovered ? s.focusCheckHover : s.focusCheck;
        return hovered ? s.normalCheckHover : s.normalCheck;
    }
    if (focused)
        return hovered ? s.focusHover : s.focus;
    return hovered ? s.normalHover : s.normal;
}

void CCheckBoxNode::refreshCheckState()
{
    setState(getCheckStateName(), &CCheckBoxNode::resolveStateFallback);
}

void CCheckBoxNode::setChecked(bool checked)
{
    m_checked = checked;
    refreshCheckState();
}

bool CCheckBoxNode::press()
{
    if (!CControlNode::press())
        return false;
    // The report may reach code that releases this box.
    const auto self = core::share(this);
    // The flag and the state change before the event is posted, so a receiver that asks isChecked
    // gets the new value.
    m_checked = !m_checked;
    refreshCheckState();
    auto changed = core::adopt(new CEventNodeValueChanged(this));
    postEventToParent(ERM_SELF_UP, changed.get());
    changed.reset();
    return true;
}

void CCheckBoxNode::showPressState()
{
    setState(checkStates().press, &CCheckBoxNode::resolveStateFallback);
}

void CCheckBoxNode::showHoverState()
{
    if (!isEnabled())
        return;
    // The hover flag must be up to date before this call: if it is already cleared, the argument
    // is true and a KillHover state is chosen, such as NormalCheckKillHover for a checked box
    // without focus.
    setState(getCheckStateName(!isHovered()), &CCheckBoxNode::resolveStateFallback);
}

void CCheckBoxNode::showFocusState()
{
    refreshCheckState();
}

void CCheckBoxNode::instantiateTemplate()
{
    if (!getSceneManager())
        return;
    CButtonNode::instantiateTemplate();
    // Comes after the base call so that the state is applied to the new template.
    refreshCheckState();
}

void CCheckBoxNode::copyFrom(const CBaseNode* source, CSceneManager* sceneManager)
{
    CButtonNode::copyFrom(source, sceneManager);
    // Copies the flag without going through setChecked, so this step shows nothing; a later
    // refreshCheckState does, such as the one in instantiateTemplate.
    if (const CCheckBoxNode* box = nodeCast<const CCheckBoxNode>(source); box && box != this)
        m_checked = box->m_checked;
}

void CCheckBoxNode::saveProperties(CPropertyContainer* container) const
{
    if (!container)
        return;
    CButtonNode::saveProperties(container);
    // Unchecked is the default and is not written; on loading, a missing entry leaves the flag as
    // it is.
    if (m_checked)
        container->setBool("IsChecked", true);
}

void CCheckBoxNode::loadProperties(const CPropertyContainer* container)
{
    if (!container)
        return;
    CButtonNode::loadProperties(container);
    if (container->contains("IsChecked"))
        setChecked(container->getBool("IsChecked"));
}
} // namespace ketra::scene
