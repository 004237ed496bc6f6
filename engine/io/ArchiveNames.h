#pragma once

#include "engine/core/String.h"

namespace ketra::io
{
// An archive entry or a path inside a mounted folder must stay inside it: no
// ".." level, no leading separator, no drive.
inline bool isNameInsideArchive(const core::stringw& name)
{
    if (name.empty())
        return false;
    if (name[0] == u'/' || name[0] == u'\\' || (name.size() >= 2 && name[1] == u':'))
        return false;
    u32 partStart = 0;
    for (u32 i = 0; i <= name.size(); ++i)
    {
        if (i < name.size() && name[i] != u'/' && name[i] != u'\\')
            continue;
        if (i - partStart == 2 && name[partStart] == u'.' && name[partStart + 1] == u'.')
            return false;
        partStart = i + 1;
    }
    return true;
}
} // namespace ketra::io
