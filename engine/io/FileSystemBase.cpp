/*
 * Serves files from the disk and from mounted archives, and builds memory files and XML readers
 * and writers on top of them. Two ordered lists drive it: loaders, tried in turn to recognise an
 * archive, and archives, searched in mount order. Mounting runs a path or file through the loaders
 * and appends the resulting reader to the archives, after which lookups by path reach its
 * contents. A file opened here carries a reference that the caller must drop, while a mounted
 * archive stays owned by the list.
 */
#include "engine/io/FileSystemBase.h"

#include <cstdio>

#include "engine/core/Logger.h"
#include "engine/core/RandomGenerator.h"
#include "engine/core/Utf8.h"
#include "engine/io/ArchiveLoader.h"
#include "engine/io/BufferFile.h"
#include "engine/io/FolderReader.h"
#include "engine/io/KcaReader.h"
#include "engine/io/ReadFile.h"
#include "engine/io/VirtualFile.h"
#include "engine/io/VirtualFilesReader.h"
#include "engine/io/WriteFile.h"
#include "engine/io/XmlDocumentCache.h"
#include "engine/core/XmlReader.h"
#include "engine/core/XmlWriter.h"
#include "engine/platform/Files.h"
#include "engine/core/RefPtr.h"

namespace ketra::io
{
CFileSystemBase::CFileSystemBase(const IFileSystemSettings* settings) : m_settings(settings)
{
    // Order matters: addFileArchive stops at the first loader that yields an archive, so the
    // packed format is asked before ZIP and folder.
    addArchiveLoader(new CKcaArchiveLoader(this));
    addArchiveLoader(new CZipArchiveLoader(this));
    addArchiveLoader(new CFolderArchiveLoader(this));
}

CFileSystemBase::~CFileSystemBase()
{
    m_loaders.clear();
    m_archives.clear();
}

core::stringw CFileSystemBase::getSetting(const c8* name) const
{
    // With settings present their answer is returned as it is, even when empty; the defaults below
    // serve only a file system built without settings.
    if (m_settings)
        return m_settings->getFileSystemSetting(name);
    const core::stringc key(name);
    if (key == "PublisherName")
        return core::stringw("Ketra");
    if (key == "TitleName")
        return core::stringw("Ketra Title");
    return core::stringw();
}

bool CFileSystemBase::exists(const core::stringw& path, bool checkArchives)
{
    // An archive hit answers before the disk is touched. findFile gives -1 for a miss, and any
    // other value counts as found.
    if (checkArchives)
        for (u32 i = 0; i < m_archives.size(); ++i)
            if (m_archives[i]->findFile(path) != -1)
                return true;
    // Existence is tested by opening for reading, so a file that cannot be opened counts as
    // absent.
    std::FILE* file = platform::openFile(core::wideToUtf8(path).c_str(), "rb");
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

bool CFileSystemBase::remove(const core::stringw& path)
{
    return platform::removeFile(core::wideToUtf8(path).c_str());
}

bool CFileSystemBase::rename(const core::stringw& oldPath, const core::stringw& newPath)
{
    return platform::renameFile(core::wideToUtf8(oldPath).c_str(), core::wideToUtf8(newPath).c_str());
}

void CFileSystemBase::setRandomGenerator(core::CRandomGenerator* generator)
{
    if (generator == m_random.get())
        return;
    m_random.reset(generator);
}

core::stringw CFileSystemBase::makeUniqueFileName(const core::stringw& directory, const core::stringw& prefix)
{
    // Created on first use, so a generator set earlier through setRandomGenerator is kept.
    if (!m_random)
        m_random = core::adopt(new core::CRandomGenerator());
    for (;;)
    {
        c8 digits[16];
        // The remainder runs from 0 to 999998 and is padded to six digits: a draw of 1000041
        // leaves 42 and gives the suffix 000042.
        std::snprintf(digits, sizeof digits, "%06u", static_cast<unsigned>(m_random->next() % 999999u));
        core::stringw name = prefix;
        name += digits;
        // Only the disk is checked, so a name that a mounted archive holds can still be returned.
        // The name comes back without the directory, and no file is created to reserve it.
        if (!exists(directory + u"/" + name, false))
            return name;
    }
}

IReadFile* CFileSystemBase::createAndOpenFile(const core::stringw& path)
{
    // The disk wins over the archives, so a loose file hides a packed one of the same path; among
    // archives the one mounted first wins.
    if (IReadFile* file = createReadFile(path))
        return file;
    for (u32 i = 0; i < m_archives.size(); ++i)
        if (IReadFile* file = m_archives[i]->createAndOpenFile(path))
            return file;
    return nullptr;
}

IReadFile* CFileSystemBase::createMemoryReadFile(void* memory, s32 length, const core::stringw& fileName,
                                                 bool deleteMemoryWhenDropped)
{
    if (!memory)
        return nullptr;
    return new CBufferFile(memory, length, fileName, deleteMemoryWhenDropped);
}

IWriteFile* CFileSystemBase::createVirtualFile(const core::stringw& fileName, u32 blockSize)
{
    return new CVirtualFile(fileName, blockSize);
}

IWriteFile* CFileSystemBase::createMemoryWriteFile(void* memory, s32 length, const core::stringw& fileName,
                                                   bool deleteMemoryWhenDropped)
{
    if (!memory)
        return nullptr;
    return new CBufferFile(memory, length, fileName, deleteMemoryWhenDropped);
}

IWriteFile* CFileSystemBase::createAndWriteFile(const core::stringw& path, bool append)
{
    return createWriteFile(path, append);
}

IVirtualFilesReader* CFileSystemBase::addFileArchive(const core::stringw& path, const c8* password)
{
    IVirtualFilesReader* archive = nullptr;
    // The first pass goes by the path alone. A loader that accepts the path but returns null does
    // not end the search; the loop goes on to the next one.
    for (u32 i = 0; i < m_loaders.size() && !archive; ++i)
        if (m_loaders[i]->isLoadableFile(path))
            archive = m_loaders[i]->createArchive(path, password);

    if (!archive)
    {
        // The name told nothing: let the loaders look at the bytes (the path
        // may itself lie in an archive mounted earlier).
        if (const auto file = core::adopt(createAndOpenFile(path)))
        {
            for (u32 i = 0; i < m_loaders.size() && !archive; ++i)
            {
                // The loaders share one stream and a check may move it, so it is rewound before
                // the check and again before the archive is built.
                file->seek(0);
                if (m_loaders[i]->isLoadableFile(file.get()))
                {
                    file->seek(0);
                    archive = m_loaders[i]->createArchive(file.get(), password);
                }
            }
        }
    }

    if (!archive)
    {
        logLine(core::stringw("Could not create archive for: ") + path, LOG_ERROR);
        return nullptr;
    }
    // The list takes over the reference that the loader returned; the caller gets a plain pointer
    // and must not drop it.
    m_archives.push_back(core::adopt(archive));
    return archive;
}

IVirtualFilesReader* CFileSystemBase::addFileArchive(IReadFile* file, const c8* password)
{
    if (!file)
        return nullptr;
    IVirtualFilesReader* archive = nullptr;
    for (u32 i = 0; i < m_loaders.size() && !archive; ++i)
    {
        file->seek(0);
        if (m_loaders[i]->isLoadableFile(file))
        {
            file->seek(0);
            archive = m_loaders[i]->createArchive(file, password);
        }
    }
    if (!archive)
    {
        logLine(core::stringw("Could not create archive for: ") + file->getFileName(), LOG_ERROR);
        return nullptr;
    }
    m_archives.push_back(core::adopt(archive));
    return archive;
}

void CFileSystemBase::removeFileArchive(IVirtualFilesReader* archive)
{
    for (u32 i = 0; i < m_archives.size(); ++i)
    {
        if (m_archives[i] == archive)
        {
            (void)m_archives[i].release(); // the reference passes to the caller
            // The slot is already empty after the release, so erasing it does not drop the
            // reference just passed on.
            m_archives.erase(i);
            return;
        }
    }
}

u32 CFileSystemBase::getFileArchiveCount() const { return m_archives.size(); }

IVirtualFilesReader* CFileSystemBase::getFileArchive(u32 index)
{
    return index < m_archives.size() ? m_archives[index].get() : nullptr;
}

void CFileSystemBase::addArchiveLoader(IArchiveLoader* loader)
{
    if (loader)
        m_loaders.push_back(core::adopt(loader));
}

IXmlReader* CFileSystemBase::createXMLReader(IReadFile* file)
{
    // Content files are read again and again (each game a program starts
    // loads its scenes anew): a document read before is replayed.
    return file ? CXmlDocumentCache::shared().createReader(file) : nullptr;
}

IXmlReader* CFileSystemBase::createXMLReader(const core::stringw& path)
{
    const auto file = core::adopt(createAndOpenFile(path));
    return file ? createXMLReader(file.get()) : nullptr;
}

IXmlWriter* CFileSystemBase::createXMLWriter(IWriteFile* file) { return createXmlWriter(file); }

IXmlWriter* CFileSystemBase::createXMLWriter(const core::stringw& path)
{
    // Opening with append false truncates an existing file, so the old document is gone as soon as
    // this succeeds.
    const auto file = core::adopt(createAndWriteFile(path, false));
    return file ? createXMLWriter(file.get()) : nullptr;
}

void CFileSystemBase::setUserDataDirectory(const core::stringw& folder) { m_userDataDirectory = folder; }
core::stringw CFileSystemBase::getUserDataDirectory() { return m_userDataDirectory; }
void CFileSystemBase::setSharedDataDirectory(const core::stringw& folder) { m_sharedDataDirectory = folder; }
core::stringw CFileSystemBase::getSharedDataDirectory() { return m_sharedDataDirectory; }
void CFileSystemBase::setCacheDirectory(const core::stringw& folder) { m_cacheDirectory = folder; }
core::stringw CFileSystemBase::getCacheDirectory() { return m_cacheDirectory; }
} // namespace ketra::io
