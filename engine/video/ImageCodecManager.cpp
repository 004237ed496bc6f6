#include "engine/video/ImageCodecManager.h"

#include <cwctype>

#include "engine/core/Logger.h"
#include "engine/io/ReadFile.h"
#include "engine/io/WriteFile.h"
#include "engine/video/ImageBuffer.h"
#include "engine/video/ImageLoaderJpeg.h"
#include "engine/video/ImageLoaderJpga.h"
#include "engine/video/ImageLoaderKimg.h"
#include "engine/video/ImageLoaderPng.h"
#include "engine/video/ImageWriterJpeg.h"
#include "engine/video/ImageWriterPng.h"

namespace ketra::video
{
core::stringw getImageFileExtension(const core::stringw& path)
{
    const s32 dot = path.findLast(u'.');
    s32 separator = path.findLast(u'/');
    const s32 backslash = path.findLast(u'\\');
    if (backslash > separator)
        separator = backslash;
    if (dot < 0 || dot < separator)
        return core::stringw();
    return core::stringw(path.c_str() + dot + 1);
}

namespace
{
void logWithFileName(const c8* text, const core::stringw& fileName)
{
    core::stringw line(text);
    line += fileName;
    logLine(line, LOG_ERROR);
}
} // namespace

void logImageFileError(const c8* text, io::IReadFile* file) { logWithFileName(text, file->getFileName()); }
void logImageFileError(const c8* text, io::IWriteFile* file) { logWithFileName(text, file->getFileName()); }

CImageCodecManager::CImageCodecManager()
{
    m_readers.push_back(core::adopt<IImageFileReader>(new CJpegImageLoader()));
    m_readers.push_back(core::adopt<IImageFileReader>(new CJpgaImageLoader()));
    m_readers.push_back(core::adopt<IImageFileReader>(new CPngImageLoader()));
    m_readers.push_back(core::adopt<IImageFileReader>(new CKimgImageLoader()));
    m_writers.push_back(core::adopt<IImageFileWriter>(new CJpegImageWriter()));
    m_writers.push_back(core::adopt<IImageFileWriter>(new CPngImageWriter()));
}

CImageCodecManager::~CImageCodecManager()
{
    m_readers.clear();
    m_writers.clear();
}

CImageBuffer* CImageCodecManager::readImageFile(io::IReadFile* file, void*, const content::SContentRef& ref,
                                                u32) const
{
    if (!file)
        return nullptr;

    core::stringw extension = getImageFileExtension(file->getFileName());
    for (u32 i = 0; i < extension.size(); ++i)
        extension[i] = static_cast<c16>(std::towlower(static_cast<wint_t>(extension[i])));

    bool tried = false;
    for (u32 i = 0; i < m_readers.size(); ++i)
    {
        if (!m_readers[i]->acceptsExtension(extension))
            continue;
        tried = true;
        file->seek(0);
        if (CImageBuffer* image = m_readers[i]->readImage(file, ref))
            return image;
    }
    for (u32 i = 0; i < m_readers.size(); ++i)
    {
        file->seek(0);
        if (!m_readers[i]->acceptsContent(file))
            continue;
        tried = true;
        file->seek(0);
        if (CImageBuffer* image = m_readers[i]->readImage(file, ref))
            return image;
    }
    // The readers that tried have said why they failed; a file that no
    // reader took would otherwise fail without a word.
    if (!tried)
    {
        core::stringw line("No image reader for file: ");
        line += file->getFileName();
        logLine(line, LOG_ERROR);
    }
    return nullptr;
}

bool CImageCodecManager::writeImageFile(CImageBuffer* image, io::IWriteFile* file, const u32* quality) const
{
    if (!file)
        return false;
    const u32 q = quality ? *quality : 100;
    for (u32 i = 0; i < m_writers.size(); ++i)
        if (m_writers[i]->acceptsFileName(file->getFileName()) && m_writers[i]->writeImage(file, image, q))
            return true;
    return false;
}

void CImageCodecManager::addImageReader(IImageFileReader* reader)
{
    if (reader)
        m_readers.push_back(core::share(reader));
}

void CImageCodecManager::addImageWriter(IImageFileWriter* writer)
{
    if (writer)
        m_writers.push_back(core::share(writer));
}
} // namespace ketra::video
