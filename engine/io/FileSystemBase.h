#pragma once

#include "engine/core/Array.h"
#include "engine/core/RefPtr.h"
#include "engine/io/FileSystem.h"

namespace ketra::core
{
class CRandomGenerator;
}

namespace ketra::io
{
// The platform-neutral file system: disk files, memory files, mounting and
// the XML reader and writer.  Its directories are only what was set.
class CFileSystemBase : public IFileSystem
{
public:
    // The settings are not owned and may be null (the default names are then
    // used).  The archive loaders of the engine are added in the order
    // packed archive, ZIP, folder.
    explicit CFileSystemBase(const IFileSystemSettings* settings = nullptr);
    ~CFileSystemBase() override;

    bool exists(const core::stringw& path, bool checkArchives = true) override;
    bool remove(const core::stringw& path) override;
    bool rename(const core::stringw& oldPath, const core::stringw& newPath) override;
    core::stringw makeUniqueFileName(const core::stringw& directory, const core::stringw& prefix) override;

    IReadFile* createAndOpenFile(const core::stringw& path) override;
    IReadFile* createMemoryReadFile(void* memory, s32 length, const core::stringw& fileName,
                                    bool deleteMemoryWhenDropped = false) override;
    IWriteFile* createVirtualFile(const core::stringw& fileName, u32 blockSize) override;
    IWriteFile* createMemoryWriteFile(void* memory, s32 length, const core::stringw& fileName,
                                      bool deleteMemoryWhenDropped = false) override;
    IWriteFile* createAndWriteFile(const core::stringw& path, bool append = false) override;

    IVirtualFilesReader* addFileArchive(IReadFile* file, const c8* password = nullptr) override;
    IVirtualFilesReader* addFileArchive(const core::stringw& path, const c8* password = nullptr) override;
    void removeFileArchive(IVirtualFilesReader* archive) override;
    u32 getFileArchiveCount() const override;
    IVirtualFilesReader* getFileArchive(u32 index) override;
    void addArchiveLoader(IArchiveLoader* loader) override;

    IXmlReader* createXMLReader(IReadFile* file) override;
    IXmlReader* createXMLReader(const core::stringw& path) override;
    IXmlWriter* createXMLWriter(IWriteFile* file) override;
    IXmlWriter* createXMLWriter(const core::stringw& path) override;

    void setUserDataDirectory(const core::stringw& folder) override;
    core::stringw getUserDataDirectory() override;
    void setSharedDataDirectory(const core::stringw& folder) override;
    core::stringw getSharedDataDirectory() override;
    void setCacheDirectory(const core::stringw& folder) override;
    core::stringw getCacheDirectory() override;

    // The generator behind unique file names (grabbed).  Until one is set
    // the file system uses a generator of its own.
    void setRandomGenerator(core::CRandomGenerator* generator);

    // The setting of that name; "Ketra" and "Ketra Title" stand for
    // "PublisherName" and "TitleName" when there are no settings.
    core::stringw getSetting(const c8* name) const;

protected:
    const IFileSystemSettings* m_settings;
    core::array<core::ref_ptr<IArchiveLoader>> m_loaders;
    core::array<core::ref_ptr<IVirtualFilesReader>> m_archives;
    core::stringw m_userDataDirectory;
    core::stringw m_sharedDataDirectory;
    core::stringw m_cacheDirectory;
    core::ref_ptr<core::CRandomGenerator> m_random;
};
} // namespace ketra::io
