#pragma once

#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"

namespace ketra::io
{
class IReadFile;

// What every archive reader records of an entry.
struct SVirtualFileEntry
{
    core::stringw name; // the stored name, compared exactly
    core::stringw path; // the stored name up to its last "/", or empty

    bool operator<(const SVirtualFileEntry& other) const { return name < other.name; }
    bool operator==(const SVirtualFileEntry& other) const { return name == other.name; }
};

// A read-only set of named files mounted into the file system: a folder, a
// ZIP archive or a packed archive.  Names are compared exactly (code unit by
// code unit, case-sensitive, separators as written).
class IVirtualFilesReader : public IReferenceCounted
{
public:
    virtual core::stringw getArchiveName() const = 0;
    // "zip", "mount" or "kca".
    virtual core::stringw getArchiveType() const = 0;
    virtual u32 getFileCount() const = 0;
    virtual IReadFile* createAndOpenFile(u32 index) = 0;
    virtual IReadFile* createAndOpenFile(const core::stringw& path) = 0;
    // The entry's index, or -1.
    virtual s32 findFile(const core::stringw& path) = 0;
    // Null when the index is not below the count.
    virtual const SVirtualFileEntry* getFileInfo(u32 index) const = 0;
};
} // namespace ketra::io
