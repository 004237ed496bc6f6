#pragma once

#include "engine/core/Array.h"
#include "engine/io/ArchiveNames.h"
#include "engine/io/VirtualFilesReader.h"

namespace ketra::io
{
// An archive reader whose entries are listed once and kept sorted by name:
// lookups by path are binary searches, and opening by path opens the index
// found.  The archive still opens entries by index itself.
template <typename Entry>
class CSortedEntriesReader : public IVirtualFilesReader
{
public:
    using IVirtualFilesReader::createAndOpenFile;

    core::stringw getArchiveName() const override { return m_name; }
    core::stringw getArchiveType() const override { return m_type; }
    u32 getFileCount() const override { return m_entries.size(); }

    IReadFile* createAndOpenFile(const core::stringw& path) override
    {
        const s32 index = findFile(path);
        return index >= 0 ? createAndOpenFile(static_cast<u32>(index)) : nullptr;
    }

    s32 findFile(const core::stringw& path) override { return findSortedEntry(m_entries, path); }

    const SVirtualFileEntry* getFileInfo(u32 index) const override
    {
        return index < m_entries.size() ? &m_entries[index] : nullptr;
    }

protected:
    explicit CSortedEntriesReader(const c8* type) : m_type(type) {}

    core::array<Entry> m_entries;
    core::stringw m_type;
    core::stringw m_name;
};
} // namespace ketra::io
