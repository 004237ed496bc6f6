#pragma once

#include <memory>
#include <vector>

#include "engine/io/ReadFile.h"
#include "engine/io/WriteFile.h"

namespace ketra::io
{
// An in-memory file that grows in blocks of a fixed size as it is written;
// it can be read back and seeked anywhere up to its length.
class CVirtualFile : public IReadFile, public IWriteFile
{
public:
    CVirtualFile(const core::stringw& fileName, u32 blockSize);
    ~CVirtualFile() override;

    s32 read(void* buffer, u32 sizeToRead) override;
    s32 write(const void* buffer, u32 sizeToWrite) override;
    bool seek(s32 finalPos, bool relativeMovement = false) override;
    s32 getSize() const override;
    s32 getPos() const override;
    const core::stringw& getFileName() const override;

    u32 getBlockCount() const { return static_cast<u32>(m_blocks.size()); }

private:
    std::vector<std::unique_ptr<u8[]>> m_blocks;
    u32 m_blockSize;
    u32 m_size = 0;
    u32 m_position = 0;
    core::stringw m_fileName;
};
} // namespace ketra::io
