#pragma once

#include "engine/video/ImageCodec.h"

namespace ketra::video
{
// Writes A1R5G5B5, R5G6B5, R8G8B8 and A8R8G8B8 images as baseline JPEG
// (alpha is dropped); quality 1..100, 0 meaning 75.
class CJpegImageWriter : public IImageFileWriter
{
public:
    bool acceptsFileName(const core::stringw& fileName) const override;
    bool writeImage(io::IWriteFile* file, CImageBuffer* image, u32 quality) const override;
};
} // namespace ketra::video
