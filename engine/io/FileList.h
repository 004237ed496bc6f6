#pragma once

#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"

namespace ketra::io
{
// The entries of a folder.
class IFileList : public IReferenceCounted
{
public:
    virtual u32 getFileCount() const = 0;
    // Null when the index is out of range.
    virtual const c16* getFileName(u32 index) const = 0;
    virtual const c16* getFullFileName(u32 index) = 0;
    virtual bool isDirectory(u32 index) const = 0;
};
} // namespace ketra::io
