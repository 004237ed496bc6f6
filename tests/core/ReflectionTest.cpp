/*
 * Checks type ids with downcasts, property lists and event maps on a small family of node classes
 * built with the KETRA macros. CNodeA is the root, CNodeB adds properties and handlers, and the
 * other classes cover inheriting without additions, sibling types, a second base and a virtual
 * base. Events go in through onEvent, which picks a handler by the event's type id, and the
 * handlers leave a tag in a shared trace text. The tests compare that trace, along with list
 * contents and addresses, to see what is inherited, replaced or shared.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/EventHandler.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Reflection.h"

using namespace ketra;
using namespace ketra::core;

namespace
{
// Handlers append their tag here, so the text shows which ones ran and in what order. It has to be
// cleared before a group of calls whose trace is compared.
std::string g_trace;

class CPing : public CEvent
{
    // This id is the key under which the event maps below register their handlers; the 42 there
    // must match it.
    KETRA_EVENT_CLASS(42, CEvent)
public:
    CPing() : CEvent(EC_NODE) {}
};

class CPong : public CEvent
{
    KETRA_EVENT_CLASS(43, CEvent)
public:
    CPong() : CEvent(EC_NODE) {}
};

// Derived event class: must not reach the entry of its parent's id.
class CLoudPing : public CPing
{
    KETRA_EVENT_CLASS(44, CPing)
};

class CPress : public CEvent
{
    KETRA_EVENT_CLASS(56, CEvent)
public:
    CPress() : CEvent(EC_NODE) {}
};

// Fills the setter slot of the property entries; the tests look at names and positions and set no
// values.
void noSet(IObjectWithProperties*, const PropertyDataPtr&) {}

class CNodeA : public IObjectWithProperties, public IEventHandler
{
    KETRA_TYPE_IDENTITY_ROOT(0, u"BaseNode", u"BaseNode")
    KETRA_DECLARE_PROPERTIES()
    KETRA_DECLARE_EVENT_MAP()
public:
    // CNodeB does not override this; it registers onPingB under the same id, so the change happens
    // in the map and not through virtual dispatch.
    virtual bool onPing(CPing*)
    {
        g_trace += "A.ping ";
        return true;
    }
    bool onPong(CPong*)
    {
        g_trace += "A.pong ";
        return pongResult;
    }
    // The answer onPong gives. Set to false, the handler still runs but the event counts as not
    // taken.
    bool pongResult = true;
};

KETRA_PROPERTIES_BEGIN(CNodeA, IObjectWithProperties)
KETRA_PROPERTY("Name", &noSet, nullptr)
KETRA_PROPERTY("Visible", &noSet, nullptr)
KETRA_PROPERTIES_END()

KETRA_EVENT_MAP_BEGIN(CNodeA, EventMapRoot)
KETRA_EVENT_HANDLER(42, &ThisClass::onPing)
KETRA_EVENT_HANDLER(43, &ThisClass::onPong)
KETRA_EVENT_MAP_END()

class CNodeB : public CNodeA
{
    KETRA_NODE_TYPE_IDENTITY(5, CNodeA, u"ControlNode")
    KETRA_DECLARE_PROPERTIES()
    KETRA_DECLARE_EVENT_MAP()
public:
    bool onPingB(CPing*)
    {
        g_trace += "B.ping ";
        return true;
    }
    bool onPress(CPress*)
    {
        g_trace += "B.press ";
        return true;
    }
};

// Base entries come first, so the full list reads Name, Visible, Enabled, Name. A search for Name
// therefore ends at index 0, the entry of CNodeA.
KETRA_PROPERTIES_BEGIN(CNodeB, CNodeA)
KETRA_PROPERTY("Enabled", &noSet, nullptr)
KETRA_PROPERTY("Name", &noSet, nullptr) // shadowed: the first match wins
KETRA_PROPERTIES_END()

KETRA_EVENT_MAP_BEGIN(CNodeB, CNodeA)
KETRA_EVENT_HANDLER(56, &ThisClass::onPress)
KETRA_EVENT_HANDLER(42, &ThisClass::onPingB)
KETRA_EVENT_MAP_END()

// A class without own properties or handlers still answers its own id.
class CNodeC : public CNodeB
{
    // With no property or event macros here, the static getters are those inherited from CNodeB
    // and return the very same list and map.
    KETRA_NODE_TYPE_IDENTITY(6, CNodeB, u"SceneNode")
};

// A sibling of CNodeB: both share id 0 through CNodeA, but neither has the other's id, which is
// what the failing casts rely on.
class CUnrelated : public CNodeA
{
    KETRA_NODE_TYPE_IDENTITY(9, CNodeA, u"ButtonNode")
};

// A class whose first base is not reflected: the cast adjusts the pointer.
struct STaskPart
{
    virtual ~STaskPart() = default;
    int period = 30;
};

class CGameNode : public STaskPart, public CNodeB
{
    // Answers for itself and then as CNodeB.
    KETRA_NODE_TYPE_IDENTITY(1100, CNodeB, u"GameNode")
};

// Reflected root reached through a virtual base: the cast falls back to a
// checked dynamic cast.
struct SVirtualRoot
{
    KETRA_TYPE_IDENTITY_ROOT(0, u"none", u"SVirtualRoot")
    virtual ~SVirtualRoot() = default;
};

// C++ does not allow a static_cast from a virtual base down to a derived class, so this pair
// cannot use the plain downcast.
struct SVirtualLeaf : virtual SVirtualRoot
{
    KETRA_TYPE_IDENTITY(3, SVirtualRoot, u"leaf", u"SVirtualLeaf")
};
} // namespace

TEST(Reflection, TypeIdentityAndCheckedCasts)
{
    auto held = core::adopt(new CNodeC());
    CNodeC* scene = held.get();
    auto control = core::adopt(new CNodeB());
    auto other = core::adopt(new CUnrelated());
    auto game = core::adopt(new CGameNode());

    // The ids are asked along the chain of bases: 6 for the class itself, 5 for CNodeB and 0 for
    // the root. 9 belongs to a sibling branch and is not found.
    EXPECT_TRUE(scene->isOfType(6) && scene->isOfType(5) && scene->isOfType(0));
    EXPECT_FALSE(scene->isOfType(9));
    EXPECT_EQ(scene->getTypeId(), 6);
    EXPECT_EQ(CNodeC::staticTypeId(), 6);
    EXPECT_EQ(scene->getTypeName(), u"SceneNode");
    EXPECT_EQ(scene->getClassName(), u"SceneNode");
    // The temporary is a second object, so equal addresses mean the name belongs to the class and
    // not to the instance.
    EXPECT_EQ(&scene->getTypeName(), &CNodeC().getTypeName()) << "one static name per class";

    CNodeA* asBase = scene;
    EXPECT_EQ(scene::nodeCast<CNodeB>(asBase), static_cast<CNodeB*>(scene));
    EXPECT_EQ(scene::nodeCast<CNodeC>(static_cast<CNodeA*>(control.get())), nullptr);
    EXPECT_EQ(scene::nodeCast<CUnrelated>(asBase), nullptr) << "unrelated type id";
    EXPECT_EQ(scene::nodeCast<CNodeB>(static_cast<CNodeA*>(nullptr)), nullptr);
    EXPECT_TRUE(scene::nodeIs<CNodeA>(static_cast<CNodeA*>(other.get())));
    EXPECT_FALSE(scene::nodeIs<CNodeB>(static_cast<CNodeA*>(other.get())));

    CNodeA* gameBase = game.get();
    CGameNode* back = scene::nodeCast<CGameNode>(gameBase);
    ASSERT_EQ(back, game.get()) << "pointer adjusted back to the start of the object";
    EXPECT_EQ(back->period, 30);
    // The two addresses differ because STaskPart lies in front; if they were equal, the cast back
    // would show nothing about pointer adjustment.
    EXPECT_NE(static_cast<void*>(gameBase), static_cast<void*>(game.get()));
    EXPECT_TRUE(game->isOfType(5));

    SVirtualLeaf leaf;
    SVirtualRoot* root = &leaf;
    EXPECT_EQ(reflectCast<SVirtualLeaf>(root), &leaf);
    const SVirtualRoot plain;
    EXPECT_EQ(reflectCast<SVirtualLeaf>(&plain), nullptr);
    EXPECT_EQ(plain.getTypeName(), u"none");
    EXPECT_EQ(leaf.getClassName(), u"SVirtualLeaf");

    held.reset();
    control.reset();
    other.reset();
}

TEST(Reflection, DescriptorListsInheritBaseEntriesFirst)
{
    const PropertyDescriptorList& a = CNodeA::getStaticPropertyDescriptors();
    const PropertyDescriptorList& b = CNodeB::getStaticPropertyDescriptors();
    const PropertyDescriptorList& c = CNodeC::getStaticPropertyDescriptors();

    EXPECT_TRUE(IObjectWithProperties::getStaticPropertyDescriptors().empty());
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 4u);
    const char* expected[] = {"Name", "Visible", "Enabled", "Name"};
    for (u32 i = 0; i < b.size(); ++i)
        EXPECT_EQ(b[i].name, expected[i]);
    EXPECT_EQ(a[0].name, "Name");
    EXPECT_EQ(a[1].name, "Visible") << "the derived entries did not leak into the base list";

    // Addresses are compared from here on, since two lists with equal contents would not show that
    // one list is shared.
    EXPECT_EQ(&CNodeB::getStaticPropertyDescriptors(), &b) << "built once";
    EXPECT_EQ(&c, &b) << "a class without own properties uses its base's list";

    auto node = core::adopt(new CNodeC());
    EXPECT_EQ(&node->getPropertyDescriptors(), &b);
    EXPECT_EQ(node->findProperty("Name"), 0);
    EXPECT_EQ(node->findProperty("Enabled"), 2);
    EXPECT_EQ(node->findProperty("enabled"), -1) << "case counts";
    EXPECT_EQ(node->findProperty("Nam"), -1) << "whole names only";
    EXPECT_EQ(findPropertyDescriptor(b, static_cast<const c8*>(nullptr)), -1);
}

TEST(Reflection, EventMapsInheritAndOverrideWithoutLeaking)
{
    const EventHandlerMap& a = CNodeA::getEventHandlerMap();
    const EventHandlerMap& b = CNodeB::getEventHandlerMap();
    EXPECT_EQ(a.size(), 2u);
    // Two inherited entries and the new id 56 make three; id 42 replaces the inherited entry, or
    // there would be four.
    EXPECT_EQ(b.size(), 3u);
    EXPECT_NE(findEventHandler(a, 42), findEventHandler(b, 42)) << "B replaced the entry in its own map";
    EXPECT_EQ(findEventHandler(a, 43), findEventHandler(b, 43));
    EXPECT_EQ(findEventHandler(a, 56), nullptr);
    EXPECT_EQ(&CNodeC::getEventHandlerMap(), &b);
    EXPECT_EQ(&CNodeB::getEventHandlerMap(), &b);

    auto baseNode = core::adopt(new CNodeA());
    auto derived = core::adopt(new CNodeB());
    auto ping = core::adopt(new CPing());
    auto pong = core::adopt(new CPong());
    auto press = core::adopt(new CPress());
    auto loud = core::adopt(new CLoudPing());

    g_trace.clear();
    EXPECT_TRUE(baseNode->onEvent(ping.get()));
    EXPECT_TRUE(derived->onEvent(ping.get()));
    EXPECT_TRUE(derived->onEvent(pong.get()));
    EXPECT_TRUE(derived->onEvent(press.get()));
    EXPECT_FALSE(baseNode->onEvent(press.get())) << "no entry: not taken";
    EXPECT_FALSE(derived->onEvent(loud.get())) << "exact type id only";
    EXPECT_FALSE(derived->onEvent(nullptr));
    derived->pongResult = false;
    EXPECT_FALSE(derived->onEvent(pong.get())) << "the handler's answer is the result";
    EXPECT_EQ(g_trace, "A.ping B.ping A.pong B.press A.pong ");

    // A post-handler is asked only when the class did not take the event.
    auto post = core::adopt(new CNodeA());
    derived->addPostHandler(post.get());
    g_trace.clear();
    EXPECT_TRUE(derived->onEvent(ping.get()));
    // derived still has pongResult set to false, so it writes the first A.pong and declines. The
    // event then goes to post, whose own pongResult is true, and the second A.pong comes from
    // there.
    EXPECT_TRUE(derived->onEvent(pong.get()));
    EXPECT_EQ(g_trace, "B.ping A.pong A.pong ");
    derived->removePostHandler(post.get());
}
