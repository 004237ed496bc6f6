#pragma once

#include <memory>

#include "engine/io/ReadFile.h"
#include "engine/io/WriteFile.h"

namespace ketra::io
{
// A file over a fixed block of memory, readable and writable.  It never
// grows: reads and writes that reach its end are cut short.  With
// deleteMemoryWhenDropped the memory (allocated with new[] as bytes) is
// freed with the file.
class CBufferFile : public IReadFile, public IWriteFile
{
public:
    CBufferFile(void* memory, s32 length, const core::stringw& fileName, bool deleteMemoryWhenDropped);
    // A file that owns its bytes and frees them with itself.
    CBufferFile(std::unique_ptr<u8[]> memory, s32 length, const core::stringw& fileName);
    ~CBufferFile() override;

    s32 read(void* buffer, u32 sizeToRead) override;
    s32 write(const void* buffer, u32 sizeToWrite) override;
    bool seek(s32 finalPos, bool relativeMovement = false) override;
    s32 getSize() const override;
    s32 getPos() const override;
    const core::stringw& getFileName() const override;

private:
    // How many of `wanted` bytes fit between the position and the end.
    s32 clampCount(u32 wanted) const;

    // Set when the file owns the memory.
    std::unique_ptr<u8[]> m_owned;
    void* m_memory;
    s32 m_length;
    s32 m_position = 0;
    core::stringw m_fileName;
};
} // namespace ketra::io
