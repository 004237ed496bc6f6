#pragma once

#include "engine/core/Array.h"
#include "engine/core/RefPtr.h"
#include "engine/io/ArchiveLoader.h"
#include "engine/io/SortedEntriesReader.h"

namespace ketra::io
{
struct SKcaFileEntry : SVirtualFileEntry
{
    u32 offset = 0; // from the start of the archive file
    u32 size = 0;
};

// The packed archive: a plain 16-byte header ("KCA", 0, directory offset,
// entry count, unused), the files' bytes and the directory.  Every byte at
// position X >= 16 is XOR-ed with password byte (X - 16) mod length.
class CVirtualFilesReaderKca : public CSortedEntriesReader<SKcaFileEntry>
{
public:
    // A damaged directory leaves the reader empty (it still mounts).
    CVirtualFilesReaderKca(IReadFile* file, const c8* password);
    ~CVirtualFilesReaderKca() override;

    using CSortedEntriesReader::createAndOpenFile;
    IReadFile* createAndOpenFile(u32 index) override;

    // XOR with the password from keyIndex on; keyIndex moves along.
    void decipherBytes(u8* bytes, u32 count, u32& keyIndex) const;

private:
    bool readDirectory();

    core::stringc m_password;
    u32 m_keyIndex = 0;
    core::ref_ptr<IReadFile> m_file;
};

class CKcaArchiveLoader : public CArchiveFileLoader
{
public:
    explicit CKcaArchiveLoader(IFileSystem* fileSystem) : CArchiveFileLoader(fileSystem) {}

    // Starts with "KCA" and a zero byte.
    bool isLoadableFile(IReadFile* file) const override;
    // "kca", either case.
    bool isLoadableFile(const core::stringw& path) const override;
    using CArchiveFileLoader::createArchive;
    IVirtualFilesReader* createArchive(IReadFile* file, const c8* password) override;
};
} // namespace ketra::io
