/*
 * Lists the entries of a ZIP archive by walking from one local header to the next, then opens
 * single entries on demand. The constructor calls scanLocalHeader until it returns false and sorts
 * what was found; createAndOpenFile later picks an entry by its sorted index and serves it by
 * compression method. The steps share the position of m_file: each scan step must leave it on the
 * next header, and takeSizesFromCentralDirectory puts it back after its detour. The loader class
 * checks the signature or the extension and rewinds the file before building a reader.
 */
#include "engine/io/ZipReader.h"

#include <memory>
#include <new>
#include <string>
#include <zlib.h>

#include "engine/core/Logger.h"
#include "engine/io/ArchiveNames.h"
#include "engine/io/BufferFile.h"
#include "engine/io/PathUtil.h"
#include "engine/io/ReadFile.h"

namespace ketra::io
{
namespace
{
constexpr u32 kLocalHeaderSignature = 0x04034B50;
constexpr u32 kCentralHeaderSignature = 0x02014B50;
constexpr u32 kEndOfCentralSignature = 0x06054B50;
constexpr u32 kDescriptorSignature = 0x08074B50;
constexpr u16 kFlagDataDescriptor = 1 << 3;
// Deflate cannot expand data by more than about 1032 to 1: a stated size
// beyond that cannot be met and is not allocated.
constexpr u64 kLargestDeflateRatio = 1032;

inline u16 get16(const u8* p) { return static_cast<u16>(p[0] | (p[1] << 8)); }
// Built byte by byte, so neither alignment nor host byte order matters: 50 4B 03 04 gives
// 0x04034B50. The casts come before the shifts because a top byte of 0x80 or more would overflow a
// signed int.
inline u32 get32(const u8* p)
{
    return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
           (static_cast<u32>(p[3]) << 24);
}

// A short read counts as failure. Size 0 succeeds without touching the file, which covers empty
// names and empty data.
bool readExactly(IReadFile* file, void* buffer, u32 size)
{
    return size == 0 || file->read(buffer, size) == static_cast<s32>(size);
}
} // namespace

CVirtualFilesReaderZip::CVirtualFilesReaderZip(IReadFile* file) : CSortedEntriesReader("zip"), m_file(file)
{
    if (!m_file)
        return;
    m_name = m_file->getFileName();
    m_name.replace(u'\\', u'/');
    // The scan ends at the first header that fails, and the entries gathered up to then are kept.
    // In a well-formed archive that is the central directory, whose signature differs.
    while (scanLocalHeader())
    {
    }
    m_entries.sort();
}

CVirtualFilesReaderZip::~CVirtualFilesReaderZip() = default;

// Reads one local header and moves on to the next. False ends the whole scan, while a refused name
// costs just that entry.
bool CVirtualFilesReaderZip::scanLocalHeader()
{
    const s32 headerOffset = m_file->getPos();
    u8 raw[30] = {};
    if (!readExactly(m_file.get(), raw, 30))
        return false;
    SZipLocalHeader header;
    header.signature = get32(raw);
    if (header.signature != kLocalHeaderSignature)
        return false;
    header.versionToExtract = get16(raw + 4);
    header.generalFlags = get16(raw + 6);
    header.compressionMethod = get16(raw + 8);
    header.lastModFileTime = get16(raw + 10);
    header.lastModFileDate = get16(raw + 12);
    header.crc32 = get32(raw + 14);
    header.compressedSize = get32(raw + 18);
    header.uncompressedSize = get32(raw + 22);
    header.fileNameLength = get16(raw + 26);
    header.extraFieldLength = get16(raw + 28);

    std::string nameBytes(header.fileNameLength, '\0');
    if (!readExactly(m_file.get(), nameBytes.data(), header.fileNameLength))
        return false;
    SZipFileEntry entry;
    entry.fullName.assign(nameBytes.data(), header.fileNameLength);
    // "maps/a.txt" gives the path "maps/"; a name without a slash gives an empty path. The entry's
    // name keeps the folder part.
    const s32 slash = entry.fullName.findLast(u'/');
    entry.path = slash >= 0 ? entry.fullName.subString(0, slash + 1) : core::stringw();
    entry.name = entry.fullName;

    if (header.extraFieldLength && !m_file->seek(header.extraFieldLength, true))
        return false;

    if (header.generalFlags & kFlagDataDescriptor)
    {
        // Sizes follow the data; the central directory holds them too.
        if (!takeSizesFromCentralDirectory(headerOffset, header))
        {
            logLine(core::stringw("ZIP entry without sizes in the central directory: ") + entry.name, LOG_WARNING);
            return false;
        }
    }

    // The position is the start of the data here because the name and extra field are behind it
    // and the central directory lookup restored it.
    entry.dataOffset = m_file->getPos();
    entry.header = header;
    // Summed in 64 bits, since a stated size can reach 4294967295 and would overflow s32. The
    // check below also keeps compressedSize within the file's size, which later reads rely on.
    const s64 dataEnd = static_cast<s64>(entry.dataOffset) + header.compressedSize;
    if (dataEnd > m_file->getSize())
    {
        logLine(core::stringw("ZIP entry runs past the end of the archive: ") + entry.name, LOG_WARNING);
        return false;
    }
    s64 next = dataEnd;
    if (header.generalFlags & kFlagDataDescriptor)
    {
        u8 descriptor[4] = {};
        // A descriptor holds a CRC and two sizes, 12 bytes, with an optional 4-byte signature in
        // front. With data ending at 150, the next header is at 166 if the signature is there and
        // at 162 if not.
        if (m_file->seek(static_cast<s32>(dataEnd), false) && readExactly(m_file.get(), descriptor, 4))
            next += get32(descriptor) == kDescriptorSignature ? 16 : 12;
    }
    if (next > m_file->getSize() || !m_file->seek(static_cast<s32>(next), false))
        return false;

    if (isNameInsideArchive(entry.name))
        m_entries.push_back(entry);
    else
        logLine(core::stringw("Refused ZIP entry outside the archive: ") + entry.name, LOG_WARNING);
    return true;
}

// Replaces the CRC and sizes in header with those of the directory record that points at
// headerOffset. The directory is read on the first call and kept in m_central for later entries.
bool CVirtualFilesReaderZip::takeSizesFromCentralDirectory(s32 headerOffset, SZipLocalHeader& header)
{
    const s32 resume = m_file->getPos();
    if (!m_centralDirectoryRead)
    {
        // Set before the attempt, so a directory that cannot be read is not searched for again at
        // each entry.
        m_centralDirectoryRead = true;
        // The end record lies in the last 22 + 65535 bytes (its comment).
        const s32 size = m_file->getSize();
        const s32 tailSize = size < 22 + 65535 ? size : 22 + 65535;
        const std::unique_ptr<u8[]> holder(new (std::nothrow) u8[static_cast<size_t>(tailSize > 0 ? tailSize : 1)]);
        const u8* tail = holder.get();
        if (holder && tailSize >= 22 && m_file->seek(size - tailSize) &&
            readExactly(m_file.get(), holder.get(), static_cast<u32>(tailSize)))
        {
            // Searches backwards from the last place where a whole 22-byte end record fits, so the
            // record nearest the end of the file is taken. In a 100-byte file the search starts at
            // 78.
            for (s32 i = tailSize - 22; i >= 0; --i)
            {
                if (get32(tail + i) != kEndOfCentralSignature)
                    continue;
                const u16 count = get16(tail + i + 10);
                const u32 offset = get32(tail + i + 16);
                if (offset > static_cast<u32>(size) || !m_file->seek(static_cast<s32>(offset)))
                    break;
                for (u16 k = 0; k < count; ++k)
                {
                    u8 record[46];
                    if (!readExactly(m_file.get(), record, 46) || get32(record) != kCentralHeaderSignature)
                        break;
                    m_central.push_back(SCentralSizes{get32(record + 42), get32(record + 16), get32(record + 20),
                                                      get32(record + 24)});
                    // Name, extra field and comment follow the 46 fixed bytes, and their lengths
                    // together lead to the next record.
                    const s32 skip = get16(record + 28) + get16(record + 30) + get16(record + 32);
                    if (!m_file->seek(skip, true))
                        break;
                }
                break;
            }
        }
    }
    // scanLocalHeader takes the data offset from the position after this call, so it must be
    // restored whether or not the directory was found.
    m_file->seek(resume);
    for (u32 i = 0; i < m_central.size(); ++i)
    {
        if (m_central[i].localOffset == static_cast<u32>(headerOffset))
        {
            header.crc32 = m_central[i].crc32;
            header.compressedSize = m_central[i].compressedSize;
            header.uncompressedSize = m_central[i].uncompressedSize;
            return true;
        }
    }
    return false;
}

IReadFile* CVirtualFilesReaderZip::createAndOpenFile(u32 index)
{
    if (index >= m_entries.size() || !m_file)
        return nullptr;
    const SZipFileEntry& entry = m_entries[index];
    switch (entry.header.compressionMethod)
    {
    case 0:
        // No data is read or copied here; the window covers compressedSize bytes from the data
        // offset.
        return createRangeReadFile(entry.name, m_file.get(), entry.dataOffset, static_cast<s32>(entry.header.compressedSize));
    case 8:
        return inflateEntry(entry);
    default:
        logLine(core::stringw("File has unsupported compression method: ") + entry.name, LOG_ERROR);
        return nullptr;
    }
}

IReadFile* CVirtualFilesReaderZip::inflateEntry(const SZipFileEntry& entry)
{
    const u32 packedSize = entry.header.compressedSize;
    const u32 size = entry.header.uncompressedSize;
    // Checked before allocating, so a false size costs no memory: 10 packed bytes allow at most 10
    // * 1032 + 64 = 10384 bytes. The first limit keeps the size within the s32 that CBufferFile
    // receives.
    if (size > 0x7FFFFFFFu || static_cast<u64>(size) > static_cast<u64>(packedSize) * kLargestDeflateRatio + 64)
    {
        logLine(core::stringw("Error decompressing file (impossible size): ") + entry.fullName, LOG_ERROR);
        return nullptr;
    }
    std::unique_ptr<u8[]> out(new (std::nothrow) u8[size ? size : 1]);
    std::unique_ptr<u8[]> in(new (std::nothrow) u8[packedSize ? packedSize : 1]);
    if (!out || !in)
        return nullptr;
    if (!m_file->seek(entry.dataOffset) || !readExactly(m_file.get(), in.get(), packedSize))
    {
        logLine(core::stringw("Error reading compressed file: ") + entry.fullName, LOG_ERROR);
        return nullptr;
    }

    z_stream stream = {};
    stream.next_in = in.get();
    stream.avail_in = packedSize;
    stream.next_out = out.get();
    stream.avail_out = size;
    // Negative window bits select raw deflate, as ZIP entries carry no zlib header or checksum.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return nullptr;
    // Input and output are both complete in memory, so one call with Z_FINISH must reach the end
    // of the stream.
    const int result = inflate(&stream, Z_FINISH);
    const uLong produced = stream.total_out;
    inflateEnd(&stream);
    in.reset();
    // Only a stream that ends exactly at the stated size is the entry.
    if (result != Z_STREAM_END || produced != size)
    {
        logLine(core::stringw("Error decompressing file: ") + entry.fullName, LOG_ERROR);
        return nullptr;
    }
    return new CBufferFile(std::move(out), static_cast<s32>(size), entry.fullName);
}

bool CZipArchiveLoader::isLoadableFile(IReadFile* file) const
{
    if (!file)
        return false;
    u8 magic[4] = {};
    // The read moves the file's position and does not put it back.
    return readExactly(file, magic, 4) && get32(magic) == kLocalHeaderSignature;
}

bool CZipArchiveLoader::isLoadableFile(const core::stringw& path) const
{
    const core::stringw extension = core::getFileExtension(path);
    return extension.equalsIgnoreCase(core::stringw("zip")) || extension.equalsIgnoreCase(core::stringw("pk3"));
}

IVirtualFilesReader* CZipArchiveLoader::createArchive(IReadFile* file, const c8*)
{
    if (!file)
        return nullptr;
    // Scanning starts at the current position, which a signature check may have left four bytes
    // in.
    file->seek(0);
    return new CVirtualFilesReaderZip(file);
}
} // namespace ketra::io
