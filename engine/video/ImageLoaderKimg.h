#pragma once

#include "engine/video/ImageCodec.h"

namespace ketra::video
{
// ".kimg": a colour part (raw pixels, PNG or JPEG) and an optional alpha
// part, described by a 24-byte trailer at the end of the file:
//   8  u32  colour part size C (the alpha part follows it)
//   12 u8   alpha part kind: 0 none, 1 raw, 2 PNG, 3 JPEG
//   13 u8   colour part kind: 1 raw, 2 PNG, 3 JPEG
//   14 u8   tag flag of the image
//   16 u16  colour format of the result
//   18 u16  version, up to 0x102
//   20 u32  "KIMG" with the K in the most significant byte
// A raw part is width and height (u32 each) and rows in the result format.
class CKimgImageLoader : public IImageFileReader
{
public:
    static constexpr u32 MAGIC = 0x4B494D47u; // "KIMG"
    static constexpr u32 TRAILER_SIZE = 24;
    static constexpr u32 LAST_VERSION = 0x102;

    bool acceptsExtension(const core::stringw& extension) const override;
    bool acceptsContent(io::IReadFile* file) const override;
    CImageBuffer* readImage(io::IReadFile* file, const content::SContentRef& ref) const override;
};
} // namespace ketra::video
