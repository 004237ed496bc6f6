#pragma once

#include "engine/video/ImageCodec.h"

namespace ketra::video
{
// Decodes a PNG file from its current position into an R8G8B8 image, or an
// A8R8G8B8 one when the picture has alpha (a channel or a transparency
// chunk).  Null and a log line for anything that is not a complete PNG.
CImageBuffer* readPngImage(io::IReadFile* file, const content::SContentRef& ref);

class CPngImageLoader : public IImageFileReader
{
public:
    bool acceptsExtension(const core::stringw& extension) const override;
    bool acceptsContent(io::IReadFile* file) const override;
    CImageBuffer* readImage(io::IReadFile* file, const content::SContentRef& ref) const override;
};
} // namespace ketra::video
