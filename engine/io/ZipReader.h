#pragma once

#include "engine/core/Array.h"
#include "engine/core/RefPtr.h"
#include "engine/io/ArchiveLoader.h"
#include "engine/io/SortedEntriesReader.h"

namespace ketra::io
{
// The 30-byte local file header of a ZIP entry (little-endian on disk).
struct SZipLocalHeader
{
    u32 signature = 0;
    u16 versionToExtract = 0;
    u16 generalFlags = 0;
    u16 compressionMethod = 0;
    u16 lastModFileTime = 0;
    u16 lastModFileDate = 0;
    u32 crc32 = 0;
    u32 compressedSize = 0;
    u32 uncompressedSize = 0;
    u16 fileNameLength = 0;
    u16 extraFieldLength = 0;
};

struct SZipFileEntry : SVirtualFileEntry
{
    core::stringw fullName;
    s32 dataOffset = 0;
    SZipLocalHeader header;
};

// A ZIP archive read through its local file headers; stored entries are
// served as windows of the archive file, deflated ones inflated into memory.
// Entries written with a trailing data descriptor take their sizes from the
// central directory.
class CVirtualFilesReaderZip : public CSortedEntriesReader<SZipFileEntry>
{
public:
    // Scans from the file's current position; a null file gives no entries.
    explicit CVirtualFilesReaderZip(IReadFile* file);
    ~CVirtualFilesReaderZip() override;

    using CSortedEntriesReader::createAndOpenFile;
    IReadFile* createAndOpenFile(u32 index) override;

protected:
    bool scanLocalHeader();
    bool takeSizesFromCentralDirectory(s32 headerOffset, SZipLocalHeader& header);
    IReadFile* inflateEntry(const SZipFileEntry& entry);

    core::ref_ptr<IReadFile> m_file;
    bool m_centralDirectoryRead = false;
    // Local header offset and sizes of each central directory record.
    struct SCentralSizes
    {
        u32 localOffset;
        u32 crc32;
        u32 compressedSize;
        u32 uncompressedSize;
    };
    core::array<SCentralSizes> m_central;
};

class CZipArchiveLoader : public CArchiveFileLoader
{
public:
    explicit CZipArchiveLoader(IFileSystem* fileSystem) : CArchiveFileLoader(fileSystem) {}

    // The four bytes at the file's position are a local header's signature.
    bool isLoadableFile(IReadFile* file) const override;
    // "zip" or "pk3", either case.
    bool isLoadableFile(const core::stringw& path) const override;
    using CArchiveFileLoader::createArchive;
    IVirtualFilesReader* createArchive(IReadFile* file, const c8* password) override;
};
} // namespace ketra::io
