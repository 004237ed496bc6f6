/*
 * Builds event objects directly and checks what they report about themselves, with no dispatcher
 * or device involved. A table pairs events with their type id, category and ancestor ids, and one
 * loop checks every row in both directions: the listed kinds answer true, and a count over a range
 * of ids shows that no others do. The later tests take a key event through its payload and
 * eventCast, and then look at the identity of class name strings. Ids are written as plain
 * numbers, so renumbering a type or moving it under another parent has to be matched here.
 */
#include <gtest/gtest.h>

#include <initializer_list>

#include "engine/core/EventInput.h"
#include "engine/core/EventNode.h"
#include "engine/core/EventSystem.h"
#include "engine/core/RefPtr.h"

using namespace ketra;

namespace
{
// One row of the table: an event and the answers expected from it. The id itself and 0 are left
// out of the ancestor list because the loop checks them for every row.
struct SEventCase
{
    // Holds the row's only reference, taken over from new by adopt, which is why the loop can
    // expect a count of exactly 1.
    core::ref_ptr<CEvent> event;
    s32 typeId;
    u32 category;
    // Only a view of numbers that live as long as the table does, so a row must not be kept beyond
    // it. The order doesn't matter, but an id listed twice, or the row's own id or 0, would raise
    // the expected count and fail the row.
    std::initializer_list<s32> kinds; // ancestors, besides the id and 0
};
} // namespace

TEST(EventTest, TypeIdsCategoriesAndKinds)
{
    // Ancestors are listed through every level, not just the direct parent. Type 46, for example,
    // names both 45 and 8, while type 45 names only 8.
    const SEventCase cases[] = {
        {core::adopt<CEvent>(new CEventSystemVideoDriverReleased()), 10, EC_SYSTEM, {1}},
        {core::adopt<CEvent>(new CEventSystemVideoDriverCreated(nullptr)), 11, EC_SYSTEM, {1}},
        {core::adopt<CEvent>(new CEventSystemAudioDriverReleased()), 12, EC_SYSTEM, {1}},
        {core::adopt<CEvent>(new CEventSystemAudioDriverCreated(nullptr)), 13, EC_SYSTEM, {1}},
        {core::adopt<CEvent>(new CEventSystemDisplayChanged(32, 1366, 768)), 14, EC_SYSTEM, {1}},
        {core::adopt<CEvent>(new CEventSystemWindowResized(800, 600)), 15, EC_SYSTEM, {1}},
        {core::adopt<CEvent>(new CEventSystemFlowUpdate(15)), 19, EC_FLOW, {2}},
        {core::adopt<CEvent>(new CEventSystemFlowRender()), 20, EC_FLOW, {2}},
        {core::adopt<CEvent>(new CEventSystemFlowWindowActivate(1)), 22, EC_FLOW, {2}},
        {core::adopt<CEvent>(new CEventSystemFlowApplicationActivate(0)), 23, EC_FLOW, {2}},
        {core::adopt<CEvent>(new CEventSystemFlowCloseRequest()), 24, EC_FLOW, {2}},
        {core::adopt<CEvent>(new CEventSystemFlowDestroy()), 25, EC_FLOW, {2}},
        {core::adopt<CEvent>(new CEventInputMouseMove(1, 2)), 26, EC_MOUSE, {5, 3}},
        {core::adopt<CEvent>(new CEventInputMouseLeftDown(1, 2)), 27, EC_MOUSE, {5, 3}},
        {core::adopt<CEvent>(new CEventInputMouseRightDown(1, 2)), 28, EC_MOUSE, {5, 3}},
        {core::adopt<CEvent>(new CEventInputMouseMiddleDown(1, 2)), 29, EC_MOUSE, {5, 3}},
        {core::adopt<CEvent>(new CEventInputMouseLeftUp(1, 2)), 30, EC_MOUSE, {5, 3}},
        {core::adopt<CEvent>(new CEventInputMouseRightUp(1, 2)), 31, EC_MOUSE, {5, 3}},
        {core::adopt<CEvent>(new CEventInputMouseMiddleUp(1, 2)), 32, EC_MOUSE, {5, 3}},
        {core::adopt<CEvent>(new CEventInputMouseLeftDoubleClick(1, 2)), 33, EC_MOUSE, {5, 3}},
        {core::adopt<CEvent>(new CEventInputMouseWheel(1, 2, -1.0f)), 36, EC_MOUSE, {5, 3}},
        {core::adopt<CEvent>(new CEventInputKeyDown(u'a', 65, 0, 0, 0)), 37, EC_KEYBOARD, {4, 3}},
        {core::adopt<CEvent>(new CEventInputKeyUp(u'a', 65, 0, 0, 0)), 38, EC_KEYBOARD, {4, 3}},
        {core::adopt<CEvent>(new CEventNodeSceneAttached(nullptr)), 42, EC_NODE, {8}},
        {core::adopt<CEvent>(new CEventNodeTemplatesChanged(nullptr)), 43, EC_NODE, {8}},
        {core::adopt<CEvent>(new CEventNodeSceneTransition(nullptr, nullptr, 1)), 45, EC_NODE, {8}},
        {core::adopt<CEvent>(new CEventNodeSceneTransitionA(nullptr, nullptr, 0)), 46, EC_NODE, {45, 8}},
        {core::adopt<CEvent>(new CEventNodeSceneTransitionNotify(nullptr, nullptr, 1)), 47, EC_NODE, {45, 8}},
        {core::adopt<CEvent>(new CEventNodeScene48(2)), 48, EC_NODE, {8}},
        {core::adopt<CEvent>(new CEventNodePressed(nullptr, nullptr)), 52, EC_NODE, {8}},
        {core::adopt<CEvent>(new CEventNodePressedNotify(nullptr, nullptr)), 53, EC_NODE, {52, 8}},
        {core::adopt<CEvent>(new CEventNodeReleased(nullptr, nullptr)), 54, EC_NODE, {8}},
        {core::adopt<CEvent>(new CEventNodeReleasedNotify(nullptr, nullptr)), 55, EC_NODE, {54, 8}},
        {core::adopt<CEvent>(new CEventNodeHovered(nullptr, nullptr)), 56, EC_NODE, {8}},
        {core::adopt<CEvent>(new CEventNodeHoveredNotify(nullptr, nullptr)), 57, EC_NODE, {56, 8}},
        {core::adopt<CEvent>(new CEventNodeUnhovered(nullptr, nullptr)), 58, EC_NODE, {8}},
        {core::adopt<CEvent>(new CEventNodeUnhoveredNotify(nullptr, nullptr)), 59, EC_NODE, {58, 8}},
        {core::adopt<CEvent>(new CEventNodeFocused(nullptr, nullptr)), 60, EC_NODE, {8}},
        {core::adopt<CEvent>(new CEventNodeFocusedNotify(nullptr, nullptr)), 61, EC_NODE, {60, 8}},
        {core::adopt<CEvent>(new CEventNodeUnfocused(nullptr, nullptr)), 62, EC_NODE, {8}},
        {core::adopt<CEvent>(new CEventNodeUnfocusedNotify(nullptr, nullptr)), 63, EC_NODE, {62, 8}},
        {core::adopt<CEvent>(new CEventNodeClicked(nullptr)), 64, EC_NODE, {8}},
        {core::adopt<CEvent>(new CEventNodeClickedNotify(nullptr)), 65, EC_NODE, {64, 8}},
        {core::adopt<CEvent>(new CEventNodeButton(nullptr)), 66, EC_NODE, {8}},
        {core::adopt<CEvent>(new CEventNodeButtonNotify(nullptr)), 67, EC_NODE, {66, 8}},
        {core::adopt<CEvent>(new CEventNodeActionFinished(nullptr, 100, 1)), 75, EC_NODE, {8}},
        {core::adopt<CEvent>(new CEventNodeAnimationStarted(nullptr, core::NameId())), 76, EC_NODE, {8}},
        {core::adopt<CEvent>(new CEventNodeAnimationEnded(nullptr, core::NameId(), 1)), 77, EC_NODE, {8}},
        {core::adopt<CEvent>(new CEventNode78(nullptr, core::NameId())), 78, EC_NODE, {8}},
        {core::adopt<CEvent>(new CEventNodeStateAnimationEnded(nullptr, core::NameId())), 80, EC_NODE, {8}},
        {core::adopt<CEvent>(new CEventNodeStateApplied(nullptr, core::NameId())), 82, EC_NODE, {8}},
        {core::adopt<CEvent>(new CEventNode84(nullptr, core::NameId())), 84, EC_NODE, {8}},
    };
    for (const SEventCase& c : cases)
    {
        // Puts the type id into each failure message, since the same expectations run for every
        // row.
        SCOPED_TRACE(c.typeId);
        EXPECT_EQ(c.typeId, c.event->getTypeId());
        EXPECT_EQ(c.category, c.event->getCategory());
        // The row is taken by reference, so the loop adds no holder of its own.
        EXPECT_EQ(1, c.event->getReferenceCount());
        EXPECT_TRUE(c.event->isKindOf(0));
        EXPECT_TRUE(c.event->isKindOf(c.typeId));
        // Starts at 2 for the kinds every event has, 0 and its own id. Type 46 with ancestors 45
        // and 8 ends at 4, and the scan below must then find exactly 0, 8, 45 and 46.
        s32 expectedKinds = 2;
        for (s32 kind : c.kinds)
        {
            EXPECT_TRUE(c.event->isKindOf(kind)) << kind;
            ++expectedKinds;
        }
        // Nothing else answers true.
        s32 kinds = 0;
        // The bound must stay above every id in the table, the highest now being 84. An id of 100
        // or more would be expected but never counted.
        for (s32 id = 0; id < 100; ++id)
            kinds += c.event->isKindOf(id) ? 1 : 0;
        EXPECT_EQ(expectedKinds, kinds);
    }
}

TEST(EventTest, KeyDownKindsAndPayload)
{
    // Shift and alt are set and control is not, so a constructor that mixed up control with either
    // neighbour would show in the fields below.
    auto key = core::adopt(new CEventInputKeyDown(u'A', 65, 1, 0, 1));
    // The whole chain: its own id, the keyboard and input levels it descends from, and the root 0.
    for (s32 id : {37, 4, 3, 0})
        EXPECT_TRUE(key->isKindOf(id)) << id;
    // Near misses: 38 is the key up event, 5 the mouse branch, and 1 and 2 the parents of the
    // system and flow events.
    for (s32 id : {38, 5, 1, 2})
        EXPECT_FALSE(key->isKindOf(id)) << id;
    EXPECT_EQ(u'A', key->character);
    EXPECT_EQ(65u, key->key);
    EXPECT_EQ(1, key->shift);
    EXPECT_EQ(0, key->control);
    EXPECT_EQ(1, key->alt);
    // A cast to an ancestor type succeeds, a cast to a sibling branch gives null, and a null event
    // gives null instead of being read. The static_cast gives the null pointer an event type.
    EXPECT_NE(nullptr, eventCast<CEventInputKey>(key.get()));
    EXPECT_EQ(nullptr, eventCast<CEventInputMouse>(key.get()));
    EXPECT_EQ(nullptr, eventCast<CEventInputKey>(static_cast<CEvent*>(nullptr)));
}

TEST(EventTest, ClassNamesAreEqualTextsInDifferentStrings)
{
    auto a = core::adopt<CEvent>(new CEventSystemFlowRender());
    auto b = core::adopt<CEvent>(new CEventInputMouseMove(0, 0));
    auto c = core::adopt<CEvent>(new CEventSystemFlowRender());
    // The names have the same text for unrelated classes, so comparing texts can't tell event
    // types apart.
    EXPECT_EQ(a->getClassName(), b->getClassName());
    EXPECT_EQ(a->getClassName(), core::stringw(u"#thisClassName"));
    // Compares addresses, which differ between classes but are shared by two objects of one class.
    // This holds only while getClassName returns a reference to a string kept per class, not a
    // copy.
    EXPECT_NE(&a->getClassName(), &b->getClassName());
    EXPECT_EQ(&a->getClassName(), &c->getClassName());
}
