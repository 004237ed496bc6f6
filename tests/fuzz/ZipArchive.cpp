// Mounts arbitrary bytes as a ZIP archive and reads every entry it lists.
#include <cstring>
#include <vector>

#include "engine/core/Logger.h"
#include "engine/io/BufferFile.h"
#include "engine/io/ZipReader.h"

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
    io::IReadFile* file = new io::CBufferFile(copy, static_cast<s32>(size), core::stringw("fuzz.zip"), true);
    io::CZipArchiveLoader loader(nullptr);
    (void)loader.isLoadableFile(file);
    {
        io::IVirtualFilesReader* zip = loader.createArchive(file, nullptr);
        std::vector<u8> buffer(4096);
        for (u32 i = 0; i < zip->getFileCount(); ++i)
        {
            const io::SVirtualFileEntry* info = zip->getFileInfo(i);
            if (zip->findFile(info->name) < 0)
                __builtin_trap(); // a listed name must be found
            if (io::IReadFile* entry = zip->createAndOpenFile(info->name))
            {
                while (entry->read(buffer.data(), static_cast<u32>(buffer.size())) > 0)
                {
                }
                entry->drop();
            }
        }
        zip->drop();
    }
    file->drop();
    return 0;
}
