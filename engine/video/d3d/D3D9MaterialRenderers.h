#pragma once

#include "engine/video/MaterialRenderer.h"
#include "engine/video/d3d/D3DInterfaces.h"

namespace ketra::video
{
class CD3D9Driver;

// The base of the Direct3D 9 renderers of the fixed-function material
// types: each turns its type into texture-stage and blending states, then
// hands the rest of the material to the driver's basic states.
class CD3D9FixedFunctionRenderer : public IMaterialRenderer
{
public:
    CD3D9FixedFunctionRenderer(d3d::IDevice* device, CD3D9Driver* driver) : m_device(device), m_driver(driver) {}

    // Shader variables exist only for the shader renderers.
    virtual bool setVariable(bool vertexShader, const c8* name, const f32* floats, s32 count);

protected:
    void setTSS(u32 stage, u32 state, u32 value) { m_device->setTextureStageState(stage, state, value); }
    void setRS(u32 state, u32 value) { m_device->setRenderState(state, value); }
    // Texture colour times vertex colour on a stage.
    void modulate(u32 stage);
    void stageOff(u32 stage, bool alphaToo = false);
    void blend(bool on, u32 source = 0, u32 destination = 0);

    d3d::IDevice* m_device;
    CD3D9Driver* m_driver;
};

// Registers the fixed-function renderers in the driver's table.
void installD3D9MaterialRenderers(CD3D9Driver* driver, d3d::IDevice* device);
} // namespace ketra::video
