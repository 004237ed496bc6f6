/*
 * Shows one of a numbered set of child tabs and runs the change from one to the next as a state
 * transition. onLoaded() must fill the tab and button lists before setActiveTab() can do anything;
 * onSceneAttached() then sets up the stored index, and later button presses arrive through
 * onButtonPressed(). setActiveTab() puts the tabs into a named state and sets m_pending, which
 * onStateFinished() counts down. Until it reaches 0, routeEventDown() passes no input on.
 */
#include "engine/gui/TabSceneNode.h"

#include "engine/core/Logger.h"
#include "engine/core/PropertyAdapters.h"
#include "engine/core/PropertyContainer.h"
#include "engine/core/PropertyDataValues.h"

namespace ketra::scene
{
namespace
{
// Numbers count from 1: tabName(3, "Button") gives "Tab3Button", the button of index 2.
core::NameId tabName(s32 number, const c8* suffix)
{
    core::stringc name("Tab");
    name += core::stringc(static_cast<u32>(number));
    name += suffix;
    return core::NameId(name.c_str());
}

void deliverNow(CBaseNode* target, CEvent* event)
{
    if (target)
        target->onEvent(event);
}
} // namespace

KETRA_PROPERTIES_BEGIN(CTabSceneNode, CSceneNode)
KETRA_PROPERTY("TabsCount", (callSetter<ThisClass, &ThisClass::setTabsCount>),
               (callGetter<ThisClass, &ThisClass::getTabsCount>))
KETRA_PROPERTY("ActiveTabIndex", (callSetter<ThisClass, &ThisClass::setActiveTabIndex>),
               (callGetter<ThisClass, &ThisClass::getActiveTabIndex>))
KETRA_PROPERTY("HideTabButtonOnSelect", (callSetter<ThisClass, &ThisClass::setHideTabButtonOnSelect>),
               (callGetter<ThisClass, &ThisClass::getHideTabButtonOnSelect>))
KETRA_PROPERTIES_END()

KETRA_EVENT_MAP_BEGIN(CTabSceneNode, CSceneNode)
KETRA_EVENT_HANDLER(CEventNodeClickedNotify::staticTypeId(), &ThisClass::onButtonClicked)
KETRA_EVENT_HANDLER(CEventNodeButtonNotify::staticTypeId(), &ThisClass::onButtonPressed)
KETRA_EVENT_MAP_END()

CTabSceneNode::CTabSceneNode(const content::SContentRef& ref, CBaseNode* parent, CSceneManager* sceneManager)
    : CSceneNode(ref, parent, sceneManager)
{
}

CTabSceneNode::~CTabSceneNode()
{
    clearLists();
}

CBaseNode* CTabSceneNode::clone(CBaseNode* parent, CSceneManager* sceneManager) const
{
    return cloneNode(*this, parent, sceneManager);
}

void CTabSceneNode::clearLists()
{
    m_tabs.clear();
    m_buttons.clear();
}

// Null stands for an index out of range as well as for a tab that was not found, so -1 can be
// passed to mean no tab.
CBaseNode* CTabSceneNode::getTab(s32 index) const
{
    return index >= 0 && static_cast<u32>(index) < m_tabs.size() ? m_tabs[static_cast<u32>(index)].get() : nullptr;
}

CBaseNode* CTabSceneNode::getTabButton(s32 index) const
{
    return index >= 0 && static_cast<u32>(index) < m_buttons.size() ? m_buttons[static_cast<u32>(index)].get() : nullptr;
}

// Fills two lists that share one index: a child that is not found still takes an entry, so index 1
// means Tab2 in one and Tab2Button in the other. Clearing first keeps a second load from doubling
// them. A negative count leaves both empty, and setActiveTab() then refuses every index.
void CTabSceneNode::onLoaded()
{
    CSceneNode::onLoaded();
    clearLists();
    if (m_tabsCount < 0)
    {
        CLogger::getInstance()->log("Tab scene: a negative tab count is taken as none.", LOG_WARNING);
        return;
    }
    // Tabs are direct children found by name; a count from a broken scene
    // file must not build lists of millions of empty entries.
    s32 count = m_tabsCount;
    if (count > kMaxTabs)
    {
        CLogger::getInstance()->log("Tab scene: more than 1024 tabs; the rest are left out.", LOG_WARNING);
        count = kMaxTabs;
    }
    CBaseNode* lastButton = nullptr;
    for (s32 n = 1; n <= count; ++n)
    {
        m_tabs.push_back(core::share(findChild(tabName(n, ""), 1)));
        CBaseNode* button = findChild(tabName(n, "Button"), 1);
        m_buttons.push_back(core::share(button));
        if (button)
            lastButton = button;
    }
    if (m_tabs.empty() || m_buttons.empty())
        return;
    // Notes where the last tab and the last button found stand among the children;
    // collectRenderList() puts the active ones in those places.
    const core::array<CBaseNode*>& children = getChildren();
    for (u32 i = 0; i < children.size(); ++i)
    {
        if (children[i] == m_tabs.getLast().get())
            m_lastTabPosition = static_cast<s32>(i);
        else if (children[i] == lastButton)
            m_lastButtonPosition = static_cast<s32>(i);
    }
}

// Starts a switch whose end is handled in onStateFinished(). Going from index 0 to 2 sets
// m_previousIndex to 0 and m_activeTabIndex to 2, and both tabs enter the state "1To3". With
// force, the index already stored can be set up again, as onSceneAttached() does.
void CTabSceneNode::setActiveTab(s32 index, bool force)
{
    if (index < 0 || static_cast<u32>(index) >= m_tabs.size() || (!force && index == m_activeTabIndex))
        return;
    const auto self = core::share(this);
    if (CBaseNode* tab = getTab(m_previousIndex))
        tab->stopStateAnimators(false);
    if (CBaseNode* tab = getTab(m_activeTabIndex))
        tab->stopStateAnimators(false);
    CBaseNode* oldTab = getTab(m_activeTabIndex);
    CBaseNode* newTab = getTab(index);
    m_previousIndex = m_activeTabIndex;
    m_activeTabIndex = index;
    // Only a forced call on the current index gets here. No tab is being left, so the branch
    // without a transition is taken below.
    if (m_previousIndex == m_activeTabIndex)
    {
        m_previousIndex = -1;
        oldTab = nullptr;
    }

    {
        const auto started = core::adopt(new CEventNodeTab(oldTab, newTab));
        const auto startedNotice = core::adopt(new CEventNodeTabA(oldTab, newTab));
        if (oldTab)
        {
            deliverNow(oldTab, started.get());
            postEvent(oldTab, ERM_SELF_UP, startedNotice.get());
        }
        if (newTab)
        {
            deliverNow(newTab, started.get());
            postEvent(newTab, ERM_SELF_UP, startedNotice.get());
        }
    }

    if (newTab)
        newTab->setVisible(true);
    if (m_hideTabButtonOnSelect)
        if (CBaseNode* button = getTabButton(m_activeTabIndex))
            button->setVisible(false);

    if (oldTab)
    {
        // The count and the state name are set before setState(), so a finish reported from inside
        // that call would already be matched.
        m_pending = 2;
        core::stringc name(static_cast<u32>(m_previousIndex + 1));
        name += "To";
        name += core::stringc(static_cast<u32>(index + 1));
        m_transitionState = core::NameId(name.c_str());
        oldTab->setState(m_transitionState);
        if (newTab)
            newTab->setState(m_transitionState);
        if (m_hideTabButtonOnSelect)
            if (CBaseNode* button = getTabButton(m_previousIndex))
                button->setVisible(true);
    }
    else
    {
        // No tab is being left, so only the finish of the new tab is counted.
        m_pending = 1;
        m_transitionState = core::NameId("Default");
        // A finish reported during the loop could clear m_transitionState, so the loop works on
        // its own copies of the name and the list.
        const core::NameId state = m_transitionState;
        const core::array<core::ref_ptr<CBaseNode>> tabs(m_tabs);
        for (u32 i = 0; i < tabs.size(); ++i)
        {
            if (!tabs[i])
                continue;
            tabs[i]->setState(state);
            if (tabs[i].get() != newTab)
                tabs[i]->setVisible(false);
        }
        if (m_hideTabButtonOnSelect)
            for (u32 i = 0; i < m_buttons.size(); ++i)
                if (m_buttons[i])
                    m_buttons[i]->setVisible(static_cast<s32>(i) != m_activeTabIndex);
    }
}

// Counts only finishes of the current transition by its two tabs: a late "1To2" after "2To3" has
// begun is ignored. The tab being left is hidden at its own finish. When the count runs out, the
// end event is posted and the state name is cleared, so further finishes are not counted.
bool CTabSceneNode::onStateFinished(CEventNode84* event)
{
    if (!event || !event->node || event->node->getParent() != this || m_transitionState.isEmpty() ||
        event->state != m_transitionState)
        return false;
    CBaseNode* previous = getTab(m_previousIndex);
    CBaseNode* active = getTab(m_activeTabIndex);
    if (event->node != previous && event->node != active)
        return false;
    --m_pending;
    if (event->node == previous)
        previous->setVisible(false);
    if (m_pending <= 0)
    {
        m_pending = 0;
        const auto finished = core::adopt(new CEventNodeTabB(previous, active));
        if (previous)
            postEvent(previous, ERM_SELF_UP, finished.get());
        if (active)
            postEvent(active, ERM_SELF_UP, finished.get());
        m_transitionState = core::NameId();
    }
    return true;
}

bool CTabSceneNode::onSceneAttached(CEventNodeSceneAttached* event)
{
    CSceneNode::onSceneAttached(event);
    // Needs the lists from onLoaded(): while they are empty no index is in range and this call
    // does nothing.
    setActiveTab(m_activeTabIndex, true);
    return false;
}

bool CTabSceneNode::onButtonClicked(CEventNodeClickedNotify*)
{
    return false;
}

bool CTabSceneNode::onButtonPressed(CEventNodeButtonNotify* event)
{
    if (!event || !event->control)
        return false;
    // A button's index is also the index of its tab. Without force, pressing the button of the
    // active tab changes nothing.
    for (u32 i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i].get() == event->control)
        {
            setActiveTab(static_cast<s32>(i), false);
            break;
        }
    return false;
}

// ---- drawing and routing ---------------------------------------------------------

void CTabSceneNode::collectRenderList(RenderList& list)
{
    if (!isVisible())
        return;
    if (isTransformDirty())
        updateAbsoluteTransformation();
    if (isTintDirty())
        updateAbsoluteTintColor();
    // The active tab is held back to the place of the last tab and the active button to that of
    // the last button, so each follows its siblings. Children Tab1, Tab2, Tab1Button, Tab2Button
    // with index 0 active are collected as Tab2, Tab1, Tab2Button, Tab1Button.
    CBaseNode* activeTab = getTab(m_activeTabIndex);
    CBaseNode* activeButton = getTabButton(m_activeTabIndex);
    bool tabCollected = false;
    bool buttonCollected = false;
    const core::array<CBaseNode*>& children = getChildren();
    for (u32 i = 0; i < children.size(); ++i)
    {
        CBaseNode* child = children[i];
        if (child != activeTab && child != activeButton)
            child->collectRenderList(list);
        if (static_cast<s32>(i) == m_lastTabPosition)
        {
            if (activeTab)
                activeTab->collectRenderList(list);
            tabCollected = true;
        }
        else if (static_cast<s32>(i) == m_lastButtonPosition)
        {
            if (activeButton)
                activeButton->collectRenderList(list);
            buttonCollected = true;
        }
    }
    // Without the last tab or button in place the active ones still draw,
    // after everything else.
    if (!tabCollected && activeTab)
        activeTab->collectRenderList(list);
    if (!buttonCollected && activeButton)
        activeButton->collectRenderList(list);
}

bool CTabSceneNode::routeEventDown(s32 mode, CEvent* event)
{
    if (!event)
        return false;
    if (event->isKindOf(EV_INPUT))
    {
        // A press routed through here therefore cannot start a second switch while one is still
        // running.
        if (m_pending != 0)
            return false;
        // Input goes to the active tab first, then its button, then the other buttons. Inactive
        // tabs and further children get none.
        core::array<CBaseNode*> targets;
        CBaseNode* activeTab = getTab(m_activeTabIndex);
        CBaseNode* activeButton = getTabButton(m_activeTabIndex);
        if (activeTab)
            targets.push_back(activeTab);
        if (activeButton)
            targets.push_back(activeButton);
        for (u32 i = 0; i < m_buttons.size(); ++i)
            if (m_buttons[i] && m_buttons[i] != activeButton)
                targets.push_back(m_buttons[i].get());
        // A handler may switch tabs or drop children, so this node and its targets are held
        // through the loop.
        const auto self = core::share(this);
        const auto held = core::shareAll(targets);
        bool taken = false;
        for (u32 i = 0; i < held.size() && !taken; ++i)
            taken = held[i]->routeEventDown(ERM_DOWN_SELF, event) || held[i]->onEvent(event);
        return taken;
    }
    // Other events are offered to the children in order, inactive tabs included, until one takes
    // them.
    const auto children = core::shareAll(getChildren());
    bool taken = false;
    for (u32 i = 0; i < children.size() && !taken; ++i)
        if (children[i]->acceptsEvent(event))
            taken = children[i]->sendEvent(mode, event);
    return taken;
}

// ---- copies and scene files ------------------------------------------------------------

void CTabSceneNode::copyFrom(const CBaseNode* source, CSceneManager* sceneManager)
{
    CSceneNode::copyFrom(source, sceneManager);
    const CTabSceneNode* tabs = nodeCast<const CTabSceneNode>(source);
    if (!tabs || tabs == this)
        return;
    // Only the settings are copied. The lists and the running transition refer to the source's own
    // children, so the copy has to fill its lists in onLoaded().
    m_tabsCount = tabs->m_tabsCount;
    m_activeTabIndex = tabs->m_activeTabIndex;
    m_hideTabButtonOnSelect = tabs->m_hideTabButtonOnSelect;
}

void CTabSceneNode::saveProperties(CPropertyContainer* container) const
{
    if (!container)
        return;
    CSceneNode::saveProperties(container);
    if (m_tabsCount != 0)
        container->setInt("TabsCount", m_tabsCount);
    if (m_activeTabIndex != -1)
        container->setInt("ActiveTabIndex", m_activeTabIndex);
    if (m_hideTabButtonOnSelect)
        container->setBool("HideTabButtonOnSelect", true);
}

void CTabSceneNode::loadProperties(const CPropertyContainer* container)
{
    if (!container)
        return;
    CSceneNode::loadProperties(container);
    // An entry of another type reads as 0, which for ActiveTabIndex means the first tab and not -1
    // for none.
    const auto intOf = [container](const c8* name) {
        const CPropertyDataInt* number = propertyCast<CPropertyDataInt>(container->get(name));
        return number ? number->value : 0;
    };
    if (container->contains("TabsCount"))
        m_tabsCount = intOf("TabsCount");
    // The index is only stored here; onSceneAttached() makes the tab active.
    if (container->contains("ActiveTabIndex"))
        m_activeTabIndex = intOf("ActiveTabIndex");
    if (container->contains("HideTabButtonOnSelect"))
    {
        const CPropertyDataBool* flag = propertyCast<CPropertyDataBool>(container->get("HideTabButtonOnSelect"));
        m_hideTabButtonOnSelect = flag && flag->value;
    }
}
} // namespace ketra::scene
