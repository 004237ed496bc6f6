/*
 * Checks the node factory from both sides: names it lists create objects that report those same
 * names, and names it does not know create nothing. Each test works on a factory of its own and
 * wraps what it creates in core::adopt, which takes over the one reference a new object comes
 * with.
 */
#include <gtest/gtest.h>

#include "engine/core/RefPtr.h"
#include "engine/scene/BaseAction.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/NodeFactory.h"

using namespace ketra;
using namespace ketra::scene;

namespace
{
// The name "other" is the mark by which a test tells, from getName() alone, that this creator made
// the node and not the engine's. The caller adopts the returned reference.
CBaseNode* createOther(const content::SContentRef& ref)
{
    CBaseNode* node = new CBaseNode(ref, nullptr, nullptr);
    node->setName(core::NameId("other"));
    return node;
}
} // namespace

TEST(NodeFactory, EveryRegisteredNameCreatesANodeOfThatClass)
{
    auto factory = core::adopt(new CNodeFactory());
    const core::array<core::stringw> names = factory->getNodeTypeNames();
    ASSERT_GE(names.size(), 2u);
    EXPECT_TRUE(factory->isNodeTypeRegistered(u"BaseNode"));
    EXPECT_TRUE(factory->isNodeTypeRegistered(u"SceneNode"));
    for (const c16* name : {u"TemplateCollectionNode", u"SpriteNode", u"TextNode", u"ControlNode", u"SoundNode",
                          u"ParticleSystemNode", u"NineGridSpriteNode", u"ButtonNode", u"BackButtonNode",
                          u"CheckBoxNode", u"ProgressBarNode", u"SliderNode"})
        EXPECT_TRUE(factory->isNodeTypeRegistered(name));
    // Not named by scene files.
    EXPECT_FALSE(factory->isNodeTypeRegistered(u"SceneManager"));
    EXPECT_FALSE(factory->isNodeTypeRegistered(u"MessageBoxNode"));

    const content::SContentRef ref(nullptr, u"scenes/Menu.kscn");
    for (u32 i = 0; i < names.size(); ++i)
    {
        if (i > 0)
        {
            // The comparison is strict, so it also proves that no name is listed twice.
            EXPECT_TRUE(names[i - 1] < names[i]); // map order of the texts
        }
        auto node = core::adopt(factory->createNode(names[i], ref));
        ASSERT_NE(node, nullptr) << i;
        EXPECT_EQ(node->getClassName(), names[i]);
        EXPECT_EQ(node->getTypeName(), names[i]);
        EXPECT_EQ(node->getContentRef(), ref);
        EXPECT_EQ(node->getParent(), nullptr);
        EXPECT_EQ(node->getSceneManager(), nullptr);
        // A count of one means the holder owns the only reference: neither the factory nor a
        // parent kept another.
        EXPECT_EQ(node->getReferenceCount(), 1);
    }
}

TEST(NodeFactory, ActionsAreCreatedByTheirNames)
{
    auto factory = core::adopt(new CNodeFactory());
    for (const c16* name : {u"KeyFrame", u"SetProps", u"SetStates"})
    {
        auto action = core::adopt(factory->createAction(name, content::SContentRef()));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->getClassName(), core::stringw(name));
        EXPECT_EQ(action->getReferenceCount(), 1);
    }
}

TEST(NodeFactory, UnknownNamesGiveNullAndTheFirstCreatorStays)
{
    auto factory = core::adopt(new CNodeFactory());
    const content::SContentRef ref;
    // Names match exactly: other case, a trailing blank or a missing "Node" makes an unknown name.
    for (const c16* unknown : {u"basenode", u"BaseNode ", u"", u"GResourceNode", u"Base"})
        EXPECT_EQ(factory->createNode(unknown, ref), nullptr);
    EXPECT_EQ(factory->createAction(u"Base", ref), nullptr);
    EXPECT_EQ(factory->createAction(u"keyframe", ref), nullptr);
    // Node names mean nothing to createAction, although the same factory creates both kinds.
    EXPECT_EQ(factory->createAction(u"BaseNode", ref), nullptr);

    // The engine's creator stays; a new name is added.
    factory->registerNodeType(u"BaseNode", &createOther);
    factory->registerNodeType(u"GOtherNode", &createOther);
    // A null creator is not entered, so the name stays unregistered.
    factory->registerNodeType(u"GNothing", nullptr);
    EXPECT_FALSE(factory->isNodeTypeRegistered(u"GNothing"));
    auto engineNode = core::adopt<CBaseNode>(factory->createNode(u"BaseNode", ref));
    ASSERT_NE(engineNode.get(), nullptr);
    // An empty name shows that createOther did not replace the engine's creator, which leaves
    // nodes unnamed.
    EXPECT_TRUE(engineNode->getName().isEmpty());
    engineNode.reset();
    auto gameNode = core::adopt<CBaseNode>(factory->createNode(u"GOtherNode", ref));
    ASSERT_NE(gameNode.get(), nullptr);
    EXPECT_EQ(gameNode->getName(), core::NameId("other"));
}
