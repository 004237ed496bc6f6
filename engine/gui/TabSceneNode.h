#pragma once

#include "engine/core/Array.h"
#include "engine/core/RefPtr.h"
#include "engine/gui/GuiEvents.h"
#include "engine/scene/SceneNode.h"

namespace ketra::scene
{
// A scene that holds tabs "Tab1".."TabN" and their buttons "Tab1Button"..,
// and shows one tab at a time.  A button press changes the active tab: both
// tabs play the state "<old>To<new>" (numbers from 1), input waits until
// both have finished, and events 49/51 (start) and 50 (end) tell the tabs
// and their parents.  The first display plays "Default" on every tab.
class CTabSceneNode : public CSceneNode
{
    KETRA_NODE_TYPE_IDENTITY(NT_TAB_SCENE_NODE, CSceneNode, "TabSceneNode")
    KETRA_DECLARE_PROPERTIES()
    KETRA_DECLARE_EVENT_MAP()

public:
    // Most tabs the lists are built for.
    static constexpr s32 kMaxTabs = 1024;

    CTabSceneNode(const content::SContentRef& ref, CBaseNode* parent, CSceneManager* sceneManager);
    ~CTabSceneNode() override;

    CBaseNode* clone(CBaseNode* parent = nullptr, CSceneManager* sceneManager = nullptr) const override;
    void copyFrom(const CBaseNode* source, CSceneManager* sceneManager) override;
    void onLoaded() override;
    void collectRenderList(RenderList& list) override;
    bool routeEventDown(s32 mode, CEvent* event) override;
    bool onSceneAttached(CEventNodeSceneAttached* event) override;
    bool onStateFinished(CEventNode84* event) override;
    void saveProperties(CPropertyContainer* container) const override;
    void loadProperties(const CPropertyContainer* container) override;

    virtual bool onButtonClicked(CEventNodeClickedNotify* event);
    virtual bool onButtonPressed(CEventNodeButtonNotify* event);

    // Shows the tab at the index (Default display when no tab was shown or
    // when forced on the active one).
    void setActiveTab(s32 index, bool force);
    s32 getActiveTabIndex() const { return m_activeTabIndex; }
    void setActiveTabIndex(s32 index) { setActiveTab(index, false); }
    s32 getTabsCount() const { return m_tabsCount; }
    void setTabsCount(s32 count) { m_tabsCount = count; }
    bool getHideTabButtonOnSelect() const { return m_hideTabButtonOnSelect; }
    void setHideTabButtonOnSelect(bool hide) { m_hideTabButtonOnSelect = hide; }

    CBaseNode* getTab(s32 index) const;
    CBaseNode* getTabButton(s32 index) const;
    s32 getPendingTransitions() const { return m_pending; }
    core::NameId getTransitionState() const { return m_transitionState; }

private:
    void clearLists();

    // By tab number; an entry is null where the scene has no such child.
    core::array<core::ref_ptr<CBaseNode>> m_tabs;
    core::array<core::ref_ptr<CBaseNode>> m_buttons;
    core::NameId m_transitionState;
    s32 m_pending = 0;
    s32 m_previousIndex = -1;
    s32 m_lastTabPosition = -1;
    s32 m_lastButtonPosition = -1;
    s32 m_tabsCount = 0;
    s32 m_activeTabIndex = -1;
    bool m_hideTabButtonOnSelect = false;
};
} // namespace ketra::scene
