/*
 * Checks, as pure text work without a context, that padFragmentProgram fills a short program up to
 * eight instructions by inserting dead moves before its END.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/video/opengl/GLProgramPadding.h"

using namespace ketra;
using namespace ketra::video;

namespace
{
// Builds the expected padding: one declaration of the temporary, which must precede its use, and
// then the moves.
std::string moves(s32 count)
{
    std::string text = "TEMP ketra_padding;\n";
    for (s32 i = 0; i < count; ++i)
        text += "MOV ketra_padding, {0, 0, 0, 0};\n";
    return text;
}
} // namespace

TEST(GLProgramPadding, ShortProgramsGetDeadMovesBeforeTheirEnd)
{
    const std::string sample = "!!ARBfp1.0\nTEX result.color, fragment.texcoord[0], texture[0], 2D;\n";
    struct Case
    {
        const char* what;
        std::string text;
        s32 instructions;
        std::string expected;
    };
    // The instruction count is passed in and not taken from the text, so one sample serves several
    // counts: 2 needs 8 - 2 = 6 moves, 8 needs none.
    const Case cases[] = {
        {"two instructions", sample + "END\n", 2, sample + moves(6) + "END\n"},
        {"seven instructions", sample + "END\n", 7, sample + moves(1) + "END\n"},
        {"eight instructions", sample + "END\n", 8, sample + "END\n"},
        {"END in a comment and inside a name",
         "!!ARBfp1.0\n# the END\nPARAM APPEND = {1, 1, 1, 1};\nMOV result.color, APPEND;\nEND",
         2, "!!ARBfp1.0\n# the END\nPARAM APPEND = {1, 1, 1, 1};\nMOV result.color, APPEND;\n" + moves(6) + "END"},
        {"text after the END", sample + "END\n# done\nEND\n", 2, sample + moves(6) + "END\n# done\nEND\n"},
        {"no END", sample, 1, sample},
        {"END only in a comment", sample + "# END", 1, sample + "# END"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(padFragmentProgram(c.text, c.instructions), c.expected) << c.what;
}
