#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ComPtr.h"
#include "engine/video/d3d/D3DInterfaces.h"
#include "engine/video/d3d/D3DMemorySurface.h"

namespace ketra::video::d3d
{
class CRecordingDevice;

// The recording back end: it keeps every call made on its objects as a line
// of text ("setRenderState(ZENABLE, 1)"), mirrors the states a device was
// given, keeps texture pixels in memory and lets a caller make any call fail
// with a chosen code.  What the adapter offers (capabilities, formats,
// display mode) is set through its configuration before a device is made.
class CRecorder : public IBackEnd
{
public:
    struct SConfig
    {
        SConfig();
        SCaps caps;
        SDisplayMode displayMode;
        SAdapterIdentifier identifier;
        // Formats the adapter accepts as depth-stencil formats.
        std::vector<EFormat> depthFormats;
        bool depthStencilMatch = true;
        // Highest multi-sample level the adapter offers, and its quality levels.
        u32 maxMultiSample = 4;
        u32 qualityLevels = 2;
        bool alphaToCoverageFormat = true;
        EFormat backBufferFormat = FMT_X8R8G8B8;
        std::vector<std::string> missingModules;
        std::vector<std::string> missingProcs;
        bool runtimeCreationFails = false;
        // getRasterStatus answers "not in the blank" this many times first.
        u32 framesOutsideBlank = 0;
        // The shader library: a successful assembly or compilation gives no
        // code; the compiler's warnings (an error buffer given with success).
        bool libraryGivesNoCode = false;
        std::string compilerWarnings;
    };

    static CRecorder& instance();

    const c8* getName() const override { return "recording"; }
    bool hasModule(const c8* moduleName) const override;
    bool hasProc(const c8* moduleName, const c8* procName) const override;
    IRuntime* createRuntime(u32 version, u32 sdkVersion) override;
    // The shader library: a small assembler that reads the version line of a
    // program, and a compiler that finds the entry point and the "uniform"
    // declarations (their constant table); both record their calls.
    void* findLibraryProc(const c8* moduleName, const c8* procName) override;

    // Forgets the configuration, the calls, the failures and the device.
    void reset();
    SConfig config;

    // The next `times` calls of that name (after `skip` successful ones)
    // answer the code; times -1 keeps failing.
    void failCall(const std::string& call, HResult code, s32 times = 1, s32 skip = 0);
    HResult resultOf(const c8* call);

    void record(const std::string& line);
    const std::vector<std::string>& calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }
    // How many recorded lines start with the text.
    u32 count(const std::string& prefix) const;
    bool contains(const std::string& line) const;
    // The recorded lines since the last clear that start with the text.
    std::vector<std::string> callsStartingWith(const std::string& prefix) const;

    // The device made last (no reference), or null once released.
    CRecordingDevice* device() const { return m_device; }
    void setDevice(CRecordingDevice* device) { m_device = device; }

    // Objects of the back end that are alive.
    s32 liveObjects() const { return m_liveObjects; }
    void objectCreated() { ++m_liveObjects; }
    void objectDestroyed() { --m_liveObjects; }
    // Names objects in the records ("texture#2").
    u32 nextSerial() { return ++m_serial; }

private:
    struct SFailure
    {
        HResult code;
        s32 times;
        s32 skip;
    };
    std::vector<std::string> m_calls;
    std::multimap<std::string, SFailure> m_failures;
    CRecordingDevice* m_device = nullptr;
    s32 m_liveObjects = 0;
    u32 m_serial = 0;
};

// A surface: a level of a texture or a plain surface of its own.
// Locking through lockPixels and unlockPixels leaves no record: the texture
// that owns the level uses them.
class CRecordingSurface : public CMemorySurface
{
public:
    CRecordingSurface(u32 width, u32 height, EFormat format, EPool pool, u32 usage, IObject* owner);
    ~CRecordingSurface() override;

    HResult lockRect(SLockedRect* locked, const SRect* rect, u32 flags) override;
    HResult unlockRect() override;

    const std::string& name() const { return m_name; }

private:
    std::string m_name;
};

class CRecordingTexture : public ITextureObject
{
public:
    CRecordingTexture(u32 width, u32 height, u32 levels, u32 usage, EFormat format, EPool pool);
    ~CRecordingTexture() override;

    u32 addRef() override { return ++m_references; }
    u32 release() override;
    u32 getLevelCount() override { return static_cast<u32>(m_levels.size()); }
    HResult getLevelDesc(u32 level, SSurfaceDesc* desc) override;
    HResult getSurfaceLevel(u32 level, ISurface** surface) override;
    HResult lockRect(u32 level, SLockedRect* locked, const SRect* rect, u32 flags) override;
    HResult unlockRect(u32 level) override;

    CRecordingSurface* level(u32 index) { return index < m_levels.size() ? m_levels[index].get() : nullptr; }
    const std::string& name() const { return m_name; }

private:
    u32 m_references = 1;
    // The levels live as long as the texture (their references count on it).
    std::vector<std::unique_ptr<CRecordingSurface>> m_levels;
    std::string m_name;
};

class CRecordingDevice : public IDevice
{
public:
    CRecordingDevice(u32 version, const SPresentParameters& parameters);
    ~CRecordingDevice() override;

    u32 addRef() override { return ++m_references; }
    u32 release() override;

    HResult testCooperativeLevel() override;
    HResult reset(SPresentParameters* parameters) override;
    HResult getDeviceCaps(SCaps* caps) override;
    HResult getDisplayMode(u32 swapChain, SDisplayMode* mode) override;
    HResult beginScene() override;
    HResult endScene() override;
    HResult present(const SRect* source, const SRect* dest, void* window, const void* dirtyRegion) override;
    HResult clear(u32 rectCount, const SRect* rects, u32 flags, u32 color, f32 z, u32 stencil) override;
    HResult setRenderState(u32 state, u32 value) override;
    HResult getRenderState(u32 state, u32* value) override;
    HResult setTextureStageState(u32 stage, u32 state, u32 value) override;
    HResult setSamplerState(u32 sampler, u32 state, u32 value) override;
    HResult setTransform(u32 state, const SMatrix* matrix) override;
    HResult setMaterial(const SMaterial* material) override;
    HResult setTexture(u32 stage, ITextureObject* texture) override;
    HResult setFVF(u32 fvf) override;
    HResult setVertexShader(u32 fvf) override;
    HResult getRasterStatus(bool* inVBlank) override;
    HResult getDepthStencilSurface(ISurface** surface) override;
    HResult setViewport(const SViewport* viewport) override;
    HResult setScissorRect(const SRect* rect) override;
    HResult setLight(u32 index, const SLight* light) override;
    HResult lightEnable(u32 index, bool enable) override;
    HResult setClipPlane(u32 index, const f32* plane) override;
    HResult setVertexShaderConstantF(u32 startRegister, const f32* data, u32 count) override;
    HResult setPixelShaderConstantF(u32 startRegister, const f32* data, u32 count) override;
    HResult drawPrimitiveUP(u32 type, u32 primitiveCount, const void* vertices, u32 stride) override;
    HResult drawIndexedPrimitiveUP(u32 type, u32 minVertexIndex, u32 vertexCount, u32 primitiveCount,
                                   const void* indices, EFormat indexFormat, const void* vertices,
                                   u32 stride) override;
    HResult createTexture(u32 width, u32 height, u32 levels, u32 usage, EFormat format, EPool pool,
                          ITextureObject** texture) override;
    HResult createOffscreenPlainSurface(u32 width, u32 height, EFormat format, EPool pool,
                                        ISurface** surface) override;
    HResult getBackBuffer(u32 swapChain, u32 index, u32 type, ISurface** surface) override;
    HResult getRenderTarget(u32 index, ISurface** surface) override;
    HResult setRenderTarget(u32 index, ISurface* surface) override;
    HResult getRenderTargetData(ISurface* renderTarget, ISurface* destination) override;
    HResult getFrontBufferData(u32 swapChain, ISurface* destination) override;
    HResult createVertexShader(const u32* code, IVertexShader** shader) override;
    HResult createPixelShader(const u32* code, IPixelShader** shader) override;
    HResult getVertexShaderObject(IVertexShader** shader) override;
    HResult setVertexShaderObject(IVertexShader* shader) override;
    HResult setPixelShaderObject(IPixelShader* shader) override;
    HResult createVertexShaderHandle(const u32* declaration, const u32* code, u32* handle, u32 usage) override;
    HResult createPixelShaderHandle(const u32* code, u32* handle) override;
    HResult setPixelShaderHandle(u32 handle) override;
    HResult deleteVertexShaderHandle(u32 handle) override;
    HResult deletePixelShaderHandle(u32 handle) override;

    // The shaders set (records' names, "null" for none).
    std::string vertexShaderName() const;
    std::string pixelShaderName() const;

    // The mirrored states.
    u32 renderState(u32 state) const { return state < RS_COUNT ? m_renderStates[state] : 0; }
    u32 stageState(u32 stage, u32 state) const;
    u32 samplerState(u32 stage, u32 state) const;
    const SMatrix& transform(u32 state) { return m_transforms[state]; }
    u32 fvf() const { return m_fvf; }
    ITextureObject* texture(u32 stage) const { return stage < MAX_STAGES ? m_textures[stage].get() : nullptr; }
    ISurface* renderTarget() const { return m_renderTarget.get(); }
    CRecordingSurface* backBuffer() const { return m_backBuffer.get(); }
    const SPresentParameters& presentParameters() const { return m_parameters; }
    const SMaterial& material() const { return m_material; }
    const SViewport& viewport() const { return m_viewport; }
    const SRect& scissorRect() const { return m_scissor; }
    u32 version() const { return m_version; }
    // The vertices of the last draw, as given.
    const std::vector<u8>& lastVertices() const { return m_lastVertices; }
    const std::vector<u16>& lastIndices() const { return m_lastIndices; }

private:
    HResult answer(const c8* call, const std::string& line);

    u32 m_references = 1;
    u32 m_version;
    SPresentParameters m_parameters;
    u32 m_renderStates[RS_COUNT] = {};
    u32 m_stageStates[MAX_STAGES][TSS_COUNT] = {};
    u32 m_samplerStates[MAX_STAGES][SAMP_COUNT] = {};
    std::map<u32, SMatrix> m_transforms;
    SMaterial m_material;
    SViewport m_viewport;
    SRect m_scissor;
    u32 m_fvf = 0;
    core::com_ptr<ITextureObject> m_textures[MAX_STAGES];
    core::com_ptr<CRecordingSurface> m_backBuffer;
    core::com_ptr<ISurface> m_renderTarget;
    std::vector<u8> m_lastVertices;
    std::vector<u16> m_lastIndices;
    // Version 9 shader objects set.
    core::com_ptr<IVertexShader> m_vertexShader;
    core::com_ptr<IPixelShader> m_pixelShader;
    // Version 8 shader handles alive, with their names; the ones set.
    std::map<u32, std::string> m_vertexHandles;
    std::map<u32, std::string> m_pixelHandles;
    u32 m_vertexHandle = 0;
    u32 m_pixelHandle = 0;
};
} // namespace ketra::video::d3d
