/*
 * Feeds shader assembly text to the translator and checks the OpenGL assembly program it produces
 * or the error it reports. The translator reads the stage and version from the version line, fills
 * the result structure on success and the error text on failure, and needs no driver or device.
 * One table holds accepted programs with lines their translation must contain, the other holds
 * refused programs with the exact message, including the source line.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/video/d3d/D3DShaderTranslator.h"
#include "engine/video/d3d/D3DShaders.h"

using namespace ketra;
using namespace ketra::video::d3d;

namespace
{
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
} // namespace

TEST(ShaderTranslator, ProgramsOfTheSubsetBecomeOpenGLAssemblyPrograms)
{
    struct Case
    {
        const c8* source;
        bool pixel;
        u32 version;
        // Lines that must occur in the output; others may stand between them, and their order is
        // not checked.
        std::vector<const c8*> lines;
    };
    // In the first case m4x4 becomes four DP4 instructions, one per component, from x with c[0] to
    // w with c[3], and the swizzle bgra turns into zyxw. In the second, c10 is defined in the
    // program and so becomes its own parameter k10 instead of an element of c. Pixel version 1.1
    // has no output register: r0 holds the result and is copied to result.color at the end.
    const Case cases[] = {
        // Without declarations the inputs are the version 8 registers.
        {"; comment\nvs.1.1\nm4x4 oPos, v0, c0\nmov oD0, v5.bgra\nmov oT0.xy, v7\n",
         false,
         shaderVersionToken(false, 1, 1),
         {"!!ARBvp1.0", "PARAM c[96] = { program.env[0..95] };", "ATTRIB v0 = vertex.position;",
          "ATTRIB v5 = vertex.color;", "ATTRIB v7 = vertex.texcoord[0];", "DP4 result.position.x, v0, c[0];",
          "DP4 result.position.w, v0, c[3];", "MOV result.color, v5.zyxw;", "MOV result.texcoord[0].xy, v7;",
          "END"}},
        {"vs_2_0\ndcl_position v0\ndcl_texcoord1 v3\ndef c10, 0.5, 1, -2, 0\nmul r1, v0, c10\nrcp r2.x, r1.y\n"
         "add oPos, -r1, r2.x\nmov oT1, v3\n",
         false,
         shaderVersionToken(false, 2, 0),
         {"PARAM k10 = { 0.5, 1, -2, 0 };", "ATTRIB v3 = vertex.texcoord[1];", "TEMP r1;", "MUL r1, v0, k10;",
          "RCP r2.x, r1.y;", "ADD result.position, -r1, r2.x;", "MOV result.texcoord[1], v3;"}},
        {"ps.1.1\ntex t0\ntex t1\nmul r0, t0, v0\n+add_sat r0.a, t1.a, c1\n",
         true,
         shaderVersionToken(true, 1, 1),
         {"!!ARBfp1.0", "PARAM c[8] = { program.env[0..7] };", "TEX t0, fragment.texcoord[0], texture[0], 2D;",
          "MUL r0, t0, fragment.color.primary;", "ADD_SAT r0.w, t1.w, c[1];", "MOV result.color, r0;", "END"}},
        {"ps_2_0\ndcl t0\ndcl_2d s0\ntexld r0, t0, s0\nlrp r1, c0.x, r0, v0\nmov oC0, r1\n",
         true,
         shaderVersionToken(true, 2, 0),
         {"TEX r0, fragment.texcoord[0], texture[0], 2D;", "LRP r1, c[0].x, r0, fragment.color.primary;",
          "MOV result.color, r1;"}},
    };
    for (const Case& c : cases)
    {
        STranslatedShader shader;
        std::string error;
        const bool translated = translateShader(c.source, shader, error);
        ASSERT_TRUE(translated) << c.source << error;
        EXPECT_EQ(c.pixel, shader.pixel);
        EXPECT_EQ(c.version, shader.versionToken);
        // The added line break ties the match to the end of a line, so an instruction with further
        // operands does not pass.
        for (const c8* line : c.lines)
            EXPECT_TRUE(contains(shader.program, std::string(line) + "\n")) << line << "\nin\n" << shader.program;
    }
}

TEST(ShaderTranslator, ProgramsOutsideTheSubsetAreRefusedWithTheirLine)
{
    struct Case
    {
        const c8* source;
        const c8* error;
    };
    // Lines count from 1 and include blank and comment lines: empty text fails at (1), a blank
    // line followed by a comment at (2). Errors in the version line carry X2000, those in the
    // instructions after it X5000. A register can be valid in one role only: v0 may be read but
    // not written, and v2 may not be read undeclared in version 1.1.
    const Case cases[] = {
        {"", "(1): error X2000: syntax error : unexpected end of file"},
        {"\n; only a comment\n", "(2): error X2000: syntax error : unexpected end of file"},
        {"mov r0, v0\n", "(1): error X2000: syntax error : unexpected token 'mov'"},
        {"vs.3.0\nmov oPos, v0\n", "(1): error X2000: syntax error : unexpected token 'vs.3.0'"},
        {"ps.1.4\nmov r0, v0\n", "(1): error X2000: syntax error : unexpected token 'ps.1.4'"},
        {"vs.1.1\nlit r0, v0\n", "(2): error X5000: unsupported instruction 'lit'"},
        {"vs.1.1\nrcp r2.x,\n", "(2): error X5000: invalid register ''"},
        {"vs.1.1\nmov , v0\n", "(2): error X5000: invalid register ''"},
        {"vs.1.1\nmov_sat oPos, v0\n", "(2): error X5000: unsupported instruction modifier '_sat'"},
        {"ps.1.1\nmov_x2 r0, v0\n", "(2): error X5000: unsupported instruction modifier '_x2'"},
        {"vs.1.1\nmov oPos, v2\n", "(2): error X5000: undeclared input register 'v2'"},
        {"vs.1.1\nmov oPos, c[a0.x]\n", "(2): error X5000: unsupported operand 'c[a0.x]'"},
        {"vs.1.1\nadd oPos, v0\n", "(2): error X5000: wrong number of operands for 'add'"},
        {"vs.1.1\nmov v0, c0\n", "(2): error X5000: invalid register 'v0'"},
        {"vs.1.1\nrcp r0, v0.xy\n", "(2): error X5000: scalar instruction needs one component in 'v0.xy'"},
        {"vs.1.1\nm4x4 oPos.xy, v0, c0\n", "(2): error X5000: matrix instruction takes no write mask"},
        {"ps.1.1\ntex r0\n", "(2): error X5000: tex needs a texture register"},
        {"vs.1.1\ndef c0, 1, 2, x, 4\n", "(2): error X5000: invalid value 'x'"},
    };
    for (const Case& c : cases)
    {
        STranslatedShader shader;
        std::string error;
        EXPECT_FALSE(translateShader(c.source, shader, error)) << c.source;
        // The whole message is compared, because it names the offending token as well as the line.
        EXPECT_EQ(c.error, error) << c.source;
    }
}
