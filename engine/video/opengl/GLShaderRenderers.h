/*
 * Declares two material renderers that wrap a base renderer with custom shaders, one for assembly
 * programs and one for GLSL. Construction does the loading, so a caller creates the object and
 * then asks getMaterialType() whether it worked. After that the driver calls go in the order
 * OnSetMaterial, OnRender, OnUnsetMaterial.
 */
#pragma once

#include "engine/core/Array.h"
#include "engine/core/RefPtr.h"
#include "engine/core/String.h"
#include "engine/video/GPUProgrammingServices.h"
#include "engine/video/MaterialRenderer.h"
#include "engine/video/opengl/GLCommon.h"

namespace ketra::video
{
class CGLDriver;

// A material made of assembler vertex and fragment programs on top of a
// base material's renderer.
class CGLAssemblerShaderRenderer : public IMaterialRenderer
{
public:
    // Loads the programs and, when both load, registers itself with the
    // driver as a new material type.
    CGLAssemblerShaderRenderer(CGLDriver* driver, const c8* vertexProgram, const c8* pixelProgram,
                               IShaderCallback* callback, IMaterialRenderer* baseRenderer, s32 userData);
    ~CGLAssemblerShaderRenderer() override;

    // The registered material type, or -1.
    s32 getMaterialType() const { return m_materialType; }

    void OnSetMaterial(const CRenderMaterial& material, const CRenderMaterial& last, bool reset,
                       IMaterialRendererServices* services) override;
    void OnUnsetMaterial() override;
    bool OnRender(IMaterialRendererServices* services, u32 vertexType) override;
    bool isTransparent() const override { return m_baseRenderer ? m_baseRenderer->isTransparent() : false; }

private:
    // Returns true for null text too, leaving the name at 0.
    bool loadProgram(GLenum target, const c8* text, GLuint& name, const c8* failureFormat);

    // Not owned; it must outlive this object, whose destructor goes through it.
    CGLDriver* m_driver;
    core::ref_ptr<IShaderCallback> m_callback;
    // May be null; transparency then falls back to false.
    core::ref_ptr<IMaterialRenderer> m_baseRenderer;
    // For both program names, 0 means none, and such a stage is neither bound nor disabled.
    GLuint m_vertexProgram = 0;
    GLuint m_fragmentProgram = 0;
    // Handed back to the callback unchanged with each OnSetConstants.
    s32 m_userData;
    s32 m_materialType = -1;
};

// A material made of high-level (GLSL) shaders on top of a base material's
// renderer.  Its own services set uniforms by name.
class CGLSLShaderRenderer : public IMaterialRenderer, public IMaterialRendererServices
{
public:
    CGLSLShaderRenderer(CGLDriver* driver, const c8* vertexProgram, const c8* pixelProgram,
                        IShaderCallback* callback, IMaterialRenderer* baseRenderer, s32 userData);
    ~CGLSLShaderRenderer() override;

    // Stays -1 when compiling, linking or a needed entry point failed.
    s32 getMaterialType() const { return m_materialType; }

    void OnSetMaterial(const CRenderMaterial& material, const CRenderMaterial& last, bool reset,
                       IMaterialRendererServices* services) override;
    void OnUnsetMaterial() override;
    bool OnRender(IMaterialRendererServices* services, u32 vertexType) override;
    bool isTransparent() const override { return m_baseRenderer ? m_baseRenderer->isTransparent() : false; }

    void setBasicRenderStates(const CRenderMaterial& material, const CRenderMaterial& lastMaterial,
                              bool resetAllRenderStates) override;
    // Only logs; use the overload that takes a name.
    void setVertexShaderConstant(const f32* data, s32 startRegister, s32 constantCount = 1) override;
    bool setVertexShaderConstant(const c8* name, const f32* floats, s32 count) override;
    void setPixelShaderConstant(const f32* data, s32 startRegister, s32 constantCount = 1) override;
    bool setPixelShaderConstant(const c8* name, const f32* floats, s32 count) override;
    IVideoDriver* getVideoDriver() override;

private:
    // An active uniform as reported at link time. The type decides which glUniform call is used
    // and how many floats make one element.
    struct SUniform
    {
        core::stringc name;
        GLenum type = 0;
    };

    bool compileShader(GLenum type, const c8* text);
    bool linkProgram();
    // Both named setters end here. Returns false for a name that is not in m_uniforms.
    bool setUniform(const c8* name, const f32* floats, s32 count);

    CGLDriver* m_driver;
    core::ref_ptr<IShaderCallback> m_callback;
    core::ref_ptr<IMaterialRenderer> m_baseRenderer;
    // Created before the shaders are compiled, so it can be set even when no material type was
    // registered.
    GLhandleARB m_program = 0;
    // Filled once by linkProgram and only read afterwards.
    core::array<SUniform> m_uniforms;
    s32 m_userData;
    s32 m_materialType = -1;
};
} // namespace ketra::video
