/*
 * Reads a packed archive: the constructor reads the directory at once into the sorted entry list,
 * and opening an entry later reads its bytes whole into a memory file. Deciphering depends on the
 * position in the archive, so each reading step derives its key index from an offset and lets
 * decipherBytes carry it along. Every open seeks the one shared archive stream, so nothing may
 * rely on its position between calls.
 */
#include "engine/io/KcaReader.h"

#include <memory>
#include <new>
#include <vector>

#include "engine/core/Logger.h"
#include "engine/io/ArchiveNames.h"
#include "engine/io/BufferFile.h"
#include "engine/io/PathUtil.h"
#include "engine/io/ReadFile.h"

namespace ketra::io
{
namespace
{
constexpr u32 kKcaHeaderSize = 16;

inline u32 getKca32(const u8* p)
{
    return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
           (static_cast<u32>(p[3]) << 24);
}

inline bool isMagic(const u8* p) { return p[0] == 'K' && p[1] == 'C' && p[2] == 'A' && p[3] == 0; }

bool readKcaBytes(IReadFile* file, void* buffer, u32 size)
{
    // A short read counts as failure; a size of zero succeeds without touching the file.
    return size == 0 || file->read(buffer, size) == static_cast<s32>(size);
}
} // namespace

CVirtualFilesReaderKca::CVirtualFilesReaderKca(IReadFile* file, const c8* password)
    : CSortedEntriesReader("kca"), m_password(password ? password : ""), m_file(file)
{
    if (!m_file)
        return;
    m_name = m_file->getFileName();
    m_name.replace(u'\\', u'/');
    if (!readDirectory())
    {
        // Entries read before the damage was met are dropped too, so a broken directory is not
        // mounted in part.
        m_entries.clear();
        logLine(core::stringw("Packed archive has a damaged directory and is mounted empty: ") + m_name, LOG_WARNING);
    }
    m_keyIndex = 0;
    // The indices that createAndOpenFile takes refer to this sorted order, not to the order in the
    // archive.
    m_entries.sort();
}

CVirtualFilesReaderKca::~CVirtualFilesReaderKca() = default;

void CVirtualFilesReaderKca::decipherBytes(u8* bytes, u32 count, u32& keyIndex) const
{
    const u32 length = m_password.size();
    if (length == 0)
        return;
    const c8* key = m_password.c_str();
    if (keyIndex >= length)
        keyIndex %= length;
    for (u32 i = 0; i < count; ++i)
    {
        // XOR undoes itself, so the same step enciphers and deciphers. With the password "ab" and
        // keyIndex 1, three bytes meet b, a, b and keyIndex ends at 0.
        bytes[i] ^= static_cast<u8>(key[keyIndex]);
        if (++keyIndex == length)
            keyIndex = 0;
    }
}

bool CVirtualFilesReaderKca::readDirectory()
{
    u8 header[kKcaHeaderSize];
    if (!readKcaBytes(m_file.get(), header, kKcaHeaderSize) || !isMagic(header))
        return false;
    const u32 directoryOffset = getKca32(header + 4);
    const u32 count = getKca32(header + 8);
    const s64 fileSize = m_file->getSize();
    // The directory can start no earlier than the end of the header, which also keeps the
    // subtraction below from wrapping around zero.
    if (directoryOffset < kKcaHeaderSize || directoryOffset > fileSize ||
        !m_file->seek(static_cast<s32>(directoryOffset)))
        return false;
    // Key index of the directory's first byte: offset 100 and a password of five characters give
    // 84 % 5 = 4.
    m_keyIndex = m_password.empty() ? 0 : (directoryOffset - kKcaHeaderSize) % m_password.size();

    // Sized for the longest record: a 16-bit length allows 65535 name bytes, and the offset and
    // size take 4 bytes each. One buffer serves all records.
    std::vector<u8> record(65535 + 8);
    std::vector<c16> name(65535);
    for (u32 i = 0; i < count; ++i)
    {
        u8 lengthBytes[2];
        if (!readKcaBytes(m_file.get(), lengthBytes, 2))
            return false;
        decipherBytes(lengthBytes, 2, m_keyIndex);
        const u32 nameLength = static_cast<u32>(lengthBytes[0] | (lengthBytes[1] << 8));
        if (!readKcaBytes(m_file.get(), record.data(), nameLength + 8))
            return false;
        decipherBytes(record.data(), nameLength + 8, m_keyIndex);

        SKcaFileEntry entry;
        // Each byte is the character of the same value (0 to 255).
        for (u32 k = 0; k < nameLength; ++k)
            name[k] = record[k];
        entry.name.assign(name.data(), nameLength);
        entry.offset = getKca32(record.data() + nameLength);
        entry.size = getKca32(record.data() + nameLength + 4);
        if (isNameInsideArchive(entry.name))
            m_entries.push_back(entry);
        else
            logLine(core::stringw("Refused packed entry outside the archive: ") + entry.name, LOG_WARNING);
    }
    return true;
}

IReadFile* CVirtualFilesReaderKca::createAndOpenFile(u32 index)
{
    if (index >= m_entries.size() || !m_file)
        return nullptr;
    const SKcaFileEntry& entry = m_entries[index];
    if (entry.size == 0)
        return nullptr;
    // Data outside the file (or over the header) cannot be read: refused
    // before anything is allocated.
    const u64 end = static_cast<u64>(entry.offset) + entry.size;
    // The end is summed in 64 bits because offset plus size can exceed 32 bits. The size limit
    // comes from the s32 length that the memory file takes.
    if (entry.offset < kKcaHeaderSize || end > static_cast<u64>(m_file->getSize()) || entry.size > 0x7FFFFFFFu)
    {
        logLine(core::stringw("Packed entry lies outside its archive: ") + entry.name, LOG_ERROR);
        return nullptr;
    }
    std::unique_ptr<u8[]> data(new (std::nothrow) u8[entry.size]);
    if (!data)
        return nullptr;
    if (!m_file->seek(static_cast<s32>(entry.offset)) || !readKcaBytes(m_file.get(), data.get(), entry.size))
        return nullptr;
    if (!m_password.empty())
    {
        // The index starts from the entry's own offset, so entries can be opened in any order.
        u32 keyIndex = (entry.offset - kKcaHeaderSize) % m_password.size();
        decipherBytes(data.get(), entry.size, keyIndex);
    }
    return new CBufferFile(std::move(data), static_cast<s32>(entry.size), entry.name);
}

bool CKcaArchiveLoader::isLoadableFile(IReadFile* file) const
{
    if (!file)
        return false;
    u8 header[kKcaHeaderSize] = {};
    file->seek(0);
    const s32 got = file->read(header, kKcaHeaderSize);
    file->seek(0);
    // Four bytes decide, so a file shorter than the full header can pass here; it then mounts
    // empty because readDirectory fails.
    return got >= 4 && isMagic(header);
}

bool CKcaArchiveLoader::isLoadableFile(const core::stringw& path) const
{
    return core::getFileExtension(path).equalsIgnoreCase(core::stringw("kca"));
}

IVirtualFilesReader* CKcaArchiveLoader::createArchive(IReadFile* file, const c8* password)
{
    if (!file)
        return nullptr;
    file->seek(0);
    return new CVirtualFilesReaderKca(file, password);
}
} // namespace ketra::io
