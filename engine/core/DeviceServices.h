#pragma once

#include "engine/core/Types.h"

namespace ketra
{
class CEvent;
class ICursor;
class IEventHandler;
namespace core
{
class CTimer;
class CTaskScheduler;
} // namespace core
namespace audio
{
class IAudioDevice;
class CSoundManager;
} // namespace audio

// What the engine's modules ask of the running device: its handler list,
// its clock, cursor and sound services.  The device sits above every module,
// so they reach it through this interface; the device installs itself while
// it lives.  Accessors add no reference.
class IDeviceServices
{
public:
    virtual bool registerEventHandler(IEventHandler* handler, s32 priority) = 0;
    virtual void unregisterEventHandler(IEventHandler* handler) = 0;
    // A new task scheduler (one reference, the caller's).
    virtual core::CTaskScheduler* createTaskScheduler() = 0;
    // Offers the event to the device and its handlers; the caller keeps its
    // reference.
    virtual bool deliverEvent(CEvent* event) = 0;
    virtual core::CTimer* getTimer() const = 0;
    virtual ICursor* getCursorControl() const = 0;
    virtual audio::CSoundManager* getSoundManager() const = 0;
    virtual audio::IAudioDevice* getAudioDevice() const = 0;
    // A device that opens its audio device only after the first picture is
    // shown opens it now, waiting for it, so that a sound asked for
    // meanwhile is made on it; the device then follows the usual events.
    // Nothing otherwise.
    virtual void openPendingAudioDevice() {}

protected:
    ~IDeviceServices() = default;
};

// The device now running, or null.
IDeviceServices* getDeviceServices();
// Set by the device on construction and cleared on destruction.
void setDeviceServices(IDeviceServices* services);

// The device now running; when there is none, the one made by the maker the
// device module installed (null without one).
IDeviceServices* requireDeviceServices();
void setDeviceServicesMaker(IDeviceServices* (*maker)());
} // namespace ketra
