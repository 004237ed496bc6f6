#pragma once

#include <string>

#include "engine/core/Types.h"

namespace ketra::video::d3d
{
// A shader program of the assembly language, turned into an OpenGL
// assembly program (ARB vertex or fragment program).
struct STranslatedShader
{
    bool pixel = false;
    // The version token of the source (see D3DShaders.h).
    u32 versionToken = 0;
    std::string program;
};

// Translates the subset of the assembly language that the OpenGL back end
// runs: vertex shaders 1.1 and 2.0 (mov add sub mul mad dp3 dp4 min max rcp
// rsq slt sge frc m4x4 m4x3 m3x4 m3x3, dcl and def) and pixel shaders 1.0
// to 1.3 and 2.0 (the same arithmetic, lrp, tex and texld, the _sat
// modifier).  False with a message "(line): error ..." for anything else.
bool translateShader(const std::string& source, STranslatedShader& result, std::string& error);
} // namespace ketra::video::d3d
