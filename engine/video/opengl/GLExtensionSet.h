#pragma once

#include "engine/core/Types.h"
#include "engine/video/opengl/GLCommon.h"

namespace ketra::video
{
// The extensions the driver knows by name (in ascending byte order).
enum EGLExtension : u32
{
    KGL_ARB_fragment_program,
    KGL_ARB_multisample,
    KGL_ARB_multitexture,
    KGL_ARB_point_sprite,
    KGL_ARB_shading_language_100,
    KGL_ARB_texture_border_clamp,
    KGL_ARB_texture_compression,
    KGL_ARB_texture_env_combine,
    KGL_ARB_texture_mirrored_repeat,
    KGL_ARB_texture_non_power_of_two,
    KGL_ARB_vertex_array_bgra,
    KGL_ARB_vertex_buffer_object,
    KGL_ARB_vertex_program,
    KGL_EXT_fog_coord,
    KGL_EXT_framebuffer_object,
    KGL_EXT_packed_depth_stencil,
    KGL_EXT_separate_specular_color,
    KGL_EXT_stencil_wrap,
    KGL_EXT_texture_filter_anisotropic,
    KGL_EXT_vertex_array_bgra,
    KGL_MESA_pack_invert,
    KGL_NV_multisample_filter_hint,
    KGL_SGIS_generate_mipmap,
    KGL_SGIS_texture_border_clamp,
    KGL_SGIS_texture_edge_clamp,
    KGL_EXTENSION_COUNT
};

// Entry points fetched by name, in loading order.
enum EGLEntryPoint : u32
{
    GLEP_ActiveTextureARB,
    GLEP_ClientActiveTextureARB,
    GLEP_GenProgramsARB,
    GLEP_BindProgramARB,
    GLEP_ProgramStringARB,
    GLEP_DeleteProgramsARB,
    GLEP_ProgramLocalParameter4fvARB,
    GLEP_CreateShaderObjectARB,
    GLEP_ShaderSourceARB,
    GLEP_CompileShaderARB,
    GLEP_CreateProgramObjectARB,
    GLEP_AttachObjectARB,
    GLEP_LinkProgramARB,
    GLEP_UseProgramObjectARB,
    GLEP_DeleteObjectARB,
    GLEP_GetInfoLogARB,
    GLEP_GetObjectParameterivARB,
    GLEP_GetUniformLocationARB,
    GLEP_Uniform4fvARB,
    GLEP_Uniform1ivARB,
    GLEP_Uniform1fvARB,
    GLEP_Uniform2fvARB,
    GLEP_Uniform3fvARB,
    GLEP_UniformMatrix2fvARB,
    GLEP_UniformMatrix3fvARB,
    GLEP_UniformMatrix4fvARB,
    GLEP_GetActiveUniformARB,
    GLEP_PointParameterfARB,
    GLEP_PointParameterfvARB,
    GLEP_StencilFuncSeparate,
    GLEP_StencilOpSeparate,
    GLEP_StencilFuncSeparateATI,
    GLEP_StencilOpSeparateATI,
    GLEP_CompressedTexImage2D,
    GLEP_BindFramebufferEXT,
    GLEP_DeleteFramebuffersEXT,
    GLEP_GenFramebuffersEXT,
    GLEP_CheckFramebufferStatusEXT,
    GLEP_FramebufferTexture2DEXT,
    GLEP_BindRenderbufferEXT,
    GLEP_DeleteRenderbuffersEXT,
    GLEP_GenRenderbuffersEXT,
    GLEP_RenderbufferStorageEXT,
    GLEP_FramebufferRenderbufferEXT,
    GLEP_DrawBuffersARB,
    GLEP_DrawBuffersATI,
    GLEP_GenBuffersARB,
    GLEP_BindBufferARB,
    GLEP_BufferDataARB,
    GLEP_DeleteBuffersARB,
    GLEP_BufferSubDataARB,
    GLEP_GetBufferSubDataARB,
    GLEP_MapBufferARB,
    GLEP_UnmapBufferARB,
    GLEP_IsBufferARB,
    GLEP_GetBufferParameterivARB,
    GLEP_GetBufferPointervARB,
    GLEP_ProvokingVertex,
    GLEP_ProvokingVertexEXT,
    GLEP_COUNT
};

// Name of a known extension, or null.
const c8* getGLExtensionName(u32 extension);

// What the current OpenGL context offers: its version, the known extensions
// it lists, its limits and the entry points beyond version 1.1.
class CGLExtensionSet
{
public:
    CGLExtensionSet();

    // Reads everything from the current context.
    void load(bool stencilBuffer);

    // Parts of load that work on texts (kept apart so they can be checked
    // without a context).
    // "1.2.3 vendor" -> 102; the fraction in tenths, rounded.
    static u16 parseVersion(const c8* text);
    void setExtensionsFromText(const c8* text);

    bool has(u32 extension) const { return extension < KGL_EXTENSION_COUNT && m_flags[extension] != 0; }
    void* getEntryPoint(u32 entryPoint) const { return entryPoint < GLEP_COUNT ? m_entryPoints[entryPoint] : nullptr; }
    template <class T>
    T entry(u32 entryPoint) const
    {
        return reinterpret_cast<T>(getEntryPoint(entryPoint));
    }

    u8 stencilBuffer = 0;
    u8 multiTexture = 0;
    u8 textureCompression = 0;
    u8 textureUnits = 1;
    u8 hardwareLights = 0;
    u8 maxAnisotropy = 1;
    u8 clipPlanes = 0;
    u8 auxBuffers = 0;
    u16 maxIndices = 0xFFFF;
    u32 maxTextureSize = 1;
    f32 lineWidth[2] = {1.0f, 1.0f};
    f32 pointSize[2] = {1.0f, 1.0f};
    f32 smoothLineWidth[2] = {1.0f, 1.0f};
    f32 smoothPointSize[2] = {1.0f, 1.0f};
    u16 version = 0;
    u16 shaderLanguageVersion = 0;

private:
    u8 m_flags[KGL_EXTENSION_COUNT];
    void* m_entryPoints[GLEP_COUNT];
};
} // namespace ketra::video
