// Mounts arbitrary bytes as a ZIP archive and reads every entry it lists.
#include <vector>

#include "engine/core/RefPtr.h"
#include "engine/io/ZipReader.h"
#include "tests/fuzz/FuzzInput.h"

// Entries are opened by their listed names, not by index, so the name lookup is tested along with
// the reading. An entry that does not open is passed over, but a listed name that is not found
// stops the run.
extern "C" int LLVMFuzzerTestOneInput(const ketra::u8* data, size_t size)
{
    using namespace ketra;
    fuzz::quietLog();
    auto file = core::adopt<io::IReadFile>(fuzz::inputFile(data, size, "fuzz.zip"));
    if (!file)
        return 0;
    io::CZipArchiveLoader loader(nullptr);
    (void)loader.isLoadableFile(file.get());
    {
        auto zip = core::adopt<io::IVirtualFilesReader>(loader.createArchive(file.get(), nullptr));
        // One buffer serves all entries, since their contents are read and dropped.
        std::vector<u8> buffer(4096);
        for (u32 i = 0; i < zip->getFileCount(); ++i)
        {
            const io::SVirtualFileEntry* info = zip->getFileInfo(i);
            if (zip->findFile(info->name) < 0)
                __builtin_trap(); // a listed name must be found
            if (const auto entry = core::adopt(zip->createAndOpenFile(info->name)))
            {
                // Ends at the first result of 0 or less, so a failed read cannot keep it going.
                while (entry->read(buffer.data(), static_cast<u32>(buffer.size())) > 0)
                {
                }
            }
        }
    }
    return 0;
}
