// Mounts arbitrary bytes as a packed archive, with and without a password,
// and reads every entry it lists.

#include "engine/core/RefPtr.h"
#include "engine/io/KcaReader.h"
#include "tests/fuzz/FuzzInput.h"

// Both rounds share one input file and one loader, so the second mount gets a file that the probe
// and the first round have already used. No result is compared with an expected value; the calls
// are made for the work they do on damaged input.
extern "C" int LLVMFuzzerTestOneInput(const ketra::u8* data, size_t size)
{
    using namespace ketra;
    fuzz::quietLog();
    auto file = core::adopt<io::IReadFile>(fuzz::inputFile(data, size, "fuzz.kca"));
    if (!file)
        return 0;
    io::CKcaArchiveLoader loader(nullptr);
    (void)loader.isLoadableFile(file.get());
    for (const c8* password : {static_cast<const c8*>("key"), static_cast<const c8*>(nullptr)})
    {
        auto archive = core::adopt<io::IVirtualFilesReader>(loader.createArchive(file.get(), password));
        for (u32 i = 0; i < archive->getFileCount(); ++i)
        {
            const io::SVirtualFileEntry* info = archive->getFileInfo(i);
            (void)archive->findFile(info->name);
            if (const auto entry = core::adopt(archive->createAndOpenFile(i)))
            {
                // Entries longer than 256 bytes take several reads, and a negative result ends the
                // loop just as 0 does.
                u8 buffer[256];
                while (entry->read(buffer, sizeof buffer) > 0)
                {
                }
            }
        }
    }
    return 0;
}
