#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"

namespace ketra::io
{
// An archive entry or a path inside a mounted folder must stay inside it: no
// leading separator, no drive, and no ".." that climbs above the top (a
// ".." back out of a sub-folder, "a/../b", stays inside and is allowed).
inline bool isNameInsideArchive(const core::stringw& name)
{
    if (name.empty())
        return false;
    if (name[0] == u'/' || name[0] == u'\\' || (name.size() >= 2 && name[1] == u':'))
        return false;
    s32 depth = 0;
    u32 partStart = 0;
    for (u32 i = 0; i <= name.size(); ++i)
    {
        if (i < name.size() && name[i] != u'/' && name[i] != u'\\')
            continue;
        const u32 length = i - partStart;
        if (length == 2 && name[partStart] == u'.' && name[partStart + 1] == u'.')
        {
            if (--depth < 0)
                return false;
        }
        else if (length > 0 && !(length == 1 && name[partStart] == u'.'))
            ++depth;
        partStart = i + 1;
    }
    return true;
}

// The index of the entry named exactly `path` among entries sorted by name,
// or -1.
template <typename Entry>
s32 findSortedEntry(const core::array<Entry>& entries, const core::stringw& path)
{
    s32 lo = 0;
    s32 hi = static_cast<s32>(entries.size()) - 1;
    while (lo <= hi)
    {
        const s32 mid = lo + (hi - lo) / 2;
        if (path < entries[mid].name)
            hi = mid - 1;
        else if (entries[mid].name < path)
            lo = mid + 1;
        else
            return mid;
    }
    return -1;
}
} // namespace ketra::io
