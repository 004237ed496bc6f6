#pragma once

#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"

namespace ketra::io
{
class IArchiveLoader;
class IReadFile;
class IVirtualFilesReader;
class IWriteFile;
class IXmlReader;
class IXmlWriter;

// What the file system needs of its owner: the settings that name the
// per-user and shared folders ("PublisherName", "TitleName").  The device
// answers them from its settings.
class IFileSystemSettings
{
public:
    virtual ~IFileSystemSettings() = default;
    virtual core::stringw getFileSystemSetting(const c8* name) const = 0;
};

// The one door to files: the disk (relative to the working folder, or
// absolute) first, then the mounted archives in mount order.
class IFileSystem : public virtual IReferenceCounted
{
public:
    virtual bool exists(const core::stringw& path, bool checkArchives = true) = 0;
    // Disk only.
    virtual bool remove(const core::stringw& path) = 0;
    virtual bool rename(const core::stringw& oldPath, const core::stringw& newPath) = 0;
    // prefix followed by six digits, naming no disk file in the directory.
    virtual core::stringw makeUniqueFileName(const core::stringw& directory, const core::stringw& prefix) = 0;

    virtual IReadFile* createAndOpenFile(const core::stringw& path) = 0;
    // Null when memory is null.  With deleteMemoryWhenDropped the memory
    // (new[] of bytes) belongs to the file.
    virtual IReadFile* createMemoryReadFile(void* memory, s32 length, const core::stringw& fileName,
                                            bool deleteMemoryWhenDropped = false) = 0;
    // A growing in-memory file (readable too: it is a CVirtualFile).
    virtual IWriteFile* createVirtualFile(const core::stringw& fileName, u32 blockSize) = 0;
    virtual IWriteFile* createMemoryWriteFile(void* memory, s32 length, const core::stringw& fileName,
                                              bool deleteMemoryWhenDropped = false) = 0;
    virtual IWriteFile* createAndWriteFile(const core::stringw& path, bool append = false) = 0;

    // Mounting.  The archive belongs to the file system; the pointer stays
    // valid while it is mounted.  Null (and a log line) when no loader takes it.
    virtual IVirtualFilesReader* addFileArchive(IReadFile* file, const c8* password = nullptr) = 0;
    virtual IVirtualFilesReader* addFileArchive(const core::stringw& path, const c8* password = nullptr) = 0;
    // Unmounts; the file system's reference passes to the caller.
    virtual void removeFileArchive(IVirtualFilesReader* archive) = 0;
    virtual u32 getFileArchiveCount() const = 0;
    virtual IVirtualFilesReader* getFileArchive(u32 index) = 0;
    // The file system takes over the caller's reference; null is ignored.
    virtual void addArchiveLoader(IArchiveLoader* loader) = 0;

    virtual IXmlReader* createXMLReader(IReadFile* file) = 0;
    virtual IXmlReader* createXMLReader(const core::stringw& path) = 0;
    virtual IXmlWriter* createXMLWriter(IWriteFile* file) = 0;
    virtual IXmlWriter* createXMLWriter(const core::stringw& path) = 0;

    virtual void setUserDataDirectory(const core::stringw& folder) = 0;
    virtual core::stringw getUserDataDirectory() = 0;
    virtual void setSharedDataDirectory(const core::stringw& folder) = 0;
    virtual core::stringw getSharedDataDirectory() = 0;
    virtual void setCacheDirectory(const core::stringw& folder) = 0;
    virtual core::stringw getCacheDirectory() = 0;
};
} // namespace ketra::io
