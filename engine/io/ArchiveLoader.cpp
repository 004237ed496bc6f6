/*
 * Opens an archive by path through the file system and hands the open file to the overload that
 * builds the reader.
 */
#include "engine/io/ArchiveLoader.h"

#include "engine/core/RefPtr.h"
#include "engine/io/FileSystem.h"
#include "engine/io/ReadFile.h"
#include "engine/io/VirtualFilesReader.h"

namespace ketra::io
{
IVirtualFilesReader* CArchiveFileLoader::createArchive(const core::stringw& path, const c8* password)
{
    if (!m_fileSystem)
        return nullptr;
    auto file = core::adopt<IReadFile>(m_fileSystem->createAndOpenFile(path));
    if (!file)
        return nullptr;
    // The local reference to the file ends on return.
    IVirtualFilesReader* archive = createArchive(file.get(), password);
    return archive;
}
} // namespace ketra::io
