/*
 * Reads a picture stored as two JPEGs, one for colour and one for alpha, behind a short header.
 * readImage checks the header, decodes both ranges through readJpegPart, copies the colour into a
 * four-byte format and lets mergeAlphaPicture fill in the alpha. Either part failing fails the
 * whole load.
 */
#include "engine/video/ImageLoaderJpga.h"

#include "engine/core/Logger.h"
#include "engine/core/RefPtr.h"
#include "engine/io/ReadFile.h"
#include "engine/video/ImageBuffer.h"
#include "engine/video/ImageLoaderJpeg.h"
#include "engine/video/LittleEndian.h"

namespace ketra::video
{
namespace
{
CImageBuffer* readJpegPart(io::IReadFile* file, const c8* name, s32 start, s32 length)
{
    // The range file is needed only during decoding and is released on return.
    auto part = core::adopt<io::IReadFile>(io::createRangeReadFile(core::stringw(name), file, start, length));
    if (!part)
        return nullptr;
    CImageBuffer* image = readJpegImage(part.get(), content::SContentRef());
    return image;
}
} // namespace

bool mergeAlphaPicture(CImageBuffer* image, const CImageBuffer* alpha)
{
    if (!image || !alpha || image->getColorFormat() != ECF_A8R8G8B8 ||
        (alpha->getColorFormat() != ECF_A8R8G8B8 && alpha->getColorFormat() != ECF_R8G8B8))
        return false;
    // Pixels are paired by linear index, not by row, and the smaller count bounds the loop.
    u32 count = image->getImageDataSizeInPixels();
    if (alpha->getImageDataSizeInPixels() < count)
        count = alpha->getImageDataSizeInPixels();
    u8* target = static_cast<u8*>(image->getData());
    const u8* source = static_cast<const u8*>(alpha->getData());
    const u32 step = alpha->getBytesPerPixel();
    // With a three-byte alpha picture, pixel 2 takes source[6] and writes target[11], the alpha
    // byte of a little-endian A8R8G8B8 word.
    for (u32 i = 0; i < count; ++i)
        target[4 * i + 3] = source[step * i];
    return true;
}

bool CJpgaImageLoader::acceptsExtension(const core::stringw& extension) const { return extension == u"jpga"; }

bool CJpgaImageLoader::acceptsContent(io::IReadFile* file) const
{
    u8 magic[4];
    return file && file->read(magic, 4) == 4 && load32(magic) == MAGIC;
}

CImageBuffer* CJpgaImageLoader::readImage(io::IReadFile* file, const content::SContentRef& ref) const
{
    if (!file)
        return nullptr;
    // Read at the current position, while the parts use offsets from the start, so the file must
    // stand at byte 0.
    u8 header[HEADER_SIZE];
    if (file->read(header, HEADER_SIZE) != static_cast<s32>(HEADER_SIZE))
    {
        logImageFileError("JPGA header too short: ", file);
        return nullptr;
    }
    if (load32(header + 4) != VERSION)
    {
        logImageFileError("JPGA version not supported: ", file);
        return nullptr;
    }
    const u32 alphaOffset = load32(header + 8);
    const s32 fileSize = file->getSize();
    // Keeps both part lengths from going negative. For a 1000-byte file with offset 700, the
    // colour part is 688 bytes from 12 and the alpha part 300 bytes from 700.
    if (alphaOffset < HEADER_SIZE || alphaOffset > static_cast<u32>(fileSize))
    {
        logImageFileError("JPGA alpha offset outside the file: ", file);
        return nullptr;
    }
    const s32 split = static_cast<s32>(alphaOffset);

    const auto color = core::adopt(
        readJpegPart(file, "rgb.jpga", static_cast<s32>(HEADER_SIZE), split - static_cast<s32>(HEADER_SIZE)));
    auto alpha = core::adopt<CImageBuffer>(color ? readJpegPart(file, "alpha.jpga", split, fileSize - split) : nullptr);
    if (!color || !alpha)
    {
        logImageFileError("JPGA part holds no picture: ", file);
        return nullptr;
    }
    auto* result = new CImageBuffer(ref, ECF_A8R8G8B8, color.get()); // a copy
    // The result can be ignored: the target is A8R8G8B8 and readJpegImage gives R8G8B8, both of
    // which the merge accepts.
    mergeAlphaPicture(result, alpha.get());
    return result;
}
} // namespace ketra::video
