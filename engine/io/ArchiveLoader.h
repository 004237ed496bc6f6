#pragma once

#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"

namespace ketra::io
{
class IFileSystem;
class IReadFile;
class IVirtualFilesReader;

// Recognises one kind of archive and builds its reader.  Passwords are 8-bit
// texts and may be null.
class IArchiveLoader : public IReferenceCounted
{
public:
    // Looks at the file's bytes.
    virtual bool isLoadableFile(IReadFile* file) const = 0;
    // Looks at the path's name only.
    virtual bool isLoadableFile(const core::stringw& path) const = 0;
    virtual IVirtualFilesReader* createArchive(IReadFile* file, const c8* password) = 0;
    virtual IVirtualFilesReader* createArchive(const core::stringw& path, const c8* password) = 0;
};

// A loader of archives held in one file: a path is opened through the file
// system (not grabbed), so an archive may lie in an archive mounted earlier.
class CArchiveFileLoader : public IArchiveLoader
{
public:
    using IArchiveLoader::createArchive;
    // Null without a file system or when the path does not open.
    IVirtualFilesReader* createArchive(const core::stringw& path, const c8* password) override;

protected:
    explicit CArchiveFileLoader(IFileSystem* fileSystem) : m_fileSystem(fileSystem) {}

    IFileSystem* m_fileSystem;
};
} // namespace ketra::io
