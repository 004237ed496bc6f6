#include "engine/io/FolderReader.h"

#include "engine/core/RefPtr.h"
#include "engine/core/Utf8.h"
#include "engine/io/ArchiveNames.h"
#include "engine/io/DiskReadFile.h"
#include "engine/io/PathUtil.h"
#include "engine/platform/Files.h"

namespace ketra::io
{
CVirtualFilesReaderFolder::CVirtualFilesReaderFolder(const core::stringw& absolutePath)
    : CVirtualFilesReaderZip(nullptr)
{
    m_type = "mount";
    m_name = absolutePath;
    m_name.replace(u'\\', u'/');
    if (m_name.lastChar() != u'/')
        m_name += u"/";
}

u32 CVirtualFilesReaderFolder::getFileCount() const { return 0; }

IReadFile* CVirtualFilesReaderFolder::createAndOpenFile(u32) { return nullptr; }

const SVirtualFileEntry* CVirtualFilesReaderFolder::getFileInfo(u32) const { return nullptr; }

IReadFile* CVirtualFilesReaderFolder::createAndOpenFile(const core::stringw& path)
{
    if (!isNameInsideArchive(path))
        return nullptr;
    auto file = core::adopt(new CFolderEntryReadFile(m_name + path, path));
    return file->isOpen() ? file.release() : nullptr;
}

s32 CVirtualFilesReaderFolder::findFile(const core::stringw& path)
{
    // Found where createAndOpenFile would open it, asked without opening a
    // stream on it: the file system asks this of every file it looks for,
    // and a stream made and closed each time cost as much as the look.
    if (!isNameInsideArchive(path))
        return -1;
    return platform::canReadFile(core::wideToUtf8(m_name + path).c_str()) ? 1 : -1;
}

bool CFolderArchiveLoader::isLoadableFile(const core::stringw& path) const
{
    return core::getFileExtension(path).empty();
}

IVirtualFilesReader* CFolderArchiveLoader::createArchive(const core::stringw& path, const c8*)
{
    if (path.empty())
        return nullptr;
    const core::stringw absolute = core::getAbsolutePath(path);
    if (!platform::isFolder(core::wideToUtf8(absolute).c_str()))
        return nullptr;
    return new CVirtualFilesReaderFolder(absolute);
}
} // namespace ketra::io
