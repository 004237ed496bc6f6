#include "engine/video/d3d/D3D8Driver.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Logger.h"
#include "engine/video/CreationParameters.h"
#include "engine/video/Texture.h"
#include "engine/video/d3d/D3D9Texture.h"

namespace ketra::video
{
using namespace d3d;

CD3D8Driver::CD3D8Driver(const SKetraCreationParameters& parameters, io::IFileSystem* fileSystem)
    : CD3D9Driver(parameters, fileSystem, 8)
{
    m_name = u"Direct3D 8.1";
    logRendererName();
}

const c16* CD3D8Driver::getName() const { return m_name.c_str(); }

bool CD3D8Driver::queryFeature(u32 feature) const
{
    if (feature >= EVDF_COUNT || !m_featureEnabled[feature])
        return false;
    if (feature == EVDF_RENDER_TO_TARGET)
        return true;
    if (feature == EVDF_HLSL)
        return false;
    return CD3D9Driver::queryFeature(feature);
}

bool CD3D8Driver::initialize(const SKetraCreationParameters& parameters)
{
    // The anti-alias level holds for this call only.
    u32 antiAlias = parameters.antiAlias;
    m_fullscreen = parameters.fullscreen;

    m_module = loadModule("d3d8.dll");
    if (!m_module)
    {
        logLine("Error, could not load d3d8.dll.", LOG_ERROR);
        return false;
    }
    auto create = reinterpret_cast<CreateRuntimeProc>(m_module->findProc("Direct3DCreate8"));
    if (!create)
    {
        logLine("Error, could not get proc adress of Direct3DCreate8.", LOG_ERROR);
        return false;
    }
    if (m_runtime)
        m_runtime->release();
    m_runtime = create(SDK_VERSION_8);
    if (!m_runtime)
    {
        logLine("Error initializing D3D.", LOG_ERROR);
        return false;
    }

    SAdapterIdentifier identifier;
    if (!failed(m_runtime->getAdapterIdentifier(0, 0, &identifier)))
    {
        c8 line[1200];
        const u32 high = static_cast<u32>(identifier.driverVersion >> 32);
        const u32 low = static_cast<u32>(identifier.driverVersion);
        std::snprintf(line, sizeof(line), "%s %s %d.%d.%d.%d", identifier.description, identifier.driver,
                      static_cast<s32>(high >> 16), static_cast<s32>(high & 0xFFFF), static_cast<s32>(low >> 16),
                      static_cast<s32>(low & 0xFFFF));
        logLine(line, LOG_INFO);
    }

    SDisplayMode mode;
    if (failed(m_runtime->getAdapterDisplayMode(0, &mode)))
    {
        logLine("Error: Could not get Adapter Display mode.", LOG_ERROR);
        return false;
    }

    m_present = SPresentParameters();
    m_present.swapEffect = SWAPEFFECT_DISCARD;
    m_present.enableAutoDepthStencil = true;
    m_present.backBufferCount = 1;
    m_present.deviceWindow = parameters.windowHandle;
    if (m_fullscreen)
    {
        m_present.windowed = false;
        m_present.backBufferWidth = parameters.windowSize.width;
        m_present.backBufferHeight = parameters.windowSize.height;
        m_present.fullScreenRefreshRate = 0;
        m_present.presentationInterval = parameters.vsync ? PRESENT_INTERVAL_ONE : PRESENT_INTERVAL_IMMEDIATE;
        m_present.backBufferFormat = parameters.bits == 32 ? FMT_X8R8G8B8 : FMT_R5G6B5;
    }
    else
    {
        m_present.backBufferFormat = mode.format;
        m_present.windowed = true;
        m_windowedVSync = parameters.vsync;
    }

    if (antiAlias > 1)
    {
        antiAlias = std::min<u32>(antiAlias, 16);
        while (antiAlias > 1)
        {
            if (!failed(m_runtime->checkDeviceMultiSampleType(0, DEVTYPE_HAL, m_present.backBufferFormat,
                                                              !m_fullscreen, antiAlias, nullptr)))
            {
                m_present.multiSampleType = antiAlias;
                m_present.swapEffect = SWAPEFFECT_DISCARD;
                break;
            }
            --antiAlias;
        }
        if (antiAlias == 1)
            logLine("Anti aliasing disabled because hardware/driver lacks necessary caps.", LOG_WARNING);
    }

    if (!chooseDepthFormat())
        return false;

    const u32 fpu = parameters.highPrecisionFPU ? CREATE_FPU_PRESERVE : 0;
    const u32 processing[3] = {CREATE_HARDWARE_VERTEXPROCESSING, CREATE_MIXED_VERTEXPROCESSING,
                               CREATE_SOFTWARE_VERTEXPROCESSING};
    bool created = false;
    for (u32 kind : processing)
        if (!failed(m_runtime->createDevice(0, DEVTYPE_HAL, parameters.windowHandle, fpu | kind, &m_present,
                                            &m_device)))
        {
            created = true;
            break;
        }
    if (!created)
    {
        m_device = nullptr;
        logLine("Was not able to create Direct3D8 device.", LOG_ERROR);
        logLine("Was not able to create Direct3D8 device.", LOG_ERROR);
        return false;
    }

    m_device->getDeviceCaps(&m_caps);
    const u32 stencilNeeds = STENCILCAPS_DECRSAT | STENCILCAPS_INCRSAT | STENCILCAPS_KEEP;
    if (m_stencilBuffer && (m_caps.stencilCaps & stencilNeeds) != stencilNeeds)
    {
        logLine("Device not able to use stencil buffer, disabling stencil buffer.", LOG_WARNING);
        m_stencilBuffer = false;
    }

    m_lastVertexType = 0;
    if (failed(setVertexFormat(FVF_XYZ | FVF_DIFFUSE | FVF_TEX1)))
        logLine("Could not set vertex Shader.", LOG_ERROR);
    if (antiAlias > 1)
        setRS(RS_MULTISAMPLEANTIALIAS, 1);

    setFog(m_fogColor, m_fogType != 0, m_fogStart, m_fogEnd, m_fogDensity, m_pixelFog, m_rangeFog);
    m_exposedData.data[2] = m_runtime;
    m_exposedData.data[3] = m_device;
    m_exposedData.data[4] = parameters.windowHandle;
    m_resetRenderStates = true;

    installMaterialRenderers();
    m_maxUserClipPlanes = m_caps.maxUserClipPlanes;
    setRenderStates3DMode();
    for (u32 stage = 0; stage < 4; ++stage)
        setTSS(stage, TSS_MAXANISOTROPY, std::min<u32>(m_caps.maxAnisotropy, 16));
    return true;
}

bool CD3D8Driver::setRenderTarget(ITexture* texture, bool clearBackBuffer, bool clearZBuffer, SColor color)
{
    if (!m_device)
        return false;
    if (texture)
    {
        if (texture->getDriverType() != EDT_DIRECT3D8)
        {
            logLine("Fatal Error: Tried to set a texture not owned by this driver.", LOG_ERROR);
            return false;
        }
        if (!texture->isRenderTarget())
        {
            logLine("Fatal Error: Tried to set a non render target texture as render target.", LOG_ERROR);
            return false;
        }
        const core::dimension2di& size = texture->getSize();
        if (size.width > static_cast<s32>(m_screenSize.width) || size.height > static_cast<s32>(m_screenSize.height))
        {
            logLine("Error: Tried to set a render target texture which is bigger than the screen.", LOG_ERROR);
            return false;
        }
    }
    bool result = true;
    if (texture)
    {
        if (!m_previousRenderTarget && failed(m_device->getRenderTarget(0, &m_previousRenderTarget)))
        {
            m_previousRenderTarget = nullptr;
            logLine("Could not get previous render target.", LOG_ERROR);
            return false;
        }
        ISurface* depth = nullptr;
        m_device->getDepthStencilSurface(&depth);
        const HResult set = m_device->setRenderTarget(0, static_cast<CD3D9Texture*>(texture)->getRenderTargetSurface());
        if (depth)
            depth->release();
        if (failed(set))
        {
            // The target stays as it was: its size is not taken and nothing is cleared.
            logLine("Error: Could not set render target.", LOG_ERROR);
            return false;
        }
        const core::dimension2di& size = texture->getSize();
        m_renderTargetSize = core::dimension2du(static_cast<u32>(size.width), static_cast<u32>(size.height));
    }
    else if (m_previousRenderTarget)
    {
        ISurface* depth = nullptr;
        m_device->getDepthStencilSurface(&depth);
        if (failed(m_device->setRenderTarget(0, m_previousRenderTarget)))
        {
            logLine("Error: Could not set back to previous render target.", LOG_ERROR);
            result = false;
        }
        if (depth)
            depth->release();
        m_renderTargetSize = core::dimension2du(0, 0);
        m_previousRenderTarget->release();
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

void CD3D8Driver::enableScissor(bool on)
{
    if (!on)
    {
        for (u32 index = 0; index < 4; ++index)
            enableClipEquation(index, false);
        return;
    }
    const f32 x1 = static_cast<f32>(m_scissorRect.upperLeft.x);
    const f32 y1 = static_cast<f32>(m_scissorRect.upperLeft.y);
    const f32 x2 = static_cast<f32>(m_scissorRect.lowerRight.x);
    const f32 y2 = static_cast<f32>(m_scissorRect.lowerRight.y);
    const f32 planes[4][4] = {{0, 1, 0, -y1}, {-1, 0, 0, x2}, {0, -1, 0, y2}, {1, 0, 0, -x1}};
    for (u32 index = 0; index < 4; ++index)
        setClipEquation(index, planes[index], true);
}

IVideoDriver* createD3D8Driver(const SKetraCreationParameters& parameters, io::IFileSystem* fileSystem)
{
    CD3D8Driver* driver = new CD3D8Driver(parameters, fileSystem);
    if (!driver->initialize(parameters))
    {
        driver->drop();
        return nullptr;
    }
    return driver;
}
} // namespace ketra::video
