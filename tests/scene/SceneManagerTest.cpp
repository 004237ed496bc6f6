#include <gtest/gtest.h>

#include "engine/core/RefPtr.h"
#include "engine/scene/SceneManager.h"
#include "tests/scene/SceneTestNodes.h"

using namespace ketra;
using namespace ketra::scene;
using namespace ketra::scene::test;

namespace
{
// Logs the state events it receives; on the first one named "post" it posts
// a further event through its manager.
class CPostingNode : public CStateLogNode
{
public:
    using CStateLogNode::CStateLogNode;

    bool onEvent(CEvent* event) override
    {
        const bool taken = CStateLogNode::onEvent(event);
        if (!posted && event->getTypeId() == EV_NODE_STATE_APPLIED &&
            static_cast<CEventNodeStateApplied*>(event)->state == core::NameId("post"))
        {
            posted = true;
            auto next = core::adopt<CEvent>(new CEventNodeStateApplied(this, core::NameId("posted in drain")));
            postEvent(this, ERM_SELF, next.get());
        }
        return taken;
    }

    bool posted = false;
};
} // namespace

TEST(SceneManager, QueuedEventsArriveInOrderAndDrainPostsFirst)
{
    SStateEventLog log;
    auto manager = core::adopt(new CSceneManager(content::SContentRef(), nullptr, nullptr));
    auto* node = new CPostingNode(nullptr, "node", &log);
    manager->addChild(core::adopt(node).get()); // the manager takes it over
    node->setSceneManager(manager.get(), nullptr);

    for (const char* state : {"post", "second", "third"})
    {
        auto event = core::adopt<CEvent>(new CEventNodeStateApplied(node, core::NameId(state)));
        node->postEvent(node, ERM_SELF, event.get());
    }
    EXPECT_TRUE(log.entries.empty()); // nothing is delivered before the drain
    EXPECT_EQ(manager->getQueuedEventCount(), 3u);

    manager->update(0);
    std::vector<std::string> order;
    for (const auto& entry : log.entries)
        order.push_back(entry.state);
    EXPECT_EQ(order, (std::vector<std::string>{"post", "posted in drain", "second", "third"}));
    EXPECT_EQ(manager->getQueuedEventCount(), 0u);

    // Nothing is queued for a receiver that does not take node events, or
    // without a manager.
    auto event = core::adopt<CEvent>(new CEventNodeStateApplied(node, core::NameId("x")));
    node->setEventCategoryMask(EC_SYSTEM);
    node->postEvent(node, ERM_SELF, event.get());
    EXPECT_EQ(manager->getQueuedEventCount(), 0u);
    auto loose = core::adopt(new CStateLogNode(nullptr, "loose", &log));
    loose->postEvent(loose.get(), ERM_SELF, event.get());
    loose.reset();
    event.reset();
    EXPECT_EQ(manager->getQueuedEventCount(), 0u);
}

TEST(SceneManager, ReceiverReleasedBeforeTheDrainStaysValid)
{
    SStateEventLog log;
    auto manager = core::adopt(new CSceneManager(content::SContentRef(), nullptr, nullptr));
    auto* sender = new CStateLogNode(nullptr, "sender", &log);
    manager->addChild(core::adopt(sender).get()); // the manager takes it over
    sender->setSceneManager(manager.get(), nullptr);
    auto receiver = core::adopt(new CStateLogNode(nullptr, "receiver", &log));

    auto event = core::adopt<CEvent>(new CEventNodeStateApplied(sender, core::NameId("late")));
    sender->postEvent(receiver.get(), ERM_SELF, event.get());
    event.reset();
    receiver.reset(); // only the queue holds it now
    manager->update(0);
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].state, "late");

    // Events still queued at destruction are released with the manager.
    event = core::adopt<CEvent>(new CEventNodeStateApplied(sender, core::NameId("never")));
    sender->postEvent(sender, ERM_SELF, event.get());
    event.reset();
}
