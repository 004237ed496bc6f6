// Icon files (".ico") from arbitrary bytes, read as the window reads
// "icon.ico": the largest picture must come as a whole A8R8G8B8 image whose
// every pixel can be read (the window hands them on as one block), or as
// null; never a crash, a hang or a read outside the file.
#include "engine/core/RefPtr.h"
#include "engine/video/IconFile.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const ketra::u8* data, size_t size)
{
    using namespace ketra;
    fuzz::quietLog();
    auto file = core::adopt<io::IReadFile>(fuzz::inputFile(data, size, "icon.ico"));
    if (!file)
        return 0;
    auto icon = core::adopt(video::readLargestIconImage(file.get()));
    if (!icon)
        return 0;
    const core::dimension2di size2d = icon->getDimension();
    if (size2d.width <= 0 || size2d.height <= 0 || icon->getColorFormat() != video::ECF_A8R8G8B8 ||
        icon->getPitch() != static_cast<u32>(size2d.width) * 4u)
        __builtin_trap();
    // Every pixel as the window reads them.
    const u32* pixels = static_cast<const u32*>(icon->getData());
    u32 sum = 0;
    for (s64 i = 0; i < static_cast<s64>(size2d.width) * size2d.height; ++i)
        sum += pixels[i];
    volatile u32 sink = sum;
    (void)sink;
    return 0;
}
