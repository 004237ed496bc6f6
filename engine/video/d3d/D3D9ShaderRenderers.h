#pragma once

#include "engine/core/ComPtr.h"
#include "engine/core/RefPtr.h"
#include "engine/video/GPUProgrammingServices.h"
#include "engine/video/d3d/D3D9MaterialRenderers.h"

namespace ketra::video
{
// The shader library's entry points, each looked up the first time it is
// called in the library "d3dx9_30.dll" of the graphics layer.  One that
// cannot be found is logged once and from then on answers success without
// calling anything (no code, no messages).
namespace d3dx
{
d3d::HResult assembleShader(const c8* text, u32 length, const void* defines, void* include, u32 flags,
                            d3d::IBuffer** code, d3d::IBuffer** errors);
d3d::HResult compileShader(const c8* text, u32 length, const void* defines, void* include, const c8* entryPoint,
                           const c8* target, u32 flags, d3d::IBuffer** code, d3d::IBuffer** errors,
                           d3d::IConstantTable** constants);
d3d::HResult assembleShaderFromFile(const c8* fileName, const void* defines, void* include, u32 flags,
                                    d3d::IBuffer** code, d3d::IBuffer** errors);
d3d::HResult compileShaderFromFile(const c8* fileName, const void* defines, void* include, const c8* entryPoint,
                                   const c8* target, u32 flags, d3d::IBuffer** code, d3d::IBuffer** errors,
                                   d3d::IConstantTable** constants);
// The version 8 assembler, found in "d3dx8.dll" the same way.
d3d::HResult assembleShader8(const c8* text, u32 length, const void* defines, void* include, u32 flags,
                             d3d::IBuffer** code, d3d::IBuffer** errors);
// Forgets what the lookups found or missed (after the layer's back end
// changed), so that the next call looks again.
void resetLookups();
} // namespace d3dx

// A material type drawn with assembly vertex and pixel shaders of the
// version 9 interface.  It may lean on a base material's renderer for its
// fixed-function states, and tells a user callback when to set constants.
// A renderer whose shaders were all made enters itself in the driver's
// renderer table at construction; its material type is then getMaterialType.
class CD3D9AssemblyShaderRenderer : public CD3D9FixedFunctionRenderer
{
public:
    CD3D9AssemblyShaderRenderer(d3d::IDevice* device, CD3D9Driver* driver, const c8* vertexProgram,
                                const c8* pixelProgram, IShaderCallback* callback, IMaterialRenderer* baseRenderer,
                                s32 userData);
    ~CD3D9AssemblyShaderRenderer() override;

    void OnSetMaterial(const CRenderMaterial& material, const CRenderMaterial& lastMaterial, bool resetAllRenderStates,
                       IMaterialRendererServices* services) override;
    void OnUnsetMaterial() override;
    bool OnRender(IMaterialRendererServices* services, u32 vertexType) override;
    bool isTransparent() const override;

    // The material type the renderer was entered as, or -1 when it failed.
    s32 getMaterialType() const { return m_materialType; }

protected:
    // The fields only: the high-level renderer makes its own shaders.
    CD3D9AssemblyShaderRenderer(d3d::IDevice* device, CD3D9Driver* driver, IShaderCallback* callback,
                                IMaterialRenderer* baseRenderer, s32 userData);
    void enterInTable();

    core::ref_ptr<IShaderCallback> m_callback;
    core::ref_ptr<IMaterialRenderer> m_baseRenderer;
    core::com_ptr<d3d::IVertexShader> m_vertexShader;
    core::com_ptr<d3d::IVertexShader> m_previousVertexShader;
    core::com_ptr<d3d::IPixelShader> m_pixelShader;
    s32 m_userData;
    s32 m_materialType = -1;

private:
    bool createVertexShader(const c8* program);
    bool createPixelShader(const c8* program);
};

// A material type drawn with high-level shaders compiled at run time; the
// compiled programs' constant tables let callers set variables by name.
class CD3D9HighLevelShaderRenderer : public CD3D9AssemblyShaderRenderer
{
public:
    CD3D9HighLevelShaderRenderer(d3d::IDevice* device, CD3D9Driver* driver, const c8* vertexProgram,
                                 const c8* vertexEntryPoint, u32 vertexTarget, const c8* pixelProgram,
                                 const c8* pixelEntryPoint, u32 pixelTarget, IShaderCallback* callback,
                                 IMaterialRenderer* baseRenderer, s32 userData);
    ~CD3D9HighLevelShaderRenderer() override;

    bool OnRender(IMaterialRendererServices* services, u32 vertexType) override;
    bool setVariable(bool vertexShader, const c8* name, const f32* floats, s32 count) override;

private:
    bool compile(bool vertex, const c8* program, const c8* entryPoint, const c8* target);

    core::com_ptr<d3d::IConstantTable> m_vertexConstants;
    core::com_ptr<d3d::IConstantTable> m_pixelConstants;
};

// The shader material of the version 8 interface: shaders are handles, the
// vertex shader reads vertices of type 2 (position, colour, texture
// coordinates, normal) and the driver draws that type through it.
class CD3D8ShaderRenderer : public CD3D9FixedFunctionRenderer
{
public:
    CD3D8ShaderRenderer(d3d::IDevice* device, CD3D9Driver* driver, const c8* vertexProgram, const c8* pixelProgram,
                        IShaderCallback* callback, IMaterialRenderer* baseRenderer, s32 userData);
    ~CD3D8ShaderRenderer() override;

    void OnSetMaterial(const CRenderMaterial& material, const CRenderMaterial& lastMaterial, bool resetAllRenderStates,
                       IMaterialRendererServices* services) override;
    void OnUnsetMaterial() override;
    bool OnRender(IMaterialRendererServices* services, u32 vertexType) override;
    bool isTransparent() const override;

    s32 getMaterialType() const { return m_materialType; }
    // The vertex declaration of an engine vertex type, in its memory order.
    static void buildDeclaration(u32 vertexType, u32 (&declaration)[8]);

private:
    bool createVertexShader(const c8* program);
    bool createPixelShader(const c8* program);

    core::ref_ptr<IShaderCallback> m_callback;
    core::ref_ptr<IMaterialRenderer> m_baseRenderer;
    u32 m_vertexShader = 0;
    u32 m_pixelShader = 0;
    s32 m_userData;
    s32 m_materialType = -1;
};
} // namespace ketra::video
