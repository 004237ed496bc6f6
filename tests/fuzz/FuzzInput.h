#pragma once

// Setup shared by the fuzz targets that read one file from the input bytes.

#include <cstddef>
#include <cstring>

#include "engine/core/Logger.h"
#include "engine/io/BufferFile.h"

namespace fuzz
{
// Only user-level lines are logged: the others would flood the run.
inline void quietLog()
{
    static const bool quiet = [] {
        ketra::CLogger::getInstance()->setMinimumLevel(ketra::LOG_USER);
        return true;
    }();
    (void)quiet;
}

// A file over a copy of exactly the input, so reads past it are caught; null
// for inputs over 1 MiB, which the targets skip.
inline ketra::io::CBufferFile* inputFile(const ketra::u8* data, size_t size, const char* name)
{
    if (size > (1u << 20))
        return nullptr;
    auto* copy = new ketra::u8[size ? size : 1];
    if (size)
        std::memcpy(copy, data, size);
    return new ketra::io::CBufferFile(copy, static_cast<ketra::s32>(size), ketra::core::stringw(name), true);
}
} // namespace fuzz
