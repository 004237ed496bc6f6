#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/RefPtr.h"
#include "engine/core/TaskScheduler.h"
#include "engine/io/VirtualFile.h"
#include "engine/core/XmlReader.h"
#include "engine/core/XmlWriter.h"
#include "engine/scene/ActionAnimator.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/KeyFrameAction.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/SetPropsAction.h"
#include "engine/scene/SetStatesAction.h"

namespace ketra::scene::test
{
// A reader over an 8-bit document, standing on its first element.
inline io::IXmlReader* xmlReaderOn(const std::string& text)
{
    auto file = core::adopt(new io::CVirtualFile(core::stringw(u"state.xml"), 256));
    file->write(text.data(), static_cast<u32>(text.size()));
    file->seek(0);
    io::IXmlReader* reader = io::createXmlReader(file.get());
    file.reset();
    while (reader && reader->read() && reader->getNodeType() != io::EXN_ELEMENT)
    {
    }
    return reader;
}

// The action classes as the engine's node factory knows them.
inline void registerActionTypes()
{
    CNodeFactory* factory = getEngineRegistry()->getNodeFactory();
    registerKeyFrameActionType(factory);
    registerSetPropsActionType(factory);
    registerSetStatesActionType(factory);
}

// Reads a "State" element and stores the state on the node; the node holds
// the state.
inline CActionAnimator* addStateFromXml(CBaseNode* node, const std::string& xml)
{
    registerActionTypes();
    auto reader = core::adopt<io::IXmlReader>(xmlReaderOn(xml));
    auto state = core::adopt(readStateElement(reader.get(), node));
    reader.reset();
    node->addState(state.get());
    return dynamic_cast<CActionAnimator*>(state.get());
}

// The events of an animation as the node sees them.
struct SAnimationEvent
{
    s32 type;
    s32 flag; // looped (75), stopped (77), 0 otherwise
    std::string state;
    bool operator==(const SAnimationEvent& other) const = default;
};

inline void PrintTo(const SAnimationEvent& e, std::ostream* os)
{
    *os << "{" << e.type << ", " << e.flag << ", \"" << e.state << "\"}";
}

class CAnimLogNode : public CBaseNode
{
public:
    CAnimLogNode(CBaseNode* parent, const char* nodeName) : CBaseNode(content::SContentRef(), parent, nullptr)
    {
        setName(core::NameId(nodeName));
        if (parent)
            drop();
    }

    bool onEvent(CEvent* event) override
    {
        switch (event->getTypeId())
        {
        case 75:
            events.push_back({75, static_cast<CEventNodeActionFinished*>(event)->looped, ""});
            break;
        case 76:
            events.push_back(
                {76, 0, static_cast<CEventNodeAnimationStarted*>(event)->notifyState.getText().c_str()});
            break;
        case 77:
        {
            auto* ended = static_cast<CEventNodeAnimationEnded*>(event);
            events.push_back({77, ended->stopped, ended->notifyState.getText().c_str()});
            break;
        }
        default:
            break;
        }
        return CBaseNode::onEvent(event);
    }

    std::vector<SAnimationEvent> events;
};

// A scene with its own scheduler and one logging node in it.
class AnimationFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scheduler = core::adopt(new core::CTaskScheduler());
        scene = core::adopt(new CSceneNode(content::SContentRef(), nullptr, nullptr));
        scene->setTaskScheduler(scheduler.get());
        node = new CAnimLogNode(scene.get(), "Target");
        scene->setSceneManager(nullptr, scene.get());
    }

    // Advances the scene's clock; every action whose period has passed runs
    // once with the whole step.
    void advance(u32 ms) { scheduler->update(ms); }

    f32 x() const { return node->getPosition().x; }

    core::ref_ptr<core::CTaskScheduler> scheduler;
    core::ref_ptr<CSceneNode> scene; // released before the scheduler
    CAnimLogNode* node = nullptr;
};
} // namespace ketra::scene::test
