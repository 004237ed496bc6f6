/*
 * Encodes an image as JPEG in memory and then writes the result to the file in one call.
 * writeImage makes a 24-bit RGB copy row by row, and encodeJpeg feeds that copy to the library,
 * whose output collects in a growing buffer. Library errors jump back into encodeJpeg, which then
 * returns false. For that reason the compressor and its buffer sit in an SJpegWriteState in
 * writeImage's frame, where they are destroyed normally on either outcome.
 */
#include "engine/video/ImageWriterJpeg.h"

#include <cstring>
#include <memory>

#include "engine/core/Logger.h"
#include "engine/core/RefPtr.h"
#include "engine/io/WriteFile.h"
#include "engine/video/ImageBuffer.h"
#include "engine/video/JpegErrorManager.h"
#include "engine/video/PixelConversion.h"

namespace ketra::video
{
namespace
{
// Memory destination that starts at the raw picture's size and doubles
// whenever the library fills it, so noisy pictures at high quality still
// fit.
struct SJpegDestination
{
    // Must stay the first member: the library knows only this part, and emptyOutputBuffer casts
    // its pointer back to the whole struct.
    jpeg_destination_mgr manager;
    std::unique_ptr<u8[]> buffer;
    // Must not be 0 when encoding starts, because doubling could not grow it.
    size_t size = 0;
};

void initDestination(j_compress_ptr) {}

boolean emptyOutputBuffer(j_compress_ptr cinfo)
{
    auto* destination = reinterpret_cast<SJpegDestination*>(cinfo->dest);
    const size_t oldSize = destination->size;
    std::unique_ptr<u8[]> grown(new u8[oldSize * 2]);
    std::memcpy(grown.get(), destination->buffer.get(), oldSize); // the library hands over a full buffer
    destination->buffer = std::move(grown);
    destination->size = oldSize * 2;
    // Writing resumes right behind the copied bytes: a full buffer of 3000 bytes becomes 6000,
    // with the next byte at offset 3000 and 3000 bytes free.
    destination->manager.next_output_byte = destination->buffer.get() + oldSize;
    destination->manager.free_in_buffer = oldSize;
    return TRUE;
}

void termDestination(j_compress_ptr) {}

struct SJpegWriteState
{
    jpeg_compress_struct cinfo;
    SJpegErrorManager error;
    SJpegDestination destination;
    // Tells the destructor whether cinfo was set up; before that there is nothing to destroy.
    bool created = false;

    ~SJpegWriteState()
    {
        if (created)
            jpeg_destroy_compress(&cinfo);
    }
};

bool encodeJpeg(SJpegWriteState& state, const CImageBuffer* rgb, u32 quality)
{
    jpeg_compress_struct* cinfo = &state.cinfo;
    // Comes before jpeg_create_compress, which can already report errors through it.
    cinfo->err = initJpegErrorManager(state.error);
    // An error in a library call below returns here a second time with a nonzero value. The jump
    // runs no destructors, so the locals after this point are plain pointers and values.
    if (setjmp(state.error.jumpBuffer))
        return false;

    jpeg_create_compress(cinfo);
    state.created = true;

    state.destination.manager.init_destination = initDestination;
    state.destination.manager.empty_output_buffer = emptyOutputBuffer;
    state.destination.manager.term_destination = termDestination;
    state.destination.manager.next_output_byte = state.destination.buffer.get();
    state.destination.manager.free_in_buffer = state.destination.size;
    cinfo->dest = &state.destination.manager;

    cinfo->image_width = static_cast<JDIMENSION>(rgb->getDimension().width);
    cinfo->image_height = static_cast<JDIMENSION>(rgb->getDimension().height);
    cinfo->input_components = 3;
    cinfo->in_color_space = JCS_RGB;
    jpeg_set_defaults(cinfo);
    // 0 becomes 75 and anything above 100 is cut to 100, so 250 encodes as 100.
    jpeg_set_quality(cinfo, static_cast<int>(quality ? (quality > 100 ? 100 : quality) : 75), TRUE);
    jpeg_start_compress(cinfo, TRUE);

    const u8* pixels = static_cast<const u8*>(rgb->getData());
    // jpeg_write_scanlines advances next_scanline itself, which both selects the row and ends the
    // loop.
    while (cinfo->next_scanline < cinfo->image_height)
    {
        JSAMPROW row = const_cast<u8*>(pixels) + static_cast<size_t>(rgb->getPitch()) * cinfo->next_scanline;
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_compress(cinfo);
    return true;
}
} // namespace

bool CJpegImageWriter::acceptsFileName(const core::stringw& fileName) const
{
    const core::stringw extension = getImageFileExtension(fileName);
    return extension.equalsIgnoreCase(core::stringw(u"jpg")) || extension.equalsIgnoreCase(core::stringw(u"jpeg"));
}

bool CJpegImageWriter::writeImage(io::IWriteFile* file, CImageBuffer* image, u32 quality) const
{
    if (!file || !image)
        return false;
    // Stays null for R8G8B8, whose rows are copied unchanged.
    void (*convert)(const void*, s32, void*) = nullptr;
    switch (image->getColorFormat())
    {
    case ECF_A1R5G5B5:
        convert = convertA1R5G5B5toR8G8B8;
        break;
    case ECF_R5G6B5:
        convert = convertR5G6B5toR8G8B8;
        break;
    case ECF_A8R8G8B8:
        convert = convertA8R8G8B8toR8G8B8;
        break;
    case ECF_R8G8B8:
        break;
    default:
    {
        core::stringw line("JPEG writer: image format not supported: ");
        line += file->getFileName();
        logLine(line, LOG_ERROR);
        return false;
    }
    }

    auto rgb = core::adopt(new CImageBuffer(content::SContentRef(), ECF_R8G8B8, image->getDimension()));
    const s32 width = image->getDimension().width;
    const u8* source = static_cast<const u8*>(image->getData());
    u8* target = static_cast<u8*>(rgb->getData());
    for (s32 y = 0; y < image->getDimension().height; ++y)
    {
        if (convert)
            convert(source, width, target);
        else
            std::memcpy(target, source, rgb->getPitch());
        // The two pitches are stepped separately, since source and copy may have different row
        // sizes.
        source += image->getPitch();
        target += rgb->getPitch();
    }

    SJpegWriteState state;
    // Room for the raw picture at first; the destination grows when the
    // compressed data does not fit.
    state.destination.size = rgb->getImageDataSizeInBytes() ? rgb->getImageDataSizeInBytes() : 1;
    state.destination.buffer.reset(new u8[state.destination.size]);
    bool written = encodeJpeg(state, rgb.get(), quality);
    rgb.reset();
    // A failed encoding was already logged by the error manager, so only a failed write is logged
    // here.
    if (written)
    {
        // What the library left free is the unused tail: 6000 bytes with 1000 free hold 5000
        // encoded bytes.
        const size_t encoded = state.destination.size - state.destination.manager.free_in_buffer;
        // A short write is a failed write, not a saved picture.
        written = encoded <= 0x7FFFFFFF &&
                  file->write(state.destination.buffer.get(), static_cast<u32>(encoded)) == static_cast<s32>(encoded);
        if (!written)
        {
            core::stringw line("JPEG writer: could not write ");
            line += file->getFileName();
            logLine(line, LOG_ERROR);
        }
    }
    return written;
}
} // namespace ketra::video
