/*
 * Runs lists built from small templates through keys, routed clicks and hand-made events, and
 * checks which items the rows show and which list events come out. Each list hangs under its own
 * log node, which notes those events and hands them on to the base log. A list shows a window of
 * items: the grid follows from its bounds and the Element size, the top item picks what row 0
 * shows, and selection, arrow buttons and slider can move that window. Posted events arrive only
 * with a drain, so the queue is drained before the log is read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/PropertyContainer.h"
#include "engine/core/PropertyDataValues.h"
#include "engine/core/RefPtr.h"
#include "engine/gui/ButtonNode.h"
#include "engine/gui/CheckBoxNode.h"
#include "engine/gui/ListNode.h"
#include "engine/gui/SliderNode.h"
#include "engine/scene/TextNode.h"
#include "tests/gui/GuiTestSupport.h"

namespace ketra::scene::test
{
namespace
{
// A panel that keeps the list events it receives.
struct SListEvent
{
    s32 type;
    // The item's index; for a value change 1 when the sender is a list and 0 for another control.
    s32 index;
    std::string name;
    // The new check value of a checked event, -1 for the other types; the name is likewise filled
    // only for pressed items.
    s32 checked;
    bool operator==(const SListEvent& o) const
    {
        return type == o.type && index == o.index && name == o.name && checked == o.checked;
    }
};

// Template "List": an Element row (a button 100 x 20 with a "Text", a
// face and a "CheckBox" at x 80), previous and next buttons and a slider.
// Template "Plain": a "Slider" that is not a slider node and no Element.
// Template "Tiny": an Element without size.
CTemplateCollectionNode* makeListTemplates()
{
    CTemplateCollectionNode* templates = new CTemplateCollectionNode(content::SContentRef(), nullptr, nullptr);
    CFaceNode* look = new CFaceNode(templates, "List", 100.0f, 80.0f);
    CButtonNode* element = makeChild<CButtonNode>(look);
    element->setName(core::NameId("Element"));
    element->setBounds(core::vector3df(100.0f, 20.0f, 0.0f));
    CTextNode* text = makeChild<CTextNode>(element);
    text->setName(core::NameId("Text"));
    text->setBounds(core::vector3df(60.0f, 20.0f, 0.0f));
    // The text covers x 0 to 60 of the row; as it cannot be hit, a click at x 10 goes to the row's
    // button.
    text->setCanBeHit(false);
    new CFaceNode(element, "Face", 100.0f, 20.0f);
    CCheckBoxNode* box = makeChild<CCheckBoxNode>(element);
    box->setName(core::NameId("CheckBox"));
    // Covers x 80 to 100 of the row, over the row's face, so a click there goes to the box and not
    // to the row.
    box->setPosition(core::vector3df(80.0f, 0.0f, 0.0f));
    new CFaceNode(box, "Face", 20.0f, 20.0f);
    const char* names[2] = {"PrevButton", "NextButton"};
    for (u32 i = 0; i < 2; ++i)
    {
        CButtonNode* button = makeChild<CButtonNode>(look);
        button->setName(core::NameId(names[i]));
        // With the list at (100, 100) the buttons cover x 220 to 240, at y 100 to 120 and 160 to
        // 180; the tests click at (225, 105) and (225, 165).
        button->setPosition(core::vector3df(120.0f, i == 0 ? 0.0f : 60.0f, 0.0f));
        new CFaceNode(button, "Face", 20.0f, 20.0f);
    }
    CSliderNode* slider = makeChild<CSliderNode>(look);
    slider->setName(core::NameId("Slider"));

    CFaceNode* plain = new CFaceNode(templates, "Plain", 100.0f, 80.0f);
    new CFaceNode(plain, "Slider", 10.0f, 10.0f);
    CFaceNode* tiny = new CFaceNode(templates, "Tiny", 100.0f, 80.0f);
    new CFaceNode(tiny, "Element", 0.0f, 0.0f);
    return templates;
}

class Lists : public GuiFixture
{
protected:
    // Stands between the list and the panel and turns list events into plain records. It holds
    // nothing back: each event goes on to the base class, whose answer is returned.
    class CListLog : public CEventLogNode
    {
    public:
        using CEventLogNode::CEventLogNode;
        bool onEvent(CEvent* event) override
        {
            if (auto* pressed = eventCast<CEventNodeListItemPressed>(event))
                events.push_back({EV_NODE_LIST_ITEM_PRESSED, pressed->index, pressed->nodeName.getText().c_str(), -1});
            else if (auto* checked = eventCast<CEventNodeListItemChecked>(event))
                events.push_back({EV_NODE_LIST_ITEM_CHECKED, checked->index, "", checked->checked});
            else if (event->isKindOf(EV_NODE_LIST_ITEM_SELECTED) || event->isKindOf(EV_NODE_LIST_ITEM_HOVERED) ||
                     event->isKindOf(EV_NODE_LIST_ITEM_LEFT))
                events.push_back({event->getTypeId(), static_cast<CEventNodeListItem*>(event)->index, "", -1});
            else if (auto* changed = eventCast<CEventNodeValueChanged>(event))
                events.push_back({EV_NODE_VALUE_CHANGED, nodeCast<CListNode>(changed->control) ? 1 : 0, "", -1});
            return CEventLogNode::onEvent(event);
        }
        std::vector<SListEvent> events;
    };

    // A list of the given size in items and rows (20 pixels per row).
    CListNode* addList(s32 items, f32 height = 80.0f, bool circular = false, s32 orientation = 0,
                       f32 width = 100.0f)
    {
        if (!manager->getTemplateCollection())
            useTemplates(makeListTemplates());
        // A fresh log per list. Emptying the panel releases the old log and its list, so pointers
        // to either must not be used after that.
        log = new CListLog(panel, "Log");
        CListNode* list = new CListNode(content::SContentRef(), nullptr, nullptr);
        list->setName(core::NameId("List"));
        // Bounds and orientation are set before the template, so the grid is built from them: 80
        // high at 20 per row gives 4 rows.
        list->setBounds(core::vector3df(width, height, 0.0f));
        list->setCircular(circular);
        list->setOrientation(orientation);
        log->addChild(core::adopt(list).get()); // the log takes it over
        list->setPosition(core::vector3df(100.0f, 100.0f, 0.0f));
        // The template is looked up in the manager's collection, so the manager is set before the
        // template name.
        list->setSceneManager(manager.get(), scene);
        list->setTemplateName(core::NameId("List"));
        core::array<core::stringw> strings;
        for (s32 i = 0; i < items; ++i)
            strings.push_back(core::stringw(static_cast<u32>(i)));
        // Each item's text is its own index, which lets the result of shown() read as a list of
        // item numbers.
        list->setStrings(strings);
        list->updateAbsoluteTransformationNow();
        drain();
        log->events.clear();
        return list;
    }

    // The text shown by each visible row ("-" for a hidden one).
    std::vector<std::string> shown(const CListNode* list) const
    {
        std::vector<std::string> out;
        // getRow gives null past the last row, which ends the loop. Rows without an item are
        // hidden but still counted.
        for (s32 r = 0; list->getRow(r); ++r)
        {
            const CBaseNode* row = list->getRow(r);
            const CTextNode* text = nodeCast<const CTextNode>(row->findChild(core::NameId("Text"), 1));
            if (!row->isVisible())
                out.push_back("-");
            else
                out.push_back(text ? core::stringc(text->getText()).c_str() : "?");
        }
        return out;
    }

    // Routed through sendEvent and not handed to the list's onEvent as pointer() would do, so that
    // the buttons and check boxes under the list can take the click.
    template <class E>
    bool routed(CListNode* list, s32 x, s32 y)
    {
        auto event = core::adopt(new E(x, y));
        const bool taken = list->sendEvent(ERM_DOWN_SELF, event.get());
        event.reset();
        drain();
        return taken;
    }
    void click(CListNode* list, s32 x, s32 y)
    {
        routed<CEventInputMouseLeftDown>(list, x, y);
        routed<CEventInputMouseLeftUp>(list, x, y);
    }

    CListLog* log = nullptr;
};

using Strings = std::vector<std::string>;
using Events = std::vector<SListEvent>;

TEST_F(Lists, NonCircularListClampsScrollsAndDisablesItsButtons)
{
    CListNode* list = addList(10);
    EXPECT_EQ(list->getRows(), 4);
    EXPECT_EQ(list->getColumns(), 1);
    EXPECT_EQ(shown(list), (Strings{"0", "1", "2", "3"}));
    auto* prev = nodeCast<CControlNode>(list->getPrevButton());
    auto* next = nodeCast<CControlNode>(list->getNextButton());
    ASSERT_TRUE(prev && next);
    EXPECT_FALSE(prev->isEnabled());
    EXPECT_TRUE(next->isEnabled());

    // With 10 items in 4 rows the highest top item is 10 - 4 = 6: -3 becomes 0, while 9 and 100
    // become 6.
    for (const s32 wanted : {-3, 3, 6, 9, 100})
    {
        list->setTopItem(wanted);
        EXPECT_EQ(list->getTopItem(), wanted < 0 ? 0 : wanted > 6 ? 6 : wanted) << wanted;
    }
    EXPECT_EQ(shown(list), (Strings{"6", "7", "8", "9"}));
    EXPECT_TRUE(prev->isEnabled());
    EXPECT_FALSE(next->isEnabled());
    EXPECT_EQ(list->getSlider()->getMaxValue(), 10.0f);
    EXPECT_EQ(list->getSlider()->getValue(), 6.0f);
    EXPECT_EQ(list->getSlider()->getPageSize(), 4.0f);

    // Keys move the selection and scroll it into view; at the end the key
    // goes to the navigation handler.
    list->select(9, true);
    drain();
    EXPECT_EQ(log->events, (Events{{69, 9, "", -1}}));
    EXPECT_FALSE(key(list, 40));
    EXPECT_EQ(list->getSelectedItem(), 9);
    EXPECT_TRUE(key(list, 38));
    EXPECT_EQ(list->getSelectedItem(), 8);
    // A list that does not wrap turns index -1 into 0, and item 0 lies above the window, so the
    // top item follows.
    list->select(-1, true);
    EXPECT_EQ(list->getSelectedItem(), 0);
    EXPECT_EQ(list->getTopItem(), 0);

    // The previous/next buttons scroll by a line and report the change.
    drain();
    log->events.clear();
    click(list, 225, 165);
    EXPECT_EQ(list->getTopItem(), 1);
    EXPECT_EQ(log->events, (Events{{68, 1, "", -1}}));
    click(list, 225, 105);
    EXPECT_EQ(list->getTopItem(), 0);
}

TEST_F(Lists, CircularListWrapsAround)
{
    CListNode* list = addList(10, 80.0f, true);
    list->setTopItem(8);
    EXPECT_EQ(shown(list), (Strings{"8", "9", "0", "1"}));
    // The row is the distance from the top item modulo 10: item 1 is (1 - 8 + 10) % 10 = 3. Item 5
    // would be 7, past the four rows, hence -1.
    EXPECT_EQ(list->rowOfItem(1), 3);
    EXPECT_EQ(list->rowOfItem(9), 1);
    EXPECT_EQ(list->rowOfItem(5), -1);
    EXPECT_EQ(list->clampTop(-1), 9);
    list->select(9, true);
    EXPECT_TRUE(key(list, 40));
    EXPECT_EQ(list->getSelectedItem(), 0);
    EXPECT_EQ(list->getTopItem(), 8) << "item 0 is already shown";

    struct SCase
    {
        bool circular;
        s32 index, selected;
    };
    // Five items: a circular list wraps, -1 to 4 and 7 to 7 - 5 = 2; the other stops at 0 and 4.
    for (const SCase& c : {SCase{true, -1, 4}, SCase{false, -1, 0}, SCase{true, 7, 2}, SCase{false, 7, 4}})
    {
        panel->removeAllChildren();
        CListNode* five = addList(5, 80.0f, c.circular);
        five->select(c.index, true);
        EXPECT_EQ(five->getSelectedItem(), c.selected) << c.circular << " " << c.index;
    }

    // Fewer items than rows: top 0 and the spare rows hidden either way.
    for (const bool circular : {false, true})
    {
        panel->removeAllChildren();
        CListNode* three = addList(3, 100.0f, circular);
        // Five rows hold all three items, so there is nothing to scroll, and a circular list does
        // not repeat items to fill up.
        three->setTopItem(2);
        EXPECT_EQ(three->getTopItem(), 0);
        EXPECT_EQ(shown(three), (Strings{"0", "1", "2", "-", "-"}));
    }
}

TEST_F(Lists, GridOrientationsLayOutAndStepByLines)
{
    // 3 rows and 2 columns filled down first.
    CListNode* list = addList(10, 60.0f, false, 2, 200.0f);
    ASSERT_EQ(list->getRows(), 3);
    ASSERT_EQ(list->getColumns(), 2);
    // Filled down first, row 4 is at 4 / 3 = 1 across and 4 % 3 = 1 down.
    EXPECT_EQ(list->getRow(4)->getPosition(), core::vector3df(100.0f, 20.0f, 0.0f));
    // Right moves one column, which is three items here.
    EXPECT_TRUE(key(list, 39));
    EXPECT_EQ(list->getSelectedItem(), 3);
    EXPECT_EQ(list->getSlider()->getMaxValue(), 4.0f) << "columns of items: 10 / 3 rounded up";
    // The button scrolls by a line as well, and the top item is counted in items, so it goes from
    // 0 to 3.
    click(list, 225, 165);
    EXPECT_EQ(list->getTopItem(), 3);

    // A slider whose range was set from outside cannot scroll past the end.
    list->getSlider()->setMaxValue(1.0e9f);
    list->getSlider()->setValue(1.0e9f);
    auto far = core::adopt(new CEventNodeValueChanged(list->getSlider()));
    EXPECT_TRUE(list->onEvent(far.get()));
    far.reset();
    EXPECT_EQ(list->getTopItem(), 6) << "the last full line of items";

    // Across first: row r x columns + c.
    panel->removeAllChildren();
    CListNode* across = addList(10, 60.0f, false, 3, 200.0f);
    EXPECT_EQ(across->getRow(1)->getPosition(), core::vector3df(100.0f, 0.0f, 0.0f));
    EXPECT_TRUE(key(across, 40));
    EXPECT_EQ(across->getSelectedItem(), 2);

    // A gap after row 1 of half a row.
    panel->removeAllChildren();
    CListNode* gap = addList(10);
    gap->setSeparationItemIndex(1);
    gap->setSeparatorWidth(0.5f);
    // Lays the rows out with the new gap: 0.5 x 20 = 10 pixels, so row 2 moves from 40 to 50 and
    // row 3 from 60 to 70.
    gap->updateItems();
    const f32 ys[4] = {0.0f, 20.0f, 50.0f, 70.0f};
    for (s32 r = 0; r < 4; ++r)
        EXPECT_EQ(gap->getRow(r)->getPosition().y, ys[r]) << r;

    // Orientations out of range become 0.
    for (const s32 orientation : {7, -1})
    {
        gap->setOrientation(orientation);
        EXPECT_EQ(gap->getOrientation(), 0);
    }
}

TEST_F(Lists, RowsReportPressesChecksAndHovering)
{
    CListNode* list = addList(10);
    list->setTopItem(2);
    log->events.clear();

    click(list, 110, 125); // row 1 shows item 3
    EXPECT_EQ(list->getSelectedItem(), 3);
    // Both posted in one drain; the queue decides their order.
    std::sort(log->events.begin(), log->events.end(),
              [](const SListEvent& a, const SListEvent& b) { return a.type < b.type; });
    // The name is the row's, counted from 0, and not the item's: row 1 shows item 2 + 1 = 3. The
    // press comes with a change notice but no separate selection event.
    EXPECT_EQ(log->events, (Events{{68, 1, "", -1}, {70, 3, "Element1", -1}}));

    log->events.clear();
    click(list, 190, 145); // the check box of row 2 (item 4)
    EXPECT_TRUE(list->isItemChecked(4));
    // Only press and check events are kept; no 70 among them shows that the click did not count as
    // a press of the row.
    Events checks;
    for (const SListEvent& e : log->events)
        if (e.type == EV_NODE_LIST_ITEM_PRESSED || e.type == EV_NODE_LIST_ITEM_CHECKED)
            checks.push_back(e);
    EXPECT_EQ(checks, (Events{{71, 4, "", 1}}));
    EXPECT_EQ(list->getSelectedItem(), 3) << "a check does not select";

    // Hovering a row, then leaving it.
    log->events.clear();
    CBaseNode* row = list->getRow(0);
    auto hovered = core::adopt(new CEventNodeHoveredNotify(nullptr, row));
    EXPECT_TRUE(list->onEvent(hovered.get()));
    hovered.reset();
    auto left = core::adopt(new CEventNodeUnhoveredNotify(row, nullptr));
    EXPECT_TRUE(list->onEvent(left.get()));
    left.reset();
    drain();
    EXPECT_EQ(log->events, (Events{{72, 2, "", -1}, {73, 2, "", -1}}));

    // The slider scrolls by lines; its notice stops at the list.
    list->getSlider()->setValue(5.0f);
    auto changed = core::adopt(new CEventNodeValueChanged(list->getSlider()));
    EXPECT_TRUE(list->onEvent(changed.get()));
    changed.reset();
    EXPECT_EQ(list->getTopItem(), 5);
    // A change notice that does not come from the slider is not taken, so it can travel on.
    auto other = core::adopt(new CEventNodeValueChanged(nullptr));
    EXPECT_FALSE(list->onEvent(other.get()));
}

TEST_F(Lists, TemplatesWithoutPartsAndInvisibleLists)
{
    CListNode* list = addList(4);
    RenderList drawn;
    list->collectRenderList(drawn);
    EXPECT_FALSE(drawn.empty());
    list->setVisible(false);
    drawn.clear();
    list->collectRenderList(drawn);
    EXPECT_TRUE(drawn.empty());
    list->setVisible(true);

    list->setTemplateName(core::NameId("Plain"));
    EXPECT_EQ(list->getSlider(), nullptr) << "a Slider that is no slider node";
    EXPECT_EQ(list->getElement(), nullptr);

    list->setTemplateName(core::NameId("Tiny"));
    // An Element without size gives no rows, where dividing the bounds by it would fail; with no
    // rows the top item stays 0.
    EXPECT_EQ(list->getRows(), 0);
    EXPECT_EQ(list->getRowsHolder()->getChildCount(), 0u);
    list->setTopItem(2);
    EXPECT_EQ(list->getTopItem(), 0);

    // A list far larger than its rows builds a bounded grid.
    list->setTemplateName(core::NameId("List"));
    list->setBounds(core::vector3df(100.0f, 1.0e9f, 0.0f));
    // Set to the value it already has, which makes the list work out its grid from the new bounds.
    // 1.0e9 / 20 would be 50 million rows; the list stops at 4096.
    list->setOrientation(0);
    EXPECT_EQ(list->getRows(), 4096);
    list->setBounds(core::vector3df(100.0f, 80.0f, 0.0f));
    list->setOrientation(0);
    EXPECT_EQ(list->getRows(), 4);

    list->setItemsCount(-4);
    EXPECT_EQ(list->getItemsCount(), 4u) << "a negative count is refused";
    list->setItemsCount(0x7FFFFFFF);
    EXPECT_EQ(list->getItemsCount(), 4u) << "so is a count no list can hold";
    EXPECT_EQ(list->getItemTemplate(-1), core::NameId());
    EXPECT_FALSE(list->isItemEnabled(4));
    EXPECT_TRUE(list->isItemEnabled(3));
}

TEST_F(Lists, SceneFileFormKeepsTheSelectionAndCopiesTheItems)
{
    CListNode* list = addList(0, 80.0f, true);
    CPropertyContainer empty(nullptr);
    list->saveProperties(&empty);
    // Properties at their default value are not written; Circular is among them although the list
    // was made circular, so true is its default.
    for (const char* key : {"SelectedItem", "Circular", "Orientation", "IsSelectWhileListingOn", "TopItem", "ItemsCount",
                            "Strings", "SeparationItemIndex", "SeparatorWidth"})
        EXPECT_FALSE(empty.contains(key)) << key;

    core::array<core::stringw> names;
    for (const c16* name : {u"Ann", u"Bob", u"Cy"})
        names.push_back(core::stringw(name));
    list->setStrings(names);
    list->select(2, true);
    CPropertyContainer saved(nullptr);
    list->saveProperties(&saved);
    EXPECT_EQ(saved.getInt("SelectedItem"), 2);
    EXPECT_EQ(saved.getInt("ItemsCount"), 3);
    EXPECT_TRUE(saved.contains("Strings"));
    EXPECT_FALSE(saved.contains("TopItem"));

    auto loaded = core::adopt(new CListNode(content::SContentRef(), nullptr, nullptr));
    loaded->loadProperties(&saved);
    // Holds without manager or template: items and selection do not depend on rows.
    EXPECT_EQ(loaded->getSelectedItem(), 2);
    EXPECT_EQ(loaded->getItemText(1, 0), core::stringw(u"Bob"));
    loaded.reset();

    // Without a parent the face keeps its creation reference, which this pointer takes over.
    auto user = core::adopt<IReferenceCounted>(new CFaceNode(nullptr, "User", 1.0f, 1.0f));
    list->setItemUserObject(0, user.get());
    list->setItemChecked(1, true);
    CListNode* copy = nodeCast<CListNode>(list->clone(panel));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getItemsCount(), 3u);
    EXPECT_EQ(copy->getItemUserObject(0), user.get());
    EXPECT_TRUE(copy->isItemChecked(1));
    // One reference each for this pointer, the list's item and the copied item: the copy shares
    // the object.
    EXPECT_EQ(user->getReferenceCount(), 3);
}

// A row pressed with the pointer takes the focus (the chosen look) from the
// row that had it: the rows hang under the list's own rows holder, and the
// list still counts them as its own.
TEST_F(Lists, APressedRowTakesTheFocusFromTheRowBefore)
{
    CListNode* list = addList(4);
    list->setFocused(true);
    drain();
    auto focusedRows = [&] {
        std::string rows;
        for (s32 r = 0; list->getRow(r); ++r)
            rows += nodeCast<CControlNode>(list->getRow(r))->isFocused() ? '1' : '0';
        return rows;
    };
    EXPECT_EQ(focusedRows(), "1000");
    click(list, 110, 145); // row 2
    EXPECT_EQ(list->getSelectedItem(), 2);
    EXPECT_EQ(focusedRows(), "0010");
    // The list's own record of the focus has to move too, not only the flags of the two rows.
    EXPECT_EQ(list->getFocusedDescendant(), list->getRow(2));
    click(list, 110, 105); // row 0
    EXPECT_EQ(list->getSelectedItem(), 0);
    EXPECT_EQ(focusedRows(), "1000");
}
} // namespace
} // namespace ketra::scene::test
