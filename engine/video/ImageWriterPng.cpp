/*
 * Converts an image to 8-bit RGB or RGBA and streams it to a file as PNG. writeImage checks the
 * format and creates the library's structs in an SPngWriteState; encodePng then fills one pixel
 * buffer, points a row table into it and lets the library write through pngWrite. Errors raised on
 * the way, short writes among them, jump back into encodePng, which returns false, and the state's
 * destructor frees structs and buffers.
 */
#include "engine/video/ImageWriterPng.h"

#include <cstring>
#include <memory>

#include "engine/core/Logger.h"
#include "engine/io/WriteFile.h"
#include "engine/video/ImageBuffer.h"
#include "engine/video/PixelConversion.h"
#include "engine/video/PngErrorHandler.h"

namespace ketra::video
{
namespace
{
void pngWrite(png_structp png, png_bytep data, png_size_t length)
{
    auto* file = static_cast<io::IWriteFile*>(png_get_io_ptr(png));
    // png_error does not return, so a short write ends the encoding instead of passing as success.
    // The length limit keeps the s32 comparison exact.
    if (length > 0x7FFFFFFF || file->write(data, static_cast<u32>(length)) != static_cast<s32>(length))
        png_error(png, "Write Error");
}

// The library's own flush would treat the file object as a C stream.
void pngFlush(png_structp) {}

struct SPngWriteState
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    // Held here, outside the frame the library's errors jump back to.
    std::unique_ptr<u8[]> pixels;
    std::unique_ptr<png_bytep[]> rows;

    ~SPngWriteState()
    {
        // The info struct is still null when its creation failed, and is then left out.
        if (png)
            png_destroy_write_struct(&png, info ? &info : nullptr);
    }
};

bool encodePng(SPngWriteState& state, io::IWriteFile* file, CImageBuffer* image, bool unfilteredRows)
{
    png_structp png = state.png;
    png_infop info = state.info;
    // Errors in the library calls below come back here, so this has to precede them.
    if (setjmp(png_jmpbuf(png)))
        return false;

    png_set_write_fn(png, file, pngWrite, pngFlush);

    const EColorFormat format = image->getColorFormat();
    const bool withAlpha = format == ECF_A1R5G5B5 || format == ECF_A8R8G8B8;
    const u32 width = static_cast<u32>(image->getDimension().width);
    const u32 height = static_cast<u32>(image->getDimension().height);
    png_set_IHDR(png, info, width, height, 8, withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (unfilteredRows)
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);

    // Rows are packed without padding: 100 pixels take 400 bytes with alpha and 300 without.
    const size_t rowSize = static_cast<size_t>(width) * (withAlpha ? 4 : 3);
    const size_t pixelBytes = rowSize * height;
    state.pixels.reset(new u8[pixelBytes ? pixelBytes : 1]);
    u8* pixels = state.pixels.get();
    const s32 count = static_cast<s32>(width * height);
    switch (format)
    {
    case ECF_A1R5G5B5:
        // Widening gives the word layout of A8R8G8B8, so both alpha formats can share the BGR
        // transform below.
        convertA1R5G5B5toA8R8G8B8(image->getData(), count, pixels);
        break;
    case ECF_R5G6B5:
        convertR5G6B5toR8G8B8(image->getData(), count, pixels);
        break;
    default: // R8G8B8 and A8R8G8B8 as they are
        std::memcpy(pixels, image->getData(), pixelBytes);
        break;
    }

    state.rows.reset(new png_bytep[height ? height : 1]);
    png_bytep* rows = state.rows.get();
    for (u32 i = 0; i < height; ++i)
        rows[i] = pixels + i * rowSize;

    // Only pointers are handed over, so rows and pixels must stay alive until png_write_png has
    // returned.
    png_set_rows(png, info, rows);
    // Words of the alpha formats lie in memory as blue, green, red, alpha.
    png_write_png(png, info, withAlpha ? PNG_TRANSFORM_BGR : PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}
} // namespace

bool CPngImageWriter::acceptsFileName(const core::stringw& fileName) const
{
    return getImageFileExtension(fileName).equalsIgnoreCase(core::stringw(u"png"));
}

bool CPngImageWriter::writeImage(io::IWriteFile* file, CImageBuffer* image, u32) const
{
    if (!file || !image)
        return false;
    const EColorFormat format = image->getColorFormat();
    if (format != ECF_A1R5G5B5 && format != ECF_R5G6B5 && format != ECF_R8G8B8 && format != ECF_A8R8G8B8)
    {
        logImageFileError("PNG writer: image format not supported: ", file);
        return false;
    }

    SPngWriteState state;
    state.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, nullptr);
    if (!state.png)
    {
        logImageFileError("Internal PNG create write struct failure: ", file);
        return false;
    }
    state.info = png_create_info_struct(state.png);
    // Returning here still frees the write struct, through the state's destructor.
    if (!state.info)
    {
        logImageFileError("Internal PNG create info struct failure: ", file);
        return false;
    }
    return encodePng(state, file, image, m_unfilteredRows);
}
} // namespace ketra::video
