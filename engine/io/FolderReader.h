#pragma once

#include "engine/io/ZipReader.h"

namespace ketra::io
{
// A folder on disk mounted as a whole.  It lists nothing: a path is looked
// up by opening it under the folder.  Paths that would climb out of the
// folder are refused.
class CVirtualFilesReaderFolder : public CVirtualFilesReaderZip
{
public:
    // absolutePath names an existing folder.
    explicit CVirtualFilesReaderFolder(const core::stringw& absolutePath);

    u32 getFileCount() const override;
    IReadFile* createAndOpenFile(u32 index) override;
    IReadFile* createAndOpenFile(const core::stringw& path) override;
    // 1 when the path opens under the folder, else -1 (a found flag: the
    // folder has no entry indices).
    s32 findFile(const core::stringw& path) override;
    const SVirtualFileEntry* getFileInfo(u32 index) const override;
};

class CFolderArchiveLoader : public IArchiveLoader
{
public:
    explicit CFolderArchiveLoader(IFileSystem* fileSystem) : m_fileSystem(fileSystem) {}

    bool isLoadableFile(IReadFile*) const override { return false; }
    // A path without extension may be a folder.
    bool isLoadableFile(const core::stringw& path) const override;
    IVirtualFilesReader* createArchive(IReadFile*, const c8*) override { return nullptr; }
    // A reader when the path names a folder, else null.
    IVirtualFilesReader* createArchive(const core::stringw& path, const c8* password) override;

private:
    [[maybe_unused]] IFileSystem* m_fileSystem;
};
} // namespace ketra::io
