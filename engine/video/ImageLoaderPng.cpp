#include "engine/video/ImageLoaderPng.h"

#include <memory>

#include "engine/core/Logger.h"
#include "engine/core/RefPtr.h"
#include "engine/io/ReadFile.h"
#include "engine/video/ImageBuffer.h"
#include "engine/video/PngErrorHandler.h"

namespace ketra::video
{
namespace
{
void pngRead(png_structp png, png_bytep data, png_size_t length)
{
    auto* file = static_cast<io::IReadFile*>(png_get_io_ptr(png));
    if (length > 0x7FFFFFFF || file->read(data, static_cast<u32>(length)) != static_cast<s32>(length))
        png_error(png, "Read Error");
}

// Everything the error path must release.  It lies in the caller's frame,
// outside the one the library's errors jump back to, so its holders free
// what they hold after a jump too.
struct SPngReadState
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    core::ref_ptr<CImageBuffer> image;
    std::unique_ptr<png_bytep[]> rows;

    ~SPngReadState()
    {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

bool decodePng(SPngReadState& state, io::IReadFile* file, const content::SContentRef& ref)
{
    png_structp png = state.png;
    png_infop info = state.info;
    if (setjmp(png_jmpbuf(png)))
        return false;

    png_set_read_fn(png, file, pngRead);
    png_set_sig_bytes(png, 8);
#if defined(PNG_SET_OPTION_SUPPORTED) && defined(PNG_IGNORE_ADLER32)
    // The sum the compressed stream keeps over the inflated rows is not
    // worked out: it costs a fifth to a third of reading a picture, and
    // every chunk's CRC, still checked, is what finds a damaged file.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_read_info(png, info);

    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);

    const bool hasTransparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (bitDepth < 8)
    {
        if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_expand_gray_1_2_4_to_8(png);
        else
            png_set_packing(png);
    }
    if (hasTransparency)
        png_set_tRNS_to_alpha(png);
    if (bitDepth == 16)
        png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // Pixels with alpha land as little-endian A8R8G8B8 words (bytes blue,
    // green, red, alpha).  The swap is asked for before the one update of
    // the information, which the library allows only once.
    const bool withAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || hasTransparency;
    if (withAlpha)
        png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);

    const EColorFormat format = colorType == PNG_COLOR_TYPE_RGB_ALPHA ? ECF_A8R8G8B8 : ECF_R8G8B8;
    if (!isAcceptableImageSize(width, height))
    {
        logImageFileError("PNG image size out of range: ", file);
        return false;
    }
    if ((format == ECF_A8R8G8B8) != withAlpha || bitDepth != 8 ||
        png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * (format == ECF_A8R8G8B8 ? 4 : 3))
    {
        logImageFileError("PNG pixel layout not supported: ", file);
        return false;
    }

    state.image = core::adopt(
        new CImageBuffer(ref, format, core::dimension2di(static_cast<s32>(width), static_cast<s32>(height))));
    CImageBuffer* image = state.image.get();
    state.rows.reset(new png_bytep[height]);
    png_bytep* rows = state.rows.get();
    u8* data = static_cast<u8*>(image->getData());
    for (png_uint_32 i = 0; i < height; ++i)
        rows[i] = data + static_cast<size_t>(i) * image->getPitch();

    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return true;
}
} // namespace

CImageBuffer* readPngImage(io::IReadFile* file, const content::SContentRef& ref)
{
    if (!file)
        return nullptr;

    png_byte signature[8];
    if (file->read(signature, 8) != 8)
    {
        logImageFileError("Can't read png file: ", file);
        return nullptr;
    }
    if (png_sig_cmp(signature, 0, 8) != 0)
    {
        logImageFileError("Not really a png: ", file);
        return nullptr;
    }

    SPngReadState state;
    state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!state.png)
    {
        logImageFileError("Internal PNG create read struct failure: ", file);
        return nullptr;
    }
    state.info = png_create_info_struct(state.png);
    if (!state.info)
    {
        logImageFileError("Internal PNG create info struct failure: ", file);
        return nullptr;
    }

    if (!decodePng(state, file, ref))
        return nullptr;
    // The caller takes the image's reference over.
    return state.image.release();
}

bool CPngImageLoader::acceptsExtension(const core::stringw& extension) const { return extension == u"png"; }

bool CPngImageLoader::acceptsContent(io::IReadFile* file) const
{
    png_byte signature[8];
    return file && file->read(signature, 8) == 8 && png_sig_cmp(signature, 0, 8) == 0;
}

CImageBuffer* CPngImageLoader::readImage(io::IReadFile* file, const content::SContentRef& ref) const
{
    return readPngImage(file, ref);
}
} // namespace ketra::video
