#pragma once

#include "engine/video/ImageCodec.h"

namespace ketra::video
{
// Writes A1R5G5B5 and A8R8G8B8 images as 8-bit RGBA PNG, R5G6B5 and R8G8B8
// images as 8-bit RGB PNG; the quality is not used.
class CPngImageWriter : public IImageFileWriter
{
public:
    bool acceptsFileName(const core::stringw& fileName) const override;
    bool writeImage(io::IWriteFile* file, CImageBuffer* image, u32 quality) const override;
};
} // namespace ketra::video
