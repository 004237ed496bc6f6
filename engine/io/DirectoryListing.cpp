/*
 * Takes a snapshot of the working folder and answers queries by index from it. The constructor
 * converts names to wide text and sorts them once; full paths are built later, on request, and
 * cached in their entries.
 */
#include "engine/io/DirectoryListing.h"

#include "engine/core/Utf8.h"
#include "engine/platform/Files.h"

namespace ketra::io
{
bool SFileListEntry::operator<(const SFileListEntry& other) const
{
    if (isDirectory != other.isDirectory)
        return isDirectory;
    // Lower-casing works on copies, so the entries keep their spelling.
    core::stringw a = name;
    core::stringw b = other.name;
    a.make_lower();
    b.make_lower();
    return a < b;
}

CDirectoryListing::CDirectoryListing()
{
    const std::string path = platform::getWorkingFolder();
    m_path = core::utf8ToWide(path.c_str(), static_cast<u32>(path.size()));
    std::vector<platform::FolderEntry> entries;
    platform::listFolder(path.c_str(), entries);
    for (const platform::FolderEntry& e : entries)
    {
        SFileListEntry entry;
        entry.name = core::utf8ToWide(e.name.c_str(), static_cast<u32>(e.name.size()));
        // Sizes are 32-bit here, so a larger file reads as 0x7FFFFFFF.
        entry.size = e.size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<s32>(e.size);
        entry.isDirectory = e.isFolder;
        m_entries.push_back(entry);
    }
    m_entries.sort();
}

u32 CDirectoryListing::getFileCount() const { return m_entries.size(); }

const c16* CDirectoryListing::getFileName(u32 index) const
{
    return index < m_entries.size() ? m_entries[index].name.c_str() : nullptr;
}

const c16* CDirectoryListing::getFullFileName(u32 index)
{
    if (index >= m_entries.size())
        return nullptr;
    SFileListEntry& entry = m_entries[index];
    if (entry.fullName.empty())
    {
        entry.fullName = m_path;
        // A short root that already ends in a slash gets no second one: "/" and "C:/" stay as they
        // are, while "/ab" becomes "/ab/".
        if (m_path.size() > 3 || (m_path.size() > 1 && m_path.lastChar() != u'/'))
            entry.fullName += u"/";
        entry.fullName += entry.name;
    }
    // The text belongs to the entry, so the pointer must not outlive the listing.
    return entry.fullName.c_str();
}

bool CDirectoryListing::isDirectory(u32 index) const
{
    return index < m_entries.size() && m_entries[index].isDirectory;
}
} // namespace ketra::io
