#pragma once

#include <cstdio>

#include "engine/io/ReadFile.h"

namespace ketra::io
{
// A file on disk opened for reading in binary mode.  The size is measured
// once when it opens.
class CDiskReadFile : public IReadFile
{
public:
    explicit CDiskReadFile(const core::stringw& fileName);
    ~CDiskReadFile() override;

    s32 read(void* buffer, u32 sizeToRead) override;
    bool seek(s32 finalPos, bool relativeMovement = false) override;
    s32 getSize() const override;
    s32 getPos() const override;
    const core::stringw& getFileName() const override;
    virtual bool isOpen() const;

protected:
    core::stringw m_fileName;
    std::FILE* m_file = nullptr;
    s32 m_fileSize = 0;
};

// A disk file of a mounted folder: opened by its full path, but it answers
// the name under which it was asked for.
class CFolderEntryReadFile : public CDiskReadFile
{
public:
    CFolderEntryReadFile(const core::stringw& fullPath, const core::stringw& entryName)
        : CDiskReadFile(fullPath), m_entryName(entryName)
    {
    }

    const core::stringw& getFileName() const override { return m_entryName; }

private:
    core::stringw m_entryName;
};
} // namespace ketra::io
