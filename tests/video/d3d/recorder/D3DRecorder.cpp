/*
 * Implements a Direct3D back end that logs calls as text and answers them from a configuration and
 * a queue of failures set by the test. Control runs from createRuntime through createDevice to the
 * device, and from there to its textures and surfaces. A typical call logs its line first, then
 * asks resultOf for the outcome, and touches mirrored state or output parameters on success.
 * Runtime, device, textures and surfaces share the one CRecorder, so the log, failures and
 * configuration of one test reach the next unless reset() runs between them.
 */
#include "tests/video/d3d/recorder/D3DRecorder.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace ketra::video::d3d
{
namespace
{
// The attribute makes GCC and Clang check the values, from argument 2 on, against the pattern in
// argument 1. It sits on a separate declaration because GCC does not take it in this position on a
// definition.
std::string format(const c8* pattern, ...) __attribute__((format(printf, 1, 2)));

std::string format(const c8* pattern, ...)
{
    // vsnprintf never writes past the given size and ends the text with a zero, so a longer line
    // is cut to 511 characters rather than overflowing.
    c8 buffer[512];
    va_list arguments;
    va_start(arguments, pattern);
    std::vsnprintf(buffer, sizeof(buffer), pattern, arguments);
    va_end(arguments);
    return buffer;
}

// The cast relies on the texture having been made by this back end. The static string lets the
// null case return a reference that outlives the call.
const std::string& nameOf(ITextureObject* texture)
{
    static const std::string none("null");
    return texture ? static_cast<CRecordingTexture*>(texture)->name() : none;
}

// Starts with one reference, which belongs to whoever called createRuntime, and counts as a live
// object until that is released. Devices are given the version number and no pointer back, so a
// device may outlive the runtime that made it.
class CRecordingRuntime : public IRuntime
{
public:
    explicit CRecordingRuntime(u32 version) : m_version(version) { CRecorder::instance().objectCreated(); }
    ~CRecordingRuntime() override { CRecorder::instance().objectDestroyed(); }

    u32 addRef() override { return ++m_references; }
    u32 release() override
    {
        // The count goes into a local because m_references no longer exists once the object has
        // deleted itself.
        const u32 left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

    HResult getAdapterIdentifier(u32 adapter, u32, SAdapterIdentifier* identifier) override
    {
        CRecorder& recorder = CRecorder::instance();
        recorder.record(format("getAdapterIdentifier(%u)", adapter));
        const HResult result = recorder.resultOf("getAdapterIdentifier");
        if (!failed(result) && identifier)
            *identifier = recorder.config.identifier;
        return result;
    }

    HResult getAdapterDisplayMode(u32 adapter, SDisplayMode* mode) override
    {
        CRecorder& recorder = CRecorder::instance();
        recorder.record(format("getAdapterDisplayMode(%u)", adapter));
        const HResult result = recorder.resultOf("getAdapterDisplayMode");
        if (!failed(result) && mode)
            *mode = recorder.config.displayMode;
        return result;
    }

    HResult checkDeviceMultiSampleType(u32, u32, EFormat format_, bool windowed, u32 type,
                                       u32* qualityLevels) override
    {
        CRecorder& recorder = CRecorder::instance();
        recorder.record(format("checkDeviceMultiSampleType(%s, %d, %u)", getFormatName(format_), windowed, type));
        // A queued failure wins over the configured limit. With the default maxMultiSample of 4,
        // type 4 passes and type 5 gives ERR_NOTAVAILABLE; after a refusal qualityLevels is left
        // unwritten.
        HResult result = recorder.resultOf("checkDeviceMultiSampleType");
        if (!failed(result) && type > recorder.config.maxMultiSample)
            result = ERR_NOTAVAILABLE;
        if (!failed(result) && qualityLevels)
            *qualityLevels = recorder.config.qualityLevels;
        return result;
    }

    HResult checkDeviceFormat(u32, u32, EFormat adapterFormat, u32 usage, u32 resourceType, u32 format_) override
    {
        CRecorder& recorder = CRecorder::instance();
        recorder.record(format("checkDeviceFormat(%s, %u, %u, %s)", getFormatName(adapterFormat), usage,
                               resourceType, getFormatName(format_)));
        HResult result = recorder.resultOf("checkDeviceFormat");
        if (failed(result))
            return result;
        // Tested before the usage, so the configuration flag alone decides for FMT_ATOC, even if
        // depth-stencil usage is asked for. Other formats are checked against depthFormats when
        // that usage bit is set and accepted otherwise.
        if (format_ == FMT_ATOC)
            return recorder.config.alphaToCoverageFormat ? OK : ERR_NOTAVAILABLE;
        if (usage & USAGE_DEPTHSTENCIL)
        {
            const auto& accepted = recorder.config.depthFormats;
            if (std::find(accepted.begin(), accepted.end(), static_cast<EFormat>(format_)) == accepted.end())
                return ERR_NOTAVAILABLE;
        }
        return OK;
    }

    HResult checkDepthStencilMatch(u32, u32, EFormat adapterFormat, EFormat renderTargetFormat,
                                   EFormat depthStencilFormat) override
    {
        CRecorder& recorder = CRecorder::instance();
        recorder.record(format("checkDepthStencilMatch(%s, %s, %s)", getFormatName(adapterFormat),
                               getFormatName(renderTargetFormat), getFormatName(depthStencilFormat)));
        const HResult result = recorder.resultOf("checkDepthStencilMatch");
        if (failed(result))
            return result;
        return recorder.config.depthStencilMatch ? OK : ERR_NOTAVAILABLE;
    }

    HResult createDevice(u32 adapter, u32 deviceType, void*, u32 flags, SPresentParameters* parameters,
                         IDevice** device) override
    {
        CRecorder& recorder = CRecorder::instance();
        recorder.record(format("createDevice(%u, %u, 0x%x)", adapter, deviceType, flags));
        // The attempt is already logged here, so a test can count failed creations too. A queued
        // failure code takes priority over ERR_INVALIDCALL for null arguments. On success the
        // caller receives the device's first reference, and the device registers itself with the
        // recorder in its constructor.
        const HResult result = recorder.resultOf("createDevice");
        if (failed(result) || !parameters || !device)
            return failed(result) ? result : ERR_INVALIDCALL;
        *device = new CRecordingDevice(m_version, *parameters);
        return OK;
    }

private:
    u32 m_references = 1;
    u32 m_version;
};
} // namespace

CRecorder::SConfig::SConfig()
{
    // These defaults describe a capable adapter, so a plain test needs no setup; a test lowers
    // single values to reach fallback paths. They also come back with each reset().
    caps.devCaps = DEVCAPS_HWTRANSFORMANDLIGHT;
    caps.primitiveMiscCaps = PMISCCAPS_COLORWRITEENABLE;
    caps.textureCaps = PTEXTURECAPS_MIPMAP;
    caps.textureFilterCaps = PTFILTERCAPS_MINFANISOTROPIC | PTFILTERCAPS_MAGFANISOTROPIC;
    caps.stencilCaps = STENCILCAPS_KEEP | STENCILCAPS_INCRSAT | STENCILCAPS_DECRSAT;
    caps.maxTextureWidth = 4096;
    caps.maxTextureHeight = 4096;
    caps.maxAnisotropy = 16;
    caps.maxActiveLights = 8;
    caps.maxUserClipPlanes = 6;
    caps.maxPrimitiveCount = 0xFFFFF;
    caps.vertexShaderVersion = shaderVersion(3, 0);
    caps.pixelShaderVersion = shaderVersion(3, 0);
    caps.numSimultaneousRTs = 1;
    displayMode.width = 1366;
    displayMode.height = 768;
    displayMode.refreshRate = 60;
    displayMode.format = FMT_X8R8G8B8;
    std::strcpy(identifier.description, "Recording adapter");
    std::strcpy(identifier.driver, "recording.drv");
    // Four 16-bit fields, highest first: 6, 14, 10 and 1 give 0x0006000E000A0001. The u64 casts
    // are needed because shifting a 32-bit value by 32 or 48 bits is undefined.
    identifier.driverVersion = (u64(6) << 48) | (u64(14) << 32) | (u64(10) << 16) | 1;
    identifier.vendorId = 0x8086;
    depthFormats = {FMT_D16, FMT_D15S1, FMT_D24X8, FMT_D24S8, FMT_D24X4S4, FMT_D32};
}

// The function-local static is built on first use. Registration of the back end runs during static
// initialisation and calls this, so it gets a finished object whatever order the source files are
// initialised in.
CRecorder& CRecorder::instance()
{
    static CRecorder recorder;
    return recorder;
}

namespace
{
// A test program that links the recorder can select it by its name from the
// start, before anything asks for the recorder itself.
const bool kRegistered = (registerBackEnd(&CRecorder::instance()), true);
} // namespace

// A module counts as present unless its exact name is listed as missing, so an empty list means
// everything is found.
bool CRecorder::hasModule(const c8* moduleName) const
{
    return std::find(config.missingModules.begin(), config.missingModules.end(), moduleName) ==
           config.missingModules.end();
}

// The module name is ignored: a procedure listed as missing is missing from every module.
bool CRecorder::hasProc(const c8*, const c8* procName) const
{
    return std::find(config.missingProcs.begin(), config.missingProcs.end(), procName) == config.missingProcs.end();
}

IRuntime* CRecorder::createRuntime(u32 version, u32 sdkVersion)
{
    record(format("Direct3DCreate%u(%u)", version, sdkVersion));
    if (config.runtimeCreationFails)
        return nullptr;
    return new CRecordingRuntime(version);
}

// The live-object count and the serial are left running. Objects that survive a reset still report
// their destruction later, which would push a zeroed count below zero. Since serials continue, a
// test should take an object's name from name() rather than expect a fixed number.
void CRecorder::reset()
{
    config = SConfig();
    m_calls.clear();
    m_failures.clear();
}

// Adds to what is queued and replaces nothing: failures for the same name line up in the order
// they were added, and resultOf works through them one at a time.
void CRecorder::failCall(const std::string& call, HResult code, s32 times, s32 skip)
{
    m_failures.emplace(call, SFailure{code, times, skip});
}

HResult CRecorder::resultOf(const c8* call)
{
    // equal_range gives entries of one name in insertion order, and the loop returns on its first
    // pass, so the oldest entry alone decides and later ones wait, their skip counts untouched.
    // With skip 1 and times 2, the first call answers OK, the next two fail, and the fourth moves
    // on to the next entry or to OK.
    auto range = m_failures.equal_range(call);
    for (auto it = range.first; it != range.second; ++it)
    {
        SFailure& failure = it->second;
        if (failure.skip > 0)
        {
            --failure.skip;
            return OK;
        }
        // Copied out first because the erase below destroys the entry that failure refers to. An
        // entry whose times is not positive never reaches the erase, which is how -1 keeps
        // failing.
        const HResult code = failure.code;
        if (failure.times > 0 && --failure.times == 0)
            m_failures.erase(it);
        return code;
    }
    return OK;
}

void CRecorder::record(const std::string& line) { m_calls.push_back(line); }

u32 CRecorder::count(const std::string& prefix) const
{
    // This matches text, not call names: "setTexture" also counts setTextureStageState lines,
    // while "setTexture(" does not.
    return static_cast<u32>(std::count_if(m_calls.begin(), m_calls.end(), [&](const std::string& line)
                                          { return line.compare(0, prefix.size(), prefix) == 0; }));
}

bool CRecorder::contains(const std::string& line) const
{
    return std::find(m_calls.begin(), m_calls.end(), line) != m_calls.end();
}

std::vector<std::string> CRecorder::callsStartingWith(const std::string& prefix) const
{
    std::vector<std::string> lines;
    for (const std::string& line : m_calls)
        if (line.compare(0, prefix.size(), prefix) == 0)
            lines.push_back(line);
    return lines;
}

// Surfaces and textures.

CRecordingSurface::CRecordingSurface(u32 width, u32 height, EFormat format_, EPool pool, u32 usage, IObject* owner)
    : CMemorySurface(width, height, format_, pool, usage, owner)
{
    // A surface without an owner stands alone, so it gets a name and is counted as a live object.
    // A texture level gets neither, as its texture is counted for it. Surfaces and textures draw
    // from one serial, so surface#1 may be followed by texture#2.
    if (!owner)
    {
        m_name = format("surface#%u", CRecorder::instance().nextSerial());
        CRecorder::instance().objectCreated();
    }
}

CRecordingSurface::~CRecordingSurface()
{
    // Has to mirror the constructor's condition; otherwise destroying texture levels would lower a
    // count they never raised.
    if (!m_owner)
        CRecorder::instance().objectDestroyed();
}

HResult CRecordingSurface::lockRect(SLockedRect* locked, const SRect* rect, u32 flags)
{
    CRecorder& recorder = CRecorder::instance();
    recorder.record(format("surface.lockRect(0x%x)", flags));
    // Failures for a standalone lock are queued as "surface.lockRect", apart from
    // "texture.lockRect" for locks made through a texture.
    const HResult result = recorder.resultOf("surface.lockRect");
    if (failed(result))
        return result;
    (void)flags;
    return lockPixels(locked, rect);
}

HResult CRecordingSurface::unlockRect()
{
    CRecorder& recorder = CRecorder::instance();
    recorder.record("surface.unlockRect()");
    const HResult result = recorder.resultOf("surface.unlockRect");
    if (failed(result))
        return result;
    return unlockPixels();
}

CRecordingTexture::CRecordingTexture(u32 width, u32 height, u32 levels, u32 usage, EFormat format_, EPool pool)
{
    m_name = format("texture#%u", CRecorder::instance().nextSerial());
    CRecorder::instance().objectCreated();
    // Builds the mip chain, halving each side but never below 1. An 8x2 texture with levels 0 gets
    // 8x2, 4x1, 2x1 and 1x1; with levels 2 it stops after 4x1. Asking for more levels than the
    // size allows also ends at 1x1, so getLevelCount() may be lower than the number requested.
    u32 w = std::max(1u, width);
    u32 h = std::max(1u, height);
    for (;;)
    {
        m_levels.push_back(std::make_unique<CRecordingSurface>(w, h, format_, pool, usage, this));
        if ((levels != 0 && m_levels.size() >= levels) || (w == 1 && h == 1))
            break;
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
    }
}

CRecordingTexture::~CRecordingTexture()
{
    m_levels.clear();
    CRecorder::instance().objectDestroyed();
}

u32 CRecordingTexture::release()
{
    const u32 left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

HResult CRecordingTexture::getLevelDesc(u32 index, SSurfaceDesc* desc)
{
    // This query leaves no line in the log and cannot be made to fail through failCall.
    CRecordingSurface* surface = level(index);
    if (!surface)
        return ERR_INVALIDCALL;
    return surface->getDesc(desc);
}

HResult CRecordingTexture::getSurfaceLevel(u32 index, ISurface** surface)
{
    CRecorder& recorder = CRecorder::instance();
    recorder.record(format("%s.getSurfaceLevel(%u)", m_name.c_str(), index));
    const HResult result = recorder.resultOf("getSurfaceLevel");
    if (failed(result))
        return result;
    CRecordingSurface* found = level(index);
    if (!found || !surface)
        return ERR_INVALIDCALL;
    // The caller gets a reference of its own and has to release it.
    found->addRef();
    *surface = found;
    return OK;
}

HResult CRecordingTexture::lockRect(u32 index, SLockedRect* locked, const SRect* rect, u32 flags)
{
    CRecorder& recorder = CRecorder::instance();
    recorder.record(format("%s.lockRect(%u, 0x%x)", m_name.c_str(), index, flags));
    // The failure name is shared by all textures, although the logged line starts with the
    // texture's own name, as in texture#2.lockRect(0, 0x0). A queued failure therefore hits
    // whichever texture is locked next.
    const HResult result = recorder.resultOf("texture.lockRect");
    if (failed(result))
        return result;
    CRecordingSurface* found = level(index);
    if (!found)
        return ERR_INVALIDCALL;
    // Goes straight to the level's pixels; calling its lockRect instead would log a second line
    // and use up failures queued for surfaces.
    return found->lockPixels(locked, rect);
}

HResult CRecordingTexture::unlockRect(u32 index)
{
    CRecorder& recorder = CRecorder::instance();
    recorder.record(format("%s.unlockRect(%u)", m_name.c_str(), index));
    const HResult result = recorder.resultOf("texture.unlockRect");
    if (failed(result))
        return result;
    CRecordingSurface* found = level(index);
    return found ? found->unlockPixels() : ERR_INVALIDCALL;
}

// The device.

CRecordingDevice::CRecordingDevice(u32 version, const SPresentParameters& parameters)
    : m_version(version), m_parameters(parameters)
{
    CRecorder& recorder = CRecorder::instance();
    recorder.objectCreated();
    // The newest device replaces the one registered before, so recorder.device() follows the last
    // creation.
    recorder.setDevice(this);
    // A zero width or height falls back to the display mode, each on its own: 0x240 with the
    // default mode gives 1366x240. The pixel format comes from the configuration, not from the
    // present parameters.
    const u32 width = parameters.backBufferWidth ? parameters.backBufferWidth : recorder.config.displayMode.width;
    const u32 height = parameters.backBufferHeight ? parameters.backBufferHeight : recorder.config.displayMode.height;
    m_backBuffer = core::com_ptr<CRecordingSurface>::adopt(new CRecordingSurface(
        width, height, recorder.config.backBufferFormat, POOL_DEFAULT, USAGE_RENDERTARGET, nullptr));
    // Drawing starts on the back buffer, as on a real device, so clear() has a target before
    // setRenderTarget is ever called.
    m_renderTarget = core::com_ptr<ISurface>::share(m_backBuffer.get());
}

CRecordingDevice::~CRecordingDevice()
{
    for (core::com_ptr<ITextureObject>& texture : m_textures)
        texture = nullptr;
    m_vertexShader = nullptr;
    m_pixelShader = nullptr;
    m_renderTarget = nullptr;
    m_backBuffer = nullptr;
    CRecorder& recorder = CRecorder::instance();
    // A newer device may have registered since; clearing the pointer without this test would hide
    // that one from the tests.
    if (recorder.device() == this)
        recorder.setDevice(nullptr);
    recorder.objectDestroyed();
}

u32 CRecordingDevice::release()
{
    const u32 left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

// Common path of the device's calls. The line is what the log shows, arguments included, while
// call is the bare name that failCall matches. Logging comes first, so a call that is made to fail
// still appears in the log.
HResult CRecordingDevice::answer(const c8* call, const std::string& line)
{
    CRecorder& recorder = CRecorder::instance();
    recorder.record(line);
    return recorder.resultOf(call);
}

u32 CRecordingDevice::stageState(u32 stage, u32 state) const
{
    // An index outside the mirror reads as 0. The setters log such an index and answer as usual
    // but store nothing, so the arrays are never accessed out of bounds.
    return stage < MAX_STAGES && state < TSS_COUNT ? m_stageStates[stage][state] : 0;
}

u32 CRecordingDevice::samplerState(u32 stage, u32 state) const
{
    return stage < MAX_STAGES && state < SAMP_COUNT ? m_samplerStates[stage][state] : 0;
}

HResult CRecordingDevice::testCooperativeLevel()
{
    return answer("testCooperativeLevel", "testCooperativeLevel()");
}

HResult CRecordingDevice::reset(SPresentParameters* parameters)
{
    // Null parameters are logged as reset(0, 0).
    const HResult result = answer("reset", format("reset(%u, %u)", parameters ? parameters->backBufferWidth : 0,
                                                  parameters ? parameters->backBufferHeight : 0));
    // A failed reset leaves the stored parameters and the bound textures as they were. A
    // successful one drops the references held by the texture stages, which may destroy textures
    // that nobody else holds.
    if (!failed(result) && parameters)
    {
        m_parameters = *parameters;
        for (core::com_ptr<ITextureObject>& texture : m_textures)
            texture = nullptr;
    }
    return result;
}

HResult CRecordingDevice::getDeviceCaps(SCaps* caps)
{
    const HResult result = answer("getDeviceCaps", "getDeviceCaps()");
    // Read from the configuration at the time of the call, so changing the caps after the device
    // is made changes the next answer.
    if (!failed(result) && caps)
        *caps = CRecorder::instance().config.caps;
    return result;
}

HResult CRecordingDevice::getDisplayMode(u32 swapChain, SDisplayMode* mode)
{
    const HResult result = answer("getDisplayMode", format("getDisplayMode(%u)", swapChain));
    if (!failed(result) && mode)
        *mode = CRecorder::instance().config.displayMode;
    return result;
}

HResult CRecordingDevice::beginScene() { return answer("beginScene", "beginScene()"); }

HResult CRecordingDevice::endScene() { return answer("endScene", "endScene()"); }

// The source rectangle is the one argument that reaches the log. Presenting leaves the back
// buffer's pixels alone, and getFrontBufferData depends on that to return the picture afterwards.
HResult CRecordingDevice::present(const SRect* source, const SRect*, void*, const void*)
{
    if (source)
        return answer("present", format("present(%d, %d, %d, %d)", source->left, source->top, source->right,
                                        source->bottom));
    return answer("present", "present(null)");
}

HResult CRecordingDevice::clear(u32, const SRect*, u32 flags, u32 color, f32 z, u32 stencil)
{
    const HResult result = answer("clear", format("clear(%u, 0x%08x, %g, %u)", flags, color, z, stencil));
    if (!failed(result) && (flags & CLEAR_TARGET))
    {
        // Fills a plain colour target so tests can see what was cleared.
        CRecordingSurface* target = static_cast<CRecordingSurface*>(m_renderTarget.get());
        // The fill writes whole 32-bit values, so targets with another pixel size keep their old
        // contents.
        if (getFormatBytes(target->desc().format) == 4)
        {
            u32* pixels = reinterpret_cast<u32*>(target->pixels());
            // Pitch is in bytes, hence the division: a pitch of 1280 and 240 rows give 320 * 240 =
            // 76800 values. Any padding at the row ends is filled too.
            std::fill(pixels, pixels + target->pitch() / 4 * target->desc().height, color);
        }
    }
    return result;
}

HResult CRecordingDevice::setRenderState(u32 state, u32 value)
{
    const HResult result = answer("setRenderState", format("setRenderState(%s, %u)", getRenderStateName(state), value));
    // The bound check guards the array; an unknown state is logged, answers OK and later reads
    // back as 0.
    if (!failed(result) && state < RS_COUNT)
        m_renderStates[state] = value;
    return result;
}

HResult CRecordingDevice::getRenderState(u32 state, u32* value)
{
    const HResult result = answer("getRenderState", format("getRenderState(%s)", getRenderStateName(state)));
    if (!failed(result) && value)
        *value = state < RS_COUNT ? m_renderStates[state] : 0;
    return result;
}

HResult CRecordingDevice::setTextureStageState(u32 stage, u32 state, u32 value)
{
    const HResult result = answer("setTextureStageState",
                                  format("setTextureStageState(%u, %s, %u)", stage, getStageStateName(state), value));
    if (!failed(result) && stage < MAX_STAGES && state < TSS_COUNT)
        m_stageStates[stage][state] = value;
    return result;
}

HResult CRecordingDevice::setSamplerState(u32 sampler, u32 state, u32 value)
{
    const HResult result = answer("setSamplerState",
                                  format("setSamplerState(%u, %s, %u)", sampler, getSamplerStateName(state), value));
    if (!failed(result) && sampler < MAX_STAGES && state < SAMP_COUNT)
        m_samplerStates[sampler][state] = value;
    return result;
}

HResult CRecordingDevice::setTransform(u32 state, const SMatrix* matrix)
{
    const HResult result = answer("setTransform", format("setTransform(%s)", getTransformName(state)));
    // Kept in a map because transform numbers are sparse: in Direct3D the view matrix is 2 while
    // world matrices start at 256. The log holds the transform's name alone, so a test checks the
    // values through transform().
    if (!failed(result) && matrix)
        m_transforms[state] = *matrix;
    return result;
}

HResult CRecordingDevice::setMaterial(const SMaterial* material)
{
    const HResult result = answer("setMaterial", "setMaterial()");
    if (!failed(result) && material)
        m_material = *material;
    return result;
}

HResult CRecordingDevice::setTexture(u32 stage, ITextureObject* texture)
{
    const HResult result = answer("setTexture", format("setTexture(%u, %s)", stage, nameOf(texture).c_str()));
    if (!failed(result) && stage < MAX_STAGES)
    {
        // The stage holds a reference, so a bound texture stays alive after its creator releases
        // it, until the stage is given another texture or null, the device is reset, or the device
        // goes away.
        m_textures[stage] = core::com_ptr<ITextureObject>::share(texture);
    }
    return result;
}

HResult CRecordingDevice::setFVF(u32 fvf)
{
    const HResult result = answer("setFVF", format("setFVF(0x%x)", fvf));
    if (!failed(result))
        m_fvf = fvf;
    return result;
}

HResult CRecordingDevice::setVertexShader(u32 fvf)
{
    // In version 8 this one call takes either a shader handle or a vertex format code. Known
    // handles are looked up first and logged by name; any other value is treated as a format and
    // logged in hex.
    const auto handle = m_vertexHandles.find(fvf);
    if (handle != m_vertexHandles.end())
    {
        const HResult result = answer("setVertexShader", "setVertexShader(" + handle->second + ")");
        if (!failed(result))
        {
            // Shader and format exclude each other, so each branch clears the other's field; after
            // a success at most one of the two is non-zero. A failed call changes neither.
            m_vertexHandle = fvf;
            m_fvf = 0;
        }
        return result;
    }
    const HResult result = answer("setVertexShader", format("setVertexShader(0x%x)", fvf));
    if (!failed(result))
    {
        m_fvf = fvf;
        m_vertexHandle = 0;
    }
    return result;
}

HResult CRecordingDevice::getRasterStatus(bool* inVBlank)
{
    const HResult result = answer("getRasterStatus", "getRasterStatus()");
    // A reference into the configuration, so the countdown carries over between calls. With
    // framesOutsideBlank at 2 the answers are false, false, then true from there on. A failed call
    // or a null pointer uses up no count.
    u32& outside = CRecorder::instance().config.framesOutsideBlank;
    if (!failed(result) && inVBlank)
    {
        *inVBlank = outside == 0;
        if (outside > 0)
            --outside;
    }
    return result;
}

HResult CRecordingDevice::getDepthStencilSurface(ISurface** surface)
{
    const HResult result = answer("getDepthStencilSurface", "getDepthStencilSurface()");
    if (failed(result))
        return result;
    // Each successful call makes a new 1x1 surface that takes just its format from the present
    // parameters. Two calls therefore return different objects, and each must be released or
    // liveObjects() stays above zero.
    if (!surface)
        return ERR_INVALIDCALL;
    *surface = new CRecordingSurface(1, 1, m_parameters.autoDepthStencilFormat, POOL_DEFAULT, USAGE_DEPTHSTENCIL,
                                     nullptr);
    return OK;
}

HResult CRecordingDevice::setViewport(const SViewport* viewport)
{
    const HResult result = answer("setViewport", viewport ? format("setViewport(%u, %u, %u, %u)", viewport->x,
                                                                   viewport->y, viewport->width, viewport->height)
                                                          : std::string("setViewport(null)"));
    // A null viewport is logged as such and leaves the mirrored one unchanged; setScissorRect
    // treats null the same way.
    if (!failed(result) && viewport)
        m_viewport = *viewport;
    return result;
}

HResult CRecordingDevice::setScissorRect(const SRect* rect)
{
    const HResult result = answer("setScissorRect", rect ? format("setScissorRect(%d, %d, %d, %d)", rect->left,
                                                                  rect->top, rect->right, rect->bottom)
                                                         : std::string("setScissorRect(null)"));
    if (!failed(result) && rect)
        m_scissor = *rect;
    return result;
}

HResult CRecordingDevice::setLight(u32 index, const SLight* light)
{
    // Type and range are all that is kept of a light, and they are found in the log alone, as
    // there is no mirrored copy.
    return answer("setLight", format("setLight(%u, %u, %g)", index, light ? light->type : 0u,
                                     light ? static_cast<double>(light->range) : 0.0));
}

HResult CRecordingDevice::lightEnable(u32 index, bool enable)
{
    return answer("lightEnable", format("lightEnable(%u, %d)", index, enable));
}

HResult CRecordingDevice::setClipPlane(u32 index, const f32* plane)
{
    return answer("setClipPlane", plane ? format("setClipPlane(%u, %g, %g, %g, %g)", index, plane[0], plane[1],
                                                 plane[2], plane[3])
                                        : format("setClipPlane(%u)", index));
}

HResult CRecordingDevice::setVertexShaderConstantF(u32 startRegister, const f32*, u32 count)
{
    // The log has the first register and the number of registers; the constant values themselves
    // are not kept.
    return answer("setVertexShaderConstantF", format("setVertexShaderConstantF(%u, %u)", startRegister, count));
}

HResult CRecordingDevice::setPixelShaderConstantF(u32 startRegister, const f32*, u32 count)
{
    return answer("setPixelShaderConstantF", format("setPixelShaderConstantF(%u, %u)", startRegister, count));
}

namespace
{
// Gives the number of vertices, or of indices in an indexed draw, that a primitive count stands
// for. Two triangles take 6 as a list but 4 as a strip or fan, which share the default case: the
// first triangle needs three and each further one adds one.
u32 verticesOf(u32 type, u32 primitiveCount)
{
    switch (type)
    {
    case PT_POINTLIST:
        return primitiveCount;
    case PT_LINELIST:
        return primitiveCount * 2;
    case PT_LINESTRIP:
        return primitiveCount + 1;
    case PT_TRIANGLELIST:
        return primitiveCount * 3;
    default:
        return primitiveCount + 2;
    }
}
} // namespace

HResult CRecordingDevice::drawPrimitiveUP(u32 type, u32 primitiveCount, const void* vertices, u32 stride)
{
    const HResult result =
        answer("drawPrimitiveUP", format("drawPrimitiveUP(%u, %u, %u)", type, primitiveCount, stride));
    if (vertices)
    {
        const u8* bytes = static_cast<const u8*>(vertices);
        // The bytes are copied because user-pointer draws let the caller reuse its memory as soon
        // as the call returns. Two listed triangles with a stride of 20 make 6 * 20 = 120 bytes.
        // Widening to size_t before multiplying avoids 32-bit overflow. The copy is made even if
        // the call was told to fail.
        m_lastVertices.assign(bytes, bytes + static_cast<size_t>(verticesOf(type, primitiveCount)) * stride);
    }
    // Without this, lastIndices() would still show the indices of an earlier indexed draw.
    m_lastIndices.clear();
    return result;
}

HResult CRecordingDevice::drawIndexedPrimitiveUP(u32 type, u32 minVertexIndex, u32 vertexCount, u32 primitiveCount,
                                                 const void* indices, EFormat indexFormat, const void* vertices,
                                                 u32 stride)
{
    const HResult result = answer("drawIndexedPrimitiveUP",
                                  format("drawIndexedPrimitiveUP(%u, %u, %u, %u, %s, %u)", type, minVertexIndex,
                                         vertexCount, primitiveCount, getFormatName(indexFormat), stride));
    if (vertices)
    {
        const u8* bytes = static_cast<const u8*>(vertices);
        // The size comes from vertexCount here, since indices may reuse vertices; minVertexIndex
        // goes to the log and does not shift the copy.
        m_lastVertices.assign(bytes, bytes + static_cast<size_t>(vertexCount) * stride);
    }
    m_lastIndices.clear();
    // Only 16-bit indices are mirrored, to fit the u16 list; with another index format
    // lastIndices() stays empty after the draw.
    if (indices && indexFormat == FMT_INDEX16)
    {
        const u16* list = static_cast<const u16*>(indices);
        m_lastIndices.assign(list, list + verticesOf(type, primitiveCount));
    }
    return result;
}

HResult CRecordingDevice::createTexture(u32 width, u32 height, u32 levels, u32 usage, EFormat format_, EPool pool,
                                        ITextureObject** texture)
{
    const HResult result = answer("createTexture", format("createTexture(%u, %u, %u, %u, %s, %u)", width, height,
                                                          levels, usage, getFormatName(format_), pool));
    if (failed(result))
        return result;
    // Checked after logging, so a rejected size still shows in the log. On success the caller owns
    // the texture's first reference; on failure the output pointer is not written.
    if (!texture || width == 0 || height == 0)
        return ERR_INVALIDCALL;
    *texture = new CRecordingTexture(width, height, levels, usage, format_, pool);
    return OK;
}

HResult CRecordingDevice::createOffscreenPlainSurface(u32 width, u32 height, EFormat format_, EPool pool,
                                                      ISurface** surface)
{
    const HResult result = answer("createOffscreenPlainSurface", format("createOffscreenPlainSurface(%u, %u, %s, %u)",
                                                                        width, height, getFormatName(format_), pool));
    if (failed(result))
        return result;
    if (!surface)
        return ERR_INVALIDCALL;
    *surface = new CRecordingSurface(width, height, format_, pool, 0, nullptr);
    return OK;
}

HResult CRecordingDevice::getBackBuffer(u32 swapChain, u32 index, u32, ISurface** surface)
{
    const HResult result = answer("getBackBuffer", format("getBackBuffer(%u, %u)", swapChain, index));
    if (failed(result))
        return result;
    // The swap chain and index are just logged: whatever they are, the device's one back buffer is
    // returned.
    m_backBuffer.copyTo(surface);
    return OK;
}

HResult CRecordingDevice::getRenderTarget(u32 index, ISurface** surface)
{
    const HResult result = answer("getRenderTarget", format("getRenderTarget(%u)", index));
    if (failed(result))
        return result;
    m_renderTarget.copyTo(surface);
    return OK;
}

HResult CRecordingDevice::setRenderTarget(u32 index, ISurface* surface)
{
    // The back buffer is recognised by its address, so a test can tell a return to it from a
    // switch to another surface.
    const std::string name = surface == m_backBuffer.get() ? std::string("backbuffer")
                                                     : (surface ? std::string("surface") : std::string("null"));
    const HResult result = answer("setRenderTarget", format("setRenderTarget(%u, %s)", index, name.c_str()));
    if (failed(result))
        return result;
    // A null target is logged and then refused, leaving the current target in place, so
    // m_renderTarget stays non-null for clear() while the device lives.
    if (!surface)
        return ERR_INVALIDCALL;
    m_renderTarget = core::com_ptr<ISurface>::share(surface);
    return OK;
}

HResult CRecordingDevice::getRenderTargetData(ISurface* renderTarget, ISurface* destination)
{
    const HResult result = answer("getRenderTargetData", "getRenderTargetData()");
    if (failed(result))
        return result;
    auto* from = static_cast<CRecordingSurface*>(renderTarget);
    auto* to = static_cast<CRecordingSurface*>(destination);
    // Size and pitch must agree because the pixels move in a single block: a pitch of 1280 and 240
    // rows copy 307200 bytes. With different pitches the rows would land shifted. Casting a null
    // pointer keeps it null, so both can be tested after the casts.
    if (!from || !to || from->desc().width != to->desc().width || from->desc().height != to->desc().height ||
        from->pitch() != to->pitch())
        return ERR_INVALIDCALL;
    std::memcpy(to->pixels(), from->pixels(), static_cast<size_t>(from->pitch()) * from->desc().height);
    return OK;
}

HResult CRecordingDevice::getFrontBufferData(u32 swapChain, ISurface* destination)
{
    const HResult result = answer("getFrontBufferData", format("getFrontBufferData(%u)", swapChain));
    if (failed(result))
        return result;
    auto* to = static_cast<CRecordingSurface*>(destination);
    if (!to)
        return ERR_INVALIDCALL;
    // The front buffer is the back buffer's last picture, placed at the
    // window's origin on the screen.
    const u32 rows = std::min(to->desc().height, m_backBuffer->desc().height);
    // Rows are copied one by one because the two pitches may differ. From a back buffer of 240
    // rows at pitch 1280 into a destination of 768 rows at pitch 5464, 240 rows of 1280 bytes are
    // written and the rest keeps its old contents. Bytes are not converted, so the picture is
    // right when both surfaces have the same pixel format.
    const u32 bytes = std::min(to->pitch(), m_backBuffer->pitch());
    for (u32 y = 0; y < rows; ++y)
        std::memcpy(to->pixels() + static_cast<size_t>(y) * to->pitch(),
                    m_backBuffer->pixels() + static_cast<size_t>(y) * m_backBuffer->pitch(), bytes);
    return OK;
}
} // namespace ketra::video::d3d
