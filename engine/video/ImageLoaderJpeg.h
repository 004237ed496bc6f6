#pragma once

#include "engine/video/ImageCodec.h"

namespace ketra::video
{
// Decodes a JPEG file from its current position into an R8G8B8 image.  A
// file that ends early still gives a picture of the full size (the missing
// data reads as the end of the picture); library errors give null and a log
// line.
CImageBuffer* readJpegImage(io::IReadFile* file, const content::SContentRef& ref);

class CJpegImageLoader : public IImageFileReader
{
public:
    bool acceptsExtension(const core::stringw& extension) const override;
    bool acceptsContent(io::IReadFile* file) const override;
    CImageBuffer* readImage(io::IReadFile* file, const content::SContentRef& ref) const override;
};
} // namespace ketra::video
