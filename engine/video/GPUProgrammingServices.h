/*
 * Declares the two abstract interfaces through which shader programs become material types. A
 * caller hands vertex and pixel programs to IGPUProgrammingServices, as text, open files or file
 * names, together with an optional profile choice, a callback and a base material. The number it
 * gets back names the new material. The callback is the way back into user code, where constants
 * are sent through the services object it is handed.
 */
#pragma once

#include "engine/core/ReferenceCounted.h"
#include "engine/core/Types.h"

namespace ketra::io
{
class IReadFile;
}

namespace ketra::video
{
class CRenderMaterial;
class IMaterialRendererServices;

// Shader profiles a high-level program is compiled for.
enum EVertexShaderType : u32
{
    EVST_VS_1_1 = 0,
    EVST_VS_2_0,
    EVST_VS_2_a,
    EVST_VS_3_0,
};

// Numbered apart from the vertex profiles: 2_0 is 4 here but 1 there. The targets below are plain
// u32, so the compiler does not notice a profile taken from the wrong enum.
enum EPixelShaderType : u32
{
    EPST_PS_1_1 = 0,
    EPST_PS_1_2,
    EPST_PS_1_3,
    EPST_PS_1_4,
    EPST_PS_2_0,
    EPST_PS_2_a,
    EPST_PS_2_b,
    EPST_PS_3_0,
};

// A user object told when a shader material is set, so it can send its
// constants.
class IShaderCallback : public virtual IReferenceCounted
{
public:
    // Does nothing by default, so a callback that needs only constants overrides just
    // OnSetConstants.
    virtual void OnSetMaterial(const CRenderMaterial& material) { (void)material; }
    virtual void OnSetConstants(IMaterialRendererServices* services, s32 userData) = 0;
};

// Adds shader materials to a driver.  Each operation answers the new
// material type, or -1 when the material could not be made.
class IGPUProgrammingServices
{
public:
    virtual ~IGPUProgrammingServices() = default;

    virtual s32 addHighLevelShaderMaterial(const c8* vertexProgram, const c8* vertexEntry, u32 vertexTarget,
                                           const c8* pixelProgram, const c8* pixelEntry, u32 pixelTarget,
                                           IShaderCallback* callback, s32 baseMaterial, s32 userData) = 0;
    virtual s32 addHighLevelShaderMaterialFromFiles(io::IReadFile* vertexProgram, const c8* vertexEntry,
                                                    u32 vertexTarget, io::IReadFile* pixelProgram,
                                                    const c8* pixelEntry, u32 pixelTarget, IShaderCallback* callback,
                                                    s32 baseMaterial, s32 userData) = 0;
    // Differs from the overload above only in the program arguments, so a literal null for both
    // programs is ambiguous and needs a cast.
    virtual s32 addHighLevelShaderMaterialFromFiles(const c8* vertexFileName, const c8* vertexEntry, u32 vertexTarget,
                                                    const c8* pixelFileName, const c8* pixelEntry, u32 pixelTarget,
                                                    IShaderCallback* callback, s32 baseMaterial, s32 userData) = 0;
    virtual s32 addShaderMaterial(const c8* vertexProgram, const c8* pixelProgram, IShaderCallback* callback,
                                  s32 baseMaterial, s32 userData) = 0;
    virtual s32 addShaderMaterialFromFiles(const c8* vertexFileName, const c8* pixelFileName,
                                           IShaderCallback* callback, s32 baseMaterial, s32 userData) = 0;
    virtual s32 addShaderMaterialFromFiles(io::IReadFile* vertexProgram, io::IReadFile* pixelProgram,
                                           IShaderCallback* callback, s32 baseMaterial, s32 userData) = 0;
};
} // namespace ketra::video
