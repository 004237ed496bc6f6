#pragma once

#include "engine/core/ReferenceCounted.h"
#include "engine/core/Types.h"

namespace ketra::video
{
class CRenderMaterial;
class IVideoDriver;

// What a driver offers its material renderers.
class IMaterialRendererServices
{
public:
    virtual ~IMaterialRendererServices() = default;

    // Sets the render states that every material shares.
    virtual void setBasicRenderStates(const CRenderMaterial& material, const CRenderMaterial& lastMaterial,
                                      bool resetAllRenderStates) = 0;
    virtual void setVertexShaderConstant(const f32* data, s32 startRegister, s32 constantCount = 1) = 0;
    virtual bool setVertexShaderConstant(const c8* name, const f32* floats, s32 count) = 0;
    virtual void setPixelShaderConstant(const f32* data, s32 startRegister, s32 constantCount = 1) = 0;
    virtual bool setPixelShaderConstant(const c8* name, const f32* floats, s32 count) = 0;
    virtual IVideoDriver* getVideoDriver() = 0;
};

// Sets a driver's states for one material type.  A driver keeps one per
// material type in its renderer table.
class IMaterialRenderer : public virtual IReferenceCounted
{
public:
    virtual void OnSetMaterial(const CRenderMaterial& material, const CRenderMaterial& lastMaterial,
                               bool resetAllRenderStates, IMaterialRendererServices* services)
    {
        (void)material;
        (void)lastMaterial;
        (void)resetAllRenderStates;
        (void)services;
    }
    virtual void OnUnsetMaterial() {}
    // True when drawing may proceed.
    virtual bool OnRender(IMaterialRendererServices* services, u32 vertexType)
    {
        (void)services;
        (void)vertexType;
        return true;
    }
    virtual bool OnRenderAfter(IMaterialRendererServices* services, u32 vertexType)
    {
        (void)services;
        (void)vertexType;
        return true;
    }
    virtual bool isTransparent() const { return false; }
    // 0 when the renderer can draw on this driver.
    virtual s32 getRenderCapability() const { return 0; }
};
} // namespace ketra::video
