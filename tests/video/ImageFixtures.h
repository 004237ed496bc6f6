/*
 * Turns short descriptions of a picture into the bytes of a file and runs those bytes through the
 * image readers. The PNG and JPEG makers produce parts that makeKimg and makeJpga can wrap, and
 * these two write what they are told without checking it, so broken files come from the same code
 * as good ones. readFile wraps bytes in a memory file, reads them with a manager of its own and
 * hands the caller a reference to adopt. expectRefused builds on it for files that must give null.
 * A library error in a maker adds a test failure and returns no bytes.
 */
#pragma once

// Picture files made at test time: PNG and JPEG through the libraries
// directly (so the readers are not tested against our own writers alone),
// the two container formats byte by byte, and memory files over them.

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>

#include "engine/core/RefPtr.h"
#include "engine/io/BufferFile.h"
#include "engine/video/ImageCodecManager.h"
#include "engine/video/ImageBuffer.h"

namespace fixtures
{
using Bytes = std::vector<ketra::u8>;

// A read file over a copy of the bytes.
inline ketra::io::IReadFile* memoryFile(const Bytes& bytes, const char* name)
{
    // The file gets its own copy, so the caller's bytes may go away first. An empty input still
    // gets a one-byte block but is passed on with length 0, and the memcpy is skipped because an
    // empty vector's data may be null.
    auto* copy = new ketra::u8[bytes.size() ? bytes.size() : 1];
    if (!bytes.empty())
        std::memcpy(copy, bytes.data(), bytes.size());
    return new ketra::io::CBufferFile(copy, static_cast<ketra::s32>(bytes.size()), ketra::core::stringw(name), true);
}

// The height must not be 0 and the pixels must divide evenly into that many rows, because makePng
// derives the row length from the two. The defaults make a 1 x 1 RGB picture.
struct PngSpec
{
    ketra::u32 width = 1;
    ketra::u32 height = 1;
    int colorType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    Bytes pixels;           // packed rows as the library expects them
    Bytes palette;          // RGB triples for palette pictures
    Bytes transparency;     // tRNS entries for palette pictures
    bool interlaced = false;
};

// Called by libpng for each piece of output; the io pointer is the result vector that makePng
// registered with png_set_write_fn.
inline void pngAppend(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Has to exist although there is nothing to flush: given null, libpng may fall back to its stdio
// flush, which would treat the vector as a FILE.
inline void pngNoFlush(png_structp) {}

inline Bytes makePng(const PngSpec& spec)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // No error handler was given, so a fatal libpng error jumps back here and the call returns an
    // empty file after recording the failure.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "fixture PNG could not be made";
        return {};
    }
    png_set_write_fn(png, &out, pngAppend, pngNoFlush);
    png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colorType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    // Takes whole triples; one or two bytes left over at the end are ignored.
    for (size_t i = 0; i + 2 < spec.palette.size(); i += 3)
        palette.push_back(png_color{spec.palette[i], spec.palette[i + 1], spec.palette[i + 2]});
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    if (!spec.transparency.empty())
        png_set_tRNS(png, info, spec.transparency.data(), static_cast<int>(spec.transparency.size()), nullptr);
    // For a 4 x 3 RGB picture, 36 bytes over 3 rows give 12 bytes a row. The row pointers made
    // from this point into spec.pixels and are read when the picture is written.
    const size_t rowBytes = spec.pixels.size() / spec.height;
    std::vector<png_bytep> rows;
    for (ketra::u32 y = 0; y < spec.height; ++y)
        rows.push_back(const_cast<png_bytep>(spec.pixels.data()) + y * rowBytes);
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// An RGB PNG of width x height whose pixel (x, y) is (x * 40, y * 40, 200).
inline Bytes makeRgbPng(ketra::u32 width, ketra::u32 height)
{
    PngSpec spec;
    spec.width = width;
    spec.height = height;
    // The casts keep the low eight bits, so the gradient wraps from column or row 7 on: 7 * 40 =
    // 280 is stored as 24.
    for (ketra::u32 y = 0; y < height; ++y)
        for (ketra::u32 x = 0; x < width; ++x)
            spec.pixels.insert(spec.pixels.end(), {static_cast<ketra::u8>(x * 40), static_cast<ketra::u8>(y * 40), 200});
    return makePng(spec);
}

// The manager must stay the first member, because the error callback gets a pointer to it and
// casts that to the whole struct.
struct JpegError
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// The library does not expect error_exit to return, and its default one ends the process. Jumping
// back to makeJpeg turns the error into a test failure.
inline void jpegFixtureError(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1); }

// A JPEG of 1 (grey) or 3 (RGB) components.  Without JFIF the file starts
// like a camera's, with no "JFIF" at offset 6.
inline Bytes makeJpeg(ketra::u32 width, ketra::u32 height, int components, const Bytes& pixels, int quality = 95,
                      bool jfif = true)
{
    jpeg_compress_struct cinfo;
    JpegError error;
    cinfo.err = jpeg_std_error(&error.manager);
    // Set after jpeg_std_error, which fills in the whole manager and would overwrite it.
    error.manager.error_exit = jpegFixtureError;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(error.jump))
    {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        ADD_FAILURE() << "fixture JPEG could not be made";
        return {};
    }
    jpeg_create_compress(&cinfo);
    // Starting from a null buffer, the library allocates the memory itself and leaves it to the
    // caller to free.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // Must follow jpeg_set_defaults, which chooses this flag itself; the input colour space and
    // component count must in turn be set before that call.
    cinfo.write_JFIF_header = jfif ? TRUE : FALSE;
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height)
    {
        // jpeg_write_scanlines advances next_scanline, which drives the loop. With 6 RGB pixels a
        // row, row 2 starts at byte 36.
        JSAMPROW row = const_cast<ketra::u8*>(pixels.data()) + cinfo.next_scanline * width * components;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    // Copied after jpeg_finish_compress, which writes out the rest and settles the final buffer
    // and size.
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

// A flat grey JPEG (one component).
inline Bytes makeGreyJpeg(ketra::u32 width, ketra::u32 height, ketra::u8 grey)
{
    return makeJpeg(width, height, 1, Bytes(width * height, grey));
}

// An RGB JPEG of one flat colour.
inline Bytes makeFlatJpeg(ketra::u32 width, ketra::u32 height, ketra::u8 r, ketra::u8 g, ketra::u8 b, bool jfif = true)
{
    Bytes pixels;
    for (ketra::u32 i = 0; i < width * height; ++i)
        pixels.insert(pixels.end(), {r, g, b});
    return makeJpeg(width, height, 3, pixels, 95, jfif);
}

// Writes the lowest byte first, independent of the machine: 0x102 becomes 02 01 00 00.
inline void putU32(Bytes& out, ketra::u32 v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<ketra::u8>(v >> (8 * i)));
}

inline void putU16(Bytes& out, ketra::u32 v)
{
    out.push_back(static_cast<ketra::u8>(v));
    out.push_back(static_cast<ketra::u8>(v >> 8));
}

// The tests use kind 1 for raw pixels, 2 for PNG and 3 for JPEG, and alpha kind 0 for no alpha
// part. Kind and bytes are set separately and are not compared. Format 4 is ECF_A8R8G8B8.
struct KimgSpec
{
    Bytes color;
    Bytes alpha;
    ketra::u8 colorKind = 1;
    ketra::u8 alphaKind = 0;
    ketra::u8 tag = 0;
    ketra::u32 format = 4;
    ketra::u32 version = 0x102;
    ketra::s64 colorSizeOverride = -1; // trailer's colour size when >= 0
};

// Puts the colour part first, the alpha part straight after it and a 24-byte trailer at the end.
// The trailer stores a size for the colour part alone, so the alpha part is what lies between that
// and the trailer. The alpha kind is written before the colour kind.
inline Bytes makeKimg(const KimgSpec& spec)
{
    Bytes out = spec.color;
    out.insert(out.end(), spec.alpha.begin(), spec.alpha.end());
    out.insert(out.end(), 8, 0);
    putU32(out, spec.colorSizeOverride >= 0 ? static_cast<ketra::u32>(spec.colorSizeOverride)
                                            : static_cast<ketra::u32>(spec.color.size()));
    out.push_back(spec.alphaKind);
    out.push_back(spec.colorKind);
    out.push_back(spec.tag);
    out.push_back(0);
    putU16(out, spec.format);
    putU16(out, spec.version);
    out.insert(out.end(), {'G', 'M', 'I', 'K'});
    return out;
}

// A raw part: width, height, then the pixel bytes as given.
inline Bytes makeRawPart(ketra::u32 width, ketra::u32 height, const Bytes& pixels)
{
    // The pixel count is not matched to width and height, which lets tests claim more pixels than
    // they supply.
    Bytes out;
    putU32(out, width);
    putU32(out, height);
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

// The header is four opening bytes, the version and the alpha offset, 12 bytes in all. Offsets
// count from the start of the file, so a 500-byte colour part puts the alpha at 512; an
// alphaOffset of 0 or more replaces that value as it stands.
inline Bytes makeJpga(const Bytes& color, const Bytes& alpha, ketra::u32 version = 256, ketra::s64 alphaOffset = -1)
{
    Bytes out = {0x41, 0x47, 0x50, 0x4A};
    putU32(out, version);
    putU32(out, alphaOffset >= 0 ? static_cast<ketra::u32>(alphaOffset) : static_cast<ketra::u32>(12 + color.size()));
    out.insert(out.end(), color.begin(), color.end());
    out.insert(out.end(), alpha.begin(), alpha.end());
    return out;
}

// Reads through a fresh manager, capturing the log lines written meanwhile.
inline ketra::video::CImageBuffer* readFile(const Bytes& bytes, const char* name, std::string* log = nullptr)
{
    auto manager = ketra::core::adopt(new ketra::video::CImageCodecManager());
    auto file = ketra::core::adopt<ketra::io::IReadFile>(memoryFile(bytes, name));
    // Starts after the manager and the file exist, so the log holds what the read itself says. It
    // is ended right after the read, before the next capture can begin.
    testing::internal::CaptureStdout();
    ketra::video::CImageBuffer* image = manager->readImageFile(file.get(), nullptr, ketra::content::SContentRef());
    const std::string out = testing::internal::GetCapturedStdout();
    if (log)
        *log = out;
    // File and manager are released before the image is returned, so tests that look at its pixels
    // also show that it needs neither of them.
    file.reset();
    manager.reset();
    return image;
}

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A broken file: read under `name`, it must give no image and a log line
// holding `logged`.
struct BrokenFile
{
    const char* what;
    Bytes bytes;
    const char* logged;
};

// Adopting the result frees an image that should not have been made. The trace adds the case's
// name to a failure, since many cases share these two checks.
inline void expectRefused(const BrokenFile& c, const char* name)
{
    SCOPED_TRACE(c.what);
    std::string log;
    auto image = ketra::core::adopt<ketra::video::CImageBuffer>(readFile(c.bytes, name, &log));
    EXPECT_EQ(image.get(), nullptr);
    EXPECT_TRUE(contains(log, c.logged)) << log;
}
} // namespace fixtures
