#include "engine/io/DiskFileAccess.h"

#include <cstring>

#include "engine/core/Utf8.h"
#include "engine/platform/Files.h"

namespace ketra::io
{
namespace
{
s32 clampTo32(long value) { return value < 0 ? 0 : (value > 0x7FFFFFFFL ? 0x7FFFFFFF : static_cast<s32>(value)); }
} // namespace

std::FILE* openDiskFile(const core::stringw& fileName, const c8* mode, s32& size)
{
    if (fileName.empty())
        return nullptr;
    std::FILE* file = platform::openFile(core::wideToUtf8(fileName).c_str(), mode);
    if (!file)
        return nullptr;
    // A file just opened for reading stands at its start and a regular
    // file's size is its length: one call instead of two seeks and the
    // stream's own look at the file.
    std::int64_t length = 0;
    if (mode[0] == 'r' && !std::strchr(mode, '+') && platform::regularFileSize(file, length))
    {
        size = clampTo32(static_cast<long>(length));
        return file;
    }
    std::fseek(file, 0, SEEK_END);
    size = clampTo32(std::ftell(file));
    std::fseek(file, 0, SEEK_SET);
    return file;
}

bool seekDiskFile(std::FILE* file, s32 finalPos, bool relativeMovement)
{
    if (!file)
        return false;
    return std::fseek(file, finalPos, relativeMovement ? SEEK_CUR : SEEK_SET) == 0;
}

s32 getDiskFilePos(std::FILE* file) { return file ? clampTo32(std::ftell(file)) : 0; }
} // namespace ketra::io
