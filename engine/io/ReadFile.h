#pragma once

#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"

namespace ketra::io
{
// A source of bytes: a disk file, a memory buffer or a window of another
// file.  Loaders take one of these and never ask where the bytes come from.
class IReadFile : public virtual IReferenceCounted
{
public:
    // Reads up to sizeToRead bytes; answers how many were read.
    virtual s32 read(void* buffer, u32 sizeToRead) = 0;
    // Moves to finalPos (absolute) or by finalPos (relative); answers
    // whether the position changed.
    virtual bool seek(s32 finalPos, bool relativeMovement = false) = 0;
    virtual s32 getSize() const = 0;
    virtual s32 getPos() const = 0;
    virtual const core::stringw& getFileName() const = 0;
};

// Opens a disk file for reading; null when it cannot be opened.
IReadFile* createReadFile(const core::stringw& fileName);

// A read-only window of `length` bytes from `start` in `parent`.  The window
// grabs the parent and seeks it before every read, so several windows can
// share one parent.
IReadFile* createRangeReadFile(const core::stringw& fileName, IReadFile* parent, s32 start, s32 length);
} // namespace ketra::io
