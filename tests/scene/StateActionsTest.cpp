/*
 * Tests how named states on scene nodes run their start, main and end actions, and how those
 * states behave when nodes are cloned. Most tests build a state from an XML string, play it by
 * name, move time forward where needed, then read the node's properties and its event log. The
 * later tests edit the stored values of a state in place to show which copies hold values of their
 * own. The last one works on a single action without a node, reading XML into its property
 * container.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/PropertyContainer.h"
#include "engine/core/PropertyDataValues.h"
#include "tests/scene/AnimationTestSupport.h"

using namespace ketra;
using namespace ketra::scene;
using namespace ketra::scene::test;

namespace
{
using StateActions = AnimationFixture;

// Hiding the node serves as the visible trace of end actions: a node that is still visible has not
// run them yet.
const char* kHideAtEnd = "<EndAnimator Type=\"SetProps\"><bool Name=\"Visible\" Value=\"false\"/></EndAnimator>";
} // namespace

// With only start and end actions there is nothing to wait for, so the state logs both its start
// and its end before playState returns. The end actions are a separate step that runs when stop is
// called, even though the state has already ended by then.
TEST_F(StateActions, StateWithoutMainActionsEndsInsidePlayAndAppliesEndActionsOnStop)
{
    CActionAnimator* state = addStateFromXml(
        node, std::string("<State Name=\"Flash\">") +
                  "<StartAnimator Type=\"SetProps\"><color Name=\"TintColor\" Value=\"ff00ff00\"/>"
                  "<vector3d Name=\"Scale\" Value=\"2,3,1\"/></StartAnimator>" +
                  kHideAtEnd + "</State>");
    node->playState(core::NameId("Flash"));
    EXPECT_EQ(node->getTintColor().color, 0xFF00FF00u);
    EXPECT_FLOAT_EQ(node->getScale().y, 3.0f);
    // Both entries are expected without a single advance call, and the same list is compared again
    // after stop to catch a duplicate end.
    const std::vector<SAnimationEvent> ended = {{76, 0, "Flash"}, {77, 0, "Flash"}};
    EXPECT_EQ(node->events, ended);
    EXPECT_TRUE(node->isVisible()) << "end actions wait for stop";

    state->stop(false);
    EXPECT_FALSE(node->isVisible());
    EXPECT_EQ(node->events, ended) << "an ended state reports no second end";
}

// The same kinds of instant action behave differently as main actions. They apply as soon as the
// state plays, but they never report an end, so the state holds until it is stopped from outside.
TEST_F(StateActions, InstantActionsAsMainActionsApplyAtStartAndNeverEnd)
{
    CBaseNode* a = new CAnimLogNode(node, "a");
    CActionAnimator* state = addStateFromXml(
        node, std::string("<State Name=\"Hold\">") +
                  "<Animator Type=\"SetProps\"><vector3d Name=\"Position\" Value=\"7,8,0\"/></Animator>"
                  "<Animator Type=\"SetStates\"><State Name=\"Lit\" Children=\"a\"/></Animator>" +
                  kHideAtEnd + "</State>");
    // This state is added to the child after the state that names it has been built, so the name
    // has to be resolved when Hold plays, not when its XML is read.
    addStateFromXml(a, "<State Name=\"Lit\"><StartAnimator Type=\"SetProps\">"
                       "<color Name=\"TintColor\" Value=\"ff112233\"/></StartAnimator></State>");
    node->playState(core::NameId("Hold"));
    EXPECT_FLOAT_EQ(node->getPosition().x, 7.0f);
    EXPECT_EQ(a->getTintColor().color, 0xFF112233u);
    // The scheduler gets two steps in which it could end the state. Afterwards the state must
    // still run although its first action is no longer attached, so being detached does not count
    // as having ended.
    advance(100);
    advance(100);
    EXPECT_TRUE(state->isRunning());
    EXPECT_EQ(node->events.size(), 1u) << "only the start: no action reports an end";
    EXPECT_TRUE(node->isVisible());
    EXPECT_FALSE(state->getActions()[0]->isAttached()) << "the scheduler dropped the instant action";

    // seek without apply changes nothing.
    node->setPosition(core::vector3df(0.0f, 0.0f, 0.0f));
    // Position and tint are both moved away from what the state sets, so any return to the old
    // values can only come from seek.
    a->setTintColor(video::SColor(0u));
    state->seek(0.0f, false);
    EXPECT_FLOAT_EQ(node->getPosition().x, 0.0f);
    EXPECT_EQ(a->getTintColor().color, 0u);
    state->seek(0.0f, true);
    EXPECT_FLOAT_EQ(node->getPosition().x, 7.0f);

    // Unlike the state in the previous test, this one is still running here, so stop does end it
    // and returns true. The logged end then carries 1 as its second value, where a state that
    // ended by itself carries 0.
    EXPECT_TRUE(state->stop(false));
    EXPECT_FALSE(node->isVisible());
    EXPECT_EQ(node->events.back(), (SAnimationEvent{77, 1, "Hold"}));
}

// Checks which nodes a SetStates action reaches, by giving four nodes the same state and comparing
// which of them changed tint.
TEST_F(StateActions, SetStatesSetsOnTheNodeOrPlaysOnNamedDescendants)
{
    // node -> a, b, c; b -> d.  Every one of them can light up.
    CBaseNode* a = new CAnimLogNode(node, "a");
    CBaseNode* b = new CAnimLogNode(node, "b");
    CBaseNode* c = new CAnimLogNode(node, "c");
    CBaseNode* d = new CAnimLogNode(b, "d");
    for (CBaseNode* n : {a, b, c, d})
        addStateFromXml(n, "<State Name=\"Lit\"><StartAnimator Type=\"SetProps\">"
                           "<color Name=\"TintColor\" Value=\"ff0000ff\"/></StartAnimator></State>");
    // The full colour value is compared. The opaque white written by reset differs from it, so a
    // tint left over from an earlier case cannot pass as lit.
    auto lit = [](CBaseNode* n) { return n->getTintColor().color == 0xFF0000FFu; };
    auto reset = [&] {
        for (CBaseNode* n : {a, b, c, d})
            n->setTintColor(video::SColor(0xFFFFFFFFu));
    };

    struct SCase
    {
        // The SetStates child element placed into the Go state for this case.
        const char* entry;
        // Expected results in the order a, b, c, d.
        std::vector<bool> litABCD;
    };
    // In the first two cases d stays unlit because it is a child of b, not of the node. The third
    // list splits at the semicolons into a, d and blank pieces; d is found although it sits one
    // level deeper, and its parent b is not lit on the way. An unknown child name or an empty
    // state name lights nothing.
    const std::vector<SCase> cases = {
        // Without children the state is set on the node: its children play it.
        {"<State Name=\"Lit\"/>", {true, true, true, false}},
        {"<State Name=\"Lit\" Children=\"\"/>", {true, true, true, false}},
        // Named descendants at any depth, names trimmed, empty pieces skipped.
        {"<State Name=\"Lit\" Children=\" a ;\td\n; ;\"/>", {true, false, false, true}},
        {"<State Name=\"Lit\" Children=\"nobody\"/>", {false, false, false, false}},
        {"<State Name=\"\" Children=\"a\"/>", {false, false, false, false}},
    };
    for (const SCase& testCase : cases)
    {
        SCOPED_TRACE(testCase.entry);
        reset();
        // Each case adds a state with the same name, Go, so the earlier one has to be gone before
        // the new one is played. The Lit states belong to the other nodes and stay in place.
        node->clearStates();
        addStateFromXml(node, std::string("<State Name=\"Go\"><StartAnimator Type=\"SetStates\">") + testCase.entry +
                                  "</StartAnimator></State>");
        node->playState(core::NameId("Go"));
        // All four flags are compared at once, so a node lit by mistake fails the case just as a
        // missing one does.
        EXPECT_EQ((std::vector<bool>{lit(a), lit(b), lit(c), lit(d)}), testCase.litABCD);
    }
}

TEST_F(StateActions, RemovingAndCloningActions)
{
    // Slide moves x from 0 to 100 over 100 time units. Wait changes no property and lasts 500,
    // which keeps the state running once Slide has been removed.
    CActionAnimator* state = addStateFromXml(
        node, "<State Name=\"Move\"><Animator Type=\"KeyFrame\" Name=\"Slide\"><Properties>"
              "<vector3d Name=\"Position\" Value=\"0,0,0\"/></Properties><KeyFrame t=\"0\" Value0=\"0,0,0\"/>"
              "<KeyFrame t=\"100\" i=\"0\" Value0=\"100,0,0\"/></Animator>"
              "<Animator Type=\"KeyFrame\" Name=\"Wait\"><KeyFrame t=\"0\"/><KeyFrame t=\"500\"/></Animator>"
              "</State>");
    CBaseAction* slide = state->findAction(core::NameId("Slide"));
    ASSERT_NE(slide, nullptr);
    // Main and start actions are looked up separately, so a main action is not found among the
    // start actions.
    EXPECT_EQ(state->findStartAction(core::NameId("Slide")), nullptr);
    EXPECT_EQ(slide->getNode(), node);

    // A copied node carries a copy of the state, bound to the copy.
    CBaseNode* copy = node->clone(scene.get(), nullptr);
    CActionAnimator* copiedState =
        dynamic_cast<CActionAnimator*>(copy->getStateAnimator(core::NameId("Move")));
    ASSERT_NE(copiedState, nullptr);
    ASSERT_EQ(copiedState->getActions().size(), 2u);
    EXPECT_EQ(copiedState->getActions()[0]->getNode(), copy);
    copy->playState(core::NameId("Move"));
    // Half of Slide's 100 units gives x = 50 on the copy. The original has not been played yet and
    // must not move along.
    advance(50);
    EXPECT_FLOAT_EQ(copy->getPosition().x, 50.0f);
    EXPECT_FLOAT_EQ(x(), 0.0f);

    // Removing a running main action reports its end to the state.
    node->playState(core::NameId("Move"));
    EXPECT_EQ(state->getRunningCount(), 2u);
    // This extra reference keeps the action alive after the state lets go of it, so the checks on
    // the raw pointer below stay valid until the reset.
    auto removed = core::share(slide);
    EXPECT_TRUE(state->removeAction(slide));
    EXPECT_EQ(state->getRunningCount(), 1u);
    EXPECT_EQ(slide->getNode(), nullptr);
    EXPECT_EQ(slide->getListener(), nullptr);
    EXPECT_FALSE(slide->isAttached());
    // The action no longer belongs to the state, so a second removal finds nothing and returns
    // false.
    EXPECT_FALSE(state->removeAction(slide));
    removed.reset();
    // Wait alone now decides the end. After its 500 units the state ends by itself, hence the 0 in
    // the event.
    advance(500);
    EXPECT_EQ(node->events.back(), (SAnimationEvent{77, 0, "Move"}));
}

namespace
{
// The values of the first start action of the node's state.
CPropertyContainer* startValues(CBaseNode* node, const char* state)
{
    // Gives the container the action itself uses, not a copy, so callers can edit a state in
    // place. The result is null if the state is missing, has no start actions, or starts with
    // another kind of action.
    auto* animator = dynamic_cast<CActionAnimator*>(node->getStateAnimator(core::NameId(state)));
    if (!animator || animator->getStartActions().empty())
        return nullptr;
    auto* action = dynamic_cast<CSetPropsAction*>(animator->getStartActions()[0].get());
    return action ? action->getProperties() : nullptr;
}

// Really plays the state, so the node keeps the new tint afterwards.
u32 tintAfter(CBaseNode* node, const char* state)
{
    node->playState(core::NameId(state));
    return node->getTintColor().color;
}
} // namespace

TEST_F(StateActions, CopiedStatesChangeOnlyTheNodeWhoseStatesChanged)
{
    // Two states keep the checks apart: Red is changed on a copy, Blue on the original.
    addStateFromXml(node, "<State Name=\"Red\"><StartAnimator Type=\"SetProps\">"
                          "<color Name=\"TintColor\" Value=\"ffff0000\"/></StartAnimator></State>");
    addStateFromXml(node, "<State Name=\"Blue\"><StartAnimator Type=\"SetProps\">"
                          "<color Name=\"TintColor\" Value=\"ff0000ff\"/></StartAnimator></State>");
    CBaseNode* a = node->clone(scene.get(), nullptr);
    CBaseNode* b = node->clone(scene.get(), nullptr);
    ASSERT_EQ(a->getStateCount(), 2u);
    ASSERT_EQ(b->getStateCount(), 2u);

    // A copy's state is its own, bound to it.
    CAnimator* aRed = a->getStateAnimator(core::NameId("Red"));
    ASSERT_NE(aRed, nullptr);
    EXPECT_EQ(aRed->getNode(), a);
    EXPECT_NE(aRed, b->getStateAnimator(core::NameId("Red")));
    EXPECT_NE(aRed, node->getStateAnimator(core::NameId("Red")));

    // A copy that changes its state changes nobody else's.
    startValues(a, "Red")->set("TintColor", CPropertyDataColor::create(video::SColor(0xff00ff00u)));
    EXPECT_EQ(tintAfter(a, "Red"), 0xff00ff00u);
    EXPECT_EQ(tintAfter(b, "Red"), 0xffff0000u);
    EXPECT_EQ(tintAfter(node, "Red"), 0xffff0000u);
    // Copies of that copy take the state as it is now.
    CBaseNode* fromA = a->clone(scene.get(), nullptr);
    EXPECT_EQ(tintAfter(fromA, "Red"), 0xff00ff00u);

    // A change of the original in place reaches the copies made after it,
    // not those made before.
    static_cast<CPropertyDataColor*>(startValues(node, "Blue")->peekByIndex(0))->value = video::SColor(0xffffff00u);
    // One copy is taken straight from the changed original and one from that copy, so the new
    // value must survive two rounds of cloning. The copies a, b and fromA date from before the
    // change and keep ff0000ff.
    CBaseNode* c = node->clone(scene.get(), nullptr);
    CBaseNode* fromC = c->clone(scene.get(), nullptr);
    EXPECT_EQ(tintAfter(c, "Blue"), 0xffffff00u);
    EXPECT_EQ(tintAfter(fromC, "Blue"), 0xffffff00u);
    EXPECT_EQ(tintAfter(b, "Blue"), 0xff0000ffu);
    EXPECT_EQ(tintAfter(a, "Blue"), 0xff0000ffu);
    EXPECT_EQ(tintAfter(fromA, "Blue"), 0xff0000ffu);

    // Every copy lists the states in the original's order, each its own.
    for (CBaseNode* copy : {a, b, c, fromA, fromC})
    {
        const auto& states = copy->getStates();
        ASSERT_EQ(states.size(), 2u);
        // Both state lists are walked in step: keys must match pair by pair, while the animators
        // must be different objects, bound to the copy.
        auto original = node->getStates().begin();
        for (auto it = states.begin(); it != states.end(); ++it, ++original)
        {
            EXPECT_EQ(it->getKey(), original->getKey());
            EXPECT_EQ(it->getValue()->getNode(), copy);
            EXPECT_NE(it->getValue(), original->getValue());
        }
    }
}

TEST_F(StateActions, CopiesTakeEveryBitOfTheValuesTheOriginalHoldsWhenCopied)
{
    // Changes the equality of the value classes does not see.
    struct SCase
    {
        const char* value;
        // Edits the original's stored value in place; seen then tells from a node's properties
        // whether it played the edited value.
        void (*change)(IPropertyData*);
        bool (*seen)(const CBaseNode*);
    };
    // In the first case -0.0 compares equal to 0.0, so only the sign bit shows the change. In the
    // last, ff000000 and ff000001 differ in a single bit.
    const SCase cases[] = {
        {"<vector3d Name=\"Position\" Value=\"0,5,0\"/>",
         [](IPropertyData* v) { static_cast<CPropertyDataVector3d*>(v)->value.x = -0.0f; },
         [](const CBaseNode* n) { return std::signbit(n->getPosition().x); }},
        {"<bool Name=\"Visible\" Value=\"true\"/>",
         [](IPropertyData* v) { static_cast<CPropertyDataBool*>(v)->value = false; },
         [](const CBaseNode* n) { return !n->isVisible(); }},
        {"<color Name=\"TintColor\" Value=\"ff000000\"/>",
         [](IPropertyData* v) { static_cast<CPropertyDataColor*>(v)->value = video::SColor(0xff000001u); },
         [](const CBaseNode* n) { return n->getTintColor().color == 0xff000001u; }},
    };
    for (const SCase& one : cases)
    {
        SCOPED_TRACE(one.value);
        auto original = core::adopt(new CAnimLogNode(nullptr, "Original"));
        addStateFromXml(original.get(), std::string("<State Name=\"S\"><StartAnimator Type=\"SetProps\">") + one.value +
                                            "</StartAnimator></State>");
        // One clone is taken on each side of the change, and both are played only after it. A
        // clone still sharing its value with the original would therefore show the change in the
        // earlier copy too.
        auto before = core::adopt(original->clone(nullptr, nullptr));
        one.change(startValues(original.get(), "S")->peekByIndex(0));
        auto after = core::adopt(original->clone(nullptr, nullptr));
        before->playState(core::NameId("S"));
        after->playState(core::NameId("S"));
        EXPECT_FALSE(one.seen(before.get()));
        EXPECT_TRUE(one.seen(after.get()));
    }
}

// Reading values into a SetProps action replaces what it held; values it
// shares with someone else stay as they were, and its own container is
// emptied first, read again or not.
TEST_F(StateActions, ReadingSetPropsValuesLeavesSharedValuesAlone)
{
    const std::string xml = "<StartAnimator Type=\"SetProps\"><int Name=\"NodeLayout\" Value=\"3\"/>"
                            "<bool Name=\"Visible\" Value=\"false\"/></StartAnimator>";
    const core::stringw elementName(u"StartAnimator");
    auto shared = core::adopt(new CPropertyContainer);
    // This entry is the marker: it must still be the only one in the shared container after the
    // action has read its XML.
    shared->setInt("Kept", 1);
    auto action = core::adopt(new CSetPropsAction);
    action->setProperties(shared.get());
    auto reader = core::adopt<io::IXmlReader>(xmlReaderOn(xml));
    ASSERT_TRUE(action->deserialize(reader.get(), nullptr, elementName));
    EXPECT_EQ(shared->getCount(), 1u);
    EXPECT_EQ(shared->getInt("Kept"), 1);
    // The action has to switch to a container of its own before it stores anything. Writing into
    // the shared one would have left three entries there instead of one.
    ASSERT_NE(action->getProperties(), shared.get());
    EXPECT_EQ(action->getProperties()->getCount(), 2u);
    EXPECT_EQ(action->getProperties()->getInt("NodeLayout"), 3);

    // Read again into its own values: the earlier ones go.
    reader = core::adopt<io::IXmlReader>(xmlReaderOn("<StartAnimator Type=\"SetProps\">"
                                                     "<float Name=\"Alpha\" Value=\"0.5\"/></StartAnimator>"));
    ASSERT_TRUE(action->deserialize(reader.get(), nullptr, elementName));
    // One entry, not three: the two values from the first read are dropped before the new one is
    // stored.
    EXPECT_EQ(action->getProperties()->getCount(), 1u);
    EXPECT_FALSE(action->getProperties()->contains("NodeLayout"));
    EXPECT_EQ(action->getProperties()->getFloat("Alpha"), 0.5f);
    // Without a reader the call fails, yet the old values are cleared all the same. The container
    // itself remains, empty, so Alpha is gone but getProperties does not return null.
    EXPECT_FALSE(action->deserialize(nullptr, nullptr, elementName));
    ASSERT_NE(action->getProperties(), nullptr);
    EXPECT_EQ(action->getProperties()->getCount(), 0u);
}
