#include "engine/io/DiskReadFile.h"

#include "engine/core/Utf8.h"
#include "engine/platform/Files.h"

namespace ketra::io
{
CDiskReadFile::CDiskReadFile(const core::stringw& fileName) : m_fileName(fileName)
{
    if (m_fileName.empty())
        return;
    m_file = platform::openFile(core::wideToUtf8(m_fileName).c_str(), "rb");
    if (!m_file)
        return;
    std::fseek(m_file, 0, SEEK_END);
    const long size = std::ftell(m_file);
    // Sizes are 32-bit: a larger file reads as its first 2 GiB.
    m_fileSize = size < 0 ? 0 : (size > 0x7FFFFFFFL ? 0x7FFFFFFF : static_cast<s32>(size));
    std::fseek(m_file, 0, SEEK_SET);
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
    if (sizeToRead > 0x7FFFFFFFu)
        sizeToRead = 0x7FFFFFFFu;
    return static_cast<s32>(std::fread(buffer, 1, sizeToRead, m_file));
}

bool CDiskReadFile::seek(s32 finalPos, bool relativeMovement)
{
    if (!m_file)
        return false;
    return std::fseek(m_file, finalPos, relativeMovement ? SEEK_CUR : SEEK_SET) == 0;
}

s32 CDiskReadFile::getSize() const { return m_fileSize; }

s32 CDiskReadFile::getPos() const
{
    if (!m_file)
        return 0;
    const long pos = std::ftell(m_file);
    return pos < 0 ? 0 : (pos > 0x7FFFFFFFL ? 0x7FFFFFFF : static_cast<s32>(pos));
}

const core::stringw& CDiskReadFile::getFileName() const { return m_fileName; }

bool CDiskReadFile::isOpen() const { return m_file != nullptr; }

IReadFile* createReadFile(const core::stringw& fileName)
{
    CDiskReadFile* file = new CDiskReadFile(fileName);
    if (file->isOpen())
        return file;
    file->drop();
    return nullptr;
}
} // namespace ketra::io
