// Node states from arbitrary bytes: a "State" element is read with its
// actions onto a node inside a scene, played, advanced in steps taken from
// the input, stopped and written back.  Each input must play to rest,
// never crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/core/Logger.h"
#include "engine/core/TaskScheduler.h"
#include "engine/io/VirtualFile.h"
#include "engine/core/XmlReader.h"
#include "engine/core/XmlWriter.h"
#include "engine/scene/ActionAnimator.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/SceneNode.h"

using namespace ketra;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = [] {
        CLogger::getInstance()->setMinimumLevel(LOG_USER);
        return true;
    }();
    (void)quiet;
    if (size < 4 || size > 1 << 16)
        return 0;

    // The first four bytes choose the steps, the rest is the document.
    u32 steps = 0;
    std::memcpy(&steps, data, 4);

    core::CTaskScheduler* scheduler = new core::CTaskScheduler();
    scene::CSceneNode* sceneNode = new scene::CSceneNode(content::SContentRef(), nullptr, nullptr);
    sceneNode->setTaskScheduler(scheduler);
    scene::CBaseNode* node = new scene::CBaseNode(content::SContentRef(), sceneNode, nullptr);
    node->drop(); // the scene keeps it
    scene::CBaseNode* child = new scene::CBaseNode(content::SContentRef(), node, nullptr);
    child->setName(core::NameId("a"));
    child->drop();
    sceneNode->setSceneManager(nullptr, sceneNode);

    io::CVirtualFile* file = new io::CVirtualFile(core::stringw(u"state.xml"), 1024);
    file->write(data + 4, static_cast<u32>(size - 4));
    file->seek(0);
    io::IXmlReader* reader = io::createXmlReader(file);
    file->drop();
    while (reader && reader->read())
    {
        if (reader->getNodeType() != io::EXN_ELEMENT || reader->getNodeName() != core::stringw(u"State"))
            continue;
        scene::CAnimator* state = scene::readStateElement(reader, node);
        if (state)
        {
            node->addState(state);
            state->drop();
        }
    }
    if (reader)
        reader->drop();

    // Play every state read, a few update steps each, then stop it.
    const auto& states = node->getStates();
    core::array<core::NameId> names;
    for (auto it = states.begin(); it != states.end(); ++it)
        names.push_back(it->getKey());
    for (u32 i = 0; i < names.size(); ++i)
    {
        node->playState(names[i]);
        for (u32 s = 0; s < 4; ++s)
        {
            const u32 byte = (steps >> (8 * s)) & 0xFFu;
            scheduler->update(byte == 0xFF ? 0xFFFFFFFFu : byte * 37u);
        }
        if (scene::CAnimator* animator = node->getStateAnimator(names[i]))
        {
            animator->stop((steps & 1u) != 0);
            io::IXmlWriter* writer = io::createXmlWriter(nullptr);
            scene::writeStateElement(animator, writer);
            writer->drop();
        }
    }

    sceneNode->drop();
    scheduler->drop();
    return 0;
}
