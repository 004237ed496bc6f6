#pragma once

#include "engine/video/d3d/D3DShaders.h"
#include "engine/video/d3d/D3DTypes.h"

// The interfaces of our Direct3D-shaped layer: the run-time object that
// makes devices, the device, its textures and surfaces.  Every object is
// reference counted and created with one reference that its receiver owns.
namespace ketra::video::d3d
{
class IObject
{
public:
    virtual u32 addRef() = 0;
    // Drops a reference and answers how many are left.
    virtual u32 release() = 0;

protected:
    virtual ~IObject() = default;
};

class ISurface : public IObject
{
public:
    virtual HResult getDesc(SSurfaceDesc* desc) = 0;
    virtual HResult lockRect(SLockedRect* locked, const SRect* rect, u32 flags) = 0;
    virtual HResult unlockRect() = 0;
};

class ITextureObject : public IObject
{
public:
    virtual u32 getLevelCount() = 0;
    virtual HResult getLevelDesc(u32 level, SSurfaceDesc* desc) = 0;
    // The surface of a level, with a reference added.
    virtual HResult getSurfaceLevel(u32 level, ISurface** surface) = 0;
    virtual HResult lockRect(u32 level, SLockedRect* locked, const SRect* rect, u32 flags) = 0;
    virtual HResult unlockRect(u32 level) = 0;
};

class IDevice : public IObject
{
public:
    virtual HResult testCooperativeLevel() = 0;
    virtual HResult reset(SPresentParameters* parameters) = 0;
    virtual HResult getDeviceCaps(SCaps* caps) = 0;
    virtual HResult getDisplayMode(u32 swapChain, SDisplayMode* mode) = 0;

    virtual HResult beginScene() = 0;
    virtual HResult endScene() = 0;
    virtual HResult present(const SRect* source, const SRect* dest, void* window, const void* dirtyRegion) = 0;
    virtual HResult clear(u32 rectCount, const SRect* rects, u32 flags, u32 color, f32 z, u32 stencil) = 0;

    virtual HResult setRenderState(u32 state, u32 value) = 0;
    virtual HResult getRenderState(u32 state, u32* value) = 0;
    virtual HResult setTextureStageState(u32 stage, u32 state, u32 value) = 0;
    virtual HResult setSamplerState(u32 sampler, u32 state, u32 value) = 0;
    virtual HResult setTransform(u32 state, const SMatrix* matrix) = 0;
    virtual HResult setMaterial(const SMaterial* material) = 0;
    virtual HResult setTexture(u32 stage, ITextureObject* texture) = 0;
    virtual HResult setFVF(u32 fvf) = 0;
    // The version 8 form: a vertex format given as the vertex shader.
    virtual HResult setVertexShader(u32 fvf) = 0;
    // Whether the display is in its vertical blank.
    virtual HResult getRasterStatus(bool* inVBlank) = 0;
    virtual HResult getDepthStencilSurface(ISurface** surface) = 0;
    virtual HResult setViewport(const SViewport* viewport) = 0;
    virtual HResult setScissorRect(const SRect* rect) = 0;
    virtual HResult setLight(u32 index, const SLight* light) = 0;
    virtual HResult lightEnable(u32 index, bool enable) = 0;
    virtual HResult setClipPlane(u32 index, const f32* plane) = 0;
    virtual HResult setVertexShaderConstantF(u32 startRegister, const f32* data, u32 count) = 0;
    virtual HResult setPixelShaderConstantF(u32 startRegister, const f32* data, u32 count) = 0;

    virtual HResult drawPrimitiveUP(u32 type, u32 primitiveCount, const void* vertices, u32 stride) = 0;
    virtual HResult drawIndexedPrimitiveUP(u32 type, u32 minVertexIndex, u32 vertexCount, u32 primitiveCount,
                                           const void* indices, EFormat indexFormat, const void* vertices,
                                           u32 stride) = 0;

    virtual HResult createTexture(u32 width, u32 height, u32 levels, u32 usage, EFormat format, EPool pool,
                                  ITextureObject** texture) = 0;
    virtual HResult createOffscreenPlainSurface(u32 width, u32 height, EFormat format, EPool pool,
                                                ISurface** surface) = 0;
    virtual HResult getBackBuffer(u32 swapChain, u32 index, u32 type, ISurface** surface) = 0;
    virtual HResult getRenderTarget(u32 index, ISurface** surface) = 0;
    virtual HResult setRenderTarget(u32 index, ISurface* surface) = 0;
    virtual HResult getRenderTargetData(ISurface* renderTarget, ISurface* destination) = 0;
    virtual HResult getFrontBufferData(u32 swapChain, ISurface* destination) = 0;

    // Shaders of the version 9 interface: objects made from assembled code.
    virtual HResult createVertexShader(const u32* code, IVertexShader** shader) = 0;
    virtual HResult createPixelShader(const u32* code, IPixelShader** shader) = 0;
    // The vertex shader set, with a reference added; null for none.
    virtual HResult getVertexShaderObject(IVertexShader** shader) = 0;
    virtual HResult setVertexShaderObject(IVertexShader* shader) = 0;
    virtual HResult setPixelShaderObject(IPixelShader* shader) = 0;

    // Shaders of the version 8 interface: handles.  A vertex shader handle
    // is set through setVertexShader in place of a vertex format.
    virtual HResult createVertexShaderHandle(const u32* declaration, const u32* code, u32* handle, u32 usage) = 0;
    virtual HResult createPixelShaderHandle(const u32* code, u32* handle) = 0;
    virtual HResult setPixelShaderHandle(u32 handle) = 0;
    virtual HResult deleteVertexShaderHandle(u32 handle) = 0;
    virtual HResult deletePixelShaderHandle(u32 handle) = 0;
};

// The run-time object of one interface version (9 or 8).
class IRuntime : public IObject
{
public:
    virtual HResult getAdapterIdentifier(u32 adapter, u32 flags, SAdapterIdentifier* identifier) = 0;
    virtual HResult getAdapterDisplayMode(u32 adapter, SDisplayMode* mode) = 0;
    virtual HResult checkDeviceMultiSampleType(u32 adapter, u32 deviceType, EFormat format, bool windowed,
                                               u32 type, u32* qualityLevels) = 0;
    virtual HResult checkDeviceFormat(u32 adapter, u32 deviceType, EFormat adapterFormat, u32 usage,
                                      u32 resourceType, u32 format) = 0;
    virtual HResult checkDepthStencilMatch(u32 adapter, u32 deviceType, EFormat adapterFormat,
                                           EFormat renderTargetFormat, EFormat depthStencilFormat) = 0;
    virtual HResult createDevice(u32 adapter, u32 deviceType, void* window, u32 flags,
                                 SPresentParameters* parameters, IDevice** device) = 0;
};

// What a run-time entry point looks like: it takes the interface version
// the caller was built for and answers a new run-time object, or null.
using CreateRuntimeProc = IRuntime* (*)(u32 sdkVersion);

// The interface versions the drivers ask for.
constexpr u32 SDK_VERSION_9 = 32;
constexpr u32 SDK_VERSION_8 = 120;

// A module of the layer, found by its name.
class IModule
{
public:
    virtual ~IModule() = default;
    // The entry point of that name, or null.
    virtual void* findProc(const c8* name) const = 0;
};

// The module of that name ("d3d9.dll", "d3d8.dll", ...) served by the back
// end in use, or null when it has none of that name.  Modules stay loaded.
const IModule* loadModule(const c8* name);

// A back end answers the run-time entry points.
class IBackEnd
{
public:
    virtual ~IBackEnd() = default;
    virtual const c8* getName() const = 0;
    virtual bool hasModule(const c8* moduleName) const = 0;
    virtual bool hasProc(const c8* moduleName, const c8* procName) const = 0;
    // A new run-time object with one reference, or null.
    virtual IRuntime* createRuntime(u32 version, u32 sdkVersion) = 0;
    // An entry point of a library module (the shader library), or null
    // when the back end has none of that name.
    virtual void* findLibraryProc(const c8* moduleName, const c8* procName)
    {
        (void)moduleName;
        (void)procName;
        return nullptr;
    }
};

// The shader library's modules: version 9 ("d3dx9_30.dll", with the entry
// points "D3DXAssembleShader", "D3DXAssembleShaderFromFileA",
// "D3DXCompileShader" and "D3DXCompileShaderFromFileA") and version 8
// ("d3dx8.dll", with "D3DXAssembleShader").
extern const c8* const SHADER_LIBRARY_9;
extern const c8* const SHADER_LIBRARY_8;

// Chooses the back end the modules are served by ("recording" or
// "opengl", the one in use until another is chosen); false for an unknown
// name.
bool selectBackEnd(const c8* name);
IBackEnd* getBackEnd();
// Makes a back end known under its name; the caller keeps it alive.
void registerBackEnd(IBackEnd* backEnd);
} // namespace ketra::video::d3d
