/*
 * Lengthens short fragment programs to a minimum instruction count by inserting harmless moves
 * just before END.
 */
#include "engine/video/opengl/GLProgramPadding.h"

#include <cctype>

namespace ketra::video
{
namespace
{
bool isNameCharacter(c8 c)
{
    // isalnum is undefined for negative values, which a plain char above 127 may be.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}

// Where the END statement starts, skipping comments and longer names.
size_t findEnd(const std::string& text)
{
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '#')
        {
            i = text.find('\n', i);
            if (i == std::string::npos)
                break;
            // i is on the newline; the loop's own step moves past it.
            continue;
        }
        if (text.compare(i, 3, "END") == 0 && (i == 0 || !isNameCharacter(text[i - 1])) &&
            (i + 3 == text.size() || !isNameCharacter(text[i + 3])))
            return i;
    }
    return std::string::npos;
}
} // namespace

std::string padFragmentProgram(const std::string& text, s32 instructions)
{
    if (instructions >= MIN_FRAGMENT_PROGRAM_INSTRUCTIONS)
        return text;
    const size_t end = findEnd(text);
    if (end == std::string::npos)
        return text;
    std::string padded = text.substr(0, end);
    // Declared once and never read, so the moves can't change the program's output. With two
    // instructions missing, two moves follow.
    padded += "TEMP ketra_padding;\n";
    for (s32 i = instructions; i < MIN_FRAGMENT_PROGRAM_INSTRUCTIONS; ++i)
        padded += "MOV ketra_padding, {0, 0, 0, 0};\n";
    return padded + text.substr(end);
}
} // namespace ketra::video
