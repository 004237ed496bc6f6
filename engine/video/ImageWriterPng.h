#pragma once

#include "engine/video/ImageCodec.h"

namespace ketra::video
{
// Writes A1R5G5B5 and A8R8G8B8 images as 8-bit RGBA PNG, R5G6B5 and R8G8B8
// images as 8-bit RGB PNG; the quality is not used.
//
// Each row is filtered as the library judges smallest, unless the writer is
// made to leave the rows unfiltered: such a file reads back two to three
// times faster (no row is rebuilt from its neighbours after inflating), and
// for flat drawn pictures it is about as small, often smaller.
class CPngImageWriter : public IImageFileWriter
{
public:
    CPngImageWriter() = default;
    explicit CPngImageWriter(bool unfilteredRows) : m_unfilteredRows(unfilteredRows) {}

    bool acceptsFileName(const core::stringw& fileName) const override;
    bool writeImage(io::IWriteFile* file, CImageBuffer* image, u32 quality) const override;

private:
    bool m_unfilteredRows = false;
};
} // namespace ketra::video
