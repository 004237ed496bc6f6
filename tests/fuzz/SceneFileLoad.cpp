// Scene files from arbitrary bytes: read into node trees through the node
// factory of the engine registry, then written back.  Each input must give
// null or a tree, never crash, hang or leak; the base directory stack must
// be back at its bottom afterwards.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/content/ContentManager.h"
#include "engine/content/ContentProcessorsManager.h"
#include "engine/core/Logger.h"
#include "engine/io/ReadFile.h"
#include "engine/io/Win32FileSystem.h"
#include "engine/core/XmlWriter.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/EngineRegistry.h"

using namespace ketra;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = [] {
        CLogger::getInstance()->setMinimumLevel(LOG_USER);
        return true;
    }();
    (void)quiet;
    if (size > 1 << 18)
        return 0;

    io::IFileSystem* fileSystem = new io::CWin32FileSystem();
    content::CContentProcessorsManager* processors = new content::CContentProcessorsManager(
        nullptr, nullptr, fileSystem, getEngineRegistry()->getNodeFactory());
    content::CContentManager* manager = new content::CContentManager(nullptr, fileSystem, processors);

    u8* bytes = new u8[size ? size : 1];
    if (size)
        std::memcpy(bytes, data, size);
    io::IReadFile* file = fileSystem->createMemoryReadFile(bytes, static_cast<s32>(size), u"fuzz/scene.kscn", true);
    content::IContentObject* object = manager->getContentFromFile(content::CT_SCENE_NODE, file);
    file->drop();
    if (!manager->popBaseDirectory().empty())
        std::abort();
    if (scene::CBaseNode* root = dynamic_cast<scene::CBaseNode*>(object))
    {
        // A writer without a file writes nothing but walks the whole tree.
        io::IXmlWriter* writer = io::createXmlWriter(nullptr);
        root->serialize(writer);
        writer->drop();
    }
    if (object)
        object->drop();

    manager->drop();
    processors->drop();
    fileSystem->drop();
    return 0;
}
