#pragma once

#include "engine/core/Array.h"
#include "engine/io/FileList.h"

namespace ketra::io
{
struct SFileListEntry
{
    core::stringw name;
    core::stringw fullName; // built on first request
    s32 size = 0;
    bool isDirectory = false;

    // Folders first; then by name with "A".."Z" taken as lower case, a
    // prefix before the longer name.
    bool operator<(const SFileListEntry& other) const;
    bool operator==(const SFileListEntry& other) const
    {
        return isDirectory == other.isDirectory && name == other.name;
    }
};

// The entries of the working folder as it was when the listing was made,
// "." and ".." included.
class CDirectoryListing : public IFileList
{
public:
    CDirectoryListing();

    u32 getFileCount() const override;
    const c16* getFileName(u32 index) const override;
    const c16* getFullFileName(u32 index) override;
    bool isDirectory(u32 index) const override;

private:
    core::stringw m_path;
    core::array<SFileListEntry> m_entries;
};
} // namespace ketra::io
