#pragma once

#include "engine/core/Array.h"
#include "engine/core/DeviceServices.h"
#include "engine/core/EventHandler.h"
#include "engine/core/RefPtr.h"
#include "engine/video/CreationParameters.h"
#include "engine/device/VideoModeList.h"
#include "engine/io/FileSystem.h"

namespace ketra
{
namespace core
{
class CTimer;
class CTaskScheduler;
} // namespace core
namespace video
{
class IVideoDriver;
}
namespace audio
{
class IAudioDevice;
class CSoundManager;
} // namespace audio
namespace content
{
class CContentManager;
class CContentProcessorsManager;
} // namespace content
namespace scene
{
class CSceneManager;
}
class CPropertyContainer;
class CProfileManager;
class ICursor;
class ISystemInfo;

// One registered handler of the device; the list holds no references.
struct SEventHandlerEntry
{
    IEventHandler* handler = nullptr;
    s32 priority = 0;

    bool operator==(const SEventHandlerEntry& other) const { return handler == other.handler; }
};

// The application object: owns the platform services, the drivers and the
// engine services that live as long as the program, passes every event it
// emits to its registered handlers by ascending priority and runs the frame
// step that posts update and render events.  The window device adds the
// window and its message loop.
class CKetraDevice : public IEventHandler, public io::IFileSystemSettings, public IDeviceServices
{
public:
    // A given timer replaces the device's own (the device takes over the
    // caller's reference); tests drive the game clock through it.
    explicit CKetraDevice(const SKetraCreationParameters& parameters, core::CTimer* timer = nullptr);
    ~CKetraDevice() override;

    // Offers the event to the registered handlers, in ascending priority,
    // over a copy of the list: a handler unregistered during the dispatch is
    // skipped, one registered during it does not see the event.
    bool routeEventDown(s32 mode, CEvent* event) override;

    virtual bool applyVideoParameters(const SKetraCreationParameters& parameters);
    // Opens the display (once) so that the video-mode list knows the desktop
    // before a window or driver is made; false without a display.  Lets a
    // caller choose the window mode before the first driver is built.
    // driverType names the driver the caller is about to make: what it needs
    // of the system starts loading meanwhile.
    virtual bool openDisplay(u32 driverType);
    virtual bool applyAudioParameters(const SKetraAudioParameters& parameters);
    // Lets a device open its audio device later than the video part: the
    // next applyAudioParameters may then leave it to be made once the first
    // picture is shown (or once a sound asks for it, openPendingAudioDevice).
    // Nothing is logged and no event sent until it is made.  By default
    // nothing.
    virtual void prepareAudioDevice(const SKetraAudioParameters& parameters);
    // Lets go of a prepared opening that will not be taken up.
    virtual void discardPreparedAudioDevice();
    // One turn of the main loop; false when the program is to end.
    virtual bool run();
    virtual void closeDevice();
    // Refuses null and a handler already registered.
    bool registerEventHandler(IEventHandler* handler, s32 priority) override;
    void unregisterEventHandler(IEventHandler* handler) override;
    virtual void setWindowCaption(const core::stringw& caption);
    virtual bool isWindowActive() const;
    virtual bool isWindowMinimized() const;
    virtual void hideWindow();
    virtual bool isFullscreen() const;
    virtual bool setGammaRamp(f32 red, f32 green, f32 blue, f32 brightness, f32 contrast);
    virtual bool getGammaRamp(f32& red, f32& green, f32& blue, f32& brightness, f32& contrast);
    virtual bool openURL(const c8* url);
    // A new content manager over the device's driver, file system and
    // content processors; the caller owns it and registers it for events.
    virtual content::CContentManager* createContentManager();
    // A new scene manager without content manager, name or parent.
    virtual scene::CSceneManager* createSceneManager();
    // A new task scheduler (one reference, the caller's).
    core::CTaskScheduler* createTaskScheduler() override;

    // The folder names of the file system: the settings' text values.
    core::stringw getFileSystemSetting(const c8* name) const override;

    // The video part, then (when it succeeded) the audio part.
    bool applyCreationParameters(const SKetraCreationParameters& parameters);

    // Offers the event to the device and then to its handlers (ERM_SELF_DOWN);
    // the caller keeps its reference.
    bool deliverEvent(CEvent* event) override;
    // As deliverEvent, then drops the event: the sender's reference passes.
    bool postEvent(CEvent* event);

    // Posts update events (type 19) at the given cadence and a render event
    // (type 20) after them (see setRenderInterval); stops the game clock
    // while no update may run.
    void frameStep(bool doUpdate, bool renderAlways, u32 interval, u32 step, u32 maxLag);

    // 0 is stored as 1.
    void setUpdateInterval(u32 milliseconds) { m_updateInterval = milliseconds ? milliseconds : 1; }
    void setUpdateStep(u32 milliseconds) { m_updateStep = milliseconds ? milliseconds : 1; }
    u32 getUpdateInterval() const { return m_updateInterval; }
    u32 getUpdateStep() const { return m_updateStep; }
    void setRunWhileInactive(bool run) { m_runWhileInactive = run; }
    bool getRunWhileInactive() const { return m_runWhileInactive; }
    // Game-clock milliseconds up to which updates have been posted.
    u32 getLastUpdateTime() const { return m_lastUpdateTime; }
    // The least game-clock time between the renders that follow update
    // phases (0, the default: one after every update phase).  A machine that
    // draws slowly (in software) then spends its time on the updates, and the
    // pictures come at the rate asked; the updates keep their own pace.
    void setRenderInterval(u32 milliseconds) { m_renderInterval = milliseconds; }
    u32 getRenderInterval() const { return m_renderInterval; }

    const SKetraCreationParameters& getCreationParameters() const { return m_parameters; }
    SKetraCreationParameters copyCreationParameters() const { return m_parameters; }

    // The owned services; no reference is added.
    CPropertyContainer* getSettings() const { return m_settings.get(); }
    io::IFileSystem* getFileSystem() const { return m_fileSystem.get(); }
    core::CTimer* getTimer() const override { return m_timer.get(); }
    ICursor* getCursorControl() const override { return m_cursor.get(); }
    ISystemInfo* getSystemInfo() const { return m_systemInfo.get(); }
    video::CVideoModeList* getVideoModeList() const { return m_videoModeList.get(); }
    video::IVideoDriver* getVideoDriver() const { return m_videoDriver.get(); }
    audio::CSoundManager* getSoundManager() const override { return m_soundManager.get(); }
    audio::IAudioDevice* getAudioDevice() const override { return m_audioDevice.get(); }
    CProfileManager* getProfileManager() const { return m_profileManager.get(); }
    content::CContentProcessorsManager* getContentProcessorsManager() const { return m_contentProcessors.get(); }

    const core::array<SEventHandlerEntry>& getEventHandlers() const { return m_handlers; }
    bool isEventHandlerRegistered(const IEventHandler* handler) const;

protected:
    // The engine services of the last construction step: profile manager,
    // content processors manager, sound manager (as they exist), then the
    // update clock starts from the game clock.
    void createServices();
    // Empties the handler list and drops the owned objects in their order:
    // audio device, video driver, profile manager, sound manager, content
    // processors, file system, system information, cursor, video modes,
    // timer, settings.
    void releaseServices();

    SKetraCreationParameters m_parameters;
    core::ref_ptr<CPropertyContainer> m_settings;
    core::ref_ptr<io::IFileSystem> m_fileSystem;
    core::ref_ptr<core::CTimer> m_timer;
    core::ref_ptr<ICursor> m_cursor;
    core::ref_ptr<ISystemInfo> m_systemInfo;
    core::ref_ptr<video::CVideoModeList> m_videoModeList;
    core::ref_ptr<video::IVideoDriver> m_videoDriver;
    core::ref_ptr<audio::CSoundManager> m_soundManager;
    core::ref_ptr<audio::IAudioDevice> m_audioDevice;
    core::ref_ptr<CProfileManager> m_profileManager;
    core::ref_ptr<content::CContentProcessorsManager> m_contentProcessors;
    u32 m_updateInterval = 5;
    u32 m_updateStep = 15;
    u32 m_lastUpdateTime = 0;
    u32 m_renderInterval = 0;
    // Game-clock time of the last render that followed an update phase.
    u32 m_lastRenderTime = 0;
    bool m_renderedAfterUpdate = false;
    // Whether any render has been asked for since the device was made.
    bool m_renderedOnce = false;
    bool m_externalWindow = false;
    bool m_runWhileInactive = false;

private:
    core::array<SEventHandlerEntry> m_handlers;
};

// The process's device; when there is none, a default one (null video
// driver, null audio device) is created first.  Null when that fails.
CKetraDevice* getDevice();

// Makes the device the global one (null clears); the device's destructor
// clears it when it points to that device.
void setGlobalDevice(CKetraDevice* device);
CKetraDevice* getGlobalDevice();

// The engine's version text and the log line the device writes.
inline constexpr const c8* kEngineVersion = "0.9.5";
} // namespace ketra
