#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/PropertyContainer.h"
#include "engine/core/PropertyDataValues.h"
#include "engine/core/RefPtr.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "tests/scene/AnimationTestSupport.h"
#include "tests/scene/EventLogNode.h"
#include "tests/scene/ChildNode.h"
#include "tests/scene/SceneTestNodes.h"

using namespace ketra;
using namespace ketra::scene;
using namespace ketra::scene::test;

namespace
{
// A drawn rectangle that is hit inside its bounds and can be copied (as
// template parts are).
class CPartNode : public CBaseNode
{
public:
    CPartNode(const content::SContentRef& ref, CBaseNode* parent, CSceneManager* manager)
        : CBaseNode(ref, parent, manager)
    {
    }

    CBaseNode* clone(CBaseNode* parent = nullptr, CSceneManager* manager = nullptr) const override
    {
        return cloneNode(*this, parent, manager);
    }

    void collectRenderList(RenderList& list) override
    {
        if (!isVisible())
            return;
        if (isTransformDirty())
            updateAbsoluteTransformation();
        SRenderEntry entry;
        entry.node = this;
        entry.batchKey = 7;
        entry.depth = getAbsoluteTransformation()[14];
        list.push_back(entry);
    }

    bool hitTest(const core::vector2df& point) override { return isPointInside(point); }
};

CControlNode* makeControl(CBaseNode* parent, const char* name)
{
    auto control = core::adopt(new CControlNode(content::SContentRef(), parent, nullptr));
    control->setName(core::NameId(name));
    return control.get(); // the parent keeps it
}

// manager -> scene -> panel (logs) -> controls.  Posted events are
// delivered when the manager's queue is drained.
class ControlNodes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scheduler = core::adopt(new core::CTaskScheduler());
        manager = core::adopt(new CSceneManager(content::SContentRef(), nullptr, nullptr));
        scene = makeChild<CSceneNode>(manager.get());
        scene->setTaskScheduler(scheduler.get());
        panel = new CEventLogNode(scene, "Panel");
        manager->setSceneManager(manager.get(), nullptr);
        scene->setSceneManager(manager.get(), scene);
    }

    // A control at (100, 100) whose child "Face" covers 100 x 50.
    CControlNode* addButton(const char* name = "Button")
    {
        CControlNode* control = makeControl(panel, name);
        control->setPosition(core::vector3df(100.0f, 100.0f, 0.0f));
        CDrawNode* face = new CDrawNode(control, "Face", 0, nullptr);
        face->setBounds(core::vector3df(100.0f, 50.0f, 0.0f));
        control->setSceneManager(manager.get(), scene);
        control->updateAbsoluteTransformationNow();
        return control;
    }

    // Offers a pointer event to the control as the scene graph would and
    // delivers everything it queued.
    template <class E>
    bool pointer(CControlNode* control, s32 x, s32 y)
    {
        auto event = core::adopt(new E(x, y));
        const bool taken = control->onEvent(event.get());
        event.reset();
        drain();
        return taken;
    }

    void drain() { manager->update(0); }

    core::ref_ptr<core::CTaskScheduler> scheduler;
    core::ref_ptr<CSceneManager> manager; // released before the scheduler
    CSceneNode* scene = nullptr;
    CEventLogNode* panel = nullptr;
};

constexpr s32 kInX = 150, kInY = 120, kOutX = 400, kOutY = 400;

TEST_F(ControlNodes, EveryPressModeAgainstPointerSequences)
{
    struct SCase
    {
        s32 mode;
        bool releaseInside;
        std::vector<s32> notices;
    };
    // Sequence: move in, button down inside, move out, move back in, button
    // up inside (or, with releaseInside false: move in, down, move out, up
    // outside).  The control has no "Press" state, so a press completes at
    // once and its button notice (67) follows.
    const std::vector<SCase> cases = {
        {0, true, {57, 53, 61, 59, 57, 65, 67}},
        {0, false, {57, 53, 61, 59, 55}},
        {1, true, {57, 53, 61, 65, 67, 59, 57}},
        {1, false, {57, 53, 61, 65, 67, 59}},
        {2, true, {57, 59, 57, 53, 61, 65, 67}},
        {2, false, {57, 59}},
        {3, true, {57, 53, 61, 65, 67, 59, 57, 53, 65, 67}},
        {3, false, {57, 53, 61, 65, 67, 59}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE("press mode " + std::to_string(c.mode) + (c.releaseInside ? ", up inside" : ", up outside"));
        // The last case's button goes hovered: its notice that it is no
        // longer comes before this case.
        panel->removeAllChildren();
        drain();
        panel->types.clear();
        CControlNode* button = addButton();
        button->setPressMode(c.mode);

        EXPECT_TRUE(pointer<CEventInputMouseMove>(button, kInX, kInY));
        EXPECT_TRUE(pointer<CEventInputMouseLeftDown>(button, kInX, kInY)) << "taken in every mode";
        EXPECT_FALSE(pointer<CEventInputMouseMove>(button, kOutX, kOutY));
        if (c.releaseInside)
        {
            pointer<CEventInputMouseMove>(button, kInX, kInY);
            EXPECT_EQ(pointer<CEventInputMouseLeftUp>(button, kInX, kInY), c.mode == 2 || c.mode == 3);
        }
        else
        {
            EXPECT_FALSE(pointer<CEventInputMouseLeftUp>(button, kOutX, kOutY));
        }
        EXPECT_EQ(panel->notices(), c.notices);
        EXPECT_FALSE(button->isPressFired());
    }
}

// A hovered control that is hidden, whose parent is hidden or that is
// removed is hovered no longer, though the pointer has not moved: its
// notice (59) reaches the panel it was in, and what its hover shows goes.
TEST_F(ControlNodes, AHiddenOrRemovedControlTakesItsHoverWithIt)
{
    enum class EGoes
    {
        HIDDEN,
        PARENT_HIDDEN,
        REMOVED,
    };
    for (EGoes goes : {EGoes::HIDDEN, EGoes::PARENT_HIDDEN, EGoes::REMOVED})
    {
        SCOPED_TRACE(static_cast<int>(goes));
        panel->removeAllChildren();
        panel->setVisible(true);
        drain();
        panel->types.clear();
        CControlNode* button = addButton();
        CControlNode* inner = makeControl(button, "Inner");
        inner->setSceneManager(manager.get(), scene);
        const auto held = core::share(button);
        EXPECT_TRUE(pointer<CEventInputMouseMove>(button, kInX, kInY));
        inner->setHovered(true);
        drain();
        ASSERT_TRUE(button->isHovered());
        panel->types.clear();

        if (goes == EGoes::HIDDEN)
            button->setVisible(false);
        else if (goes == EGoes::PARENT_HIDDEN)
            panel->setVisible(false);
        else
            EXPECT_TRUE(panel->removeChild(button));
        drain();
        EXPECT_FALSE(button->isHovered());
        EXPECT_FALSE(inner->isHovered());
        EXPECT_EQ(panel->notices(), (std::vector<s32>{59, 59}));
    }
    // Moved to another place in the tree, a control stays hovered: the
    // pointer may still rest on it.
    panel->setVisible(true);
    CControlNode* button = addButton("Moved");
    EXPECT_TRUE(pointer<CEventInputMouseMove>(button, kInX, kInY));
    ASSERT_TRUE(button->isHovered());
    panel->types.clear();
    button->setParent(scene);
    button->setParent(panel);
    drain();
    EXPECT_TRUE(button->isHovered());
    EXPECT_TRUE(panel->notices().empty());
}

TEST_F(ControlNodes, NoSecondPressWhileThePressStateStillPlays)
{
    CControlNode* button = addButton();
    button->setPressMode(1);
    CBaseNode* face = button->findChild(core::NameId("Face"), 1);
    addStateFromXml(face, "<State Name=\"Press\"><Animator Type=\"KeyFrame\"><KeyFrame t=\"0\"/>"
                          "<KeyFrame t=\"100\"/></Animator></State>");
    pointer<CEventInputMouseLeftDown>(button, kInX, kInY);
    pointer<CEventInputMouseLeftUp>(button, kInX, kInY);
    EXPECT_EQ(panel->notices(), (std::vector<s32>{53, 61, 65}));
    EXPECT_TRUE(button->isPressFired());
    EXPECT_EQ(button->getPendingCompletions(core::NameId("Press")), 1u);

    pointer<CEventInputMouseLeftDown>(button, kInX, kInY);
    EXPECT_EQ(panel->notices(), (std::vector<s32>{53, 61, 65})) << "the press state still plays";

    scheduler->update(100);
    drain();
    EXPECT_EQ(panel->notices(), (std::vector<s32>{53, 61, 65, 67}));
    EXPECT_FALSE(button->isPressFired());
    pointer<CEventInputMouseLeftDown>(button, kInX, kInY);
    EXPECT_EQ(panel->notices(), (std::vector<s32>{53, 61, 65, 67, 53, 65}));
}

TEST_F(ControlNodes, DisabledControlsTakeNoInput)
{
    CControlNode* button = addButton();
    CEventLogNode* inner = new CEventLogNode(button, "Inner");
    button->setEnabled(false);
    for (s32 mode = 0; mode < 4; ++mode)
    {
        SCOPED_TRACE(mode);
        button->setPressMode(mode);
        EXPECT_FALSE(pointer<CEventInputMouseLeftDown>(button, kInX, kInY));
        EXPECT_FALSE(pointer<CEventInputMouseLeftUp>(button, kInX, kInY));
        EXPECT_FALSE(button->isPressed());
        EXPECT_FALSE(button->isFocused());
    }
    EXPECT_EQ(panel->notices(), std::vector<s32>{});

    // Its children get no input events, but node events still pass.
    inner->types.clear();
    auto move = core::adopt(new CEventInputMouseMove(kInX, kInY));
    auto key = core::adopt(new CEventInputKeyDown(0, 39, 0, 0, 0));
    auto node = core::adopt(new CEventNodeTemplatesChanged(nullptr));
    EXPECT_FALSE(button->routeEventDown(ERM_SELF, move.get()));
    EXPECT_FALSE(button->routeEventDown(ERM_SELF, key.get()));
    button->routeEventDown(ERM_SELF, node.get());
    EXPECT_EQ(inner->types, std::vector<s32>{43});
    button->setEnabled(true);
    button->routeEventDown(ERM_SELF, move.get());
    EXPECT_EQ(inner->types, (std::vector<s32>{43, 26}));
    move.reset();
    key.reset();
}

TEST_F(ControlNodes, ArrowKeysMoveTheFocusAlongNamedNeighbours)
{
    // A menu of three controls: A -> right B, B -> left A, down C; C does not
    // want the focus.
    CControlNode* menu = makeControl(panel, "Menu");
    CControlNode* a = makeControl(menu, "A");
    CControlNode* b = makeControl(menu, "B");
    CControlNode* c = makeControl(menu, "C");
    a->setNavRight(core::NameId("B"));
    b->setNavLeft(core::NameId("A"));
    b->setNavDown(core::NameId("C"));
    b->setNavUp(core::NameId("Nowhere"));
    c->setWantFocus(false);
    menu->setDefaultFocusObject(core::NameId("A"));
    menu->setSceneManager(manager.get(), scene);

    menu->setFocused(true);
    EXPECT_TRUE(a->isFocused()) << "the default focus object";
    EXPECT_EQ(menu->getFocusedDescendant(), a);
    EXPECT_NE(menu->getEventCategoryMask() & EC_KEYBOARD, 0u);

    struct SStep
    {
        u32 key;
        bool taken;
        CControlNode* focused;
    };
    const std::vector<SStep> steps = {
        {39, true, b},   // right from A
        {40, false, b},  // down to C, which does not want the focus
        {38, false, b},  // up names nobody
        {39, false, b},  // B has no right neighbour
        {13, false, b},  // not an arrow key
        {37, true, a},   // left back to A
    };
    for (const SStep& step : steps)
    {
        SCOPED_TRACE(step.key);
        auto key = core::adopt(new CEventInputKeyDown(0, step.key, 0, 0, 0));
        EXPECT_EQ(menu->onEvent(key.get()), step.taken);
        key.reset();
        for (CControlNode* control : {a, b, c})
            EXPECT_EQ(control->isFocused(), control == step.focused);
        EXPECT_EQ(menu->getFocusedDescendant(), step.focused);
    }

    // A focused descendant that has left the menu is forgotten.
    menu->removeChild(a);
    EXPECT_EQ(menu->getFocusedDescendant(), nullptr);
    auto key = core::adopt(new CEventInputKeyDown(0, 39, 0, 0, 0));
    EXPECT_FALSE(menu->onEvent(key.get()));
}

TEST_F(ControlNodes, HoverOfOneChildUnhoversItsSiblings)
{
    CControlNode* menu = makeControl(panel, "Menu");
    CControlNode* a = makeControl(menu, "A");
    CControlNode* b = makeControl(menu, "B");
    menu->setSceneManager(manager.get(), scene);
    a->setHovered(true);
    EXPECT_TRUE(menu->isHovered());
    b->setHovered(true);
    EXPECT_FALSE(a->isHovered());
    EXPECT_TRUE(b->isHovered());
    EXPECT_TRUE(menu->isHovered());
}

// A scene covered by another gets the pointer no longer: ending its hovers
// ends every one inside it, through nodes that are not controls, wherever
// the pointer is, and leaves the controls outside it as they are.
TEST_F(ControlNodes, EndingTheHoversOfAControlEndsEveryHoverInsideIt)
{
    CControlNode* menu = makeControl(panel, "Menu");
    CBaseNode* group = makeChild<CBaseNode>(menu);
    CControlNode* inner = makeControl(group, "Inner");
    menu->setSceneManager(manager.get(), scene);
    CControlNode* outside = addButton("Outside");
    inner->setHovered(true);
    EXPECT_TRUE(pointer<CEventInputMouseMove>(outside, kInX, kInY));
    ASSERT_TRUE(inner->isHovered() && menu->isHovered() && outside->isHovered());

    menu->endHovers();
    drain();
    EXPECT_FALSE(inner->isHovered());
    EXPECT_FALSE(menu->isHovered());
    EXPECT_TRUE(outside->isHovered());
}

TEST_F(ControlNodes, TemplateInstanceGivesTheLookAndTheHits)
{
    // A collection with one template "Btn": a face 80 x 40 that turns red
    // when pressed.
    auto templates = core::adopt(new CTemplateCollectionNode(content::SContentRef(), nullptr, nullptr));
    CBaseNode* btn = makeChild<CBaseNode>(templates.get());
    btn->setName(core::NameId("Btn"));
    btn->setBounds(core::vector3df(80.0f, 40.0f, 0.0f));
    CPartNode* face = makeChild<CPartNode>(btn);
    face->setName(core::NameId("Face"));
    face->setBounds(core::vector3df(80.0f, 40.0f, 0.0f));
    addStateFromXml(face, "<State Name=\"Pressed\"><StartAnimator Type=\"SetProps\">"
                          "<color Name=\"TintColor\" Value=\"ffff0000\"/></StartAnimator></State>");
    manager->setTemplateCollection(templates.get());
    templates.reset();

    CControlNode* button = makeControl(panel, "Button");
    button->setPosition(core::vector3df(10.0f, 10.0f, 0.0f));
    button->setSceneManager(manager.get(), scene);
    EXPECT_TRUE(button->setPropertyByName("TemplateName", PropertyDataPtr(new CPropertyDataString("Btn"))));
    CControlNode* root = button->getTemplateRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->isUnlisted());
    EXPECT_EQ(root->getContentRef().getName(), core::stringw(u"TemplateRoot"));
    EXPECT_EQ(button->getChildCount(), 0u) << "the instance is not a listed child";
    EXPECT_FLOAT_EQ(root->getBoundsRef().x, 80.0f);
    CBaseNode* copiedFace = root->findChild(core::NameId("Face"), 1);
    ASSERT_NE(copiedFace, nullptr);
    EXPECT_NE(copiedFace, face);

    // Drawn and hit through the template.
    RenderList list;
    button->collectRenderList(list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].node, copiedFace);
    EXPECT_TRUE(button->hitTest(core::vector2df(50.0f, 30.0f)));
    EXPECT_FALSE(button->hitTest(core::vector2df(95.0f, 30.0f)));
    // The instance is part of the subtree a refresh reaches: a part of it
    // moved leaves the button's transforms to be refreshed.
    button->updateAbsoluteTransformation();
    EXPECT_TRUE(button->isSubtreeTransformCurrent());
    copiedFace->setPosition(core::vector3df(1.0f, 0.0f, 0.0f));
    EXPECT_FALSE(button->isSubtreeTransformCurrent());
    copiedFace->setPosition(core::vector3df());
    button->updateAbsoluteTransformation();
    EXPECT_TRUE(button->isSubtreeTransformCurrent());

    // Pressing shows "Pressed" on the template's parts.
    EXPECT_TRUE(pointer<CEventInputMouseLeftDown>(button, 50, 30));
    EXPECT_EQ(copiedFace->getTintColor().color, 0xFFFF0000u);
    EXPECT_EQ(face->getTintColor().color, 0xFFFFFFFFu);
    // The press finishes when the template's parts have played "Press".
    panel->types.clear();
    EXPECT_FALSE(pointer<CEventInputMouseLeftUp>(button, 50, 30));
    EXPECT_EQ(panel->notices(), (std::vector<s32>{65, 67}));

    // A copy of the control has its own instance.
    CBaseNode* copy = button->clone(panel, nullptr);
    CControlNode* copiedControl = nodeCast<CControlNode>(copy);
    ASSERT_NE(copiedControl, nullptr);
    ASSERT_NE(copiedControl->getTemplateRoot(), nullptr);
    EXPECT_NE(copiedControl->getTemplateRoot(), root);
    EXPECT_NE(copiedControl->getTemplateRoot()->findChild(core::NameId("Face"), 1), nullptr);

    // A control made without a scene manager (as the node factory makes
    // them) gets its instance when its scene is attached.
    CControlNode* loaded = new CControlNode(content::SContentRef(), nullptr, nullptr);
    loaded->setTemplateName(core::NameId("Btn"));
    EXPECT_EQ(loaded->getTemplateRoot(), nullptr);
    panel->addChild(core::adopt(loaded).get()); // the panel takes it over
    auto attached = core::adopt(new CEventNodeSceneAttached(manager.get()));
    EXPECT_FALSE(loaded->onEvent(attached.get()));
    attached.reset();
    ASSERT_NE(loaded->getTemplateRoot(), nullptr);
    EXPECT_EQ(loaded->getTemplateRoot()->getScene(), scene);
    EXPECT_NE(loaded->getTemplateRoot()->findChild(core::NameId("Face"), 1), nullptr);

    // A name without a template empties the instance.
    button->setTemplateName(core::NameId("NoSuchTemplate"));
    EXPECT_EQ(button->getTemplateRoot(), root);
    EXPECT_EQ(root->getChildCount(), 0u);
    EXPECT_FALSE(button->hitTest(core::vector2df(50.0f, 30.0f)));
}

TEST_F(ControlNodes, TheWalkEntersTheTemplateInstanceItHasNow)
{
    // Two templates, "A" and "B", each a part of that name.  Every way the
    // instance is made, replaced or released, seen by a still control's
    // walk and by a moved one's (a walk into a released instance is caught
    // by the address sanitizer).
    auto templates = core::adopt(new CTemplateCollectionNode(content::SContentRef(), nullptr, nullptr));
    for (const char* name : {"A", "B"})
    {
        CBaseNode* look = makeChild<CBaseNode>(templates.get());
        look->setName(core::NameId(name));
        makeChild<CPartNode>(look)->setName(core::NameId(name));
    }
    manager->setTemplateCollection(templates.get());
    templates.reset();
    CControlNode* control = makeControl(panel, "Control");
    control->setSceneManager(manager.get(), scene);
    CControlNode* withB = makeControl(panel, "WithB");
    withB->setSceneManager(manager.get(), scene);
    withB->setTemplateName(core::NameId("B"));
    CControlNode* plain = makeControl(panel, "Plain");

    struct SStep
    {
        const char* what;
        std::function<void()> change;
        const char* part;
    };
    const SStep steps[] = {
        {"template set", [&] { control->setTemplateName(core::NameId("A")); }, "A"},
        {"copied from a control with another instance", [&] { control->copyFrom(withB, manager.get()); }, "B"},
        {"copied from a control without one", [&] { control->copyFrom(plain, manager.get()); }, nullptr},
        {"template set again", [&] { control->setTemplateName(core::NameId("A")); }, "A"},
    };
    f32 x = 0.0f;
    for (const SStep& step : steps)
    {
        step.change();
        for (int pass = 0; pass < 2; ++pass)
        {
            if (pass == 1)
                control->setPosition(core::vector3df(x += 1.0f, 0.0f, 0.0f));
            RenderList list;
            control->collectRenderList(list);
            if (!step.part)
            {
                EXPECT_EQ(control->getTemplateRoot(), nullptr) << step.what;
                EXPECT_EQ(list.size(), 0u) << step.what << ", pass " << pass;
                continue;
            }
            ASSERT_NE(control->getTemplateRoot(), nullptr) << step.what;
            ASSERT_EQ(list.size(), 1u) << step.what << ", pass " << pass;
            EXPECT_EQ(list[0].node, control->getTemplateRoot()->findChild(core::NameId(step.part), 1)) << step.what;
            EXPECT_EQ(list[0].node->getAbsolutePosition(), control->getAbsolutePosition()) << step.what;
        }
    }
}

TEST_F(ControlNodes, PropertiesAndSceneFileValues)
{
    CControlNode* control = makeControl(panel, "Box");
    struct SCase
    {
        s32 set;
        s32 expected;
    };
    for (const SCase& c : std::vector<SCase>{{2, 2}, {4, 2}, {-1, 2}, {3, 3}, {0, 0}})
    {
        control->setPropertyByName("PressMode", PropertyDataPtr(new CPropertyDataInt(c.set)));
        EXPECT_EQ(control->getPressMode(), c.expected) << c.set;
    }

    control->setEnabled(false);
    control->setPressMode(3);
    control->setWantFocus(false);
    control->setFocusOnHover(true);
    control->setHoverTrack(false);
    control->setNavUp(core::NameId("Top"));
    control->setDefaultFocusObject(core::NameId("First"));
    auto saved = core::adopt(new CPropertyContainer());
    control->saveProperties(saved.get());
    EXPECT_EQ(saved->getString("NavUpObjectName"), core::stringc("Top"));
    EXPECT_EQ(saved->getString("DefaultFocusObjectName"), core::stringc("First"));
    EXPECT_FALSE(saved->contains("NavDownObjectName"));
    EXPECT_FALSE(saved->contains("TemplateName"));

    CControlNode* other = makeControl(panel, "Other");
    other->loadProperties(saved.get());
    EXPECT_FALSE(other->isEnabled());
    EXPECT_EQ(other->getPressMode(), 3);
    EXPECT_FALSE(other->wantsFocus());
    EXPECT_TRUE(other->isFocusOnHover());
    EXPECT_FALSE(other->getHoverTrack());
    EXPECT_EQ(other->getNavUp(), core::NameId("Top"));
    EXPECT_EQ(other->getDefaultFocusObject(), core::NameId("First"));

    // "PressMode" of another type reads as 0; defaults write nothing extra.
    saved->clear();
    saved->setString("PressMode", "2");
    other->loadProperties(saved.get());
    EXPECT_EQ(other->getPressMode(), 0);
    saved->clear();
    CControlNode* plain = makeControl(panel, "");
    plain->saveProperties(saved.get());
    EXPECT_EQ(saved->getCount(), 0u);
}

TEST_F(ControlNodes, TemplateThatContainsItselfIsCutWithALogLine)
{
    auto templates = core::adopt(new CTemplateCollectionNode(content::SContentRef(), nullptr, nullptr));
    CBaseNode* loop = makeChild<CBaseNode>(templates.get());
    loop->setName(core::NameId("Loop"));
    CControlNode* inner = makeControl(loop, "Inner");
    inner->setTemplateName(core::NameId("Loop")); // no scene manager yet: stored only
    manager->setTemplateCollection(templates.get());
    templates.reset();

    CControlNode* control = makeControl(panel, "Outer");
    control->setSceneManager(manager.get(), scene);
    ::testing::internal::CaptureStdout();
    control->setTemplateName(core::NameId("Loop"));
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("Templates nested too deep; not filled: Loop"), std::string::npos) << output;

    u32 depth = 0;
    for (CControlNode* level = control; level && level->getTemplateRoot(); ++depth)
        level = nodeCast<CControlNode>(level->getTemplateRoot()->findChild(core::NameId("Inner"), 1));
    EXPECT_EQ(depth, 32u);
}

TEST_F(ControlNodes, ControlsOfOneTemplateDrawTheStatesEachPlaysInTreeOrder)
{
    // A walker's look: a shadow and a figure with a state per direction
    // that sets its tint and its place, and a hidden bar.
    const char* directions[] = {"right", "right_top",   "top",    "left_top",
                                "left",  "left_bottom", "bottom", "right_bottom"};
    auto templates = core::adopt(new CTemplateCollectionNode(content::SContentRef(), nullptr, nullptr));
    CBaseNode* look = makeChild<CBaseNode>(templates.get());
    look->setName(core::NameId("walker"));
    makeChild<CPartNode>(look)->setName(core::NameId("shadow"));
    CPartNode* figure = makeChild<CPartNode>(look);
    figure->setName(core::NameId("figure"));
    for (u32 d = 0; d < 8; ++d)
        addStateFromXml(figure, std::string("<State Name=\"") + directions[d] +
                                    "\"><StartAnimator Type=\"SetProps\"><color Name=\"TintColor\" Value=\"ff0000" +
                                    std::to_string(10 + d) + "\"/><vector3d Name=\"Position\" Value=\"" +
                                    std::to_string(d) + ",-50,1\"/></StartAnimator></State>");
    CPartNode* bar = makeChild<CPartNode>(look);
    bar->setVisible(false);
    manager->setTemplateCollection(templates.get());

    constexpr u32 kWalkers = 40;
    std::vector<CControlNode*> walkers;
    for (u32 i = 0; i < kWalkers; ++i)
    {
        CControlNode* walker = makeControl(panel, "w");
        walker->setPosition(core::vector3df(static_cast<f32>(10 * i), 300.0f, 100.0f + static_cast<f32>(i)));
        walker->setSceneManager(manager.get(), scene);
        walker->setTemplateName(core::NameId("walker"));
        walkers.push_back(walker);
    }
    // One walker's figure changes its own "top": no other walker sees it.
    CBaseNode* changed = walkers[5]->getTemplateRoot()->findChild(core::NameId("figure"), 1);
    auto* top = dynamic_cast<CActionAnimator*>(changed->getStateAnimator(core::NameId("top")));
    ASSERT_NE(top, nullptr);
    dynamic_cast<CSetPropsAction*>(top->getStartActions()[0].get())
        ->getProperties()
        ->set("TintColor", CPropertyDataColor::create(video::SColor(0xff123456u)));
    // Each walker plays two directions, the second one showing.
    for (u32 i = 0; i < kWalkers; ++i)
        for (u32 turn = 0; turn < 2; ++turn)
            walkers[i]
                ->getTemplateRoot()
                ->findChild(core::NameId("figure"), 1)
                ->playState(core::NameId(directions[(i + 5 * turn) % 8]));

    RenderList list;
    panel->collectRenderList(list);
    ASSERT_EQ(list.size(), 2 * kWalkers);
    for (u32 i = 0; i < kWalkers; ++i)
    {
        SCOPED_TRACE(i);
        const CBaseNode* root = walkers[i]->getTemplateRoot();
        EXPECT_EQ(list[2 * i].node, root->findChild(core::NameId("shadow"), 1));
        const CBaseNode* drawn = list[2 * i + 1].node;
        ASSERT_EQ(drawn, root->findChild(core::NameId("figure"), 1));
        const u32 d = (i + 5) % 8;
        const u32 tint = i == 5 ? 0xff123456u : 0xff000010u + d;
        EXPECT_EQ(drawn->getTintColor().color, tint);
        EXPECT_EQ(drawn->getAbsolutePosition(),
                  core::vector3df(static_cast<f32>(10 * i + d), 250.0f, 101.0f + static_cast<f32>(i)));
        EXPECT_FLOAT_EQ(list[2 * i + 1].depth, 101.0f + static_cast<f32>(i));
    }
    EXPECT_EQ(figure->getTintColor().color, 0xffffffffu) << "the template plays nothing";
}
} // namespace
