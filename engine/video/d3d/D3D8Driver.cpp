/*
 * Runs the Direct3D 9 driver's scheme on the version 8 runtime, passing 8 to the base constructor
 * so that the shared code takes its version branches. Start-up loads the runtime, fills the
 * present parameters, settles anti-aliasing and depth format against them, creates the device and
 * then installs the material renderers and first states. Frames, materials and drawing stay in the
 * base class. The scissor is rebuilt from the first four user clip planes, so it shares them with
 * callers of setClipEquation.
 */
#include "engine/video/d3d/D3D8Driver.h"

#include <algorithm>

#include "engine/core/Logger.h"
#include "engine/video/CreationParameters.h"

namespace ketra::video
{
using namespace d3d;

CD3D8Driver::CD3D8Driver(const SKetraCreationParameters& parameters, io::IFileSystem* fileSystem)
    : CD3D9Driver(parameters, fileSystem, 8)
{
    // The base constructor that takes a version writes no log line, so the name is replaced first
    // and then logged once.
    m_name = u"Direct3D 8.1";
    logRendererName();
}

const c16* CD3D8Driver::getName() const { return m_name.c_str(); }

bool CD3D8Driver::queryFeature(u32 feature) const
{
    if (feature >= EVDF_COUNT || !m_featureEnabled[feature])
        return false;
    // Answered before the base class is asked, because the base decides this from the count of
    // simultaneous render targets in the device caps.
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

    if (!createRuntime("d3d8.dll", "Direct3DCreate8", SDK_VERSION_8))
        return false;

    SAdapterIdentifier identifier;
    logAdapterIdentifier(identifier);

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

    // Here level 1 is the floor and means no multisampling, so a request of 4 tries 4, 3 and 2 and
    // the state below is switched on only above 1.
    antiAlias = chooseMultiSample(antiAlias, 1);

    if (!chooseDepthFormat())
        return false;

    if (!createDevice(parameters))
    {
        logLine("Was not able to create Direct3D8 device.", LOG_ERROR);
        logLine("Was not able to create Direct3D8 device.", LOG_ERROR);
        return false;
    }

    takeDeviceCaps();

    m_lastVertexType = 0;
    if (failed(setVertexFormat(FVF_XYZ | FVF_DIFFUSE | FVF_TEX1)))
        logLine("Could not set vertex Shader.", LOG_ERROR);
    if (antiAlias > 1)
        setRS(RS_MULTISAMPLEANTIALIAS, 1);

    setFog(m_fogColor, m_fogType != 0, m_fogStart, m_fogEnd, m_fogDensity, m_pixelFog, m_rangeFog);
    m_exposedData.data[2] = m_runtime.get();
    m_exposedData.data[3] = m_device.get();
    m_exposedData.data[4] = parameters.windowHandle;
    m_resetRenderStates = true;

    installMaterialRenderers();
    m_maxUserClipPlanes = m_caps.maxUserClipPlanes;
    setRenderStates3DMode();
    for (u32 stage = 0; stage < 4; ++stage)
        setTSS(stage, TSS_MAXANISOTROPY, std::min<u32>(m_caps.maxAnisotropy, 16));
    return true;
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
    // Each plane keeps the points where a*x + b*y + c*z + d is not negative. With y1 = 50 the
    // first gives y - 50 >= 0, and with x2 = 300 the second gives 300 - x >= 0. setClipEquation
    // carries them through the current world matrix, so a later world change does not move the
    // scissor.
    const f32 planes[4][4] = {{0, 1, 0, -y1}, {-1, 0, 0, x2}, {0, -1, 0, y2}, {1, 0, 0, -x1}};
    for (u32 index = 0; index < 4; ++index)
        setClipEquation(index, planes[index], true);
}

IVideoDriver* createD3D8Driver(const SKetraCreationParameters& parameters, io::IFileSystem* fileSystem)
{
    return createInitialized(new CD3D8Driver(parameters, fileSystem), parameters);
}
} // namespace ketra::video
