/*
 * Writes to a disk file through a C stream that is opened in the constructor and closed in the
 * destructor. A stream left null counts as a failed open, which createWriteFile turns into a null
 * result.
 */
#include "engine/io/DiskWriteFile.h"

#include "engine/core/RefPtr.h"

#include "engine/io/DiskFileAccess.h"

namespace ketra::io
{
CDiskWriteFile::CDiskWriteFile(const core::stringw& fileName, bool append) : m_fileName(fileName)
{
    m_file = openDiskFile(m_fileName, append ? "ab" : "wb", m_fileSize);
}

CDiskWriteFile::~CDiskWriteFile()
{
    if (m_file)
        std::fclose(m_file);
}

s32 CDiskWriteFile::write(const void* buffer, u32 sizeToWrite)
{
    if (!m_file || !buffer)
        return 0;
    // The result is an s32, so one call writes at most 0x7FFFFFFF bytes and a larger request
    // returns a short count.
    if (sizeToWrite > 0x7FFFFFFFu)
        sizeToWrite = 0x7FFFFFFFu;
    return static_cast<s32>(std::fwrite(buffer, 1, sizeToWrite, m_file));
}

bool CDiskWriteFile::seek(s32 finalPos, bool relativeMovement)
{
    return seekDiskFile(m_file, finalPos, relativeMovement);
}

s32 CDiskWriteFile::getPos() const { return getDiskFilePos(m_file); }

const core::stringw& CDiskWriteFile::getFileName() const { return m_fileName; }

IWriteFile* createWriteFile(const core::stringw& fileName, bool append)
{
    auto file = core::adopt(new CDiskWriteFile(fileName, append));
    return file->isOpen() ? file.release() : nullptr;
}
} // namespace ketra::io
