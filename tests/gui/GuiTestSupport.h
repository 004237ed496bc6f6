#pragma once

// A scene manager with one scene and a panel that logs the events reaching
// it, for driving controls with pointer and key sequences.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/RefPtr.h"
#include "engine/core/TaskScheduler.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "tests/scene/AnimationTestSupport.h"
#include "tests/scene/ChildNode.h"
#include "tests/scene/EventLogNode.h"

namespace ketra::scene::test
{
// A rectangle hit inside its bounds, copied as template parts are.
class CFaceNode : public CBaseNode
{
public:
    CFaceNode(CBaseNode* parent, const char* nodeName, f32 width, f32 height)
        : CBaseNode(content::SContentRef(), parent, nullptr)
    {
        setName(core::NameId(nodeName));
        setBounds(core::vector3df(width, height, 0.0f));
        if (parent)
            drop();
    }
    CFaceNode(const content::SContentRef& ref, CBaseNode* parent, CSceneManager* manager)
        : CBaseNode(ref, parent, manager)
    {
    }
    CBaseNode* clone(CBaseNode* parent = nullptr, CSceneManager* manager = nullptr) const override
    {
        return cloneNode(*this, parent, manager);
    }
    bool hitTest(const core::vector2df& point) override { return isPointInside(point); }
    // Drawn as one entry (nothing is painted).
    void collectRenderList(RenderList& list) override
    {
        if (!isVisible())
            return;
        if (isTransformDirty())
            updateAbsoluteTransformation();
        SRenderEntry entry;
        entry.node = this;
        entry.depth = getAbsoluteTransformation()[14];
        list.push_back(entry);
        CBaseNode::collectRenderList(list);
    }
};

// Sets the node's tint when the state is played.
inline void addTintState(CBaseNode* node, const char* state, const char* argb)
{
    addStateFromXml(node, std::string("<State Name=\"") + state +
                              "\"><StartAnimator Type=\"SetProps\"><color Name=\"TintColor\" Value=\"" + argb +
                              "\"/></StartAnimator></State>");
}

// manager -> scene -> panel (logs) -> controls.  Posted events are
// delivered when the manager's queue is drained.
class GuiFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scheduler = core::adopt(new core::CTaskScheduler());
        manager = core::adopt(new CSceneManager(content::SContentRef(), nullptr, nullptr));
        scene = makeChild<CSceneNode>(manager.get());
        scene->setTaskScheduler(scheduler.get());
        panel = new CEventLogNode(scene, "Panel");
        scene->setSceneManager(manager.get(), scene);
    }

    // Fixtures that set up more around this one release it first.
    void TearDown() override
    {
        manager.reset();
        scheduler.reset();
    }

    // Puts the control under the panel, in the scene; the panel holds it.
    template <class T>
    T* add(T* control, const char* name, f32 x = 100.0f, f32 y = 100.0f)
    {
        control->setName(core::NameId(name));
        control->setPosition(core::vector3df(x, y, 0.0f));
        panel->addChild(core::adopt(control).get());
        control->setSceneManager(manager.get(), scene);
        control->updateAbsoluteTransformationNow();
        return control;
    }

    // Offers a pointer event to the control as the scene graph would and
    // delivers everything it queued.
    template <class E>
    bool pointer(CBaseNode* control, s32 x, s32 y)
    {
        auto event = core::adopt(new E(x, y));
        const bool taken = control->onEvent(event.get());
        event.reset();
        drain();
        return taken;
    }

    bool key(CBaseNode* control, u32 virtualKey, u16 character = 0)
    {
        auto event = core::adopt(new CEventInputKeyDown(character, virtualKey, 0, 0, 0));
        const bool taken = control->onEvent(event.get());
        event.reset();
        drain();
        return taken;
    }

    void drain() { manager->update(0); }

    // Makes the collection the manager's templates (the manager holds it).
    void useTemplates(CTemplateCollectionNode* templates)
    {
        manager->setTemplateCollection(core::adopt(templates).get());
    }

    core::ref_ptr<core::CTaskScheduler> scheduler;
    core::ref_ptr<CSceneManager> manager;
    CSceneNode* scene = nullptr;
    CEventLogNode* panel = nullptr;
};
} // namespace ketra::scene::test
