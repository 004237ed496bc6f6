// The start-up preloader's walk over a scene file from arbitrary bytes: the
// names it collects must each be a picture's name (one of the image
// extensions, resolved against the scene's folder), at most one for each
// element read; never a crash, a hang or a leak.
#include <cstring>

#include "engine/content/ImagePreloader.h"
#include "engine/core/RefPtr.h"
#include "engine/io/ReadFile.h"
#include "engine/io/Win32FileSystem.h"
#include "tests/fuzz/FuzzInput.h"

namespace
{
// A name may resolve to the bare extension ("../.png" beside the scene
// names ".png" at the top).
bool endsWithImageExtension(ketra::core::stringw name)
{
    name.make_lower();
    for (const char16_t* extension : {u".png", u".jpg", u".jpeg", u".kimg", u".jpga"})
    {
        const ketra::core::stringw ending(extension);
        if (name.size() >= ending.size() &&
            name.subString(name.size() - ending.size(), static_cast<ketra::s32>(ending.size())) == ending)
            return true;
    }
    return false;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const ketra::u8* data, size_t size)
{
    using namespace ketra;
    fuzz::quietLog();
    if (size > (1u << 18))
        return 0;
    auto files = core::adopt<io::IFileSystem>(new io::CWin32FileSystem());
    u8* bytes = new u8[size ? size : 1];
    if (size)
        std::memcpy(bytes, data, size);
    auto file = core::adopt<io::IReadFile>(
        files->createMemoryReadFile(bytes, static_cast<s32>(size), u"scenes/LogosScene.kscn", true));
    core::array<core::stringw> names;
    content::CImagePreloader::collectImageFiles(files.get(), file.get(), names);

    // Each name came from a "Value" attribute of its own element: no more
    // names than "<" in the input.
    size_t opened = 0;
    for (size_t i = 0; i < size; ++i)
        opened += data[i] == '<';
    if (names.size() > opened)
        __builtin_trap();
    for (u32 i = 0; i < names.size(); ++i)
        if (!endsWithImageExtension(names[i]) || names[i].findFirst(u'#') >= 0)
            __builtin_trap();
    return 0;
}
