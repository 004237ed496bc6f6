#pragma once

#include "engine/core/ContentRef.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"

namespace ketra::io
{
class IReadFile;
class IWriteFile;
} // namespace ketra::io

namespace ketra::audio
{
class CSoundDecoder;

// Makes decoders for one kind of sound file.
class ISoundLoader : public virtual IReferenceCounted
{
public:
    // The extension is lower-case, without the dot.
    virtual bool isLoadableExtension(const core::stringw& extension) const = 0;
    // Looks at the file's contents from its current position.
    virtual bool isLoadableFile(io::IReadFile* file) const = 0;
    // A decoder (one reference, the caller's) or null.
    virtual CSoundDecoder* createDecoder(io::IReadFile* file, const content::SContentRef& ref) = 0;
};

// Writes decoded sounds into one kind of sound file.
class ISoundWriter : public virtual IReferenceCounted
{
public:
    virtual bool isWritableFileName(const core::stringw& fileName) const = 0;
    // Copies the decoder's frames from its current position.
    virtual bool writeSound(io::IWriteFile* file, CSoundDecoder* decoder) = 0;
};
} // namespace ketra::audio
