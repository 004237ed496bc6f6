// Content files from arbitrary bytes: scene files, fonts, atlas collections,
// sound packs, particle collections and emitter files go through the
// content manager as they would from disk.
// Each must give null or an object, never crash, hang or leak; the base
// directory stack must be back at its bottom afterwards.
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
    auto processors = core::adopt(new content::CContentProcessorsManager(nullptr, nullptr, fileSystem.get(), nullptr));
    auto manager = core::adopt(new content::CContentManager(nullptr, fileSystem.get(), processors.get()));

    const u32 types[] = {content::CT_SCENE_NODE,      content::CT_FONT,
                         content::CT_ATLAS_COLLECTION, content::CT_SOUND_PACK,
                         content::CT_PARTICLE_COLLECTION, content::CT_PARTICLE_EMITTER};
    for (u32 type : types)
    {
        u8* bytes = new u8[size ? size : 1];
        if (size)
            std::memcpy(bytes, data, size);
        auto file = core::adopt<io::IReadFile>(
            fileSystem->createMemoryReadFile(bytes, static_cast<s32>(size), u"fuzz/content.xml", true));
        auto object = core::adopt<content::IContentObject>(manager->getContentFromFile(type, file.get()));
        object.reset();
        file.reset();
        if (!manager->popBaseDirectory().empty())
            std::abort();
    }
    manager->releaseUnused();

    return 0;
}
