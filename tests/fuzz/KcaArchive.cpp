// Mounts arbitrary bytes as a packed archive, with and without a password,
// and reads every entry it lists.
#include <cstring>

#include "engine/core/Logger.h"
#include "engine/io/BufferFile.h"
#include "engine/io/KcaReader.h"

extern "C" int LLVMFuzzerTestOneInput(const ketra::u8* data, size_t size)
{
    using namespace ketra;
    static const bool quiet = [] {
        CLogger::getInstance()->setMinimumLevel(LOG_USER);
        return true;
    }();
    (void)quiet;
    if (size > (1u << 20))
        return 0;
    u8* copy = new u8[size ? size : 1];
    if (size)
        std::memcpy(copy, data, size);
    io::IReadFile* file = new io::CBufferFile(copy, static_cast<s32>(size), core::stringw("fuzz.kca"), true);
    io::CKcaArchiveLoader loader(nullptr);
    (void)loader.isLoadableFile(file);
    for (const c8* password : {static_cast<const c8*>("key"), static_cast<const c8*>(nullptr)})
    {
        io::IVirtualFilesReader* archive = loader.createArchive(file, password);
        for (u32 i = 0; i < archive->getFileCount(); ++i)
        {
            const io::SVirtualFileEntry* info = archive->getFileInfo(i);
            (void)archive->findFile(info->name);
            if (io::IReadFile* entry = archive->createAndOpenFile(i))
            {
                u8 buffer[256];
                while (entry->read(buffer, sizeof buffer) > 0)
                {
                }
                entry->drop();
            }
        }
        archive->drop();
    }
    file->drop();
    return 0;
}
