#include <gtest/gtest.h>

#include "engine/core/RefPtr.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"

using namespace ketra;
using namespace ketra::scene;

namespace
{
CBaseNode* newNode()
{
    return new CBaseNode(content::SContentRef(), nullptr, nullptr);
}
} // namespace

// Removing a child, one at a time or all at once, takes its whole subtree
// out of the scene manager: a grandchild that outlives the removal keeps no
// manager or scene that may be gone.
TEST(NodeRemoval, TheWholeSubtreeLeavesTheSceneManager)
{
    struct Case
    {
        const char* name;
        void (*remove)(CBaseNode* parent, CBaseNode* child);
    };
    const Case cases[] = {
        {"removeChild", [](CBaseNode* parent, CBaseNode* child) { EXPECT_TRUE(parent->removeChild(child)); }},
        {"removeAllChildren", [](CBaseNode* parent, CBaseNode*) { parent->removeAllChildren(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto manager = core::adopt(new CSceneManager(content::SContentRef(), nullptr, nullptr));
        auto scene = core::adopt(new CSceneNode(content::SContentRef(), nullptr, nullptr));
        auto parent = core::adopt(newNode());
        auto child = core::adopt(newNode());
        auto grandchild = core::adopt(newNode());
        auto greatGrandchild = core::adopt(newNode());
        grandchild->addChild(greatGrandchild.get());
        child->addChild(grandchild.get());
        parent->addChild(child.get());
        scene->addChild(parent.get());
        manager->setScene(scene.get());
        ASSERT_EQ(greatGrandchild->getSceneManager(), manager.get());

        c.remove(parent.get(), child.get());
        EXPECT_EQ(child->getParent(), nullptr);
        for (CBaseNode* node : {child.get(), grandchild.get(), greatGrandchild.get()})
        {
            EXPECT_EQ(node->getSceneManager(), nullptr);
            EXPECT_EQ(node->getScene(), nullptr);
        }
        // The parent stays in the scene.
        EXPECT_EQ(parent->getSceneManager(), manager.get());
        EXPECT_EQ(child->getReferenceCount(), 1);
        manager->setScene(nullptr);
    }
}
