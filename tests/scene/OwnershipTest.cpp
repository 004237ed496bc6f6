#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "engine/core/RefPtr.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"

using namespace ketra;
using namespace ketra::scene;

namespace
{
int g_liveNodes = 0;

// A node that counts the nodes of its class alive.
class CCountedNode : public CBaseNode
{
public:
    CCountedNode() : CBaseNode(content::SContentRef(), nullptr, nullptr) { ++g_liveNodes; }
    ~CCountedNode() override { --g_liveNodes; }
};

class CCountedScene : public CSceneNode
{
public:
    CCountedScene() : CSceneNode(content::SContentRef(), nullptr, nullptr) { ++g_liveNodes; }
    ~CCountedScene() override { --g_liveNodes; }
};

// A test body as the fixtures now write it: every object in a holder, then
// an assertion fails halfway and the body returns early.
void failHalfway()
{
    auto manager = core::adopt(new CSceneManager(content::SContentRef(), nullptr, nullptr));
    auto scene = core::adopt(new CCountedScene());
    auto child = core::adopt(new CCountedNode());
    auto grandchild = core::adopt(new CCountedNode());
    child->addChild(grandchild.get());
    scene->addChild(child.get());
    manager->setScene(scene.get());
    ASSERT_EQ(g_liveNodes, 0) << "fails on purpose";
    manager->setScene(nullptr); // not reached
}
} // namespace

// The assertion fails, the body is left, and still every node is gone: the
// leak checker has nothing to report at exit.
TEST(Ownership, FailingAssertionLeavesNoObjectBehind)
{
    EXPECT_FATAL_FAILURE(failHalfway(), "fails on purpose");
    EXPECT_EQ(g_liveNodes, 0);
}
