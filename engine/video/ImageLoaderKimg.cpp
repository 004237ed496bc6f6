/*
 * Reads a container whose description sits in a trailer at the end of the file. readImage
 * validates the trailer, has readPart decode the colour part and, where the target format has
 * alpha, the alpha part, then merges the two and converts to the format the trailer names. Raw
 * parts are read here, while PNG and JPEG parts go to their own decoders through a range file. A
 * missing colour picture fails the load, but a missing alpha picture does not.
 */
#include "engine/video/ImageLoaderKimg.h"

#include <cstring>

#include "engine/core/Logger.h"
#include "engine/core/RefPtr.h"
#include "engine/io/ReadFile.h"
#include "engine/video/ImageBuffer.h"
#include "engine/video/ImageLoaderJpeg.h"
#include "engine/video/ImageLoaderJpga.h"
#include "engine/video/ImageLoaderPng.h"
#include "engine/video/LittleEndian.h"
#include "engine/video/PixelConversion.h"

namespace ketra::video
{
namespace
{
// Values of trailer bytes 12 and 13. PART_NONE is meaningful for alpha only; as a colour kind it
// makes readPart return null and the load fail.
enum EPartKind : u8
{
    PART_NONE = 0,
    PART_RAW = 1,
    PART_PNG = 2,
    PART_JPEG = 3,
};

// The pixels are read straight into the image without conversion, so they must already be in the
// given format.
CImageBuffer* readRawPart(io::IReadFile* part, EColorFormat format, const content::SContentRef& ref)
{
    u8 header[8];
    if (part->read(header, 8) != 8)
    {
        logImageFileError("Raw image part too short: ", part);
        return nullptr;
    }
    const u32 width = load32(header);
    const u32 height = load32(header + 4);
    // Checked before the image is created, since these sizes come straight from the file and
    // decide the allocation.
    if (!isAcceptableImageSize(width, height))
    {
        logImageFileError("Raw image part size out of range: ", part);
        return nullptr;
    }
    auto* image = new CImageBuffer(ref, format, core::dimension2di(static_cast<s32>(width), static_cast<s32>(height)));
    const u32 wanted = image->getImageDataSizeInBytes();
    const s32 got = part->read(image->getData(), wanted);
    // A negative count from a failed read becomes 0, so the whole image is then cleared.
    const u32 read = got > 0 ? static_cast<u32>(got) : 0;
    // For example, if 16 bytes are wanted and 10 arrive, the last 6 are zeroed and the image is
    // still returned.
    if (read < wanted)
    {
        // Kept as the format allows, with the missing pixels cleared.
        std::memset(static_cast<u8*>(image->getData()) + read, 0, wanted - read);
        core::stringw line(part->getFileName());
        line += " RAW data size mismatch!";
        logLine(line, LOG_WARNING);
    }
    return image;
}

CImageBuffer* readPart(io::IReadFile* file, const c8* name, s32 start, s32 length, u8 kind, EColorFormat format,
                       const content::SContentRef& ref)
{
    // Rejects unknown kinds early, which leaves PART_JPEG as the only kind reaching the default
    // case below. The format matters to raw parts only; the other decoders choose their own.
    if (kind != PART_RAW && kind != PART_PNG && kind != PART_JPEG)
        return nullptr;
    auto part = core::adopt<io::IReadFile>(io::createRangeReadFile(core::stringw(name), file, start, length));
    if (!part)
        return nullptr;
    CImageBuffer* image = nullptr;
    switch (kind)
    {
    case PART_RAW:
        image = readRawPart(part.get(), format, ref);
        break;
    case PART_PNG:
        image = readPngImage(part.get(), ref);
        break;
    default:
        image = readJpegImage(part.get(), ref);
        break;
    }
    return image;
}

bool formatHasAlpha(EColorFormat format)
{
    return format == ECF_A1R5G5B5 || format == ECF_A4R4G4B4 || format == ECF_A8R8G8B8;
}
} // namespace

bool CKimgImageLoader::acceptsExtension(const core::stringw& extension) const { return extension == u"kimg"; }

bool CKimgImageLoader::acceptsContent(io::IReadFile* file) const
{
    // The magic is the last four bytes of the file; a shorter file would give a negative offset.
    if (!file || file->getSize() < 4 || !file->seek(file->getSize() - 4))
        return false;
    u8 magic[4];
    return file->read(magic, 4) == 4 && load32(magic) == MAGIC;
}

CImageBuffer* CKimgImageLoader::readImage(io::IReadFile* file, const content::SContentRef& ref) const
{
    if (!file)
        return nullptr;
    const s32 fileSize = file->getSize();
    // Also keeps the trailer offset and partsSize below from going under zero.
    if (fileSize < static_cast<s32>(TRAILER_SIZE))
    {
        logImageFileError("KIMG file too small: ", file);
        return nullptr;
    }
    u8 trailer[TRAILER_SIZE];
    if (!file->seek(fileSize - static_cast<s32>(TRAILER_SIZE)) || file->read(trailer, TRAILER_SIZE) != static_cast<s32>(TRAILER_SIZE))
    {
        logImageFileError("KIMG trailer unreadable: ", file);
        return nullptr;
    }
    const u32 colorSize = load32(trailer + 8);
    const u8 alphaKind = trailer[12];
    const u8 colorKind = trailer[13];
    const bool tag = trailer[14] != 0;
    const u32 formatValue = load16(trailer + 16);
    const u32 version = load16(trailer + 18);
    if (version > LAST_VERSION)
    {
        logImageFileError("KIMG version not supported: ", file);
        return nullptr;
    }
    // Every size is checked against the file before it is used.
    const u32 partsSize = static_cast<u32>(fileSize) - TRAILER_SIZE;
    // Makes partsSize - colorSize safe from wrapping. In a 1000-byte file partsSize is 976; a
    // colour size of 600 leaves 376 bytes of alpha starting at 600.
    if (colorSize > partsSize)
    {
        logImageFileError("KIMG colour part size beyond the file: ", file);
        return nullptr;
    }
    // Must precede the cast, so that only values up to ECF_A8R8G8B8 become an EColorFormat.
    if (formatValue > ECF_A8R8G8B8)
    {
        logImageFileError("KIMG colour format unknown: ", file);
        return nullptr;
    }
    const EColorFormat format = static_cast<EColorFormat>(formatValue);

    auto color = core::adopt(readPart(file, "rgb.kimg", 0, static_cast<s32>(colorSize), colorKind, format, ref));
    if (!color)
    {
        logImageFileError("KIMG colour part holds no picture: ", file);
        return nullptr;
    }

    core::ref_ptr<CImageBuffer> alpha;
    // An alpha part that can't be decoded leaves alpha null, and the picture continues with its
    // colour part alone. For a format without alpha the part is not read at all.
    if (alphaKind != PART_NONE && formatHasAlpha(format))
        alpha = core::adopt(readPart(file, "alpha.kimg", static_cast<s32>(colorSize),
                                     static_cast<s32>(partsSize - colorSize), alphaKind, format,
                                     content::SContentRef()));

    // The result is the colour picture itself or a converted copy.
    core::ref_ptr<CImageBuffer> result;
    if (alpha)
    {
        // The merge writes only into A8R8G8B8. A colour picture already in that format is changed
        // in place, replacing its own alpha values.
        if (color->getColorFormat() != ECF_A8R8G8B8)
            color = core::adopt(new CImageBuffer(ref, ECF_A8R8G8B8, color.get())); // the copy replaces it
        mergeAlphaPicture(color.get(), alpha.get());
        // Narrower formats are converted after the merge, so that the merged alpha is carried into
        // them.
        if (format == ECF_A8R8G8B8)
            result = color;
        else
            result = core::adopt(new CImageBuffer(ref, format, color.get()));
        alpha = nullptr; // merged: released
    }
    else if (color->getColorFormat() == format)
        result = color;
    else
        result = core::adopt(new CImageBuffer(ref, format, color.get()));
    color = nullptr;

    // Set on the final image, since the branches above may have replaced the colour picture with a
    // new one.
    result->setTag(tag);
    // Hands the one remaining reference to the caller.
    return result.release();
}
} // namespace ketra::video
