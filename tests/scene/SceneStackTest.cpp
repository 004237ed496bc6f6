#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/RefPtr.h"
#include "engine/core/TaskScheduler.h"
#include "engine/core/EventInput.h"
#include "engine/device/KetraDevice.h"
#include "engine/gui/ButtonNode.h"
#include "engine/scene/MessageBoxNode.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "engine/scene/TextNode.h"
#include "engine/video/NullDriver.h"
#include "tests/scene/ChildNode.h"
#include "tests/scene/SceneTestNodes.h"

using namespace ketra;
using namespace ketra::scene;
using namespace ketra::scene::test;

namespace
{
const char* const kTransitionStates[] = {"NavTo", "NavFrom", "NavBackTo", "NavBackFrom"};

// A scene that writes down the scene events and input it receives, and
// whose one child ("part") holds every transition state until the test
// finishes it.
class CLoggingScene : public CSceneNode
{
public:
    CLoggingScene(const char* sceneName, std::vector<std::string>* log)
        : CSceneNode(content::SContentRef(), nullptr, nullptr), m_log(log)
    {
        setName(core::NameId(sceneName));
        addEventCategory(EC_MOUSE | EC_KEYBOARD);
        m_part = makeChild<CBaseNode>(this);
        for (const char* state : kTransitionStates)
        {
            auto animator = core::adopt(new CHeldAnimator(core::NameId(state)));
            m_part->addState(animator.get());
        }
    }

    // Ends the named state where it runs.
    void finish(const char* state)
    {
        static_cast<CHeldAnimator*>(m_part->getStateAnimator(core::NameId(state)))->finish();
    }
    bool isPlaying(const char* state) const
    {
        return m_part->getStateAnimator(core::NameId(state))->isRunning();
    }

    bool onEvent(CEvent* event) override
    {
        const s32 type = event->getTypeId();
        std::string entry = std::string(getName().getText().c_str()) + ":" + std::to_string(type);
        if (auto* transition = eventCast<CEventNodeSceneTransition>(event))
            entry += std::string(":") + std::to_string(transition->forward);
        if (auto* result = eventCast<CEventNodeScene48>(event))
            entry += std::string(":") + std::to_string(result->result);
        if (type == EV_NODE_SCENE_ATTACHED || type == EV_NODE_TEMPLATES_CHANGED || type == EV_NODE_SCENE_TRANSITION ||
            type == EV_NODE_SCENE_TRANSITION_A || type == EV_NODE_SCENE_TRANSITION_NOTIFY || type == EV_NODE_SCENE_48 ||
            type == EV_INPUT_MOUSE_LEFT_DOWN)
            m_log->push_back(entry);
        if (type == EV_INPUT_MOUSE_LEFT_DOWN)
            return true; // takes the clicks that reach it
        return CSceneNode::onEvent(event);
    }

private:
    CBaseNode* m_part;
    std::vector<std::string>* m_log;
};

struct SStackFixture
{
    SStackFixture()
    {
        device = core::adopt(new CKetraDevice(SKetraCreationParameters()));
        setGlobalDevice(device.get());
        handlersBefore = device->getEventHandlers().size();
        manager = core::adopt(new CSceneManager(content::SContentRef(), nullptr, nullptr));
    }
    // The scenes and the manager go while the device is still the global one.
    ~SStackFixture()
    {
        scenes.clear();
        manager.reset();
        setGlobalDevice(nullptr);
    }

    CLoggingScene* scene(const char* name)
    {
        scenes.push_back(core::adopt(new CLoggingScene(name, &log)));
        return scenes.back().get();
    }

    // A click offered by the device: true when a scene took it.
    bool click(s32 x = 5, s32 y = 5)
    {
        auto event = core::adopt<CEvent>(new CEventInputMouseLeftDown(x, y));
        const bool taken = manager->sendEvent(ERM_SELF_DOWN, event.get());
        return taken;
    }
    // Escape pressed: true when a scene took it.
    bool key()
    {
        auto event = core::adopt<CEvent>(new CEventInputKeyDown(0, 27, 0, 0, 0));
        return manager->sendEvent(ERM_SELF_DOWN, event.get());
    }

    std::vector<std::string> takeLog()
    {
        std::vector<std::string> taken;
        taken.swap(log);
        return taken;
    }

    core::ref_ptr<CKetraDevice> device;
    u32 handlersBefore;
    core::ref_ptr<CSceneManager> manager;
    std::vector<core::ref_ptr<CLoggingScene>> scenes;
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;
} // namespace

TEST(SceneStack, ForwardAndBackPlayBothTransitionsAtOnceAndInputWaits)
{
    SStackFixture f;
    CLoggingScene* first = f.scene("first");
    CLoggingScene* second = f.scene("second");

    ASSERT_TRUE(f.manager->setScene(first));
    EXPECT_EQ(f.takeLog(), (Log{"first:42", "first:45:1", "first:47:1"}));
    EXPECT_TRUE(first->isPlaying("NavTo"));
    EXPECT_FALSE(f.click()); // the current scene is in its transition
    first->finish("NavTo");
    f.manager->update(0);
    EXPECT_EQ(f.takeLog(), (Log{"first:46:1"}));
    EXPECT_TRUE(first->isFocused());
    EXPECT_TRUE(f.click());
    EXPECT_EQ(f.takeLog(), (Log{"first:27"}));

    // Forward: both scenes play their state at the same time.
    ASSERT_TRUE(first->navigateToScene(second));
    EXPECT_EQ(f.takeLog(), (Log{"first:45:1", "first:47:1", "second:42", "second:45:1", "second:47:1"}));
    EXPECT_EQ(f.manager->getCurrentScene(), second);
    EXPECT_EQ(second->getOpenedFrom(), first);
    EXPECT_TRUE(first->isPlaying("NavFrom"));
    EXPECT_TRUE(second->isPlaying("NavTo"));
    EXPECT_FALSE(first->isFocused());
    EXPECT_FALSE(f.click());
    EXPECT_FALSE(f.manager->openScene(first, second)); // the arriving scene is in transition

    second->finish("NavTo");
    EXPECT_TRUE(second->isFocused());
    EXPECT_TRUE(f.click()); // the scene below shows nothing there that takes the pointer
    EXPECT_TRUE(first->isVisible());
    first->finish("NavFrom");
    EXPECT_FALSE(first->isVisible()); // covered: hidden and paused
    EXPECT_FALSE(f.manager->getSceneScheduler(first)->isEnabled());
    EXPECT_TRUE(f.click());
    f.manager->update(0);
    EXPECT_EQ(f.takeLog(), (Log{"second:27", "second:27", "second:46:1", "first:46:1"}));

    // Back: the covered scene shows again and both states play.
    ASSERT_TRUE(second->navigateBack(0));
    EXPECT_EQ(f.takeLog(), (Log{"second:45:0", "first:45:0", "second:47:0", "first:47:0"}));
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(f.manager->getSceneScheduler(first)->isEnabled());
    EXPECT_TRUE(second->isPlaying("NavBackFrom"));
    EXPECT_TRUE(first->isPlaying("NavBackTo"));
    EXPECT_EQ(f.manager->getCurrentScene(), first);
    EXPECT_FALSE(f.click());
    second->finish("NavBackFrom");
    first->finish("NavBackTo");
    EXPECT_EQ(f.manager->getChildCount(), 2u); // removed at the end of the drain
    f.manager->update(0);
    EXPECT_EQ(f.takeLog(), (Log{"second:46:0", "first:46:0"}));
    ASSERT_EQ(f.manager->getChildCount(), 1u);
    EXPECT_EQ(f.manager->getChild(0), first);
    EXPECT_EQ(second->getSceneManager(), nullptr);
    EXPECT_EQ(f.manager->getSceneScheduler(second), nullptr);
    EXPECT_TRUE(first->isFocused());
    EXPECT_EQ(f.manager->getTransitionCount(), 0u);
}

// A dialog closing over a scene: once the scene's own state has ended, a
// click right after the dialog's press is not lost while the dialog still
// fades, unless it lands on what the dialog still shows; keys wait.
TEST(SceneStack, TheSceneBackTakesThePointerBesideTheDialogStillClosing)
{
    SStackFixture f;
    CLoggingScene* first = f.scene("first");
    CLoggingScene* dialog = f.scene("dialog");
    auto* panel = new CDrawNode(dialog, "panel", 0, nullptr);
    panel->setBounds(core::vector3df(10, 10, 0));
    const core::NameId none("NoTransTo");
    ASSERT_TRUE(f.manager->setScene(first, none));
    ASSERT_TRUE(first->navigateToScene(dialog, true, none, none));
    f.manager->update(0);
    ASSERT_TRUE(f.click(5, 5));
    f.takeLog();

    ASSERT_TRUE(dialog->navigateBack(0));
    f.takeLog();
    struct SCase
    {
        const char* when;
        s32 x, y;
        bool taken;
    };
    const auto check = [&](const SCase& c) {
        EXPECT_EQ(f.click(c.x, c.y), c.taken) << c.when << " at " << c.x << "," << c.y;
    };
    for (const SCase& c : {SCase{"both states play", 50, 50, false}, SCase{"both states play", 5, 5, false}})
        check(c);
    first->finish("NavBackTo");
    for (const SCase& c : {SCase{"the dialog fades", 50, 50, true}, SCase{"the dialog fades", 5, 5, false}})
        check(c);
    EXPECT_FALSE(f.key());
    f.manager->update(0);
    EXPECT_EQ(f.takeLog(), (Log{"first:27", "first:46:0"}));

    dialog->finish("NavBackFrom");
    check(SCase{"the dialog is gone", 5, 5, true});
    EXPECT_EQ(f.manager->getTransitionCount(), 0u);
}

TEST(SceneStack, BackTargetArrivesAfterTheLeavingSceneIsAlreadyGone)
{
    SStackFixture f;
    CLoggingScene* first = f.scene("first");
    CLoggingScene* second = f.scene("second");
    const core::NameId none("NoTransTo");
    ASSERT_TRUE(f.manager->setScene(first, none));
    ASSERT_TRUE(first->navigateToScene(second, false, none, none));
    f.manager->update(0);
    f.takeLog();

    // The closing scene's state is the shorter one: it is detached at the
    // next drain while the target still plays its own.
    ASSERT_TRUE(second->navigateBack(0));
    f.takeLog();
    second->finish("NavBackFrom");
    f.manager->update(0);
    EXPECT_EQ(f.manager->getChildCount(), 1u);
    EXPECT_EQ(f.takeLog(), (Log{"second:46:0"}));
    EXPECT_FALSE(f.click()); // the target is still in its transition

    first->finish("NavBackTo");
    f.manager->update(0);
    EXPECT_EQ(f.takeLog(), (Log{"first:46:0"}));
    EXPECT_TRUE(first->isFocused());
    EXPECT_EQ(f.manager->getTransitionCount(), 0u);
    EXPECT_TRUE(f.click());
}

TEST(SceneStack, LeavingASceneStillArrivingFinishesBothOfItsTransitionStates)
{
    SStackFixture f;
    CLoggingScene* first = f.scene("first");
    CLoggingScene* second = f.scene("second");
    CLoggingScene* third = f.scene("third");
    const core::NameId none("NoTransTo");
    ASSERT_TRUE(f.manager->setScene(first, none));
    ASSERT_TRUE(first->navigateToScene(second));
    EXPECT_TRUE(second->isPlaying("NavTo"));
    EXPECT_TRUE(first->isPlaying("NavFrom"));

    // Moving on from the scene that is still arriving ends its own state
    // and the state of the scene it covers, at their ends.
    ASSERT_TRUE(second->navigateToScene(third, false, none, none));
    EXPECT_FALSE(second->isPlaying("NavTo"));
    EXPECT_FALSE(first->isPlaying("NavFrom"));
    EXPECT_FALSE(first->isVisible());
    EXPECT_FALSE(second->isVisible());
    EXPECT_EQ(f.manager->getCurrentScene(), third);
    EXPECT_EQ(f.manager->getTransitionCount(), 0u);
    f.manager->update(0);
    EXPECT_TRUE(third->isFocused());
    EXPECT_TRUE(f.click());
}

TEST(SceneStack, BackAlongTheChainAndRefusedTargets)
{
    SStackFixture f;
    CLoggingScene* first = f.scene("first");
    CLoggingScene* second = f.scene("second");
    CLoggingScene* third = f.scene("third");
    CLoggingScene* stranger = f.scene("stranger");

    // States of other names finish at once: no waiting in this test.
    const core::NameId none("NoTransTo");
    ASSERT_TRUE(f.manager->setScene(first, none));
    ASSERT_TRUE(first->navigateToScene(second, false, none, none));
    ASSERT_TRUE(second->navigateToScene(third, false, none, none));
    f.manager->update(0);
    EXPECT_EQ(f.manager->getTransitionCount(), 0u);
    EXPECT_FALSE(first->isVisible());
    EXPECT_FALSE(second->isVisible());

    EXPECT_FALSE(third->navigateBack(5, none, none)); // the chain ends first
    EXPECT_FALSE(third->navigateToScene(first, false, none, none)); // would make the chain a ring
    EXPECT_FALSE(third->navigateToScene(third, false, none, none));
    EXPECT_FALSE(f.manager->closeScenes(third, stranger, none, none));
    EXPECT_FALSE(f.manager->closeScenes(third, third, none, none));
    EXPECT_EQ(f.manager->getCurrentScene(), third);

    ASSERT_TRUE(third->navigateBack(1, none, none));
    EXPECT_EQ(f.manager->getCurrentScene(), first);
    EXPECT_EQ(third->getOpenedFrom(), first);
    EXPECT_EQ(f.manager->getChildCount(), 3u);
    f.manager->update(0);
    ASSERT_EQ(f.manager->getChildCount(), 1u);
    EXPECT_EQ(f.manager->getChild(0), first);
    EXPECT_TRUE(first->isVisible());
}

TEST(SceneStack, SetSceneClosesEverythingAtTheNextDrain)
{
    SStackFixture f;
    CLoggingScene* first = f.scene("first");
    CLoggingScene* second = f.scene("second");

    // Without a leaving scene the new one goes last and the current scene
    // stays as it was.
    ASSERT_TRUE(f.manager->openScene(nullptr, first));
    EXPECT_EQ(f.manager->getCurrentScene(), nullptr);
    EXPECT_EQ(f.manager->getTransitionCount(), 1u);
    EXPECT_FALSE(f.manager->setScene(first)); // in its transition
    first->finish("NavTo");
    ASSERT_TRUE(f.manager->openScene(nullptr, second));
    second->finish("NavTo");
    ASSERT_EQ(f.manager->getChildCount(), 2u);
    EXPECT_EQ(f.manager->getChild(1), second);
    f.manager->update(0);
    f.takeLog();

    ASSERT_TRUE(f.manager->setScene(nullptr));
    EXPECT_EQ(f.takeLog(), (Log{"first:45:1", "first:47:1", "second:45:1", "second:47:1"}));
    EXPECT_FALSE(first->isPlaying("NavFrom")); // closing scenes play nothing
    EXPECT_EQ(f.manager->getCurrentScene(), nullptr);
    EXPECT_EQ(f.manager->getChildCount(), 2u);
    f.manager->update(0);
    EXPECT_EQ(f.manager->getChildCount(), 0u);
    EXPECT_FALSE(f.click());
}

TEST(SceneStack, MessageBoxSendsItsResultToTheSceneBelow)
{
    SStackFixture f;
    CLoggingScene* owner = f.scene("owner");
    owner->setBounds(core::vector3df(200.0f, 100.0f, 0.0f));
    owner->setPosition(core::vector3df(10.0f, 20.0f, 5.0f));

    auto templates = core::adopt(new CTemplateCollectionNode(content::SContentRef(), nullptr, nullptr));
    auto* boxTemplate = makeChild<CBaseNode>(templates.get());
    boxTemplate->setName(core::NameId("Question"));
    boxTemplate->setBounds(core::vector3df(50.0f, 20.0f, 0.0f));
    auto* frame = makeChild<CBaseNode>(boxTemplate);
    frame->setName(core::NameId("Frame"));
    for (const char* state : {"NavTo", "NavBackFrom"})
        frame->addState(core::adopt(new CHeldAnimator(core::NameId(state))).get());
    core::adopt(new CTextNode(content::SContentRef(), boxTemplate, nullptr))->setName(core::NameId("TitleText"));
    for (int i = 0; i < 2; ++i)
        core::adopt(new CButtonNode(content::SContentRef(), boxTemplate, nullptr))->setName(core::NameId("Button"));
    f.manager->setTemplateCollection(templates.get());
    templates.reset(); // the manager holds them from here on

    core::array<core::stringw> buttons;
    buttons.push_back(core::stringw(u"Yes"));
    EXPECT_EQ(owner->showMessageBox(core::NameId("Question"), buttons, u"t", u"b"), nullptr); // not open
    const core::NameId none("NoTransTo");
    ASSERT_TRUE(f.manager->setScene(owner, none));
    EXPECT_EQ(owner->showMessageBox(core::NameId("Missing"), buttons, u"t", u"b"), nullptr);
    f.manager->update(0);
    f.takeLog();

    CMessageBoxNode* box = owner->showMessageBox(core::NameId("Question"), buttons, u"Title", u"Body");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(f.manager->getCurrentScene(), box);
    EXPECT_EQ(box->getOpenedFrom(), owner);
    EXPECT_EQ(box->getPosition(), core::vector3df(85.0f, 60.0f, 5.0f));
    // The box is filled from the template: title, buttons and states.
    CControlNode* content = box->getTemplateRoot();
    ASSERT_NE(content, nullptr);
    auto* title = nodeCast<CTextNode>(content->findChild(core::NameId("TitleText"), 1));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getText(), core::stringw(u"Title"));
    ASSERT_EQ(box->getButtons().size(), 2u);
    EXPECT_EQ(box->getButtonText(0), core::stringw(u"Yes"));
    EXPECT_EQ(box->getButtonText(1), core::stringw());
    // The buttons show them: text i, or the empty text past the list.
    auto* yes = nodeCast<CButtonNode>(static_cast<CBaseNode*>(box->getButtons()[0]));
    auto* other = nodeCast<CButtonNode>(static_cast<CBaseNode*>(box->getButtons()[1]));
    ASSERT_NE(yes, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(yes->getText(), core::stringw(u"Yes"));
    EXPECT_EQ(other->getText(), core::stringw());
    core::array<core::stringw> relabelled;
    relabelled.push_back(core::stringw(u"Ok"));
    relabelled.push_back(core::stringw(u"Cancel"));
    box->setButtonTexts(relabelled);
    EXPECT_EQ(other->getText(), core::stringw(u"Cancel"));
    CBaseNode* boxFrame = content->findChild(core::NameId("Frame"), 1);
    ASSERT_NE(boxFrame, nullptr);
    auto* opening = static_cast<CHeldAnimator*>(boxFrame->getStateAnimator(core::NameId("NavTo")));
    ASSERT_NE(opening, nullptr);
    EXPECT_TRUE(opening->isRunning());
    EXPECT_EQ(f.takeLog(), Log{}); // the owner hears of nothing
    EXPECT_FALSE(f.click());

    opening->finish();
    f.manager->update(0);
    EXPECT_EQ(box->getReferenceCount(), 1); // the manager's
    EXPECT_TRUE(box->isFocused());
    EXPECT_TRUE(owner->isVisible()); // stays visible under the box

    box->setResult(2);
    ASSERT_TRUE(box->navigateBack(0));
    EXPECT_EQ(f.manager->getCurrentScene(), owner);
    auto* closing = static_cast<CHeldAnimator*>(boxFrame->getStateAnimator(core::NameId("NavBackFrom")));
    EXPECT_TRUE(closing->isRunning());
    EXPECT_EQ(f.takeLog(), Log{}); // no transition events for a box
    closing->finish();
    EXPECT_EQ(f.manager->getChildCount(), 2u);
    f.manager->update(0);
    EXPECT_EQ(f.takeLog(), (Log{"owner:48:2"}));
    ASSERT_EQ(f.manager->getChildCount(), 1u);
    EXPECT_EQ(f.manager->getChild(0), owner);

    // The collection set again reaches the open scenes again.
    f.manager->setTemplateCollection(f.manager->getTemplateCollection());
    EXPECT_EQ(f.takeLog(), (Log{"owner:43"}));
    EXPECT_EQ(f.manager->getTemplateCollection()->getReferenceCount(), 1);
}

TEST(SceneStack, SchedulersLeaveTheDeviceWithTheirScenesAndTheManager)
{
    SStackFixture f;
    CLoggingScene* first = f.scene("first");
    CLoggingScene* second = f.scene("second");
    const core::NameId none("NoTransTo");
    ASSERT_TRUE(f.manager->setScene(first, none));
    ASSERT_TRUE(first->navigateToScene(second, false, none, none));
    EXPECT_EQ(f.device->getEventHandlers().size(), f.handlersBefore + 2);
    EXPECT_TRUE(f.device->isEventHandlerRegistered(f.manager->getSceneScheduler(first)));
    EXPECT_EQ(first->getTaskScheduler(), f.manager->getSceneScheduler(first));

    // The manager's task drains the queue on every update of its scheduler.
    auto scheduler = core::adopt<core::CTaskScheduler>(f.device->createTaskScheduler());
    f.manager->setTaskScheduler(scheduler.get());
    ASSERT_TRUE(second->navigateBack(0, none, none));
    scheduler->update(1);
    EXPECT_EQ(f.manager->getChildCount(), 1u);
    EXPECT_EQ(f.device->getEventHandlers().size(), f.handlersBefore + 1);

    // The scheduler holds the manager's task until it leaves.
    f.manager->setTaskScheduler(nullptr);
    f.manager.reset(); // gone before the next one is made
    f.manager = core::adopt(new CSceneManager(content::SContentRef(), nullptr, nullptr));
    EXPECT_EQ(f.device->getEventHandlers().size(), f.handlersBefore);
    EXPECT_EQ(first->getTaskScheduler(), nullptr);
    // An update after the manager has gone reaches no freed scheduler.
    f.device->postEvent(new CEventSystemFlowUpdate(15));
}

namespace
{
// On its first delivery it posts two more events to itself.
class CEchoNode : public CBaseNode
{
public:
    CEchoNode(std::vector<std::string>* log) : CBaseNode(content::SContentRef(), nullptr, nullptr), m_log(log) {}

    bool onEvent(CEvent* event) override
    {
        auto* applied = eventCast<CEventNodeStateApplied>(event);
        if (!applied)
            return CBaseNode::onEvent(event);
        const std::string name = applied->state.getText().c_str();
        m_log->push_back(name);
        if (name == "A")
            for (const char* next : {"C", "D"})
            {
                auto posted = core::adopt<CEvent>(new CEventNodeStateApplied(this, core::NameId(next)));
                postEvent(this, ERM_SELF, posted.get());
            }
        return true;
    }

private:
    std::vector<std::string>* m_log;
};
} // namespace

TEST(SceneStack, EventsPostedDuringTheDrainComeNextNewestFirst)
{
    std::vector<std::string> log;
    auto manager = core::adopt(new CSceneManager(content::SContentRef(), nullptr, nullptr));
    auto* node = new CEchoNode(&log);
    manager->addChild(core::adopt(node).get()); // the manager takes it over
    node->setSceneManager(manager.get(), nullptr);
    for (const char* name : {"A", "B"})
    {
        auto event = core::adopt<CEvent>(new CEventNodeStateApplied(node, core::NameId(name)));
        node->postEvent(node, ERM_SELF, event.get());
    }
    manager->update(0);
    EXPECT_EQ(log, (std::vector<std::string>{"A", "D", "C", "B"}));
    EXPECT_EQ(manager->getQueuedEventCount(), 0u);
}

TEST(SceneStack, EventQueuedForTheManagerItselfDoesNotKeepItAlive)
{
    std::vector<std::string> log;
    CSceneManager* manager = new CSceneManager(content::SContentRef(), nullptr, nullptr);
    auto* node = new CEchoNode(&log);
    manager->addChild(core::adopt(node).get()); // the manager takes it over
    node->setSceneManager(manager, nullptr);
    node->postEventToParent(ERM_SELF, core::adopt<CEvent>(new CEventNodeStateApplied(node, core::NameId("up"))).get());
    EXPECT_EQ(manager->getQueuedEventCount(), 1u);
    EXPECT_EQ(manager->getReferenceCount(), 1);
    manager->drop(); // freed with the event still queued
}

TEST(SceneStack, RenderAllDrawsTheTreeByDepthThenBatchKey)
{
    SStackFixture f;
    std::vector<std::string> drawn;
    CLoggingScene* back = f.scene("back");
    CLoggingScene* front = f.scene("front");
    const core::NameId none("NoTransTo");
    ASSERT_TRUE(f.manager->setScene(back, none));
    ASSERT_TRUE(back->navigateToScene(front, true, none, none)); // the back stays visible
    (new CDrawNode(back, "far", 2, &drawn))->setDepth(5.0f);
    (new CDrawNode(back, "near", 9, &drawn))->setDepth(-1.0f);
    (new CDrawNode(back, "far-first-key", 1, &drawn))->setDepth(5.0f);
    auto* hidden = new CDrawNode(back, "hidden", 0, &drawn);
    hidden->setVisible(false);
    new CDrawNode(front, "middle", 0, &drawn);
    front->setDepth(1.0f); // depths add up the tree

    auto driver = core::adopt<video::IVideoDriver>(video::createNullDriver(SKetraCreationParameters(), nullptr));
    ASSERT_NE(driver.get(), nullptr);
    f.manager->renderAll(driver.get());
    EXPECT_EQ(drawn, (std::vector<std::string>{"far", "near", "far-first-key", "middle"})); // tree order
    drawn.clear();
    f.manager->setDepthSorting(true);
    f.manager->renderAll(driver.get());
    f.manager->renderAll(nullptr); // nothing without a driver
    EXPECT_EQ(drawn, (std::vector<std::string>{"near", "middle", "far-first-key", "far"}));
    drawn.clear();
    front->setVisible(false);
    f.manager->renderAll(driver.get());
    EXPECT_EQ(drawn, (std::vector<std::string>{"near", "far-first-key", "far"}));
}

TEST(SceneStack, ASceneOpenedInTheLeavingOnesPlaceClosesItAfterItsHalf)
{
    SStackFixture f;
    CLoggingScene* first = f.scene("first");
    CLoggingScene* second = f.scene("second");
    CLoggingScene* third = f.scene("third");
    const core::NameId none("NoTransTo");
    ASSERT_TRUE(f.manager->setScene(first, none));
    ASSERT_TRUE(first->navigateToScene(second, false, none, none));
    f.manager->update(0);
    f.takeLog();

    ASSERT_TRUE(f.manager->openScene(second, third, core::NameId(), core::NameId(), false, false));
    // A forward move for both scenes; the new one is opened from the scene
    // the closing one was opened from.
    EXPECT_EQ(f.takeLog(), (Log{"second:45:1", "second:47:1", "third:42", "third:45:1", "third:47:1"}));
    EXPECT_EQ(third->getOpenedFrom(), first);
    EXPECT_EQ(f.manager->getCurrentScene(), third);
    third->finish("NavTo");
    f.manager->update(0);
    EXPECT_EQ(f.manager->getChildCount(), 3u); // the closing half still plays
    second->finish("NavFrom");
    f.manager->update(0);
    EXPECT_EQ(f.takeLog(), (Log{"third:46:1", "second:46:1"}));
    ASSERT_EQ(f.manager->getChildCount(), 2u);
    EXPECT_EQ(f.manager->getChild(0), first);
    EXPECT_EQ(f.manager->getChild(1), third);
    EXPECT_EQ(second->getSceneManager(), nullptr);
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(f.manager->getTransitionCount(), 0u);
    EXPECT_TRUE(f.click());

    // Back from the new scene goes to the first one.
    ASSERT_TRUE(third->navigateBack(0, none, none));
    f.manager->update(0);
    ASSERT_EQ(f.manager->getChildCount(), 1u);
    EXPECT_EQ(f.manager->getCurrentScene(), first);
    EXPECT_TRUE(first->isVisible());
}
