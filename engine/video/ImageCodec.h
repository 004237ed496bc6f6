#pragma once

#include "engine/core/ContentRef.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"

namespace ketra::io
{
class IReadFile;
class IWriteFile;
} // namespace ketra::io

namespace ketra::video
{
class CImageBuffer;

// Turns one image file format into images.
class IImageFileReader : public IReferenceCounted
{
public:
    // The extension is lower case already and has no dot.
    virtual bool acceptsExtension(const core::stringw& extension) const = 0;
    // Looks at the file's bytes; the position is left anywhere.
    virtual bool acceptsContent(io::IReadFile* file) const = 0;
    // A new image with one reference, or null (with a log line) when the
    // file does not hold a picture this reader can decode.
    virtual CImageBuffer* readImage(io::IReadFile* file, const content::SContentRef& ref) const = 0;
};

// Writes images in one file format.
class IImageFileWriter : public IReferenceCounted
{
public:
    virtual bool acceptsFileName(const core::stringw& fileName) const = 0;
    virtual bool writeImage(io::IWriteFile* file, CImageBuffer* image, u32 quality) const = 0;
};

// The extension of a path without its dot, case kept: the text after the
// last dot when that dot follows the last "/" or "\\"; empty otherwise.
core::stringw getImageFileExtension(const core::stringw& path);

// Logs an error line: `text` followed by the file's name.
void logImageFileError(const c8* text, io::IReadFile* file);
void logImageFileError(const c8* text, io::IWriteFile* file);
} // namespace ketra::video
