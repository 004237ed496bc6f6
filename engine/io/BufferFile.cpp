/*
 * Serves reads and writes from one block of memory through a single shared position, so a read
 * after a write goes on where the write ended. Both cut their count with clampCount before
 * copying, and seek keeps the position between 0 and the length.
 */
#include "engine/io/BufferFile.h"

#include <cstring>

namespace ketra::io
{
CBufferFile::CBufferFile(void* memory, s32 length, const core::stringw& fileName, bool deleteMemoryWhenDropped)
    : m_owned(deleteMemoryWhenDropped ? static_cast<u8*>(memory) : nullptr), m_memory(memory),
      m_length(memory && length > 0 ? length : 0), m_fileName(fileName)
{
}

// m_owned is declared before m_memory, so it already holds the block when its pointer is taken
// here.
CBufferFile::CBufferFile(std::unique_ptr<u8[]> memory, s32 length, const core::stringw& fileName)
    : m_owned(std::move(memory)), m_memory(m_owned.get()), m_length(m_memory && length > 0 ? length : 0),
      m_fileName(fileName)
{
}

CBufferFile::~CBufferFile() = default;

// With length 10 and position 8, a request for 5 gives 2; at the end it gives 0.
s32 CBufferFile::clampCount(u32 wanted) const
{
    // In 64 bits, so that a huge request cannot wrap around.
    const s64 left = static_cast<s64>(m_length) - m_position;
    const s64 n = static_cast<s64>(wanted) < left ? static_cast<s64>(wanted) : left;
    return n < 1 ? 0 : static_cast<s32>(n);
}

s32 CBufferFile::read(void* buffer, u32 sizeToRead)
{
    const s32 n = clampCount(sizeToRead);
    if (n == 0 || !buffer)
        return 0;
    std::memcpy(buffer, static_cast<const u8*>(m_memory) + m_position, static_cast<size_t>(n));
    m_position += n;
    return n;
}

s32 CBufferFile::write(const void* buffer, u32 sizeToWrite)
{
    const s32 n = clampCount(sizeToWrite);
    if (n == 0 || !buffer)
        return 0;
    std::memcpy(static_cast<u8*>(m_memory) + m_position, buffer, static_cast<size_t>(n));
    m_position += n;
    return n;
}

bool CBufferFile::seek(s32 finalPos, bool relativeMovement)
{
    const s64 target = relativeMovement ? static_cast<s64>(m_position) + finalPos : static_cast<s64>(finalPos);
    // The end itself is a valid position; a refused seek leaves the old one.
    if (target < 0 || target > m_length)
        return false;
    m_position = static_cast<s32>(target);
    return true;
}

s32 CBufferFile::getSize() const { return m_length; }

s32 CBufferFile::getPos() const { return m_position; }

const core::stringw& CBufferFile::getFileName() const { return m_fileName; }
} // namespace ketra::io
