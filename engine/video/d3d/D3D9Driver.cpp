/*
 * Drives a Direct3D device for versions 8 and 9, with m_version choosing between them wherever the
 * two differ. A frame runs from beginScene, which also recovers a lost device, through the draw
 * calls to endScene, which presents with the window and source rectangle that beginScene stored.
 * setMaterial only copies the material and binds its textures; the other states reach the device
 * when a draw call enters its render mode and applyMaterial compares the material with the last
 * one. Bound textures, vertex type, transforms and render mode are remembered to skip repeated
 * device calls, so code that changes the device directly must also correct these records or set
 * m_resetRenderStates. The fixed 2D and stencil paths overwrite material states and raise that
 * flag for the next material.
 */
#include "engine/video/d3d/D3D9Driver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "engine/core/RefPtr.h"
#include "engine/video/ImageTexture.h"
#include "engine/core/Logger.h"
#include "engine/platform/Clock.h"
#include "engine/video/CreationParameters.h"
#include "engine/video/ImageBuffer.h"
#include "engine/video/d3d/D3D9MaterialRenderers.h"
#include "engine/video/d3d/D3D9ShaderRenderers.h"
#include "engine/video/d3d/D3D9Texture.h"

namespace ketra::video
{
using namespace d3d;

// The draw calls below pass the strides 24 and 36 as plain numbers, so a change to these records
// has to stop the build here.
static_assert(sizeof(SVertex) == 24 && sizeof(SVertexNormal) == 36, "vertex records as the device reads them");

namespace
{
// Maps a PCI vendor number to a name. An unknown number gives null, and initialize then builds a
// text with the number in it.
const c8* vendorNameOf(u32 id)
{
    switch (id)
    {
    case 0x1002:
        return "ATI Technologies Inc.";
    case 0x102B:
        return "Matrox Electronic Systems Ltd.";
    case 0x10DE:
        return "NVIDIA Corporation";
    case 0x121A:
        return "3dfx Interactive Inc";
    case 0x5333:
        return "S3 Graphics Co., Ltd.";
    case 0x8086:
        return "Intel Corporation";
    default:
        return nullptr;
    }
}

// Gives the flexible vertex format word for a vertex type. An unknown type gives 0, which
// selectVertexFormat takes as nothing to send.
u32 fvfOf(u32 vertexType)
{
    switch (vertexType)
    {
    case EVT_STANDARD:
        return FVF_XYZ | FVF_DIFFUSE | FVF_TEX1;
    case EVT_2TCOORDS:
        return FVF_XYZ | FVF_DIFFUSE | FVF_TEX2;
    case EVT_NORMAL:
        return FVF_XYZ | FVF_NORMAL | FVF_DIFFUSE | FVF_TEX1;
    case EVT_NORMAL_2TCOORDS:
        return FVF_XYZ | FVF_NORMAL | FVF_DIFFUSE | FVF_TEX2;
    case EVT_TANGENTS:
        // Three texture coordinate sets: the first has the usual two floats, while the sets with
        // index 1 and 2 are widened to three floats, the size of a tangent and a binormal.
        return FVF_XYZ | FVF_NORMAL | FVF_DIFFUSE | FVF_TEX3 | FVF_TEXCOORDSIZE3_1 | FVF_TEXCOORDSIZE3_2;
    default:
        return 0;
    }
}

// Scales the byte channels to the range 0 to 1 that the device takes for lights and materials: 255
// becomes 1.0 and 51 becomes 0.2.
SColorValue colorValue(SColor color)
{
    SColorValue value;
    value.r = static_cast<f32>(color.getRed()) / 255.0f;
    value.g = static_cast<f32>(color.getGreen()) / 255.0f;
    value.b = static_cast<f32>(color.getBlue()) / 255.0f;
    value.a = static_cast<f32>(color.getAlpha()) / 255.0f;
    return value;
}

SColorValue colorValue(const SColorf& color)
{
    SColorValue value;
    value.r = color.r;
    value.g = color.g;
    value.b = color.b;
    value.a = color.a;
    return value;
}

u32 zFuncOf(u8 comparison)
{
    // Indexed by the engine's comparison value without a range check. The caller,
    // setBasicRenderStates, lets nothing above ECFN_ALWAYS through and handles ECFN_NEVER itself
    // by turning the depth test off, so the 0 in the first place is not sent.
    static const u32 table[8] = {0, CMP_LESSEQUAL, CMP_EQUAL, CMP_LESS, CMP_NOTEQUAL, CMP_GREATEREQUAL, CMP_GREATER,
                                 CMP_ALWAYS};
    return table[comparison];
}

// The two clamp-to-edge kinds share one device mode, and a value without a case falls back to
// wrapping.
u32 samplerAddressOf(u8 clamp)
{
    switch (clamp)
    {
    case ETC_CLAMP:
    case ETC_CLAMP_TO_EDGE:
        return TADDRESS_CLAMP;
    case ETC_CLAMP_TO_BORDER:
        return TADDRESS_BORDER;
    case ETC_MIRROR:
        return TADDRESS_MIRROR;
    default:
        return TADDRESS_WRAP;
    }
}

// Two triangles over four corners listed in clockwise order from the upper left. Both keep that
// winding, so they survive the counter-clockwise culling of the fixed 2D states.
const u16 quadIndices[6] = {0, 1, 2, 0, 2, 3};

// Goes from a layer to the driver texture behind it. A layer without an image gives null, which
// bindTexture takes as a request to empty the stage. The layer number must be below
// MAX_TEXTURE_LAYERS.
ITexture* layerTexture(const CRenderMaterial& material, u32 layer)
{
    const scene::SImageTexture* texture = material.layers[layer].texture;
    return texture ? texture->getTexture() : nullptr;
}
} // namespace

const SMatrix& CD3D9Driver::identityMatrix()
{
    static const SMatrix matrix = toD3DMatrix(core::matrix4());
    return matrix;
}

const SMatrix& CD3D9Driver::sphereMapMatrix()
{
    // Built once, on the first call. It turns coordinates from -1..1 into 0..1 and flips the
    // vertical one: u' = 0.5u + 0.5 and v' = -0.5v + 0.5, so (-1, 1) becomes (0, 0) and (1, -1)
    // becomes (1, 1).
    static const SMatrix matrix = []
    {
        SMatrix m;
        const f32 rows[16] = {0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 1};
        std::memcpy(m.m, rows, sizeof(rows));
        return m;
    }();
    return matrix;
}

SMatrix CD3D9Driver::toD3DMatrix(const core::matrix4& matrix)
{
    SMatrix out;
    // A plain copy of sixteen floats: the element order is left as it is, with no transposing, so
    // both matrix types must keep the same layout.
    std::memcpy(out.m, matrix.pointer(), sizeof(out.m));
    return out;
}

CD3D9Driver::CD3D9Driver(const SKetraCreationParameters& parameters, io::IFileSystem* fileSystem)
    : CD3D9Driver(parameters, fileSystem, 9)
{
    logRendererName();
}

// The light distance limit is the square root of the largest float, about 1.84e19, so that
// squaring a distance within it does not overflow; addDynamicLight cuts light ranges to it. The
// link object carries a pointer back to this driver that the destructor can clear. No device
// exists yet; that is the work of initialize.
CD3D9Driver::CD3D9Driver(const SKetraCreationParameters& parameters, io::IFileSystem* fileSystem, u32 version)
    : CNullDriver(parameters, fileSystem), m_link(core::adopt(new CD3D9DriverLink(this))), m_version(version),
      m_stencilBuffer(parameters.stencilBuffer), m_windowSize(parameters.windowSize),
      m_windowHandle(parameters.windowHandle), m_maxLightDistance(std::sqrt(3.4028235e38f)),
      m_fullscreen(parameters.fullscreen), m_name(u"Direct3D 9.0")
{
    for (CTextureLayer& layer : m_lastMaterial.layers)
        layer.textureWrap = 5;
}

CD3D9Driver::~CD3D9Driver()
{
    // Textures released from now on leave the driver alone.
    m_link->driver = nullptr;
    // What was made with the device goes first: the material renderers, which were given the
    // device pointer, then the saved frame buffer surface, then the device and last the runtime
    // that created it.
    m_link = nullptr;
    deleteMaterialRenderers();
    m_previousRenderTarget.reset();
    m_device.reset();
    m_runtime.reset();
}

const c16* CD3D9Driver::getName() const { return m_name.c_str(); }

// The steps build on each other: the back buffer format is needed to test multisampling and depth
// formats, all three go into m_present before the device is created, and the caps must be read
// before the renderers and clip planes use them. False means that there is no usable device.
bool CD3D9Driver::initialize(const SKetraCreationParameters& parameters)
{
    m_fullscreen = parameters.fullscreen;
    m_windowSize = parameters.windowSize;
    m_antiAlias = parameters.antiAlias;

    // A runtime that is already present is kept, so the module is not loaded a second time.
    if (!m_runtime && !createRuntime("d3d9.dll", "Direct3DCreate9", SDK_VERSION_9))
        return false;

    SAdapterIdentifier identifier;
    // When the identifier cannot be read, the vendor number keeps its earlier value and the start
    // goes on, since the number serves only the vendor name and the alpha-to-coverage choice.
    if (logAdapterIdentifier(identifier))
    {
        m_vendorId = static_cast<u16>(identifier.vendorId);
        if (const c8* vendor = vendorNameOf(m_vendorId))
            m_vendorName = vendor;
        else
        {
            m_vendorName = "Unknown VendorId: ";
            m_vendorName += core::stringc(static_cast<s32>(m_vendorId));
        }
    }

    SDisplayMode mode;
    if (failed(m_runtime->getAdapterDisplayMode(0, &mode)))
    {
        logLine("Could not get Adapter Display mode.", LOG_ERROR);
        return false;
    }

    // Starts from fresh parameters so that nothing is left of an earlier attempt. The structure
    // stays in use after this method, because resetDevice hands the same one to the device.
    m_present = SPresentParameters();
    m_present.backBufferCount = 1;
    m_present.enableAutoDepthStencil = true;
    m_present.presentationInterval = parameters.vsync ? PRESENT_INTERVAL_ONE : PRESENT_INTERVAL_IMMEDIATE;
    if (m_fullscreen)
    {
        m_present.backBufferWidth = m_windowSize.width;
        m_present.backBufferHeight = m_windowSize.height;
        m_present.backBufferFormat = parameters.bits == 32 ? FMT_X8R8G8B8 : FMT_R5G6B5;
        m_present.windowed = false;
        m_present.fullScreenRefreshRate = 0;
        m_present.deviceWindow = nullptr;
    }
    else
    {
        // In a window the back buffer takes the format of the desktop and its size is not set
        // here, which lets Direct3D take the size from the window. Only full screen uses the
        // requested colour depth and size.
        m_present.deviceWindow = parameters.windowHandle;
        m_present.backBufferFormat = mode.format;
        m_present.windowed = true;
    }
    m_present.swapEffect = SWAPEFFECT_DISCARD;

    // Has to follow the choice of the back buffer format, which the multisample test asks about.
    // The level that comes back, 0 for none, later decides whether setBasicRenderStates touches
    // the multisample state at all.
    m_antiAlias = static_cast<u8>(chooseMultiSample(m_antiAlias, 0));

    if (!chooseDepthFormat())
        return false;

    if (!createDevice(parameters))
        logLine("Was not able to create Direct3D9 device.", LOG_ERROR);
    // createDevice leaves m_device null after its last failed try, so this test is the one that
    // ends the start.
    if (!m_device)
    {
        logLine("Was not able to create DIRECT3D9 device.", LOG_ERROR);
        return false;
    }

    takeDeviceCaps();

    // The format is sent directly, because with the remembered type already at 0
    // selectVertexFormat would see no change and send nothing on version 9.
    m_lastVertexType = 0;
    if (failed(setVertexFormat(fvfOf(EVT_STANDARD))))
        logLine("Could not set vertex Shader.", LOG_ERROR);

    // Sends the stored fog values to the new device; setFog stores them in the base class and
    // passes them on only when a device exists.
    setFog(m_fogColor, m_fogType != 0, m_fogStart, m_fogEnd, m_fogDensity, m_pixelFog, m_rangeFog);

    m_exposedData.data[0] = nullptr; // adapter 0
    m_exposedData.data[1] = reinterpret_cast<void*>(static_cast<uintptr_t>(DEVTYPE_HAL));
    m_exposedData.data[2] = m_runtime.get();
    m_exposedData.data[3] = m_device.get();
    m_exposedData.data[4] = parameters.windowHandle;
    // Makes the first applyMaterial set all states, since the device knows nothing yet of the
    // remembered material.
    m_resetRenderStates = true;

    // The renderers must be in place before setRenderStates3DMode below. Otherwise applyMaterial
    // would find no renderer, set nothing and still clear m_resetRenderStates.
    installMaterialRenderers();
    m_maxUserClipPlanes = m_caps.maxUserClipPlanes;

    // Alpha to coverage has no state of its own in Direct3D 9. On NVIDIA hardware a special
    // surface format tells whether it is there, on ATI hardware it is taken as present, and for
    // other vendors it stays off.
    if (m_vendorId == 0x10DE)
        m_alphaToCoverage =
            !failed(m_runtime->checkDeviceFormat(0, DEVTYPE_HAL, FMT_X8R8G8B8, 0, RTYPE_SURFACE, FMT_ATOC));
    else
        m_alphaToCoverage = m_vendorId == 0x1002;

    setRenderStates3DMode();

    // The value used when the back buffer cannot be read. A format without alpha bits in use,
    // X8R8G8B8, is also recorded as A8R8G8B8, so both report the engine's 32-bit format.
    m_backBufferFormat = FMT_A8R8G8B8;
    core::com_ptr<ISurface> backBuffer;
    if (!failed(m_device->getBackBuffer(0, 0, BACKBUFFER_TYPE_MONO, backBuffer.put())) && backBuffer)
    {
        SSurfaceDesc desc;
        backBuffer->getDesc(&desc);
        m_backBufferFormat = desc.format == FMT_X8R8G8B8 ? FMT_A8R8G8B8 : desc.format;
    }
    m_colorFormat = fromD3DFormat(m_backBufferFormat);
    return true;
}

// Loads the module, finds its creation function by name and takes over the reference that the
// function returns. Each of the three steps can fail with its own log line. The module is held in
// a member because the runtime's code lives in it.
bool CD3D9Driver::createRuntime(const c8* moduleName, const c8* procName, u32 sdkVersion)
{
    m_module = loadModule(moduleName);
    if (!m_module)
    {
        logLine((core::stringc("Error, could not load ") + moduleName + ".").c_str(), LOG_ERROR);
        return false;
    }
    auto create = reinterpret_cast<CreateRuntimeProc>(m_module->findProc(procName));
    if (!create)
    {
        logLine((core::stringc("Error, could not get proc adress of ") + procName + ".").c_str(), LOG_ERROR);
        return false;
    }
    m_runtime = core::com_ptr<IRuntime>::adopt(create(sdkVersion));
    if (!m_runtime)
    {
        logLine("Error initializing D3D.", LOG_ERROR);
        return false;
    }
    return true;
}

// Fills the caller's structure and logs one line from it. On failure nothing is logged and false
// tells the caller not to read the structure.
bool CD3D9Driver::logAdapterIdentifier(SAdapterIdentifier& identifier)
{
    if (failed(m_runtime->getAdapterIdentifier(0, 0, &identifier)))
        return false;
    c8 line[1200];
    // The 64-bit driver version packs four 16-bit parts, the first in the top bits. A high half of
    // 0x0006000E prints as 6.14.
    const u32 high = static_cast<u32>(identifier.driverVersion >> 32);
    const u32 low = static_cast<u32>(identifier.driverVersion);
    std::snprintf(line, sizeof(line), "%s %s %d.%d.%d.%d", identifier.description, identifier.driver,
                  static_cast<s32>(high >> 16), static_cast<s32>(high & 0xFFFF), static_cast<s32>(low >> 16),
                  static_cast<s32>(low & 0xFFFF));
    logLine(line, LOG_INFO);
    return true;
}

// Searches downwards from the wanted level, at most 16, for one that the device accepts with the
// current back buffer format, and writes it into m_present. A level at or below the floor comes
// back unchanged and without a warning. With a floor of 0 and a request of 4, the tries are 4, 3,
// 2 and 1.
u32 CD3D9Driver::chooseMultiSample(u32 level, u32 lowest)
{
    if (level <= lowest)
        return level;
    level = std::min<u32>(level, 16);
    // Version 8 knows no quality levels.
    u32 qualityLevels = 0;
    u32* quality = m_version == 8 ? nullptr : &qualityLevels;
    while (level > lowest)
    {
        if (!failed(m_runtime->checkDeviceMultiSampleType(0, DEVTYPE_HAL, m_present.backBufferFormat, !m_fullscreen,
                                                          level, quality)))
        {
            m_present.multiSampleType = level;
            // The device answers with the number of quality levels, and the valid ones count from
            // 0, so the best is one less: 3 levels give quality 2.
            if (quality)
                m_present.multiSampleQuality = qualityLevels - 1;
            // Direct3D allows multisampling only with the discard swap effect.
            m_present.swapEffect = SWAPEFFECT_DISCARD;
            break;
        }
        --level;
    }
    // Reached with the floor only when each tried level was refused; m_present then keeps the
    // multisample values it had before the call.
    if (level == lowest)
        logLine("Anti aliasing disabled because hardware/driver lacks necessary caps.", LOG_WARNING);
    return level;
}

bool CD3D9Driver::createDevice(const SKetraCreationParameters& parameters)
{
    // Without this flag Direct3D 9 lowers the floating-point unit to single precision on the
    // calling thread, which would affect double arithmetic elsewhere in the program.
    const u32 fpu = parameters.highPrecisionFPU ? static_cast<u32>(CREATE_FPU_PRESERVE) : 0u;
    const u32 processing[3] = {CREATE_HARDWARE_VERTEXPROCESSING, CREATE_MIXED_VERTEXPROCESSING,
                               CREATE_SOFTWARE_VERTEXPROCESSING};
    // The order is one of preference, from vertex work on the graphics hardware to work on the
    // processor. The first kind that succeeds ends the search.
    for (u32 kind : processing)
        if (!failed(m_runtime->createDevice(0, DEVTYPE_HAL, parameters.windowHandle, fpu | kind, &m_present,
                                            m_device.put())))
            return true;
    m_device = nullptr;
    return false;
}

void CD3D9Driver::takeDeviceCaps()
{
    m_device->getDeviceCaps(&m_caps);
    // The shadow volumes count with saturating increase and decrease and otherwise keep the value,
    // so all three operations are needed. If one is missing, m_stencilBuffer goes false and the
    // shadow methods return without drawing.
    const u32 stencilNeeds = STENCILCAPS_DECRSAT | STENCILCAPS_INCRSAT | STENCILCAPS_KEEP;
    if (m_stencilBuffer && (m_caps.stencilCaps & stencilNeeds) != stencilNeeds)
    {
        logLine("Device not able to use stencil buffer, disabling stencil buffer.", LOG_WARNING);
        m_stencilBuffer = false;
    }
}

// Picks the depth format for m_present, trying formats with stencil bits first when they are
// wanted. Losing the stencil is not an error: the search goes on with plain depth formats, and
// only when those fail too is the result false.
bool CD3D9Driver::chooseDepthFormat()
{
    auto accepts = [&](EFormat format)
    {
        // The format is stored before the question is asked. The chains below stop at the first
        // accepted format, so m_present is left holding exactly that one.
        m_present.autoDepthStencilFormat = format;
        return !failed(m_runtime->checkDeviceFormat(0, DEVTYPE_HAL, m_present.backBufferFormat, USAGE_DEPTHSTENCIL,
                                                    RTYPE_SURFACE, format));
    };
    if (m_stencilBuffer)
    {
        // Tried in the order of stencil size: eight bits, four bits and one bit.
        if (!accepts(FMT_D24S8) && !accepts(FMT_D24X4S4) && !accepts(FMT_D15S1))
        {
            logLine("Device does not support stencilbuffer, disabling stencil buffer.", LOG_WARNING);
            m_stencilBuffer = false;
        }
        else if (m_present.autoDepthStencilFormat == FMT_D24S8 &&
                 failed(m_runtime->checkDepthStencilMatch(0, DEVTYPE_HAL, m_present.backBufferFormat,
                                                          m_present.backBufferFormat, FMT_D24S8)))
        {
            logLine("Depth-stencil format is not compatible with display format, disabling stencil buffer.",
                    LOG_WARNING);
            m_stencilBuffer = false;
        }
    }
    // Also reached after the stencil search has given up, since it clears m_stencilBuffer; the
    // formats tried here then replace the refused one in m_present.
    if (!m_stencilBuffer && !accepts(FMT_D32) && !accepts(FMT_D24X8) && !accepts(FMT_D16))
    {
        logLine("Device does not support required depth buffer.", LOG_WARNING);
        return false;
    }
    return true;
}


// Several device formats fold into one engine format, so the way back does not always give the
// same format: X8R8G8B8 becomes ECF_A8R8G8B8, which toD3DFormat turns into A8R8G8B8. A format
// without a case is reported as ECF_A1R5G5B5.
EColorFormat CD3D9Driver::fromD3DFormat(EFormat format)
{
    switch (format)
    {
    case FMT_R8G8B8:
        return ECF_R8G8B8;
    case FMT_A8R8G8B8:
    case FMT_X8R8G8B8:
    case FMT_A8B8G8R8:
        return ECF_A8R8G8B8;
    case FMT_R5G6B5:
        return ECF_R5G6B5;
    case FMT_A4R4G4B4:
        return ECF_A4R4G4B4;
    case FMT_R16F:
        return ECF_R16F;
    case FMT_G16R16F:
        return ECF_G16R16F;
    case FMT_A16B16G16R16F:
        return ECF_A16B16G16R16F;
    case FMT_R32F:
        return ECF_R32F;
    case FMT_G32R32F:
        return ECF_G32R32F;
    case FMT_A32B32G32R32F:
        return ECF_A32B32G32R32F;
    default:
        return ECF_A1R5G5B5;
    }
}

// An engine format without a case gives FMT_UNKNOWN, so a caller has to be ready for that answer.
EFormat CD3D9Driver::toD3DFormat(EColorFormat format)
{
    switch (format)
    {
    case ECF_A1R5G5B5:
        return FMT_A1R5G5B5;
    case ECF_R5G6B5:
        return FMT_R5G6B5;
    case ECF_R8G8B8:
        return FMT_R8G8B8;
    case ECF_A8R8G8B8:
        return FMT_A8R8G8B8;
    case ECF_R16F:
        return FMT_R16F;
    case ECF_G16R16F:
        return FMT_G16R16F;
    case ECF_A16B16G16R16F:
        return FMT_A16B16G16R16F;
    case ECF_R32F:
        return FMT_R32F;
    case ECF_G32R32F:
        return FMT_G32R32F;
    case ECF_A32B32G32R32F:
        return FMT_A32B32G32R32F;
    default:
        return FMT_UNKNOWN;
    }
}

// The frame.

bool CD3D9Driver::beginScene(bool backBuffer, bool zBuffer, SColor color, void* videoData,
                             const core::recti* sourceRect)
{
    CNullDriver::beginScene(backBuffer, zBuffer, color, videoData, sourceRect);
    // Window and source rectangle are kept for endScene, which does the presenting. The rectangle
    // is copied, so the caller's own need not last until then.
    m_presentWindow = videoData;
    m_hasPresentSource = sourceRect != nullptr;
    if (sourceRect)
        m_presentSource = *sourceRect;
    if (!m_device)
        return false;

    // A lost device cannot be reset until it reports ERR_DEVICENOTRESET. While it is still lost,
    // one pause of 100 milliseconds keeps the frame loop from spinning, and after a second refusal
    // the frame is given up with false.
    if (m_deviceLost)
    {
        HResult result = m_device->testCooperativeLevel();
        if (result == ERR_DEVICELOST)
        {
            platform::sleepMilliseconds(100);
            result = m_device->testCooperativeLevel();
            if (result == ERR_DEVICELOST)
                return false;
        }
        if (result == ERR_DEVICENOTRESET && !resetDevice())
            return false;
    }

    u32 flags = 0;
    if (backBuffer)
        flags |= CLEAR_TARGET;
    if (zBuffer)
        flags |= CLEAR_ZBUFFER;
    // The stencil is cleared whenever it is in use, even if the caller asked for no depth clear,
    // so that shadow counts start from zero in each frame.
    if (m_stencilBuffer)
        flags |= CLEAR_STENCIL;
    const bool eight = m_version == 8;
    // A depth of 1.0 is the far plane. A failed clear is only logged and the scene still begins,
    // while a failed begin gives false.
    if (failed(m_device->clear(0, nullptr, flags, color.color, 1.0f, 0)))
        logLine(eight ? "Direct3D8 clear failed." : "DIRECT3D9 clear failed.", LOG_WARNING);

    if (failed(m_device->beginScene()))
    {
        logLine(eight ? "Direct3D8 begin scene failed." : "DIRECT3D9 begin scene failed.", LOG_WARNING);
        return false;
    }
    return true;
}

bool CD3D9Driver::endScene()
{
    CNullDriver::endScene();
    // The mark set by resetDevice lasts until the end of the frame and is cleared even without a
    // device.
    m_deviceWasReset = false;
    if (!m_device)
        return false;
    const bool eight = m_version == 8;
    if (failed(m_device->endScene()))
    {
        logLine(eight ? "DIRECT3D8 end scene failed." : "DIRECT3D9 end scene failed.", LOG_WARNING);
        return false;
    }
    // The version 8 driver gives a presentation interval only in full screen. In a window it waits
    // here until the beam is in the vertical blank, giving up the rest of its time slice between
    // questions. A failed question ends the wait.
    if (eight && m_windowedVSync && (m_caps.caps & CAPS_READ_SCANLINE))
    {
        bool inBlank = false;
        while (!failed(m_device->getRasterStatus(&inBlank)) && !inBlank)
            platform::sleepMilliseconds(0);
    }
    SRect source;
    if (m_hasPresentSource)
    {
        source.left = m_presentSource.upperLeft.x;
        source.top = m_presentSource.upperLeft.y;
        source.right = m_presentSource.lowerRight.x;
        source.bottom = m_presentSource.lowerRight.y;
    }
    // A null rectangle presents the whole back buffer, and a null window means the one the device
    // was created for.
    const HResult result = m_device->present(m_hasPresentSource ? &source : nullptr, nullptr, m_presentWindow, nullptr);
    if (!failed(result))
        return true;
    if (eight)
    {
        if (result == ERR_DEVICELOST)
            m_deviceLost = true;
        logLine(result == ERR_DEVICELOST ? "DIRECT3D8 device lost." : "DIRECT3D8 present failed.", LOG_WARNING);
        return false;
    }
    // Only the mark is set here; the recovery is left to the next beginScene. The other errors are
    // logged and leave the mark alone.
    if (result == ERR_DEVICELOST)
    {
        m_deviceLost = true;
        logLine("Present failed: DIRECT3D9 device lost.", LOG_WARNING);
    }
    else if (result == ERR_INVALIDCALL)
        logLine("Present failed: Invalid Call", LOG_WARNING);
    else if (result == ERR_DEVICEREMOVED)
        logLine("Present failed: Device removed.", LOG_WARNING);
    else
        logLine("DIRECT3D9 present failed.", LOG_WARNING);
    return false;
}

// Resets the device with the stored present parameters and then rebuilds what the driver had set.
// It is used both to recover a lost device and to take a new window size. After a failure it
// returns before the records are touched, and a device that is still lost is marked so that
// beginScene tries again.
bool CD3D9Driver::resetDevice()
{
    logLine(m_version == 8 ? "Resetting D3D8 device." : "Resetting D3D9 device.", LOG_INFO);
    m_deviceWasReset = true;
    const HResult result = m_device->reset(&m_present);
    if (failed(result) && m_version == 8)
    {
        if (result == ERR_DEVICELOST)
            m_deviceLost = true;
        logLine(result == ERR_DEVICELOST ? "Resetting failed due to device lost." : "Resetting failed.", LOG_WARNING);
        return false;
    }
    if (failed(result))
    {
        switch (result)
        {
        case ERR_OUTOFVIDEOMEMORY:
            logLine("Resetting failed due to out of memory.", LOG_WARNING);
            break;
        case ERR_DRIVERINTERNALERROR:
            logLine("Resetting failed due to internal error.", LOG_WARNING);
            break;
        case ERR_DEVICELOST:
            logLine("Resetting failed due to device lost.", LOG_WARNING);
            m_deviceLost = true;
            break;
        case ERR_DEVICENOTRESET:
            logLine("Resetting failed due to not reset.", LOG_WARNING);
            break;
        case ERR_INVALIDCALL:
            logLine("Resetting failed due to invalid call.", LOG_WARNING);
            break;
        case ERR_DEVICEREMOVED:
            logLine("Resetting failed due to device removed.", LOG_WARNING);
            break;
        default:
        {
            core::stringc line("Resetting failed due to unknown reason: ");
            line += core::stringc(static_cast<s32>(result));
            logLine(line, LOG_WARNING);
            break;
        }
        }
        return false;
    }
    m_lastVertexType = -1;
    m_deviceLost = false;
    // A reset puts the device back to its default states, so the remembered ones no longer hold.
    // Without this flag and the emptied texture records, later calls would find no difference and
    // skip states and textures that the device has lost.
    m_resetRenderStates = true;
    for (const ITexture*& texture : m_currentTexture)
        texture = nullptr;
    // Sent directly for the same reason as in initialize: the remembered type already says 0, and
    // selectVertexFormat would skip it.
    m_lastVertexType = 0;
    if (failed(setVertexFormat(fvfOf(EVT_STANDARD))))
        logLine("Could not set vertex Shader.", LOG_ERROR);
    setRenderStates3DMode();
    // Fog and ambient light are not part of the material, so applyMaterial would not bring them
    // back; they are sent again from the stored values.
    setFog(m_fogColor, m_fogType != 0, m_fogStart, m_fogEnd, m_fogDensity, m_pixelFog, m_rangeFog);
    setAmbientLight(m_ambientLight);
    return true;
}

void CD3D9Driver::clearZBuffer()
{
    if (m_device && failed(m_device->clear(0, nullptr, CLEAR_ZBUFFER, 0, 1.0f, 0)))
        logLine(m_version == 8 ? "CD3D8Driver clearZBuffer() failed." : "CD3D9Driver clearZBuffer() failed.",
                LOG_WARNING);
}

void CD3D9Driver::OnResize(const core::dimension2du& size)
{
    // Without a device the call does nothing, so the base class does not learn the new size
    // either.
    if (!m_device)
        return;
    CNullDriver::OnResize(size);
    // Version 8 resets with the present parameters of creation.
    if (m_version != 8)
    {
        m_present.backBufferWidth = size.width;
        m_present.backBufferHeight = size.height;
    }
    // The back buffer changes its size only through a reset, which also sends the driver's states
    // again.
    resetDevice();
}

// Queries.

bool CD3D9Driver::queryFeature(u32 feature) const
{
    // The range test must come first, since the feature number indexes the array. A feature
    // switched off with setFeatureEnabled is reported as missing even when the device has it.
    if (feature >= EVDF_COUNT || !m_featureEnabled[feature])
        return false;
    switch (feature)
    {
    case EVDF_RENDER_TO_TARGET:
        return m_caps.numSimultaneousRTs != 0;
    case EVDF_HARDWARE_TL:
        return (m_caps.devCaps & DEVCAPS_HWTRANSFORMANDLIGHT) != 0;
    case EVDF_MULTITEXTURE:
    case EVDF_BILINEAR_FILTER:
        return true;
    case EVDF_MIP_MAP:
        return (m_caps.textureCaps & PTEXTURECAPS_MIPMAP) != 0;
    case EVDF_STENCIL_BUFFER:
        return m_stencilBuffer && m_caps.stencilCaps != 0;
    // High-level shaders are reported as soon as vertex shaders 1.1 exist. Shader versions compare
    // as whole numbers with the major part higher, so a device with 2.0 also answers yes for 1.1.
    case EVDF_VERTEX_SHADER_1_1:
    case EVDF_HLSL:
        return m_caps.vertexShaderVersion >= shaderVersion(1, 1);
    case EVDF_VERTEX_SHADER_2_0:
        return m_caps.vertexShaderVersion >= shaderVersion(2, 0);
    case EVDF_VERTEX_SHADER_3_0:
        return m_caps.vertexShaderVersion >= shaderVersion(3, 0);
    case EVDF_PIXEL_SHADER_1_1:
        return m_caps.pixelShaderVersion >= shaderVersion(1, 1);
    case EVDF_PIXEL_SHADER_1_2:
        return m_caps.pixelShaderVersion >= shaderVersion(1, 2);
    case EVDF_PIXEL_SHADER_1_3:
        return m_caps.pixelShaderVersion >= shaderVersion(1, 3);
    case EVDF_PIXEL_SHADER_1_4:
        return m_caps.pixelShaderVersion >= shaderVersion(1, 4);
    case EVDF_PIXEL_SHADER_2_0:
        return m_caps.pixelShaderVersion >= shaderVersion(2, 0);
    case EVDF_PIXEL_SHADER_3_0:
        return m_caps.pixelShaderVersion >= shaderVersion(3, 0);
    // The caps name restrictions, so a feature is there when its bit is clear.
    case EVDF_TEXTURE_NSQUARE:
        return (m_caps.textureCaps & PTEXTURECAPS_SQUAREONLY) == 0;
    case EVDF_TEXTURE_NPOT:
        return (m_caps.textureCaps & PTEXTURECAPS_POW2) == 0;
    case EVDF_ALPHA_TO_COVERAGE:
        return (m_caps.primitiveMiscCaps & PMISCCAPS_COLORWRITEENABLE) != 0;
    default:
        return false;
    }
}

const core::dimension2du& CD3D9Driver::getCurrentRenderTargetSize() const
{
    // A width of 0 stands for drawing to the frame buffer; setRenderTarget stores the size of a
    // texture while one is the target and 0 after it goes back.
    return m_renderTargetSize.width != 0 ? m_renderTargetSize : m_screenSize;
}

// State.

void CD3D9Driver::setTextureCreationFlag(u32 flag, bool enabled)
{
    // A request for mip maps is turned into switching them off when the device has none, so
    // textures made later do not ask for them.
    if (flag == ETCF_CREATE_MIP_MAPS && enabled && !queryFeature(EVDF_MIP_MAP))
        enabled = false;
    CNullDriver::setTextureCreationFlag(flag, enabled);
}

void CD3D9Driver::setTransformD3D(u32 state, const SMatrix& matrix) { m_device->setTransform(state, &matrix); }

void CD3D9Driver::setTransform(u32 state, const core::matrix4& matrix)
{
    if (state >= ETS_COUNT)
        return;
    // The mark tells the 2D and stencil paths that their own matrices must be sent again, because
    // the calls below overwrite them on the device. On version 8 a texture matrix does not raise
    // it.
    if (m_version != 8 || state <= ETS_PROJECTION)
        m_transformationChanged = 1;
    if (m_device)
    {
        const SMatrix d3dMatrix = toD3DMatrix(matrix);
        switch (state)
        {
        case ETS_VIEW:
            setTransformD3D(TS_VIEW, d3dMatrix);
            break;
        case ETS_WORLD:
            setTransformD3D(TS_WORLD, d3dMatrix);
            break;
        case ETS_PROJECTION:
            setTransformD3D(TS_PROJECTION, d3dMatrix);
            break;
        default:
            // The first texture slot belongs to stage 0, so ETS_TEXTURE_1 = 4 gives stage 4 - 3 =
            // 1 and the matrix TS_TEXTURE0 + 1. The flag makes the stage use two transformed
            // coordinates; without it the matrix would have no effect.
            setTSS(state - ETS_TEXTURE_0, TSS_TEXTURETRANSFORMFLAGS, TTFF_COUNT2);
            setTransformD3D(TS_TEXTURE0 + (state - ETS_TEXTURE_0), d3dMatrix);
            break;
        }
    }
    // Kept even without a device. The mode changes read it later to bring back matrices that 2D or
    // stencil drawing replaced.
    m_transforms[state] = matrix;
}

void CD3D9Driver::setViewPort(const core::recti& area)
{
    // Cuts the area to the screen. On a screen of 800 by 600, (700, 100, 900, 300) becomes (700,
    // 100, 800, 300), while (900, 100, 1000, 200) collapses to zero width at x = 800.
    s32 x1 = std::max(area.upperLeft.x, 0);
    s32 y1 = std::max(area.upperLeft.y, 0);
    // An area entirely off the screen shrinks to an empty one at its edge.
    const s32 x2 = std::max(std::min(area.lowerRight.x, static_cast<s32>(m_screenSize.width)), 0);
    const s32 y2 = std::max(std::min(area.lowerRight.y, static_cast<s32>(m_screenSize.height)), 0);
    y1 = std::min(y1, y2);
    x1 = std::min(x1, x2);
    // An empty area is not sent, so the device keeps its last viewport, but the cut area is still
    // stored below.
    if (x2 - x1 < 1 || y2 - y1 < 1)
        logLine("Failed setting the viewport.", LOG_WARNING);
    else if (m_device)
    {
        SViewport viewport;
        viewport.x = static_cast<u32>(x1);
        viewport.y = static_cast<u32>(y1);
        viewport.width = static_cast<u32>(x2 - x1);
        viewport.height = static_cast<u32>(y2 - y1);
        if (failed(m_device->setViewport(&viewport)))
            logLine("Failed setting the viewport.", LOG_WARNING);
    }
    m_viewPort = core::recti(x1, y1, x2, y2);
}

// Switches drawing to a texture or, with null, back to the frame buffer, and clears the new target
// on request. The texture is checked before anything changes, so a refused one leaves the target,
// its recorded size and its contents alone.
bool CD3D9Driver::setRenderTarget(ITexture* texture, bool clearBackBuffer, bool clearZBuffer, SColor color)
{
    if (!m_device)
        return false;
    if (texture)
    {
        // This test is also what makes the cast to CD3D9Texture further down valid.
        if (texture->getDriverType() != getDriverType())
        {
            logLine("Fatal Error: Tried to set a texture not owned by this driver.", LOG_ERROR);
            return false;
        }
        if (!texture->isRenderTarget())
        {
            logLine("Fatal Error: Tried to set a non render target texture as render target.", LOG_ERROR);
            return false;
        }
        // Version 8 measures against the screen, version 9 against the window.
        const core::dimension2du& limit = m_version == 8 ? m_screenSize : m_windowSize;
        const core::dimension2di& size = texture->getSize();
        // The texture is drawn with the depth buffer that belongs to the frame buffer, and
        // Direct3D needs a depth buffer at least as large as the target.
        if (size.width > static_cast<s32>(limit.width) || size.height > static_cast<s32>(limit.height))
        {
            logLine("Error: Tried to set a render target texture which is bigger than the screen.", LOG_ERROR);
            return false;
        }
    }
    bool result = true;
    if (texture)
    {
        // The frame buffer is saved only on the first switch. Going from one texture straight to
        // another must not replace it, or null would later lead back to the first texture instead
        // of the screen.
        if (!m_previousRenderTarget && failed(m_device->getRenderTarget(0, m_previousRenderTarget.put())))
        {
            m_previousRenderTarget = nullptr;
            logLine("Could not get previous render target.", LOG_ERROR);
            return false;
        }
        // Version 8 holds the depth surface while the target changes.
        core::com_ptr<ISurface> depth;
        if (m_version == 8)
            m_device->getDepthStencilSurface(depth.put());
        const HResult set = m_device->setRenderTarget(0, static_cast<CD3D9Texture*>(texture)->getRenderTargetSurface());
        depth = nullptr;
        if (failed(set))
        {
            // The target stays as it was: its size is not taken and nothing is cleared.
            logLine("Error: Could not set render target.", LOG_ERROR);
            return false;
        }
        const core::dimension2di& size = texture->getSize();
        // From here on the 2D methods measure against the texture, since
        // getCurrentRenderTargetSize prefers this size to that of the screen.
        m_renderTargetSize = core::dimension2du(static_cast<u32>(size.width), static_cast<u32>(size.height));
    }
    else if (m_previousRenderTarget)
    {
        core::com_ptr<ISurface> depth;
        if (m_version == 8)
            m_device->getDepthStencilSurface(depth.put());
        if (failed(m_device->setRenderTarget(0, m_previousRenderTarget.get())))
        {
            logLine("Error: Could not set back to previous render target.", LOG_ERROR);
            result = false;
        }
        depth = nullptr;
        // Zero size and no saved surface together mean that the frame buffer is the target, which
        // lets the next texture save it again.
        m_renderTargetSize = core::dimension2du(0, 0);
        m_previousRenderTarget = nullptr;
    }
    if (clearBackBuffer || clearZBuffer)
    {
        u32 flags = 0;
        if (clearBackBuffer)
            flags |= CLEAR_TARGET;
        if (clearZBuffer)
            flags |= CLEAR_ZBUFFER;
        m_device->clear(0, nullptr, flags, color.color, 1.0f, 0);
    }
    return result;
}

void CD3D9Driver::setFog(SColor color, bool linearFog, f32 start, f32 end, f32 density, bool pixelFog, bool rangeFog)
{
    // The base class keeps the values, which initialize and resetDevice pass back into this method
    // for a new or reset device.
    CNullDriver::setFog(color, linearFog, start, end, density, pixelFog, rangeFog);
    if (!m_device)
        return;
    setRS(RS_FOGCOLOR, color.color);
    // Pixel fog and vertex fog have separate mode states, so the choice of state decides which of
    // them computes the fog.
    setRS(pixelFog ? RS_FOGTABLEMODE : RS_FOGVERTEXMODE, linearFog ? FOG_LINEAR : FOG_EXP);
    if (linearFog)
    {
        // Render states take 32-bit integers, so a float is handed over as its bit pattern, not
        // converted to a number. Start and end serve linear fog, and density serves the
        // exponential kind.
        setRS(RS_FOGSTART, floatBits(start));
        setRS(RS_FOGEND, floatBits(end));
    }
    else
        setRS(RS_FOGDENSITY, floatBits(density));
    if (!pixelFog)
        setRS(RS_RANGEFOGENABLE, rangeFog);
}

void CD3D9Driver::setAmbientLight(const SColorf& color)
{
    if (!m_device)
        return;
    // Remembered so that resetDevice can send it again. Without a device the method has already
    // returned and the colour is not kept.
    m_ambientLight = color;
    setRS(RS_AMBIENT, color.toSColor().color);
}

void CD3D9Driver::enableScissor(bool on)
{
    if (m_device)
        setRS(RS_SCISSORTESTENABLE, on);
}

void CD3D9Driver::setScissorRect(const core::recti& rect)
{
    if (!m_device)
        return;
    SRect scissor;
    // Negative edges are moved to 0, so a rectangle hanging over the left or top border keeps its
    // visible part: (-20, 10, 100, 50) becomes (0, 10, 100, 50).
    scissor.left = std::max(rect.upperLeft.x, 0);
    scissor.top = std::max(rect.upperLeft.y, 0);
    scissor.right = std::max(rect.lowerRight.x, 0);
    scissor.bottom = std::max(rect.lowerRight.y, 0);
    m_device->setScissorRect(&scissor);
}

// Lights.

s32 CD3D9Driver::addDynamicLight(const video::SLight& light)
{
    // The base class receives the light before the device is looked at, so it hears of the light
    // even when -1 comes back.
    CNullDriver::addDynamicLight(light);
    if (!m_device)
        return -1;
    // The device's record and the engine's record share the name SLight, so both are written with
    // their namespace here.
    d3d::SLight d3dLight;
    switch (light.type)
    {
    case ELT_POINT:
        d3dLight.type = LIGHT_POINT;
        break;
    case ELT_SPOT:
        d3dLight.type = LIGHT_SPOT;
        break;
    case ELT_DIRECTIONAL:
        d3dLight.type = LIGHT_DIRECTIONAL;
        break;
    default:
        // Only the three kinds exist; anything else is refused by the device.
        d3dLight.type = 0;
        break;
    }
    d3dLight.diffuse = colorValue(light.diffuseColor);
    d3dLight.specular = colorValue(light.specularColor);
    d3dLight.ambient = colorValue(light.ambientColor);
    d3dLight.position[0] = light.position.x;
    d3dLight.position[1] = light.position.y;
    d3dLight.position[2] = light.position.z;
    d3dLight.direction[0] = light.direction.x;
    d3dLight.direction[1] = light.direction.y;
    d3dLight.direction[2] = light.direction.z;
    // Direct3D takes no range above this limit, so a larger radius is cut down to it.
    d3dLight.range = std::min(light.radius, m_maxLightDistance);
    d3dLight.falloff = light.falloff;
    d3dLight.attenuation0 = light.constantAttenuation;
    d3dLight.attenuation1 = light.linearAttenuation;
    d3dLight.attenuation2 = light.quadraticAttenuation;
    // The engine gives half angles in degrees and the device wants the full cone in radians. The
    // default outer cone of 45 becomes 45 * 2 * 0.017453292, about 1.571.
    d3dLight.theta = light.innerCone * 2.0f * 0.017453292f;
    d3dLight.phi = light.outerCone * 2.0f * 0.017453292f;
    // Lights take consecutive device numbers, and the number is also the answer to the caller. It
    // is used up even when the device refuses the light.
    ++m_lastSetLight;
    if (failed(m_device->setLight(static_cast<u32>(m_lastSetLight), &d3dLight)))
        return -1;
    m_device->lightEnable(static_cast<u32>(m_lastSetLight), true);
    return m_lastSetLight;
}

void CD3D9Driver::deleteAllDynamicLights()
{
    // Lights on the device cannot be removed, only switched off, so each number handed out so far
    // is disabled before counting starts again. Later lights then overwrite the old records.
    if (m_device)
        for (s32 i = 0; i <= m_lastSetLight; ++i)
            m_device->lightEnable(static_cast<u32>(i), false);
    m_lastSetLight = -1;
    CNullDriver::deleteAllDynamicLights();
}

void CD3D9Driver::setLightEnabled(s32 index, bool on)
{
    // Numbers that addDynamicLight has not handed out are ignored, as a device would otherwise
    // create a default light for an unknown number.
    if (m_device && index >= 0 && index <= m_lastSetLight)
        m_device->lightEnable(static_cast<u32>(index), on);
}

// Clip planes.

bool CD3D9Driver::setClipEquation(u32 index, const f32* equation, bool enable)
{
    if (index >= m_maxUserClipPlanes || !m_device)
        return false;
    // Moves the plane from the space of the current world matrix into world space and stores it.
    // With enable but no equation, the plane set earlier is simply switched on again; without
    // enable, a given equation is not used.
    if (enable && equation)
    {
        const core::matrix4& world = m_transforms[ETS_WORLD];
        // A point on the plane goes through the world matrix; the normal
        // through the transposed inverse.
        core::vector3df normal(equation[0], equation[1], equation[2]);
        // The point nearest to the origin: for a normal of length 1 it lies at minus the fourth
        // coefficient along the normal. The plane (1, 0, 0, -5) gives (5, 0, 0). The step relies
        // on that length.
        core::vector3df point = normal * -equation[3];
        world.transformVector(point);
        core::matrix4 inverse(core::matrix4::INIT_NOTHING);
        core::matrix4 normalMatrix(core::matrix4::INIT_NOTHING);
        if (world.getInverse(inverse))
            inverse.getTransposed(normalMatrix);
        // Normals go through the transposed inverse because a world matrix with unequal scaling
        // would otherwise tilt them away from the plane.
        const f32 x = normal.x * normalMatrix[0] + normal.y * normalMatrix[4] + normal.z * normalMatrix[8];
        const f32 y = normal.x * normalMatrix[1] + normal.y * normalMatrix[5] + normal.z * normalMatrix[9];
        const f32 z = normal.x * normalMatrix[2] + normal.y * normalMatrix[6] + normal.z * normalMatrix[10];
        // The fourth coefficient is found again from the moved point. If the world shifts x by 10,
        // the point (5, 0, 0) becomes (15, 0, 0), the normal stays (1, 0, 0) and the plane is (1,
        // 0, 0, -15).
        const f32 plane[4] = {x, y, z, -(x * point.x + y * point.y + z * point.z)};
        m_device->setClipPlane(index, plane);
    }
    enableClipEquation(index, enable);
    return true;
}

void CD3D9Driver::enableClipEquation(u32 index, bool enable)
{
    if (index >= m_maxUserClipPlanes || !m_device)
        return;
    u32 bits = 0;
    // One state holds a bit for each plane, so the present word is read first and only one bit is
    // changed. With planes 0 and 1 on, the word is 3, and enabling plane 2 makes it 7.
    m_device->getRenderState(RS_CLIPPLANEENABLE, &bits);
    if (enable)
        bits |= 1u << index;
    else
        bits &= ~(1u << index);
    setRS(RS_CLIPPLANEENABLE, bits);
}

// Screenshots.

void CD3D9Driver::installMaterialRenderers() { installD3D9MaterialRenderers(this, m_device.get()); }

// Copies the front buffer, which Direct3D hands out for the whole display, and cuts the window's
// part from it into a new image that the caller owns. Null is the answer when there is no device
// or one of the surface calls fails.
CImageBuffer* CD3D9Driver::createScreenShot()
{
    if (!m_device)
        return nullptr;
    SDisplayMode mode;
    m_device->getDisplayMode(0, &mode);
    core::com_ptr<ISurface> surface;
    // The surface has the size and the 32-bit format that getFrontBufferData asks for, whatever
    // the format of the display itself.
    if (failed(m_device->createOffscreenPlainSurface(mode.width, mode.height, FMT_A8R8G8B8, POOL_SCRATCH,
                                                     surface.put())))
        return nullptr;
    if (failed(m_device->getFrontBufferData(0, surface.get())))
        return nullptr;
    // The window's client area starts at the screen's origin on this
    // platform's layer.
    SRect area;
    // The copied area is limited to both window and display, as a window larger than the display
    // has no pixels in the copy beyond it.
    area.right = static_cast<s32>(std::min(m_screenSize.width, mode.width));
    area.bottom = static_cast<s32>(std::min(m_screenSize.height, mode.height));
    SLockedRect locked;
    if (failed(surface->lockRect(&locked, &area, LOCK_READONLY)))
        return nullptr;
    const core::dimension2di size(static_cast<s32>(m_screenSize.width), static_cast<s32>(m_screenSize.height));
    CImageBuffer* image = new CImageBuffer(content::SContentRef(), ECF_A8R8G8B8, size);
    u8* target = static_cast<u8*>(image->getData());
    const u8* source = static_cast<const u8*>(locked.bits);
    const u32 rows = static_cast<u32>(area.bottom);
    const u32 rowBytes = static_cast<u32>(area.right) * 4;
    // A display without alpha may leave any value in the top byte. One look at the first pixel
    // decides for the whole picture whether the alpha bytes are overwritten, and the two size
    // tests guard the reading of that pixel.
    const bool forceAlpha =
        mode.format == FMT_X8R8G8B8 && rows > 0 && rowBytes > 0 && (reinterpret_cast<const u32*>(source)[0] >> 24) != 0xFF;
    for (u32 y = 0; y < rows; ++y)
    {
        // Surface and image can pad their rows differently, so the copy goes row by row, each side
        // moving on by its own pitch.
        u8* row = target + static_cast<size_t>(y) * image->getPitch();
        std::memcpy(row, source, rowBytes);
        // The pixels lie in memory as blue, green, red and alpha, so the fourth byte of each pixel
        // is made opaque.
        if (forceAlpha)
            for (u32 x = 0; x < rowBytes; x += 4)
                row[x + 3] = 0xFF;
        source += locked.pitch;
    }
    surface->unlockRect();
    return image;
}

// Textures.

ITexture* CD3D9Driver::createDeviceTexture(CImageBuffer* image)
{
    if (!image || !m_device)
        return nullptr;
    return new CD3D9Texture(image, this, m_textureCreationFlags);
}

ITexture* CD3D9Driver::addRenderTargetTexture(const core::dimension2di& size, EColorFormat format)
{
    if (!m_device)
        return nullptr;
    // The new texture is held by a counted pointer while it is examined. If the device gave it no
    // texture object, leaving the method drops it; otherwise release passes the single reference
    // on to the caller.
    auto texture = core::adopt(new CD3D9Texture(this, size, format));
    if (!texture->getDX9Texture())
        return nullptr;
    return texture.release(); // the caller's reference
}

// Puts a texture on a stage unless the record says that it is there already. Null empties the
// stage. A texture of another driver type is refused with false and the stage keeps what it had.
// The stage number is not checked, and a device must exist when something changes.
bool CD3D9Driver::bindTexture(u32 stage, const ITexture* texture)
{
    if (m_currentTexture[stage] == texture)
        return true;
    if (texture && texture->getDriverType() != getDriverType())
    {
        logLine("Fatal Error: Tried to set a texture not owned by this driver.", LOG_ERROR);
        return false;
    }
    m_currentTexture[stage] = texture;
    if (texture)
        m_device->setTexture(stage, static_cast<const CD3D9Texture*>(texture)->getDX9Texture());
    else
    {
        m_device->setTexture(stage, nullptr);
        // A texture matrix left active from the last texture would otherwise go on changing the
        // coordinates of this stage.
        setTSS(stage, TSS_TEXTURETRANSFORMFLAGS, TTFF_DISABLE);
    }
    return true;
}

// The record holds plain pointers without references, so a texture has to be taken out of it
// before it is destroyed. Otherwise a new texture at the same address would look as if it were
// bound and would not be sent to the device.
void CD3D9Driver::forgetTexture(const ITexture* texture)
{
    for (u32 stage = 0; stage < std::size(m_currentTexture); ++stage)
        if (m_currentTexture[stage] == texture)
        {
            m_currentTexture[stage] = nullptr;
            if (m_device)
                m_device->setTexture(stage, nullptr);
        }
}

// Empties one stage, for drawing with plain colours. The callers have already made sure that a
// device exists. A stage that is already empty is left untouched, its transform flags included.
void CD3D9Driver::clearStageTexture(u32 stage)
{
    if (!m_currentTexture[stage])
        return;
    m_currentTexture[stage] = nullptr;
    m_device->setTexture(stage, nullptr);
    setTSS(stage, TSS_TEXTURETRANSFORMFLAGS, 0);
}

// Render states.

void CD3D9Driver::setMaterial(const CRenderMaterial& material)
{
    // The copy is kept even without a device. Other states wait until a draw call reaches
    // applyMaterial, so changing the material several times between draws costs only the texture
    // binds.
    m_material = material;
    if (!m_device)
        return;
    // Stages from layerCount upwards keep the textures they had; the second limit protects the
    // layer array from a larger count.
    for (u32 i = 0; i < material.layerCount && i < CRenderMaterial::MAX_TEXTURE_LAYERS; ++i)
        bindTexture(i, layerTexture(material, i));
}

// Records the vertex type and sends its format. The record also goes to the material renderer in
// applyMaterial, so draw calls that depend on a shader choose the format before they enter a
// render mode.
void CD3D9Driver::selectVertexFormat(u32 vertexType)
{
    // Version 8 sends the format with every draw.
    if (static_cast<s32>(vertexType) == m_lastVertexType && m_version != 8)
        return;
    // On version 8 a vertex shader and a vertex format go through the same device setting. The
    // shader's handle is used only when the vertex type and the current material both match the
    // ones recorded for it; otherwise the plain format is sent.
    m_lastVertexType = static_cast<s32>(vertexType);
    // A version 8 shader material's vertex shader stands for the format of
    // the vertices it was declared for.
    const u32 fvf = m_version == 8 && m_shaderVertexHandle && vertexType == m_shaderVertexType &&
                            m_material.materialType == m_shaderMaterialType
                        ? m_shaderVertexHandle
                        : fvfOf(vertexType);
    if (fvf && failed(setVertexFormat(fvf)))
        logLine("Could not set vertex Shader.", LOG_ERROR);
}

s32 CD3D9Driver::addShaderMaterial(const c8* vertexProgram, const c8* pixelProgram, IShaderCallback* callback,
                                   s32 baseMaterial, s32 userData)
{
    if (!m_device)
        return -1;
    // The new material builds on the renderer of this base type, which is looked up before the new
    // one is made.
    IMaterialRenderer* base = getMaterialRenderer(baseMaterial);
    s32 type = -1;
    if (m_version == 8)
    {
        auto renderer = core::adopt(
            new CD3D8ShaderRenderer(m_device.get(), this, vertexProgram, pixelProgram, callback, base, userData));
        // The type number is read while the local reference is still held, as that reference ends
        // with the block.
        type = renderer->getMaterialType();
    }
    else
    {
        auto renderer = core::adopt(new CD3D9AssemblyShaderRenderer(m_device.get(), this, vertexProgram, pixelProgram,
                                                                    callback, base, userData));
        type = renderer->getMaterialType();
    }
    return type;
}

s32 CD3D9Driver::addHighLevelShaderMaterial(const c8* vertexProgram, const c8* vertexEntry, u32 vertexTarget,
                                            const c8* pixelProgram, const c8* pixelEntry, u32 pixelTarget,
                                            IShaderCallback* callback, s32 baseMaterial, s32 userData)
{
    // Version 8 has no high-level shaders, so the answer is left to the base class.
    if (m_version == 8)
        return CNullDriver::addHighLevelShaderMaterial(vertexProgram, vertexEntry, vertexTarget, pixelProgram,
                                                       pixelEntry, pixelTarget, callback, baseMaterial, userData);
    if (!m_device)
        return -1;
    auto renderer = core::adopt(new CD3D9HighLevelShaderRenderer(
        m_device.get(), this, vertexProgram, vertexEntry, vertexTarget, pixelProgram, pixelEntry, pixelTarget, callback,
        getMaterialRenderer(baseMaterial), userData));
    const s32 type = renderer->getMaterialType();
    return type;
}

// Gives the stride in bytes for the draw calls. In contrast to getVertexPitch, an unknown type
// counts as the standard vertex with 24 bytes, so the stride is not 0.
u32 CD3D9Driver::getVertexSize(u32 vertexType)
{
    switch (vertexType)
    {
    case EVT_2TCOORDS:
        return 32;
    case EVT_NORMAL:
        return 36;
    case EVT_NORMAL_2TCOORDS:
        return 44;
    case EVT_TANGENTS:
        return 60;
    default:
        return 24;
    }
}

// Sends the current material through its renderer. OnSetMaterial runs only after a change or a
// forced reset, while OnRender runs for each draw, and its answer tells the caller whether to
// draw. A type without a renderer sets nothing and still lets the draw go on.
bool CD3D9Driver::applyMaterial()
{
    // The cast turns a negative material type into a very large number, so one comparison rejects
    // both ends of the range.
    const u32 type = static_cast<u32>(m_material.materialType);
    const bool known = type < m_materialRenderers.size() && m_materialRenderers[type].renderer;
    if (m_resetRenderStates || m_material != m_lastMaterial)
    {
        if (known)
            m_materialRenderers[type].renderer->OnSetMaterial(m_material, m_lastMaterial, m_resetRenderStates, this);
        // Updated only after the renderer has run, because the renderer needs the old material to
        // see what changed.
        m_lastMaterial = m_material;
        m_resetRenderStates = false;
    }
    return known ? m_materialRenderers[type].renderer->OnRender(this, static_cast<u32>(m_lastVertexType)) : true;
}

bool CD3D9Driver::setRenderStates3DMode()
{
    if (!m_device)
        return false;
    // Other modes may have put their own view, world and projection on the device, so the stored
    // matrices are sent again. The stencil test left on by shadow drawing is switched off, and the
    // material has to set its states anew.
    if (m_renderMode != ERM_3D)
    {
        setTransformD3D(TS_VIEW, toD3DMatrix(m_transforms[ETS_VIEW]));
        setTransformD3D(TS_WORLD, toD3DMatrix(m_transforms[ETS_WORLD]));
        setTransformD3D(TS_PROJECTION, toD3DMatrix(m_transforms[ETS_PROJECTION]));
        setRS(RS_STENCILENABLE, 0);
        m_resetRenderStates = true;
        m_fixedMatrices = false;
    }
    // Lets the old renderer clean up when the material type changes within 3D drawing. On a change
    // from another mode this is skipped; the fixed 2D and shadow volume paths call OnUnsetMaterial
    // themselves when they leave 3D.
    if ((m_resetRenderStates || m_material != m_lastMaterial) && m_renderMode == ERM_3D &&
        m_lastMaterial.materialType != m_material.materialType)
    {
        const u32 last = static_cast<u32>(m_lastMaterial.materialType);
        if (last < m_materialRenderers.size() && m_materialRenderers[last].renderer)
            m_materialRenderers[last].renderer->OnUnsetMaterial();
    }
    const bool result = applyMaterial();
    // Set last, since the tests above need the mode that was active before the call.
    m_renderMode = ERM_3D;
    return result;
}

bool CD3D9Driver::setRenderStates2DMode()
{
    if (!m_device)
        return false;
    // On entering 2D the matrices are marked as changed, which makes the block below build the
    // pixel projection, and the material is sent in full.
    if (m_renderMode != ERM_2D)
    {
        setRS(RS_STENCILENABLE, 0);
        m_resetRenderStates = true;
        m_transformationChanged = 1;
        m_renderMode = ERM_2D;
    }
    if (m_transformationChanged || m_fixedMatrices)
    {
        // After the fixed 2D states (identity matrices) the world comes back too.
        if (m_fixedMatrices)
            setTransformD3D(TS_WORLD, toD3DMatrix(m_transforms[ETS_WORLD]));
        m_fixedMatrices = false;
        // The view is set to identity but the world matrix stays in force, so 2D vertices can
        // still be moved and scaled by the world transform.
        setTransformD3D(TS_VIEW, identityMatrix());
        const core::dimension2du& size = getCurrentRenderTargetSize();
        const f32 width = static_cast<f32>(size.width);
        const f32 height = static_cast<f32>(size.height);
        core::matrix4 projection;
        // Maps pixels to clip space. The negative height turns the y axis over, because pixels
        // count downwards and clip space counts upwards.
        buildProjectionMatrixOrtho(projection, width, -height, -10000.0f, 10000.0f);
        // The extra 1/width is half a pixel in clip space, which lines texels up with pixels in
        // Direct3D 9. At a width of 800, x = 0 lands on -1.00125 and x = 800 on 0.99875.
        projection[12] = -1.0f - 1.0f / width;
        projection[13] = 1.0f + 1.0f / height;
        projection[14] = 0.0f;
        setTransformD3D(TS_PROJECTION, toD3DMatrix(projection));
        m_transformationChanged = 0;
    }
    return applyMaterial();
}

// Translates a material into device states. Each group compares its fields with those of the last
// material and is skipped when they agree; the groups that test resetAll are also sent when it is
// set. The last material must therefore describe what the device really holds.
void CD3D9Driver::setBasicRenderStates(const CRenderMaterial& material, const CRenderMaterial& last, bool resetAll)
{
    if (resetAll || material.ambientColor != last.ambientColor || material.diffuseColor != last.diffuseColor ||
        material.emissiveColor != last.emissiveColor || material.specularColor != last.specularColor ||
        material.shininess != last.shininess)
    {
        SMaterial d3dMaterial;
        d3dMaterial.diffuse = colorValue(material.diffuseColor);
        d3dMaterial.ambient = colorValue(material.ambientColor);
        d3dMaterial.specular = colorValue(material.specularColor);
        d3dMaterial.emissive = colorValue(material.emissiveColor);
        d3dMaterial.power = material.shininess;
        m_device->setMaterial(&d3dMaterial);
    }
    if (material.colorMaterial != last.colorMaterial)
    {
        // Chooses which material colours are read from the vertex colour instead of from the
        // material record; with ECM_NONE the vertex colour is left out altogether.
        const u8 source = material.colorMaterial;
        setRS(RS_COLORVERTEX, source != ECM_NONE);
        setRS(RS_DIFFUSEMATERIALSOURCE,
              source == ECM_DIFFUSE || source == ECM_DIFFUSE_AND_AMBIENT ? MCS_COLOR1 : MCS_MATERIAL);
        setRS(RS_AMBIENTMATERIALSOURCE,
              source == ECM_AMBIENT || source == ECM_DIFFUSE_AND_AMBIENT ? MCS_COLOR1 : MCS_MATERIAL);
        setRS(RS_EMISSIVEMATERIALSOURCE, source == ECM_EMISSIVE ? MCS_COLOR1 : MCS_MATERIAL);
        setRS(RS_SPECULARMATERIALSOURCE, source == ECM_SPECULAR ? MCS_COLOR1 : MCS_MATERIAL);
    }
    if (resetAll || material.wireframe != last.wireframe || material.pointCloud != last.pointCloud)
        setRS(RS_FILLMODE, material.wireframe ? FILL_WIREFRAME : (material.pointCloud ? FILL_POINT : FILL_SOLID));
    if (resetAll || material.gouraudShading != last.gouraudShading)
        setRS(RS_SHADEMODE, material.gouraudShading ? SHADE_GOURAUD : SHADE_FLAT);
    if (resetAll || material.lighting != last.lighting)
        setRS(RS_LIGHTING, material.lighting != 0);
    // A comparison above ECFN_ALWAYS is ignored and the device keeps its depth state, which also
    // keeps zFuncOf inside its table. ECFN_NEVER switches the depth test off instead of rejecting
    // pixels.
    if ((resetAll || material.zBuffer != last.zBuffer) && material.zBuffer <= ECFN_ALWAYS)
    {
        if (material.zBuffer == ECFN_NEVER)
            setRS(RS_ZENABLE, 0);
        else
        {
            setRS(RS_ZENABLE, 1);
            setRS(RS_ZFUNC, zFuncOf(material.zBuffer));
        }
    }
    if (resetAll || material.zWriteEnable != last.zWriteEnable)
        setRS(RS_ZWRITEENABLE, material.zWriteEnable != 0);
    if (resetAll || material.frontfaceCulling != last.frontfaceCulling ||
        material.backfaceCulling != last.backfaceCulling)
        setRS(RS_CULLMODE, material.frontfaceCulling ? CULL_CW : (material.backfaceCulling ? CULL_CCW : CULL_NONE));
    if (resetAll || material.fogEnable != last.fogEnable)
        setRS(RS_FOGENABLE, material.fogEnable != 0);
    if (resetAll || material.normalizeNormals != last.normalizeNormals)
        setRS(RS_NORMALIZENORMALS, material.normalizeNormals != 0);
    if (queryFeature(EVDF_ALPHA_TO_COVERAGE) && (resetAll || material.colorMask != last.colorMask))
        setRS(RS_COLORWRITEENABLE, ((material.colorMask >> 1) & 7) | ((material.colorMask & 1) << 3));

    if (m_version != 8 && (resetAll || material.antiAliasing != last.antiAliasing))
    {
        if (m_alphaToCoverage)
        {
            const bool on = (material.antiAliasing & EAAM_ALPHA_TO_COVERAGE) != 0;
            const bool wasOn = (last.antiAliasing & EAAM_ALPHA_TO_COVERAGE) != 0;
            // Nothing is sent when the feature was off and stays off, so these borrowed states are
            // left alone for materials that do not use it.
            if (on || wasOn)
            {
                // The drivers take the switch through states meant for other things: NVIDIA reads
                // a format code from the tessellation state and ATI reads a four-letter code from
                // the point size.
                if (m_vendorId == 0x10DE)
                    setRS(RS_ADAPTIVETESS_Y, on ? FMT_ATOC : FMT_UNKNOWN);
                else if (m_vendorId == 0x1002)
                    setRS(RS_POINTSIZE, on ? makeFourCC('A', '2', 'M', '1') : makeFourCC('A', '2', 'M', '0'));
            }
        }
        if (m_antiAlias > 0)
        {
            // Each option is switched off only if the last material had it on, which avoids
            // sending a state that is already off.
            if (material.antiAliasing & EAAM_QUALITY)
                setRS(RS_MULTISAMPLEANTIALIAS, 1);
            else if (last.antiAliasing & EAAM_QUALITY)
                setRS(RS_MULTISAMPLEANTIALIAS, 0);
            if (material.antiAliasing & EAAM_LINE_SMOOTH)
                setRS(RS_ANTIALIASEDLINEENABLE, 1);
            else if (last.antiAliasing & EAAM_LINE_SMOOTH)
                setRS(RS_ANTIALIASEDLINEENABLE, 0);
        }
    }
    if (resetAll || material.thickness != last.thickness)
        setRS(RS_POINTSIZE, floatBits(material.thickness));

    for (u32 i = 0; i < material.layerCount && i < CRenderMaterial::MAX_TEXTURE_LAYERS; ++i)
    {
        // Layers from layerCount upwards are not looked at, so their sampler states stay as they
        // were.
        const CTextureLayer& layer = material.layers[i];
        const CTextureLayer& lastLayer = last.layers[i];
        if (resetAll || layer.lodBias != lastLayer.lodBias)
            setSS(i, SAMP_MIPMAPLODBIAS, floatBits(static_cast<f32>(layer.lodBias) * 0.125f));
        if (resetAll || layer.textureWrap != lastLayer.textureWrap)
        {
            setSS(i, SAMP_ADDRESSU, samplerAddressOf(layer.textureWrap));
            setSS(i, SAMP_ADDRESSV, samplerAddressOf(layer.textureWrap));
        }
        if (resetAll || layer.bilinearFilter != lastLayer.bilinearFilter ||
            layer.trilinearFilter != lastLayer.trilinearFilter ||
            layer.anisotropicFilter != lastLayer.anisotropicFilter)
        {
            // With no filter chosen the nearest texel is used, and mip maps are switched off as
            // well, so only the largest level is sampled.
            if (!layer.bilinearFilter && !layer.trilinearFilter && !layer.anisotropicFilter)
            {
                setSS(i, SAMP_MINFILTER, TEXF_POINT);
                setSS(i, SAMP_MIPFILTER, TEXF_NONE);
                setSS(i, SAMP_MAGFILTER, TEXF_POINT);
            }
            else
            {
                // Anisotropic filtering is decided separately for enlarging and shrinking, as a
                // device may support only one of them; the other falls back to linear.
                const u32 mag = (m_caps.textureFilterCaps & PTFILTERCAPS_MAGFANISOTROPIC) && layer.anisotropicFilter
                                    ? TEXF_ANISOTROPIC
                                    : TEXF_LINEAR;
                const u32 min = (m_caps.textureFilterCaps & PTFILTERCAPS_MINFANISOTROPIC) && layer.anisotropicFilter
                                    ? TEXF_ANISOTROPIC
                                    : TEXF_LINEAR;
                if (mag == TEXF_ANISOTROPIC || min == TEXF_ANISOTROPIC)
                    setSS(i, SAMP_MAXANISOTROPY, std::min<u32>(layer.anisotropicFilter, m_caps.maxAnisotropy));
                setSS(i, SAMP_MAGFILTER, mag);
                setSS(i, SAMP_MINFILTER, min);
                // Trilinear filtering blends two neighbouring mip levels; without it the nearest
                // level is taken.
                setSS(i, SAMP_MIPFILTER, layer.trilinearFilter ? TEXF_LINEAR : TEXF_POINT);
            }
        }
    }
}

// Registers hold four floats each, so the data must contain four times constantCount values. Null
// data or a missing device makes the call do nothing.
void CD3D9Driver::setVertexShaderConstant(const f32* data, s32 startRegister, s32 constantCount)
{
    if (data && m_device)
        m_device->setVertexShaderConstantF(static_cast<u32>(startRegister), data, static_cast<u32>(constantCount));
}

void CD3D9Driver::setPixelShaderConstant(const f32* data, s32 startRegister, s32 constantCount)
{
    if (data && m_device)
        m_device->setPixelShaderConstantF(static_cast<u32>(startRegister), data, static_cast<u32>(constantCount));
}

// Sets a constant by name through the renderer of the current material, so setMaterial must have
// chosen the shader material first. False comes back when the type has no renderer, when the
// renderer is not of the expected class or when it refuses the name.
bool CD3D9Driver::setVertexShaderConstant(const c8* name, const f32* floats, s32 count)
{
    if (m_version == 8)
    {
        logLine("Cannot set constant, no HLSL supported in D3D8", LOG_INFO);
        return false;
    }
    const u32 type = static_cast<u32>(m_material.materialType);
    if (type >= m_materialRenderers.size() || !m_materialRenderers[type].renderer)
        return false;
    // The list holds renderers by their common interface, and one registered by other code may not
    // have named variables, so the class is tested at run time.
    auto* renderer = dynamic_cast<CD3D9FixedFunctionRenderer*>(m_materialRenderers[type].renderer.get());
    return renderer && renderer->setVariable(true, name, floats, count);
}

bool CD3D9Driver::setPixelShaderConstant(const c8* name, const f32* floats, s32 count)
{
    if (m_version == 8)
    {
        logLine("Cannot set constant, no HLSL supported in D3D8", LOG_INFO);
        return false;
    }
    const u32 type = static_cast<u32>(m_material.materialType);
    if (type >= m_materialRenderers.size() || !m_materialRenderers[type].renderer)
        return false;
    auto* renderer = dynamic_cast<CD3D9FixedFunctionRenderer*>(m_materialRenderers[type].renderer.get());
    // The first argument tells the two shaders apart: false here for the pixel shader, true for
    // the vertex shader.
    return renderer && renderer->setVariable(false, name, floats, count);
}

// Drawing.

void CD3D9Driver::drawVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indices,
                                          u32 primitiveCount, u32 vertexType, u32 indexType, u32 primitiveType)
{
    if (!checkPrimitiveCount(primitiveCount))
        return;
    CNullDriver::drawVertexPrimitiveList(vertices, vertexCount, indices, primitiveCount, vertexType, indexType,
                                         primitiveType);
    if (vertexCount == 0 || primitiveCount == 0 || !m_device || !vertices)
        return;
    // Must come before the mode is entered, because applyMaterial passes the recorded vertex type
    // to the material renderer.
    selectVertexFormat(vertexType);
    const u32 stride = getVertexSize(vertexType);
    const EFormat indexFormat = indexType != EIT_16BIT ? FMT_INDEX32 : FMT_INDEX16;
    // Drawing goes on in the mode that was entered last. After a shadow has been drawn the mode is
    // neither 2D nor 3D, so a caller has to enter one of them again before this method draws
    // anything.
    if (m_renderMode == ERM_2D)
    {
        // False comes from the material renderer and means that this draw should be left out.
        if (!setRenderStates2DMode())
            return;
    }
    else if (m_renderMode == ERM_3D)
    {
        if (!setRenderStates3DMode())
            return;
    }
    else
        return;

    // With indices the list picks the vertices; without them the vertices are used in their order.
    // The count is in primitives, not in vertices, as the device expects.
    auto draw = [&](u32 type, u32 count)
    {
        if (indices)
            m_device->drawIndexedPrimitiveUP(type, 0, vertexCount, count, indices, indexFormat, vertices, stride);
        else
            m_device->drawPrimitiveUP(type, count, vertices, stride);
    };
    switch (primitiveType)
    {
    case EPT_POINTS:
    case EPT_POINT_SPRITES:
    {
        if (primitiveType == EPT_POINT_SPRITES)
            setRS(RS_POINTSPRITEENABLE, 1);
        // With scaling on, Direct3D computes the size as viewport height * size / sqrt(A + B*d +
        // C*d*d). Here A and B are 0 and C is 1, so a thickness of 0.5 at distance 10 in a
        // viewport 600 high gives 600 * 0.5 / 10 = 30 pixels.
        setRS(RS_POINTSCALEENABLE, 1);
        setRS(RS_POINTSIZE, floatBits(m_material.thickness));
        setRS(RS_POINTSCALE_C, floatBits(1.0f));
        setRS(RS_POINTSIZE_MIN, floatBits(0.0f));
        setRS(RS_POINTSCALE_A, floatBits(0.0f));
        setRS(RS_POINTSCALE_B, floatBits(0.0f));
        // Points are drawn in list order when no indices are given.
        if (indices)
            m_device->drawIndexedPrimitiveUP(PT_POINTLIST, 0, vertexCount, primitiveCount, indices, indexFormat,
                                             vertices, stride);
        else
            m_device->drawPrimitiveUP(PT_POINTLIST, primitiveCount, vertices, stride);
        // Scaling and sprites are switched off again, because the material code does not touch
        // these two states and later points would inherit them.
        setRS(RS_POINTSCALEENABLE, 0);
        if (primitiveType == EPT_POINT_SPRITES)
            setRS(RS_POINTSPRITEENABLE, 0);
        break;
    }
    case EPT_LINE_STRIP:
        draw(PT_LINESTRIP, primitiveCount);
        break;
    case EPT_LINE_LOOP:
    {
        // The device has no line loop, so it is drawn as a strip and one closing line. Without an
        // index list, 4 primitives give the strip 0-1-2-3 with three lines, and then the pair (3,
        // 0).
        if (primitiveCount > 1)
            draw(PT_LINESTRIP, primitiveCount - 1);
        const u16 closing[2] = {static_cast<u16>(primitiveCount - 1), 0};
        m_device->drawIndexedPrimitiveUP(PT_LINELIST, 0, vertexCount, 1, closing, FMT_INDEX16, vertices, stride);
        break;
    }
    case EPT_LINES:
        draw(PT_LINELIST, primitiveCount);
        break;
    case EPT_TRIANGLE_STRIP:
        draw(PT_TRIANGLESTRIP, primitiveCount);
        break;
    case EPT_TRIANGLE_FAN:
        draw(PT_TRIANGLEFAN, primitiveCount);
        break;
    case EPT_TRIANGLES:
        draw(PT_TRIANGLELIST, primitiveCount);
        break;
    default:
        break;
    }
}

// Prepares the device for quads whose corners are already in clip space, without using the
// material. The work is skipped when the last drawing used the same states and no transform has
// changed since.
void CD3D9Driver::setFixed2DBaseStates()
{
    if (!m_device)
        return;
    if (m_renderMode != ERM_2D || m_transformationChanged || !m_fixedMatrices)
    {
        setTransformD3D(TS_VIEW, identityMatrix());
        setTransformD3D(TS_WORLD, identityMatrix());
        setTransformD3D(TS_PROJECTION, identityMatrix());
        // Tells setRenderStates2DMode that the world matrix on the device is identity and has to
        // be restored for drawing with materials.
        m_fixedMatrices = true;
        setRS(RS_ZENABLE, 0);
        setRS(RS_FILLMODE, FILL_SOLID);
        setRS(RS_LIGHTING, 0);
        setRS(RS_FOGENABLE, 0);
        if (m_version != 8)
            setRS(RS_SPECULARENABLE, 0);
        // Only stage 0 takes part in these draws. The higher ones are shut off so that layers of
        // the last material do not mix in.
        for (u32 stage = 1; stage < 4; ++stage)
        {
            setTSS(stage, TSS_COLOROP, TOP_DISABLE);
            setTSS(stage, TSS_ALPHAOP, TOP_DISABLE);
        }
        setRS(RS_STENCILENABLE, 0);
        setRS(RS_CULLMODE, CULL_CCW);
        for (u32 stage = 0; stage < (m_version == 8 ? 4u : 1u); ++stage)
        {
            setSS(stage, SAMP_ADDRESSU, TADDRESS_WRAP);
            setSS(stage, SAMP_ADDRESSV, TADDRESS_WRAP);
        }
        setTSS(0, TSS_TEXTURETRANSFORMFLAGS, 0);
        setTSS(0, TSS_TEXCOORDINDEX, 0);
        setTransformD3D(TS_TEXTURE0, identityMatrix());
        m_transformationChanged = 0;
        const u32 type = static_cast<u32>(m_material.materialType);
        // The mode still has its old value here, which shows whether a 3D material is being left.
        // Its renderer then gets the chance to undo its own settings, such as shaders.
        if (m_renderMode == ERM_3D && type < m_materialRenderers.size() && m_materialRenderers[type].renderer)
            m_materialRenderers[type].renderer->OnUnsetMaterial();
        // The fixed states overwrote what the material set.
        m_resetRenderStates = true;
    }
    m_renderMode = ERM_2D;
}

// Adds the texture and blending states to the fixed 2D base. alpha says that the vertex colours
// are translucent and alphaChannel that the texture's own alpha counts; together they decide where
// the alpha comes from and whether blending is on.
void CD3D9Driver::setFixed2DStates(bool alpha, bool texture, bool alphaChannel)
{
    if (!m_device)
        return;
    setFixed2DBaseStates();
    auto modulate = [&]
    {
        setTSS(0, TSS_COLOROP, TOP_MODULATE);
        setTSS(0, TSS_COLORARG1, TA_TEXTURE);
        setTSS(0, TSS_COLORARG2, TA_DIFFUSE);
    };
    // Ordinary transparency: the new colour is weighted by its alpha and the old one by the rest,
    // so an alpha of 0.25 keeps three quarters of what was there.
    auto blend = [&](bool on)
    {
        setRS(RS_ALPHABLENDENABLE, on);
        if (on)
        {
            setRS(RS_SRCBLEND, BLEND_SRCALPHA);
            setRS(RS_DESTBLEND, BLEND_INVSRCALPHA);
        }
    };
    if (texture)
    {
        const bool eight = m_version == 8;
        // Version 8 takes the nearest texel and no mip maps here, while version 9 filters
        // smoothly.
        setSS(0, SAMP_MINFILTER, eight ? TEXF_POINT : TEXF_LINEAR);
        setSS(0, SAMP_MIPFILTER, eight ? TEXF_NONE : TEXF_POINT);
        setSS(0, SAMP_MAGFILTER, eight ? TEXF_POINT : TEXF_LINEAR);
        if (alphaChannel && alpha)
        {
            modulate();
            // Both alphas are multiplied: a texel of 0.5 under a vertex colour of 0.5 ends up at
            // 0.25.
            setTSS(0, TSS_ALPHAOP, TOP_MODULATE);
            setTSS(0, TSS_ALPHAARG1, TA_TEXTURE);
            setTSS(0, TSS_ALPHAARG2, TA_DIFFUSE);
            blend(true);
        }
        else if (alphaChannel)
        {
            modulate();
            // The vertex colours are opaque in this case, so the texture's alpha is used alone.
            setTSS(0, TSS_ALPHAOP, TOP_SELECTARG1);
            setTSS(0, TSS_ALPHAARG1, TA_TEXTURE);
            blend(true);
        }
        else if (alpha)
        {
            setTSS(0, TSS_ALPHAOP, TOP_SELECTARG2);
            setTSS(0, TSS_COLORARG2, TA_DIFFUSE);
            blend(true);
        }
        else
        {
            // Neither source is translucent, so blending is off and the quad replaces what lies
            // under it.
            modulate();
            setTSS(0, TSS_ALPHAOP, TOP_DISABLE);
            blend(false);
        }
    }
    else if (alpha)
    {
        modulate();
        setTSS(0, TSS_ALPHAOP, TOP_SELECTARG1);
        setTSS(0, TSS_ALPHAARG1, TA_DIFFUSE);
        blend(true);
    }
    else
    {
        modulate();
        setTSS(0, TSS_ALPHAOP, TOP_DISABLE);
        blend(false);
    }
}

// Draws two triangles from four vertices of 36 bytes. The caller must have chosen EVT_NORMAL and
// set the states, and must have checked that a device exists.
void CD3D9Driver::drawQuad36(const void* vertices, const u16* indices)
{
    m_device->drawIndexedPrimitiveUP(PT_TRIANGLELIST, 0, 4, 2, indices, FMT_INDEX16, vertices, 36);
}

void CD3D9Driver::draw2DImageStretched(const ITexture* texture, const core::recti& destRect,
                                       const core::recti& sourceRect, const core::recti* clipRect,
                                       const SColor* colors, bool useAlphaChannel)
{
    if (!texture || !m_device)
        return;
    const core::dimension2di& imageSize = texture->getOriginalSize();
    const f32 w = static_cast<f32>(imageSize.width);
    const f32 h = static_cast<f32>(imageSize.height);
    // Texture coordinates are fractions of the original image size, as the source rectangle is
    // given in pixels of that image: x = 64 in an image 256 wide gives 0.25.
    const f32 u1 = static_cast<f32>(sourceRect.upperLeft.x) / w;
    const f32 u2 = static_cast<f32>(sourceRect.lowerRight.x) / w;
    const f32 v1 = static_cast<f32>(sourceRect.upperLeft.y) / h;
    const f32 v2 = static_cast<f32>(sourceRect.lowerRight.y) / h;
    const core::dimension2du& target = getCurrentRenderTargetSize();
    const f32 W = static_cast<f32>(target.width);
    const f32 H = static_cast<f32>(target.height);
    // Pixels are turned into clip space by hand because the matrices are identity. On a target 800
    // wide, 200 becomes -0.5 and 600 becomes 0.5; y is turned over, so 150 on a height of 600
    // becomes 0.5.
    const f32 x1 = static_cast<f32>(destRect.upperLeft.x) * 2.0f / W - 1.0f;
    const f32 x2 = static_cast<f32>(destRect.lowerRight.x) * 2.0f / W - 1.0f;
    const f32 y1 = 1.0f - static_cast<f32>(destRect.upperLeft.y) * 2.0f / H;
    const f32 y2 = 1.0f - static_cast<f32>(destRect.lowerRight.y) * 2.0f / H;
    const SColor white(0xFFFFFFFF);
    const SColor corner[4] = {colors ? colors[0] : white, colors ? colors[1] : white, colors ? colors[2] : white,
                              colors ? colors[3] : white};
    // One translucent corner is enough to need blending, as its alpha spreads over the whole quad.
    const bool alpha = corner[0].getAlpha() < 255 || corner[1].getAlpha() < 255 || corner[2].getAlpha() < 255 ||
                       corner[3].getAlpha() < 255;
    setFixed2DStates(alpha, true, useAlphaChannel);
    bindTexture(0, texture);
    selectVertexFormat(EVT_NORMAL);
    if (clipRect)
    {
        // The device does the clipping here, so the corners and texture coordinates need no
        // change. The test is switched off after the draw, or later drawing would be cut by the
        // same rectangle.
        setRS(RS_SCISSORTESTENABLE, 1);
        SRect scissor{clipRect->upperLeft.x, clipRect->upperLeft.y, clipRect->lowerRight.x, clipRect->lowerRight.y};
        m_device->setScissorRect(&scissor);
    }
    SVertexNormal quad[4];
    quad[0].pos = core::vector3df(x1, y1, 0.0f);
    quad[0].color = corner[0];
    quad[0].uv = core::vector2df(u1, v1);
    quad[1].pos = core::vector3df(x2, y1, 0.0f);
    // The vertices run clockwise from the upper left, but the colours are given as upper left,
    // lower left, lower right and upper right, so the colour indices here go 0, 3, 2, 1.
    quad[1].color = corner[3];
    quad[1].uv = core::vector2df(u2, v1);
    quad[2].pos = core::vector3df(x2, y2, 0.0f);
    quad[2].color = corner[2];
    quad[2].uv = core::vector2df(u2, v2);
    quad[3].pos = core::vector3df(x1, y2, 0.0f);
    quad[3].color = corner[1];
    quad[3].uv = core::vector2df(u1, v2);
    drawQuad36(quad, quadIndices);
    if (clipRect)
        setRS(RS_SCISSORTESTENABLE, 0);
}

void CD3D9Driver::draw2DImagePart(const ITexture* texture, const core::position2di& position,
                                  const core::recti& sourceRect, const core::recti* clipRect, SColor color,
                                  bool useAlphaChannel)
{
    // A source rectangle with its corners swapped is refused. Binding comes last in the test, so a
    // texture of another driver type also ends the call before anything is drawn.
    if (!texture || !m_device || sourceRect.lowerRight.x < sourceRect.upperLeft.x ||
        sourceRect.lowerRight.y < sourceRect.upperLeft.y || !bindTexture(0, texture))
        return;
    core::position2di target = position;
    core::position2di source = sourceRect.upperLeft;
    s32 width = sourceRect.lowerRight.x - sourceRect.upperLeft.x;
    s32 height = sourceRect.lowerRight.y - sourceRect.upperLeft.y;
    // Cuts the picture to a rectangle by moving the target, source and size together, without
    // scaling. With the left edge at 0, a target x of -10 and a width of 50 become 0 and 40, and
    // the source starts 10 pixels further right. False means that nothing is left.
    auto clipTo = [&](s32 left, s32 top, s32 right, s32 bottom)
    {
        if (target.x < left)
        {
            const s32 by = left - target.x;
            width -= by;
            source.x += by;
            target.x = left;
        }
        if (target.x + width > right)
            width = right - target.x;
        if (target.y < top)
        {
            const s32 by = top - target.y;
            height -= by;
            source.y += by;
            target.y = top;
        }
        if (target.y + height > bottom)
            height = bottom - target.y;
        return width >= 1 && height >= 1;
    };
    // The caller's rectangle comes first and the render target second, each working on what the
    // last one left.
    if (clipRect && !clipTo(clipRect->upperLeft.x, clipRect->upperLeft.y, clipRect->lowerRight.x,
                            clipRect->lowerRight.y))
        return;
    const core::dimension2du& renderTarget = getCurrentRenderTargetSize();
    if (!clipTo(0, 0, static_cast<s32>(renderTarget.width), static_cast<s32>(renderTarget.height)))
        return;

    const core::dimension2di& imageSize = texture->getOriginalSize();
    const f32 tw = static_cast<f32>(imageSize.width);
    const f32 th = static_cast<f32>(imageSize.height);
    // Both edges are moved by half a texel, so the width in the texture stays exact while samples
    // fall on texel centres.
    const f32 u1 = (static_cast<f32>(source.x) + 0.5f) / tw;
    const f32 u2 = (static_cast<f32>(source.x) + 0.5f + static_cast<f32>(width)) / tw;
    const f32 v1 = (static_cast<f32>(source.y) + 0.5f) / th;
    const f32 v2 = (static_cast<f32>(source.y) + 0.5f + static_cast<f32>(height)) / th;
    const s32 halfW = static_cast<s32>(renderTarget.width) / 2;
    const s32 halfH = static_cast<s32>(renderTarget.height) / 2;
    const f32 sx = 2.0f / static_cast<f32>(renderTarget.width);
    const f32 sy = 2.0f / static_cast<f32>(renderTarget.height);
    // Measures from the middle of the target. At a width of 800, a target x of 200 gives (200 -
    // 400) * 0.0025 = -0.5, and with 100 pixels of width the right edge gives -0.25.
    f32 x1 = static_cast<f32>(target.x - halfW) * sx;
    f32 x2 = static_cast<f32>(target.x + width - halfW) * sx;
    f32 y1 = static_cast<f32>(halfH - target.y) * sy;
    f32 y2 = static_cast<f32>(halfH - (target.y + height)) * sy;
    if (m_version == 8)
    {
        // Version 8 divides by the whole half sizes.
        const s32 H = static_cast<s32>(renderTarget.height);
        // The two ways agree for even sizes and differ for odd ones, where the half is rounded
        // down. At a width of 801, x = 0 gives -400 / 400 = -1 here and -400 * 2 / 801 = -0.9988
        // above.
        x1 = static_cast<f32>(target.x - halfW) / static_cast<f32>(halfW);
        x2 = static_cast<f32>(target.x + width - halfW) / static_cast<f32>(halfW);
        y1 = static_cast<f32>(H - halfH - target.y) / static_cast<f32>(halfH);
        y2 = static_cast<f32>(H - halfH - (target.y + height)) / static_cast<f32>(halfH);
    }

    setFixed2DStates(color.getAlpha() < 255, true, useAlphaChannel);
    SVertexNormal quad[4];
    quad[0].pos = core::vector3df(x1, y1, 0.0f);
    quad[0].uv = core::vector2df(u1, v1);
    quad[1].pos = core::vector3df(x2, y1, 0.0f);
    quad[1].uv = core::vector2df(u2, v1);
    quad[2].pos = core::vector3df(x2, y2, 0.0f);
    quad[2].uv = core::vector2df(u2, v2);
    quad[3].pos = core::vector3df(x1, y2, 0.0f);
    quad[3].uv = core::vector2df(u1, v2);
    for (SVertexNormal& vertex : quad)
        vertex.color = color;
    selectVertexFormat(EVT_NORMAL);
    drawQuad36(quad, quadIndices);
}

// Draws a rectangle with one colour for each corner, in pixel coordinates and with the states of
// the current material. The clip rectangle moves the corners themselves and the colours go with
// them, so a clipped gradient is squeezed into the visible part.
void CD3D9Driver::draw2DRectangleGradient(const core::recti& rect, SColor colorLeftUp, SColor colorRightUp,
                                          SColor colorLeftDown, SColor colorRightDown, const core::recti* clipRect)
{
    if (!m_device)
        return;
    s32 x1 = rect.upperLeft.x;
    s32 y1 = rect.upperLeft.y;
    s32 x2 = rect.lowerRight.x;
    s32 y2 = rect.lowerRight.y;
    if (clipRect)
    {
        x2 = std::min(x2, clipRect->lowerRight.x);
        y2 = std::min(y2, clipRect->lowerRight.y);
        x1 = std::max(x1, clipRect->upperLeft.x);
        y1 = std::max(y1, clipRect->upperLeft.y);
        // A rectangle entirely outside the clip area would end up with swapped edges; pulling the
        // upper left corner back makes it empty instead.
        y1 = std::min(y1, y2);
        x1 = std::min(x1, x2);
    }
    else if (x2 < x1)
        return;
    if (y2 < y1)
        return;
    const SVertex quad[4] = {
        SVertex(static_cast<f32>(x1), static_cast<f32>(y1), 0.0f, colorLeftUp, 0.0f, 0.0f),
        SVertex(static_cast<f32>(x2), static_cast<f32>(y1), 0.0f, colorRightUp, 0.0f, 0.0f),
        SVertex(static_cast<f32>(x2), static_cast<f32>(y2), 0.0f, colorRightDown, 0.0f, 0.0f),
        SVertex(static_cast<f32>(x1), static_cast<f32>(y2), 0.0f, colorLeftDown, 0.0f, 0.0f)};
    // The mode comes first, and then the texture is taken off so that only the vertex colours
    // show. The record of stage 0 is then empty, so the next setMaterial binds its texture again.
    setRenderStates2DMode();
    clearStageTexture(0);
    selectVertexFormat(EVT_STANDARD);
    m_device->drawIndexedPrimitiveUP(PT_TRIANGLELIST, 0, 4, 2, quadIndices, FMT_INDEX16, quad, 24);
}

void CD3D9Driver::draw2DLine(const core::position2di& start, const core::position2di& end, SColor color)
{
    if (!m_device)
        return;
    // The positions stay in pixels, since the 2D projection turns them into clip space. The 24 in
    // the draw call is the size of this vertex.
    const SVertex line[2] = {
        SVertex(static_cast<f32>(start.x), static_cast<f32>(start.y), 0.0f, color, 0.0f, 0.0f),
        SVertex(static_cast<f32>(end.x), static_cast<f32>(end.y), 0.0f, color, 0.0f, 0.0f)};
    setRenderStates2DMode();
    clearStageTexture(0);
    selectVertexFormat(EVT_STANDARD);
    m_device->drawPrimitiveUP(PT_LINELIST, 1, line, 24);
}

void CD3D9Driver::drawPixel(u32 x, u32 y, SColor color)
{
    // Measured against the current target, which may be a texture, so the limits follow
    // setRenderTarget.
    const core::dimension2du& target = getCurrentRenderTargetSize();
    if (!m_device || x > target.width || y > target.height)
        return;
    setRenderStates2DMode();
    clearStageTexture(0);
    selectVertexFormat(EVT_STANDARD);
    const SVertex vertex(static_cast<f32>(x), static_cast<f32>(y), 0.0f, color, 0.0f, 0.0f);
    m_device->drawPrimitiveUP(PT_POINTLIST, 1, &vertex, 24);
}

void CD3D9Driver::draw3DLine(const core::vector3df& start, const core::vector3df& end, SColor color)
{
    if (!m_device)
        return;
    // The format is chosen before the mode, so that the material renderer is told the type of
    // vertex really used. The line goes through the current world transform and the current
    // material.
    selectVertexFormat(EVT_NORMAL);
    setRenderStates3DMode();
    SVertexNormal line[2];
    line[0].pos = start;
    line[0].color = color;
    line[1].pos = end;
    line[1].color = color;
    m_device->drawPrimitiveUP(PT_LINELIST, 1, line, 36);
}

// Prepares drawing that changes only the stencil buffer. The first block runs on entering shadow
// drawing or after a transform change, and the second when the counting method changes, so further
// volumes of the same kind cost no state calls here.
void CD3D9Driver::setStencilVolumeStates(bool zFail)
{
    if (!m_device)
        return;
    if ((m_renderMode != ERM_SHADOW_VOLUME_ZFAIL && m_renderMode != ERM_SHADOW_VOLUME_ZPASS) ||
        m_transformationChanged)
    {
        // Volumes are placed in the 3D scene, so the stored matrices replace what 2D drawing may
        // have left on the device.
        setTransformD3D(TS_VIEW, toD3DMatrix(m_transforms[ETS_VIEW]));
        setTransformD3D(TS_WORLD, toD3DMatrix(m_transforms[ETS_WORLD]));
        setTransformD3D(TS_PROJECTION, toD3DMatrix(m_transforms[ETS_PROJECTION]));
        m_transformationChanged = 0;
        m_fixedMatrices = false;
        for (u32 stage = 0; stage < 4; ++stage)
            clearStageTexture(stage);
        for (u32 stage = 0; stage < 4; ++stage)
        {
            setTSS(stage, TSS_COLOROP, TOP_DISABLE);
            setTSS(stage, TSS_ALPHAOP, TOP_DISABLE);
        }
        // Volume vertices are bare positions. The remembered type is made invalid, so that the
        // next selectVertexFormat sends a full format again.
        setVertexFormat(FVF_XYZ);
        m_lastVertexType = -1;
        // The volumes must be tested against the depth of the scene without changing it, or they
        // would hide each other and spoil the later count.
        setRS(RS_ZWRITEENABLE, 0);
        setRS(RS_STENCILENABLE, 1);
        setRS(RS_SHADEMODE, SHADE_FLAT);
        const u32 type = static_cast<u32>(m_material.materialType);
        if (m_renderMode == ERM_3D && type < m_materialRenderers.size() && m_materialRenderers[type].renderer)
            m_materialRenderers[type].renderer->OnUnsetMaterial();
        m_resetRenderStates = true;
    }
    // These compare with the old mode, which is why the mode is stored only at the end of the
    // method.
    const bool toZPass = !zFail && m_renderMode != ERM_SHADOW_VOLUME_ZPASS;
    const bool toZFail = zFail && m_renderMode != ERM_SHADOW_VOLUME_ZFAIL;
    if (toZPass || toZFail)
    {
        setRS(RS_STENCILFUNC, CMP_ALWAYS);
        setRS(RS_STENCILZFAIL, STENCILOP_KEEP);
        setRS(RS_STENCILFAIL, STENCILOP_KEEP);
        setRS(RS_STENCILREF, 1);
        if (toZFail)
        {
            setRS(RS_STENCILPASS, STENCILOP_KEEP);
            setRS(RS_STENCILREF, 0);
        }
        setRS(RS_STENCILMASK, 0xFFFFFFFFu);
        setRS(RS_STENCILWRITEMASK, 0xFFFFFFFFu);
        setRS(RS_ALPHABLENDENABLE, 1);
        // The new colour counts for nothing and the old one in full, so the volumes leave no trace
        // in the picture while the stencil operations still run.
        setRS(RS_SRCBLEND, BLEND_ZERO);
        setRS(RS_DESTBLEND, BLEND_ONE);
    }
    m_renderMode = zFail ? ERM_SHADOW_VOLUME_ZFAIL : ERM_SHADOW_VOLUME_ZPASS;
}

// Counts, for each pixel, how many volumes enclose the visible surface, using one pass for each
// side of the triangles. count is the number of corners, so 7 corners give two triangles and the
// last corner is left over. Nothing is drawn without a stencil buffer.
void CD3D9Driver::drawStencilShadowVolume(const core::vector3df* triangles, s32 count, bool zFail)
{
    if (!m_stencilBuffer || !m_device || count <= 0 || !triangles)
        return;
    setStencilVolumeStates(zFail);
    const u32 primitives = static_cast<u32>(count) / 3;
    if (zFail)
    {
        // Depth-fail counting: the back faces are drawn first and add one where they lie behind
        // the scene, then the front faces take one away where they do. A surface inside a volume
        // ends above zero, even when the camera itself is inside.
        setRS(RS_CULLMODE, CULL_CW);
        setRS(RS_STENCILZFAIL, STENCILOP_INCRSAT);
        m_device->drawPrimitiveUP(PT_TRIANGLELIST, primitives, triangles, 12);
        setRS(RS_CULLMODE, CULL_CCW);
        setRS(RS_STENCILZFAIL, STENCILOP_DECRSAT);
        m_device->drawPrimitiveUP(PT_TRIANGLELIST, primitives, triangles, 12);
    }
    else
    {
        // Depth-pass counting: visible front faces add one and visible back faces take one away.
        // Adding has to come first, since the decrease stops at 0 and a subtraction from an empty
        // buffer would be lost.
        setRS(RS_CULLMODE, CULL_CCW);
        setRS(RS_STENCILPASS, STENCILOP_INCRSAT);
        m_device->drawPrimitiveUP(PT_TRIANGLELIST, primitives, triangles, 12);
        setRS(RS_CULLMODE, CULL_CW);
        setRS(RS_STENCILPASS, STENCILOP_DECRSAT);
        m_device->drawPrimitiveUP(PT_TRIANGLELIST, primitives, triangles, 12);
    }
}

// Prepares the quad that darkens the shadowed pixels. The stencil test is not switched on here but
// is still on from setStencilVolumeStates, so the volumes must be drawn before, with no return to
// 2D or 3D mode in between. The caller has checked the device.
void CD3D9Driver::setStencilFillStates(bool alpha)
{
    if (m_renderMode != ERM_STENCIL_FILL || m_transformationChanged)
    {
        // With identity matrices the corners are given directly in clip space, so the quad covers
        // the viewport from any camera position.
        setTransformD3D(TS_VIEW, identityMatrix());
        setTransformD3D(TS_WORLD, identityMatrix());
        setTransformD3D(TS_PROJECTION, identityMatrix());
        m_fixedMatrices = false;
        setRS(RS_ZENABLE, 0);
        setRS(RS_LIGHTING, 0);
        setRS(RS_FOGENABLE, 0);
        for (u32 stage = 1; stage < 4; ++stage)
        {
            setTSS(stage, TSS_COLOROP, TOP_DISABLE);
            setTSS(stage, TSS_ALPHAOP, TOP_DISABLE);
        }
        // The test passes where 1 <= stencil value: a pixel with count 0 stays as it is, and one
        // with count 1 or 2 is covered. The operations keep the counts, so the fill does not
        // disturb them.
        setRS(RS_STENCILREF, 1);
        setRS(RS_STENCILFUNC, CMP_LESSEQUAL);
        setRS(RS_STENCILPASS, STENCILOP_KEEP);
        setRS(RS_STENCILZFAIL, STENCILOP_KEEP);
        setRS(RS_STENCILMASK, 0xFFFFFFFFu);
        setRS(RS_STENCILWRITEMASK, 0xFFFFFFFFu);
        setRS(RS_CULLMODE, CULL_CCW);
        m_transformationChanged = 0;
        setTSS(0, TSS_COLOROP, TOP_MODULATE);
        setTSS(0, TSS_COLORARG1, TA_TEXTURE);
        setTSS(0, TSS_COLORARG2, TA_DIFFUSE);
        if (alpha)
        {
            setTSS(0, TSS_ALPHAOP, TOP_SELECTARG1);
            setTSS(0, TSS_ALPHAARG1, TA_DIFFUSE);
            setRS(RS_ALPHABLENDENABLE, 1);
            setRS(RS_SRCBLEND, BLEND_SRCALPHA);
            setRS(RS_DESTBLEND, BLEND_INVSRCALPHA);
        }
        else
        {
            setTSS(0, TSS_ALPHAOP, TOP_DISABLE);
            setRS(RS_ALPHABLENDENABLE, 0);
        }
        // Depth, lighting, fog and stage states no longer match the last material, so the next one
        // has to send all of its own.
        m_resetRenderStates = true;
    }
    m_renderMode = ERM_STENCIL_FILL;
}

void CD3D9Driver::drawStencilShadow(bool clearStencilBuffer, SColor leftUpEdge, SColor rightUpEdge,
                                   SColor leftDownEdge, SColor rightDownEdge)
{
    if (!m_stencilBuffer || !m_device)
        return;
    SVertexNormal quad[4];
    const f32 corners[4][2] = {{1.0f, 1.0f}, {1.0f, -1.0f}, {-1.0f, 1.0f}, {-1.0f, -1.0f}};
    const SColor colors[4] = {leftUpEdge, rightUpEdge, leftDownEdge, rightDownEdge};
    bool alpha = false;
    for (u32 i = 0; i < 4; ++i)
    {
        quad[i].pos = core::vector3df(corners[i][0], corners[i][1], 0.0f);
        quad[i].color = colors[i];
        // One translucent corner makes the whole quad blend; with four opaque colours the shadow
        // replaces the picture.
        alpha = alpha || colors[i].getAlpha() < 255;
    }
    setStencilFillStates(alpha);
    // Without a texture only the corner colours are left to fill the shadow.
    clearStageTexture(0);
    selectVertexFormat(EVT_NORMAL);
    // The corners are listed in columns from right to left, not around the quad, so the shared
    // index list does not fit. Both triangles here run clockwise and pass the culling set above.
    const u16 indices[6] = {0, 1, 2, 1, 3, 2};
    drawQuad36(quad, indices);
    // Brings the counts back to zero on request, so that the volumes of a further light in the
    // same frame do not add to these.
    if (clearStencilBuffer)
        m_device->clear(0, nullptr, CLEAR_STENCIL, 0, 1.0f, 0);
}

IVideoDriver* createD3D9Driver(const SKetraCreationParameters& parameters, io::IFileSystem* fileSystem)
{
    return createInitialized(new CD3D9Driver(parameters, fileSystem), parameters);
}
} // namespace ketra::video
