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
#include "engine/core/RefPtr.h"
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

    auto fileSystem = core::adopt<io::IFileSystem>(new io::CWin32FileSystem());
    auto processors = core::adopt(new content::CContentProcessorsManager(nullptr, nullptr, fileSystem.get(),
                                                                         getEngineRegistry()->getNodeFactory()));
    auto manager = core::adopt(new content::CContentManager(nullptr, fileSystem.get(), processors.get()));

    u8* bytes = new u8[size ? size : 1];
    if (size)
        std::memcpy(bytes, data, size);
    auto file = core::adopt<io::IReadFile>(
        fileSystem->createMemoryReadFile(bytes, static_cast<s32>(size), u"fuzz/scene.kscn", true));
    auto object = core::adopt<content::IContentObject>(manager->getContentFromFile(content::CT_SCENE_NODE, file.get()));
    file.reset();
    if (!manager->popBaseDirectory().empty())
        std::abort();
    if (scene::CBaseNode* root = dynamic_cast<scene::CBaseNode*>(object.get()))
    {
        // A writer without a file writes nothing but walks the whole tree.
        const auto writer = core::adopt<io::IXmlWriter>(io::createXmlWriter(nullptr));
        root->serialize(writer.get());
    }

    return 0;
}
