#pragma once

#include "engine/video/ImageBuffer.h"

namespace ketra::io
{
class IReadFile;
}

namespace ketra::video
{
// Reads the largest picture of an icon file (".ico": a directory of PNG
// pictures and Windows bitmaps with their transparency masks) into an
// A8R8G8B8 image.  The largest is the one with the most pixels, then the
// most bits per pixel; when it cannot be read, the next largest is taken.
// Null and a log line when the file holds no readable picture.
CImageBuffer* readLargestIconImage(io::IReadFile* file);
} // namespace ketra::video
