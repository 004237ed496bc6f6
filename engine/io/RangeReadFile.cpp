/*
 * Presents a slice of a parent file as a file of its own: the position is kept relative to the
 * slice's start, and each read turns it into a parent position.
 */
#include "engine/io/RangeReadFile.h"

namespace ketra::io
{
CRangeReadFile::CRangeReadFile(const core::stringw& fileName, IReadFile* parent, s32 start, s32 length)
    : m_fileName(fileName), m_start(start < 0 ? 0 : start), m_parent(parent)
{
    // A window that would run past the largest position ends there.
    const s64 end = static_cast<s64>(m_start) + (length < 0 ? 0 : length);
    m_end = end > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<s32>(end);
}

CRangeReadFile::~CRangeReadFile() = default;

s32 CRangeReadFile::read(void* buffer, u32 sizeToRead)
{
    if (!m_parent || !buffer)
        return 0;
    const s64 absolute = static_cast<s64>(m_start) + m_position;
    // Summed in 64 bits, since a large sizeToRead would overflow s32. With a window of 100 to 150
    // and position 40, asking for 20 bytes gives 140 to 160, cut to 150, so 10 are read.
    s64 last = absolute + sizeToRead;
    if (last > m_end)
        last = m_end;
    const s64 count = last - absolute;
    if (count <= 0)
        return 0;
    if (!m_parent->seek(static_cast<s32>(absolute), false))
        return 0;
    const s32 got = m_parent->read(buffer, static_cast<u32>(count));
    // Moves only by what the parent delivered, so a short read can be continued.
    if (got > 0)
        m_position += got;
    return got > 0 ? got : 0;
}

bool CRangeReadFile::seek(s32 finalPos, bool relativeMovement)
{
    s64 target = relativeMovement ? static_cast<s64>(m_position) + finalPos : static_cast<s64>(finalPos);
    const s64 length = static_cast<s64>(m_end) - m_start;
    if (target < 0)
        target = 0;
    if (target > length)
        target = length;
    m_position = static_cast<s32>(target);
    // Targets outside the window are clamped and still succeed; getPos tells where the seek ended.
    return true;
}

s32 CRangeReadFile::getSize() const { return m_end - m_start; }

s32 CRangeReadFile::getPos() const { return m_position; }

const core::stringw& CRangeReadFile::getFileName() const { return m_fileName; }

IReadFile* createRangeReadFile(const core::stringw& fileName, IReadFile* parent, s32 start, s32 length)
{
    return new CRangeReadFile(fileName, parent, start, length);
}
} // namespace ketra::io
