#pragma once

#include <cstdio>

#include "engine/io/WriteFile.h"

namespace ketra::io
{
// A file on disk opened for writing in binary mode, truncated or appended to.
class CDiskWriteFile : public IWriteFile
{
public:
    CDiskWriteFile(const core::stringw& fileName, bool append);
    ~CDiskWriteFile() override;

    s32 write(const void* buffer, u32 sizeToWrite) override;
    bool seek(s32 finalPos, bool relativeMovement = false) override;
    s32 getPos() const override;
    const core::stringw& getFileName() const override;
    bool isOpen() const { return m_file != nullptr; }

private:
    core::stringw m_fileName;
    std::FILE* m_file = nullptr;
    s32 m_fileSize = 0;
};
} // namespace ketra::io
