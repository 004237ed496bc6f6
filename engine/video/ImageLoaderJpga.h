#pragma once

#include "engine/video/ImageCodec.h"

namespace ketra::video
{
// ".jpga": a 12-byte header (magic bytes "AGPJ", version 256, alpha offset
// A; little-endian u32 each), the colour JPEG from 12 to A and the alpha
// JPEG from A to the end.  Reads as A8R8G8B8 with the alpha picture's red
// channel as alpha.
class CJpgaImageLoader : public IImageFileReader
{
public:
    static constexpr u32 MAGIC = 0x4A504741u;
    static constexpr u32 VERSION = 256;
    static constexpr u32 HEADER_SIZE = 12;

    bool acceptsExtension(const core::stringw& extension) const override;
    bool acceptsContent(io::IReadFile* file) const override;
    CImageBuffer* readImage(io::IReadFile* file, const content::SContentRef& ref) const override;
};

// Sets the alpha byte of each pixel of an A8R8G8B8 image to the first byte
// of the same pixel (in memory order) of an R8G8B8 or A8R8G8B8 alpha
// picture, as far as the alpha picture reaches.  False (nothing changed)
// for other formats.
bool mergeAlphaPicture(CImageBuffer* image, const CImageBuffer* alpha);
} // namespace ketra::video
