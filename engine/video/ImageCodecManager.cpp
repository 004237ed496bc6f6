/*
 * Finds a reader or writer for an image file and keeps decoded pictures for later loads.
 * readImageFile tries the readers by file extension and then by content. readImageFileKept puts
 * the decode cache in front of it: it looks the file up by extension and bytes, and decodes on a
 * miss. The reader list and the cache belong together, so a change to the readers empties the
 * cache.
 */
#include "engine/video/ImageCodecManager.h"

#include <cwctype>
#include <vector>

#include "engine/core/Logger.h"
#include "engine/core/RefPtr.h"
#include "engine/io/BufferFile.h"
#include "engine/io/ReadFile.h"
#include "engine/io/WriteFile.h"
#include "engine/video/ImageBuffer.h"
#include "engine/video/ImageDecodeCache.h"
#include "engine/video/ImageLoaderJpeg.h"
#include "engine/video/ImageLoaderJpga.h"
#include "engine/video/ImageLoaderKimg.h"
#include "engine/video/ImageLoaderPng.h"
#include "engine/video/ImageWriterJpeg.h"
#include "engine/video/ImageWriterPng.h"
#include "engine/video/PngErrorHandler.h"

namespace ketra::video
{
core::stringw getImageFileExtension(const core::stringw& path)
{
    const s32 dot = path.findLast(u'.');
    s32 separator = path.findLast(u'/');
    const s32 backslash = path.findLast(u'\\');
    if (backslash > separator)
        separator = backslash;
    // A dot before the last separator belongs to a folder: "a.b/c" has its dot at 1 and separator
    // at 3 and gives an empty text, while "dir/pic.PNG" gives "PNG". A path that ends in its dot
    // gives an empty text too.
    if (dot < 0 || dot < separator)
        return core::stringw();
    return core::stringw(path.c_str() + dot + 1);
}

namespace
{
// The pictures of the data set a game loads come to under 200 MB decoded.
constexpr size_t kKeptPicturesLimit = size_t(256) << 20;

// Readers expect the extension in lower case, and the decode cache is asked with it, so "A.PNG"
// and "b.png" look up under the same extension.
core::stringw lowerExtension(const core::stringw& path)
{
    core::stringw extension = getImageFileExtension(path);
    for (u32 i = 0; i < extension.size(); ++i)
        extension[i] = static_cast<c16>(std::towlower(static_cast<wint_t>(extension[i])));
    return extension;
}

void logWithFileName(const c8* text, const core::stringw& fileName)
{
    core::stringw line(text);
    line += fileName;
    logLine(line, LOG_ERROR);
}
} // namespace

// The file must not be null in either overload, as its name is read without a test.
void logImageFileError(const c8* text, io::IReadFile* file) { logWithFileName(text, file->getFileName()); }
void logImageFileError(const c8* text, io::IWriteFile* file) { logWithFileName(text, file->getFileName()); }

CImageCodecManager::CImageCodecManager() : m_decoded(std::make_unique<CImageDecodeCache>(kKeptPicturesLimit))
{
    // The order here is the order of trial within each pass of readImageFile; readers added later
    // come after these.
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

// The first pass goes by extension, the second by content, so a PNG picture named .jpg is still
// found once the readers for jpg have given up. A reader that failed in the first pass can be
// tried again in the second.
CImageBuffer* CImageCodecManager::readImageFile(io::IReadFile* file, void*, const content::SContentRef& ref,
                                                u32) const
{
    if (!file)
        return nullptr;

    const core::stringw extension = lowerExtension(file->getFileName());

    bool tried = false;
    for (u32 i = 0; i < m_readers.size(); ++i)
    {
        if (!m_readers[i]->acceptsExtension(extension))
            continue;
        tried = true;
        // An earlier reader may have left the position anywhere.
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
        // acceptsContent has moved the position, so the file is rewound again before decoding.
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

CImageBuffer* CImageCodecManager::readImageFileKept(io::IReadFile* file, const content::SContentRef& ref) const
{
    if (!file)
        return nullptr;
    // The whole file from its start, as the readers read it.
    const s32 size = file->getSize();
    std::vector<u8> bytes(size > 0 ? static_cast<size_t>(size) : 0);
    file->seek(0);
    // An empty file, a failed rewind or a short read goes to the plain path, and its picture is
    // not kept.
    if (bytes.empty() || file->getPos() != 0 || file->read(bytes.data(), static_cast<u32>(size)) != size)
        return readImageFile(file, nullptr, ref);

    const core::stringw extension = lowerExtension(file->getFileName());
    if (CImageBuffer* kept = m_decoded->find(extension, bytes, ref))
        return kept;
    // Decoded from the bytes read, under the file's own name.
    const u32 linesBefore = CLogger::getLinesAskedOnThisThread();
    const unsigned warningsBefore = getPngWarningsOnThisThread();
    // The name must come along because readImageFile picks its first readers by the extension.
    const auto copy = core::adopt(new io::CBufferFile(bytes.data(), size, file->getFileName(), false));
    CImageBuffer* image = readImageFile(copy.get(), nullptr, ref);
    // A picture whose decoding logged a line or raised a PNG warning is not kept, so the next load
    // decodes it again and the message shows again. The bytes are moved away only here, after
    // decoding is over.
    if (image && CLogger::getLinesAskedOnThisThread() == linesBefore && getPngWarningsOnThisThread() == warningsBefore)
        m_decoded->keep(extension, std::move(bytes), image);
    return image;
}

bool CImageCodecManager::writeImageFile(CImageBuffer* image, io::IWriteFile* file, const u32* quality) const
{
    if (!file)
        return false;
    // No quality given means 100.
    const u32 q = quality ? *quality : 100;
    // A writer that accepts the name but fails does not end the search; the next one that accepts
    // it is tried. When none succeeds, this method returns false without logging.
    for (u32 i = 0; i < m_writers.size(); ++i)
        if (m_writers[i]->acceptsFileName(file->getFileName()) && m_writers[i]->writeImage(file, image, q))
            return true;
    return false;
}

void CImageCodecManager::addImageReader(IImageFileReader* reader)
{
    if (!reader)
        return;
    m_readers.push_back(core::share(reader));
    // Kept pictures came from the readers known until now. Clearing them makes later loads decode
    // with the new reader in the list; a new writer needs no such step.
    m_decoded->clear();
}

void CImageCodecManager::addImageWriter(IImageFileWriter* writer)
{
    if (writer)
        m_writers.push_back(core::share(writer));
}
} // namespace ketra::video
