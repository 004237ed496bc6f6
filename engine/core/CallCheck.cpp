/*
 * Builds one line of text from a library error and sends it to the engine log at error level.
 */
#include "engine/core/CallCheck.h"

#include <cstdio>
#include <cstring>

#include "engine/core/Logger.h"
#include "engine/core/String.h"

namespace ketra::core
{
void logCallError(const c8* library, const c8* errorName, u32 code, const c8* call, const c8* file, s32 line)
{
    const c8* base = file ? file : "?";
    // Both separators count, so "src/gl/Draw.cpp" is cut to "Draw.cpp".
    for (const c8* p = base; *p; ++p)
        if (*p == '/' || *p == '\\')
            base = p + 1;
    c8 codeText[16];
    // Pads to at least four digits, 1280 giving 0x0500; a full 32-bit code still fits.
    std::snprintf(codeText, sizeof(codeText), "0x%04X", static_cast<unsigned>(code));
    c8 lineText[16];
    std::snprintf(lineText, sizeof(lineText), "%d", static_cast<int>(line));
    stringc text(library);
    text += " error ";
    text += errorName;
    text += " (";
    text += codeText;
    text += ") after ";
    text += call ? call : "?";
    text += " at ";
    text += base;
    text += ":";
    text += lineText;
    CLogger::getInstance()->log(text, LOG_ERROR);
}
} // namespace ketra::core
