/*
 * Decodes JPEG data with libjpeg, fed from an IReadFile through a source manager that refills a
 * small buffer. readJpegImage owns the read state and calls decodeJpeg, which sets up the library,
 * checks the size and fills the state's pixel buffer. A library error jumps back into decodeJpeg,
 * which returns false, and the state's destructor then frees what was acquired. On success the
 * pixels move into the new image.
 */
#include "engine/video/ImageLoaderJpeg.h"

#include <cstring>
#include <memory>

#include "engine/core/Logger.h"
#include "engine/io/ReadFile.h"
#include "engine/video/ImageBuffer.h"
#include "engine/video/JpegErrorManager.h"

namespace ketra::video
{
namespace
{
constexpr u32 SOURCE_BUFFER_SIZE = 4096;

struct SJpegSource
{
    // Must stay the first member: the callbacks get cinfo->src, which points at this manager, and
    // cast it back to SJpegSource.
    jpeg_source_mgr manager;
    io::IReadFile* file;
    JOCTET* buffer;
};

// Nothing to do, as decodeJpeg sets the source's fields before the library reads.
void initSource(j_decompress_ptr) {}

boolean fillInputBuffer(j_decompress_ptr cinfo)
{
    auto* source = reinterpret_cast<SJpegSource*>(cinfo->src);
    s32 count = source->file->read(source->buffer, SOURCE_BUFFER_SIZE);
    // Covers a failed read as well as the end of the file. Returning FALSE instead would tell the
    // library to suspend, which decodeJpeg doesn't handle.
    if (count <= 0)
    {
        // Past the end: an end-of-image marker lets the library finish.
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        count = 2;
    }
    source->manager.next_input_byte = source->buffer;
    source->manager.bytes_in_buffer = static_cast<size_t>(count);
    return TRUE;
}

void skipInputData(j_decompress_ptr cinfo, long count)
{
    auto* source = reinterpret_cast<SJpegSource*>(cinfo->src);
    if (count <= 0)
        return;
    // With 1000 bytes buffered and 5000 to skip, the first pass leaves 4000; a full refill of 4096
    // ends the loop, and 96 bytes remain after the skip. Past the end each refill yields 2 bytes,
    // so the loop still finishes.
    while (count > static_cast<long>(source->manager.bytes_in_buffer))
    {
        count -= static_cast<long>(source->manager.bytes_in_buffer);
        fillInputBuffer(cinfo);
    }
    source->manager.next_input_byte += count;
    source->manager.bytes_in_buffer -= static_cast<size_t>(count);
}

void termSource(j_decompress_ptr) {}

struct SJpegReadState
{
    jpeg_decompress_struct cinfo;
    SJpegErrorManager error;
    bool created = false;
    // Held here, outside the frame the library's errors jump back to.
    std::unique_ptr<u8[]> pixels;
    std::unique_ptr<u8*[]> rows;

    ~SJpegReadState()
    {
        // Before creation cinfo is uninitialised and must not be destroyed.
        if (created)
            jpeg_destroy_decompress(&cinfo);
    }
};

bool decodeJpeg(SJpegReadState& state, io::IReadFile* file, s32& width, s32& height)
{
    jpeg_decompress_struct* cinfo = &state.cinfo;
    cinfo->err = initJpegErrorManager(state.error);
    // Library errors land here. The jump runs no destructors, so anything that owns memory across
    // a library call belongs in state, not in a local of this function.
    if (setjmp(state.error.jumpBuffer))
        return false;

    jpeg_create_decompress(cinfo);
    state.created = true;

    // Allocated from the permanent pool, so jpeg_destroy_decompress frees both the source and its
    // buffer.
    auto* source = static_cast<SJpegSource*>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(SJpegSource)));
    source->buffer = static_cast<JOCTET*>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, SOURCE_BUFFER_SIZE));
    source->file = file;
    source->manager.init_source = initSource;
    source->manager.fill_input_buffer = fillInputBuffer;
    source->manager.skip_input_data = skipInputData;
    source->manager.resync_to_restart = jpeg_resync_to_restart;
    source->manager.term_source = termSource;
    // An empty buffer makes the library call fillInputBuffer for its first byte.
    source->manager.bytes_in_buffer = 0;
    source->manager.next_input_byte = nullptr;
    cinfo->src = &source->manager;

    jpeg_read_header(cinfo, TRUE);
    if (!isAcceptableImageSize(cinfo->image_width, cinfo->image_height))
    {
        core::stringw line("JPEG image size out of range: ");
        line += file->getFileName();
        logLine(line, LOG_ERROR);
        return false;
    }
    // Set between reading the header, which fills in defaults, and starting decompression, which
    // fixes the output layout.
    cinfo->out_color_space = JCS_RGB;
    cinfo->out_color_components = 3;
    cinfo->do_fancy_upsampling = FALSE;
    jpeg_start_decompress(cinfo);
    // The buffer below is sized from image_width and 3 bytes per pixel, so any other output layout
    // would not match its rows.
    if (cinfo->output_components != 3 || cinfo->output_width != cinfo->image_width ||
        cinfo->output_height != cinfo->image_height)
    {
        core::stringw line("JPEG output layout not supported: ");
        line += file->getFileName();
        logLine(line, LOG_ERROR);
        return false;
    }

    // Rows are packed without padding: a width of 5 gives 15 bytes per row.
    const u32 rowSpan = cinfo->image_width * 3;
    state.pixels.reset(new u8[static_cast<size_t>(rowSpan) * cinfo->image_height]);
    u8* pixels = state.pixels.get();
    state.rows.reset(new u8*[cinfo->image_height]);
    u8** rows = state.rows.get();
    for (u32 i = 0; i < cinfo->image_height; ++i)
        rows[i] = pixels + static_cast<size_t>(i) * rowSpan;

    while (cinfo->output_scanline < cinfo->output_height)
    {
        const JDIMENSION done = cinfo->output_scanline;
        // The library may deliver fewer rows than asked for, so each pass continues at
        // output_scanline.
        jpeg_read_scanlines(cinfo, &rows[done], cinfo->output_height - done);
    }
    width = static_cast<s32>(cinfo->image_width);
    height = static_cast<s32>(cinfo->image_height);
    jpeg_finish_decompress(cinfo);
    return true;
}
} // namespace

CImageBuffer* readJpegImage(io::IReadFile* file, const content::SContentRef& ref)
{
    if (!file)
        return nullptr;
    SJpegReadState state;
    s32 width = 0;
    s32 height = 0;
    if (!decodeJpeg(state, file, width, height))
        return nullptr;
    // The image takes the pixels over.
    return new CImageBuffer(ref, ECF_R8G8B8, core::dimension2di(width, height), std::move(state.pixels));
}

bool CJpegImageLoader::acceptsExtension(const core::stringw& extension) const { return extension == u"jpg"; }

bool CJpegImageLoader::acceptsContent(io::IReadFile* file) const
{
    // In a JFIF file the identifier follows the 2-byte start marker, the 2-byte segment marker and
    // the 2-byte segment length, hence offset 6.
    if (!file || !file->seek(6))
        return false;
    c8 marker[4];
    if (file->read(marker, 4) != 4)
        return false;
    return std::memcmp(marker, "JFIF", 4) == 0 || std::memcmp(marker, "FIFJ", 4) == 0;
}

CImageBuffer* CJpegImageLoader::readImage(io::IReadFile* file, const content::SContentRef& ref) const
{
    return readJpegImage(file, ref);
}
} // namespace ketra::video
