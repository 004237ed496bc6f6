/*
 * Reads a disk file through a C stream that the object owns from construction to destruction. A
 * failed open leaves an object without a stream, which createReadFile turns into null.
 */
#include "engine/io/DiskReadFile.h"

#include "engine/core/RefPtr.h"
#include "engine/io/DiskFileAccess.h"

namespace ketra::io
{
CDiskReadFile::CDiskReadFile(const core::stringw& fileName) : m_fileName(fileName)
{
    m_file = openDiskFile(m_fileName, "rb", m_fileSize);
}

CDiskReadFile::~CDiskReadFile()
{
    if (m_file)
        std::fclose(m_file);
}

s32 CDiskReadFile::read(void* buffer, u32 sizeToRead)
{
    if (!m_file || !buffer)
        return 0;
    // The cap keeps the number of bytes read within the signed 32-bit result.
    if (sizeToRead > 0x7FFFFFFFu)
        sizeToRead = 0x7FFFFFFFu;
    return static_cast<s32>(std::fread(buffer, 1, sizeToRead, m_file));
}

bool CDiskReadFile::seek(s32 finalPos, bool relativeMovement)
{
    return seekDiskFile(m_file, finalPos, relativeMovement);
}

s32 CDiskReadFile::getSize() const { return m_fileSize; }

s32 CDiskReadFile::getPos() const { return getDiskFilePos(m_file); }

const core::stringw& CDiskReadFile::getFileName() const { return m_fileName; }

bool CDiskReadFile::isOpen() const { return m_file != nullptr; }

IReadFile* createReadFile(const core::stringw& fileName)
{
    auto file = core::adopt(new CDiskReadFile(fileName));
    // release passes the reference to the caller; on failure the smart pointer drops the object
    // instead.
    return file->isOpen() ? file.release() : nullptr;
}
} // namespace ketra::io
