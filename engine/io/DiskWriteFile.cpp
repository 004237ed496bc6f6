#include "engine/io/DiskWriteFile.h"

#include "engine/core/Utf8.h"
#include "engine/platform/Files.h"

namespace ketra::io
{
CDiskWriteFile::CDiskWriteFile(const core::stringw& fileName, bool append) : m_fileName(fileName)
{
    if (m_fileName.empty())
        return;
    m_file = platform::openFile(core::wideToUtf8(m_fileName).c_str(), append ? "ab" : "wb");
    if (!m_file)
        return;
    std::fseek(m_file, 0, SEEK_END);
    const long size = std::ftell(m_file);
    m_fileSize = size < 0 ? 0 : (size > 0x7FFFFFFFL ? 0x7FFFFFFF : static_cast<s32>(size));
    std::fseek(m_file, 0, SEEK_SET);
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
    if (sizeToWrite > 0x7FFFFFFFu)
        sizeToWrite = 0x7FFFFFFFu;
    return static_cast<s32>(std::fwrite(buffer, 1, sizeToWrite, m_file));
}

bool CDiskWriteFile::seek(s32 finalPos, bool relativeMovement)
{
    if (!m_file)
        return false;
    return std::fseek(m_file, finalPos, relativeMovement ? SEEK_CUR : SEEK_SET) == 0;
}

s32 CDiskWriteFile::getPos() const
{
    if (!m_file)
        return 0;
    const long pos = std::ftell(m_file);
    return pos < 0 ? 0 : (pos > 0x7FFFFFFFL ? 0x7FFFFFFF : static_cast<s32>(pos));
}

const core::stringw& CDiskWriteFile::getFileName() const { return m_fileName; }

IWriteFile* createWriteFile(const core::stringw& fileName, bool append)
{
    CDiskWriteFile* file = new CDiskWriteFile(fileName, append);
    if (file->isOpen())
        return file;
    file->drop();
    return nullptr;
}
} // namespace ketra::io
