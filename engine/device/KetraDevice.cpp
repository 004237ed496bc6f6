#include "engine/device/KetraDevice.h"

#include <vector>

#include "engine/core/AudioDevice.h"
#include "engine/content/ContentManager.h"
#include "engine/content/ContentProcessorsManager.h"
#include "engine/core/Logger.h"
#include "engine/core/PropertyContainer.h"
#include "engine/core/TaskScheduler.h"
#include "engine/core/Timer.h"
#include "engine/core/Cursor.h"
#include "engine/core/EventSystem.h"
#include "engine/device/KetraDeviceWin32.h"
#include "engine/device/SystemInfo.h"
#include "engine/io/ProfileManager.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/SceneManager.h"
#include "engine/video/VideoDriver.h"

// The sound manager belongs to the audio subsystem; the device makes one
// where it is built in.
#if __has_include("engine/audio/SoundManager.h")
#include "engine/audio/SoundManager.h"
#define KETRA_HAS_SOUND_MANAGER 1
#endif

namespace ketra
{
namespace
{
CKetraDevice* g_device = nullptr;
}

void setGlobalDevice(CKetraDevice* device)
{
    g_device = device;
    setDeviceServices(device);
}

CKetraDevice* getGlobalDevice()
{
    return g_device;
}

namespace
{
// Modules below the device that need one when none runs get it so.
const bool g_makerInstalled = (setDeviceServicesMaker([]() -> IDeviceServices* { return getDevice(); }), true);
} // namespace

CKetraDevice* getDevice()
{
    if (!g_device)
    {
        // The new device becomes the global one; the global pointer is the
        // creation reference, dropped by whoever ends the program.
        createDeviceWin32(SKetraCreationParameters());
    }
    return g_device;
}

CKetraDevice::CKetraDevice(const SKetraCreationParameters& parameters, core::CTimer* timer)
    : m_parameters(parameters)
{
    m_categoryMask = EC_ALL;
    m_settings = core::adopt(new CPropertyContainer());
    m_settings->setStringW("PublisherName", core::stringw(u"Ketra"));
    m_settings->setStringW("TitleName", core::stringw(u"Ketra Title"));
    m_settings->setStringW("TitleCaption", core::stringw(u"Ketra Title"));
    m_videoModeList = core::adopt(new video::CVideoModeList());
    // Takes over the caller's reference to the timer.
    m_timer = core::adopt(timer ? timer : new core::CTimer());
    m_externalWindow = parameters.windowHandle != nullptr;
    logLine(core::stringc("Ketra Game Engine version ") + kEngineVersion, LOG_INFO);
}

CKetraDevice::~CKetraDevice()
{
    releaseServices();
    if (g_device == this)
        setGlobalDevice(nullptr);
}

void CKetraDevice::releaseServices()
{
    // The handlers are not touched: their owners unregister them.
    m_handlers.clear();
    m_audioDevice = nullptr;
    m_videoDriver = nullptr;
    m_profileManager = nullptr;
#ifdef KETRA_HAS_SOUND_MANAGER
    m_soundManager = nullptr;
#endif
    m_contentProcessors = nullptr;
    m_fileSystem = nullptr;
    m_systemInfo = nullptr;
    m_cursor = nullptr;
    m_videoModeList = nullptr;
    m_timer = nullptr;
    m_settings = nullptr;
}

void CKetraDevice::createServices()
{
    m_profileManager = core::adopt(new CProfileManager(m_fileSystem.get(), m_settings.get()));
    m_contentProcessors = core::adopt(new content::CContentProcessorsManager(
        m_videoDriver.get(), m_audioDevice.get(), m_fileSystem.get(), getEngineRegistry()->getNodeFactory()));
    registerEventHandler(m_contentProcessors.get(), -1);
#ifdef KETRA_HAS_SOUND_MANAGER
    m_soundManager = core::adopt(new audio::CSoundManager(m_audioDevice.get()));
    registerEventHandler(m_soundManager.get(), 1);
#endif
    m_lastUpdateTime = m_timer->getTime();
}

bool CKetraDevice::registerEventHandler(IEventHandler* handler, s32 priority)
{
    if (!handler || isEventHandlerRegistered(handler))
        return false;
    // Ascending priority; equal priorities keep the order of registration.
    u32 index = m_handlers.size();
    while (index > 0 && m_handlers[index - 1].priority > priority)
        --index;
    SEventHandlerEntry entry;
    entry.handler = handler;
    entry.priority = priority;
    m_handlers.insert(entry, index);
    return true;
}

void CKetraDevice::unregisterEventHandler(IEventHandler* handler)
{
    for (u32 i = 0; i < m_handlers.size(); ++i)
    {
        if (m_handlers[i].handler == handler)
        {
            m_handlers.erase(i);
            return;
        }
    }
}

bool CKetraDevice::isEventHandlerRegistered(const IEventHandler* handler) const
{
    for (u32 i = 0; i < m_handlers.size(); ++i)
        if (m_handlers[i].handler == handler)
            return true;
    return false;
}

bool CKetraDevice::routeEventDown(s32 mode, CEvent* event)
{
    if (!event)
        return false;
    // The handlers as they stand when the event comes: one that a handler
    // registers meanwhile waits for the next event, one it unregisters is
    // passed over.  The list is short (a dozen at most in the game), so the
    // copy lives on the stack: every update and render event takes this
    // path, and a copy on the heap for each was a good part of a headless
    // level's time under the address checker.
    constexpr u32 kOnStack = 32;
    IEventHandler* onStack[kOnStack];
    std::vector<IEventHandler*> onHeap;
    const u32 count = m_handlers.size();
    IEventHandler** handlers = onStack;
    if (count > kOnStack)
    {
        onHeap.resize(count);
        handlers = onHeap.data();
    }
    for (u32 i = 0; i < count; ++i)
        handlers[i] = m_handlers[i].handler;
    for (u32 i = 0; i < count; ++i)
    {
        IEventHandler* handler = handlers[i];
        if (!isEventHandlerRegistered(handler))
            continue;
        if (!handler->acceptsEvent(event))
            continue;
        if (handler->sendEvent(mode, event))
            return true;
    }
    return false;
}

bool CKetraDevice::deliverEvent(CEvent* event)
{
    if (!event)
        return false;
    if (onEvent(event))
        return true;
    return routeEventDown(ERM_SELF_DOWN, event);
}

bool CKetraDevice::postEvent(CEvent* event)
{
    if (!event)
        return false;
    // Takes over the caller's creation reference.
    const auto held = core::adopt(event);
    return deliverEvent(event);
}

void CKetraDevice::frameStep(bool doUpdate, bool renderAlways, u32 interval, u32 step, u32 maxLag)
{
    if (!doUpdate && !renderAlways)
    {
        if (!m_timer->isStopped())
            m_timer->stop();
        return;
    }

    if (m_cursor)
        m_cursor->updatePosition();

    if (doUpdate)
    {
        if (m_timer->isStopped())
            m_timer->start();
        const u32 now = m_timer->getTime();
        // Differences keep the arithmetic right across the 32-bit wrap.
        if (now - m_lastUpdateTime > maxLag)
        {
            CLogger::getInstance()->trace("Update lag: ", now - m_lastUpdateTime);
            m_lastUpdateTime = now - maxLag;
        }
        if (now - m_lastUpdateTime >= interval)
        {
            // A zero step would never use up the time.
            if (step == 0)
                step = 1;
            const u32 updateStart = m_timer->getRealTime();
            if (now - m_lastUpdateTime <= step)
            {
                postEvent(new CEventSystemFlowUpdate(now - m_lastUpdateTime));
                m_lastUpdateTime = now;
            }
            else
            {
                do
                {
                    postEvent(new CEventSystemFlowUpdate(step));
                    m_lastUpdateTime += step;
                } while (now - m_lastUpdateTime >= step);
            }
            const u32 updateTime = m_timer->getRealTime() - updateStart;
            if (updateTime > 100)
                CLogger::getInstance()->trace("Update time: ", updateTime);

            // A render follows an update phase, unless the last one came
            // less than the render interval ago.
            if (!renderAlways && m_renderInterval != 0 && m_renderedAfterUpdate &&
                now - m_lastRenderTime < m_renderInterval)
                return;
            m_lastRenderTime = now;
            m_renderedAfterUpdate = true;
            m_renderedOnce = true;
            const u32 renderStart = m_timer->getRealTime();
            postEvent(new CEventSystemFlowRender());
            const u32 renderTime = m_timer->getRealTime() - renderStart;
            if (renderTime > 100)
                CLogger::getInstance()->trace("Render time: ", renderTime);
            return;
        }
    }
    else if (!m_timer->isStopped())
    {
        m_timer->stop();
    }

    if (!renderAlways)
        return;
    m_renderedOnce = true;
    postEvent(new CEventSystemFlowRender());
}

bool CKetraDevice::applyCreationParameters(const SKetraCreationParameters& parameters)
{
    // The audio device may start opening while the video part is made.
    prepareAudioDevice(parameters.audio);
    if (!applyVideoParameters(parameters))
    {
        discardPreparedAudioDevice();
        return false;
    }
    return applyAudioParameters(parameters.audio);
}

void CKetraDevice::prepareAudioDevice(const SKetraAudioParameters&) {}

void CKetraDevice::discardPreparedAudioDevice() {}

bool CKetraDevice::applyVideoParameters(const SKetraCreationParameters&)
{
    return false;
}

bool CKetraDevice::applyAudioParameters(const SKetraAudioParameters&)
{
    return false;
}

bool CKetraDevice::openDisplay(u32)
{
    return false;
}

bool CKetraDevice::run()
{
    return false;
}

void CKetraDevice::closeDevice()
{
    logLine("closeDevice() was called", LOG_INFO);
}

void CKetraDevice::setWindowCaption(const core::stringw&)
{
}

bool CKetraDevice::isWindowActive() const
{
    return false;
}

bool CKetraDevice::isWindowMinimized() const
{
    return false;
}

void CKetraDevice::hideWindow()
{
}

bool CKetraDevice::isFullscreen() const
{
    return m_parameters.fullscreen;
}

bool CKetraDevice::setGammaRamp(f32, f32, f32, f32, f32)
{
    return false;
}

bool CKetraDevice::getGammaRamp(f32&, f32&, f32&, f32&, f32&)
{
    return false;
}

bool CKetraDevice::openURL(const c8*)
{
    return false;
}

content::CContentManager* CKetraDevice::createContentManager()
{
    return new content::CContentManager(m_videoDriver.get(), m_fileSystem.get(), m_contentProcessors.get());
}

scene::CSceneManager* CKetraDevice::createSceneManager()
{
    return new scene::CSceneManager(content::SContentRef(), nullptr, nullptr);
}

core::CTaskScheduler* CKetraDevice::createTaskScheduler()
{
    return new core::CTaskScheduler();
}

core::stringw CKetraDevice::getFileSystemSetting(const c8* name) const
{
    return m_settings && name ? m_settings->getStringW(core::stringc(name)) : core::stringw();
}
} // namespace ketra
