// Node states from arbitrary bytes: a "State" element is read with its
// actions onto a node inside a scene, played, advanced in steps taken from
// the input, stopped and written back.  Each input must play to rest,
// never crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/core/Logger.h"
#include "engine/core/RefPtr.h"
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

    auto scheduler = core::adopt(new core::CTaskScheduler());
    auto sceneNode = core::adopt(new scene::CSceneNode(content::SContentRef(), nullptr, nullptr));
    sceneNode->setTaskScheduler(scheduler.get());
    // The scene keeps the node; the creation reference goes at once.
    scene::CBaseNode* node = core::adopt(new scene::CBaseNode(content::SContentRef(), sceneNode.get(), nullptr)).get();
    auto child = core::adopt(new scene::CBaseNode(content::SContentRef(), node, nullptr));
    child->setName(core::NameId("a"));
    child.reset();
    sceneNode->setSceneManager(nullptr, sceneNode.get());

    auto file = core::adopt(new io::CVirtualFile(core::stringw(u"state.xml"), 1024));
    file->write(data + 4, static_cast<u32>(size - 4));
    file->seek(0);
    auto reader = core::adopt<io::IXmlReader>(io::createXmlReader(file.get()));
    file.reset();
    while (reader && reader->read())
    {
        if (reader->getNodeType() != io::EXN_ELEMENT || reader->getNodeName() != core::stringw(u"State"))
            continue;
        if (const auto state = core::adopt(scene::readStateElement(reader.get(), node)))
            node->addState(state.get());
    }
    reader.reset();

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
            auto writer = core::adopt<io::IXmlWriter>(io::createXmlWriter(nullptr));
            scene::writeStateElement(animator, writer.get());
        }
    }

    return 0;
}
