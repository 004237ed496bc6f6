/*
 * Turns a profile document into its stored form and back, block by block through a stack buffer.
 * encipher and decipher share applyKey and updateCrc32 but call them in opposite order, since the
 * checksum covers the plain bytes and the key is applied in place. The key position and the
 * running checksum live in the calling method, so one cipher object keeps nothing between calls
 * but its key.
 */
#include "engine/io/ProfileCipher.h"

#include "engine/io/ReadFile.h"
#include "engine/io/WriteFile.h"

namespace ketra::io
{
namespace
{
const u32* crcTable()
{
    // Built once, on the first call. Each entry is the checksum step for one byte value, worked
    // out bit by bit: 128 is shifted down to 1 in seven rounds, and the eighth gives 0xEDB88320.
    static const struct Table
    {
        u32 entries[256];
        Table()
        {
            for (u32 n = 0; n < 256; ++n)
            {
                u32 c = n;
                for (int k = 0; k < 8; ++k)
                    c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
                entries[n] = c;
            }
        }
    } table;
    return table.entries;
}
} // namespace

u32 CProfileCipher::updateCrc32(u32 crc, const void* data, u32 size)
{
    const u32* table = crcTable();
    const u8* bytes = static_cast<const u8*>(data);
    // The complement here undoes the one at the return, so a result can be passed back in for the
    // next block; a first value of 0 becomes all ones.
    u32 c = ~crc;
    for (u32 i = 0; i < size; ++i)
        c = table[(c ^ bytes[i]) & 0xFFu] ^ (c >> 8);
    return ~c;
}

void CProfileCipher::applyKey(u8* data, u32 size, u32& position) const
{
    // Expects a key that is not empty; both callers test hasKey first.
    const u32 keyLength = m_key.size();
    const c8* key = m_key.c_str();
    for (u32 i = 0; i < size; ++i)
    {
        data[i] ^= static_cast<u8>(key[position]);
        if (++position >= keyLength)
            position = 0;
    }
}

bool CProfileCipher::encipher(IReadFile* source, IWriteFile* target) const
{
    if (!source || !target)
        return false;
    const bool cipher = hasKey();
    u8 buffer[kBlockSize];
    u32 position = 0;
    u32 crc = 0;
    while (true)
    {
        const s32 n = source->read(buffer, kBlockSize);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        const u32 size = static_cast<u32>(n);
        if (cipher)
        {
            // The checksum must be taken before applyKey overwrites the buffer with enciphered
            // bytes.
            crc = updateCrc32(crc, buffer, size);
            applyKey(buffer, size, position);
        }
        if (target->write(buffer, size) != n)
            return false;
    }
    if (cipher)
    {
        // Lowest byte first, as decipher puts it together again: 0x12345678 is stored as 78 56 34
        // 12.
        const u8 trailer[kTrailerSize] = {static_cast<u8>(crc), static_cast<u8>(crc >> 8), static_cast<u8>(crc >> 16),
                                          static_cast<u8>(crc >> 24)};
        if (target->write(trailer, kTrailerSize) != static_cast<s32>(kTrailerSize))
            return false;
    }
    return true;
}

bool CProfileCipher::decipher(IReadFile* source, IWriteFile* target, bool plain, bool* checkOk) const
{
    if (!source || !target)
        return false;
    const bool cipher = !plain && hasKey();
    const s32 fileSize = source->getSize();
    source->seek(0);
    u8 buffer[kBlockSize];
    u32 position = 0;
    u32 crc = 0;
    s32 count = 0;
    bool last = false;
    while (!last)
    {
        u32 wanted = kBlockSize;
        // The last block must stop short of the trailer. For 5000 bytes the first pass reads 4096,
        // and the second finds 4096 + 4100 >= 5000 and asks for 900, leaving 4. The 64-bit sum
        // cannot overflow near the largest file size.
        if (cipher && static_cast<s64>(count) + kBlockSize + kTrailerSize >= fileSize)
        {
            // Everything up to the trailer; nothing when the file is shorter
            // than the trailer itself.
            const s64 rest = static_cast<s64>(fileSize) - count - kTrailerSize;
            wanted = rest > 0 ? static_cast<u32>(rest) : 0u;
            last = true;
        }
        if (wanted == 0)
            break;
        const s32 n = source->read(buffer, wanted);
        if (n <= 0)
            break;
        count += n;
        if (cipher)
        {
            // The reverse of encipher: the bytes must be plain again before they enter the
            // checksum.
            applyKey(buffer, static_cast<u32>(n), position);
            crc = updateCrc32(crc, buffer, static_cast<u32>(n));
        }
        if (target->write(buffer, static_cast<u32>(n)) != n)
            return false;
    }
    if (cipher)
    {
        u8 trailer[kTrailerSize] = {};
        bool ok = false;
        if (fileSize >= static_cast<s32>(kTrailerSize) && source->read(trailer, kTrailerSize) == static_cast<s32>(kTrailerSize))
        {
            const u32 stored = static_cast<u32>(trailer[0]) | (static_cast<u32>(trailer[1]) << 8) |
                               (static_cast<u32>(trailer[2]) << 16) | (static_cast<u32>(trailer[3]) << 24);
            ok = stored == crc;
        }
        if (checkOk)
            *checkOk = ok;
    }
    return true;
}
} // namespace ketra::io
