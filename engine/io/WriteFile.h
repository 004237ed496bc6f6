#pragma once

#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"

namespace ketra::io
{
// A sink of bytes: a disk file or a memory file.
class IWriteFile : public virtual IReferenceCounted
{
public:
    // Writes up to sizeToWrite bytes; answers how many were written.
    virtual s32 write(const void* buffer, u32 sizeToWrite) = 0;
    virtual bool seek(s32 finalPos, bool relativeMovement = false) = 0;
    virtual s32 getPos() const = 0;
    virtual const core::stringw& getFileName() const = 0;
};

// Opens a disk file for writing: append keeps its contents and writes at
// its end, otherwise it is truncated.  Null when it cannot be opened.
IWriteFile* createWriteFile(const core::stringw& fileName, bool append);
} // namespace ketra::io
