#pragma once

#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"

namespace ketra::io
{
class IReadFile;
class IVirtualFilesReader;

// Recognises one kind of archive and builds its reader.  Passwords are 8-bit
// texts and may be null.
class IArchiveLoader : public IReferenceCounted
{
public:
    // Looks at the file's bytes.
    virtual bool isLoadableFile(IReadFile* file) const = 0;
    // Looks at the path's name only.
    virtual bool isLoadableFile(const core::stringw& path) const = 0;
    virtual IVirtualFilesReader* createArchive(IReadFile* file, const c8* password) = 0;
    virtual IVirtualFilesReader* createArchive(const core::stringw& path, const c8* password) = 0;
};
} // namespace ketra::io
