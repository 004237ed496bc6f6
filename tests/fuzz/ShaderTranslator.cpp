// Shader programs of the assembly language from arbitrary bytes, translated
// for the OpenGL back end: every input ends with either a program or a
// message naming a line, and a program always closes with its end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/video/d3d/D3DShaderTranslator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string source(reinterpret_cast<const char*>(data), size);
    ketra::video::d3d::STranslatedShader shader;
    std::string error;
    if (ketra::video::d3d::translateShader(source, shader, error))
    {
        if (shader.program.size() < 4 || shader.program.compare(shader.program.size() - 4, 4, "END\n") != 0 ||
            !error.empty())
            std::abort();
    }
    else if (error.empty() || error[0] != '(')
        std::abort();
    return 0;
}
