#pragma once

#include "engine/core/String.h"

namespace ketra::core
{
// UTF-8 is used only where text crosses into the operating system (file
// names, window titles, the clipboard); inside the engine text is stringw.
stringw utf8ToWide(const c8* text, u32 length = stringc::npos);
stringc wideToUtf8(const stringw& text);
stringc wideToUtf8(const c16* text, u32 length = stringw::npos);
} // namespace ketra::core
