/*
 * Keeps a growable file in memory as a row of equal blocks, so growing never moves bytes already
 * written. Reading and writing share one position, so a caller seeks back to read what it has just
 * written. Both split their span at block borders through one helper. The position never passes
 * the length, so bytes that were never written cannot be read.
 */
#include "engine/io/VirtualFile.h"

#include <cstring>
#include <new>

#include "engine/core/Logger.h"

namespace ketra::io
{
namespace
{
// A block size of 0 would divide by zero; such a file uses this one.
constexpr u32 kFallbackBlockSize = 4096;
// The largest s32: sizes and positions are held as u32 but answered as s32.
constexpr u64 kLargestSize = 0x7FFFFFFF;

// Hands the bytes [pos, pos + count) to copy(bytes, length) block by block,
// in order.
template <typename Copy>
void forEachBlockPiece(const std::vector<std::unique_ptr<u8[]>>& blocks, u32 blockSize, u32 pos, u32 count, Copy copy)
{
    while (count > 0)
    {
        // With blocks of 4, pos 6 and count 5 give 2 bytes from block 1, then 3 from block 2.
        const u32 offset = pos % blockSize;
        u32 n = blockSize - offset;
        if (n > count)
            n = count;
        copy(blocks[pos / blockSize].get() + offset, n);
        pos += n;
        count -= n;
    }
}
} // namespace

CVirtualFile::CVirtualFile(const core::stringw& fileName, u32 blockSize)
    : m_blockSize(blockSize ? blockSize : kFallbackBlockSize), m_fileName(fileName)
{
}

CVirtualFile::~CVirtualFile() = default;

s32 CVirtualFile::write(const void* buffer, u32 sizeToWrite)
{
    if (sizeToWrite == 0 || !buffer)
        return 0;
    const u64 end = static_cast<u64>(m_position) + sizeToWrite;
    if (end > kLargestSize)
    {
        logLine(core::stringw("Not enough memory for write data in virtualFile ") + m_fileName, LOG_ERROR);
        return 0;
    }
    const u64 capacity = static_cast<u64>(m_blocks.size()) * m_blockSize;
    // Leaves at least end / m_blockSize + 1 blocks: with blocks of 4, a first write of 4 bytes
    // makes 2.
    if (end >= capacity)
    {
        const u64 wanted = end / m_blockSize - m_blocks.size() + 1;
        for (u64 i = 0; i < wanted; ++i)
        {
            std::unique_ptr<u8[]> block(new (std::nothrow) u8[m_blockSize]);
            if (!block)
            {
                logLine(core::stringw("Not enough memory for write data in virtualFile ") + m_fileName, LOG_ERROR);
                // Blocks already added stay for a later write; length and position are untouched.
                return 0;
            }
            m_blocks.push_back(std::move(block));
        }
    }
    const u8* in = static_cast<const u8*>(buffer);
    forEachBlockPiece(m_blocks, m_blockSize, m_position, sizeToWrite, [&in](u8* block, u32 n) {
        std::memcpy(block, in, n);
        in += n;
    });
    m_position += sizeToWrite;
    if (m_position > m_size)
        m_size = m_position;
    return static_cast<s32>(sizeToWrite);
}

s32 CVirtualFile::read(void* buffer, u32 sizeToRead)
{
    if (!buffer || m_position >= m_size)
        return 0;
    u32 count = m_size - m_position;
    if (sizeToRead < count)
        count = sizeToRead;
    u8* out = static_cast<u8*>(buffer);
    forEachBlockPiece(m_blocks, m_blockSize, m_position, count, [&out](const u8* block, u32 n) {
        std::memcpy(out, block, n);
        out += n;
    });
    m_position += count;
    return static_cast<s32>(count);
}

bool CVirtualFile::seek(s32 finalPos, bool relativeMovement)
{
    // Worked out in 64 bits so that a large step cannot wrap. From position 2 a step of -3 gives
    // -1 and is refused; the length itself is accepted.
    const s64 target = relativeMovement ? static_cast<s64>(m_position) + finalPos : static_cast<s64>(finalPos);
    if (target < 0 || target > static_cast<s64>(m_size))
        return false;
    m_position = static_cast<u32>(target);
    return true;
}

s32 CVirtualFile::getSize() const { return static_cast<s32>(m_size); }

s32 CVirtualFile::getPos() const { return static_cast<s32>(m_position); }

const core::stringw& CVirtualFile::getFileName() const { return m_fileName; }
} // namespace ketra::io
