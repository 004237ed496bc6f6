/*
 * Checks a node that shows one of several tabs and plays named states when the active tab changes.
 * A button press starts a change: the outgoing and the incoming tab get tab events, both play the
 * transition state, and a count of pending transitions holds input back until they have finished.
 * The fixture drives this step by step: attach shows the active tab, pressButton starts a change,
 * and finishStates lets 100 ms pass on the scheduler so that the states end. Pages and buttons are
 * kept in tab order, so index 0 is Tab1.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/PropertyContainer.h"
#include "engine/core/PropertyDataValues.h"
#include "engine/core/RefPtr.h"
#include "engine/gui/ButtonNode.h"
#include "engine/gui/TabSceneNode.h"
#include "tests/gui/GuiTestSupport.h"

namespace ketra::scene::test
{
namespace
{
// A tab that writes down the tab events it receives with their tabs.
class CTabPage : public CFaceNode
{
public:
    CTabPage(CBaseNode* parent, const char* name) : CFaceNode(parent, name, 100.0f, 100.0f) {}
    bool onEvent(CEvent* event) override
    {
        // An entry reads as type, old tab and new tab: "49:->Tab2" is event 49 with no old tab and
        // Tab2 as the new one.
        if (auto* tab = eventCast<CEventNodeTab>(event))
            log.push_back(std::to_string(event->getTypeId()) + ":" + nameOf(tab->oldTab) + ">" + nameOf(tab->newTab));
        // Recording does not take the event; the base class still decides on it.
        return CFaceNode::onEvent(event);
    }
    static std::string nameOf(const CBaseNode* node) { return node ? node->getName().getText().c_str() : "-"; }
    std::vector<std::string> log;
};

// Every transition takes 100 ms.
void addTimedState(CBaseNode* node, const char* state)
{
    // The second key frame gives the state its length: it ends once the scheduler has advanced 100
    // ms.
    addStateFromXml(node, std::string("<State Name=\"") + state +
                              "\"><Animator Type=\"KeyFrame\"><KeyFrame t=\"0\"/><KeyFrame t=\"100\"/></Animator>"
                              "</State>");
}

class Tabs : public GuiFixture
{
protected:
    // Tabs Tab1..Tab3 with buttons at y 0, 20, 40 (x 200) and the states
    // "Default", "1To2", "2To3" and "3To1".
    CTabSceneNode* addTabs(s32 active, bool hideButtons = false, u32 count = 3)
    {
        CTabSceneNode* tabs = new CTabSceneNode(content::SContentRef(), nullptr, nullptr);
        // The count stays at 3 even when fewer pages are made, which leaves an empty slot for the
        // missing tab.
        tabs->setTabsCount(3);
        tabs->setHideTabButtonOnSelect(hideButtons);
        for (u32 i = 0; i < count; ++i)
        {
            const std::string name = "Tab" + std::to_string(i + 1);
            CTabPage* page = new CTabPage(tabs, name.c_str());
            pages.push_back(page);
            // A tab's states play on its children.
            CFaceNode* body = new CFaceNode(page, "Body", 100.0f, 100.0f);
            for (const char* state : {"Default", "1To2", "2To3", "3To1", "1To3", "3To2", "2To1"})
                addTimedState(body, state);
        }
        for (u32 i = 0; i < 3; ++i)
        {
            CButtonNode* button = makeChild<CButtonNode>(tabs);
            button->setName(core::NameId(("Tab" + std::to_string(i + 1) + "Button").c_str()));
            button->setPosition(core::vector3df(200.0f, 20.0f * static_cast<f32>(i), 0.0f));
            new CFaceNode(button, "Face", 20.0f, 20.0f);
            buttons.push_back(button);
        }
        // The node looks up its tabs here, so the children have to exist before this call.
        tabs->onLoaded();
        CTabSceneNode* placed = add(tabs, "Tabs", 0.0f, 0.0f);
        placed->setActiveTab(-5, false); // ignored
        CPropertyContainer values(nullptr);
        values.setInt("ActiveTabIndex", active);
        placed->loadProperties(&values);
        return placed;
    }

    void attach(CTabSceneNode* tabs)
    {
        auto attached = core::adopt(new CEventNodeSceneAttached(manager.get()));
        // False, because the node acts on the event without consuming it.
        EXPECT_FALSE(tabs->onEvent(attached.get()));
        attached.reset();
        drain();
    }
    void finishStates()
    {
        scheduler->update(100);
        drain();
    }
    void pressButton(u32 index)
    {
        buttons[index]->press();
        drain();
    }
    std::vector<bool> visibility() const
    {
        std::vector<bool> out;
        for (const CTabPage* page : pages)
            out.push_back(page->isVisible());
        return out;
    }

    // Borrowed pointers: the scene owns the nodes, so both lists must be emptied when the panel
    // drops its children.
    std::vector<CTabPage*> pages;
    std::vector<CButtonNode*> buttons;
};

TEST_F(Tabs, AttachShowsTheActiveTabAndButtonsChangeIt)
{
    CTabSceneNode* tabs = addTabs(1);
    EXPECT_EQ(visibility(), (std::vector<bool>{true, true, true})) << "loading only stores the index";
    attach(tabs);
    EXPECT_EQ(visibility(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(tabs->getTransitionState(), core::NameId("Default"));
    // With no tab to leave, a single tab plays a state.
    EXPECT_EQ(tabs->getPendingTransitions(), 1);
    EXPECT_EQ(pages[1]->log, (std::vector<std::string>{"49:->Tab2", "51:->Tab2"}));
    finishStates();
    EXPECT_EQ(tabs->getPendingTransitions(), 0);
    // 50 arrives when the state has ended, after 49 and 51 at its start.
    EXPECT_EQ(pages[1]->log.back(), "50:->Tab2");

    // Tab3's button: both play 2To3; input waits until both finished.
    pages[1]->log.clear();
    pressButton(2);
    EXPECT_EQ(tabs->getActiveTabIndex(), 2);
    // The state's name uses the tab numbers, which are one above the indices: a change from 1 to 2
    // plays 2To3.
    EXPECT_EQ(tabs->getTransitionState(), core::NameId("2To3"));
    EXPECT_EQ(pages[1]->log, (std::vector<std::string>{"49:Tab2>Tab3", "51:Tab2>Tab3"}));
    EXPECT_EQ(pages[2]->log, (std::vector<std::string>{"49:Tab2>Tab3", "51:Tab2>Tab3"}));
    // The old tab stays visible until its state has played out.
    EXPECT_EQ(visibility(), (std::vector<bool>{false, true, true}));
    // The point (205, 5) lies on the first button, which covers 200 to 220 by 0 to 20. The same
    // event is offered again after the change.
    auto click = core::adopt(new CEventInputMouseLeftDown(205, 5));
    EXPECT_FALSE(tabs->routeEventDown(ERM_DOWN_SELF, click.get())) << "held back during the change";
    finishStates();
    EXPECT_EQ(visibility(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(pages[2]->log.back(), "50:Tab2>Tab3");
    EXPECT_TRUE(tabs->routeEventDown(ERM_DOWN_SELF, click.get())) << "the first button takes it now";
    click.reset();

    // The active tab's own button changes nothing.
    pressButton(2);
    EXPECT_EQ(tabs->getPendingTransitions(), 0);

    // Other states, or nodes that are not tabs, are not counted.
    auto other = core::adopt(new CEventNode84(pages[2], core::NameId("Default")));
    EXPECT_FALSE(tabs->onEvent(other.get()));
    other.reset();
    auto stranger = core::adopt(new CEventNode84(buttons[0], core::NameId("2To3")));
    EXPECT_FALSE(tabs->onEvent(stranger.get()));
}

TEST_F(Tabs, HidingTheActiveTabsButton)
{
    CTabSceneNode* tabs = addTabs(0, true);
    attach(tabs);
    finishStates();
    EXPECT_FALSE(buttons[0]->isVisible());
    EXPECT_TRUE(buttons[1]->isVisible());
    pressButton(1);
    // The buttons swap as soon as the change starts; finishStates has not been called for it.
    EXPECT_TRUE(buttons[0]->isVisible());
    EXPECT_FALSE(buttons[1]->isVisible());
}

TEST_F(Tabs, DrawingOrderPutsTheActiveTabAndButtonLast)
{
    CTabSceneNode* tabs = addTabs(0);
    attach(tabs);
    for (CTabPage* page : pages)
        page->setVisible(true);
    // The inactive tabs were hidden by attaching and had to be shown again, since hidden nodes
    // would be missing from this list.
    RenderList list;
    tabs->collectRenderList(list);
    std::vector<std::string> order;
    for (u32 i = 0; i < list.size(); ++i)
    {
        const CBaseNode* node = list[i].node;
        // Bodies are left out and a button's face is named after its button, so the list shows the
        // order of tabs and buttons.
        if (node->getName() != core::NameId("Body"))
            order.push_back(node->getName() == core::NameId("Face") ? CTabPage::nameOf(node->getParent()) + "/Face"
                                                                    : CTabPage::nameOf(node));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Tab2", "Tab3", "Tab1", "Tab2Button/Face", "Tab3Button/Face",
                                               "Tab1Button/Face"}));

    // Without its last tab the active tab still draws (after the others).
    panel->removeAllChildren();
    pages.clear();
    buttons.clear();
    // Two pages for a count of three: index 0 is active, and the slot of the third tab stays null.
    CTabSceneNode* partial = addTabs(0, false, 2);
    attach(partial);
    RenderList drawn;
    partial->collectRenderList(drawn);
    bool tabDrawn = false;
    for (u32 i = 0; i < drawn.size(); ++i)
        tabDrawn = tabDrawn || drawn[i].node == pages[0];
    EXPECT_TRUE(tabDrawn);
    EXPECT_EQ(partial->getTab(2), nullptr);
}

TEST_F(Tabs, PropertiesAndSceneFileForm)
{
    CTabSceneNode* tabs = addTabs(-1);
    attach(tabs);
    EXPECT_EQ(visibility(), (std::vector<bool>{true, true, true})) << "no active tab: nothing shown yet";
    CPropertyContainer defaults(nullptr);
    auto fresh = core::adopt(new CTabSceneNode(content::SContentRef(), nullptr, nullptr));
    fresh->saveProperties(&defaults);
    EXPECT_FALSE(defaults.contains("TabsCount") || defaults.contains("ActiveTabIndex") ||
                 defaults.contains("HideTabButtonOnSelect"));
    fresh.reset();

    // On an attached node, setting the property changes the tab at once, unlike loading.
    EXPECT_TRUE(tabs->setPropertyByName("ActiveTabIndex", CPropertyDataInt::create(2)));
    EXPECT_EQ(tabs->getActiveTabIndex(), 2);
    EXPECT_EQ(visibility(), (std::vector<bool>{false, false, true}));
    // 7 lies beyond the three tabs: the name is known, so the call returns true, but the index
    // stays 2.
    EXPECT_TRUE(tabs->setPropertyByName("ActiveTabIndex", CPropertyDataInt::create(7)));
    EXPECT_EQ(tabs->getActiveTabIndex(), 2);

    CPropertyContainer saved(nullptr);
    tabs->saveProperties(&saved);
    EXPECT_EQ(saved.getInt("TabsCount"), 3);
    EXPECT_EQ(saved.getInt("ActiveTabIndex"), 2);

    CTabSceneNode* copy = nodeCast<CTabSceneNode>(tabs->clone(panel));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getTabsCount(), 3);
    EXPECT_EQ(copy->getActiveTabIndex(), 2);
    EXPECT_TRUE(copy->isOfType(6) && copy->isOfType(5));

    // A count no scene holds builds bounded lists and keeps the tabs found.
    tabs->setTabsCount(0x7FFFFFFF);
    tabs->onLoaded();
    // The lists end at kMaxTabs: the last slot can be asked for but is empty, and kMaxTabs itself
    // is refused as an index although the count would allow it.
    EXPECT_EQ(tabs->getTab(2), pages[2]);
    EXPECT_EQ(tabs->getTab(CTabSceneNode::kMaxTabs - 1), nullptr);
    EXPECT_TRUE(tabs->setPropertyByName("ActiveTabIndex", CPropertyDataInt::create(CTabSceneNode::kMaxTabs)));
    EXPECT_EQ(tabs->getActiveTabIndex(), 2);
}
} // namespace
} // namespace ketra::scene::test
