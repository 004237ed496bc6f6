#pragma once

#include "engine/core/ComPtr.h"
#include "engine/core/RefPtr.h"
#include "engine/core/String.h"
#include "engine/video/DriverLink.h"
#include "engine/video/MaterialRenderer.h"
#include "engine/video/NullDriver.h"
#include "engine/video/RenderMaterial.h"
#include "engine/video/d3d/D3DInterfaces.h"

namespace ketra::video
{
class CD3D9Driver;
class CD3D9Texture;

using CD3D9DriverLink = TDriverLink<CD3D9Driver>;

// The video driver of type 2: draws through a Direct3D 9 device of our
// graphics layer, found at run time in the module "d3d9.dll".  It keeps the
// device's fixed-function states in step with the engine's materials through
// render modes, an incrementally applied material and per-stage textures.
class CD3D9Driver : public CNullDriver, public IMaterialRendererServices
{
public:
    enum ERenderMode : u32
    {
        ERM_NONE = 0,
        ERM_2D,
        ERM_3D,
        ERM_STENCIL_FILL,
        ERM_SHADOW_VOLUME_ZFAIL,
        ERM_SHADOW_VOLUME_ZPASS
    };

    CD3D9Driver(const SKetraCreationParameters& parameters, io::IFileSystem* fileSystem);
    ~CD3D9Driver() override;
    // The interface version the driver speaks: 9, or 8 for the Direct3D 8 driver.
    u32 getVersion() const { return m_version; }

    bool initialize(const SKetraCreationParameters& parameters);

    bool beginScene(bool backBuffer = true, bool zBuffer = true, SColor color = SColor(255, 0, 0, 0),
                    void* videoData = nullptr, const core::recti* sourceRect = nullptr) override;
    bool endScene() override;
    bool queryFeature(u32 feature) const override;
    bool setRenderStates3DMode() override;
    bool setRenderStates2DMode() override;
    void setTransform(u32 state, const core::matrix4& matrix) override;
    void setMaterial(const CRenderMaterial& material) override;
    ITexture* addRenderTargetTexture(const core::dimension2di& size, EColorFormat format) override;
    bool setRenderTarget(ITexture* texture, bool clearBackBuffer = true, bool clearZBuffer = true,
                         SColor color = SColor(0, 0, 0, 0)) override;
    void setViewPort(const core::recti& area) override;
    ITexture* createDeviceTexture(CImageBuffer* image) override;
    bool makesDeviceTextures() const override { return true; }
    void drawVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indices, u32 primitiveCount,
                                 u32 vertexType = EVT_STANDARD, u32 indexType = EIT_16BIT,
                                 u32 primitiveType = EPT_TRIANGLES) override;
    void draw2DImageStretched(const ITexture* texture, const core::recti& destRect, const core::recti& sourceRect,
                              const core::recti* clipRect = nullptr, const SColor* colors = nullptr,
                              bool useAlphaChannel = false) override;
    void draw2DImagePart(const ITexture* texture, const core::position2di& position, const core::recti& sourceRect,
                         const core::recti* clipRect = nullptr, SColor color = SColor(255, 255, 255, 255),
                         bool useAlphaChannel = false) override;
    void draw2DRectangleGradient(const core::recti& rect, SColor colorLeftUp, SColor colorRightUp,
                                 SColor colorLeftDown, SColor colorRightDown,
                                 const core::recti* clipRect = nullptr) override;
    void draw2DLine(const core::position2di& start, const core::position2di& end,
                    SColor color = SColor(255, 255, 255, 255)) override;
    void drawPixel(u32 x, u32 y, SColor color) override;
    void drawStencilShadowVolume(const core::vector3df* triangles, s32 count, bool zFail = true) override;
    void drawStencilShadow(bool clearStencilBuffer = false, SColor leftUpEdge = SColor(255, 0, 0, 0),
                           SColor rightUpEdge = SColor(255, 0, 0, 0), SColor leftDownEdge = SColor(255, 0, 0, 0),
                           SColor rightDownEdge = SColor(255, 0, 0, 0)) override;
    void setFog(SColor color = SColor(0, 255, 255, 255), bool linearFog = true, f32 start = 50.0f, f32 end = 100.0f,
                f32 density = 0.01f, bool pixelFog = false, bool rangeFog = false) override;
    EColorFormat getColorFormat() const override { return m_colorFormat; }
    const core::dimension2du& getCurrentRenderTargetSize() const override;
    void deleteAllDynamicLights() override;
    s32 addDynamicLight(const video::SLight& light) override;
    u32 getMaxLightCount() const override { return m_caps.maxActiveLights; }
    void setLightEnabled(s32 index, bool on) override;
    const c16* getName() const override;
    u32 getMaximalPrimitiveCount() const override { return m_caps.maxPrimitiveCount; }
    void setTextureCreationFlag(u32 flag, bool enabled = true) override;
    void OnResize(const core::dimension2du& size) override;
    EDriverType getDriverType() const override { return EDT_DIRECT3D9; }
    IGPUProgrammingServices* getGPUProgrammingServices() override { return this; }
    void clearZBuffer() override;
    CImageBuffer* createScreenShot() override;
    bool setClipEquation(u32 index, const f32* equation, bool enable = false) override;
    void enableClipEquation(u32 index, bool enable) override;
    void setScissorRect(const core::recti& rect) override;
    void enableScissor(bool on) override;
    void setAmbientLight(const SColorf& color) override;
    core::stringc getVendorInfo() override { return m_vendorName; }

    virtual void draw3DLine(const core::vector3df& start, const core::vector3df& end,
                            SColor color = SColor(255, 255, 255, 255));
    virtual bool wasDeviceReset() const { return m_deviceWasReset; }

    // Renderer services.
    void setBasicRenderStates(const CRenderMaterial& material, const CRenderMaterial& lastMaterial,
                              bool resetAllRenderStates) override;
    void setVertexShaderConstant(const f32* data, s32 startRegister, s32 constantCount = 1) override;
    bool setVertexShaderConstant(const c8* name, const f32* floats, s32 count) override;
    void setPixelShaderConstant(const f32* data, s32 startRegister, s32 constantCount = 1) override;
    bool setPixelShaderConstant(const c8* name, const f32* floats, s32 count) override;
    IVideoDriver* getVideoDriver() override { return this; }

    // Shader materials: the new material type, or -1 (with log lines) when
    // the shaders could not be made.
    s32 addShaderMaterial(const c8* vertexProgram, const c8* pixelProgram, IShaderCallback* callback,
                          s32 baseMaterial, s32 userData) override;
    s32 addHighLevelShaderMaterial(const c8* vertexProgram, const c8* vertexEntry, u32 vertexTarget,
                                   const c8* pixelProgram, const c8* pixelEntry, u32 pixelTarget,
                                   IShaderCallback* callback, s32 baseMaterial, s32 userData) override;
    // Version 8: while the material type is current, vertices of the type
    // are drawn through the vertex shader of the handle (0: through their
    // vertex format).  With `onlyReplacing` given, only that handle is
    // replaced.
    void setShaderVertexHandle(u32 handle, u32 vertexType, s32 materialType, u32 onlyReplacing = 0)
    {
        if (onlyReplacing && m_shaderVertexHandle != onlyReplacing)
            return;
        m_shaderVertexHandle = handle;
        m_shaderVertexType = vertexType;
        m_shaderMaterialType = materialType;
    }
    // The vertex type whose format was set last; -1 for none.
    s32 getLastVertexType() const { return m_lastVertexType; }

    // Used by the textures and the renderers.
    d3d::IDevice* getDevice() const { return m_device.get(); }
    const d3d::SCaps& getCaps() const { return m_caps; }
    CD3D9DriverLink* getLink() const { return m_link.get(); }
    // A texture being destroyed leaves the stages it is bound to: a texture
    // made later at the same address is then bound as a texture of its own.
    void forgetTexture(const ITexture* texture);
    d3d::EFormat getBackBufferFormat() const { return m_backBufferFormat; }
    CRenderMaterial& getCurrentMaterial() { return m_material; }
    bool resetDevice();
    bool isDeviceLost() const { return m_deviceLost; }
    u32 getRenderMode() const { return m_renderMode; }
    u8 getAntiAliasLevel() const { return m_antiAlias; }
    bool hasStencilBuffer() const { return m_stencilBuffer; }
    static EColorFormat fromD3DFormat(d3d::EFormat format);
    static d3d::EFormat toD3DFormat(EColorFormat format);
    static u32 getVertexSize(u32 vertexType);
    // The identity and the sphere-map texture matrix, shared by the renderers.
    static const d3d::SMatrix& identityMatrix();
    static const d3d::SMatrix& sphereMapMatrix();
    static d3d::SMatrix toD3DMatrix(const core::matrix4& matrix);

protected:
    CD3D9Driver(const SKetraCreationParameters& parameters, io::IFileSystem* fileSystem, u32 version);
    // Loads the layer's module and makes its runtime, replacing any earlier
    // one; false with a log line when the module, its entry or the runtime
    // is missing.
    bool createRuntime(const c8* moduleName, const c8* procName, u32 sdkVersion);
    // Logs the first adapter's description, driver and driver version.
    bool logAdapterIdentifier(d3d::SAdapterIdentifier& identifier);
    // The highest multi-sample level from `level` down that the device offers,
    // set into the present parameters; `lowest` (with a log line) for none.
    u32 chooseMultiSample(u32 level, u32 lowest);
    // Creates the device with hardware, then mixed, then software vertex
    // processing; false (device null) when none works.
    bool createDevice(const SKetraCreationParameters& parameters);
    // Reads the device caps; drops the stencil buffer the device cannot serve.
    void takeDeviceCaps();
    // The depth (and stencil) format of the present parameters; false with
    // a log line when the device offers none.
    bool chooseDepthFormat();
    d3d::HResult setVertexFormat(u32 fvf)
    {
        return m_version == 8 ? m_device->setVertexShader(fvf) : m_device->setFVF(fvf);
    }
    bool bindTexture(u32 stage, const ITexture* texture);
    void clearStageTexture(u32 stage);
    void selectVertexFormat(u32 vertexType);
    bool applyMaterial();
    void installMaterialRenderers();
    void setFixed2DBaseStates();
    void setFixed2DStates(bool alpha, bool texture, bool alphaChannel);
    void setStencilVolumeStates(bool zFail);
    void setStencilFillStates(bool alpha);
    void setTransformD3D(u32 state, const d3d::SMatrix& matrix);
    void setRS(u32 state, u32 value) { m_device->setRenderState(state, value); }
    void setTSS(u32 stage, u32 state, u32 value) { m_device->setTextureStageState(stage, state, value); }
    void setSS(u32 stage, u32 state, u32 value)
    {
        if (m_version == 8)
            m_device->setTextureStageState(stage, d3d::TSS_ADDRESSU + state, value);
        else
            m_device->setSamplerState(stage, state, value);
    }
    void drawQuad36(const void* vertices, const u16* indices);

    core::ref_ptr<CD3D9DriverLink> m_link;
    u32 m_version = 9;
    // Version 8, windowed: wait for the vertical blank before presenting.
    bool m_windowedVSync = false;
    u32 m_renderMode = ERM_NONE;
    d3d::SPresentParameters m_present;
    CRenderMaterial m_material;
    CRenderMaterial m_lastMaterial;
    bool m_resetRenderStates = true;
    // The device holds the fixed 2D states' identity matrices rather than
    // the 2D mode's projection.
    bool m_fixedMatrices = false;
    bool m_stencilBuffer;
    const ITexture* m_currentTexture[4] = {nullptr, nullptr, nullptr, nullptr};
    const d3d::IModule* m_module = nullptr;
    core::com_ptr<d3d::IRuntime> m_runtime;
    core::com_ptr<d3d::IDevice> m_device;
    core::com_ptr<d3d::ISurface> m_previousRenderTarget;
    core::dimension2du m_renderTargetSize;
    core::dimension2du m_windowSize;
    void* m_windowHandle;
    void* m_presentWindow = nullptr;
    core::recti m_presentSource;
    bool m_hasPresentSource = false;
    d3d::SCaps m_caps;
    s32 m_lastVertexType = -1;
    u32 m_maxUserClipPlanes = 0;
    f32 m_maxLightDistance;
    s32 m_lastSetLight = -1;
    EColorFormat m_colorFormat = ECF_A8R8G8B8;
    d3d::EFormat m_backBufferFormat = d3d::FMT_A8R8G8B8;
    bool m_deviceLost = false;
    bool m_fullscreen;
    bool m_deviceWasReset = true;
    u8 m_antiAlias = 0;
    SColorf m_ambientLight;
    core::stringc m_vendorName;
    u16 m_vendorId = 0;
    bool m_alphaToCoverage = false;
    core::stringw m_name;
    u32 m_shaderVertexHandle = 0;
    u32 m_shaderVertexType = 0;
    s32 m_shaderMaterialType = -1;
};

// Initializes a new driver; drops it and gives null when that fails.
template <class Driver>
IVideoDriver* createInitialized(Driver* driver, const SKetraCreationParameters& parameters)
{
    auto created = core::adopt(driver);
    if (!created->initialize(parameters))
        return nullptr;
    return created.release(); // the caller's reference
}

// Creates the Direct3D 9 driver, or null (with a log line) when the layer
// cannot give it a device.
IVideoDriver* createD3D9Driver(const SKetraCreationParameters& parameters, io::IFileSystem* fileSystem);
} // namespace ketra::video
